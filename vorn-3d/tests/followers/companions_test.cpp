// The companions by owner-list scripts: slot keeping, riding, the flyer's flight, loading and
// the ground-quad cull of the drawing.
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/companions.hpp"
#include "followers/motion.hpp"
#include "game_random.hpp"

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

struct Bench {
    Bench() {
        testkit::FakeTextures fake;
        effects = effects::Effects::load(fake, 0);
        effects.recording.on = true;
    }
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
        s.position = glm::vec3(0.0f);
        s.angles = glm::vec3(0.0f);
        s.velocity = glm::vec3(0.0f);
        b.c.tick(b.players, std::vector{hero(7290, k.owner)}, 0, b.effects, b.rng, 0.0f);
        EXPECT_EQ(s.angles.z, k.heading) << k.owner.x << "," << k.owner.y;
    }
    EXPECT_EQ(followers::bearing(0.0f, 5.0f), 180.0f);
    EXPECT_EQ(followers::bearing(-5.0f, 0.0f), 270.0f);
    EXPECT_FLOAT_EQ(followers::bearing(5.0f, 5.0f), 135.0f);
    EXPECT_EQ(followers::turn_toward(350.0f, 5.0f, 20.0f), 5.0f);
    EXPECT_EQ(followers::turn_toward(-10.0f, 90.0f, 20.0f), 10.0f);
}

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
            const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
            offsets.emplace_back((r1 & 15) - 8, (r2 & 15) - 8, (r3 & 15) - 8);
            const auto [made, slot] =
                scratch.create_particle(rng, 1982, at, angles, glm::vec3(0.4f), 1, time, 1.0f);
            ASSERT_TRUE(made);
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
    a = model::Anim{0, 0, 9.9f, 0.0f};
    EXPECT_EQ(followers::advance(a, model, 0.2f, 0), followers::Step::Wrapped);
    EXPECT_NEAR(a.frame, 0.1f, 1e-5f);
}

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
    EXPECT_NE(c.model_of(players, 7290), nullptr);
    EXPECT_EQ(c.model_of(players, 634 + 0x100), nullptr);
    EXPECT_EQ(c.model_of(players, 633), nullptr);
}
