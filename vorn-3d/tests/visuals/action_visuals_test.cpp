// The tick's action visuals and landed attacks over spy pools.

#include "scenes/world/action_visuals.hpp"
#include "scenes/world/owners.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vis_test;
using namespace vorn_3d::scenes::world::visuals;

// Key of player 5 in marks and pending_casts; it must match the id given to add_character, or the
// visuals look up an entry the test never filled.
const select::Target P5{select::PLAYER, 5};

// The stage and the list of figures are rebuilt on each call, so a test can change a timer or an
// action between calls and the next tick sees it.
void visuals_tick(Fixture& f) {
    auto s = f.stage();
    const auto who = who_list(s);
    action_visuals(s, who, 0.0f);
}

// Each hit reads as actor kind, actor id and skill: {1, 5, 24} is player 5 landing skill 24, and
// kind 2 is the hero. The aimed actor is not part of it; that comes from pending_casts.
void land(Fixture& f, std::vector<LandedHit> hits) {
    auto s = f.stage();
    landed_attacks(s, hits, 0.0f);
}

TEST(ActionVisuals, SkillMotion43ByPhase) {
    struct Row {
        std::uint8_t phase;
        std::size_t joints;
        bool aim;
        std::size_t effects;
        float distance;
    };
    // Phase 7 shows aim, joints and effects together; phase 12 keeps only the two effects, now 140
    // units out instead of 90. Phases 1 and 5 make no effects, so their distance of 0 is never
    // compared.
    const Row rows[] = {{1, 0, true, 0, 0}, {5, 3, true, 0, 0}, {7, 3, true, 2, 90},
                        {12, 0, false, 2, 140}};
    for (const Row& r : rows) {
        Fixture f;
        f.with_skeleton();
        auto& c = f.add_character(5, 20, 20);
        c.anim = {};
        auto& marks = f.vis.marks[P5];
        c.attack_kind = 43;
        c.hit_timer = r.phase;
        visuals_tick(f);
        SCOPED_TRACE(int(r.phase));
        EXPECT_EQ(f.joints().size(), r.joints);
        EXPECT_EQ(f.creates().size(), r.effects);
        // The aim point starts at zero, so a non-zero value shows that the tick wrote it; phase 12
        // has to leave it alone.
        EXPECT_EQ(marks.aim_point != glm::vec3{0.0f}, r.aim);
        auto s = f.stage();
        const auto h = hand_point(s, c);
        ASSERT_TRUE(h);
        if (r.aim) {
            EXPECT_NEAR(marks.aim_point.y, h->y - 300.0f, 1e-3f);  // facing 0 looks to −y
        }
        for (const auto& made : f.creates()) {
            EXPECT_EQ(made.made.kind, 2170);
            EXPECT_NEAR(made.made.position.y, h->y - r.distance, 1e-3f);
            EXPECT_EQ(made.made.actor, std::optional<std::uint16_t>(5));
        }
    }
}

TEST(ActionVisuals, SkillMotion56OnlyInAction141) {
    Fixture f;
    auto& c = f.add_character(5, 20, 20);
    c.attack_kind = 56;
    c.hit_timer = 1;
    c.anim.action = 140;
    visuals_tick(f);
    EXPECT_TRUE(f.creates().empty());
    c.anim.action = 141;
    // Two ticks at action 141 add up to ten effects, since the tick at 140 left none. Entries 0
    // and 4 are the ends of a fan from −40 to 40 degrees.
    visuals_tick(f);
    visuals_tick(f);
    ASSERT_EQ(f.creates().size(), 10u);
    EXPECT_EQ(f.creates()[0].made.kind, 224);
    EXPECT_EQ(f.creates()[0].made.angles.z, -40.0f);
    EXPECT_EQ(f.creates()[4].made.angles.z, 40.0f);
}

