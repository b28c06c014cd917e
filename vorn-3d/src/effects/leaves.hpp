#pragma once
// Ambient leaves, flakes and drops around the hero: the effects' pool of 200 records, what the
// world scene hands to their tick, and the terrain they fall on.

#include "base/game_clock.hpp"
#include "effects/ground.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace vorn_3d::effects::leaves {

struct Leaf {
    std::uint32_t bitmap = 0;  // 130, 131 or 132
    float size = 0.0f;         // side of the square drawn on map 2
    glm::vec3 colour{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 origin{0.0f};  // the spawn position
    glm::vec3 angles{0.0f};  // degrees: the drawn quad's and a drop's slant
    glm::vec3 velocity{0.0f};
    glm::vec3 spin{0.0f};  // degrees added to `angles` a tick
    float half_width = 0.0f;
    float half_height = 0.0f;
    std::uint8_t live = 0;
};

// The hero as the weather sees it; all zero without a hero.
struct HeroView {
    glm::vec3 position{0.0f};
    float heading = 0.0f;  // degrees
    float speed = 0.0f;
    std::uint8_t moving = 0;  // 1 while the hero walks
};

// The terrain with its cell attributes, which the rain of the roofed maps reads.
class Land : public Ground {
public:
    // The attribute word of cell (column, row), both 0..255; none when the terrain has no
    // attribute grid or the cell lies outside it.
    virtual std::optional<std::uint16_t> attribute(std::int32_t column, std::int32_t row) const = 0;
};

// Attribute bit of a cell under a roof (outside the walkable map): rain passes it.
inline constexpr std::uint16_t ROOFED = 0x08;

// The wind of the rainy maps at a clock (milliseconds): (a, b) of the drops' speed and slant.
struct Wind {
    std::int32_t a = 0;
    std::int32_t b = 0;
};
Wind wind_at(game_clock::Time clock);

}  // namespace vorn_3d::effects::leaves
