#pragma once
// GL for the gfx module's own sources only; nothing outside gfx includes this.

#include <epoxy/gl.h>

#include <string_view>

namespace vorn_3d::gfx::detail {

// Stops the program on a programming error or an unusable GPU, with the message on stderr.
[[noreturn]] void stop(std::string_view message);

}  // namespace vorn_3d::gfx::detail
