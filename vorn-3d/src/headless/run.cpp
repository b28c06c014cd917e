/*
 * Drives a game frame by frame from a script and writes its pictures to files. In each pass of the
 * loop the clock gives the time, the script fills the input, the game builds the frame, and then
 * screenshots, captures and numbered pictures are taken from that frame. One input record lives
 * through the whole run, so held buttons and the mouse position carry over while one-frame parts
 * are cleared once the game has seen them. The first frame at or past the end time writes the
 * final picture; a failed write ends the run early with its error.
 */
#include "headless/run.hpp"

#include "config/paths.hpp"
#include "recording/screenshot.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>


namespace vorn_3d::headless {

namespace fs = std::filesystem;

namespace {

// Takes the first entry whose time has come, if any.
template <class T, class At>
std::optional<T> take_due(std::vector<T>& list, float t, At at) {
    // Searches in list order, not by time: with entries at 3 s and 1 s and t = 4, the one at 3 s
    // goes first. One entry leaves per call, so others already due wait for later calls.
    const auto due = std::find_if(list.begin(), list.end(), [&](const T& e) { return at(e) <= t; });
    if (due == list.end())
        return std::nullopt;
    // Moved out before the erase, which destroys the element or overwrites it with its neighbour.
    T out = std::move(*due);
    list.erase(due);
    return out;
}

std::vector<input::Key> keys(input::Key key, std::size_t n = 1) {
    return std::vector<input::Key>(n, key);
}

constexpr input::Key ENTER = input::Key::named(input::Key::Kind::Enter);
constexpr input::Key TAB = input::Key::named(input::Key::Kind::Tab);
constexpr input::Key BACKSPACE = input::Key::named(input::Key::Kind::Backspace);

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Write callback of the stb encoders. They may hand over their output in several pieces, so each
// is appended to the vector behind `out`.
void collect(void* out, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

std::expected<std::vector<std::uint8_t>, std::string> encode(const std::string& ext,
                                                             std::span<const std::uint8_t> rgba,
                                                             std::uint32_t w, std::uint32_t h) {
    // JPEG goes to its own encoder ahead of the checks below, which serve the stb writers and
    // their int sizes.
    if (ext == ".jpg" || ext == ".jpeg")
        return vorn_3d::screenshot::encode_jpeg(rgba, w, h, 75);
    if (ext != ".png" && ext != ".tga" && ext != ".bmp")
        return std::unexpected(
            std::string("the picture format could not be told from the file's extension"));
    // Keeps the row stride of w * 4 bytes within an int: the limit is 536870911, and four times
    // that is 2147483644, which still fits.
    constexpr auto max_side = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
    if (w == 0 || h == 0 || w > max_side || h > max_side ||
        rgba.size() != std::uint64_t{w} * h * 4)
        return std::unexpected(fmt::format("cannot write a {}x{} picture of {} bytes", w, h,
                                           rgba.size()));
    std::vector<std::uint8_t> out;
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    int done = 0;
    if (ext == ".png")
        done = stbi_write_png_to_func(collect, &out, iw, ih, 4, rgba.data(), iw * 4);
    else if (ext == ".tga")
        done = stbi_write_tga_to_func(collect, &out, iw, ih, 4, rgba.data());
    else
        done = stbi_write_bmp_to_func(collect, &out, iw, ih, 4, rgba.data());
    if (!done)
        return std::unexpected(std::string("the encoder failed"));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- clock

RunClock::RunClock(bool real_time, Now now)
    : real_time_(real_time), now_(std::move(now)), start_(now_()), last_(start_) {}

// Fixed steps are multiplied out from the frame count rather than summed, so rounding does not
// pile up: frame 0 is at t = 0 and frame 50 at t = 1. In real time the first frame's elapsed part
// is what has passed since the clock was built.
RunClock::Tick RunClock::begin_frame(std::uint64_t frames_run) {
    if (!real_time_)
        return {static_cast<float>(frames_run) * 0.02f, 20.0f};
    const auto now = now_();
    const std::chrono::duration<double> since_start = now - start_;
    const std::chrono::duration<double, std::milli> since_last = now - last_;
    last_ = now;
    return {static_cast<float>(since_start.count()), static_cast<float>(since_last.count())};
}

double RunClock::real_seconds() const {
    return std::chrono::duration<double>(now_() - start_).count();
}

// ---------------------------------------------------------------- script

Script::Script(const Options& options)
    : clicks_(options.clicks), lines_(options.lines), presses_(options.presses) {}

// A new click comes before a due release, and the two never share a frame. Even a click held for 0
// s is therefore down for one whole frame before the game sees it let go.
void Script::fill(float t, ScriptInput& in) {
    if (auto click = take_due(clicks_, t, [](const ButtonClick& c) { return c.click.at; })) {
        in.mouse_x = click->click.x;
        in.mouse_y = click->click.y;
        if (click->button == Button::Left) {
            in.left_down = true;
            in.left_pressed = true;
        } else {
            in.right_down = true;
            in.right_pressed = true;
        }
        held_ = click->button;
        // Counted from the scheduled time, not from the frame that took the click: a click at 2 s
        // held for 0.1 s ends at the first free frame with t at or past 2.1.
        release_at_ = click->click.at + click->click.held;
    } else if (held_ && release_at_ <= t) {
        if (*held_ == Button::Left)
            in.left_released = true;
        in.left_down = false;
        in.right_down = false;
        held_.reset();
    }

    if (auto line = take_due(lines_, t, [](const Line& l) { return l.at; })) {
        // Each queued step takes a frame of its own, so a plain line lasts three frames: Enter,
        // the text, Enter. A whisper lasts seven, its ten Backspaces arriving together in one of
        // them. A line that comes due meanwhile is queued behind.
        if (!line->whisper_to) {
            queue_.insert(queue_.end(), {keys(ENTER), line->text, keys(ENTER)});
        } else {
            queue_.insert(queue_.end(), {keys(ENTER), keys(TAB), keys(BACKSPACE, 10),
                                         *line->whisper_to, keys(TAB), line->text, keys(ENTER)});
        }
    }

    // Presses wait until the queue is empty, so none lands in the middle of a line being typed. A
    // press due by then stays in its list and comes in a later frame.
    if (queue_.empty()) {
        if (auto press = take_due(presses_, t, [](const Press& p) { return p.at; })) {
            in.keys.push_back(press->key);
            in.shift = press->shift;
        }
        return;
    }
    Step step = std::move(queue_.front());
    queue_.pop_front();
    if (auto* text = std::get_if<std::string>(&step))
        in.text = std::move(*text);
    else
        in.keys = std::move(std::get<std::vector<input::Key>>(step));
}

// The mouse position, the held buttons and Alt are left alone, as they last beyond a frame.
void Script::clear_one_frame(ScriptInput& in) {
    in.left_pressed = false;
    in.left_released = false;
    in.right_pressed = false;
    in.text.clear();
    in.keys.clear();
    in.shift = false;
}

// ---------------------------------------------------------------- pictures

fs::path numbered_picture(const fs::path& picture, std::uint32_t n) {
    // The extension keeps its dot, so shots/a.png with n = 7 becomes shots/a-007.png. Three digits
    // are a minimum width: n = 1000 gives a-1000.
    std::string ext = picture.extension().string();
    if (ext.empty())
        ext = ".png";
    return picture.parent_path() / fmt::format("{}-{:03}{}", picture.stem().string(), n, ext);
}

std::expected<void, std::string> write_picture(const fs::path& path,
                                               std::span<const std::uint8_t> rgba,
                                               std::uint32_t width, std::uint32_t height) {
    // Lowered first because `encode` compares exactly; .PNG and .png are the same format.
    auto bytes = encode(lower_ascii(path.extension().string()), rgba, width, height);
    if (!bytes)
        return std::unexpected(fmt::format("{}: {}", path.string(), bytes.error()));
    // Written beside the old picture and renamed over it: a failed write keeps the old one.
    if (auto written = paths::write_replacing(path, *bytes); !written)
        return std::unexpected(fmt::format("{}: {}", path.string(), written.error()));
    return {};
}

std::string bench_line(std::uint64_t frames, double seconds) {
    // No frames gives 0 instead of a division by zero; 200 frames in 4 s give 20.00 ms.
    const double per_frame = frames ? seconds * 1000.0 / static_cast<double>(frames) : 0.0;
    return fmt::format("{} frames in {:.2f} s: {:.2f} ms a frame", frames, seconds, per_frame);
}

// ---------------------------------------------------------------- the run

std::expected<void, std::string> run(FrameMaker& game, gfx::Gfx& gfx, const Options& options,
                                     bool real_time) {
    return run(game, gfx, options, RunClock(real_time));
}

std::expected<void, std::string> run(FrameMaker& game, gfx::Gfx& gfx, const Options& o,
                                     RunClock clock) {
    auto& log = vorn_client::log::logger("vorn_3d::headless");
    // The run ends at the first frame with t >= after: a NaN or an endless time never comes.
    if (!std::isfinite(o.after))
        return std::unexpected(fmt::format("--after {}: not a number of seconds", o.after));
    // The cast drops the fraction: a width of 641 at scale 1.5 is 961 pixels. The frame's `base`
    // below keeps the unscaled size.
    const auto pixels_w = static_cast<std::uint32_t>(static_cast<float>(o.width) * o.scale);
    const auto pixels_h = static_cast<std::uint32_t>(static_cast<float>(o.height) * o.scale);

    Script script(o);
    ScriptInput input;
    if (o.mouse) {
        input.mouse_x = o.mouse->x;
        input.mouse_y = o.mouse->y;
    }
    input.alt = o.alt;
    std::uint32_t saved = 0;
    std::uint64_t frames_run = 0;

    gfx::Frame frame;  // its lists' storage is kept from frame to frame
    std::vector<std::uint8_t> bench_pixels;  // and so is a bench run's read-back
    for (;;) {
        const RunClock::Tick tick = clock.begin_frame(frames_run);
        const float t = tick.t;
        script.fill(t, input);

        frame.reset();
        frame.size = {pixels_w, pixels_h};
        frame.target = frame.size;
        frame.base = {static_cast<float>(o.width), static_cast<float>(o.height)};
        frame.scale = o.scale;
        if (o.bench)  // every frame is read back: its clear runs while the game builds it
            gfx.begin_frame(frame.clear, pixels_w, pixels_h);
        game.frame(tick.elapsed_ms, input, frame);
        // Must come after the game has read the input and before the next fill, or a press would
        // be seen twice.
        Script::clear_one_frame(input);

        game.save_screenshot(gfx, frame);
        // The frame at the end of the run is the instant a running recording stops: it is not
        // grabbed, as a grab there would add a frame past the end or not, depending only on
        // whether the encoder was still busy with the one before.
        if (t < o.after)
            game.capture(frame);
        // Counted after the clock has read it, so the first frame is number 0. With fixed steps
        // and an end at 1 s, frames 0 to 50 run and the bench line counts 51.
        ++frames_run;

        if (o.every) {
            const std::uint32_t n = saved + 1;
            // The n-th picture is due at n times the interval, and at most one is written per
            // frame. With an interval of 2 s and an end at 6 s, numbered pictures come at 2 and 4,
            // and the frame at 6 is left to the final one.
            if (*o.every * static_cast<float>(n) <= t && t < o.after) {
                const fs::path path = numbered_picture(o.picture, n);
                const auto pixels = gfx.render_to_pixels(frame);
                if (auto w = write_picture(path, pixels, frame.size.x, frame.size.y); !w)
                    return w;
                saved = n;
            }
        }

        if (t >= o.after) {
            if (o.bench)
                fmt::print(stderr, "{}\n", bench_line(frames_run, clock.real_seconds()));
            if (const std::string heard = game.sounds_heard(); !heard.empty())
                log.info("sounds heard: {}", heard);
            const auto pixels = gfx.render_to_pixels(frame);
            return write_picture(o.picture, pixels, frame.size.x, frame.size.y);
        }

        // A bench run never sleeps, so its time per frame measures work, read-back included.
        // Without a bench only real time is paced; fixed steps run as fast as they can.
        if (o.bench)
            gfx.render_to_pixels(frame, bench_pixels);
        else if (clock.real_time())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace vorn_3d::headless

namespace vorn_3d::headless {

std::expected<void, std::string> screenshot(const data::DataDir& data, const Options& options,
                                            bool real_time, const MakeGame& make_game) {
    auto context = gfx::headless_ctx(data);
    if (!context)
        return std::unexpected(context.error());
    // The context is moved into the callback, and `made` then owns the game until `run` returns,
    // which keeps the GPU layer pointer valid throughout.
    auto made = make_game(std::move(*context));
    if (!made)
        return std::unexpected(made.error());
    if (!made->game || !made->gfx)
        return std::unexpected(std::string("the game was not made"));
    return run(*made->game, *made->gfx, options, real_time);
}

}  // namespace vorn_3d::headless
