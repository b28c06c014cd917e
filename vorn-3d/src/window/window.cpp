/*
 * Opens the SDL window and its GL context, turns SDL events into the game's input, and paces the
 * frames. `run` starts SDL and hands an `App` to `run_loop`, which calls back `handle` for events
 * and `redraw` for frames. Events gather in `input_` until a redraw passes them to the game and
 * ends that input frame. The game is laid out at `width_` × `height_`, which `letter_box` centres
 * in the drawable pixels, while `mouse_point` maps the mouse back. Teardown takes the game first,
 * then the window, then SDL.
 */
#include "window/window.hpp"

#include "app/game.hpp"
#include "assets/ctx.hpp"
#include "gfx/device.hpp"
#include "gfx/gfx.hpp"
#include "window/event_loop.hpp"

#include <vorn_client/log.hpp>

#include <SDL2/SDL.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace vorn_3d::window {

namespace {

// How often a size is asked for again after the window came up with a different one.
constexpr std::uint8_t SIZE_TRIES = 4;

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::window");
}

// round(s × size) with halves away from zero, clamped to 1..limit.
std::uint32_t fitted(double s, std::uint32_t size, std::uint32_t limit) {
    const double v = std::round(s * static_cast<double>(size));
    // A limit of 0 is raised to 1, since std::clamp needs its upper bound not to be below the
    // lower one.
    return static_cast<std::uint32_t>(std::clamp(v, 1.0, static_cast<double>(std::max(limit, 1u))));
}

