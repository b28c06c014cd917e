// A cast and a hit on the generated sample world, windowless: the hero's ring of skill 48 and
// the skill 1 and 16 hits on a monster, advanced a few ticks through the scene's lookups and
// drawn by the world's drawing pass.

#include "scenes/world/owners.hpp"
#include "scenes/world/scene.hpp"
#include "scenes/world/visuals.hpp"

#include "view/pick.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace vis = scenes::world::visuals;

namespace {

class CastAndHitGl : public testkit::SampleMonstersTest {};

// Every bitmap the live joints and particles draw, as a plain white additive texture, so the
// picture shows them without the game's effect files.
void white_bitmaps(effects::Effects& fx) {
    std::set<std::uint32_t> ids;
    for (const auto& j : fx.joints)
        if (j.alive)
            ids.insert(j.texture);
    for (const auto& p : fx.particles)
        if (p.live) {
            ids.insert(p.drawn);
            ids.insert(p.type);
        }
    for (std::uint32_t id : ids)
        if (!fx.bitmap(id))
            fx.bitmaps.push_back({id, gfx::WHITE, {32.0f, 32.0f}, 1});
}

// Pixels that differ by more than `by` in some channel inside the box around (x, y).
int changed(const testkit::Picture& a, const testkit::Picture& b, int x, int y, int half, int by) {
    int n = 0;
    for (int py = std::max(0, y - half); py < std::min(480, y + half); ++py)
        for (int px = std::max(0, x - half); px < std::min(640, x + half); ++px) {
            const auto p = a.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
            const auto q = b.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > by) {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST_F(CastAndHitGl, TheRingOfTheCastAndTheSparksOfTheHitAreDrawn) {
    auto s = std::make_unique<WorldScene>(*ctx, 0);
    s->hero.emplace(0, 136, 136, 4, 0, &*s->terrain);
    s->vis.hero_id = 0x20;
    s->spawn(*ctx, 7, 0, 132, 134, "beast");
    ASSERT_TRUE(s->monsters.contains(7));
    s->focus = s->hero->walker.position;

    const auto blank = [] { return testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f}); };
    gfx::Frame before = blank();
    s->draw_pass(before, 1000.0f);
    auto plain = testkit::render(ctx->gfx, before);

    auto stage = vis::stage_of(*s);
    const auto hero = vis::source_of(*s->hero);
    const auto& beast = s->monsters.at(7);
    const vis::Pose target{beast.walker.position, beast.walker.facing};
    vis::skill_visuals(stage, 48, 1, 0x20, hero, 0, 0, 1000.0f);
    vis::hit_visuals(stage, 1, 7, hero, vis::caster_info(0, 626, true), target, 1000.0f);
    vis::hit_visuals(stage, 16, 7, hero, vis::caster_info(0, 626, false), target, 1000.0f);
    EXPECT_EQ(s->pending_sounds, (std::vector<std::uint16_t>{127, 34, 132}));
    EXPECT_EQ(s->monsters.at(7).effects, 1u | 256u);
    white_bitmaps(s->effects);

    for (std::int32_t t = 0; t < 4; ++t) {
        const float clock = 1000.0f + 40.0f * static_cast<float>(t);
        const auto lookups = vis::build_lookups(stage);
        vis::SceneJointWorld world(stage, lookups, nullptr, clock, t);
        const auto follow_ups = s->effects.move_joints(world);
        vis::joint_hand_backs(stage, follow_ups);
        s->effects.move_particles(s->rng, nullptr, {}, nullptr, clock);
        white_bitmaps(s->effects);
    }
    const auto live_joints = std::count_if(s->effects.joints.begin(), s->effects.joints.end(),
                                           [](const auto& j) { return j.alive; });
    EXPECT_GT(live_joints, 20);

    gfx::Frame after = blank();
    s->draw_pass(after, 1160.0f);
    auto pic = snap(after, "visuals_cast_and_hit.png");
    ASSERT_TRUE(pic) << pic.error();

    const auto cam = s->camera();
    const auto screen = [&](glm::vec3 p) {
        const auto q = pick::project(cam, {0, 0, 640, 432}, p, 640, 480);
        EXPECT_TRUE(q);
        return q ? glm::ivec2{static_cast<int>(q->x), static_cast<int>(q->y)} : glm::ivec2{0};
    };
    const auto h = screen(s->hero->walker.position + glm::vec3{0.0f, 0.0f, 100.0f});
    const auto m = screen(beast.walker.position + glm::vec3{0.0f, 0.0f, 60.0f});
    EXPECT_GT(changed(plain, *pic, h.x, h.y, 60, 40), 200) << "the ring around the hero";
    EXPECT_GT(changed(plain, *pic, m.x, m.y, 40, 40), 50) << "the hit on the beast";
    // Far from both the picture is the plain one.
    EXPECT_LT(changed(plain, *pic, 600, 30, 20, 40), 5);
}

}  // namespace
