// The look lookup and items drawn as models in interface slots.

#include "fixture.hpp"

#include "character/player_models.hpp"
#include "items/item3d.hpp"
#include "items/time.hpp"
#include "model/draw.hpp"
#include "ui/interface/render_item.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <cmath>

using namespace inv_test;
namespace item3d = vorn_3d::ui::interface::item3d;

namespace {

item3d::Look row(std::uint16_t code, std::uint8_t specific, std::uint8_t level, float scale) {
    item3d::Look l;
    l.code = code;
    l.level_specific = specific;
    l.level = level;
    l.scale = scale;
    l.model = 634u + code;
    l.skeleton = l.model;
    return l;
}

}  // namespace

TEST(SlotLook, ALevelRowWinsOverTheGeneralRowOfItsCode) {
    const std::vector<item3d::Look> rows{row(5, 0, 0, 1.0f), row(6, 1, 9, 2.0f),
                                         row(6, 0, 0, 3.0f), row(6, 1, 4, 4.0f),
                                         row(6, 0, 0, 5.0f), row(7, 1, 9, 6.0f)};
    EXPECT_EQ(item3d::look_in(rows, 6, 9)->scale, 2.0f);
    EXPECT_EQ(item3d::look_in(rows, 6, 4)->scale, 4.0f);
    EXPECT_EQ(item3d::look_in(rows, 6, 0)->scale, 5.0f);  // the last general row
    EXPECT_EQ(item3d::look_in(rows, 5, 9)->scale, 1.0f);
    EXPECT_FALSE(item3d::look_in(rows, 7, 0));  // only a row for another level
    EXPECT_FALSE(item3d::look_in(rows, 8, 0));
    EXPECT_FALSE(item3d::look_in(rows, 4, 0));
}

TEST(SlotLook, BuiltInRows) {
    const auto zero = item3d::look(0, 0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->own_angles, 1u);
    EXPECT_EQ(zero->angles, (glm::vec3{180.0f, 270.0f, 15.0f}));
    EXPECT_EQ(zero->anchor, (glm::vec2{0.8f, 0.85f}));
    EXPECT_EQ(zero->model, 634u);
    EXPECT_EQ(zero->scale, 0.0025f);
    EXPECT_EQ(zero->skeleton, 634u);

    const auto armour = item3d::look(5141, 3);
    ASSERT_TRUE(armour);
    EXPECT_EQ(armour->angles, (glm::vec3{270.0f, -10.0f, 0.0f}));
    EXPECT_EQ(armour->anchor, (glm::vec2{0.5f, 0.9f}));
    EXPECT_EQ(armour->model, 5775u);
    EXPECT_EQ(armour->scale, 0.0038f);
    EXPECT_EQ(armour->pose, -70.0f);
    EXPECT_EQ(armour->skeleton, item3d::BODY_SKELETON);

    const auto last = item3d::look(7698, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->anchor, (glm::vec2{0.5f, 0.6f}));
    EXPECT_EQ(last->model, 8332u);
    EXPECT_EQ(last->scale, 0.0025f);

    // A stand-in row.
    const auto plain = item3d::look(2000, 7);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->own_angles, 1u);
    EXPECT_EQ(plain->angles, (glm::vec3{270.0f, -10.0f, 0.0f}));
    EXPECT_EQ(plain->anchor, (glm::vec2{0.5f, 0.9f}));
    EXPECT_EQ(plain->model, 2634u);
    EXPECT_EQ(plain->skeleton, 2634u);
    EXPECT_EQ(plain->offsets, glm::vec3(0.0f));
    EXPECT_EQ(plain->pose, 0.0f);
    EXPECT_EQ(plain->level_specific, 0);

    EXPECT_FALSE(item3d::look(7699, 0));
    EXPECT_EQ(item3d::table().size(), 7699u);
    EXPECT_TRUE(std::is_sorted(item3d::table().begin(), item3d::table().end(),
                               [](const auto& a, const auto& b) { return a.code < b.code; }));
}

