// The world scene's wiring of the followers and the monster specials, on the generated sample
// world through a windowless context: the owner lists the pets follow, the lookup the ravens aim
// with, the per-tick specials run by the tick, and the per-frame specials of the drawing pass
// with the lights the dunmere pass hands back.

#include "fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace wiring_test;

TEST_F(WorldWiring, OwnerListsPutTheHeroFirstThenThePlayers) {
    auto s = town();
    s->hero->gear[character::gear::LEFT] = character::gear::Worn{13, 5};
    s->hero->gear[character::gear::PET] = character::gear::Worn{13, 4};
    s->characters.at(WALKER).alpha_target = 0.0f;

    const auto ravens = s->raven_owners(33);
    ASSERT_EQ(ravens.size(), 2u);  // the walker carries no raven
    EXPECT_EQ(ravens[0].tag, 0);
    EXPECT_EQ(ravens[0].grade, 33);
    EXPECT_EQ(ravens[1].tag, 1);
    EXPECT_EQ(ravens[1].id, RIDER);
    EXPECT_EQ(ravens[1].grade, 0);
    EXPECT_EQ(ravens[1].position, s->characters.at(RIDER).walker.position);

    const auto pets = s->companion_owners();
    ASSERT_EQ(pets.size(), 3u);  // every figure, with a pet or not
    EXPECT_EQ(pets[0].tag, 0);
    EXPECT_EQ(pets[0].code, 13 * 512 + 4 + 634);
    EXPECT_EQ(pets[1].id, RIDER);
    EXPECT_EQ(pets[1].code, 7292);
    EXPECT_EQ(pets[2].id, WALKER);
    EXPECT_EQ(pets[2].code, -1);
    EXPECT_FALSE(pets[1].fading);
    EXPECT_TRUE(pets[2].fading);
    // The town is a safe zone; the safe flag follows the terrain under the owner.
    EXPECT_TRUE(pets[0].safe);
    s->characters.at(RIDER).walker.position = {6000.0f, 6000.0f, 0.0f};
    s->characters.at(WALKER).walker.position = {-50.0f, 100.0f, 0.0f};
    const auto moved = s->companion_owners();
    EXPECT_FALSE(moved[1].safe);
    EXPECT_FALSE(moved[2].safe);  // off the grid

    // Before the session names the hero it still comes first in both lists.
    s->vis.hero_id.reset();
    const auto unnamed = s->raven_owners(2);
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[0].tag, 0);
    EXPECT_EQ(unnamed[0].grade, 2);
    EXPECT_EQ(s->companion_owners().front().tag, 0);
}

TEST_F(WorldWiring, TheTickGivesPetsToTheirOwnersAndTakesThemBack) {
    auto s = town();
    // Putting the figure loaded the models its pets need.
    EXPECT_TRUE(s->ravens.model);
    EXPECT_NE(s->companions.model_of(s->player_models, companions::MOUNT), nullptr);
    s->tick(40.0f);
    ASSERT_EQ(s->ravens.ravens.size(), 1u);
    EXPECT_EQ(s->ravens.ravens[0].owner_tag, 1);
    EXPECT_EQ(s->ravens.ravens[0].owner_id, RIDER);
    const auto held = std::count_if(s->companions.slots.begin(), s->companions.slots.end(),
                                    [](const auto& c) { return !c.free(); });
    EXPECT_EQ(held, 1);
    EXPECT_EQ(s->companions.slots[0].owner_id, RIDER);
    EXPECT_EQ(s->companions.slots[0].kind, companions::MOUNT);

    // The ravens' clips are gathered last, after the effects'.
    s->pending_sounds.clear();
    s->effects.sound_queue = {7};
    s->ravens.sounds = {raven::CLIP_CAW};
    s->gather_sounds();
    EXPECT_EQ(s->pending_sounds, (std::vector<std::uint16_t>{7, raven::CLIP_CAW}));
    EXPECT_TRUE(s->ravens.sounds.empty());

    s->characters.erase(RIDER);
    s->tick(80.0f);
    EXPECT_TRUE(s->ravens.ravens.empty());
    EXPECT_TRUE(s->companions.slots[0].free());

    // On the Riven Crag maps neither a raven nor a mount is given.
    auto crag = town(20);
    crag->tick(40.0f);
    EXPECT_TRUE(crag->ravens.ravens.empty());
    EXPECT_TRUE(crag->companions.slots[0].free());
}

