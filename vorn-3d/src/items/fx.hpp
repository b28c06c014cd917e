#pragma once
// The sparkle of a few drawn items: light sprites on wing feathers and jewels, trails and
// particles from bone points, and requests for model effects that the caller creates. One
// `ItemFx` serves one drawing of one item.

#include "base/game_clock.hpp"
#include "base/math.hpp"
#include "effects/effects.hpp"
#include "model_effects/made.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}

namespace vorn_3d::items::fx {

// A model effect the drawing asks for.
struct Request {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 colour{0.0f};
    std::int32_t kind = 0;
    bool live = false;
    friend bool operator==(const Request&, const Request&) = default;
};

struct ItemFx {
    std::vector<Request> requests;
    effects::Effects& effects;
    std::uint32_t& rng;
    std::uint32_t ticks = 0;  // game ticks in this frame; 0 creates nothing per tick
    glm::vec3 position{0.0f};
    float scale = 1.0f;
    glm::vec3 angles{0.0f};

    // Adds the effects of model id `model` (item code + 634) posed with `bones` at `time` ms.
    // Bones the model lacks are skipped; a full sprite list drops the sprite.
    void make(std::uint32_t model, std::span<const math::Mat34> bones, game_clock::Time time);
};

// The model-effect request a drawing request becomes: no parent, no actor, sub kind 0.
model_effects::Made model_request(const Request& request);

// Creates one model effect for each live request, in order.
void create_requested(std::span<const Request> requests, model_effects::ModelEffects& made,
                      std::uint32_t& rng, const terrain::Terrain* terrain,
                      effects::Effects* effects);

}  // namespace vorn_3d::items::fx