class SlotModels : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ModelBuilder b("Item");
        b.action(1);
        b.bone(-1);
        const auto m = b.mesh("item.jpg", 0);
        b.box(m, {-20, -20, -20}, {20, 20, 20});
        models.items[{0, 0}] = model::Model::with_textures(b.build(), slots, "", 1, 0);
        models.items[{0, 1}] = std::nullopt;  // a model file that did not load
    }

    std::optional<item3d::Placed> draw(item3d::SlotRenderer& r, glm::vec4 rect, Item it,
                                       bool carried = false) {
        return item3d::render_item(r, frame, rect, it, carried);
    }

    testkit::TextureSlots slots;
    character::PlayerModels models;
    gfx::Frame frame = frame_of(640, 480);
};

TEST_F(SlotModels, NoLookOrNoModelLeavesTheSlotEmpty) {
    item3d::SlotRenderer r(models);
    EXPECT_FALSE(draw(r, {0, 0, 20, 20}, item(15, 19)));  // code 7699: no look
    EXPECT_FALSE(draw(r, {0, 0, 20, 20}, item(0, 1)));
    EXPECT_FALSE(draw(r, {0, 0, 20, 20}, item(0, 2)));
    EXPECT_TRUE(frame.cmds.empty());
    EXPECT_TRUE(draw(r, {0, 0, 20, 20}, item(0, 0)));
    EXPECT_FALSE(frame.cmds.empty());
}

TEST_F(SlotModels, PlacedAtTheAnchorInFrontOfTheCamera) {
    item3d::SlotRenderer r(models);
    // Anchor (0.8, 0.85) of this rectangle is the frame's centre: straight ahead.
    const auto p = draw(r, {320.0f - 16.0f, 240.0f - 17.0f, 20.0f, 20.0f}, item(0, 0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->position, (glm::vec3{0.0f, 0.0f, -200.0f}));
    // The top-left corner: left and up, by the tangent of half a degree at that distance.
    const auto q = draw(r, {0.0f, 0.0f, 0.0f, 0.0f}, item(0, 0));
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->position.x, -0.1 * 0.008726868 * (4.0 / 3.0) * 2000.0, 1e-4);
    EXPECT_NEAR(q->position.y, 0.1 * 0.008726868 * 2000.0, 1e-4);
    // A rectangle that is no number draws nothing.
    EXPECT_FALSE(draw(r, {std::nanf(""), 0.0f, 20.0f, 20.0f}, item(0, 0)));
    // A minimised frame draws nothing.
    frame.size = {1, 480};
    EXPECT_FALSE(draw(r, {0.0f, 0.0f, 20.0f, 20.0f}, item(0, 0)));
    frame.size = {640, 0};
    EXPECT_FALSE(draw(r, {0.0f, 0.0f, 20.0f, 20.0f}, item(0, 0)));
}

TEST_F(SlotModels, HoverSpinsAndHoverOffSparesOnlyTheCarriedItem) {
    item3d::SlotRenderer r(models);
    r.spin = 100.0f;
    r.mouse_x = 10.0f;
    r.mouse_y = 10.0f;
    const auto hovered = draw(r, {0, 0, 20, 20}, item(0, 0));
    ASSERT_TRUE(hovered);
    EXPECT_TRUE(hovered->hovered);
    EXPECT_EQ(hovered->angles, (glm::vec3{180.0f, 45.0f, 15.0f}));
    EXPECT_EQ(r.angles, (glm::vec3{180.0f, 270.0f, 15.0f}));  // the look's, not the spin
    const auto other = draw(r, {40, 0, 20, 20}, item(0, 0));
    EXPECT_EQ(other->angles, (glm::vec3{180.0f, 270.0f, 15.0f}));

    r.hover_off = true;
    const auto still = draw(r, {0, 0, 20, 20}, item(0, 0));
    EXPECT_FALSE(still->hovered);
    EXPECT_EQ(still->position.z, -200.0f);
    const auto carried = draw(r, {0, 0, 20, 20}, item(0, 0), true);
    EXPECT_TRUE(carried->hovered);
    EXPECT_EQ(carried->angles.y, 45.0f);
    EXPECT_FLOAT_EQ(carried->position.z, -140.0f);  // closer: it looks larger
}

