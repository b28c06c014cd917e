#pragma once
// The per-item drawing values an item model's base Draw starts from: the model's scale, its
// additive mesh and that mesh's light, the texture offsets and the mesh left out.

#include "base/game_clock.hpp"

#include <cstdint>

namespace vorn_3d::items::attribute {

struct Attributes {
    float scale = 0.8f;
    std::int32_t blend_mesh = -1;
    float blend_light = 1.0f;
    float blend_u = 0.0f;
    float blend_v = 0.0f;
    std::int32_t hidden_mesh = -1;

    friend bool operator==(const Attributes&, const Attributes&) = default;
};

// The values of model id `model` (item code + 634) at `time` ms. A few items draw random
// offsets from `rng`, which advances once or twice for them and never for the others.
Attributes object_attribute(std::uint32_t model, std::uint32_t& rng, game_clock::Time time);

}  // namespace vorn_3d::items::attribute
