// The companions by owner-list scripts: slot keeping, riding, the flyer's flight, loading and
// the ground-quad cull of the drawing.
#include "base/game_random.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/companions.hpp"
#include "followers/motion.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vorn_3d;
using companions::CompanionOwner;
using companions::Companions;

namespace {

// The tag and id keep their defaults, which the tests read back as owner_tag 0, the hero. The
// facing of 90 is what later checks expect in angles.z.
CompanionOwner hero(std::int32_t code, glm::vec3 at = {1000.0f, 2000.0f, 50.0f}) {
    CompanionOwner o;
    o.code = code;
    o.position = at;
    o.facing = 90.0f;
    return o;
}

CompanionOwner other(std::uint16_t id, std::int32_t code) {
    CompanionOwner o = hero(code);
    o.tag = 1;
    o.id = id;
    return o;
}

// A fresh Bench has no companions and the seed at 1. The draws are then the same on every run, and
// a test can copy rng and work out beforehand what the code will draw.
struct Bench {
    Bench() {
        testkit::FakeTextures fake;
        effects = effects::Effects::load(fake, 0);
        // Switched on after the load, because the assignment replaces the whole store and its
        // recording with it.
        effects.recording.on = true;
    }
    // One game step: follow hands out and frees slots, then tick moves what is in them. Tests that
    // need a running clock or different lists for the two call them directly.
    void step(const std::vector<CompanionOwner>& owners, std::uint8_t map = 0) {
        c.follow(owners, map, rng);
        c.tick(players, owners, map, effects, rng, 0.0f);
    }
    Companions c;
    character::PlayerModels players;
    effects::Effects effects;
    std::uint32_t rng = 1;
};

model::Model one_box() {
    testkit::ModelBuilder b("Flyer");
    b.action(2);
    b.bone(-1);
    const auto m = b.mesh("f.jpg", 0);
    b.box(m, {-10, -10, 0}, {10, 10, 20});
    testkit::TextureSlots slots;
    return model::Model::with_textures(b.build(), slots, "", 1, 0);
}

}  // namespace

// Placing and fading are separate steps: follow fills the slot with alpha 0, and the first tick
// takes a mount straight to 1 outside a safe zone, while inside one it stays at 0.
TEST(Companions, HeroMountFadesInOutsideASafeZoneOnly) {
    for (const bool safe : {false, true}) {
        Bench b;
        auto owner = hero(7292);
        owner.safe = safe;
        b.c.follow(std::vector{owner}, 0, b.rng);
        const auto& s = b.c.slots[0];
        EXPECT_EQ(s.kind, 216);
        EXPECT_EQ(s.alpha, 0.0f);
        EXPECT_EQ(s.position, owner.position);
        EXPECT_EQ(s.owner_tag, 0);
        EXPECT_EQ(b.rng, 1u);  // only the flyer draws when placed
        b.c.tick(b.players, std::vector{owner}, 0, b.effects, b.rng, 0.0f);
        EXPECT_EQ(b.c.slots[0].alpha, safe ? 0.0f : 1.0f);
    }
}

// A slot belongs to an owner together with his code. When the hero's code goes from 7292 to 7294,
// slot 0 is freed and filled again with kind 209, and the other player's slot 1 is left as it was.
TEST(Companions, SwappingThePetFreesAndFillsInOneFollow) {
    Bench b;
    b.step({hero(7292), other(7, 7293)});
    ASSERT_EQ(b.c.slots[1].kind, 301);
    b.c.follow(std::vector{hero(7294), other(7, 7293)}, 0, b.rng);
    EXPECT_EQ(b.c.slots[0].kind, 209);
    EXPECT_EQ(b.c.slots[0].owner_tag, 0);
    EXPECT_EQ(b.c.slots[1].kind, 301);
    // The other player drops his pet: only his slot goes; one who leaves the list is freed by
    // the tick.
    b.c.follow(std::vector{hero(7294), other(7, -1)}, 0, b.rng);
    EXPECT_TRUE(b.c.slots[1].free());
    // Player 8 takes the slot that 7 gave up. The tick below gets a list without him and no follow
    // first, so tick has to free his slot by itself.
    b.step({hero(7294), other(8, 7292)});
    EXPECT_EQ(b.c.slots[1].owner_id, 8);
    b.c.tick(b.players, std::vector{hero(7294)}, 0, b.effects, b.rng, 0.0f);
    EXPECT_TRUE(b.c.slots[1].free());
    EXPECT_FALSE(b.c.slots[0].free());
    // An empty list frees everything.
    b.c.follow({}, 0, b.rng);
    for (const auto& s : b.c.slots)
        EXPECT_TRUE(s.free());
}

