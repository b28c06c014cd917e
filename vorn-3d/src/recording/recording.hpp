#pragma once
// Video recording: the game's frames go as raw RGBA at 25 frames a second into an ffmpeg child
// on a thread of their own; the captured sound goes to a raw f32le part file on another, and a
// second ffmpeg run joins the two. The game's frame loop never waits for the encoder: at most
// eight pictures wait for it, and a picture that is not sent is covered by repeating the next.
// The encoder hands each picture's buffer back once a newer one replaces it, so a recording
// reads every picture into a buffer of the right size it already has: at most IN_FLIGHT + 2 of
// them are ever made.

#include "gfx/frame.hpp"
#include "gfx/gfx.hpp"
#include "recording/screenshot.hpp"
#include "sound/output.hpp"

#include <vorn_client/runtime/queue.hpp>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vorn_3d::recording {

namespace fs = std::filesystem;

// Video frames a second, and the milliseconds of one.
inline constexpr std::uint32_t FPS = 25;
inline constexpr double FRAME_MS = 40.0;
// Pictures sent to the encoder and not yet taken, at most.
inline constexpr std::uint32_t IN_FLIGHT = 8;
// Picture buffers a recording makes, at most: those in flight, the one the encoder writes and
// the one it is taking in its place.
inline constexpr std::uint32_t PICTURE_BUFFERS = IN_FLIGHT + 2;

// "vid-kelvor-{date}-{time}.mp4" in `folder`, or with "-1", "-2", ... before the extension when
// that file or one of its part files exists: the first free one.
fs::path next_path(const fs::path& folder);
fs::path next_path(const fs::path& folder, const screenshot::LocalTime& time);

// The part files beside a final path: "{stem}.part.video.mp4" and "{stem}.part.audio.f32".
fs::path video_part(const fs::path& final_path);
fs::path audio_part(const fs::path& final_path);

// Whether a finished recording's file opens: not empty, and an MP4 holds its index box. The
// error names the file and what is wrong.
std::expected<void, std::string> complete_video(const fs::path& path);

// The ffmpeg program: the first of PATH's folders, then `fallbacks`, holding a regular file
// "ffmpeg". The error names every folder searched.
inline constexpr std::string_view FALLBACK_FOLDERS[] = {"/opt/homebrew/bin", "/usr/local/bin"};
std::expected<fs::path, std::string> find_ffmpeg(
    std::string_view path_var,
    std::span<const std::string_view> fallbacks = FALLBACK_FOLDERS);

// The video encoder the first run uses: "libx264" when `program -encoders` lists it, else
// "mpeg4".
std::string video_codec(const fs::path& program);

// The arguments of the first run (after the program name) and of the mux.
std::vector<std::string> encode_args(std::uint32_t width, std::uint32_t height,
                                     std::string_view codec, const fs::path& output);
std::vector<std::string> mux_args(const fs::path& video, const fs::path& audio,
                                  std::uint32_t sample_rate, std::uint16_t channels,
                                  const fs::path& final_path);

// One message to the encoder: a new picture (RGBA, width × 4 bytes a row, top row first), or
// none to repeat the last one; written `repeat` times.
struct FrameMsg {
    std::optional<std::vector<std::uint8_t>> picture;
    std::uint64_t repeat = 0;
};

struct Outcome;

// A stopped recording whose encoder may still be working.
class Finishing {
public:
    Finishing(fs::path final_path, std::thread encoder, std::shared_ptr<Outcome> outcome);
    Finishing(Finishing&&) noexcept = default;
    Finishing& operator=(Finishing&&) noexcept;
    ~Finishing();

    // Waits for the encoder thread (once) and gives its outcome.
    std::expected<void, std::string> join();
    // Whether the encoder thread has ended (join will not wait).
    bool done() const;
    const fs::path& path() const { return final_path_; }

private:
    fs::path final_path_;
    std::thread encoder_;
    std::shared_ptr<Outcome> outcome_;
};

class Recorder {
public:
    // Starts ffmpeg and the encoder thread (and, with a sound capture, the sound thread) for
    // `width` × `height` frames from game-clock time `start_ms`. The final path (and the video
    // part) are created first and must not exist. The error says why nothing records; the
    // capture's blocks are dropped with it.
    static std::expected<Recorder, std::string> start(const fs::path& final_path,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::optional<sound::output::Capture> sound,
                                                      float start_ms);
    Recorder(Recorder&&) noexcept = default;
    Recorder& operator=(Recorder&&) noexcept;
    ~Recorder();

    // Once per drawn frame at game-clock time `now_ms`: sends a picture when a video frame is
    // due, reading it with `read_pixels` only then, into a buffer the encoder handed back (as
    // the last picture sent left it) or a new empty one; `read_pixels` leaves the picture in
    // it. A picture is skipped while no buffer is free. The error stops the recording.
    using ReadPixels = std::function<void(std::vector<std::uint8_t>&)>;
    std::expected<void, std::string> grab(std::uint32_t width, std::uint32_t height,
                                          const ReadPixels& read_pixels, float now_ms);
    // Pads the video with the last picture up to `now_ms`, logs "recording stopped: ..." and
    // lets the encoder finish.
    Finishing stop(float now_ms);

    std::uint64_t frames() const { return frames_; }
    // Picture buffers made so far: at most PICTURE_BUFFERS.
    std::uint32_t buffers_made() const { return buffers_made_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    float start_ms() const { return start_ms_; }
    const fs::path& path() const { return final_path_; }

    using Queue = vorn_client::runtime::Queue<FrameMsg>;
    using Returns = vorn_client::runtime::Queue<std::vector<std::uint8_t>>;

private:
    Recorder() = default;
    void finish();
    std::optional<Queue::Sender> frames_tx_;
    // The buffers the encoder hands back, emptied by the next grabs.
    std::optional<Returns::Receiver> returned_;
    std::thread encoder_;
    std::shared_ptr<Outcome> outcome_;
    fs::path final_path_;
    std::shared_ptr<std::atomic<std::uint32_t>> in_flight_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint64_t frames_ = 0;
    std::uint32_t buffers_made_ = 0;
    float start_ms_ = 0.0f;
};

// The game's frame grab: reads `frame` back from the GPU layer when a video frame is due.
std::expected<void, std::string> grab_frame(Recorder& recorder, std::uint32_t width,
                                            std::uint32_t height, gfx::Gfx& gfx,
                                            const gfx::Frame& frame, float now_ms);

// Joins and logs the outcome: "video saved: {}" (true) or "video not saved: {}: {}" (false).
bool report(Finishing finishing);

// The sound thread's writing: every sample of every block as 4 bytes little-endian to a new
// file at `path` (an existing one is the error), through an 8 KiB buffer; gives the samples written or
// "{path}: {error}".
std::expected<std::uint64_t, std::string> write_audio(sound::output::Blocks& blocks,
                                                      const fs::path& path);

}  // namespace vorn_3d::recording
