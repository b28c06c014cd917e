#pragma once
// How an item's 3D model is posed and scaled when it is shown in an interface slot: one look
// record per item code (some per level), searched by code. The records come from
// `item3d_looks.inc`; the world scene and the cursors use the same lookup.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace vorn_3d::ui::interface::item3d {

// A model posed on the player figure's skeleton.
inline constexpr std::uint32_t BODY_SKELETON = 626;
// Item models are numbered from here: model = 634 + item code.
inline constexpr std::uint32_t ITEM_MODELS = 634;

struct Look {
    std::uint32_t own_angles = 0;  // bit 0: the angles replace the slot's current ones
    glm::vec3 angles{0.0f};        // degrees
    glm::vec2 anchor{0.0f};        // where the model stands, as fractions of the slot
    std::uint32_t model = 0;
    glm::vec3 offsets{0.0f};
    float scale = 0.0f;
    float pose = 0.0f;  // handed to the posing of the skeleton
    std::uint32_t skeleton = 0;
    std::uint8_t level_specific = 0;  // bit 0: the record applies only to `level`
    std::uint8_t level = 0;
    std::uint16_t code = 0;

    friend bool operator==(const Look&, const Look&) = default;
};

// The built-in records, sorted by code.
std::span<const Look> table();

// The look of an item code at a level: among the records of the code, one for that exact level
// wins, else the last record of the code that is not level specific; none without records.
std::optional<Look> look(std::uint16_t code, std::uint8_t level);
// The same over any table sorted by code.
std::optional<Look> look_in(std::span<const Look> rows, std::uint16_t code, std::uint8_t level);

}  // namespace vorn_3d::ui::interface::item3d
