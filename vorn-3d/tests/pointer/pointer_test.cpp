// The pointer block's rules: angles, steps and pace of a walk, the click decision over a
// manual tick count, seats, NPC talk and the pick-up key.

#include "scenes/world/pointer.hpp"
#include "ui/interface/grid.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace vorn_3d::scenes::world::pointer;

TEST(Angles, ScreenAngleAndDirections) {
    struct Case {
        float dx, dy, angle;
        std::uint8_t direction;
    } cases[] = {
        {0, -5, 0, 1},  {5, 0, 90, 3},    {0, 5, 180, 5}, {-5, 0, 270, 7},
        {5, 5, 135, 4}, {-5, -5, 315, 0}, {5, -5, 45, 2}, {-5, 5, 225, 6},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(screen_angle(c.dx, c.dy), c.angle, 1e-3f) << c.dx << "," << c.dy;
        EXPECT_EQ(direction_of(c.angle), c.direction) << c.angle;
    }
    EXPECT_EQ(direction_of(-60.0f), 0);
    EXPECT_EQ(direction_of(337.4f), 0);
    EXPECT_EQ(direction_of(22.6f), 2);
}

TEST(Angles, HeadLookAndTurn) {
    // The pointer straight ahead of a hero facing it: the head looks ahead, raised.
    EXPECT_EQ(head_look_angles(320, 0, 640, 225.0f), std::make_pair(0.0f, 9.0f));
    // At the view's centre the sum is clamped into the neck's range.
    EXPECT_EQ(head_look_angles(320, 180, 640, 0.0f), std::make_pair(315.0f, 0.0f));
    // A negative remainder stays negative before the clamp.
    EXPECT_EQ(head_look_angles(320, 0, 640, -360.0f), std::make_pair(300.0f, 9.0f));
    EXPECT_FLOAT_EQ(head_look_angles(100, 600, 450, 0.0f).second, -15.0f);
    EXPECT_FLOAT_EQ(turn_angle(320, 0, 640), 225.0f);
    EXPECT_FLOAT_EQ(turn_angle(640, 180, 640), 135.0f);
    EXPECT_FLOAT_EQ(turn_angle(0, 180, 640), 315.0f);
}

TEST(Walk, StepsDelaysAndPace) {
    // The walk the server checks: from (130, 120) with directions 1, 2, 3; a jump gives nothing.
    const std::vector<Cell> path{{130, 120}, {130, 119}, {131, 118}, {132, 118}, {140, 140}};
    EXPECT_EQ(path_steps(path), (std::vector<std::uint8_t>{1, 2, 3}));
    const std::vector<Cell> turns{{10, 10}, {9, 11}, {8, 10}, {7, 9}, {8, 9}, {8, 10}};
    EXPECT_EQ(path_steps(turns), (std::vector<std::uint8_t>{6, 0, 0, 3, 5}));
    EXPECT_TRUE(path_steps(std::vector<Cell>{{1, 1}}).empty());

    struct Delay {
        std::size_t cells;
        std::uint32_t delay;
    } delays[] = {{0, 0}, {2, 0}, {3, 5}, {4, 16}, {15, 49}};
    for (const auto& d : delays)
        EXPECT_EQ(click_delay_for(d.cells), d.delay) << d.cells;

    const std::uint8_t straight[] = {1, 3};
    const std::uint8_t diagonal[] = {0, 2};
    EXPECT_EQ(walk_pace(12, straight), 240u);
    EXPECT_EQ(walk_pace(12, diagonal), 171u);
    EXPECT_EQ(walk_pace(5, std::span<const std::uint8_t>{}), 200u);  // weight at least 1
}

TEST(Walk, LayoutPointNeedsAFrameWithArea) {
    EXPECT_EQ(layout_point(400, 300, 800, 600), std::make_pair(320, 240));
    EXPECT_EQ(layout_point(799, 599, 800, 600), std::make_pair(639, 479));
    EXPECT_FALSE(layout_point(10, 10, 0, 600));
    EXPECT_FALSE(layout_point(10, 10, 800, 0));
}

