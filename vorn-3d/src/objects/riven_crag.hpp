#pragma once
// The riven crag maps (18 to 23): lightning over the crag and the sinking of its floor.

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>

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

// The stage's floor ring: four inclusive cell rectangles (columns x0..x1, rows y0..y1).
struct CellRect {
    std::int32_t x0, x1, y0, y1;
};
// The rectangles of the ring that cracks at `stage` (0, 3 or 6); none for any other stage.
std::span<const CellRect> ring_rectangles(std::uint8_t stage);

// Once per elapsed tick for a ground cell in view: a 1 in 8 chance of dust on the cracking ring,
// which may shake the view (`shake`).
void break_ground(std::int32_t cell_x, std::int32_t cell_y, std::uint8_t stage,
                  std::uint32_t& rng, effects::Effects& effects, float& shake, float height,
                  float time);

// What the collapse reads and writes of the object set.
struct Event {
    std::uint8_t stage = 255;
    std::int32_t event_map = -1;
    std::int32_t event_kind = -1;
    std::int32_t event_countdown = -1;
    float event_speed = -1.0f;
};

// After the object loop, for each object: one step of the sinking floor; `output` is the
// view's shake.
void sink_objects(Object& object, Event& event, float hero_z, float time, std::uint32_t& rng,
                  effects::Effects& effects, float& output);

// The after-draw effects of a crag object.
void object_effects(Object& object, AfterCtx& ctx, std::uint8_t stage);

}  // namespace vorn_3d::objects::riven_crag
