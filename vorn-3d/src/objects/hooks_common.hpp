#pragma once
// Small helpers the per-map object hooks share: the terrain seen as the effects' ground, time
// remainders, bone points that exist, paired rotating sprites and random draws.

#include "base/game_random.hpp"
#include "effects/effects.hpp"
#include "effects/ground.hpp"
#include "effects/leaves.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/objects.hpp"
#include "terrain/terrain.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

namespace vorn_3d::objects::hooks {

// The terrain as the effects' ground, so a fire can light it, and with its attribute grid as
// the weather reads it.
class TerrainGround final : public effects::leaves::Land {
public:
    explicit TerrainGround(terrain::Terrain& terrain) : terrain_(terrain) {}
    float height(float x, float y) const override { return terrain_.height(x, y); }
    glm::vec3 light(float x, float y) const override { return terrain_.light_at(x, y); }
    void add_light(glm::vec3 colour, std::int32_t range, float x, float y) override {
        terrain_.add_light(colour, range, x, y);
    }
    std::optional<std::uint16_t> attribute(std::int32_t column, std::int32_t row) const override {
        if (column < 0 || row < 0 || column > 255 || row > 255)
            return std::nullopt;
        const auto i = static_cast<std::size_t>(row) * 256 + static_cast<std::size_t>(column);
        if (i >= terrain_.attributes.size())
            return std::nullopt;
        return terrain_.attributes[i];
    }

private:
    terrain::Terrain& terrain_;
};

// The time truncated to whole milliseconds.
inline std::int64_t whole_ms(float time) {
    return static_cast<std::int64_t>(std::trunc(time));
}

// ((−t) mod m) × k: a texture offset that scrolls with time (the remainder keeps the sign).
inline float scroll(float time, std::int64_t m, float k) {
    return static_cast<float>((-whole_ms(time)) % m) * k;
}

// (t × 0.1) mod 360: the rotation of the spinning glow sprites.
inline float spin(float time) {
    return std::fmod(static_cast<float>(whole_ms(time)) * 0.1f, 360.0f);
}

// Bone point `bone` with `offset`, when there is a bone context and the bone exists.
inline std::optional<glm::vec3> bone_point(const AfterCtx& c, std::size_t bone,
                                           const glm::vec3& offset = glm::vec3(0.0f)) {
    if (!c.bones || bone >= c.bones->bones.size())
        return std::nullopt;
    return c.bones->point(bone, offset);
}

// Two sprites at one point, turning one way and the other.
inline void sprite_pair(effects::Effects& effects, std::uint32_t bitmap, float size,
                        const glm::vec3& at, const glm::vec3& colour, float rotation) {
    effects.add_sprite(bitmap, 0, size, at, colour, rotation);
    effects.add_sprite(bitmap, 0, size, at, colour, -rotation);
}

// A light on the tick's terrain, when there is one.
inline void light(TickCtx& c, const glm::vec3& colour, std::int32_t range, const Object& o) {
    if (c.terrain)
        c.terrain->add_light(colour, range, o.position.x, o.position.y);
}

// One step of the object's fire at `offset`, lighting the terrain when there is one.
inline void fire(TickCtx& c, const Object& o, std::uint32_t what, const glm::vec3& offset) {
    std::optional<TerrainGround> ground;
    if (c.terrain)
        ground.emplace(*c.terrain);
    c.effects.create_fire(c.rng, ground ? &*ground : nullptr, what, o.position, o.angles,
                          o.extra_light, offset, c.time);
}

// Advances the generator `n` times.
inline void skip(std::uint32_t& rng, int n) {
    for (int i = 0; i < n; ++i)
        draw(rng);
}

inline constexpr std::int32_t HIDDEN = -2;

// The time of the i-th of n ticks taken this frame (the last is the frame's time).
inline game_clock::Time tick_time(game_clock::Time time, std::uint32_t ticks, std::uint32_t i) {
    const float back = 40.0f * static_cast<float>(ticks - 1 - i);
    return {time.ms - back, time.wave - back};
}
inline game_clock::Time tick_time(const AfterCtx& c, std::uint32_t i) {
    return tick_time(c.time, c.ticks, i);
}

// `step(time)` once for each tick taken, with the frame's time or, backdated, the tick's own.
template <class Step>
void per_tick(std::uint32_t ticks, float time, bool backdated, Step step) {
    for (std::uint32_t i = 0; i < ticks; ++i)
        step(backdated ? tick_time(time, ticks, i).ms : time);
}

// Once per tick taken, with a chance of 1 in n: `make(time)`.
template <class Make>
void chance_per_tick(AfterCtx& c, std::int32_t n, bool backdated, Make make) {
    per_tick(c.ticks, c.time, backdated, [&](float t) {
        if (draw(c.rng) % n == 0)
            make(t);
    });
}

// The whole body of a pass, lit by a copy of the pass's light.
inline void whole(const model::Model& m, BodyCtx& c, const model::Draw& d) {
    glm::vec3 light = d.light;
    m.render_body_lit(c.frame, c.posed, d, light);
}

// One mesh of a pass, lit by a copy of the pass's light.
inline void mesh(const model::Model& m, BodyCtx& c, std::size_t index, const model::Draw& d) {
    glm::vec3 light = d.light;
    m.render_mesh_lit(c.frame, c.posed, index, d, light, std::nullopt);
}

// A copy of a pass with other flags.
inline model::Draw flagged(model::Draw d, std::uint32_t flags) {
    d.flags = flags;
    return d;
}

// The whole body without mesh 1, then mesh 1 additive with a light pulsing 0..1.
inline void pulsing_mesh1(const model::Model& m, BodyCtx& c, const model::Draw& base) {
    model::Draw body = base;
    body.hidden_mesh = 1;
    whole(m, c, body);
    model::Draw d = flagged(base, model::DrawFlags::TEXTURED);
    d.blend_mesh = 1;
    d.blend_light = (std::sin(c.time.wave * 0.002f) + 1.0f) * 0.5f;
    mesh(m, c, 1, d);
}

// A copy of a pass with another light.
inline model::Draw lit_by(model::Draw d, glm::vec3 light) {
    d.light = light;
    return d;
}

// A particle at the object in `colour`, scaled as the object.
inline void object_particle(effects::Effects& effects, std::uint32_t& rng, const Object& o,
                            std::uint32_t bitmap, std::uint32_t sub, glm::vec3 colour,
                            float time) {
    effects.create_particle(rng, bitmap, o.position, o.angles, colour, sub, time, o.scale);
}

// A hidden puffing object: `phase` runs 0..10 by 0.1 a tick and, in its upper half, every tick
// makes a particle of bitmap 2048 in the object's extra light.
inline void phase_puff(Object& o, TickCtx& c, std::uint32_t sub_kind) {
    o.hidden_mesh = HIDDEN;
    o.phase += 0.1f;
    if (o.phase > 10.0f)
        o.phase = 0.0f;
    if (o.phase > 5.0f)
        c.effects.create_particle(c.rng, 2048, o.position, o.angles, o.extra_light, sub_kind,
                                  c.time, 1.0f);
}

// A particle at the object bound to it (its owner object set to the object's place in the list).
inline void bound_particle(AfterCtx& c, const Object& o, std::uint32_t bitmap,
                           std::uint32_t sub_kind, glm::vec3 colour) {
    const auto [made, slot] = c.effects.create_particle(c.rng, bitmap, o.position, o.angles,
                                                        colour, sub_kind, c.time, o.scale);
    if (made) {
        c.effects.particles[slot].bound = 1;
        c.effects.particles[slot].object = c.index;
    }
}

// `n` particles bound to the object, while it is not hidden (the tick hides such emitters, so they
// give their particles the first frame they are seen).
inline void bound_burst(AfterCtx& c, const Object& o, int n, std::uint32_t sub,
                        glm::vec3 colour) {
    if (o.hidden_mesh == HIDDEN)
        return;
    for (int i = 0; i < n; ++i)
        bound_particle(c, o, 2075, sub, colour);
}

// A held model effect of `kind` at the object (its hold flag set once made); its speed value is
// `speed` when given. Nothing without the pool.
inline void held_effect(model_effects::ModelEffects* pool, std::uint32_t& rng,
                        const terrain::Terrain* terrain, effects::Effects& effects,
                        const Object& o, std::uint16_t kind, std::int32_t sub_kind,
                        glm::vec3 colour, std::optional<float> speed) {
    if (!pool)
        return;
    model_effects::Made made;
    made.position = o.position;
    made.angles = o.angles;
    made.light = colour;
    made.sub_kind = sub_kind;
    made.kind = kind;
    const auto r = pool->create(rng, terrain, &effects, made);
    if (r.created && r.slot < model_effects::SLOTS) {
        auto& slot = pool->slots[r.slot];
        slot.latched = 1;
        if (speed)
            slot.velocity.y = *speed;
    }
}

}  // namespace vorn_3d::objects::hooks
