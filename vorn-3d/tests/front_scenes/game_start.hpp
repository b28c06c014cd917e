#pragma once
// The game of the end-to-end tests: windowless, logging in to `server` with the test account,
// its kept state in memory. It takes the fixture's context, which is left empty.

#include "app/game.hpp"

#include <memory>
#include <optional>
#include <string>

namespace front_test {

inline std::unique_ptr<vorn_3d::app::Game> start_game(std::optional<vorn_3d::Ctx>& ctx,
                                                      const std::string& server) {
    vorn_3d::run_options::RunOptions o;
    o.server = server;
    o.username = "acct";
    o.password = "secret-pw";
    o.windowed = false;
    vorn_3d::app::Deps deps;
    deps.kept = vorn_3d::kept::Kept::in_memory();
    auto g = std::make_unique<vorn_3d::app::Game>(std::move(*ctx), o, std::move(deps));
    ctx.reset();
    return g;
}

}  // namespace front_test