namespace {

// Drives the click decision a frame at a time, a tick before each frame.
struct ClickDriver {
    Clicks clicks{0, 0, 6};
    std::vector<Fire> fired;
    void frame(bool pressed, bool held, bool over_window = false) {
        ++clicks.click_ticks;
        const Fire f = click_step(clicks, {true, over_window, pressed, held, false, false});
        if (f != Fire::None)
            fired.push_back(f);
    }
};

}  // namespace

TEST(Clicks, HeldPressFiresAtTheDelayAndAgainEachDelay) {
    ClickDriver d;
    d.clicks.click_ticks = 1;
    d.frame(true, true);  // ticks 2: waits
    for (int i = 0; i < 3; ++i)
        d.frame(false, true);
    EXPECT_TRUE(d.fired.empty());
    d.frame(false, true);  // ticks 6: the press fires
    ASSERT_EQ(d.fired, (std::vector<Fire>{Fire::Fresh}));
    for (int i = 0; i < 5; ++i)
        d.frame(false, true);
    EXPECT_EQ(d.fired.size(), 1u);
    d.frame(false, true);  // six ticks later: the held button fires again
    EXPECT_EQ(d.fired, (std::vector<Fire>{Fire::Fresh, Fire::Held}));
}

TEST(Clicks, ReleaseBeforeTheDelayDropsThePressAndWindowsTakeIt) {
    ClickDriver d;
    d.frame(true, true);
    d.frame(false, false);
    for (int i = 0; i < 10; ++i)
        d.frame(false, false);
    EXPECT_TRUE(d.fired.empty());
    d.frame(true, true, true);  // over a window
    EXPECT_EQ(d.clicks.world_press, 0);
    // Without a tick nothing fires, however long the wait.
    Clicks c{0, 100, 6};
    EXPECT_EQ(click_step(c, {false, false, true, true, false, false}), Fire::None);
    EXPECT_EQ(click_step(c, {true, false, false, true, false, false}), Fire::Fresh);
    // The auto variant fires without a button on an attackable monster.
    c.click_ticks = 6;
    EXPECT_EQ(click_step(c, {true, false, false, false, true, true}), Fire::Held);
    c.click_ticks = 6;
    EXPECT_EQ(click_step(c, {true, false, false, false, true, false}), Fire::None);
}

TEST(Seats, KindsAndPlans) {
    EXPECT_EQ(seat_kind(0, 133), SeatKind::Lean);
    EXPECT_EQ(seat_kind(0, 145), SeatKind::SitFacing);
    EXPECT_EQ(seat_kind(3, 38), SeatKind::Heal);
    EXPECT_EQ(seat_kind(5, 133), SeatKind::Stand);
    EXPECT_EQ(seat_kind(72, 75), SeatKind::Sit);

    const Seat lean = seat_of(133, {1150.0f, 1020.0f, 0.0f}, 90.0f);
    EXPECT_EQ(lean, (Seat{133, 90.0f, 11, 10}));
    SeatHero hero{{10, 10}, 180.0f, 0, true, std::nullopt};
    auto plan = seat_plan(0, lean, hero);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (SeatPlan{90.0f, 205, Cell{11, 10}, 1, 3, true}));
    hero.class_byte = 2 << 5;  // an Elf
    EXPECT_EQ(seat_plan(0, lean, hero)->action, 206);

    // Map 5 has no seats: the hero stands, facing as it was.
    plan = seat_plan(5, lean, hero);
    EXPECT_EQ(*plan, (SeatPlan{std::nullopt, std::nullopt, Cell{11, 10}, NO_POSE, 5, true}));

    // On a ridden pet outside the safe zone: settled without a pose, no action, no sound.
    const Seat bench = seat_of(6, {1050.0f, 1150.0f, 0.0f}, 0.0f);
    SeatHero rider{{10, 10}, 0.0f, 0, false, std::pair<std::uint8_t, std::uint8_t>{13, 2}};
    EXPECT_EQ(*seat_plan(0, bench, rider),
              (SeatPlan{std::nullopt, std::nullopt, Cell{10, 11}, NO_POSE, 1, false}));
    rider.safe_zone = true;
    EXPECT_EQ(*seat_plan(0, bench, rider), (SeatPlan{std::nullopt, 199, Cell{10, 11}, 0, 1, true}));

    // Healing settles in place without a sound; a seat two cells off does nothing.
    const Seat well = seat_of(38, {1000.0f, 1000.0f, 0.0f}, 270.0f);
    EXPECT_EQ(*seat_plan(3, well, hero), (SeatPlan{270.0f, 204, std::nullopt, 2, 7, false}));
    EXPECT_FALSE(seat_plan(0, seat_of(6, {1250.0f, 1000.0f, 0.0f}, 0.0f), hero));
}

