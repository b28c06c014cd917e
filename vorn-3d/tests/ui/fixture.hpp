#pragma once
// What the interface tests share: a frame of a chosen size, scripted input, the fake writer, a
// silent (recording) sound and a game-text table.

#include "base/input.hpp"
#include "gfx/frame.hpp"
#include "tables/texts.hpp"

#include <testkit/fake_text.hpp>
#include <testkit/recording_sound.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ui_test {

using namespace vorn_3d;
using Kind = input::Key::Kind;

inline gfx::Frame frame_of(float w, float h) {
    gfx::Frame f;
    f.base = {w, h};
    f.size = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    return f;
}

inline std::size_t clicks(const testkit::RecordingSound& s) {
    return s.count(25);
}

// A table of `n` texts "t<number>", with some entries replaced.
inline texts::Texts table(std::vector<std::pair<std::size_t, std::string>> set,
                          std::size_t n = 1740) {
    std::vector<std::string> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = "t" + std::to_string(i);
    for (auto& [i, s] : set)
        t.at(i) = s;
    return texts::Texts(std::move(t));
}

inline input::FrameInput keys(std::initializer_list<Kind> kinds) {
    input::FrameInput in;
    for (Kind k : kinds)
        in.keys.push_back(input::Key::named(k));
    return in;
}

inline input::FrameInput typed(std::string text) {
    input::FrameInput in;
    in.text = std::move(text);
    return in;
}

// The draw commands of a frame with the given state.
inline std::vector<gfx::Draw> draws(const gfx::Frame& f, gfx::state::State st) {
    std::vector<gfx::Draw> out;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->state == st)
            out.push_back(*d);
    return out;
}

// The top-left corner and size of the rectangle a draw of six vertices covers.
inline glm::vec4 rect_of(const gfx::Frame& f, const gfx::Draw& d, std::uint32_t quad = 0) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (std::uint32_t i = d.first + quad * 6; i < d.first + quad * 6 + 6; ++i) {
        x0 = std::min(x0, f.vertices[i].pos.x);
        y0 = std::min(y0, f.vertices[i].pos.y);
        x1 = std::max(x1, f.vertices[i].pos.x);
        y1 = std::max(y1, f.vertices[i].pos.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A stand-in picture handle: texture `id` of 128 × 128 texels.
inline gfx::Pic pic(gfx::TexId id, bool alpha = true) {
    return gfx::Pic{id, 128, 128, 128, 128, alpha};
}

}  // namespace ui_test