TEST(Companions, NoneAssignedOnTheCragMapsAndTenAtMost) {
    Bench b;
    b.step({hero(7292)}, 20);
    EXPECT_TRUE(b.c.slots[0].free());
    b.step({hero(7292)}, 0);
    b.c.follow(std::vector{hero(7293)}, 20, b.rng);  // dropped there: released, none new
    for (const auto& s : b.c.slots)
        EXPECT_TRUE(s.free());

    // Thirteen owners for ten slots. They are served in list order, the hero in slot 0 and player
    // n in slot n, so slot 9 goes to player 9 and players 10 to 12 are left out.
    std::vector<CompanionOwner> crowd{hero(7292)};
    for (std::uint16_t id = 1; id <= 12; ++id)
        crowd.push_back(other(id, 7293));
    b.c.follow(crowd, 0, b.rng);
    EXPECT_EQ(b.c.slots[9].owner_id, 9);  // the owners late in the list get none
}

TEST(Companions, SecondMountStandsLowerOffTheHighMaps) {
    struct Case {
        std::uint8_t map;
        float below;
    };
    for (const Case k : {Case{10, 10.0f}, Case{8, 10.0f}, Case{39, 10.0f}, Case{0, 30.0f}}) {
        Bench b;
        b.step({hero(7293)}, k.map);
        EXPECT_EQ(b.c.slots[0].position.z, 50.0f - k.below) << int(k.map);
        EXPECT_EQ(b.c.slots[0].angles.z, 90.0f);
    }
    // Riding actions: walking 2 (3 on the high maps for the second mount), 64 → 6 or 7.
    Bench b;
    auto walker = hero(7293);
    walker.action = 20;
    b.step({walker}, 10);
    EXPECT_EQ(b.c.slots[0].anim.action, 3u);
    EXPECT_EQ(b.c.slots[0].speed, 0.34f);
    walker.action = 64;
    b.step({walker}, 0);
    EXPECT_EQ(b.c.slots[0].anim.action, 6u);
    walker.action = 40;
    b.step({walker}, 0);
    EXPECT_EQ(b.c.slots[0].anim.action, 4u);
}

// The flyer turns by at most 20 degrees in a tick, the shorter way round. From heading 0, an owner
// on +x has bearing 90 and gives 20; one on −x has bearing 270 and gives −20, kept as 340. An
// owner on +y is at 180, where both ways are equal, and the turn goes down to 340.
TEST(Companions, FlyerTurnsTwentyDegreesTowardItsOwner) {
    struct Case {
        glm::vec3 owner;
        float heading;
    };
    for (const Case k : {Case{{200, 0, 0}, 20.0f}, Case{{0, 200, 0}, 340.0f},
                         Case{{-200, 0, 0}, 340.0f}, Case{{0, -200, 0}, 0.0f}}) {
        Bench b;
        b.c.follow(std::vector{hero(7290)}, 0, b.rng);
        auto& s = b.c.slots[0];
        // Placing the flyer draws random numbers, so its place, heading and velocity are set to
        // zero here to give the tick a known start.
        s.position = glm::vec3(0.0f);
        s.angles = glm::vec3(0.0f);
        s.velocity = glm::vec3(0.0f);
        b.c.tick(b.players, std::vector{hero(7290, k.owner)}, 0, b.effects, b.rng, 0.0f);
        EXPECT_EQ(s.angles.z, k.heading) << k.owner.x << "," << k.owner.y;
    }
    EXPECT_EQ(followers::bearing(0.0f, 5.0f), 180.0f);
    EXPECT_EQ(followers::bearing(-5.0f, 0.0f), 270.0f);
    EXPECT_FLOAT_EQ(followers::bearing(5.0f, 5.0f), 135.0f);
    // Across 360 the gap is 15 degrees, less than the step of 20, so the result is the target
    // itself. Below, −10 counts as 350, and 20 more passes 360 and ends at 10.
    EXPECT_EQ(followers::turn_toward(350.0f, 5.0f, 20.0f), 5.0f);
    EXPECT_EQ(followers::turn_toward(-10.0f, 90.0f, 20.0f), 10.0f);
}

