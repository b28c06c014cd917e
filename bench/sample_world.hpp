#pragma once
// The generated sample world (with its monsters) and a windowless context over it, made once
// for a whole benchmark program, and the milliseconds a stretch of a frame took.

#include "assets/ctx.hpp"

#include <testkit/sample_data.hpp>
#include <testkit/sample_monsters.hpp>
#include <testkit/temp_dir.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace sample_world {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct World {
    testkit::TempDir dir;
    std::optional<vorn_3d::Ctx> ctx;

    World() {
        if (auto w = testkit::write_sample_world(dir.path()); !w)
            throw std::runtime_error(w.error());
        if (auto m = testkit::write_sample_monsters(dir.path()); !m)
            throw std::runtime_error(m.error());
        auto data = vorn_3d::data::DataDir::open(dir.path());
        if (!data)
            throw std::runtime_error(data.error());
        auto made = vorn_3d::gfx::headless_ctx(*data);
        if (!made)
            throw std::runtime_error(made.error());
        ctx.emplace(*std::move(made));
    }
};

inline World& world() {
    static World w;
    return w;
}

}  // namespace sample_world
