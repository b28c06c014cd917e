#pragma once
// The riven crag maps (18 to 23): lightning over the crag and the sinking of its floor.

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::effects {
struct Effects;
}

namespace vorn_3d::objects {
struct Object;
struct AfterCtx;
}  // namespace vorn_3d::objects

namespace vorn_3d::objects::riven_crag {

// What the lightning needs of the hero.
struct HeroView {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    std::uint8_t flag = 0;
};

// Before the object loop: the lightning of this tick; gives the burst pick (0: none).
std::int32_t thunder(const HeroView& hero, std::uint32_t pending_count, std::uint32_t& rng,
                     effects::Effects& effects);

// What the collapse reads and writes of the object set.
struct Event {
    std::uint8_t stage = 255;
    std::int32_t event_map = -1;
    std::int32_t event_kind = -1;
    std::int32_t event_countdown = -1;
    float event_speed = -1.0f;
};

// After the object loop, for each object: one step of the sinking floor.
void sink_objects(Object& object, Event& event, float hero_z, float time, std::uint32_t& rng,
                  effects::Effects& effects, float& output);

// The after-draw effects of a crag object.
void object_effects(Object& object, AfterCtx& ctx, std::uint8_t stage);

}  // namespace vorn_3d::objects::riven_crag
