// The ravens with a fake lookup: keeping one per owner, the attack states, the dive's length,
// the drawing by grade and the strike.
#include "base/game_random.hpp"
#include "character/character.hpp"
#include "effects/effects.hpp"
#include "followers/raven.hpp"
#include "model_effects/model_effects.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <vector>

using namespace vorn_3d;
using raven::RavenOwner;
using raven::Ravens;

namespace {

RavenOwner hero(glm::vec3 at = {1234.0f, 5678.0f, 40.0f}) {
    RavenOwner o;
    o.position = at;
    return o;
}

// Finds the ids it was given.
struct FakeLookup final : raven::Lookup {
    std::map<std::uint16_t, glm::vec3> at;
    std::optional<glm::vec3> find(std::uint16_t id) const override {
        const auto f = at.find(id);
        return f == at.end() ? std::nullopt : std::optional(f->second);
    }
};

// The quad covers cells 0 to 100, so a raven near (5000, 5000) is in view. Until give_model runs
// there is no raven model, and the tests of flight and ownership do without one.
struct Bench {
    Bench() {
        testkit::FakeTextures fake;
        effects = effects::Effects::load(fake, 0);
        effects.recording.on = true;
        made.recording.on = true;
        frustum.quad_x = {0, 0, 100, 100};
        frustum.quad_y = {0, 100, 100, 0};
    }
    void step(const std::vector<RavenOwner>& owners, std::uint8_t map = 0) {
        ravens.follow(owners, map, nullptr);
        ravens.tick(owners, map, lookup, effects, rng, 0.0f, 1);
    }
    // Four meshes, textures r0..r3, ten bones.
    void give_model() {
        // Call this once for a Bench, before a render that should draw. Each mesh has its own
        // texture and ids[i] holds that of mesh i, which lets render turn a draw command back into
        // a mesh number. The ids are asked for after the model is made, since that is what puts
        // the textures into slots.
        testkit::ModelBuilder b("Raven");
        b.action(2);
        for (int k = 0; k < 10; ++k)
            b.bone(k == 0 ? -1 : 0);
        for (int i = 0; i < 4; ++i) {
            const auto m = b.mesh(fmt::format("r{}.jpg", i), static_cast<std::int16_t>(i));
            b.box(m, {i * 30.0f, 0, 0}, {i * 30.0f + 20, 20, 20});
        }
        ravens.model = model::Model::with_textures(b.build(), slots, "", 1, 0);
        for (int i = 0; i < 4; ++i)
            ids.push_back(*slots.id_of(fmt::format("r{}.jpg", i)));
        sheens[0] = slots.add("sheen", false);
        ravens.texture = slots.add("glow", false);
    }
    // Draws one frame and gives its commands in order as mesh numbers 0 to 3, −1 for the sheen, −2
    // for the glow and −3 for a texture that is none of these. The glow texture is read inside the
    // loop, so a Bench without a model may call this as long as nothing is drawn.
    std::vector<int> render(std::uint8_t map, std::size_t* count = nullptr) {
        auto frame = testkit::blank_frame(16, 16);
        ravens.render(0, 0, posed, frame, nullptr, frustum, map, 0.0f, sheens, effects, &made,
                      rng);
        std::vector<int> out;
        const auto cmds = testkit::commands(frame);
        if (count)
            *count = cmds.size();
        for (const auto& c : cmds) {
            int m = c.tex == sheens[0] ? -1 : c.tex == *ravens.texture ? -2 : -3;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == c.tex)
                    m = static_cast<int>(i);
            out.push_back(m);
        }
        return out;
    }
    Ravens ravens;
    FakeLookup lookup;
    effects::Effects effects;
    model_effects::ModelEffects made;
    testkit::TextureSlots slots;
    std::vector<gfx::TexId> ids;
    std::array<std::optional<gfx::TexId>, 4> sheens{};
    model::Posed posed;
    terrain::Frustum2D frustum;
    std::uint32_t rng = 1;
};

}  // namespace

