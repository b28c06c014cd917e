// The ostreva family (models 466 to 472): per-tick smoke and the per-frame glows, sparks and
// joints on their bones, with the attack stages of the boss, model 467, which charge its glow,
// shake the camera, ripple the water and bring stones down.

#include "monster/ostreva.hpp"

#include "model_effects/model_effects.hpp"
#include "monster/special.hpp"
#include "objects/ostreva.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::monster {

using namespace special;

namespace ostreva {

BossGlow boss_glow(std::uint16_t swell, std::uint8_t pulse, float frame, std::int32_t ticks) {
    const float f = frame;
    // A frame without a tick shows what the next tick would give and keeps nothing.
    const std::int32_t n = ticks > 0 ? ticks : 1;
    std::int32_t s = swell;
    std::int32_t p = pulse;
    float v = 0.0f;
    if ((f > 4.0f && f < 6.0f) || (f > 8.0f && f < 10.0f)) {
        // Swell 20 and pulse 30 at frame 4.5 with 2 ticks become 22 and 36, and the factor is 0.15
        // * 58 = 8.7.
        s += n;
        // The pulse climbs in the first half of a window and falls in the second; frame 5.0 itself
        // already counts as falling. The fall stops once the pulse is 3 or less, so 30 reaches 3
        // in nine ticks and the value can't go below zero.
        if ((f > 4.0f && f < 5.0f) || (f > 8.0f && f < 9.0f))
            p += 3 * n;
        else
            for (std::int32_t i = 0; i < n && p > 3; ++i)
                p -= 3;
        // Both caps match the widths of the fields in BossGlow; without them the casts below would
        // wrap a long charge round to a small value.
        s = std::min(s, 0xFFFF);
        p = std::min(p, 0xFF);
        v = 0.15f * static_cast<float>(s) + 0.15f * static_cast<float>(p);
    } else {
        p = 0;
        // Past frame 10 the swell moves one step per tick towards 11 and then alternates between
        // 10 and 11. A charge of 40 therefore drains to 10 over thirty ticks instead of dropping
        // at once.
        if (f > 10.0f)
            for (std::int32_t i = 0; i < n; ++i)
                s += s < 11 ? 1 : -1;
        else if (f > 4.0f)
            s = std::min(s + n, 0xFFFF);
        else
            s = 10;
        // At the reset value of 10 the factor is 1.5, and at 11 it is 1.65.
        v = 0.15f * static_cast<float>(s);
    }
    BossGlow out{swell, pulse, v};
    if (ticks > 0) {
        out.swell = static_cast<std::uint16_t>(s);
        out.pulse = static_cast<std::uint8_t>(p);
    }
    return out;
}

}  // namespace ostreva

