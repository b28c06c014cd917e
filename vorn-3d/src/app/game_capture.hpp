#pragma once
// What the game object asks of video recording and screenshots: the next file names, a
// recorder fed frame by frame, stopped recordings that report once their encoder has ended, and
// the saving of a drawn frame. The program's own is `recording::game_capture`; tests may give
// a double of their own.

#include "gfx/frame.hpp"
#include "gfx/gfx.hpp"
#include "sound/output.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vorn_3d::app::capture {

namespace fs = std::filesystem;

// A stopped recording whose encoder may still be working.
class Finishing {
public:
    virtual ~Finishing() = default;
    // The encoder thread has ended (asked without waiting).
    virtual bool ended() const = 0;
    // Waits for the encoder, logs the outcome; true when the video was saved.
    virtual bool report() = 0;
    virtual const fs::path& path() const = 0;
};

// A running recording.
class Recorder {
public:
    virtual ~Recorder() = default;
    // Hands the frame's pixels to the encoder.
    virtual std::expected<void, std::string> grab(gfx::Gfx& gfx, const gfx::Frame& frame,
                                                  std::uint32_t width, std::uint32_t height,
                                                  float clock) = 0;
    virtual std::unique_ptr<Finishing> stop(float clock) = 0;
};

class Capture {
public:
    virtual ~Capture() = default;
    // The path of the next video file in the player folder (possibly empty).
    virtual fs::path next_video(const fs::path& player_dir) = 0;
    virtual std::expected<std::unique_ptr<Recorder>, std::string> start(
        const fs::path& path, std::uint32_t width, std::uint32_t height,
        std::optional<sound::output::Capture> sound, float clock) = 0;
    // The path of the next screenshot; advances the counter.
    virtual fs::path next_shot(const fs::path& player_dir) = 0;
    // Renders the frame off screen and writes it at `path`; true when the file is there (the
    // log says why when not).
    virtual bool save_frame(gfx::Gfx& gfx, const gfx::Frame& frame, const fs::path& path) = 0;
};

}  // namespace vorn_3d::app::capture