// The flyer starts 1000 below its owner, far under its band, so its upward velocity grows by 1.5 a
// tick. The test also predicts each tick's four sparkles by running the same draws on a copy of
// the seed.
TEST(Companions, FlyerClimbsBackIntoItsBand) {
    Bench b;
    b.c.follow(std::vector{hero(7290)}, 0, b.rng);
    auto& s = b.c.slots[0];
    const auto owner = hero(7290, {0, 0, 1000});
    s.position = {50, 0, 0};
    s.velocity = {0, -1, 0};
    // A second effects store only tells how many draws a sparkle's own creation takes.
    testkit::FakeTextures fake;
    auto scratch = effects::Effects::load(fake, 0);
    // Counts the ticks in which the climb was checked; a new step drawn in the first tick would
    // otherwise end the loop with nothing shown.
    int grown = 0;
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 before = s.velocity;
        const glm::vec3 at = s.position;
        const glm::vec3 angles = s.angles;
        const float time = 40.0f * static_cast<float>(i + 1);
        // Each sparkle draws its three offsets, then its creation draws what it needs.
        std::uint32_t rng = b.rng;
        std::vector<glm::vec3> offsets;
        for (int k = 0; k < 4; ++k) {
            // Three separate values, since the initializers of one declaration run from left to
            // right while C++ leaves the order of function arguments open. The mask and the 8 give
            // offsets from −8 to 7.
            const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
            offsets.emplace_back((r1 & 15) - 8, (r2 & 15) - 8, (r3 & 15) - 8);
            const auto [made, slot] =
                scratch.create_particle(rng, 1982, at, angles, glm::vec3(0.4f), 1, time, 1.0f);
            ASSERT_TRUE(made);
            // Given back at once, so that up to 80 trial sparkles do not pile up in the scratch
            // store.
            scratch.particles[slot].live = 0;
        }
        b.effects.recording.calls.clear();
        b.c.tick(b.players, std::vector{owner}, 0, b.effects, b.rng, time);
        const auto sparkles = b.effects.recording.of<effects::recording::Particle>();
        ASSERT_EQ(sparkles.size(), 4u) << "tick " << i;
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(sparkles[k], (effects::recording::Particle{1982, at + offsets[k], angles,
                                                                 glm::vec3(0.4f), 1, time, 1.0f}))
                << "tick " << i << " sparkle " << k;
        if (s.velocity.y != before.y)
            break;  // a new step was drawn: the band test then starts from it
        EXPECT_EQ(s.velocity.z, before.z + 1.5f);
        ++grown;
    }
    EXPECT_GE(grown, 1);
    EXPECT_EQ(b.c.saved_velocity[0], s.velocity);
}

// The speed is added to the frame and the sum compared with the action's length. Action 0 has 10
// keys less a trim of 1, so 8.7 + 0.5 = 9.2 passes 9 and wraps to 0.2; prior_frame keeps the whole
// frame it left, 8.
TEST(FollowerAnimation, HoldStopsAndLoopsWrapBeforeTheTrim) {
    bmd::Bmd model;
    model.actions.resize(3);
    model.actions[0].key_count = 10;
    model.actions[0].end_trim = 1;
    model.actions[1].key_count = 10;
    model.actions[1].hold = 1;
    model.actions[2].key_count = 1;
    model::Anim a;
    a.frame = 8.7f;
    EXPECT_EQ(followers::advance(a, model, 0.5f, 0), followers::Step::Wrapped);
    EXPECT_NEAR(a.frame, 0.2f, 1e-5f);
    EXPECT_EQ(a.prior_frame, 8.0f);

    // A holding action does not wrap: 9.8 + 0.5 = 10.3 passes its 10 keys, so the frame stays just
    // short of the end, at 9.99, and the result tells the caller that it stopped.
    a = model::Anim{1, 0, 9.8f, 0.0f};
    EXPECT_EQ(followers::advance(a, model, 0.5f, 0), followers::Step::Stopped);
    EXPECT_FLOAT_EQ(a.frame, 9.99f);
    a = model::Anim{2, 0, 0.5f, 0.0f};
    EXPECT_EQ(followers::advance(a, model, 0.5f, 0), followers::Step::Moved);
    EXPECT_EQ(a.frame, 0.5f);  // fewer than two keys: no step
    // Map 39, action 7 wraps one frame earlier; a trim of the whole action loops the action.
    model.actions.resize(8);
    model.actions[7].key_count = 10;
    a = model::Anim{7, 0, 8.95f, 0.0f};
    EXPECT_EQ(followers::advance(a, model, 0.1f, 39), followers::Step::Wrapped);
    model.actions[0].end_trim = 12;
    // A trim of 12 would leave 10 keys with a length below zero, so the trim is dropped and the
    // loop runs over all 10: 9.9 + 0.2 = 10.1 wraps to 0.1.
    a = model::Anim{0, 0, 9.9f, 0.0f};
    EXPECT_EQ(followers::advance(a, model, 0.2f, 0), followers::Step::Wrapped);
    EXPECT_NEAR(a.frame, 0.1f, 1e-5f);
}