// A raven is placed at the centre of its owner's cell and 300 above him: x 1234 is in cell 12,
// whose centre is 1250, y 5678 in cell 56 gives 5650, and 40 + 300 = 340. On map 20 follow makes
// none and drops those it had.
TEST(Ravens, GoneOnTheCragMapsAndPlacedAboveTheCellCentre) {
    Bench b;
    b.ravens.follow(std::vector{hero()}, 20, nullptr);
    EXPECT_TRUE(b.ravens.ravens.empty());
    b.ravens.follow(std::vector{hero()}, 0, nullptr);
    ASSERT_EQ(b.ravens.ravens.size(), 1u);
    EXPECT_EQ(b.ravens.ravens[0].position, glm::vec3(1250.0f, 5650.0f, 340.0f));
    EXPECT_EQ(b.ravens.ravens[0].speed, 1.0f);
    EXPECT_EQ(b.ravens.ravens[0].accel, 13.0f);
    b.ravens.follow(std::vector{hero()}, 20, nullptr);
    EXPECT_TRUE(b.ravens.ravens.empty());

    // Another player's raven goes with him; the hero's stays.
    RavenOwner other = hero();
    other.tag = 1;
    other.id = 9;
    b.ravens.follow(std::vector{hero(), other}, 0, nullptr);
    ASSERT_EQ(b.ravens.ravens.size(), 2u);
    b.ravens.follow(std::vector{hero()}, 0, nullptr);
    ASSERT_EQ(b.ravens.ravens.size(), 1u);
    EXPECT_EQ(b.ravens.ravens[0].owner_tag, 0);
}

// In a crowd each owner keeps one raven, in the order they came; a player listed twice gets
// one, and the first of its entries is the one its raven follows.
TEST(Ravens, OnePerOwnerInACrowdInTheOrderTheyCame) {
    const auto player = [](std::uint16_t id, std::uint8_t grade) {
        RavenOwner o = hero();
        o.tag = 1;
        o.id = id;
        o.grade = grade;
        return o;
    };
    const auto owners_of = [](const Ravens& r) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
        for (const auto& raven : r.ravens)
            out.emplace_back(raven.owner_tag, raven.owner_id);
        return out;
    };
    using Owned = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    Bench b;
    RavenOwner me = hero();
    me.grade = 2;
    // Player 9 and the hero are listed twice. The raven of 9 takes grade 1 from his first entry,
    // and the hero's takes 2, not the default grade of the last entry.
    b.step({player(3, 0), me, player(9, 1), player(5, 0), player(9, 2), hero()});
    EXPECT_EQ(owners_of(b.ravens), (Owned{{1, 3}, {0, 0}, {1, 9}, {1, 5}}));
    EXPECT_EQ(b.ravens.ravens[1].grade, 2);
    EXPECT_EQ(b.ravens.ravens[2].grade, 1);
    // 3 and 9 leave, 7 comes: the ones that stay keep their places.
    b.step({player(5, 1), player(7, 2), player(5, 0), me});
    // Player 5 is first in this list, yet his raven stays behind the hero's, because ravens keep
    // the order of arrival; 7 is new and goes to the end. The grade is taken again from the list,
    // so that of 5 goes from 0 to 1.
    EXPECT_EQ(owners_of(b.ravens), (Owned{{0, 0}, {1, 5}, {1, 7}}));
    EXPECT_EQ(b.ravens.ravens[1].grade, 1);
    EXPECT_EQ(b.ravens.ravens[2].grade, 2);
    // Without the hero its raven goes too.
    b.step({player(7, 0)});
    EXPECT_EQ(owners_of(b.ravens), (Owned{{1, 7}}));
    EXPECT_EQ(b.ravens.ravens[0].grade, 0);
}

// The index a drawing pass looks ravens up through finds what a scan finds: the hero's first
// raven, the first of each player id (even with ravens listed twice), none for the others.
TEST(Ravens, TheOwnerIndexFindsWhatTheScanFinds) {
    Ravens ravens;
    for (const auto& [tag, id] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{
             {1, 3}, {0, 0}, {1, 9}, {0, 4}, {1, 9}, {1, 5}}) {
        raven::Raven r;
        r.owner_tag = tag;
        r.owner_id = id;
        ravens.ravens.push_back(r);
    }
    // The index gives out pointers into this vector, so it is built after the last push_back and
    // is good until the vector changes. The assignment that ends the test also ends its use.
    const raven::OwnerRavens index(ravens.ravens);
    for (const auto& [tag, id] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{
             {0, 0}, {0, 4}, {0, 77}, {1, 3}, {1, 9}, {1, 5}, {1, 0}, {1, 4}, {1, 6}}) {
        SCOPED_TRACE(fmt::format("{} {}", tag, id));
        EXPECT_EQ(index.of(tag, id), ravens.raven_of(tag, id));
    }
    EXPECT_EQ(index.of(1, 9), &ravens.ravens[2]);
    // The hero's id plays no part: asking for 4 finds the first raven with tag 0, whose own id is
    // 0.
    EXPECT_EQ(index.of(0, 4), &ravens.ravens[1]);
    EXPECT_EQ(index.of(1, 6), nullptr);
    EXPECT_EQ(raven::OwnerRavens(ravens.ravens = {}).of(0, 0), nullptr);
}

