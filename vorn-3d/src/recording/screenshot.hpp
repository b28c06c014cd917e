#pragma once
// Screenshots: JPEG files named by the local time and a counter, read back from the finished
// frame. A screenshot never replaces an existing file, and one that cannot be written whole
// leaves no file.

#include "gfx/frame.hpp"
#include "gfx/gfx.hpp"

#include "assets/texture.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::screenshot {

// A local date and time, to the second.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The machine's local time now.
LocalTime local_now();

// "ss-kelvor-{year}-{month}-{day}-{hour}-{minute}-{second}-{counter}.jpg", zero-padded.
std::string file_name(const LocalTime& time, std::uint32_t counter);

// The screenshot counter (0..=9999), owned by the game for its whole run.
class Shots {
public:
    // The next free screenshot path in `folder`, trying the counters from the current one on;
    // advances the counter past the name returned. When all 10,000 names of that second exist
    // the last is returned, and saving to it fails rather than replace it.
    std::filesystem::path next(const std::filesystem::path& folder);
    std::filesystem::path next(const std::filesystem::path& folder, const LocalTime& time);

    std::uint32_t counter() const { return counter_; }

private:
    std::uint32_t counter_ = 0;
};

// JPEG bytes of RGBA pixels (rows top to bottom, the fourth byte of each pixel dropped), at
// `quality` (1..=100): the texture code's TurboJPEG writer.
using texture::encode_jpeg;

// Encodes at quality 100 and writes a new file beside any existing one (never replacing it),
// whole or not at all; the error is "{path}: {error}".
std::expected<void, std::string> save_jpeg(const std::filesystem::path& path,
                                           std::span<const std::uint8_t> rgba,
                                           std::uint32_t width, std::uint32_t height);

// Reads the finished frame back and saves it; the outcome goes to the log ("screenshot saved:
// {}", or the warning "screenshot not saved: {}") and is returned: true when the file is
// there. A surface whose pixels cannot be read back gives the warning and no file.
bool save_frame(gfx::Gfx& gfx, const gfx::Frame& frame, const std::filesystem::path& path);

// Whether the GPU layer's pixels can be read back (8-bit RGBA or BGRA without sRGB).
bool readable(gfx::Format format);

}  // namespace vorn_3d::screenshot
