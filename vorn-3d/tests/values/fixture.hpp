#pragma once
// What the value tests share: item tables and items from the item tests, the interface's frame
// and text-table helpers, and a look at the texts of a line list.

#include "../items/fixture.hpp"
#include "../ui/fixture.hpp"

#include "ui/interface/tooltip.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace values_test {

using namespace ui_test;
using items_test::item;
using ui::interface::tooltip::Line;
using vorn_3d::items::ItemTable;

inline std::vector<std::string> texts_of(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& l : lines)
        out.push_back(l.blank() ? "_" : l.text);
    return out;
}

// Colours equal to within a rounding of their byte form.
inline bool same_colour(glm::vec4 a, glm::vec4 b) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 1e-5f)
            return false;
    return true;
}

inline glm::vec4 bytes(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

inline Line blank() {
    return Line{"\n", false, 0};
}

}  // namespace values_test
