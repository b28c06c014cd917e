// The section push, the laid line and bolt, the wandering direction and the joint seed.
#include "fixture.hpp"

#include <cmath>

using namespace joint_test;
namespace fx = vorn_3d::effects;
namespace jt = fx::joints;

namespace {
const vorn_3d::math::Mat34 IDENTITY = fx::rotation_matrix(glm::vec3(0.0f));

Joint numbered(std::uint64_t trail_len, std::int32_t used) {
    Joint j;
    j.trail_len = trail_len;
    j.trail_used = used;
    j.scale = 10.0f;
    for (std::size_t i = 0; i < jt::TRAIL; ++i)
        j.trail[i].corners[0] = glm::vec3(float(i));
    return j;
}
}  // namespace

TEST(JointGeometry, PushPointShiftsAndCaps) {
    Joint j = numbered(10, 9);
    j.position = {100, 0, 0};
    jt::push_point(j, IDENTITY);
    EXPECT_EQ(j.trail_used, 9);
    EXPECT_EQ(j.trail[9].corners[0], glm::vec3(8.0f));  // the old section 9 fell off
    EXPECT_EQ(j.trail[1].corners[0], glm::vec3(0.0f));
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(j.trail[i].corners[0], glm::vec3(float(i - 1))) << i;
    // Corners at ± half the scale along local x and z.
    EXPECT_EQ(j.trail[0].corners[0], glm::vec3(95, 0, 0));
    EXPECT_EQ(j.trail[0].corners[1], glm::vec3(105, 0, 0));
    EXPECT_EQ(j.trail[0].corners[2], glm::vec3(100, 0, -5));
    EXPECT_EQ(j.trail[0].corners[3], glm::vec3(100, 0, 5));

    // The sweep starts at −1: the first push writes section 0 alone.
    Joint arc = numbered(18, -1);
    jt::push_point(arc, IDENTITY);
    EXPECT_EQ(arc.trail_used, 0);
    EXPECT_EQ(arc.trail[1].corners[0], glm::vec3(1.0f));

    // A trail longer than the record is held to its 50 sections.
    Joint wide = numbered(80, 49);
    jt::push_point(wide, IDENTITY);
    EXPECT_EQ(wide.trail_used, 49);
}

TEST(JointGeometry, ManyPushesKeepTheNewestSectionsInOrder) {
    // Pushes go round the record many times; a copy keeps the order too.
    for (const std::uint64_t len : {3u, 10u, 50u, 80u}) {
        Joint j = numbered(len, 0);
        for (int k = 0; k < 137; ++k) {
            j.position = {float(k) + 5.0f, 0, 0};
            jt::push_point(j, IDENTITY);
        }
        const Joint copy = j;
        const auto used = static_cast<std::size_t>(j.trail_used);
        EXPECT_EQ(used, std::min<std::uint64_t>(len, jt::TRAIL) - 1) << len;
        for (std::size_t i = 0; i <= used; ++i)
            EXPECT_EQ(copy.trail[i].corners[0], glm::vec3(136.0f - float(i), 0, 0)) << len << i;
    }
}

TEST(JointGeometry, LayLineFromPositionToTarget) {
    Joint j;
    j.bitmap = 2061;
    j.position = {0, 0, 0};
    j.target = {1000, 0, 0};
    jt::lay_line(j, j.target, 8.0f);
    EXPECT_EQ(j.trail_used, 9);
    EXPECT_NEAR(j.trail[0].corners[0].x, 900.0f - 4.0f, 1e-3f);
    EXPECT_NEAR(j.trail[8].corners[1].x, 100.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(j.trail[9].corners[1].x, 0.0f + 4.0f, 1e-3f);  // the start ends the line
    EXPECT_EQ(j.position, j.target);
    EXPECT_EQ(j.life, 0);
    EXPECT_EQ(j.speed, 50.0f);
    EXPECT_EQ(j.trail_len, 10u);
    EXPECT_EQ(j.colour, glm::vec3(0.3f, 0.3f, 1.0f));

    // Made as 2060/4 it has no speed, runs from its start to its target until its first tick,
    // and is freed then.
    Scene s;
    const auto slot = s.make(2060, 4, {0, 50, 0}, {0, 1050, 0}, {}, Owner::none(), 8);
    EXPECT_EQ(s.at(slot).speed, 0.0f);
    EXPECT_EQ(s.at(slot).trail_used, 9);
    EXPECT_NEAR(s.at(slot).trail[0].corners[2].y, 1050.0f, 1e-3f);
    EXPECT_NEAR(s.at(slot).trail[1].corners[2].y, 850.0f, 1e-3f);
    EXPECT_NEAR(s.at(slot).trail[9].corners[2].y, 50.0f, 1e-3f);
    s.tick();
    EXPECT_FALSE(s.at(slot).alive);
}

TEST(JointGeometry, LayBoltFallsThenBendsOntoTheTarget) {
    Scene s;
    auto& j = s.at(s.make(2062, 2, {0, 0, 0}, {300, 0, 0}));
    const glm::vec3 origin = j.origin;
    const std::uint32_t before = s.rng;
    j.life = 3;
    const glm::vec3 colour = j.colour;
    const auto [at, flash] = jt::lay_bolt(j, s.rng);
    // 45 falling sections of two draws, 4 bending ones of two, then the target.
    EXPECT_EQ(draws_between(before, s.rng), 45 * 2 + 4 * 2);
    EXPECT_EQ(j.trail_used, 49);
    EXPECT_EQ(at, glm::vec3(300, 0, 0));
    EXPECT_EQ(j.position, at);
    EXPECT_NEAR(j.trail[5].corners[0].z, origin.z - 45 * 16.0f, 1e-2f);  // lowest fall
    EXPECT_EQ(j.colour, colour / 1.2f);                                  // life below 4
    EXPECT_EQ(flash, j.colour * glm::vec3(0.5f, 0.6f, 1.0f));
}

TEST(JointGeometry, WanderIsAUnitDirectionAndTheSeedAlternates) {
    for (std::int32_t h : {0, 1, 777, -5000, 26800000}) {
        const glm::vec3 w = jt::wander(h, 0.0613f, 0.048f, 0.1113f);
        EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 1.0f, 1e-5f) << h;
    }
    // Single-precision arguments, double-precision sines.
    const double b = double(55555.0f * 0.048f);
    const double c = double(11111.0f * 0.1113f);
    const glm::vec3 w0 = jt::wander(0, 0.0613f, 0.048f, 0.1113f);
    EXPECT_NEAR(w0.x, -std::sin(c) * std::cos(b), 1e-5);
    EXPECT_NEAR(w0.z, std::sin(b), 1e-5);

    EXPECT_EQ(jt::wander_input(3, 10), 3 * 53731 + 10);
    EXPECT_EQ(jt::wander_input(4, 10), 4 * 53731 - 10);
    EXPECT_EQ(jt::wander_input(499, 2147483647), std::int32_t(499u * 53731u + 2147483647u));
}