// The quad spans cells 10 to 20, a cell being 100 units, and the flyer is put beyond the edge y =
// 20. That edge is 10 long, so at y = 21.9 the edge value is −19 and the flyer is drawn, while at
// 22 it is −20 and the flyer is culled. The cull therefore leaves a margin around the quad.
TEST(CompanionsRender, NothingOutsideTheGroundQuad) {
    Bench b;
    b.players.items[{13, 0}] = one_box();
    terrain::Frustum2D frustum;
    frustum.quad_x = {10, 10, 20, 20};
    frustum.quad_y = {10, 20, 20, 10};
    model::Posed posed;
    for (const float y : {21.9f, 22.0f}) {
        b.c.follow(std::vector{hero(7290)}, 0, b.rng);
        auto& s = b.c.slots[0];
        s.position = {1500.0f, y * 100.0f, 0.0f};
        s.alpha = 1.0f;
        auto frame = testkit::blank_frame(16, 16);
        // Taken after follow, so the draws made by placing the flyer are not counted as draws of
        // render.
        const std::uint32_t before = b.rng;
        b.c.render(b.players, posed, frame, nullptr, frustum, b.effects, b.rng, 1.0f);
        const auto sprites = b.effects.recording.of<effects::recording::Sprite>();
        if (y < 22.0f) {
            EXPECT_FALSE(testkit::commands(frame).empty());
            ASSERT_EQ(sprites.size(), 1u);
            std::uint32_t probe = before;
            const std::int32_t r = draw(probe);
            EXPECT_EQ(b.rng, probe);
            EXPECT_EQ(sprites[0].bitmap, 1957u);
            EXPECT_EQ(sprites[0].colour,
                      glm::vec3(0.5f, 0.8f, 0.6f) * static_cast<float>(r % 30 + 70) * 0.01f);
        } else {
            EXPECT_TRUE(testkit::commands(frame).empty());  // edge value −20
            EXPECT_EQ(sprites.size(), 1u);                  // no new flare
            EXPECT_EQ(b.rng, before);
        }
        b.effects.sprites.assign(b.effects.sprites.size(), {});
    }
}

// A failed load leaves an empty entry under its kind. The second load_models meets that entry and
// logs no second line, and model_of answers null for it.
TEST(CompanionsLoad, FailureLoggedOnceAndSteedHead) {
    testkit::TempDir dir;
    testkit::ModelBuilder mb("Steed");
    mb.action(2);
    mb.bone(-1);
    testkit::write_file(dir / "Skill/AshenSteed.bmd", mb.file());
    testkit::write_file(dir / "Skill/Rider01.bmd", std::string_view("not a model"));
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    testkit::TextureSlots slots;
    Companions c;
    character::Character figure(0, 10, 10, 1, 0, nullptr);
    testkit::LogCapture log;
    figure.gear[character::gear::PET] = character::gear::Worn{13, 2};
    c.load_models(*data, slots, figure);
    c.load_models(*data, slots, figure);
    const auto lines = log.lines_of("vorn_3d::companions");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find("Rider01.bmd"), std::string::npos);
    ASSERT_TRUE(c.models.contains(216));
    EXPECT_FALSE(c.models.at(216));
    character::PlayerModels players;
    EXPECT_EQ(c.model_of(players, 216), nullptr);

    figure.gear[character::gear::PET] = character::gear::Worn{13, 4};
    c.load_models(*data, slots, figure);
    ASSERT_NE(c.model_of(players, 209), nullptr);
    EXPECT_EQ(c.model_of(players, 209)->head_bone, 7);
    figure.gear[character::gear::PET] = character::gear::Worn{13, 1};  // no ridden companion
    c.load_models(*data, slots, figure);
    EXPECT_EQ(c.models.size(), 2u);
    // Item models by model id: bit 8 of the code set, or out of range, gives none.
    players.items[{13, 0}] = one_box();
    // 7290 − 634 = 6656 = 13 × 512, which leads to item {13, 0}, so this model comes from the
    // player models and needs no entry in c.models.
    EXPECT_NE(c.model_of(players, 7290), nullptr);
    EXPECT_EQ(c.model_of(players, 634 + 0x100), nullptr);
    EXPECT_EQ(c.model_of(players, 633), nullptr);
}