namespace {

// The ripple of the boss's attacks at its cell, when the map has a water surface.
void ripple(const Monster& m, OstrevaExtras& x, std::uint32_t& rng) {
    if (!x.water)
        return;
    // The cell numbers are doubled for the water: a boss in cell 60, 70 makes its wave at 120,
    // 140.
    x.water->add_wave(rng, static_cast<std::int32_t>(m.walker.cell.first) * 2,
                              static_cast<std::int32_t>(m.walker.cell.second) * 2, 2, 2, 2000);
}

// One tick of the boss's attack stages.
void boss_tick(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx,
               OstrevaExtras& x, glm::vec3 p, float v) {
    // `m.stage` makes the one-off effects fire once per swing: the opening frames set it to 100
    // and each such effect moves it on. The frame number stays the same through all ticks of one
    // draw, so without the stage a draw of three ticks would repeat them. Other code reads the
    // same values: zorvath_dying needs 100 or more for its burst, and mesh_passes draws the boss
    // only from 90 up.
    std::uint32_t& rng = ctx.random;
    effects::Effects& fx = ctx.effects;
    const float f = m.anim.frame;
    const glm::vec3& at = m.walker.position;
    // `v` is the glow factor of this draw, so these particles follow the charge in action 5 and
    // get a plain 1 in other actions.
    if (half(rng))
        particle(fx, rng, 2027, p, facing(m), glm::vec3(1.0f), 13, ctx.clock, v);
    switch (m.anim.action) {
    case 5:
        // Frames below 2 can last several ticks; testing the stage keeps the sound to one per
        // swing.
        if (f < 2.0f && m.stage != 100) {
            fx.sound_queue.push_back(475);
            m.stage = 100;
        }
        // Leaving stage 100 gives one ripple per swing and lets the sound above play again when
        // the next swing starts from a low frame. The stage moves on even on maps without stones.
        if (m.stage == 100 && f > 4.0f) {
            m.stage = 101;
            if (x.stone_map)
                ripple(m, x, rng);
        }
        if (f > 3.0f) {
            // The shake is assigned, not added, so when a draw holds several ticks the last roll
            // is the one that stays.
            x.shake = static_cast<float>(roll(rng, 8) - 8) * 0.2f;
            if (x.stone_map && f < 14.0f)
                for (int i = 0; i < 2; ++i) {
                    const auto a = static_cast<float>(roll(rng, 360));
                    // Two stones a tick start 800 above the boss's own height while the frame is
                    // between 3 and 14. The added 200 keeps them off its centre: a roll of 150
                    // starts a stone 350 away.
                    const auto r = static_cast<float>(roll(rng, 600) + 200);
                    objects::ostreva::drop_stone(
                        x.stones,
                        {at.x + std::sin(a) * r, at.y + std::cos(a) * r, at.z + 800.0f}, rng);
                }
        }
        break;
    case 3:
        if (f < 2.0f)
            m.stage = 100;
        // The first tick past frame 3 spends the stage set by the opening frames, so a swing makes
        // one object however many ticks follow.
        if (f > 3.0f && m.stage == 100) {
            // x and y come from the boss's position and just the height from bone 49, unlike
            // action 4, which takes x and y from the bone and fixes the height.
            auto r = made(325, 0, {at.x, at.y, point(m, bones, 49).z}, facing(m), m.light);
            r.param = -1;
            ctx.made.create(rng, nullptr, &fx, r);
            m.stage = 101;
        }
        break;
    case 4: {
        const glm::vec3 b49 = point(m, bones, 49);
        // The height is 400 whatever the bone's own z, and both the object and the joints below
        // start from this one point.
        const glm::vec3 q{b49.x, b49.y, 400.0f};
        if (f < 2.0f)
            m.stage = 100;
        // The checks stand in stage order and each sees what the one before has set. A frame that
        // jumps to 6.5 while the stage is still 100 makes the object and then the joints in the
        // same tick.
        if (f > 5.0f && m.stage == 100) {
            auto r = made(325, 1, q, facing(m), m.light);
            r.param = -1;
            ctx.made.create(rng, nullptr, &fx, r);
            m.stage = 101;
        }
        // The loop makes 690 / 30 + 1 = 24 joints from one point, the third angle 30 higher each
        // time.
        if (f > 6.0f && m.stage == 101) {
            for (int k = 0; k <= 690; k += 30)
                fx.create_joint(rng, 2299, q, q, {0.0f, 0.0f, static_cast<float>(k)}, 14,
                                effects::joints::Owner::none(), 100.0f);
            // With stones the stage becomes 102 even past frame 9, and the next check then adds
            // its ripple in the same tick, so the second ripple isn't lost on a late frame.
            // Without stones there is no ripple to wait for, and a late frame goes straight to
            // 103.
            if (x.stone_map) {
                ripple(m, x, rng);
                m.stage = 102;
            } else {
                m.stage = f <= 9.0f ? 102 : 103;
            }
        }
        if (m.stage == 102 && f > 9.0f) {
            if (x.stone_map)
                ripple(m, x, rng);
            m.stage = 103;
        }
        if (f > 6.0f)
            x.shake = static_cast<float>(roll(rng, 16) - 16) * 0.1f;
        break;
    }
    default:
        break;
    }
}

void render_466(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    const game_clock::Time t = ctx.clock;
    const std::int32_t n = ticks(ctx);
    // Action 6 stops the two bone runs and their particles, while the glows further down go on;
    // render_ostreva lets just this model through in that action.
    if (m.anim.action != 6)
        for (std::size_t i = 0; i < 5; ++i) {
            // Brightness rises and size falls along both runs: i = 0 gives the colour 0.025, 0.1,
            // 0.25 at size 1.5, and i = 4 gives 0.125, 0.5, 1.25 at size 0.7.
            const float g = 0.25f * static_cast<float>(i + 1);
            const glm::vec3 c{0.1f * g, 0.4f * g, g};
            const float sc = 1.5f - 0.2f * static_cast<float>(i);
            for (const std::size_t bone : {74 + i, 62 + i}) {
                const glm::vec3 at = point(m, bones, bone);
                sprite(fx, 1957, sc, at, c, t);
                sprite(fx, 1957, sc, at, c, t);
                // Sprites are placed once a draw, but particles go by ticks, which keeps their
                // number independent of the drawing rate. The other render functions here split
                // their work the same way.
                for (std::int32_t k = 0; k < n; ++k)
                    if (half(ctx.random))
                        particle(fx, ctx.random, 2048, at, facing(m), c, 1, t, 1.0f);
            }
        }
    const float h = 0.7f * std::sin(t.wave * 0.001f) + 0.3f;
    const glm::vec3 blue{0.1f * h, 0.1f * h, h};
    const glm::vec3 head = point(m, bones, 8, {2.0f, 2.0f, 0.0f});
    sprite(fx, 1987, 0.2f, head, glm::vec3(h));
    sprite(fx, 2038, 1.0f, head, blue);
    for (const std::size_t bone : {22u, 15u}) {
        const glm::vec3 at = point(m, bones, bone);
        sprite(fx, 1987, 0.2f, at, blue);
        sprite(fx, 2038, 1.0f, at, blue);
    }
    // `d` swings between 0.2 and 0.6, so these ten sprites dim but don't go dark.
    const float d = 0.2f * std::sin(t.wave * 0.001f) + 0.4f;
    const glm::vec3 c{0.1f * d, 0.4f * d, d};
    for (std::size_t i = 0; i < 5; ++i) {
        sprite(fx, 1957, 2.0f, point(m, bones, 51 + i), c, t);
        sprite(fx, 1957, 1.5f, point(m, bones, 29 + i), c, t);
    }
}

void render_467(Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx,
                OstrevaExtras& x) {
    effects::Effects& fx = ctx.effects;
    const game_clock::Time t = ctx.clock;
    const float a = 0.2f * std::sin(t.wave * 0.003f) + 0.8f;
    sprite(fx, 1987, 0.4f, point(m, bones, 8), {a, 0.0f, 0.0f});
    sprite(fx, 1987, 0.4f, point(m, bones, 9), {a, 0.0f, 0.0f});
    const glm::vec3 p = point(m, bones, 100);
    const float h = 0.3f * std::sin(t.wave * 0.001f) + 1.2f;
    float v = 1.0f;
    if (m.anim.action != 5) {
        sprite(fx, 2084, h, p, glm::vec3(1.0f));
        // Leaving action 5 clears the swell, so a charge that is broken off doesn't carry into the
        // next swing. The pulse isn't touched here, since boss_glow zeroes it outside its two
        // windows.
        m.swell = 0;
    } else {
        // Called once a draw with the whole tick count. Inside the loop below, three ticks would
        // be charged as nine. The raw count is passed because zero has its own meaning there:
        // preview the factor and keep the state.
        const auto glow = ostreva::boss_glow(m.swell, m.pulse, m.anim.frame, ctx.ticks);
        m.swell = glow.swell;
        m.pulse = glow.pulse;
        v = glow.factor;
        sprite(fx, 2084, h, p, glm::vec3(1.0f));
        // With `h` at 1.2 and the starting factor of 1.5 this second sprite is drawn at 1.8, over
        // the plain one at 1.2.
        sprite(fx, 2086, h * v, p, glm::vec3(1.0f));
    }
    // All ticks of this draw share the factor reached at its end.
    for (std::int32_t k = ticks(ctx); k > 0; --k)
        boss_tick(m, bones, ctx, x, p, v);
}

void render_468(const Monster& m, std::span<const math::Mat34> bones, effects::Effects& fx,
                game_clock::Time t) {
    // Nothing in this function uses ticks or random rolls: the brightness depends on the clock
    // alone and runs from 0.6 to 1.0, so the drawing rate doesn't change the look.
    const float u = 0.2f * std::sin(t.wave * 0.003f) + 0.8f;
    const float w = 0.9f * u;
    for (const float z : {-7.0f, 7.0f}) {
        const glm::vec3 at = point(m, bones, 6, {20.0f, 30.0f, z});
        sprite(fx, 1987, 0.2f, at, {u, w, w});
        sprite(fx, 2038, 1.0f, at, {u, 0.3f * u, 0.1f * u});
    }
    for (const auto& [bone, z] : {std::pair<std::size_t, float>{13, 7.0f}, {19, -7.0f}}) {
        const glm::vec3 at = point(m, bones, bone, {0.0f, 0.0f, z});
        sprite(fx, 1987, 0.1f, at, {u, w, w});
        sprite(fx, 2038, 0.7f, at, {u, 0.5f * u, 0.1f * u});
    }
    const glm::vec3 pale{u, 0.8f * u, 0.8f * u};
    sprite(fx, 1957, 3.0f, point(m, bones, 23), pale);
    sprite(fx, 1957, 3.0f, point(m, bones, 31), pale);
    sprite(fx, 1957, 2.5f, point(m, bones, 25, {-30.0f, -25.0f, 0.0f}), pale);
    sprite(fx, 1957, 2.5f, point(m, bones, 33, {30.0f, 25.0f, 0.0f}), pale);
}

void render_469(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    const game_clock::Time t = ctx.clock;
    const float u = 0.15f * std::sin(t.wave * 0.005f) + 0.85f;
    for (const std::size_t bone : {9u, 10u}) {
        const glm::vec3 at = point(m, bones, bone, {4.0f, 0.0f, 5.0f});
        sprite(fx, 1987, 0.1f, at, glm::vec3(u));
        sprite(fx, 2038, 1.0f, at, {0.3f * u, 0.6f * u, u});
    }
    const glm::vec3 violet{0.7f, 0.6f, 1.0f};
    for (const std::size_t bone : {3u, 4u}) {
        const glm::vec3 at = point(m, bones, bone);
        sprite(fx, 1957, 1.7f, at, violet);
        // The last value is rolled at each draw, with or without a tick, so the random state moves
        // on with the drawing rate here.
        sprite(fx, 2038, 1.0f, at, violet, static_cast<float>(roll(ctx.random, 360)));
    }
    if (m.anim.action != 3)
        return;
    // Each joint runs from `first` to the next bone, so the list covers two chains, 10 to 16 and
    // 31 to 37, with twelve joints a tick. Bones 16 and 37 are left out as starts because they end
    // their chains.
    for (std::int32_t k = ticks(ctx); k > 0; --k)
        for (const std::size_t first : {10u, 11u, 12u, 13u, 14u, 15u, 31u, 32u, 33u, 34u, 35u,
                                        36u})
            fx.create_joint(ctx.random, 2061, point(m, bones, first), point(m, bones, first + 1),
                            facing(m), 7, effects::joints::Owner::none(), 30.0f);
}

void render_470(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    const float v = std::sin(ctx.clock.wave * 0.001f);
    const glm::vec3 u = point(m, bones, 0, {0.0f, 0.0f, 30.0f});
    // The class number picks the red look here, while the body pass tests the variant for its own;
    // a new red class of this model has to meet both. The sprite size runs from 1.7 to 2.3 in red
    // and from 0.9 to 1.5 otherwise.
    if (m.cls->number == 145) {
        sprite(fx, 2084, 0.3f * v + 2.0f, u, {1.0f, 0.0f, 0.0f});
        for (std::int32_t k = ticks(ctx); k > 0; --k)
            if (half(ctx.random))
                particle(fx, ctx.random, 2027, u, facing(m), {1.0f, 0.0f, 0.0f}, 13, ctx.clock,
                         1.0f);
    } else {
        sprite(fx, 2084, 0.3f * v + 1.2f, u, glm::vec3(1.0f));
    }
    sprite(fx, 1957, 0.2f * v + 0.3f, point(m, bones, 28, {5.0f, 0.0f, 0.0f}), glm::vec3(1.0f));
    sprite(fx, 1957, 0.2f * v + 0.3f, point(m, bones, 29, {5.0f, 0.0f, 0.0f}), glm::vec3(1.0f));
}

void render_471(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    const game_clock::Time t = ctx.clock;
    const std::int32_t n = ticks(ctx);
    const float g = 0.2f * std::sin(t.wave * 0.001f);
    const float l = 0.3f * std::sin(t.wave * 0.002f) + 0.6f;
    // Action 4 cuts red and blue to a tenth and leaves green alone: at l = 0.6 the grey 0.6, 0.6,
    // 0.6 becomes 0.06, 0.6, 0.06.
    const float o = m.anim.action == 4 ? 0.1f * l : l;
    const glm::vec3 q = point(m, bones, 60);
    const glm::vec3 eye9 = point(m, bones, 9, {5.0f, 0.0f, 0.0f});
    const glm::vec3 eye10 = point(m, bones, 10, {5.0f, 0.0f, 0.0f});
    sprite(fx, 1957, g + 0.3f, eye9, glm::vec3(1.0f));
    sprite(fx, 1957, g + 0.3f, eye10, glm::vec3(1.0f));
    // The same sprite is placed twice with its last value running with the clock in opposite
    // directions, so the two turn against each other.
    sprite(fx, 1987, 0.2f * l + 0.5f, q, {o, l, o}, 0.1f * t);
    sprite(fx, 1987, 0.2f * l + 0.5f, q, {o, l, o}, -0.1f * t);
    for (std::int32_t k = 0; k < n; ++k)
        particle(fx, ctx.random, 1957, q, facing(m), {o, l, o}, 0, t, 1.1f);
    sprite(fx, 1957, 1.0f, eye10, {0.1f, 0.4f, 1.0f});
    // In actions 0 and 1 these bones also send joints to `q`. The five roll separately at one in
    // fifty a tick, which comes to about one joint in ten ticks.
    for (std::size_t bone = 63; bone <= 67; ++bone) {
        const glm::vec3 at = point(m, bones, bone);
        sprite(fx, 1957, g + 0.5f, at, {0.1f, 0.3f, 1.0f});
        if (m.anim.action < 2)
            for (std::int32_t k = 0; k < n; ++k)
                if (one_in(ctx.random, 50)) {
                    const auto a = static_cast<float>(roll(ctx.random, 360));
                    const auto b = static_cast<float>(roll(ctx.random, 360));
                    fx.create_joint(ctx.random, 2057, at, q, {a, 0.0f, b}, 5,
                                    effects::joints::Owner::none(), 20.0f);
                }
    }
}

void render_472(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    effects::Effects& fx = ctx.effects;
    const float u = 0.2f * std::sin(ctx.clock.wave * 0.003f) + 0.8f;
    const float w = 0.9f * u;
    const bool red = m.cls->variant == 9;
    for (const std::size_t bone : {33u, 34u}) {
        const glm::vec3 at = point(m, bones, bone);
        sprite(fx, 1987, 0.1f, at, {red ? u : 0.0f, w, red ? w : u});
        sprite(fx, 2038, 0.7f, at, {red ? u : 0.1f * u, 0.3f * u, red ? 0.1f * u : u});
    }
    for (std::int32_t k = ticks(ctx); k > 0; --k)
        for (int j = 0; j < 6; ++j) {
            const glm::vec3 offset{0.0f, -24.0f * static_cast<float>(j) - 40.0f, 0.0f};
            // `j / 2` is an integer division, so the sizes come in pairs: 1.2 for j = 0 and 1,
            // about 1.03 for 2 and 3, and 0.9 for 4 and 5, halved without the red look. The row
            // runs from -40 to -160, and with two bones a tick makes twelve particles.
            float sc = 7.2f / static_cast<float>(j / 2 + 6);
            if (!red)
                sc *= 0.5f;
            const glm::vec3 c{red ? u : w, w, red ? w : u};
            for (const std::size_t bone : {41u, 51u})
                particle(fx, ctx.random, red ? 2003 : 2005, point(m, bones, bone, offset),
                         facing(m), c, red ? 1 : 12, ctx.clock, sc);
        }
}

}  // namespace