TEST_F(WorldWiring, RavensFindMonstersThenPlayersThenTheHeroByItsId) {
    auto s = town();
    monster(*s, 7, 405).walker.position = {1.0f, 2.0f, 3.0f};
    auto& shadow = monster(*s, RIDER, 405);  // a monster sharing the rider's id
    shadow.walker.position = {4.0f, 5.0f, 6.0f};
    const glm::vec3 rider = s->characters.at(RIDER).walker.position;
    const glm::vec3 hero = s->hero->walker.position;
    struct Row {
        std::uint16_t id;
        std::optional<std::uint16_t> hero_id;
        std::optional<glm::vec3> want;
    };
    const Row rows[] = {
        {7, std::nullopt, glm::vec3(1.0f, 2.0f, 3.0f)},
        {RIDER, std::nullopt, glm::vec3(4.0f, 5.0f, 6.0f)},
        {99, std::nullopt, std::nullopt},
        {99, 99, hero},
        {7, 7, glm::vec3(1.0f, 2.0f, 3.0f)},  // the monster comes first
    };
    for (const Row& r : rows)
        EXPECT_EQ(s->owner_position(r.id, r.hero_id), r.want) << r.id;
    shadow.gone = true;  // a monster on its way out is skipped
    EXPECT_EQ(s->owner_position(RIDER, std::nullopt), rider);
    s->hero.reset();
    EXPECT_EQ(s->owner_position(99, 99), std::nullopt);
}

TEST_F(WorldWiring, TheVanishingFormDriftsTowardsTheHeroOrElseTheOrigin) {
    // The form drifts towards (hero x + 300, hero y − 300), (300, −300) without a hero; the
    // camera's focus, far off, plays no part.
    auto s = town();
    const auto drifted = [&](glm::vec3 from) {
        model_effects::MadeSlot m;
        m.kind = 324;
        m.alive = 1;
        m.life = 1000;
        m.scale = 1.0f;
        m.position = from;
        s->model_effects.slots[0] = m;
        s->focus = {30000.0f, 30000.0f, 0.0f};
        s->tick(40.0f);
        return s->model_effects.slots[0].position - from;
    };
    // The hero stands near (13650, 13650): from (20000, 20000) both coordinates shrink.
    const glm::vec3 to_hero = drifted({20000.0f, 20000.0f, 100.0f});
    EXPECT_LT(to_hero.x, 0.0f);
    EXPECT_LT(to_hero.y, 0.0f);
    s->hero.reset();
    const glm::vec3 to_origin = drifted({1000.0f, 1000.0f, 100.0f});
    EXPECT_LT(to_origin.x, 0.0f);
    EXPECT_LT(to_origin.y, 0.0f);
}

TEST_F(WorldWiring, TheTickRunsEachMonstersSpecials) {
    auto s = town();
    s->effects.recording.on = true;
    // A swinging monster of the dunmere family lays its weapon trail every tick.
    auto& m = monster(*s, 12, 516);
    m.anim.action = 3;
    m.anim.frame = 5.5f;  // still in the swing after its own update this tick
    s->tick(40.0f);
    const auto blurs = s->effects.recording.of<fxr::Blur>();
    ASSERT_FALSE(blurs.empty());
    for (const auto& b : blurs)
        EXPECT_EQ(b.owner, 12u);
    // A gone monster gets none.
    s->effects.recording.calls.clear();
    s->monsters.at(12).gone = true;
    s->tick(80.0f);
    EXPECT_TRUE(s->effects.recording.of<fxr::Blur>().empty());
}

// How many recorded particles of a type were made at a point.
template <class Calls>
long made_at(const Calls& calls, std::uint32_t type, glm::vec3 at) {
    return std::count_if(calls.begin(), calls.end(),
                         [&](const auto& p) { return p.type == type && p.position == at; });
}

