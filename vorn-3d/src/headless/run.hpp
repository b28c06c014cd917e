#pragma once
// The windowless scripted run: steps the game's frames without a window, feeds them the
// scripted clicks, lines and key presses at their times, and writes what the screen shows to
// picture files (numbered ones every few seconds, and the final one).
//
// The run drives anything that makes a frame (`FrameMaker`): the game, or a scripted stand-in
// in tests. Without a log-in every frame advances the game by exactly 20 ms, so the same
// script gives the same pictures on any machine.

#include "assets/ctx.hpp"
#include "base/input.hpp"
#include "gfx/frame.hpp"
#include "gfx/gfx.hpp"
#include "headless/script.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::headless {

// The input of one frame as the run fills it: the mouse in window points, the buttons, the
// text typed and the keys pressed in this frame.
struct ScriptInput {
    float mouse_x = -100.0f;
    float mouse_y = -100.0f;
    bool left_down = false;
    bool left_pressed = false;
    bool left_released = false;
    bool right_down = false;
    bool right_pressed = false;
    std::string text;
    std::vector<input::Key> keys;
    bool shift = false;  // held with `keys`
    bool alt = false;

    friend bool operator==(const ScriptInput&, const ScriptInput&) = default;
};

// What the run drives.
class FrameMaker {
public:
    virtual ~FrameMaker() = default;
    // One frame: `elapsed_ms` of game time with `input`, drawn into `frame`.
    virtual void frame(float elapsed_ms, const ScriptInput& input, gfx::Frame& frame) = 0;
    // After each frame: saves the screenshot the frame asked for, if any, drawn by `gfx`.
    virtual void save_screenshot(gfx::Gfx& gfx, const gfx::Frame& frame) = 0;
    // After each frame: a running video recording takes the frame.
    virtual void capture(const gfx::Frame& frame) = 0;
    // The sounds heard so far, condensed ("" when none).
    virtual std::string sounds_heard() const = 0;
};

// The run's clock: t in seconds and each frame's elapsed milliseconds, either fixed steps of
// 20 ms (t = frames run × 0.02 in single precision) or, when the game logs in by itself, real
// time.
class RunClock {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    explicit RunClock(bool real_time, Now now = std::chrono::steady_clock::now);

    struct Tick {
        float t = 0.0f;
        float elapsed_ms = 0.0f;
    };
    // The time of the frame about to run (frame number `frames_run`).
    Tick begin_frame(std::uint64_t frames_run);
    // Real seconds since the start.
    double real_seconds() const;
    bool real_time() const { return real_time_; }

private:
    bool real_time_;
    Now now_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// One entry of the typing queue: a text to type, or keys to press.
using Step = std::variant<std::string, std::vector<input::Key>>;

// The scripted input: the click, line and press lists (each entry used once) and the queue of
// typing steps, turned into each frame's input.
class Script {
public:
    explicit Script(const Options& options);

    // Fills the input of the frame at `t`: one click, or else a release that is due; the next
    // due line onto the queue; one queued step, or else one due press.
    void fill(float t, ScriptInput& input);
    // Clears what lasts one frame (pressed, released, text, keys, Shift of a press).
    static void clear_one_frame(ScriptInput& input);

    std::size_t queued() const { return queue_.size(); }

private:
    std::vector<ButtonClick> clicks_;
    std::vector<Line> lines_;
    std::vector<Press> presses_;
    std::deque<Step> queue_;
    std::optional<Button> held_;
    float release_at_ = 0.0f;
};

// "{stem}-{n:03}.{ext}" beside `picture` ("png" when it has no extension).
std::filesystem::path numbered_picture(const std::filesystem::path& picture, std::uint32_t n);

// Writes RGBA pixels as PNG, JPEG (quality 75), TGA or BMP by the file's extension; the error
// is "{path}: {error}" (an unknown or missing extension, or the file system's).
std::expected<void, std::string> write_picture(const std::filesystem::path& path,
                                               std::span<const std::uint8_t> rgba,
                                               std::uint32_t width, std::uint32_t height);

// The bench line: "{frames} frames in {s:.2} s: {ms:.2} ms a frame".
std::string bench_line(std::uint64_t frames, double seconds);

// Runs the game until t reaches `options.after`, then writes the final picture. `real_time`:
// the game logs in by itself, and the run keeps to the real clock.
std::expected<void, std::string> run(FrameMaker& game, gfx::Gfx& gfx, const Options& options,
                                     bool real_time);
std::expected<void, std::string> run(FrameMaker& game, gfx::Gfx& gfx, const Options& options,
                                     RunClock clock);

// What the whole windowless run builds its game with: the game over the windowless context,
// and the GPU layer it draws with (the context's, wherever the game keeps it).
struct Made {
    std::unique_ptr<FrameMaker> game;
    gfx::Gfx* gfx = nullptr;
};
using MakeGame = std::function<std::expected<Made, std::string>(Ctx context)>;

// The windowless run from start-up: a context without a window (its sound stays silent), the
// game made from it, then `run`. The error is the run's or the context's.
std::expected<void, std::string> screenshot(const data::DataDir& data, const Options& options,
                                            bool real_time, const MakeGame& make_game);

}  // namespace vorn_3d::headless
