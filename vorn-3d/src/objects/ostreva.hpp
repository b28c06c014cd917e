#pragma once
// The water maps (24 to 29 and 36): their falling stones and the hooks of their objects.

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vorn_3d::model {
struct Model;
}
namespace vorn_3d::water {
class Water;
}

namespace vorn_3d::objects {
struct Object;
struct BodyCtx;
struct AfterCtx;
}  // namespace vorn_3d::objects

namespace vorn_3d::objects::ostreva {

// A stone falling from the cliffs, drawn with object model 9.
struct Stone {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
};

// The body of an object or stone of a water map; whether it drew the body itself.
bool draw_body(Object& object, const model::Model& model, BodyCtx& ctx,
               std::optional<std::pair<std::uint32_t, bool>> chrome_texture, std::uint8_t map);
// The after-draw effects of a water map's object.
void effects(Object& object, AfterCtx& ctx, const std::array<float, 4>& hero_spot,
             const water::Water* water);

}  // namespace vorn_3d::objects::ostreva