// The window's GL context, on which the renderer runs.
class WindowDevice final : public gfx::Device {
public:
    // The device owns the context and deletes it; the window is borrowed and must outlive the
    // device.
    WindowDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~WindowDevice() override { SDL_GL_DeleteContext(context_); }
    void make_current() override {
        if (SDL_GL_GetCurrentContext() != context_)
            SDL_GL_MakeCurrent(window_, context_);
    }
    std::string_view name() const override { return "an SDL2 window's GL context"; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

// A window size still being asked for, with the repeats left.
struct SizeRequest {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t tries = 0;
};

// Holds the window, the game and the input gathered between redraws. `resumed` must return true
// before `loop` is called, because `ended`, `redraw` and the focus events use `game_` without a
// check.
class App final : public LoopParts {
public:
    App(const data::DataDir& data, std::uint32_t width, std::uint32_t height, bool full_screen,
        const run_options::Builder& options)
        : data_(data), options_(options), width_(width), height_(height), full_screen_(full_screen) {}

    ~App() {
        game_.reset();  // recordings are finished before the context goes
        // `open` may have failed before there was a window or after, so the pointer is tested.
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // Opens the window and builds the game; false (after the error line) when it cannot.
    bool resumed() {
        if (auto opened = open(); !opened) {
            log().error("the window could not be opened: {}", opened.error());
            return false;
        }
        return true;
    }

    void loop() { run_loop(*this); }

    Clock::time_point now() override { return Clock::now(); }
    bool wait_event(SDL_Event& e, std::chrono::milliseconds most) override {
        return SDL_WaitEventTimeout(&e, static_cast<int>(most.count())) != 0;
    }
    bool ended() override { return game_->quit; }

private:
    std::expected<void, std::string> open() {
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // High DPI lets the window have more pixels than points, which is why `drawable` and the
        // window size are asked for separately.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        if (full_screen_)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("VORN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(width_), static_cast<int>(height_), flags);
        if (!window_)
            return std::unexpected(std::string(SDL_GetError()));
        SDL_ShowCursor(SDL_DISABLE);
        SDL_GLContext context = SDL_GL_CreateContext(window_);
        if (!context)
            return std::unexpected(fmt::format("a GL 3.3 core context: {}", SDL_GetError()));
        // From here the shared device owns the context, which goes when its last holder does.
        auto device = std::make_shared<WindowDevice>(window_, context);
        device->make_current();
        // A failure here is not fatal: the loop still keeps redraws at least 16 ms apart.
        if (SDL_GL_SetSwapInterval(1) != 0)
            log().debug("no vertical sync: {}", SDL_GetError());

        // Measured from the real window, as the pixel count may differ from the size asked for.
        const auto [pw, ph] = drawable();
        Ctx ctx(data_, gfx::Gfx(device, gfx::Format::Rgba8Unorm));
        ctx.open_sound();
        const float scale = display_scale(width_, height_, pw, ph);
        log().info("display scale: {}{}", scale, full_screen_ ? ", full screen" : "");
        // The game comes after the current context and the opened sound, and takes over `ctx`,
        // which must not be used afterwards.
        game_ = std::make_unique<app::Game>(std::move(ctx), options_.build(scale));
        // Asks SDL for the text events that fill `input_.text`.
        SDL_StartTextInput();
        return {};
    }

    std::pair<std::uint32_t, std::uint32_t> drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // At least 1 × 1, so that the scales worked out from it never become 0.
        return {static_cast<std::uint32_t>(std::max(w, 1)), static_cast<std::uint32_t>(std::max(h, 1))};
    }

    // False when the loop is to end.
    bool handle(const SDL_Event& e) override {
        auto& in = input_;
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                window_event(e.window);
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Read on key up as well, so that letting go of Alt or Shift is noticed.
                const SDL_Keymod mod = SDL_GetModState();
                in.alt = (mod & KMOD_ALT) != 0;
                in.shift = (mod & KMOD_SHIFT) != 0;
                if (e.type == SDL_KEYDOWN) {
                    // A press gives keys here and its characters through SDL_TEXTINPUT, so one
                    // keystroke can reach the game both ways.
                    for (const auto& k : keys_of(e.key.keysym.scancode, e.key.keysym.sym,
                                                 e.key.repeat != 0))
                        in.keys.push_back(k);
                }
                return true;
            }
            case SDL_TEXTINPUT:
                // Appended, because several text events can come between two redraws.
                in.text += e.text.text;
                return true;
            case SDL_MOUSEMOTION:
                move_mouse(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // `left_held` follows the latest state, while the pressed and released flags
                    // are only ever set here. A click that starts and ends between two redraws
                    // therefore leaves both flags set for the next frame.
                    in.left_held = down;
                    (down ? in.left_pressed : in.left_released) = true;
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    in.right_held = down;
                    if (down)
                        in.right_pressed = true;
                }
                return true;
            }
            default:
                return true;
        }
    }

    void window_event(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The system may give a size other than the one asked for. A mismatch uses up one
                // try and asks again; a match, or no tries left, ends the request. With 4 tries
                // the size is asked for at most five times, counting the first request in
                // `change_window`.
                if (size_request_ && !full_screen_) {
                    int pw = 0, ph = 0;
                    SDL_GetWindowSize(window_, &pw, &ph);
                    if (size_request_->tries == 0 ||
                        (static_cast<std::uint32_t>(pw) == size_request_->width &&
                         static_cast<std::uint32_t>(ph) == size_request_->height)) {
                        size_request_.reset();
                    } else {
                        --size_request_->tries;
                        request_size();
                    }
                }
                return;
            case SDL_WINDOWEVENT_LEAVE:
                // A point `mouse_point` cannot give, since it clamps to 0 and above; nothing
                // inside the layout is under the mouse until it moves again.
                input_.mouse = {-100.0f, -100.0f};
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST: {
                const bool focused = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                auto& sound = game_->ctx.sound;
                // Applies the volume only when the focus really changed.
                if (sound.focused != focused) {
                    sound.focused = focused;
                    sound.apply_volume();
                }
                return;
            }
            default:
                return;
        }
    }

    // SDL gives the mouse in window points; the letter box is in drawable pixels.
    void move_mouse(float x, float y) {
        int ww = 0, wh = 0;
        // Both sizes are read for each move, as the window may have been resized. A window 800
        // points wide with 1600 pixels gives sx = 2; a size of 0 gives 1 instead of a division by
        // zero.
        SDL_GetWindowSize(window_, &ww, &wh);
        const auto [pw, ph] = drawable();
        const float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
        const float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
        input_.mouse = mouse_point(letter_box(width_, height_, pw, ph), width_, height_, x * sx,
                                   y * sy);
    }

    void request_size() {
        if (size_request_)
            SDL_SetWindowSize(window_, static_cast<int>(size_request_->width),
                              static_cast<int>(size_request_->height));
    }

    void redraw(std::chrono::duration<double> elapsed) override {
        auto& game = *game_;
        // Read anew for each frame, so a resize shows up in the next redraw.
        const auto [tw, th] = drawable();
        const Placement place = letter_box(width_, height_, tw, th);

        gfx::Frame& frame = frame_;
        frame.reset();
        frame.origin = {place.origin_x, place.origin_y};
        frame.target = {tw, th};
        // `base` is the layout size the game draws in, kept above 0 because drawing code divides
        // by it; origin, size and scale place that layout in the target.
        frame.base = {static_cast<float>(std::max(width_, 1u)),
                      static_cast<float>(std::max(height_, 1u))};
        frame.clear = {0.0f, 0.0f, 0.0f, 1.0f};
        frame.size = {place.width, place.height};
        frame.scale = place.scale;

        // Changes the text scale only when the letter box's scale differs, which also keeps the
        // log line from coming every frame.
        if (std::fabs(place.scale - game.text.scale()) >= std::numeric_limits<float>::epsilon()) {
            game.text.set_scale(place.scale);
            game.options.scale = place.scale;
            log().info("display scale: {}", place.scale);
        }
        // The elapsed seconds become milliseconds. Input is ended straight after the game has read
        // it, so events handled from then on belong to the next frame.
        game.frame(input_, frame, static_cast<float>(elapsed.count() * 1000.0));
        input_.end_frame();

        game.save_screenshot(frame);
        game.capture(frame);

        // The input method's box follows the text caret.
        if (game.caret) {
            // Layout units times the scale, plus the bar's width: a caret at 100 with scale 1.5
            // and origin 40 gives 190.
            SDL_Rect r{static_cast<int>(std::lround(static_cast<float>(place.origin_x) +
                                                    game.caret->first * place.scale)),
                       static_cast<int>(std::lround(static_cast<float>(place.origin_y) +
                                                    game.caret->second * place.scale)),
                       1, 1};
            SDL_SetTextInputRect(&r);
        }

        game.ctx.gfx.submit(frame, gfx::Target::framebuffer(0), place.origin_x, place.origin_y, tw,
                            th);
        SDL_GL_SwapWindow(window_);

        // Carried out after the swap, so this frame is finished at the size it was laid out for.
        // The exchange empties the request, so it runs once.
        if (auto req = std::exchange(game.window_request, std::nullopt))
            change_window(*req);
    }

    void change_window(const app::Game::WindowRequest& req) {
        // The layout size changes in every case. When full screen stays on, that is the whole
        // change: the next redraw's letter box fits the new layout to the screen.
        width_ = req.width;
        height_ = req.height;
        if (req.full_screen == full_screen_) {
            if (!full_screen_) {
                log().info("window size {}x{}", width_, height_);
                size_request_ = SizeRequest{width_, height_, SIZE_TRIES};
                request_size();
            }
        } else if (req.full_screen) {
            log().info("full screen");
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            // Drops a size still being asked for, since it was meant for the windowed mode.
            size_request_.reset();
        } else {
            log().info("windowed");
            // Leaves full screen before asking for the size, which is meant for the window.
            SDL_SetWindowFullscreen(window_, 0);
            log().info("window size {}x{}", width_, height_);
            size_request_ = SizeRequest{width_, height_, SIZE_TRIES};
            request_size();
        }
        // Set last, because the branches above compare the request with the old mode. Size events
        // wait in the queue until the loop handles them, so they see the new value.
        full_screen_ = req.full_screen;
    }

    data::DataDir data_;
    run_options::Builder options_;
    // The layout size, which is also the size asked for in windowed mode; the window's real size
    // may differ.
    std::uint32_t width_;
    std::uint32_t height_;
    bool full_screen_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<app::Game> game_;
    input::Input input_;
    std::optional<SizeRequest> size_request_;
    gfx::Frame frame_;  // recorded anew every redraw; its lists' storage is kept
};

}  // namespace