TEST(LandedAttacks, PlainHitsAndTheirClips) {
    Fixture f;
    f.add_hero(3, 10, 10);
    land(f, {{1, 77, 0}});  // a player that left still sounds
    ASSERT_EQ(f.sounds.size(), 1u);
    EXPECT_GE(f.sounds[0], 70);
    f.clear();
    land(f, {{2, 3, 0}});  // the hero without an aimed actor: none
    EXPECT_TRUE(f.sounds.empty());
    f.add_monster(8, 10, 12, 12);
    // The high half of the word is the aimed actor's id: 8u << 16 = 524288 names monster 8. Only
    // with such an entry does the hero's hit below make a sound.
    f.vis.pending_casts[{select::HERO, 0}] = 8u << 16;
    land(f, {{0xFFFF, 0, 0}, {2, 3, 0}});  // the end mark stops the list
    EXPECT_TRUE(f.sounds.empty());
    land(f, {{2, 3, 0}});
    EXPECT_EQ(f.sounds.size(), 1u);
}

TEST(LandedAttacks, Skill24FiresArrowsTwiceBeforeTheHit) {
    Fixture f;
    f.add_character(5, 20, 20);
    f.add_monster(8, 10, 22, 22);
    f.vis.pending_casts[P5] = 8u << 16;
    land(f, {{1, 5, 24}});
    const auto arrows = f.mfx.recording.of<rec::Arrows>();
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_TRUE(arrows[0].several);
    EXPECT_FALSE(arrows[1].several);
    EXPECT_EQ(arrows[0].shot.actor, std::optional<std::uint16_t>(5));
}

TEST(LandedAttacks, SilentSkillsPlayNoHitClip) {
    for (std::uint8_t skill : {29, 30}) {
        Fixture f;
        f.add_character(5, 20, 20);
        f.add_monster(8, 10, 22, 22);
        f.vis.pending_casts[P5] = 8u << 16;
        land(f, {{1, 5, skill}});
        const bool clip = std::any_of(f.sounds.begin(), f.sounds.end(),
                                      [](std::uint16_t c) { return c >= 70 && c <= 73; });
        EXPECT_EQ(clip, skill == 29) << int(skill);
    }
}

TEST(LandedAttacks, Skill61RingSizeByTheAimedMonster) {
    struct Row {
        std::optional<std::uint16_t> model;
        std::uint16_t kind;
        float size;
    };
    // The model sets the size only for an aimed monster of kind 0. A player and a monster of kind
    // 1 both get 120, although model 450 gives 150 with kind 0.
    const Row rows[] = {{464, 0, 300}, {450, 0, 150}, {std::nullopt, 0, 120}, {450, 1, 120},
                        {405, 0, 80}};
    for (const Row& r : rows) {
        Fixture f;
        f.with_skeleton();
        f.add_character(5, 20, 20).anim = {};
        std::uint16_t aimed = 9;
        if (r.model) {
            f.add_monster(8, 10, 22, 22, *r.model, r.kind);
            aimed = 8;
        } else {
            f.add_character(9, 22, 22);
        }
        f.vis.pending_casts[P5] = std::uint32_t{aimed} << 16;
        land(f, {{1, 5, 61}});
        std::vector<rec::Create> rings;
        for (const auto& c : f.creates())
            if (c.made.kind == 307)
                rings.push_back(c);
        ASSERT_EQ(rings.size(), 3u);
        EXPECT_EQ(rings[0].made.light.z, r.size);
        // The second ring is half the first: 300 gives 150, 80 gives 40. The rings belong to the
        // aimed actor, not to attacker 5.
        EXPECT_EQ(rings[1].made.light.z, r.size / 2);
        EXPECT_EQ(rings[0].made.actor, std::optional<std::uint16_t>(aimed));
    }
}