namespace {

// A steed of 28 bones and 7 actions of 10 keys; bone 27 stands at (1, 2, 3) in every pose.
model::Model steed_model() {
    testkit::ModelBuilder b("Steed");
    // Each bone is a root, so bone 27 stands where its own keys put it, with no parent's pose
    // added. It takes 28 bones for that index to exist.
    for (int i = 0; i < 28; ++i)
        b.bone(-1);
    for (int a = 0; a < 7; ++a) {
        b.action(10);
        for (int k = 0; k < 10; ++k)
            b.key(27, static_cast<std::size_t>(a), static_cast<std::size_t>(k), {1, 2, 3});
    }
    testkit::TextureSlots slots;
    return model::Model::with_textures(b.build(), slots, "", 1, 0);
}

}  // namespace

TEST(CompanionsSteed, GaitAndSpeedFollowTheRidersAction) {
    struct Case {
        std::uint32_t owner, action;
        float speed;
    };
    const Case cases[] = {
        {75, 1, 0.34f}, {83, 3, 0.34f}, {84, 5, 1.0f}, {85, 6, 1.0f}, {78, 2, 0.34f},
        {80, 2, 0.34f}, {82, 2, 0.34f}, {77, 0, 0.3f}, {86, 0, 0.3f}, {20, 0, 0.3f},
    };
    for (const Case& k : cases) {
        Bench b;
        // Put in directly, so no file is read. With 10 keys to an action, a single step of at most
        // 1.0 cannot wrap, and the frame after one tick equals the speed.
        b.c.models[209] = steed_model();
        auto owner = hero(7294);
        owner.action = k.owner;
        owner.head = {12.0f, -5.0f};
        b.step({owner});
        const auto& s = b.c.slots[0];
        EXPECT_EQ(s.anim.action, k.action) << k.owner;
        EXPECT_EQ(s.speed, k.speed) << k.owner;
        EXPECT_FLOAT_EQ(s.anim.frame, k.speed) << k.owner;  // one step from frame 0
        EXPECT_EQ(s.head, owner.head);
        EXPECT_EQ(s.position, owner.position);
        EXPECT_EQ(s.angles, glm::vec3(0.0f, 0.0f, 90.0f));
        EXPECT_FLOAT_EQ(s.alpha, 0.1f);  // it fades in, unlike the mounts
    }
    // In a safe zone it vanishes and keeps its gait.
    Bench b;
    auto owner = hero(7294);
    owner.action = 84;
    b.step({owner});
    owner.safe = true;
    owner.action = 83;
    b.step({owner});
    EXPECT_EQ(b.c.slots[0].alpha, 0.0f);
    EXPECT_EQ(b.c.slots[0].anim.action, 5u);
}

// With the rider's action at 84 the steed throws a particle when a draw divides by 3. The map
// picks the bitmap, and a tick without a particle still costs that one draw.
TEST(CompanionsSteed, ParticleAtBoneTwentySevenByMap) {
    for (const auto& [map, bitmap] :
         {std::pair{std::uint8_t{7}, 2048u}, std::pair{std::uint8_t{0}, 2027u},
          std::pair{std::uint8_t{2}, 2027u}}) {
        Bench b;
        b.c.models[209] = steed_model();
        auto owner = hero(7294);
        owner.action = 84;
        owner.facing = 180.0f;
        b.c.follow(std::vector{owner}, map, b.rng);
        int made = 0;
        for (int i = 1; i <= 15; ++i) {
            const float time = 40.0f * static_cast<float>(i);
            std::uint32_t probe = b.rng;
            const bool expected = draw(probe) % 3 == 0;
            b.effects.recording.calls.clear();
            b.c.tick(b.players, std::vector{owner}, map, b.effects, b.rng, time);
            const auto made_now = b.effects.recording.of<effects::recording::Particle>();
            ASSERT_EQ(made_now.size(), expected ? 1u : 0u) << int(map) << " tick " << i;
            if (!expected) {
                // Compared just for ticks without a particle, because creating one may take
                // further draws that the probe does not follow.
                EXPECT_EQ(b.rng, probe);
                continue;
            }
            ++made;
            const auto& p = made_now[0];
            EXPECT_EQ(p.type, bitmap);
            // (50, −4, 0) on bone 27 at (1, 2, 3), the steed turned by 180 degrees.
            const glm::vec3 want = owner.position + glm::vec3(-51.0f, 2.0f, 3.0f);
            // The offset and the bone add up to (51, −2, 3), and the half turn about z negates x
            // and y. Turning by an angle rounds, hence a tolerance instead of an exact match.
            EXPECT_NEAR(p.position.x, want.x, 1e-3f);
            EXPECT_NEAR(p.position.y, want.y, 1e-3f);
            EXPECT_NEAR(p.position.z, want.z, 1e-3f);
            EXPECT_EQ(p.angles, glm::vec3(0.0f, 0.0f, 180.0f));
            EXPECT_EQ(p.colour, glm::vec3(3.0f));
            EXPECT_EQ(p.kind, 0u);
            EXPECT_EQ(p.clock, time);
            EXPECT_EQ(p.scale, 1.0f);
        }
        EXPECT_GE(made, 1) << int(map);
    }
}