void run_loop(LoopParts& parts) {
    auto last_redraw = parts.now();
    for (;;) {
        // Only what is queued now: events that keep coming cannot hold off the redraw.
        SDL_PumpEvents();
        SDL_Event e;
        // SDL_PeepEvents takes from the queue without pumping in new system events, unlike
        // SDL_PollEvent, so this loop works off what the pump above gathered.
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            if (!parts.handle(e))
                return;
        // A quit set during a redraw is seen here on the next pass, before another frame is drawn.
        if (parts.ended())
            return;
        const auto now = parts.now();
        const auto next = last_redraw + REDRAW_EVERY;
        if (now >= next) {
            parts.redraw(now - last_redraw);
            // Counts from the start of the redraw, so a 10 ms frame leaves a 6 ms wait. After a 40
            // ms frame the next pass handles the queue and redraws at once, with 40 ms as the
            // elapsed time; skipped frames are not made up.
            last_redraw = now;
            continue;
        }
        // The cast cuts to whole milliseconds, so 0.4 ms left would become 0 and the loop would
        // spin; waiting at least 1 avoids that and may make the redraw slightly late.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        // The wait has already taken this event off the queue, so it must be handled here or it
        // would be lost.
        if (parts.wait_event(e, std::max(wait, std::chrono::milliseconds(1))) && !parts.handle(e))
            return;
    }
}

// Scales by the tighter side so that the whole layout fits, and splits the rest into bars. For 800
// × 600 in 1920 × 1080, s is min(2.4, 1.8) = 1.8, which gives 1440 × 1080 at origin 240, 0.
Placement letter_box(std::uint32_t width, std::uint32_t height, std::uint32_t tw,
                     std::uint32_t th) {
    const std::uint32_t w = std::max(width, 1u), h = std::max(height, 1u);
    const double s = std::min(static_cast<double>(std::max(tw, 1u)) / w,
                              static_cast<double>(std::max(th, 1u)) / h);
    Placement p;
    p.width = fitted(s, w, tw);
    p.height = fitted(s, h, th);
    p.origin_x = tw > p.width ? (tw - p.width) / 2 : 0;
    p.origin_y = th > p.height ? (th - p.height) / 2 : 0;
    // Taken from the rounded width, not from `s`, so that it matches the pixels really covered.
    p.scale = static_cast<float>(p.width) / static_cast<float>(w);
    return p;
}

