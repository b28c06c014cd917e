#pragma once
// The lines the item windows hand to the interface root's message and question boxes, and the
// painter that draws them (the root's message box in the program, a recorder in tests).

#include "gfx/frame.hpp"
#include "ui/draw.hpp"

#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace vorn_3d::ui::interface::boxes {

// A line of a small message box, centred on x 320 at its y.
struct BoxLine {
    std::string text;
    float y = 0.0f;
    bool big = false;
    friend bool operator==(const BoxLine&, const BoxLine&) = default;
};

// A line of a question box, centred on x at y, in its colour.
struct QuestionLine {
    std::string text;
    glm::vec4 colour{1.0f};
    float x = 320.0f;
    float y = 0.0f;
    friend bool operator==(const QuestionLine&, const QuestionLine&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    virtual void small_box(gfx::Frame& frame, Writer& writer, std::span<const BoxLine> lines,
                           int style_a, int style_b, float mx, float my) = 0;
    // A question box of `texts` placed by the interface's question layout `layout` (2: the
    // trade question).
    virtual void question_box(gfx::Frame& frame, Writer& writer, std::span<const std::string> texts,
                              std::uint8_t layout, int style, float height, float mx, float my) = 0;
};

}  // namespace vorn_3d::ui::interface::boxes
