#pragma once
// The one-line text entry of the front screens: appends typed characters up to a byte limit,
// deletes from the end with Backspace, can mask its text, draws a blinking caret.

#include "base/input.hpp"
#include "ui/draw.hpp"

#include <cstdint>
#include <limits>
#include <string>

namespace vorn_3d::ui {

struct TextBox {
    std::string text;
    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max();
    float x = 0.0f;
    float y = 0.0f;
    bool masked = false;

    // The frame's typed characters (controls skipped, each kept only when it fits), then its
    // Backspace keys.
    void type_in(const input::FrameInput& input);
    // Removes the last character, if any.
    void pop();
    // What is shown: the text, or one asterisk per character when masked.
    std::string shown() const;
    void draw(Writer& writer, gfx::Frame& frame, bool focused, float size, float time) const;
};

}  // namespace vorn_3d::ui