void Monster::tick_ostreva(const MonsterModels& models, const character::PlayerModels&,
                           std::vector<math::Mat34>& bones, SpecialTickCtx& ctx) {
    // The boss smokes in its death too, while model 472 stops at action 6. The roll stands before
    // the pose, so the bones are worked out just for the ticks that smoke.
    const bool boss = is(*this, 467);
    if (!boss && !(is(*this, 472) && anim.action != 6))
        return;
    if (!half(ctx.random))
        return;
    if (!pose(*this, models, bones))
        return;
    const std::size_t bone = boss ? 6 : 31;
    const glm::vec3 colour = boss                ? glm::vec3(1.0f, 0.2f, 0.0f)
                             : cls->variant == 9 ? glm::vec3(1.0f, 0.0f, 0.0f)
                                                 : glm::vec3(0.0f, 0.3f, 1.0f);
    particle(ctx.effects, ctx.random, 2027, point(*this, bones, bone, {2.0f, 30.0f, 0.0f}),
             facing(*this), colour, 17, ctx.clock, 1.0f);
}

void Monster::render_ostreva(const MonsterModels& models, const character::PlayerModels&,
                             std::vector<math::Mat34>& bones, SpecialDrawCtx& ctx,
                             OstrevaExtras extras) {
    if (!in_range(*this, 466, 472))
        return;
    // The render functions read `bones` at fixed numbers, up to 100 for the boss, and make no
    // check of their own, so none may run unless this pose has filled it.
    if (!pose(*this, models, bones))
        return;
    const std::uint16_t id = cls->model;
    if (id != 466 && anim.action == 6)
        return;
    switch (id) {
    case 466:
        render_466(*this, bones, ctx);
        break;
    case 467:
        render_467(*this, bones, ctx, extras);
        break;
    case 468:
        render_468(*this, bones, ctx.effects, ctx.clock);
        break;
    case 469:
        render_469(*this, bones, ctx);
        break;
    case 470:
        render_470(*this, bones, ctx);
        break;
    case 471:
        render_471(*this, bones, ctx);
        break;
    // The range test at the top leaves just model 472 for this branch.
    default:
        render_472(*this, bones, ctx);
        break;
    }
}

}  // namespace vorn_3d::monster
