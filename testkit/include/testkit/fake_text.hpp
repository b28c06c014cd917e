#pragma once
// A text writer of fixed advances for interface tests: a character below 128 advances half the
// size, any other character the whole size. It records every draw and appends nothing.

#include "ui/draw.hpp"

#include <string>
#include <vector>

namespace testkit {

struct DrawnText {
    std::string text;
    glm::vec4 colour{1.0f};
    bool bold = false;
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
};

class FakeText final : public vorn_3d::ui::Writer {
public:
    float width(std::string_view text, float size) const override;
    float draw(vorn_3d::gfx::Frame& frame, std::string_view text, glm::vec4 colour, bool bold,
               float x, float y, float size) override;
    float scale() const override { return pixels_per_point; }
    bool has_bold() const override { return bold_face; }

    // The first draw of `text`, if any.
    const DrawnText* find(std::string_view text) const;

    float pixels_per_point = 1.0f;
    bool bold_face = false;
    std::vector<DrawnText> drawn;
};

}  // namespace testkit