TEST(ArrowVolley, Skill46MakesOnlyTheArrows) {
    Fixture f;
    f.with_skeleton();
    auto& c = f.add_character(5, 20, 20);
    c.gear[vorn_3d::character::gear::RIGHT] = vorn_3d::character::gear::Worn{4, 19};
    auto s = f.stage();
    arrow_volley(s, 1, 5, false, 46, 0.0f);
    EXPECT_EQ(f.mfx.recording.of<rec::Arrows>().size(), 1u);
    EXPECT_TRUE(f.particles().empty());
    EXPECT_TRUE(f.sounds.empty());
    // Any other skill with the crossbow (4, 19) sparks at the hand.
    arrow_volley(s, 1, 5, false, 7, 0.0f);
    // Nothing is cleared between the calls, but the first added no particles, so all 15 come from
    // this one. The final arrow count of 2 is one from each of the first two calls.
    EXPECT_EQ(f.particles().size(), 15u);
    arrow_volley(s, 0, 5, false, 7, 0.0f);  // kind 0: nothing
    EXPECT_EQ(f.mfx.recording.of<rec::Arrows>().size(), 2u);
}

TEST(ChargeSparks, ParticlesPerPointAndThreeJoints) {
    Fixture f;
    f.with_skeleton();
    auto& c = f.add_character(5, 20, 20);
    c.anim = {};
    auto s = f.stage();
    const auto points = charge_points(s, c);
    EXPECT_EQ(points.size(), 20u);
    charge_sparks(f.fx, f.rng, c, 2, false, 5, points, 0.0f);
    // Three particles for each of the 20 points.
    EXPECT_EQ(f.particles().size(), 60u);
    const auto j = f.joints();
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0].owner, effects::joints::Owner::none());
    EXPECT_EQ(j[0].target, c.walker.position);
}

TEST(BonePointers, FullListFreesTheShortestLifeThenFillsIt) {
    Fixture f;
    // With every life at 7 the tie goes to index 0. Bitmap 1 marks the old entries, so the 1 still
    // found at index 1 shows that its neighbour was spared.
    for (std::size_t i = 0; i < f.fx.pointers.size(); ++i) {
        f.fx.pointers[i].live = 1;
        f.fx.pointers[i].life = 7;
        f.fx.pointers[i].bitmap = 1;
    }
    PointerSource src;
    src.has_bone = true;
    src.bone = math::Mat34{};
    EXPECT_FALSE(bone_pointers(src, f.rng, f.fx, f.mfx, nullptr));
    EXPECT_EQ(f.fx.pointers[0].bitmap, 2012u);
    EXPECT_EQ(f.fx.pointers[0].live, 1);
    EXPECT_GE(f.fx.pointers[0].life, 50);
    EXPECT_EQ(f.fx.pointers[1].bitmap, 1u);
    // The result does not tell whether a pointer was placed: the call above placed one and
    // answered false. Kind 418 answers true, but not once the bone is missing.
    src.kind = 418;
    EXPECT_TRUE(bone_pointers(src, f.rng, f.fx, f.mfx, nullptr));
    EXPECT_EQ(f.creates().size(), 10u);
    src.has_bone = false;
    EXPECT_FALSE(bone_pointers(src, f.rng, f.fx, f.mfx, nullptr));
}

TEST(BonePointers, SourcesOfFiguresAndMonsters) {
    Fixture f;
    auto& m = f.add_monster(8, 10, 20, 20);
    auto s = f.stage();
    auto p = pointer_source(s, m, 40);
    EXPECT_TRUE(p.has_bone);
    EXPECT_EQ(p.kind, MONSTER_MODEL);
    EXPECT_NEAR(p.bone[2][3], 80.0f, 1e-3f);  // bone 40 of the chain
    // Valid bones are 0 to 63, so −1 and 64 are the nearest indexes outside on either side.
    EXPECT_FALSE(pointer_source(s, m, -1).has_bone);
    EXPECT_FALSE(pointer_source(s, m, 64).has_bone);
    auto& c = f.add_character(5, 20, 20);
    EXPECT_FALSE(pointer_source(s, c, 3).has_bone);  // no skeleton
    f.with_skeleton();
    c.anim = {};
    p = pointer_source(s, c, 3);
    EXPECT_TRUE(p.has_bone);
    EXPECT_EQ(p.kind, 626);
}

}  // namespace
