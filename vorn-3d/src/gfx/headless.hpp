#pragma once
// The windowless GPU device: an OpenGL 3.3 core context on EGL's surfaceless platform. It has
// no default framebuffer and needs no display server; `Gfx` renders into framebuffer objects.

#include "gfx/device.hpp"

#include <expected>
#include <memory>
#include <string>

namespace vorn_3d::gfx {

// Creates the context and makes it current. The error says which step failed; it begins with
// "a graphics adapter" (no EGL display) or "a graphics device" (no suitable context).
std::expected<std::shared_ptr<Device>, std::string> headless_device();

}  // namespace vorn_3d::gfx
