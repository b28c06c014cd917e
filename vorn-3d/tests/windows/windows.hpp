#pragma once
// What the window tests share on top of the HUD helpers: colours compared to a float's noise.

#include "../hud/hud.hpp"

#include <testkit/frame_listing.hpp>

#include <glm/glm.hpp>

namespace windows_test {

using namespace hud_test;

inline ::testing::AssertionResult near(glm::vec4 got, glm::vec4 want) {
    if (glm::all(glm::lessThan(glm::abs(got - want), glm::vec4(1e-5f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", "
                                         << got.a << ") is not (" << want.r << ", " << want.g
                                         << ", " << want.b << ", " << want.a << ")";
}

}  // namespace windows_test

namespace windows_test {

// A frame's mouse flags: held, went down, went up; right held.
struct Mouse {
    bool held = false, down = false, up = false, right = false;
};
inline input::FrameInput mouse(Mouse m, std::string text = {}) {
    input::FrameInput in;
    in.left_held = m.held;
    in.left_pressed = m.down;
    in.left_released = m.up;
    in.right_held = m.right;
    in.text = std::move(text);
    return in;
}
inline constexpr Mouse PRESS{true, true, false, false};
inline constexpr Mouse CLICK_{false, true, true, false};  // down and up in one frame
inline constexpr Mouse RELEASE{false, false, true, false};
inline constexpr Mouse HOLD{true, false, false, false};
inline constexpr Mouse IDLE_{};

// Every text drawn, in order.
inline std::vector<std::string> texts_of(const testkit::FakeText& w) {
    std::vector<std::string> out;
    for (const auto& d : w.drawn)
        out.push_back(d.text);
    return out;
}

}  // namespace windows_test

namespace windows_test {

// Stand-in pictures for a window's texture slots: ids first, first + 1, ...
template <std::size_t N>
void stand_ins(std::array<gfx::Pic, N>& pics, gfx::TexId first) {
    for (std::size_t i = 0; i < N; ++i)
        pics[i] = pic(first + static_cast<gfx::TexId>(i));
}

}  // namespace windows_test
