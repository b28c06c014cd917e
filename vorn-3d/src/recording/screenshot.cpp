/*
 * Finds unused names for JPEG screenshots and turns a finished frame into a file at a given path.
 * Shots::next probes the folder, while save_frame reads the pixels back and hands them to
 * save_jpeg to encode and write. Probing and writing are separate steps, so the write itself must
 * also refuse to replace a file that appeared in between.
 */
#include "recording/screenshot.hpp"

#include "config/paths.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <ctime>
#include <limits>

namespace vorn_3d::screenshot {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t COUNTERS = 10000;

}  // namespace

LocalTime local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string file_name(const LocalTime& t, std::uint32_t counter) {
    return fmt::format("ss-kelvor-{:04}-{:02}-{:02}-{:02}-{:02}-{:02}-{:04}.jpg", t.year, t.month,
                       t.day, t.hour, t.minute, t.second, counter);
}

fs::path Shots::next(const fs::path& folder) { return next(folder, local_now()); }

fs::path Shots::next(const fs::path& folder, const LocalTime& time) {
    fs::path path = folder / file_name(time, counter_);
    for (std::uint32_t tried = 0; tried < COUNTERS; ++tried) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link still counts as taken. A
        // failed query counts as free, which ends the search and leaves the error to the write.
        if (!fs::exists(fs::symlink_status(path, ec)))
            break;
        counter_ = (counter_ + 1) % COUNTERS;
        path = folder / file_name(time, counter_);
    }
    // Moves past the returned name: from 7, with 0007 and 0008 taken, 0009 is returned and 10 is
    // kept.
    counter_ = (counter_ + 1) % COUNTERS;
    return path;
}

std::expected<void, std::string> save_jpeg(const fs::path& path, std::span<const std::uint8_t> rgba,
                                           std::uint32_t width, std::uint32_t height) {
    auto jpeg = encode_jpeg(rgba, width, height, 100);
    if (!jpeg)
        return std::unexpected(fmt::format("{}: {}", path.string(), jpeg.error()));
    if (auto written = paths::write_replacing(path, *jpeg, paths::Existing::Keep); !written)
        return std::unexpected(fmt::format("{}: {}", path.string(), written.error()));
    return {};
}

bool readable(gfx::Format format) {
    return format == gfx::Format::Rgba8Unorm || format == gfx::Format::Bgra8Unorm;
}

bool save_frame(gfx::Gfx& gfx, const gfx::Frame& frame, const fs::path& path) {
    auto& log = vorn_client::log::logger("vorn_3d::screenshot");
    if (!readable(gfx.format())) {
        log.warn("screenshot not saved: the window's pixels cannot be read");
        return false;
    }
    const std::vector<std::uint8_t> pixels = gfx.render_to_pixels(frame);
    if (auto saved = save_jpeg(path, pixels, frame.size.x, frame.size.y); !saved) {
        log.warn("screenshot not saved: {}", saved.error());
        return false;
    }
    log.info("screenshot saved: {}", path.string());
    return true;
}

}  // namespace vorn_3d::screenshot
