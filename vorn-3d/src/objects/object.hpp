#pragma once
// One placed map object: its kind, pose, fade, blend and per-map behaviour fields.

#include "model/pose.hpp"

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::objects {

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
};

}  // namespace vorn_3d::objects