// The lookup knows no id 77, so the dive loses its target in the first tick. The second half shows
// that the attack kind picks both state and sound: 0 dives with 466, 1 strikes with 464.
TEST(Ravens, LostTargetSendsItHomeAndOutsideASafeZoneFree) {
    for (const bool safe : {false, true}) {
        Bench b;
        auto owner = hero();
        owner.safe = safe;
        b.ravens.follow(std::vector{owner}, 0, nullptr);
        b.ravens.attack(0, 0, 77, 0, b.rng);
        auto& r = b.ravens.ravens[0];
        EXPECT_EQ(r.state, raven::DIVING);
        EXPECT_TRUE(r.chase);
        EXPECT_GE(r.speed, 20.0f);
        EXPECT_EQ(b.ravens.sounds, (std::vector<std::uint16_t>{466}));
        b.ravens.tick(std::vector{owner}, 0, b.lookup, b.effects, b.rng, 0.0f, 1);
        EXPECT_FALSE(r.strike_target);
        // Outside a safe zone it goes on from state 4 to free flight in the same step, whose
        // speed then picks state 0 or 1.
        if (safe)
            EXPECT_EQ(r.state, raven::HOMING);
        else
            EXPECT_LE(r.state, raven::SLOW);
    }
    Bench b;
    b.ravens.follow(std::vector{hero()}, 0, nullptr);
    b.ravens.attack(0, 0, 5, 1, b.rng);
    EXPECT_EQ(b.ravens.ravens[0].state, raven::STRIKING);
    EXPECT_EQ(b.ravens.sounds, (std::vector<std::uint16_t>{464}));
    b.ravens.attack(1, 3, 5, 0, b.rng);  // no raven of that owner: nothing
    EXPECT_EQ(b.ravens.sounds.size(), 1u);
}

// Kinds are bytes, where a sum past 255 starts again at 0, so a high kind could land on a real
// state. The unknown kinds must give a state of 7 or more, which makes no sound and does not move
// in tick.
TEST(Ravens, AnUnknownAttackKindHoldsTheRavenWithoutWrappingIntoAState) {
    for (const std::uint8_t kind : {2, 250, 251, 255}) {
        Bench b;
        auto owner = hero();
        b.ravens.follow(std::vector{owner}, 0, nullptr);
        b.ravens.attack(0, 0, 12, kind, b.rng);
        auto& r = b.ravens.ravens[0];
        EXPECT_GE(r.state, 7) << int(kind);
        EXPECT_TRUE(b.ravens.sounds.empty()) << int(kind);
        const glm::vec3 before = r.position;
        b.ravens.tick(std::vector{owner}, 0, b.lookup, b.effects, b.rng, 0.0f, 1);
        EXPECT_EQ(r.position, before) << int(kind);
    }
}

TEST(Ravens, ADiveEndsInThe22ndTickAfterTheAttack) {
    Bench b;
    auto owner = hero();
    b.ravens.follow(std::vector{owner}, 0, nullptr);
    b.ravens.attack(0, 0, 12, 0, b.rng);
    auto& r = b.ravens.ravens[0];
    // 0 means that the dive has not ended, which also keeps the loop going; the limit of 30 ticks
    // stops a dive that would not end.
    int ended = 0;
    for (int n = 1; n <= 30 && !ended; ++n) {
        // The target stays far ahead and the owner right under the raven, so only the dive's
        // own timer counts.
        b.lookup.at[12] = r.position + glm::vec3(0.0f, 5000.0f, 0.0f);
        owner.position = r.position;
        b.ravens.tick(std::vector{owner}, 0, b.lookup, b.effects, b.rng, 0.0f, 1);
        EXPECT_LE(r.charge, 15);
        if (r.state == raven::PULLING)
            ended = n;
    }
    EXPECT_EQ(ended, 22);
    EXPECT_EQ(r.angles.x, -45.0f);
    EXPECT_FALSE(r.chase);
}

