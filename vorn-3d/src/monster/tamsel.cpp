// The tamsel family (models 503 to 508): per-frame sprites on their bones, per-tick sparks,
// joints, model effects and cries, the trails of three of their weapons and the model effects
// their attacks raise on maps 33 and 54.

#include "monster/tamsel.hpp"

#include "model_effects/model_effects.hpp"
#include "monster/special.hpp"

namespace vorn_3d::monster {

using namespace special;

namespace tamsel {

// Two kinds of nothing come back: nullopt for a number without a case here, and an empty list when
// 304, 308 or 309 is asked at another moment. The timer is compared for equality with 10, so
// asking again while it still reads 10 gives the same effects again. For example, number 309 with
// timer 10 and action 3 yields five entries of kind 225 with sub kinds 3 to 7, while timer 11
// yields an empty list.
std::optional<std::vector<AttackEffect>> attack_effects(std::uint16_t number,
                                                        std::uint8_t attack_timer,
                                                        std::uint32_t action) {
    std::vector<AttackEffect> out;
    switch (number) {
    case 304:
        if (attack_timer == 10 && action == 4)
            out.emplace_back(2069, 1);
        return out;
    case 308:
        if (attack_timer == 10 && action == 4)
            out.emplace_back(350, 0);
        return out;
    case 309:
        if (attack_timer == 10 && action == 3)
            for (std::int32_t sub = 3; sub <= 7; ++sub)
                out.emplace_back(225, sub);
        return out;
    default:
        return std::nullopt;
    }
}

}  // namespace tamsel

namespace {

constexpr BonePair P505[]{{18, 20, {20.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 23},
                          {25, 26, {20.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 24}};
constexpr BonePair P506[]{{35, 37, {20.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, 23},
                          {39, 41, {20.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, 24},
                          {43, 45, {20.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, 25}};
constexpr BonePair P507[]{{26, 27, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 70.0f}, 24}};

// The cries of a model: actions 3, 4, 6 and 8 (0 for none) and walking.
struct Cries {
    std::uint16_t a3, a4, a6, a8, walk;
};
// The default row serves model 508, since render_tamsel lets nothing outside 503 to 508 through.
// It is also the one row with a clip for action 8.
Cries cries_of(std::uint16_t model) {
    switch (model) {
    case 503:
        return {612, 611, 613, 0, 609};
    case 504:
        return {585, 586, 587, 0, 583};
    case 505:
        return {590, 591, 592, 0, 588};
    case 506:
        return {600, 601, 602, 0, 598};
    case 507:
        return {595, 596, 597, 0, 593};
    default:
        return {607, 606, 608, 605, 603};
    }
}

// Runs once per tick. An action cry is latched by m.pellgard: the first one sets it and later
// calls stay silent until render_tamsel clears it in action 0 or 1. An attack lasting many ticks
// therefore cries once, and going straight from action 3 to action 4 brings no second cry.
void cry(Monster& m, effects::Effects& fx, std::uint32_t& rng) {
    const std::uint16_t model = m.cls->model;
    const Cries c = cries_of(model);
    const auto action_cry = [&](std::uint16_t clip) {
        if (clip == 0 || m.pellgard)
            return;
        // For model 503, action 4 queues two sounds, one picked by pair_clip from 156 and then
        // 611. The test on the clip value works because 611 appears once in that model's row.
        if (model == 503 && clip == c.a4)
            fx.sound_queue.push_back(pair_clip(rng, 156));
        fx.sound_queue.push_back(clip);
        m.pellgard = true;
    };
    switch (m.anim.action) {
    case 3:
        action_cry(c.a3);
        break;
    case 4:
        action_cry(c.a4);
        break;
    case 6:
        action_cry(c.a6);
        break;
    case 8:
        action_cry(c.a8);
        break;
    case 2:
    case 10:
        // Walking cries neither read nor set the latch, so they can repeat throughout a walk and
        // do not silence the next attack.
        if (one_in(rng, 15))
            fx.sound_queue.push_back(model == 503 ? pair_clip(rng, c.walk) : c.walk);
        break;
    default:
        break;
    }
}

void render_503(Monster& m, std::span<const math::Mat34> bones,
                const std::optional<TargetPose>& target, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const game_clock::Time t = ctx.clock;
    const glm::vec3 none(0.0f);
    const glm::vec3 white(1.0f);
    // One roll per frame colours all five sprites, so they flicker together. A roll of 15 gives b
    // = 0.75 and the colour 1.25, 0.7, 1.25.
    const float b = static_cast<float>(roll(rng, 30)) / 100.0f + 0.6f;
    const glm::vec3 c{b + 0.5f, b - 0.05f, b + 0.5f};
    for (const auto& [bone, sc] : {std::pair<std::size_t, float>{76, 0.8f},
                                   {107, 1.1f},
                                   {108, 1.0f},
                                   {109, 1.7f},
                                   {110, 0.8f}})
        sprite(fx, 1958, sc, point(m, bones, bone), c);
    const std::uint32_t action = m.anim.action;
    const float f = m.anim.frame;
    // Sprites are added once per drawn frame, but particles, joints and cries follow the tick
    // count, so their rate does not depend on the frame rate. A frame with no tick due adds none
    // of them.
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        particle(fx, rng, 1958, point(m, bones, 0, {0.0f, 0.0f, -65.0f}), none,
                 {0.7f, 0.5f, 0.7f}, 4, t, 4.0f);
        cry(m, fx, rng);
        // The idle puff and the cry come before this test because they are wanted in every action;
        // the rest belongs to the attacks in actions 3 and 4.
        if (action != 3 && action != 4)
            continue;
        const glm::vec3 front = point(m, bones, 0, {70.0f, 0.0f, 0.0f});
        if (f >= 4.0f) {
            particle(fx, rng, 2027, front, none, {0.5f, 0.2f, 0.5f}, 27, t, 2.0f);
            particle(fx, rng, 1958, front, none, white, 2, t, 1.0f);
        }
        if (f >= 6.0f && action == 3)
            particle(fx, rng, 1958, front, none, white, 3, t, 1.3f);
        // From frame 6 the attack also shows at the target: action 3 puffs 100 units above its
        // position, and action 4 raises a joint between that position and the point above it.
        // Without a target just the effects in front of the monster appear.
        if (target && f >= 6.0f) {
            const glm::vec3 u = target->position + glm::vec3(0.0f, 0.0f, 100.0f);
            if (action == 3)
                particle(fx, rng, 1958, u, none, white, 3, t, 1.3f);
            else
                fx.create_joint(rng, 2061, target->position, u, facing(m), 16,
                                effects::joints::Owner::none(), 10.0f);
        }
    }
}

void render_504(Monster& m, std::span<const math::Mat34> bones,
                const std::optional<TargetPose>& target, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const game_clock::Time t = ctx.clock;
    const glm::vec3 white(1.0f);
    const float f = m.anim.frame;
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        for (const std::size_t bone : {12u, 20u, 6u})
            particle(fx, rng, 2302, point(m, bones, bone), glm::vec3(0.0f), white, 1, t, 1.0f);
        cry(m, fx, rng);
        // The bone sparks and the cry have already run for this tick, so this leaves out the
        // strike effects alone.
        if (m.anim.action != 3 || f < 4.0f)
            continue;
        const glm::vec3 h = point(m, bones, 12, {30.0f, 0.0f, 0.0f});
        const glm::vec3 tilt{0.0f, 45.0f, 45.0f};
        particle(fx, rng, 2027, h, tilt, white, 25, t, 1.0f);
        // The frame was read before the loop, so when several ticks fall into one drawn frame each
        // of them passes or fails this narrow window alike.
        if (f >= 5.0f && f <= 5.5f)
            particle(fx, rng, 2296, h, tilt, glm::vec3(5.0f), 3, t, 0.5f);
        // The joint runs from 100 units above the target back to the monster's own position, and
        // is owned by the monster's actor id, unlike the unowned joint of model 503.
        if (f >= 6.9f && target)
            fx.create_joint(rng, 2065, target->position + glm::vec3(0.0f, 0.0f, 100.0f),
                            m.walker.position, {0.0f, 0.0f, target->facing}, 16,
                            effects::joints::Owner::actor(ctx.owner_id), 20.0f);
    }
}

void render_505(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    // The green is rolled once and shared by the sprite and this frame's particles, so both have
    // the same shade. A roll of 5 gives 0.25.
    const float g = static_cast<float>(roll(ctx.random, 10)) / 100.0f + 0.2f;
    const glm::vec3 p = point(m, bones, 6, {60.0f, -30.0f, 0.0f});
    sprite(ctx.effects, 1958, 3.0f, p, {0.0f, g, 0.0f});
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        particle(ctx.effects, ctx.random, 1983, p, glm::vec3(0.0f), {0.0f, g, 0.0f}, 7,
                 ctx.clock, 1.0f);
        cry(m, ctx.effects, ctx.random);
    }
}

void render_507(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    // The tick count is taken once and reused by the cry loop, the loop of each bone and the
    // action 4 puffs, so they all cover the same ticks.
    const std::int32_t n = ticks(ctx);
    for (std::int32_t k = 0; k < n; ++k)
        cry(m, fx, ctx.random);
    for (const std::size_t bone : {37u, 38u, 39u, 40u, 44u, 45u}) {
        // The roll sits inside the bone loop, so the six glows flicker separately, and each bone's
        // particles match the sprite beside them.
        const float g = static_cast<float>(roll(ctx.random, 10)) / 100.0f + 0.8f;
        const glm::vec3 at = point(m, bones, bone);
        sprite(fx, 1958, 0.4f, at, {0.4f, g, 0.5f});
        for (std::int32_t k = 0; k < n; ++k)
            particle(fx, ctx.random, 1983, at, glm::vec3(0.0f), {0.4f, g, 0.5f}, 6, ctx.clock,
                     1.0f);
    }
    if (m.anim.action == 4)
        for (std::int32_t k = 0; k < n; ++k)
            particle(fx, ctx.random, 2027, point(m, bones, 1, {0.0f, -100.0f, 20.0f}), facing(m),
                     {0.5f, 0.7f, 0.5f}, 26, ctx.clock, 1.0f);
}

void render_508(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    // One roll sets the red of the sprites, the particles and the attack effect for this frame. A
    // roll of 4 gives 1.0.
    const float w = static_cast<float>(roll(rng, 8)) / 10.0f + 0.6f;
    const glm::vec3 red{w, 0.0f, 0.0f};
    for (const auto& [bone, sc] : {std::pair<std::size_t, float>{9, 0.3f},
                                   {10, 0.3f},
                                   {33, 1.0f},
                                   {34, 1.0f},
                                   {35, 1.0f}})
        sprite(fx, 1958, sc, point(m, bones, bone), red);
    const bool attack = m.anim.action == 4;
    const float f = m.anim.frame;
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        cry(m, fx, rng);
        // The two particle streams run in every action; attacking just enlarges them, from 2.5 and
        // 2.1 to 5.0.
        particle(fx, rng, 2297, point(m, bones, 20), glm::vec3(0.0f), red, 6, ctx.clock,
                 attack ? 5.0f : 2.5f);
        particle(fx, rng, 2297, point(m, bones, 39, {0.0f, 0.0f, -10.0f}), glm::vec3(0.0f), red,
                 6, ctx.clock, attack ? 5.0f : 2.1f);
        // One model effect is made per tick while the frame lies from 9 to 10, so a slower
        // animation raises more of them. It is created without a terrain.
        if (attack && f >= 9.0f && f <= 10.0f)
            ctx.made.create(rng, nullptr, &fx,
                            made(2017, 1, point(m, bones, 39), facing(m), red));
    }
}

}  // namespace

// Samples weapon trails for models 505, 506 and 507, and nothing before frame 3 of the swing. For
// 505 sampling also stops after frame 5.06, whereas 506 and 507 go on while the attack action
// lasts.
void Monster::swing_trails(const MonsterModels& models, const character::PlayerModels&,
                           std::vector<math::Mat34>& bones, effects::Effects& fx,
                           std::uint16_t id) const {
    const std::uint32_t action = anim.action;
    const float f = anim.frame;
    if (f < 3.0f)
        return;
    if (is(*this, 505) && (action == 3 || action == 4) && f <= 5.06f)
        sample_trail(*this, models, bones, fx, id, {P505, glm::vec3(1.0f), 3, 10, true});
    else if (is(*this, 506) && (action == 3 || action == 4))
        sample_trail(*this, models, bones, fx, id, {P506, {0.5f, 0.5f, 0.0f}, 3, 10, true});
    else if (is(*this, 507) && action == 3)
        sample_trail(*this, models, bones, fx, id, {P507, glm::vec3(0.3f), 3, 10, true});
}

// Each helper reads bone positions, so pose must fill the bones first. When it fails, the whole
// special is left out for this frame, cries and the clearing of the latch included.
void Monster::render_tamsel(const MonsterModels& models, const character::PlayerModels&,
                            std::vector<math::Mat34>& bones,
                            const std::optional<TargetPose>& target, SpecialDrawCtx& ctx) {
    if (!in_range(*this, 503, 508))
        return;
    if (!pose(*this, models, bones))
        return;
    switch (cls->model) {
    case 503:
        render_503(*this, bones, target, ctx);
        break;
    case 504:
        render_504(*this, bones, target, ctx);
        break;
    case 505:
        render_505(*this, bones, ctx);
        break;
    case 506:
        // Model 506 has no sprites or particles here, so its cries need a tick loop of their own.
        for (std::int32_t k = ticks(ctx); k > 0; --k)
            cry(*this, ctx.effects, ctx.random);
        break;
    case 507:
        render_507(*this, bones, ctx);
        break;
    default:
        render_508(*this, bones, ctx);
        break;
    }
    // Standing in action 0 or 1 rearms the action cry, which lets the next attack be heard.
    if (anim.action == 0 || anim.action == 1)
        pellgard = false;
}

}  // namespace vorn_3d::monster
