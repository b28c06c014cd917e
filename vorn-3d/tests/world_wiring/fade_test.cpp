// The hero's teleport fade on the generated sample town: the teleport's visual marks the hero's
// own fade, which the world tick then plays out.

#include "fixture.hpp"

#include "scenes/world/action_events.hpp"
#include "scenes/world/frame_glue.hpp"
#include "scenes/world/visuals.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace wiring_test;
namespace vis = scenes::world::visuals;

TEST_F(WorldWiring, TheTeleportFadesTheHeroThroughItsOwnFade) {
    auto s = town();
    s->vis.hero_id = 5;
    auto stage = vis::stage_of(*s);
    const std::vector<vis::ActionEvent> teleport{vis::act::SkillUsed{1, 5, 6}};
    vis::action_events(stage, teleport, 1000.0f, scenes::world::glue::event_hooks(*s));
    ASSERT_EQ(s->hero->fade, 1);
    EXPECT_EQ(s->hero->fade_value, 0.0f);
    EXPECT_EQ(s->hero->anim.action, 147u);
    // Each tick takes 0.1 of the hero's opacity (and gives back the 0.05 its target asks for)
    // until it is all but gone.
    int ticks = 0;
    float last = s->hero->alpha;
    while (s->hero->fade == 1 && ticks < 100) {
        s->tick(1040.0f + 40.0f * static_cast<float>(ticks++));
        EXPECT_LT(s->hero->alpha, last);
        last = s->hero->alpha;
    }
    EXPECT_EQ(s->hero->fade, 2);
    EXPECT_LE(s->hero->alpha, 0.15f);
    EXPECT_GE(ticks, 17);
    EXPECT_LE(ticks, 19);
    // Another player's fade is marked the same, but only the hero's is played by the tick.
    s->characters.at(WALKER).alpha = 1.0f;
    const std::vector<vis::ActionEvent> theirs{vis::act::SkillUsed{1, WALKER, 6}};
    vis::action_events(stage, theirs, 2000.0f, scenes::world::glue::event_hooks(*s));
    EXPECT_EQ(s->characters.at(WALKER).fade, 1);
    s->tick(2040.0f);
    EXPECT_EQ(s->characters.at(WALKER).alpha, 1.0f);
}

}  // namespace