// The grade picks the second mesh: 2 at 19, 1 from 20 to 39 and 0 at 40, where the sheen and the
// glow are drawn as well. The cases sit on both sides of each limit. Map 36 serves for the exact
// lists because no shadow adds commands there.
TEST(RavensRender, MeshesByGradeAndShadowByMap) {
    struct Case {
        std::uint8_t grade;
        std::vector<int> meshes;  // -1 the sheen texture, -2 the glow texture
    };
    for (const Case& k : {Case{19, {3, 2}}, Case{20, {3, 1}}, Case{39, {3, 1}},
                          Case{40, {3, 0, -1, -2}}}) {
        Bench b;
        b.give_model();
        auto owner = hero({5000.0f, 5000.0f, 0.0f});
        owner.grade = k.grade;
        b.step({owner});
        b.ravens.ravens[0].position = owner.position;
        EXPECT_EQ(b.render(36), k.meshes) << int(k.grade);
        std::size_t with_shadow = 0, without = 0;
        b.render(0, &with_shadow);
        b.render(39, &without);
        EXPECT_GT(with_shadow, without);
        EXPECT_EQ(b.ravens.ravens[0].bones.size(), 10u);
    }
}

// At 50000 the raven is in cell 500, far outside the quad. Render itself changes the raven then:
// the speed goes from 9 to 3 and the state to FAST, but HOMING is kept so that a raven on its way
// home goes on.
TEST(RavensRender, OutOfViewResetsAllButHoming) {
    Bench b;
    b.give_model();
    b.step({hero({5000.0f, 5000.0f, 0.0f})});
    auto& r = b.ravens.ravens[0];
    r.position = {50000.0f, 50000.0f, 0.0f};
    for (const std::uint8_t state : {raven::HOMING, raven::DIVING, raven::SLOW}) {
        r.state = state;
        r.speed = 9.0f;
        EXPECT_TRUE(b.render(0).empty());
        EXPECT_EQ(r.state, state == raven::HOMING ? raven::HOMING : raven::FAST);
        EXPECT_EQ(r.speed, 3.0f);
    }
}

// Tick raises the charge by one and render does the rest: it makes sparks while the charge builds
// up and, at 15, fires the joints, sets the charge to 0 and the state to FAST. A charged strike
// therefore waits for a frame that draws the raven, which is why this test needs the model.
TEST(RavensRender, StrikeChargesThenFiresAtFifteen) {
    Bench b;
    b.give_model();
    auto owner = hero({5000.0f, 5000.0f, 0.0f});
    b.lookup.at[4] = {5100.0f, 5000.0f, 0.0f};
    b.step({owner});
    b.ravens.attack(0, 0, 4, 1, b.rng);
    auto& r = b.ravens.ravens[0];
    for (int n = 0; n < 14; ++n) {
        b.ravens.tick(std::vector{owner}, 0, b.lookup, b.effects, b.rng, 0.0f, 1);
        b.render(0);
    }
    // The step before the attack does not count, so 14 ticks give a charge of 14, one short of
    // firing.
    EXPECT_EQ(r.charge, 14);
    EXPECT_TRUE(b.effects.recording.of<effects::recording::Joint>().empty());
    EXPECT_FALSE(b.effects.recording.of<effects::recording::Particle>().empty());  // sparks
    b.ravens.tick(std::vector{owner}, 0, b.lookup, b.effects, b.rng, 0.0f, 1);
    EXPECT_EQ(r.charge, 15);
    b.render(0);
    EXPECT_EQ(r.charge, 0);
    EXPECT_EQ(r.state, raven::FAST);
    const auto joints = b.effects.recording.of<effects::recording::Joint>();
    ASSERT_FALSE(joints.empty());  // mesh 1: polygon 0 of its box
    EXPECT_EQ(joints[0].bitmap, 2060u);
    EXPECT_EQ(joints[0].target, b.lookup.at[4]);
    EXPECT_EQ(joints[0].owner, effects::joints::Owner::actor(4));
}

// The empty folder makes the load fail. The first try sets model_tried, and the second call logs
// nothing more; a figure without the raven in its left hand leaves it unset, so a later call can
// still try.
TEST(RavensLoad, FailureLoggedOnceAndOnlyForTheRavenHand) {
    testkit::TempDir dir;
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    testkit::TextureSlots slots;
    Ravens ravens;
    character::Character figure(0, 10, 10, 1, 0, nullptr);
    testkit::LogCapture log;
    ravens.load_model(*data, slots, figure);
    EXPECT_FALSE(ravens.model_tried);  // no raven in the left hand
    figure.gear[character::gear::LEFT] = character::gear::Worn{13, 5};
    ravens.load_model(*data, slots, figure);
    ravens.load_model(*data, slots, figure);
    EXPECT_TRUE(ravens.model_tried);
    EXPECT_FALSE(ravens.model);
    EXPECT_EQ(log.lines_of("vorn_3d::raven").size(), 1u);
    // Without a model nothing is drawn and nothing animates, but the raven flies.
    Bench b;
    b.step({hero()});
    EXPECT_TRUE(b.render(0).empty());
}
