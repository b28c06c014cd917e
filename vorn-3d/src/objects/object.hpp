#pragma once
// One placed map object: its kind, pose, fade, blend and per-map behaviour fields, and what the
// pointer passes read and write of it.

#include "model/pose.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::objects {

// The link word of an object that nothing holds.
inline constexpr std::uint32_t NO_LINK = 0xFFFFFFFF;

struct Object {
    std::uint32_t kind = 0;
    model::Anim anim;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 start_angles{0.0f};
    glm::vec3 start_position{0.0f};
    glm::vec3 work{0.0f};
    float phase = 0.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
    float target_alpha = 1.0f;
    std::int32_t blend_mesh = -1;
    float blend_light = 1.0f;
    float blend_u = 0.0f;
    float blend_v = 0.0f;
    std::int32_t hidden_mesh = -1;  // -2: the body is not drawn at all
    glm::vec3 extra_light{0.0f};
    float anim_speed = 0.16f;
    float view_margin = -30.0f;
    glm::vec3 bbox_min{-40.0f, -40.0f, 0.0f};
    glm::vec3 bbox_max{40.0f, 40.0f, 80.0f};
    std::uint32_t timer = 0;
    std::uint16_t state = 0;
    bool lit = true;
    bool seen = false;
    std::uint8_t tall = 0;
    // The pointer's colour offset, added to the light the object is drawn with; set by the
    // pointing of each frame that reaches the objects and kept until the next one does.
    glm::vec3 tint{0.0f};
    // What holds the object (NO_LINK: free), and whether the pointer can pick it: a seat or a
    // lean place that is live.
    std::uint32_t link = NO_LINK;
    bool pickable = false;
    bool live = true;
};

}  // namespace vorn_3d::objects