TEST(Npcs, TalkKinds) {
    EXPECT_EQ(talk_kind(238, 9, false), Talk::TooLow);
    EXPECT_EQ(talk_kind(238, 10, false), Talk::OpenChaos);
    EXPECT_EQ(talk_kind(233, 1, true), Talk::Speak);
    EXPECT_EQ(talk_kind(240, 1, false), Talk::OpenWarehouse);
    EXPECT_EQ(talk_kind(226, 1, false), Talk::OpenTrainer);
    EXPECT_EQ(talk_kind(250, 1, true), Talk::OpenHarmony);
    EXPECT_EQ(talk_kind(250, 1, false), Talk::Talk);
}

TEST(PickUp, KeyTakesTheLowerIdWithin300) {
    const glm::vec3 hero{1000.0f, 1000.0f, 0.0f};
    const std::vector<NearItem> items{
        {5, true, {1200.0f, 1000.0f, 0.0f}},
        {3, true, {1000.0f, 1250.0f, 0.0f}},
        {1, true, {1300.0f, 1000.0f, 0.0f}},  // exactly 300: never
        {2, false, {1000.0f, 1000.0f, 0.0f}},
    };
    EXPECT_EQ(key_pick(items, hero), 3);
    EXPECT_FALSE(key_pick(std::span(items).subspan(2), hero));
    // A click's reach is measured to the item's cell centre in the ground plane.
    EXPECT_TRUE(within_pick_up({1050.0f, 1050.0f, 900.0f}, {1180.0f, 1010.0f, 0.0f}));
    EXPECT_FALSE(within_pick_up({1050.0f, 1050.0f, 0.0f}, {1210.0f, 1050.0f, 0.0f}));
}

TEST(PickUp, BagSizeFromTheItemRecord) {
    // Records 0 to 3 of group 0: a zero side measures 1 x 1, as does a record past the table.
    const std::pair<std::uint8_t, std::uint8_t> sides[] = {{0, 0}, {2, 0}, {0, 3}, {2, 3}};
    std::vector<std::uint8_t> bytes(4 * vorn_3d::items::ItemTable::record_length, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i * vorn_3d::items::ItemTable::record_length + 36] = sides[i].first;
        bytes[i * vorn_3d::items::ItemTable::record_length + 37] = sides[i].second;
    }
    const vorn_3d::items::ItemTable table(bytes);
    const std::pair<std::uint8_t, std::uint8_t> want[] = {{1, 1}, {1, 1}, {1, 1}, {2, 3}, {1, 1}};
    for (std::uint8_t index = 0; index < 5; ++index) {
        const auto size = vorn_3d::ui::interface::grid::size_of(table, 0, index);
        EXPECT_EQ(std::pair(size.w, size.h), want[index]) << int{index};
    }
}

TEST(Cells, OfPositionsClamped) {
    EXPECT_EQ(cell_of({-5.0f, 25599.0f, 0.0f}), (Cell{0, 255}));
    EXPECT_EQ(cell_of({40000.0f, 1234.0f, 0.0f}), (Cell{255, 12}));
    EXPECT_EQ(cell_of({-5.0f, 25650.0f, 0.0f}), (Cell{0, 255}));
    EXPECT_EQ(cell_index(cell_of({150.0f, 250.0f, 0.0f})), 2u * 256 + 1);
    EXPECT_TRUE(blocked_cell(8));
    EXPECT_FALSE(blocked_cell(8 | 0x20));
    EXPECT_FALSE(blocked_cell(7));
}
