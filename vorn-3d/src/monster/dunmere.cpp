// The dunmere family (models 509 to 519): the splash and beams of model 518's ranged attack,
// the weapon trails of the family, and per frame their cries, sparks, glows, footprints and the
// light of model 515.

#include "model_effects/model_effects.hpp"
#include "monster/special.hpp"

#include <cmath>

namespace vorn_3d::monster {

using namespace special;

namespace {

constexpr glm::vec3 ZERO{0.0f};

// A row names two bones with an offset for each. Where both bones are the same, as in P512, the
// offsets alone keep the two ends apart.
constexpr BonePair P509[]{{33, 34, {-20.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 0}};
constexpr BonePair P512[]{{44, 44, ZERO, {0.0f, 0.0f, -200.0f}, 0}};
constexpr BonePair P513[]{{55, 54, ZERO, ZERO, 0}};
constexpr BonePair P515[]{{34, 33, ZERO, ZERO, 0}};
constexpr BonePair P516[]{{49, 49, {-40.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 0},
                          {51, 51, {-40.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 1},
                          {50, 50, {-40.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 2},
                          {52, 52, {-40.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 3}};
constexpr BonePair P518[]{{58, 59, {-150.0f, 50.0f, 0.0f}, {150.0f, -200.0f, 0.0f}, 0}};
constexpr BonePair P519[]{{33, 33, ZERO, {100.0f, 120.0f, 0.0f}, 0}};

// The trail of a swing at frame f, or none.
std::optional<TrailSpec> trail_spec(std::uint16_t model, std::uint32_t action, float f) {
    const bool attack = action == 3 || action == 4;
    switch (model) {
    case 509:
        if (attack && f >= 3.5f && f <= 6.7f)
            return TrailSpec{P509, {0.3f, 2.0f, 0.5f}, 1, 10, false};
        break;
    case 512:
        if (attack && f >= 3.6f && f <= 6.0f)
            return TrailSpec{P512, {0.3f, 1.0f, 3.5f}, 1, 10, false};
        break;
    case 513:
        if (attack && f >= 5.9f && f <= 7.55f)
            return TrailSpec{P513, {1.0f, 1.2f, 2.0f}, 0, 10, false};
        break;
    case 515:
        if (attack && f >= 3.5f && f <= 5.9f)
            return TrailSpec{P515, {1.0f, 1.2f, 2.0f}, 0, 10, false};
        break;
    case 516:
        if (attack && f >= 5.5f && f <= 6.9f)
            return TrailSpec{P516, {1.0f, 0.2f, 0.0f}, 0, 18, true};
        break;
    case 518:
        // No lower bound is needed: dunmere_trails has already turned away frames below 3.0, so
        // this window runs from 3.0 to 4.12. The same holds for model 519 below.
        if (action == 3 && f <= 4.12f)
            return TrailSpec{P518, {1.0f, 0.2f, 0.5f}, 1, 10, false};
        break;
    case 519:
        if ((action == 3 && f <= 5.0f) || (action == 4 && f <= 9.0f))
            return TrailSpec{P519, glm::vec3(1.0f), 4, 10, false};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Models 509 to 516: the base clip and the walking chance 1 in L.
struct Cries {
    std::uint16_t base;
    std::int32_t walk_chance;
};
// The default stands for model 516, since render_dunmere sends 517 to 519 to their own functions.
Cries cries_of(std::uint16_t model) {
    switch (model) {
    case 509:
        return {619, 15};
    case 510:
        return {648, 15};
    case 511:
        return {653, 15};
    case 512:
        return {643, 15};
    case 513:
        return {638, 10};
    case 514:
        return {633, 15};
    case 515:
        return {624, 15};
    default:
        return {628, 15};
    }
}

// Runs once per due tick from render_dunmere, on bones already posed for this frame.
void tick_517(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const game_clock::Time t = ctx.clock;
    const glm::vec3 grey(0.5f);
    m.dunmere_cry(fx, rng, 662, false);
    // A new brightness each tick makes the glow flicker: a roll of 15 gives 0.85 and the colour
    // (0.425, 0.51, 0.85). The sprite and the ground particle share it.
    const float a = static_cast<float>(roll(rng, 30) + 70) * 0.01f;
    const glm::vec3 c{0.5f * a, 0.6f * a, a};
    sprite(fx, 1957, 2.0f, point(m, bones, 73), c);
    if (one_in(rng, 5))
        particle(fx, rng, 2027, m.walker.position, facing(m), c, 40, t, 1.0f);
    // One roll decides for both bones, so they puff together or not at all.
    if (one_in(rng, 3))
        for (const std::size_t bone : {76u, 77u})
            particle(fx, rng, 2303, point(m, bones, bone), facing(m), grey, 5, t, 0.8f);
    const float f = m.anim.frame;
    switch (m.anim.action) {
    case 6: {
        particle(fx, rng, 2303, point(m, bones, 76), facing(m), grey, 6, t, 0.8f);
        particle(fx, rng, 2303, point(m, bones, 77), facing(m), grey, 6, t, 0.8f);
        // The five picks are independent, so one bone can come up more than once in a tick.
        for (int i = 0; i < 5; ++i) {
            const auto bone = static_cast<std::size_t>(roll(rng, 90));
            particle(fx, rng, 2303, point(m, bones, bone), facing(m), grey, 6, t, 0.8f);
        }
        break;
    }
    case 4:
        // The whole window counts, so each tick that falls in it adds another set of joints.
        if (f >= 3.0f && f <= 4.0f) {
            const glm::vec3& at = m.walker.position;
            for (int i = 0; i < 2; ++i) {
                // Quarter turns: 0, 90, 180 or 270 degrees. Both passes draw on their own and may
                // land on the same one. Each turn gets a wide joint and a narrow one on the same
                // line, from 100 above the monster down to its position.
                const auto k = static_cast<float>((draw(rng) & 3) * 90);
                for (const float sc : {80.0f, 20.0f})
                    fx.create_joint(rng, 2060, at + glm::vec3(0.0f, 0.0f, 100.0f), at,
                                    {0.0f, 0.0f, k}, 0, effects::joints::Owner::actor(ctx.owner_id),
                                    sc);
            }
        }
        break;
    case 3:
        // Sub kind 0 of kind 225 runs as storm_cloud in main_of. Each tick in the window asks for
        // another.
        if (f >= 3.0f && f <= 4.0f)
            ctx.made.create(rng, nullptr, &fx,
                            made(225, 0, m.walker.position, facing(m), {0.6f, 0.6f, 1.0f}));
        break;
    default:
        break;
    }
}

void tick_518(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const std::uint32_t action = m.anim.action;
    const float f = m.anim.frame;
    const glm::vec3& at = m.walker.position;
    // pellgard marks a cry already given. Actions 0 to 2 clear it, so the next attack or death can
    // be heard; a direct change between actions 3, 4 and 6 finds it as the last one left it.
    if (action <= 2)
        m.pellgard = false;
    else if (action == 3)
        cry_once(m, fx, 669);
    else if (action == 4)
        cry_once(m, fx, 670);
    else if (action == 6)
        cry_once(m, fx, 671);

    // The burst repeats on each tick until frame 3.0 of the death.
    if (action == 6 && f <= 3.0f) {
        for (int i = 0; i < 5; ++i)
            particle(fx, rng, 2027, at, facing(m), {0.1f, 1.0f, 0.2f}, 39, ctx.clock, 1.0f);
        particle(fx, rng, 2377, at, facing(m), {0.4f, 1.0f, 0.6f}, 0, ctx.clock, 1.0f);
        ctx.made.create(rng, nullptr, &fx, made(274, 9, at, facing(m), m.light, owner(ctx)));
        // A much narrower window keeps the two kind 378 effects to the very start of the death.
        // Ticks run in one render_dunmere call see the same frame, so several due at once would
        // each make the pair.
        if (f <= 0.2f)
            for (const std::int32_t sub : {1, 2})
                ctx.made.create(rng, nullptr, &fx,
                                made(378, sub, at, facing(m), {0.4f, 1.0f, 0.6f}, owner(ctx)));
    }
    // trail holds the time of the last footprint and the foot due next. With none yet, the first
    // print comes at once from bone 16; later ones need more than 500 on the clock and swap
    // between bones 24 and 16.
    if (action == 2 && (!m.trail || ctx.clock - m.trail->first > 500.0f)) {
        const std::uint32_t foot = m.trail ? m.trail->second & 1u : 0u;
        const glm::vec3 print = point(m, bones, foot != 0 ? 24 : 16);
        const auto made_at = ctx.made.create(
            rng, nullptr, &fx, made(378, 0, print, facing(m), {0.6f, 1.0f, 0.4f}, owner(ctx)));
        // The stamp can be written just when a slot was really taken, and the index is checked
        // before use.
        if (made_at.created && made_at.slot < ctx.made.slots.size())
            ctx.made.slots[made_at.slot].stamp = ctx.clock;
        // Updated even if no slot was free, so a failed print still uses up its step and the foot
        // changes. Stopping does not reset it: the next walk goes on with the other foot.
        m.trail = std::pair{ctx.clock, foot ^ 1u};
        fx.sound_queue.push_back(pair_clip(rng, 667));
    }
}

void tick_519(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const game_clock::Time t = ctx.clock;
    m.dunmere_cry(fx, rng, 672, true);
    const glm::vec3 white(1.0f);
    if (m.anim.action == 6) {
        for (const std::size_t bone : {71u, 68u, 50u, 47u})
            particle(fx, rng, 2030, point(m, bones, bone), facing(m), white, 3, t, 1.0f);
    } else if (m.map != 39) {
        // Each pair of bones has its own roll, so one pair can spark without the other. On map 39
        // these sparks are left out, while the death sparks above are not.
        for (const auto& [first, second] : {std::pair<std::size_t, std::size_t>{71, 68}, {50, 47}})
            if (one_in(rng, 3)) {
                particle(fx, rng, 2197, point(m, bones, first), facing(m), white, 0, t, 1.0f);
                particle(fx, rng, 2197, point(m, bones, second), facing(m), white, 0, t, 1.0f);
            }
    }
    // A small flicker round 0.5: a roll of 0 gives 0.45 and a roll of 5 gives 0.5. Both sprites
    // use the same size, so they pulse as one.
    const float g = static_cast<float>(roll(rng, 10) - 5) * 0.01f + 0.5f;
    sprite(fx, 1958, g, point(m, bones, 9), {0.25f, 0.7f, 0.6f});
    sprite(fx, 1958, g, point(m, bones, 10), {0.25f, 0.7f, 0.6f});
}

// One tick of models 509 to 516.
void tick_common(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    std::uint32_t& rng = ctx.random;
    const game_clock::Time t = ctx.clock;
    const std::uint16_t model = m.cls->model;
    const std::uint32_t action = m.anim.action;
    const Cries c = cries_of(model);
    const glm::vec3 white(1.0f);

    // In death model 511 returns early, after crying clip 657 itself, so neither its drifting
    // particles nor the shared code below run.
    if (model == 511) {
        if (action == 6) {
            particle(fx, rng, 2030, point(m, bones, 2), facing(m), white, 3, t, 2.0f);
            particle(fx, rng, 2030, point(m, bones, 2), facing(m), white, 4, t, 1.0f);
            cry_once(m, fx, static_cast<std::uint16_t>(c.base + 4));
            return;
        }
        // Named draws fix their order. The second one feeds x and the first feeds y, so tidying
        // this up would change the result. A draw of 7 gives 4 - 2 = 2, and both bones share the
        // one offset.
        const std::int32_t p = draw(rng);
        const std::int32_t q = draw(rng);
        const std::int32_t r = draw(rng);
        const glm::vec3 offset{static_cast<float>(4 - q % 5), static_cast<float>(4 - p % 5),
                               static_cast<float>(4 - r % 5)};
        for (const std::size_t bone : {52u, 47u})
            particle(fx, rng, 1983, point(m, bones, bone, offset), facing(m), {0.8f, 1.0f, 0.8f},
                     10, t, 4.0f);
    }

    // Model 515 has a single walking clip, so its later clips sit one lower: 624 walk, 625 attack,
    // 627 death. Model 509 follows the usual spacing with 619, 621 and 623.
    const bool one_walk = model == 515;
    const std::uint16_t attack = static_cast<std::uint16_t>(c.base + (one_walk ? 1 : 2));
    const std::uint16_t death = static_cast<std::uint16_t>(c.base + (one_walk ? 3 : 4));
    // Testing the flag before pair_clip means the random draw is spent just when a cry is due, not
    // on each tick of the attack.
    if ((action == 3 || action == 4) && !m.pellgard) {
        fx.sound_queue.push_back(pair_clip(rng, attack));
        m.pellgard = true;
    } else if (action == 6) {
        cry_once(m, fx, death);
    } else if (action == 2 && one_in(rng, c.walk_chance)) {
        // Shares the roll of the walking cry, so this particle and the sound come together.
        if (model == 513 && m.map != 39)
            particle(fx, rng, 2028, m.walker.position, facing(m), m.light, 0, t, 1.0f);
        fx.sound_queue.push_back(one_walk ? c.base : pair_clip(rng, c.base));
    }

    // Standing still rearms the attack cry for these three models; walking does not clear the flag
    // here.
    if ((model == 509 || model == 515 || model == 516) && (action == 0 || action == 1))
        m.pellgard = false;
    // No roll or time gap here: each walking tick drops a particle and asks for a stone. Its sub
    // kind 0 lets it move, unlike sub kind 5.
    if (model == 516 && action == 2) {
        const glm::vec3 at = point(m, bones, 47);
        particle(fx, rng, 2028, at, facing(m), m.light, 1, t, m.scale);
        ctx.made.create(rng, nullptr, &fx,
                        made(static_cast<std::uint16_t>(218 + (draw(rng) & 1)), 0, at, facing(m),
                             m.light));
    }
    if (model == 509 && action != 3 && action != 4 && action != 6)
        particle(fx, rng, 2027, point(m, bones, 9), facing(m), m.light, 42, t, m.scale);

    if (model == 514) {
        if ((action == 2 || action == 10) && one_in(rng, 10))
            particle(fx, rng, 2028, m.walker.position, facing(m), m.light, 0, t, 1.0f);
        if (action == 6) {
            // Flips per bone: 81, 83 and 5 get kind 2030, while 82, 4 and 6 get 2028.
            bool spark = true;
            for (const std::size_t bone : {81u, 82u, 83u, 4u, 5u, 6u}) {
                particle(fx, rng, spark ? 2030 : 2028, point(m, bones, bone), facing(m), m.light,
                         spark ? 3 : 1, t, 0.3f);
                spark = !spark;
            }
        }
    }
}

}  // namespace

// Used by models 517 and 519. Clips are counted from base: walking at base, action 3 at +2, action
// 4 at +3 and death at +4, so base 662 gives 664, 665 and 666. Actions 0 to 2 clear pellgard to
// rearm the cries.
void Monster::dunmere_cry(effects::Effects& fx, std::uint32_t& random, std::uint16_t base,
                          bool window) {
    const auto clip = [&](int k) { return static_cast<std::uint16_t>(base + k); };
    switch (anim.action) {
    case 2:
        if (one_in(random, 15))
            fx.sound_queue.push_back(pair_clip(random, base));
        pellgard = false;
        break;
    case 0:
    case 1:
        pellgard = false;
        break;
    case 3:
        cry_once(*this, fx, clip(2));
        break;
    case 4:
        if (!window) {
            // With window set, the frame range decides instead of pellgard; the flag is still set
            // so that it reads as already cried.
            cry_once(*this, fx, clip(3));
        } else if (anim.frame >= 0.0f && anim.frame <= 2.0f) {
            fx.sound_queue.push_back(clip(3));
            pellgard = true;
        }
        break;
    case 6:
        cry_once(*this, fx, clip(4));
        break;
    default:
        break;
    }
}

// Puts the splash of the attack on the target, not on the monster, turned by the target's facing.
// Without a target pose nothing is spent, not even a random draw.
void Monster::tick_dunmere(SpecialTickCtx& ctx, const std::optional<TargetPose>& target_pose) {
    if (!is(*this, 518) || anim.action != 4 || !target_pose)
        return;
    if (anim.frame < 5.5f || anim.frame > 6.5f)
        return;
    // Map 39 gets a lighter splash per tick: 2 and 1 particles instead of 5 and 2.
    const bool small = map == 39;
    const glm::vec3 angles{0.0f, 0.0f, target_pose->facing};
    for (int i = small ? 2 : 5; i > 0; --i)
        particle(ctx.effects, ctx.random, 2027, target_pose->position, angles,
                 {0.4f, 0.9f, 0.6f}, 1, ctx.clock, 1.0f);
    for (int i = small ? 1 : 2; i > 0; --i)
        particle(ctx.effects, ctx.random, 2377, target_pose->position, angles,
                 {0.4f, 1.0f, 0.6f}, 0, ctx.clock, 1.0f);
}

void Monster::dunmere_trails(const MonsterModels& models, const character::PlayerModels&,
                             std::vector<math::Mat34>& bones, effects::Effects& fx,
                             std::uint32_t& random, std::uint16_t id,
                             const std::optional<glm::vec3>& target_position) const {
    // The frame test applies to beams and trails alike and comes before any posing, so early
    // frames cost little.
    if (!in_range(*this, 509, 519) || anim.frame < 3.0f)
        return;
    if (is(*this, 518) && anim.action == 4) {
        // The order matters: the target checks come first, and pose must succeed before point may
        // read bones.
        if (!target || !target_position || !pose(*this, models, bones))
            return;
        // Mask 3 passes one value in four, mask 1 one in two, so map 39 gets about half the beams.
        // Each bone draws for itself, giving none, one or two beams per call.
        const std::uint32_t mask = map == 39 ? 3u : 1u;
        for (const std::size_t bone : {16u, 24u})
            if ((static_cast<std::uint32_t>(draw(random)) & mask) == 0)
                fx.create_joint(random, 2065, point(*this, bones, bone), *target_position,
                                facing(*this), 0, effects::joints::Owner::actor(*target), 30.0f);
        return;
    }
    if (const auto spec = trail_spec(cls->model, anim.action, anim.frame))
        sample_trail(*this, models, bones, fx, id, *spec);
}

// Returns a light colour for model 515 outside its death, and nothing otherwise. The glow is drawn
// on each call, while the effects below follow the count of due ticks, which may be zero.
std::optional<glm::vec3> Monster::render_dunmere(const MonsterModels& models,
                                                 const character::PlayerModels&,
                                                 std::vector<math::Mat34>& bones,
                                                 SpecialDrawCtx& ctx) {
    if (!in_range(*this, 509, 519))
        return std::nullopt;
    if (!pose(*this, models, bones))
        return std::nullopt;
    const std::uint16_t model = cls->model;
    std::optional<glm::vec3> glow;
    if (model == 515 && anim.action != 6) {
        const glm::vec3 at = point(*this, bones, 7, {19.0f, -2.0f, 0.0f});
        sprite(ctx.effects, 1957, 3.0f, at, {0.4f, 0.6f, 0.8f}, 0.5f);
        // The factor swings between 0.5 and 1.3. At 0.9, the middle, the light is (0.27, 0.45,
        // 0.72). It tints the small sprite and is also the returned light, so the two pulse
        // together over the steady large sprite.
        const float w = 0.4f * std::sin(ctx.clock.wave * 0.05f) + 0.9f;
        glow = glm::vec3(0.3f * w, 0.5f * w, 0.8f * w);
        sprite(ctx.effects, 1957, 1.0f, at, *glow);
    }
    // All ticks of one call share the pose and frame worked out above, so catching up on several
    // repeats the effects at the same spot.
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        if (model == 517)
            tick_517(*this, bones, ctx);
        else if (model == 518)
            tick_518(*this, bones, ctx);
        else if (model == 519)
            tick_519(*this, bones, ctx);
        else
            tick_common(*this, bones, ctx);
    }
    return glow;
}

}  // namespace vorn_3d::monster
