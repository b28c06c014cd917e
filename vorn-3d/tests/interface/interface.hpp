#pragma once
// What the interface driver tests share: a bare interface (no pictures), a 640 × 480 frame,
// key and mouse input in layout units, the recording sound and a text table.

#include "../ui/fixture.hpp"

#include "ui/interface/interface.hpp"

namespace iface_test {

using namespace ui_test;
namespace ib = vorn_3d::ui::interface;
using input::Key;

struct Fixture : ::testing::Test {
    ib::Interface ui;
    gfx::Frame frame = frame_of(640.0f, 480.0f);
    texts::Texts texts = table({});
    testkit::RecordingSound sound;
    ib::HeroSummary hero;
    ib::move_list::MoveFacts facts;

    ib::Request update(const input::FrameInput& in) {
        return ui.update(in, frame, hero, facts, texts, sound);
    }
};

inline input::FrameInput letters(std::string_view ls) {
    input::FrameInput in;
    for (char c : ls)
        in.keys.push_back(Key::letter(c));
    return in;
}

inline input::FrameInput press_at(float x, float y) {
    input::FrameInput in;
    in.mouse = {x, y};
    in.left_held = true;
    in.left_pressed = true;
    return in;
}

inline input::FrameInput release_at(float x, float y) {
    input::FrameInput in;
    in.mouse = {x, y};
    in.left_released = true;
    return in;
}

}  // namespace iface_test
