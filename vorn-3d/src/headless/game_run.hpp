#pragma once
// The windowless run of the game itself: `app::Game` on a context without a window, with the
// real capture machinery, driven by the scripted run.

#include "base/input.hpp"
#include "data/data.hpp"
#include "headless/run.hpp"
#include "headless/script.hpp"
#include "options/run_options.hpp"

#include <expected>
#include <string>

namespace vorn_3d::headless {

// The game's input record for a frame of the script.
input::FrameInput game_input(const ScriptInput& in);

// Builds the game over a windowless context and runs the script; the game paces itself in
// real time when the run options carry both an account name and a password.
std::expected<void, std::string> run_game(const data::DataDir& data,
                                          const run_options::RunOptions& options,
                                          const Options& script);

}  // namespace vorn_3d::headless