// The spin starts again at a whole period of everything that reads it: the hovered turn, the
// sheen and the level looks read the same just after the wrap as the spin going on unwrapped
// would give them (at 360,000 the glows jumped by up to half their range every 15 minutes).
TEST_F(SlotModels, TheSpinStartsAgainWhereNoReaderJumps) {
    const double wrap = item3d::SPIN_WRAP;
    const double spin = item3d::advance_spin(wrap - 2.0, 10.0f);  // 4 on, across the wrap
    ASSERT_NEAR(spin, 2.0, 1e-6);
    const double unwrapped = wrap + 2.0;
    item3d::SlotRenderer r(models);
    r.spin = spin;
    r.mouse_x = 10.0f;
    r.mouse_y = 10.0f;
    const auto hovered = draw(r, {0, 0, 20, 20}, item(0, 0));
    ASSERT_TRUE(hovered);
    EXPECT_NEAR(hovered->angles.y, std::fmod(unwrapped * 0.45, 360.0), 1e-4);
    const auto t = static_cast<float>(spin);
    const auto sheen = vorn_3d::model::ChromeTime::at(t);
    EXPECT_NEAR(sheen.wave, std::fmod(unwrapped, 10000.0) * 0.0001, 1e-6);
    EXPECT_NEAR(sheen.wave2, std::fmod(unwrapped, 5000.0) * 0.00024 - 0.4, 1e-6);
    EXPECT_NEAR(std::remainder(t * 0.00006 - unwrapped * 0.00006, 1.0), 0.0, 1e-6);  // drift
    // The sines' 0.6 short of a whole turn: 0.6 × their rate.
    EXPECT_NEAR(sheen.light.x, std::cos(unwrapped * 0.001), 1e-3);
    EXPECT_NEAR(sheen.light.y, std::sin(unwrapped * 0.002), 2e-3);
    for (const double rate : {0.0004, 0.0008, 0.001, 0.0015, 0.002, 0.003, 0.004, 0.005, 0.01})
        EXPECT_NEAR(vorn_3d::items::wave(t, rate), std::sin(unwrapped * rate), 0.01) << rate;
    for (const std::int32_t cycle : {2000, 4000})
        EXPECT_EQ(vorn_3d::items::whole_ms(t) % cycle,
                  static_cast<std::int32_t>(std::fmod(unwrapped, cycle)));
}

TEST_F(SlotModels, AnglesInheritedFromTheItemBefore) {
    auto own = row(0, 0, 0, 0.0025f);
    own.own_angles = 1;
    own.angles = {10.0f, 20.0f, 30.0f};
    own.anchor = {0.5f, 0.5f};
    auto bare = row(1, 0, 0, 0.0025f);
    bare.model = 634;  // drawn with the loaded model
    bare.anchor = {0.5f, 0.5f};
    const std::vector<item3d::Look> looks{own, bare};
    item3d::SlotRenderer r(models);
    r.looks = looks;
    r.mouse_x = -100.0f;  // nothing hovered
    r.angles = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(draw(r, {0, 0, 20, 20}, item(0, 1))->angles, (glm::vec3{1.0f, 2.0f, 3.0f}));
    draw(r, {0, 0, 20, 20}, item(0, 0));
    EXPECT_EQ(draw(r, {0, 0, 20, 20}, item(0, 1))->angles, (glm::vec3{10.0f, 20.0f, 30.0f}));
}
