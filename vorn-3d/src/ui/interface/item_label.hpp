#pragma once
// The name label of an item lying on the ground: its name, "+level" and property suffixes in
// a colour that tells its worth, drawn in a black box centred over a point.

#include "items/table.hpp"
#include "ui/draw.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vorn_3d::texts {
class Texts;
}

namespace vorn_3d::ui::item_name {

struct Label {
    std::string text;
    glm::vec3 colour{1.0f};
    bool bold = false;
    friend bool operator==(const Label&, const Label&) = default;
};

namespace colour {
inline constexpr glm::vec3 GOLD{1.0f, 0.8f, 0.1f};
inline constexpr glm::vec3 MAGENTA{1.0f, 0.1f, 1.0f};
inline constexpr glm::vec3 EXCELLENT{0.1f, 1.0f, 0.5f};
inline constexpr glm::vec3 BLUE{0.4f, 0.7f, 1.0f};
inline constexpr glm::vec3 ORANGE{1.0f, 0.5f, 0.2f};
inline constexpr glm::vec3 WHITE{0.9f, 0.9f, 0.9f};
inline constexpr glm::vec3 GREY{0.7f, 0.7f, 0.7f};
}  // namespace colour

// `code` is group × 512 + index; `option` the option byte | excellent byte << 8 | set byte
// << 16 (for a money drop, the amount).
Label item_label(std::uint16_t code, std::uint32_t option, std::uint8_t excellent,
                 const items::ItemTable& table, const texts::Texts& texts);

// Draws the label centred on x with its top 15 units above y (interface units); nothing on a
// frame less than 2 units wide or high.
void draw_item_name(Writer& writer, gfx::Frame& frame, const Label& label, float x, float y);

}  // namespace vorn_3d::ui::item_name
