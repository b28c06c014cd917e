#pragma once
// The water maps (24 to 29 and 36): their falling stones, the ambience the world scene runs each
// tick (sounds, sparkles, stones out of the sky) and the hooks of their objects.

#include "objects/object.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_3d::model {
struct Model;
}
namespace vorn_3d::water {
class Water;
}
namespace vorn_3d::effects {
struct Effects;
}

namespace vorn_3d::objects {
struct BodyCtx;
struct AfterCtx;
}  // namespace vorn_3d::objects

namespace vorn_3d::objects::ostreva {

// No more stones than this fall at once.
inline constexpr std::size_t MAX_STONES = 200;

// A stone falling from the cliffs, drawn with object model 9.
struct Stone {
    Object object;
    float speed = 10.0f;
    glm::vec3 direction{-0.1f, -0.1f, -0.5f};
    std::uint32_t life = 30;
    bool splashed = false;

    // One tick of the fall; false once its life has run out.
    bool advance(std::uint32_t& rng, water::Water* water);
};

// Adds a stone at `position` while fewer than MAX_STONES fall (one draw for its scale).
void drop_stone(std::vector<Stone>& stones, glm::vec3 position, std::uint32_t& rng);

// What the ambience needs of the hero.
struct HeroView {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    std::optional<std::uint16_t> level;
    std::uint8_t class_byte = 0;
};

// Once per tick before the objects: ambient sounds, sparkles and stones from the sky.
void ambient(std::uint32_t tick, const HeroView& hero, std::uint32_t& rng,
             effects::Effects& effects, std::vector<Stone>& stones, float time);

// The body of an object or stone of a water map; whether it drew the body itself (always).
bool draw_body(Object& object, const model::Model& model, BodyCtx& ctx,
               std::optional<std::pair<std::uint32_t, bool>> chrome_texture, std::uint8_t map);
// The after-draw effects of a water map's object; `hero_spot` holds the hero's x, y, z and
// action index.
void effects(Object& object, AfterCtx& ctx, const std::array<float, 4>& hero_spot,
             const water::Water* water);

}  // namespace vorn_3d::objects::ostreva
