/*
 * Checks how long a walked leg takes and which cell it has reached at a given moment. Even
 * directions are diagonal and take 1.4 times the pace, odd ones are straight. A manual clock makes
 * the times exact, so the borders between steps can be tested.
 */
#include <vorn_client/client/leg.hpp>

#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

using namespace vorn_client::client::leg;
using namespace std::chrono_literals;

TEST(Leg, StepTimesAndDuration) {
    EXPECT_EQ(step_time(Dir{1}, 400), 400ms);
    EXPECT_EQ(step_time(Dir{0}, 400), 560ms);
    // 333 times 1.4 is 466.2, and the fraction is cut off.
    EXPECT_EQ(step_time(Dir{2}, 333), 466ms);
    Leg leg{{Dir{3}, Dir{5}, Dir{4}}, {}, 400, 0, 0};
    EXPECT_EQ(leg.duration(), 1360ms);
    EXPECT_EQ(Leg{}.duration(), 0ms);
    // A pace too large for the clock saturates instead of wrapping.
    Leg slow{{Dir{0}, Dir{0}}, {}, ~std::uint64_t{0}, 0, 0};
    EXPECT_GT(slow.duration(), 0ms);
    EXPECT_LE(slow.duration(),
              std::chrono::duration_cast<Ms>(vorn_client::runtime::Duration::max()));
}

TEST(Leg, UnderWayEndCellAndPasses) {
    testkit::ManualClock clock;
    const auto t0 = clock.now();
    // North-east twice (560 ms each), then north, from (10, 10).
    Leg leg{{Dir{2}, Dir{2}, Dir{1}}, t0, 400, 10, 10};

    EXPECT_FALSE(leg.under_way(t0 - 1ms));
    EXPECT_EQ(leg.end_cell(t0 - 1ms), (Cell{10, 10}));
    auto first = leg.under_way(t0 + 100ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cell, (Cell{11, 9}));
    EXPECT_EQ(first->elapsed, 100ms);
    // The steps cover 0 to 560, 560 to 1120 and 1120 to 1520 ms, so 1200 ms is 80 ms into the
    // third. The cell reported is the one the step leads to.
    auto third = leg.under_way(t0 + 1200ms);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->cell, (Cell{12, 7}));
    EXPECT_EQ(third->dir, Dir{1});
    EXPECT_EQ(third->elapsed, 80ms);
    EXPECT_FALSE(leg.under_way(t0 + 1520ms));
    // Once begun, the leg already counts its last cell as the end.
    EXPECT_EQ(leg.end_cell(t0), (Cell{12, 7}));

    EXPECT_TRUE(leg.passes(10, 10));
    EXPECT_TRUE(leg.passes(11, 9));
    EXPECT_TRUE(leg.passes(12, 7));
    EXPECT_FALSE(leg.passes(11, 10));
}

TEST(Leg, StepsOffTheMapStopTheLeg) {
    testkit::ManualClock clock;
    const auto t0 = clock.now();
    Leg leg{{Dir{7}, Dir{7}}, t0, 400, 0, 5};  // west from x = 0
    EXPECT_FALSE(leg.under_way(t0));
    EXPECT_EQ(leg.end_cell(t0 + 5s), (Cell{0, 5}));
    EXPECT_TRUE(leg.passes(0, 5));
    EXPECT_FALSE(step(Cell{255, 255}, Dir{4}));
    EXPECT_EQ(step(Cell{255, 255}, Dir{0}), (Cell{254, 254}));
}