// Dust needs a rider's action that raises it and a map that has it. Where the first draw is made
// but the bitmap is 0, the map stops the dust after the draw; where draws is false, the seed must
// not move at all. No model is given, so dust must not depend on one.
TEST(Companions, HoofDustByMapAndGait) {
    struct Case {
        std::int32_t code;
        std::uint32_t owner;
        std::uint8_t map;
        std::uint32_t bitmap;  // 0: no dust
        bool draws;            // the dust's first draw is made
    };
    const Case cases[] = {
        {7292, 20, 2, 2027, true},  {7292, 20, 0, 2028, true},  {7293, 70, 7, 2028, true},
        {7292, 71, 8, 2028, true},  {7293, 13, 2, 2027, true},  {7292, 33, 0, 2028, true},
        {7293, 13, 10, 0, true},    {7292, 33, 39, 0, true},    {7292, 34, 0, 0, false},
        {7292, 12, 0, 0, false},    {7294, 75, 2, 2027, true},  {7294, 75, 0, 2028, true},
        {7294, 75, 7, 2028, true},  {7294, 75, 10, 0, false},   {7294, 75, 39, 0, false},
        {7294, 75, 24, 0, true},    {7294, 75, 36, 0, true},
    };
    for (const Case& k : cases) {
        Bench b;
        auto owner = hero(k.code);
        owner.action = k.owner;
        b.c.follow(std::vector{owner}, k.map, b.rng);
        const bool high = k.map == 8 || k.map == 10 || k.map == 39;
        const float below = k.code == 7293 ? (high ? 10.0f : 30.0f) : 0.0f;
        const glm::vec3 at = owner.position - glm::vec3(0.0f, 0.0f, below);
        int made = 0;
        for (int i = 1; i <= 16; ++i) {
            const float time = 40.0f * static_cast<float>(i);
            std::uint32_t probe = b.rng;
            std::optional<effects::recording::Particle> want;
            // The order of the conditions matters: draws is tested first so that the probe stays
            // put where no draw is due, and the bitmap last so that the draw is counted even when
            // no dust follows.
            if (k.draws && draw(probe) % 2 == 0 && k.bitmap != 0) {
                const std::int32_t r1 = draw(probe), r2 = draw(probe), r3 = draw(probe);
                want = effects::recording::Particle{
                    k.bitmap,
                    at + glm::vec3((r1 & 63) - 32, (r2 & 63) - 32, (r3 & 31) - 16),
                    glm::vec3(0.0f, 0.0f, 90.0f),
                    glm::vec3(1.0f),
                    0,
                    time,
                    1.0f};
            }
            b.effects.recording.calls.clear();
            b.c.tick(b.players, std::vector{owner}, k.map, b.effects, b.rng, time);
            const auto dust = b.effects.recording.of<effects::recording::Particle>();
            const auto what = [&] {
                return std::to_string(k.code) + " action " + std::to_string(k.owner) + " map " +
                       std::to_string(k.map) + " tick " + std::to_string(i);
            };
            if (!want) {
                EXPECT_TRUE(dust.empty()) << what();
                EXPECT_EQ(b.rng, probe) << what();
                continue;
            }
            ASSERT_EQ(dust.size(), 1u) << what();
            EXPECT_EQ(dust[0], *want) << what();
            ++made;
        }
        if (k.bitmap != 0) {
            EXPECT_GE(made, 1) << k.code << " map " << int(k.map);
        }
    }
}
