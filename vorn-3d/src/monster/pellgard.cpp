// The pellgard family (models 494 and 497 to 501): attack flashes at fixed frames of their
// swings and dust while they walk, each tick; on map 34 also their cries, the glow of model 499
// and the sprite of model 498, each frame.

#include "model_effects/model_effects.hpp"
#include "monster/special.hpp"

#include <cmath>

namespace vorn_3d::monster {

using namespace special;

namespace {

bool pellgard_model(const Monster& m) {
    // Models 495 and 496 lie between the two tests and are left out.
    return is(m, 494) || in_range(m, 497, 501);
}

// The walking cry of a model; its action cries follow at +2, +3 (action 4) and +4 (death).
std::uint16_t walk_clip(std::uint16_t model) {
    // Clips come in blocks of five from the number returned, so the models don't overlap. Model
    // 498 starts at 528 and has 530 for action 3, 531 for action 4 and 532 for action 6. The
    // callers test the family first, which leaves 501 for the default.
    switch (model) {
    case 494:
        return 553;
    case 497:
        return 548;
    case 498:
        return 528;
    case 499:
        return 543;
    case 500:
        return 538;
    default:
        return 533;
    }
}

void glow_499(const Monster& m, std::span<const math::Mat34> bones, SpecialDrawCtx& ctx) {
    const float b = 0.8f * std::sin(ctx.clock.wave * 0.0012f) + 1.3f;
    const float h = (m.anim.action == 3 || m.anim.action == 4) ? 0.5f : 1.0f;
    // One roll serves both bones, and its complement turns the second sprite of each the other
    // way: 90 goes with 270.
    const auto o = static_cast<float>(roll(ctx.random, 360));
    sprite(ctx.effects, 1957, h, point(m, bones, 28), {0.0f, 0.5f * b, 0.1f * b});
    for (const std::size_t bone : {27u, 29u}) {
        const glm::vec3 at = point(m, bones, bone);
        sprite(ctx.effects, 2038, 0.5f * h, at, glm::vec3(0.5f), o);
        sprite(ctx.effects, 2038, 0.5f * h, at, glm::vec3(0.5f), 360.0f - o);
    }
}

}  // namespace

void Monster::tick_pellgard(const MonsterModels& models, const character::PlayerModels&,
                            std::vector<math::Mat34>& bones, SpecialTickCtx& ctx,
                            std::uint16_t id) {
    if (!pellgard_model(*this))
        return;
    // play_speed and pose both work from `models`, so a class without a loaded model leaves before
    // either is called.
    if (!models.class_model(cls->model))
        return;
    const std::uint16_t model = cls->model;
    const std::uint32_t action = anim.action;
    const float f = anim.frame;
    // `s` is taken as the frame advance of one tick. At s = 0.3 the frames 6.3, 6.6 and 6.9 meet
    // window(6.5) just at 6.6, because it ends at 6.8. The swing effects rely on this to fire once
    // and keep no state of their own.
    const float s = play_speed(*this, models);
    // The window [a, a + s) holds the frame in exactly one tick of a swing.
    const auto window = [&](float a) { return f >= a && f < a + s; };
    const auto effect = [&](std::uint16_t kind, std::int32_t sub, glm::vec3 at, glm::vec3 c) {
        ctx.made.create(ctx.random, ctx.terrain, &ctx.effects, made(kind, sub, at, facing(*this), c));
    };
    bool dust = false;
    switch (model) {
    case 494:
        dust = true;
        break;
    case 497:
        if (action != 3) {
            dust = true;
        } else if (window(6.5f)) {
            // The bones are posed just in the tick that needs a bone point; the dust further down
            // uses the walker's position and does without.
            pose(*this, models, bones);
            const glm::vec3 p = point(*this, bones, 27);
            effect(2095, 2, p, light);
            for (int i = 0; i < 2; ++i)
                particle(ctx.effects, ctx.random, 2211, p, facing(*this), glm::vec3(1.0f), 1,
                         ctx.clock, 1.0f);
            for (int i = 0; i < 5; ++i)
                effect(2296, 8, p, {1.0f, 0.6f, 0.4f});
            for (int i = 0; i < 4; ++i) {
                effect(257, 10, p, light);
                effect(219, 0, p, light);
            }
        }
        break;
    case 498:
        // The object of the swing is kept for larger monsters, above scale 1.25; a smaller one
        // swings without it and makes no dust in that action either.
        if (action != 3) {
            dust = true;
        } else if (window(2.5f) && scale > 1.25f) {
            pose(*this, models, bones);
            ctx.made.create_owned(ctx.random, ctx.terrain, 279,
                                  point(*this, bones, 20, {0.0f, 0.0f, 100.0f}), facing(*this),
                                  glm::vec3(1.0f), 1, id, 498);
        }
        break;
    case 500:
        // This is a span and not a window, so it fires on each tick from frame 4 to 6 inclusive:
        // at a speed of 0.5 from frame 4.0 that makes five effects.
        if (action == 4 && f >= 4.0f && f <= 6.0f)
            effect(306, 1, walker.position, {1.0f, 0.0f, 0.5f});
        break;
    case 501:
        if (action != 4) {
            dust = true;
        } else if (window(5.5f)) {
            // The swing is posed one tick back: at frame 5.6 with s = 0.3 the bones are those of
            // frame 5.3.
            pose(*this, models, bones, {4, anim.prior_action, f - s, anim.prior_frame});
            const glm::vec3 a = point(*this, bones, 24);
            const glm::vec3 b = point(*this, bones, 16);
            for (int i = 0; i < 6; ++i) {
                effect(219, 0, a, light);
                effect(219, 0, b, light);
            }
        }
        break;
    default:
        break;
    }
    // `dust` says just that the model may raise it; the monster must also be in action 2 or 10.
    // Models 499 and 500 don't set it.
    if (dust && (action == 2 || action == 10) && one_in(ctx.random, 10))
        particle(ctx.effects, ctx.random, 2028, walker.position, facing(*this),
                 model == 494 ? glm::vec3(0.9f, 0.2f, 0.1f) : glm::vec3(1.0f), 0, ctx.clock,
                 1.0f);
}

void Monster::render_pellgard(const MonsterModels& models, const character::PlayerModels&,
                              std::vector<math::Mat34>& bones, SpecialDrawCtx& ctx) {
    if (!pellgard_model(*this))
        return;
    if (!pose(*this, models, bones))
        return;
    const std::uint16_t model = cls->model;
    const std::uint32_t action = anim.action;
    const float f = anim.frame;
    effects::Effects& fx = ctx.effects;

    if (model == 498 && action != 6)
        sprite(fx, 1957, 3.5f, point(*this, bones, 6), {0.9f, 0.2f, 0.1f});
    if (model == 499) {
        // Each call rolls its own angle, so bones 27 and 29 get two pairs of turned sprites each.
        glow_499(*this, bones, ctx);
        glow_499(*this, bones, ctx);
    }

    const std::uint16_t walk = walk_clip(model);
    // Frame and action stay the same through the loop, so a draw that covers several ticks spends
    // them all on the current ones.
    for (std::int32_t k = ticks(ctx); k > 0; --k) {
        if (model == 500 && action == 4 && f >= 4.0f && f <= 6.0f)
            ctx.made.create(ctx.random, nullptr, nullptr,
                            made(306, 1, walker.position, facing(*this), {1.0f, 0.0f, 0.5f}));
        if (model == 498 && (action == 2 || action == 10) && one_in(ctx.random, 10))
            particle(fx, ctx.random, 2028, walker.position, facing(*this), {0.9f, 0.2f, 0.1f}, 0,
                     ctx.clock, 1.0f);
        // `action - 1` turns actions 3 and 4 into the offsets 2 and 3. Walking is tested last, so
        // no roll is spent on a cry in the other actions.
        if (action == 3 || action == 4)
            cry_once(*this, fx, static_cast<std::uint16_t>(walk + action - 1));
        else if (action == 6)
            cry_once(*this, fx, static_cast<std::uint16_t>(walk + 4));
        else if ((action == 2 || action == 10) && one_in(ctx.random, 15))
            fx.sound_queue.push_back(pair_clip(ctx.random, walk));
    }

    // This stands outside the loop, so the flag is cleared in actions 0 and 1 even on a draw
    // without a tick.
    if (action == 0 || action == 1)
        pellgard = false;
}

}  // namespace vorn_3d::monster
