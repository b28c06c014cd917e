#pragma once
// The GPU device `Gfx` runs on: a GL 3.3 core context, windowless (EGL, headless.hpp) or a
// window's. `Gfx` only asks that its context be current; it never cares which kind it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn_3d::gfx {

class Device {
public:
    virtual ~Device() = default;
    // Makes the device's context current on the calling thread (cheap when it already is).
    virtual void make_current() = 0;
    // The renderer's name, for the log.
    virtual std::string_view name() const = 0;
};

// The pixel format of the render targets, as the window's surface or a windowless run gives it.
// Rendering never applies sRGB conversion; the format decides how pixels are read back.
enum class Format : std::uint8_t { Rgba8Unorm, Bgra8Unorm, Bgra8UnormSrgb };

std::string_view debug_name(Format format);

}  // namespace vorn_3d::gfx
