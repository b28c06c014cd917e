// Multi-arrow shots by weapons and map, and the fire ring.

#include "fixture.hpp"

using namespace me_test;

namespace {

// These tests fire arrow shots and the fire ring into a model-effect pool, then read back slots,
// returned facings and recorded calls. The yaw spread is checked first by itself through
// arrow_yaws, then again as the shots that create_arrows places in the pool. The slots of a fresh
// scene fill in creation order, so comparing them in slot order also checks firing order. Trails
// share the pool with arrows, so this helper leaves out kind 290.
std::vector<std::pair<std::uint16_t, float>> shots(const ModelEffects& pool) {
    std::vector<std::pair<std::uint16_t, float>> out;
    for (const auto& s : pool.slots)
        if (s.alive && s.kind != 290)
            out.emplace_back(s.kind, s.angles.z);
    return out;
}

}  // namespace

TEST(ModelEffectsArrows, Headings) {
    using V = std::vector<float>;
    EXPECT_EQ(arrow_yaws(false, 0, 2700, -1, 90), (std::pair{V{90}, 90.0f}));
    for (const std::uint8_t map : {46, 51, 52})
        EXPECT_EQ(arrow_yaws(true, map, 2700, 2704, 90), (std::pair{V{90}, 90.0f}));
    // The four-way spread adds 5, 15, -5 and -15 to the yaw in that order, and the returned facing
    // is the second entry: 90 gives 105 here, and 0 gives 15 below. The three-way spread adds 0,
    // 15 and -15 and leaves the facing alone.
    EXPECT_EQ(arrow_yaws(true, 0, -1, 2704, 90), (std::pair{V{95, 105, 85, 75}, 105.0f}));
    EXPECT_EQ(arrow_yaws(true, 0, 2701, -1, 0), (std::pair{V{5, 15, -5, -15}, 15.0f}));
    EXPECT_EQ(arrow_yaws(true, 0, 2690, -1, 90), (std::pair{V{90, 105, 75}, 90.0f}));
}

TEST(ModelEffectsArrows, ShotsByWeapons) {
    struct Case {
        std::int32_t w1, w2;
        bool several;
        std::uint8_t map;
        std::vector<std::pair<std::uint16_t, float>> shots;
        float facing;
    };
    // An empty shot list still expects a facing, so the caller gets its yaw back when nothing is
    // fired. With two shooting weapons the pair is fired per yaw: three yaws times two kinds make
    // six shots, not one weapon's fan followed by the other's.
    const Case cases[] = {
        {-1, 2704, true, 0, {{278, 95}, {278, 105}, {278, 85}, {278, 75}}, 105},
        {2690, -1, true, 0, {{248, 90}, {248, 105}, {248, 75}}, 90},
        {2698, 2684, false, 0, {{275, 90}, {251, 90}}, 90},
        {2698,
         2684,
         true,
         0,
         {{275, 90}, {251, 90}, {275, 105}, {251, 105}, {275, 75}, {251, 75}},
         90},
        {2697, -1, true, 0, {}, 90},
        {2699, -1, false, 0, {}, 90},
        {2697, 2703, false, 0, {{277, 90}}, 90},  // a bow without a shot, then the quiver's
        {-1, 2699, false, 0, {{276, 90}}, 90},
        {-1, 2689, false, 0, {}, 90},
        {2500, 2682, false, 0, {{247, 90}}, 90},
        {2700, 2704, true, 46, {}, 90},
        {2690, 2500, false, 0, {{248, 90}}, 90},
    };
    for (const Case& c : cases) {
        // A new scene per case keeps arrows of earlier cases out of the slot list.
        Scene s;
        ArrowShot shot{7, {1000, 1000, 0}, 90.0f, {1, 1, 1}, c.w1, c.w2};
        const float facing = s.pool.create_arrows(s.rng, nullptr, &s.fx, shot, c.several, c.map);
        EXPECT_EQ(facing, c.facing) << c.w1 << " " << c.w2;
        EXPECT_EQ(shots(s.pool), c.shots) << c.w1 << " " << c.w2;
        for (const auto& m : s.pool.slots)
            if (m.alive && m.kind != 290) {
                EXPECT_EQ(m.actor, std::optional<std::uint16_t>(7));
                EXPECT_EQ(m.sub_kind, 0);
            }
    }
}

TEST(ModelEffectsArrows, ThePiercingMap) {
    Scene s;
    s.pool.recording.on = true;
    ArrowShot shot{std::nullopt, {0, 0, 0}, 0.0f, {1, 1, 1}, -1, 2682};
    EXPECT_EQ(s.pool.create_arrows(s.rng, nullptr, &s.fx, shot, true, 52), 0.0f);
    ASSERT_EQ(s.pool.live(), 2u);  // one shot on this map, and its trail
    EXPECT_EQ(s.pool.slots[0].kind, 247);
    // The same call that gives sub kind 0 elsewhere gives 2 on map 52, and that sub kind brings
    // the piercing flag and the trail.
    EXPECT_EQ(s.pool.slots[0].sub_kind, 2);
    EXPECT_EQ(s.pool.slots[0].piercing, 1);
    EXPECT_EQ(s.pool.slots[1].kind, 290);
    // Making the arrow and its trail adds no records of its own; only the outer call is logged.
    ASSERT_EQ(s.pool.recording.calls.size(), 1u);
    EXPECT_EQ(std::get<recording::Arrows>(s.pool.recording.calls[0]).map, 52);
}

TEST(ModelEffectsArrows, TheFireRing) {
    Scene s;
    const std::uint32_t start = s.rng;
    s.pool.inferno_ring(s.rng, nullptr, s.fx, {1000, 1000, 0}, 500.0f);
    const auto bursts = s.fx.recording.of<rec::Burst>();
    ASSERT_EQ(bursts.size(), 8u);
    // The ring has a radius of 220 and starts at (0, -220) from the centre. Burst 2 stands a
    // quarter turn on, at (220, 0), which fits eight bursts 45 degrees apart.
    EXPECT_NEAR(bursts[0].position.x, 1000.0f, 1e-3);
    EXPECT_NEAR(bursts[0].position.y, 780.0f, 1e-3);
    EXPECT_NEAR(bursts[2].position.x, 1220.0f, 1e-3);
    EXPECT_NEAR(bursts[2].position.y, 1000.0f, 1e-3);
    EXPECT_EQ(bursts[0].clock, 500.0f);
    EXPECT_EQ(s.pool.live(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const MadeSlot& m = s.pool.slots[i];
        EXPECT_TRUE(m.kind == 218 || m.kind == 219);
        // Two pieces come per burst: even slots hold the still sub kind 1, odd slots the launched
        // sub kind 0.
        EXPECT_EQ(m.sub_kind, i % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(s.pool.slots[0].velocity, glm::vec3(0.0f));  // the first piece falls straight
    EXPECT_NE(s.rng, start);

    // With fewer free slots the later pieces are dropped.
    Scene few;
    // Five slots stay free for sixteen pieces, so eleven find no room. The bursts don't depend on
    // pool space, and all eight still appear.
    for (std::size_t i = 0; i < SLOTS - 5; ++i)
        few.pool.slots[i].alive = 1;
    few.pool.inferno_ring(few.rng, nullptr, few.fx, {1000, 1000, 0}, 0.0f);
    EXPECT_EQ(few.pool.live(), SLOTS);
    EXPECT_EQ(few.fx.recording.of<rec::Burst>().size(), 8u);
}