TEST_F(WorldWiring, TheBossesFindTheirTargetsByIdInTheTickAndTheDrawing) {
    auto s = town();
    s->vis.hero_id = 0x77;
    s->effects.recording.on = true;
    // A splash boss with no model of its own holds its pose: the hit frame of its ranged attack.
    monster::MonsterClass c;
    c.model = 518;
    classes.push_back(c);
    monster::Monster splash(classes.back(), 130, 130, nullptr);
    splash.anim.action = 4;
    splash.anim.frame = 6.0f;
    splash.target = RIDER;
    s->monsters.insert_or_assign(13, std::move(splash));

    const auto& rider = s->characters.at(RIDER).walker;
    const auto targets = s->boss_targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.at(13).position, rider.position);
    EXPECT_EQ(targets.at(13).facing, rider.facing);
    // The tick splashes the target where it stands.
    s->tick(40.0f);
    const auto particles = s->effects.recording.of<fxr::Particle>();
    EXPECT_EQ(made_at(particles, 2027, rider.position), 5);
    EXPECT_EQ(made_at(particles, 2377, rider.position), 2);

    // The hero is found by its id, a target out of sight not at all.
    s->monsters.at(13).target = 0x77;
    EXPECT_EQ(s->boss_targets().at(13).position, s->hero->walker.position);
    s->monsters.at(13).target = 0x999;
    EXPECT_TRUE(s->boss_targets().empty());

    // Model 504's joint, drawn late in its swing, runs from its target to itself.
    s->monsters.erase(13);
    auto& caster = monster(*s, 14, 504);
    caster.anim.action = 3;
    caster.anim.frame = 7.0f;
    caster.target = WALKER;
    s->effects.recording.calls.clear();
    s->frame_ticks = 1;
    gfx::Frame f = testkit::blank_frame(640, 480, {0.0f, 0.0f, 0.0f, 1.0f});
    s->draw_pass(f, 1000.0f);
    const auto joints = s->effects.recording.of<fxr::Joint>();
    const glm::vec3 walker = s->characters.at(WALKER).walker.position;
    EXPECT_EQ(std::count_if(joints.begin(), joints.end(),
                            [&](const auto& j) {
                                return j.bitmap == 2065 &&
                                       j.position == walker + glm::vec3(0.0f, 0.0f, 100.0f) &&
                                       j.target == caster.walker.position;
                            }),
              1);
}

TEST_F(WorldWiring, FrameSpecialsRunPerMonsterAndTheDunmereLightIsKept) {
    for (const std::uint32_t map : {0u, 34u}) {
        auto s = town(map);
        s->effects.recording.on = true;
        monster(*s, 5, 499);  // a pellgard of map 34: its glow sprites
        auto& glow = monster(*s, 6, 515);
        glow.light = glm::vec3(0.0f);
        gfx::Frame f = testkit::blank_frame(640, 480, {0.0f, 0.0f, 0.0f, 1.0f});
        const float time = 1000.0f;
        s->draw_pass(f, time);
        const auto sprites = s->effects.recording.of<fxr::Sprite>();
        const auto count = [&](std::uint32_t bitmap) {
            return std::count_if(sprites.begin(), sprites.end(),
                                 [&](const auto& sp) { return sp.bitmap == bitmap; });
        };
        EXPECT_EQ(count(2038), map == 34 ? 8 : 0) << map;
        // Model 515 hands back its pulsing light, written into it after the loop.
        const float w = 0.4f * std::sin(time * 0.05f) + 0.9f;
        EXPECT_EQ(s->monsters.at(6).light, glm::vec3(0.3f * w, 0.5f * w, 0.8f * w));
        std::vector<std::uint16_t> order;
        for (const auto& d : s->drawn)
            order.push_back(d.kind);
        EXPECT_EQ(order, (std::vector<std::uint16_t>{1, 1, 0, 0, 2}));
    }
}

}  // namespace

// A figure's cast of skill 43 is the skill motion the tick shows: once its timer has counted a
// few ticks, the motion's joints gather in front of it and its aim point is set.
TEST_F(WorldWiring, ACastOfSkill43RunsItsSkillMotionInTheTick) {
    auto s = town();
    auto& c = s->characters.at(WALKER);
    const auto joints = [&] {
        return std::count_if(s->effects.joints.begin(), s->effects.joints.end(),
                             [](const auto& j) { return j.alive && j.bitmap == 300; });
    };
    s->tick(40.0f);
    EXPECT_EQ(joints(), 0);
    std::uint32_t rng = 1;
    c.cast(43, false, s->player_models, rng);
    ASSERT_EQ(c.attack_kind, 43);
    for (int t = 0; t < 4; ++t)
        s->tick(80.0f + 40.0f * static_cast<float>(t));
    EXPECT_GT(joints(), 0);
    EXPECT_NE(s->vis.marks_of({scenes::world::select::PLAYER, WALKER}).aim_point, glm::vec3(0.0f));
}
