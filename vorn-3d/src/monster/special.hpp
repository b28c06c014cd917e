#pragma once
// What the event-map specials of the four monster families share: the filter every special
// starts with, posing the class model, points on its bones, the random tests and the requests
// they hand to the effect pools.

#include "base/game_random.hpp"
#include "effects/effects.hpp"
#include "model_effects/made.hpp"
#include "monster/monster.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace vorn_3d::monster::special {

// A special only ever runs for a present monster of its own model.
inline bool is(const Monster& m, std::uint16_t model) {
    return !m.gone && m.cls->kind == 0 && m.cls->model == model;
}
// The same for a range of models.
inline bool in_range(const Monster& m, std::uint16_t first, std::uint16_t last) {
    return !m.gone && m.cls->kind == 0 && m.cls->model >= first && m.cls->model <= last;
}
inline bool one_of(std::uint32_t v, std::initializer_list<std::uint32_t> list) {
    for (const std::uint32_t x : list)
        if (x == v)
            return true;
    return false;
}

// Poses the class model in `anim`, turned by the facing, into `bones`; null when the class
// model is not loaded (then `bones` is left alone).
const ClassModel* pose(const Monster& m, const MonsterModels& models,
                       std::vector<math::Mat34>& bones, const model::Anim& anim);
inline const ClassModel* pose(const Monster& m, const MonsterModels& models,
                              std::vector<math::Mat34>& bones) {
    return pose(m, models, bones, m.anim);
}

// The world point at `offset` on posed bone `bone`, scaled by the monster; its position when
// the bone is beyond the buffer.
glm::vec3 point(const Monster& m, std::span<const math::Mat34> bones, std::size_t bone,
                glm::vec3 offset = glm::vec3(0.0f));

// The play speed of the monster's current action (0 when the model lacks it).
float play_speed(const Monster& m, const MonsterModels& models);

inline glm::vec3 facing(const Monster& m) {
    return {0.0f, 0.0f, m.walker.facing};
}

// Random tests, one fresh draw each.
inline bool half(std::uint32_t& rng) {
    return (draw(rng) & 1) == 0;
}
inline bool one_in(std::uint32_t& rng, std::int32_t n) {
    return draw(rng) % n == 0;
}
inline std::int32_t roll(std::uint32_t& rng, std::int32_t n) {
    return draw(rng) % n;
}

// How many times a per-tick step of a frame special runs.
inline std::int32_t ticks(const SpecialDrawCtx& ctx) {
    return ctx.ticks > 0 ? ctx.ticks : 0;
}

// A particle made with the clock of the call.
inline void particle(effects::Effects& fx, std::uint32_t& rng, std::uint32_t bitmap,
                     glm::vec3 at, glm::vec3 angles, glm::vec3 colour, std::uint32_t kind,
                     float clock, float scale) {
    fx.create_particle(rng, bitmap, at, angles, colour, kind, clock, scale);
}
inline void sprite(effects::Effects& fx, std::uint32_t bitmap, float scale, glm::vec3 at,
                   glm::vec3 colour, float rotation = 0.0f) {
    fx.add_sprite(bitmap, 0, scale, at, colour, rotation);
}

// A model-effect request: no parent, no item, the owner when `owner` is set.
inline model_effects::Made made(std::uint16_t kind, std::int32_t sub_kind, glm::vec3 at,
                                glm::vec3 angles, glm::vec3 colour,
                                std::optional<std::uint16_t> owner = std::nullopt) {
    model_effects::Made r;
    r.actor = owner;
    r.position = at;
    r.angles = angles;
    r.light = colour;
    r.sub_kind = sub_kind;
    r.kind = kind;
    return r;
}

// The drawing context's owner, the monster drawn.
inline std::optional<std::uint16_t> owner(const SpecialDrawCtx& ctx) {
    return ctx.owner_id;
}

// The action-sound cry: queued only while the flag is clear, which it then sets.
inline void cry_once(Monster& m, effects::Effects& fx, std::uint16_t clip) {
    if (!m.pellgard) {
        fx.sound_queue.push_back(clip);
        m.pellgard = true;
    }
}
// A clip of a pair: the first plus the lowest bit of a fresh draw.
inline std::uint16_t pair_clip(std::uint32_t& rng, std::uint16_t first) {
    return static_cast<std::uint16_t>(first + (draw(rng) & 1));
}

// One ribbon of a weapon trail: from bone `a` at `offset_a` to bone `b` at `offset_b`.
struct BonePair {
    std::size_t a = 0;
    std::size_t b = 0;
    glm::vec3 offset_a{0.0f};
    glm::vec3 offset_b{0.0f};
    std::int32_t key = 0;  // the trail index
};
struct TrailSpec {
    std::span<const BonePair> pairs;
    glm::vec3 colour{1.0f};
    std::int32_t kind = 0;
    std::int32_t steps = 10;
    bool short_life = false;
};

// Samples the last tick's swing at `spec.steps` sub-steps a tenth of a tick apart, from
// frame − speed on, adding each pair's segment to the monster's trails. No class model: nothing.
void sample_trail(const Monster& m, const MonsterModels& models, std::vector<math::Mat34>& bones,
                  effects::Effects& fx, std::uint16_t id, const TrailSpec& spec);

}  // namespace vorn_3d::monster::special