// Follows the same steps as `letter_box`, so for the same drawable size the game starts with the
// scale its first redraw works out.
float display_scale(std::uint32_t width, std::uint32_t height, std::uint32_t pw,
                    std::uint32_t ph) {
    const std::uint32_t w = std::max(width, 1u), h = std::max(height, 1u);
    pw = std::max(pw, 1u);
    ph = std::max(ph, 1u);
    const double s = std::min(static_cast<double>(pw) / w, static_cast<double>(ph) / h);
    return static_cast<float>(fitted(s, w, pw)) / static_cast<float>(w);
}

// Undoes `letter_box`: with 800 × 600 in 1920 × 1080, pixel x 960 gives (960 - 240) / 1.8 = 400.
// Over a bar the result sticks to the nearest edge, so x 100 gives 0 and x 1900 gives 799.
glm::vec2 mouse_point(const Placement& place, std::uint32_t width, std::uint32_t height, float x,
                      float y) {
    const float mx = static_cast<float>(std::max(width, 1u) - 1);
    const float my = static_cast<float>(std::max(height, 1u) - 1);
    return {std::clamp((x - static_cast<float>(place.origin_x)) / place.scale, 0.0f, mx),
            std::clamp((y - static_cast<float>(place.origin_y)) / place.scale, 0.0f, my)};
}

// SDL orders these scancodes 1 to 9 and then 0, so 0 needs its own test. Scancodes name positions,
// so the digit row works whatever characters the keyboard layout puts there; keypad digits are not
// included.
std::optional<std::uint8_t> digit_key(int scancode) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<std::uint8_t>(scancode - SDL_SCANCODE_1 + 1);
    if (scancode == SDL_SCANCODE_0)
        return 0;
    return std::nullopt;
}

// A press can give a digit by position as well as a key by symbol. Enter, Tab, Backspace and
// Escape also pass when repeated, so a held Backspace keeps deleting; the other keys count once
// per press.
std::vector<input::Key> keys_of(int scancode, int keycode, bool repeat) {
    using K = input::Key;
    std::vector<K> out;
    if (auto d = digit_key(scancode); d && !repeat)
        out.push_back(K::digit(*d));
    switch (keycode) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out.push_back(K::named(K::Kind::Enter)); return out;
        case SDLK_TAB: out.push_back(K::named(K::Kind::Tab)); return out;
        case SDLK_BACKSPACE: out.push_back(K::named(K::Kind::Backspace)); return out;
        case SDLK_ESCAPE: out.push_back(K::named(K::Kind::Escape)); return out;
        case SDLK_SPACE:
        case SDLK_PRINTSCREEN:
        case SDLK_F2:
        case SDLK_F3:
        case SDLK_UP:
        case SDLK_DOWN: {
            if (repeat)
                return out;
            const K::Kind kind = keycode == SDLK_SPACE         ? K::Kind::Space
                                 : keycode == SDLK_PRINTSCREEN ? K::Kind::PrintScreen
                                 : keycode == SDLK_F2          ? K::Kind::F2
                                 : keycode == SDLK_F3          ? K::Kind::F3
                                 : keycode == SDLK_UP          ? K::Kind::Up
                                                               : K::Kind::Down;
            out.push_back(K::named(kind));
            return out;
        }
        default:
            break;
    }
    // SDL's key codes for letters are lower-case ASCII even with Shift held; they are reported in
    // upper case, so 'c' becomes 'C'.
    if (!repeat && keycode >= 'a' && keycode <= 'z')
        out.push_back(K::letter(static_cast<char>(keycode - 'a' + 'A')));
    return out;
}

std::expected<void, std::string> run(const data::DataDir& data, std::uint32_t width,
                                     std::uint32_t height, bool full_screen,
                                     const run_options::Builder& options) {
    // Must come before SDL_Init. With "0" SDL keeps its own handlers, which turn an interrupt or
    // terminate signal into SDL_QUIT, so the loop ends and the game is torn down in order.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::unexpected(fmt::format("the event loop could not be built: {}", SDL_GetError()));
    // With no display SDL falls back to a driver that shows nothing: a window there could be
    // neither seen nor closed. Only a run that asks for such a driver gets it.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        return std::unexpected(
            fmt::format("the event loop could not be built: no display (video driver {})", driver));
    }
    {
        // The block ends the life of `app`, and with it the game and the window, before SDL_Quit
        // runs.
        App app(data, width, height, full_screen, options);
        if (app.resumed())
            app.loop();
    }
    SDL_Quit();
    return {};
}

}  // namespace vorn_3d::window
