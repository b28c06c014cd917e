#pragma once
// The game's capture machinery: screenshots (`screenshot::Shots`, `save_frame`) and video
// recordings (`recording::Recorder`) behind the interface the game object asks for.

#include "app/game_capture.hpp"

#include <memory>

namespace vorn_3d::recording {

std::unique_ptr<app::capture::Capture> game_capture();

}  // namespace vorn_3d::recording
