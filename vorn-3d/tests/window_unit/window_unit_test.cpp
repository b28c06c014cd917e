// The window's pure parts: the letter box, the display scale, mouse points and key mapping;
// and the event loop's pacing on a clock of the test's own, with frames slower than a redraw.

#include "window/event_loop.hpp"
#include "window/window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorn_3d::window;
using vorn_3d::input::Key;

TEST(LetterBox, FitsAndCentresTheRequestedPicture) {
    struct Case {
        std::uint32_t w, h, tw, th;
        Placement want;
    };
    const Case cases[] = {
        {1024, 768, 1600, 1000, {133, 0, 1333, 1000, 1333.0f / 1024.0f}},
        {800, 600, 800, 600, {0, 0, 800, 600, 1.0f}},
        {800, 600, 1600, 1600, {0, 200, 1600, 1200, 2.0f}},
        {800, 600, 0, 0, {0, 0, 1, 1, 1.0f / 800.0f}},  // a zero surface still gives one pixel
        {0, 0, 640, 480, {80, 0, 480, 480, 480.0f}},    // a zero request counts as one point
    };
    for (const auto& c : cases)
        EXPECT_EQ(letter_box(c.w, c.h, c.tw, c.th), c.want) << c.w << "x" << c.h << " in " << c.tw;
    EXPECT_FLOAT_EQ(letter_box(1024, 768, 1600, 1000).scale, 1.3017578f);
}

TEST(LetterBox, DisplayScaleAndMousePoints) {
    EXPECT_FLOAT_EQ(display_scale(800, 600, 800, 600), 1.0f);
    EXPECT_FLOAT_EQ(display_scale(800, 600, 1600, 1200), 2.0f);
    EXPECT_FLOAT_EQ(display_scale(1024, 768, 1600, 1000), 1.3017578f);

    const auto place = letter_box(1024, 768, 1600, 1000);
    const auto left = mouse_point(place, 1024, 768, 10.0f, 500.0f);  // left of the area
    EXPECT_FLOAT_EQ(left.x, 0.0f);
    const auto mid = mouse_point(place, 1024, 768, 133.0f + 1333.0f / 2.0f, 500.0f);
    EXPECT_NEAR(mid.x, 512.0f, 0.01f);
    EXPECT_NEAR(mid.y, 500.0f / place.scale, 0.01f);
    const auto far = mouse_point(place, 1024, 768, 5000.0f, 5000.0f);
    EXPECT_FLOAT_EQ(far.x, 1023.0f);
    EXPECT_FLOAT_EQ(far.y, 767.0f);
}

TEST(Keys, DigitsByPositionLettersByLayoutNamedKeysByRepeat) {
    EXPECT_EQ(digit_key(SDL_SCANCODE_1), 1);
    EXPECT_EQ(digit_key(SDL_SCANCODE_9), 9);
    EXPECT_EQ(digit_key(SDL_SCANCODE_0), 0);
    EXPECT_EQ(digit_key(SDL_SCANCODE_KP_1), std::nullopt);
    EXPECT_EQ(digit_key(SDL_SCANCODE_A), std::nullopt);

    using V = std::vector<Key>;
    struct Case {
        int scancode;
        int keycode;
        bool repeat;
        V want;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, false, {Key::letter('A')}},
        {SDL_SCANCODE_A, SDLK_a, true, {}},
        // An AZERTY layout: the key in the Q place gives A.
        {SDL_SCANCODE_Q, SDLK_a, false, {Key::letter('A')}},
        {SDL_SCANCODE_1, SDLK_1, false, {Key::digit(1)}},
        // Shift+1 or a layout whose key there is not "1" is still the digit 1.
        {SDL_SCANCODE_1, SDLK_EXCLAIM, false, {Key::digit(1)}},
        {SDL_SCANCODE_1, SDLK_1, true, {}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, {Key::named(Key::Kind::Enter)}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, true, {Key::named(Key::Kind::Enter)}},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, {Key::named(Key::Kind::Backspace)}},
        {SDL_SCANCODE_TAB, SDLK_TAB, true, {Key::named(Key::Kind::Tab)}},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, {Key::named(Key::Kind::Escape)}},
        {SDL_SCANCODE_UP, SDLK_UP, false, {Key::named(Key::Kind::Up)}},
        {SDL_SCANCODE_UP, SDLK_UP, true, {}},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, false, {Key::named(Key::Kind::Down)}},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, {Key::named(Key::Kind::Space)}},
        {SDL_SCANCODE_F2, SDLK_F2, false, {Key::named(Key::Kind::F2)}},
        {SDL_SCANCODE_F3, SDLK_F3, false, {Key::named(Key::Kind::F3)}},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false, {Key::named(Key::Kind::PrintScreen)}},
        {SDL_SCANCODE_F5, SDLK_F5, false, {}},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys_of(c.scancode, c.keycode, c.repeat), c.want)
            << c.scancode << " " << c.keycode << " " << c.repeat;
}

// Every frame takes 40 ms of the loop's clock, more than a redraw's 16: the events queued
// during one frame are still handled before the next one.
class SlowFrames final : public LoopParts {
public:
    Clock::time_point now() override { return t; }
    bool wait_event(SDL_Event& e, std::chrono::milliseconds most) override {
        t += most;
        return SDL_PollEvent(&e) != 0;
    }
    bool handle(const SDL_Event& e) override {
        handled.push_back({e.type, frames});
        return e.type != SDL_QUIT;
    }
    // Ends a loop that never reads its events instead of running on for ever.
    bool ended() override { return frames >= 20; }
    void redraw(std::chrono::duration<double> elapsed) override {
        gaps.push_back(elapsed.count());
        ++frames;
        t += std::chrono::milliseconds(40);
        SDL_Event e{};
        if (frames == 2) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            e.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&e);
        } else if (frames == 4) {
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    }

    struct Handled {
        std::uint32_t type;
        int frame;  // frames drawn when it was handled
        friend bool operator==(const Handled&, const Handled&) = default;
    };
    Clock::time_point t{};
    int frames = 0;
    std::vector<Handled> handled;
    std::vector<double> gaps;
};

TEST(EventLoop, SlowFramesStillHearTheKeysAndTheQuit) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SlowFrames parts;
    parts.t = Clock::time_point{} + std::chrono::seconds(1);
    run_loop(parts);
    std::vector<SlowFrames::Handled> keys_and_quits;
    for (const auto& h : parts.handled)
        if (h.type == SDL_KEYDOWN || h.type == SDL_QUIT)
            keys_and_quits.push_back(h);
    EXPECT_EQ(keys_and_quits, (std::vector<SlowFrames::Handled>{{SDL_KEYDOWN, 2}, {SDL_QUIT, 4}}));
    EXPECT_EQ(parts.frames, 4);  // the quit ends the loop before another frame
    // The first frame waits out its 16 ms; each later one follows a 40 ms frame.
    ASSERT_EQ(parts.gaps.size(), 4u);
    EXPECT_DOUBLE_EQ(parts.gaps[0], 0.016);
    EXPECT_DOUBLE_EQ(parts.gaps[1], 0.04);
    EXPECT_DOUBLE_EQ(parts.gaps[3], 0.04);
    SDL_Quit();
}

}  // namespace
