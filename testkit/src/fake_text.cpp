/*
 * Measures text by a fixed rule instead of a font and records each draw for tests to search.
 */
#include "testkit/fake_text.hpp"

namespace testkit {

float FakeText::width(std::string_view text, float size) const {
    float w = 0.0f;
    for (unsigned char c : text) {
        // ASCII counts half the size and UTF-8 continuation bytes nothing: "aé" at size 10 is 5 +
        // 10 = 15.
        if (c < 0x80)
            w += size / 2.0f;
        else if ((c & 0xC0) != 0x80)
            w += size;
    }
    return w;
}

float FakeText::draw(vorn_3d::gfx::Frame&, std::string_view text, glm::vec4 colour, bool bold,
                     float x, float y, float size) {
    drawn.push_back({std::string(text), colour, bold, x, y, size});
    return width(text, size);
}

const DrawnText* FakeText::find(std::string_view text) const {
    for (const auto& d : drawn)
        if (d.text == text)
            return &d;
    return nullptr;
}

}  // namespace testkit
