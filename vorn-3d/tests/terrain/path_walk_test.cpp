// The path finder's cases, and walking along a path with the angle helpers.
#include "terrain/path.hpp"
#include "terrain/walk.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using vorn_3d::path::Cell;
using vorn_3d::path::PathFinder;
namespace walk = vorn_3d::walk;

namespace {

using Cells = std::vector<Cell>;

std::vector<std::uint16_t> grid() {
    return std::vector<std::uint16_t>(65536, 0);
}
std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}
Cells diagonal(int from, int to) {
    Cells out;
    for (int k = from; k <= to; ++k)
        out.emplace_back(k, k);
    return out;
}

TEST(PathFinder, Cases) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint16_t>> marks;
        Cell from, to;
        std::optional<Cells> want;
    };
    const std::vector<Case> cases{
        {"goal is the start", {}, {10, 10}, {10, 10}, std::nullopt},
        {"start in column 0", {}, {0, 5}, {10, 10}, std::nullopt},
        {"start in row 0", {}, {5, 0}, {10, 10}, std::nullopt},
        {"straight", {}, {10, 10}, {13, 10}, Cells{{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
        {"diagonal", {}, {10, 10}, {12, 12}, Cells{{10, 10}, {11, 11}, {12, 12}}},
        {"far goal: nearest after 500 expansions", {}, {10, 10}, {40, 40}, diagonal(10, 20)},
        {"blocked goal", {{at(15, 10), 0x04}}, {10, 10}, {15, 10},
         Cells{{10, 10}, {11, 9}, {12, 9}, {13, 9}, {14, 9}}},
        {"0x24 goal passes the goal test, its cell refuses the step", {{at(12, 10), 0x24}}, {10, 10},
         {12, 10}, Cells{{10, 10}, {11, 9}}},
        {"0x40 goal fails the goal test, but can be stepped on", {{at(12, 10), 0x40}}, {10, 10},
         {12, 10}, Cells{{10, 10}, {11, 10}, {12, 10}}},
        {"walled in", {{at(9, 9), 4}, {at(10, 9), 4}, {at(11, 9), 4}, {at(9, 10), 4}, {at(11, 10), 4},
                       {at(9, 11), 4}, {at(10, 11), 4}, {at(11, 11), 4}},
         {10, 10}, {20, 10}, std::nullopt},
    };
    PathFinder finder;
    for (const Case& c : cases) {
        auto g = grid();
        for (const auto& [i, v] : c.marks)
            g[i] = v;
        EXPECT_EQ(finder.find(g, c.from.first, c.from.second, c.to.first, c.to.second), c.want) << c.name;
    }
}

TEST(PathFinder, OccupiedCellsAndTheSafeZone) {
    PathFinder finder;
    auto g = grid();
    // A wall of occupied cells between (10, 10) and (14, 10).
    for (int y = 0; y < 256; ++y)
        g[at(12, y)] = 0x02;
    EXPECT_EQ(finder.find(g, 10, 10, 14, 10), (Cells{{10, 10}, {11, 10}}));  // nearest, stops at the wall
    // From the safe zone the second search may cross occupied cells.
    g[at(10, 10)] = 0x01;
    EXPECT_EQ(finder.find(g, 10, 10, 14, 10), (Cells{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}));
    // ... but not towards an occupied goal: the limit stays 2.
    g[at(14, 10)] = 0x02;
    EXPECT_EQ(finder.find(g, 10, 10, 14, 10), (Cells{{10, 10}, {11, 10}}));
}

TEST(PathFinder, SearchesDoNotLeakAndResultsAreShort) {
    PathFinder finder;
    auto g = grid();
    EXPECT_FALSE(finder.find(std::vector<std::uint16_t>(100, 0), 10, 10, 12, 12));
    // A corridor 21 cells long: the path is found whole and cut to its first 15 cells.
    for (int x = 99; x <= 141; ++x)
        g[at(x, 99)] = g[at(x, 101)] = 0x04;
    const auto first = finder.find(g, 100, 100, 120, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 15u);
    EXPECT_EQ(first->front(), (Cell{100, 100}));
    EXPECT_EQ(first->back(), (Cell{114, 100}));
    EXPECT_EQ(finder.find(g, 100, 100, 120, 100), first);
    (void)finder.find(g, 10, 10, 40, 40);
    EXPECT_EQ(finder.find(g, 10, 10, 12, 12), (Cells{{10, 10}, {11, 11}, {12, 12}}));
    EXPECT_EQ(finder.find(g, 100, 100, 120, 100), first);
}

// Runs the walk as an actor's tick does: steer, then move `speed` units along the facing; calls
// `each` after every move. Gives the ticks taken, or −1 past `limit`.
int walk_through(walk::Walker& w, float speed, int limit, const std::function<void(const walk::Walker&)>& each) {
    int ticks = 0;
    while (!w.move_path()) {
        if (++ticks > limit)
            return -1;
        const float h = w.facing * 3.1415927f / 180.0f;
        w.position.x += speed * std::sin(h);
        w.position.y -= speed * std::cos(h);
        each(w);
    }
    return ticks;
}

TEST(Walk, TwoCellPathEndsAtTheCentre) {
    walk::Walker w;
    w.path = {{10, 10}, {11, 10}};
    w.position = {1050.0f, 1050.0f, 0.0f};
    w.facing = 90.0f;
    w.walking = true;
    EXPECT_GT(walk_through(w, 10.0f, 100, [](const walk::Walker& on) { EXPECT_EQ(on.cell, (walk::Cell{11, 10})); }),
              0);
    EXPECT_EQ(w.position.x, 1150.0f);
    EXPECT_EQ(w.position.y, 1050.0f);
    EXPECT_EQ(w.cell, (walk::Cell{11, 10}));
    EXPECT_EQ(w.path_index, 1u);
    EXPECT_TRUE(w.walking);  // the caller clears it

    walk::Walker empty;
    EXPECT_TRUE(empty.move_path());
    EXPECT_EQ(empty.position, glm::vec3(0.0f));
}

// The point each sub-step heads for, found by where the walk takes its next sub-step: within 20
// units of the point it does, a sixteenth further out it does not. The points are the curve
// through the cells' centres at 1/4, 2/4 and 3/4, then the next centre.
TEST(Walk, CurveTargetsOfEachSubStep) {
    struct Case {
        const char* name;
        std::vector<walk::Cell> path;
        std::size_t index;
        std::uint8_t step;
        glm::vec2 target;
    };
    const std::vector<walk::Cell> two{{10, 10}, {11, 10}};
    const std::vector<walk::Cell> turn{{10, 10}, {11, 10}, {11, 11}};
    const Case cases[]{
        {"two cells, 1/4", two, 0, 0, {1070.3125f, 1050.0f}},
        {"two cells, 2/4", two, 0, 1, {1100.0f, 1050.0f}},
        {"two cells, 3/4", two, 0, 2, {1129.6875f, 1050.0f}},
        {"two cells, the next centre", two, 0, 3, {1150.0f, 1050.0f}},
        {"turn ahead, 1/4", turn, 0, 0, {1070.3125f, 1047.65625f}},
        {"turn ahead, 2/4", turn, 0, 1, {1100.0f, 1043.75f}},
        {"turn ahead, 3/4", turn, 0, 2, {1129.6875f, 1042.96875f}},
        {"turn ahead, the next centre", turn, 0, 3, {1150.0f, 1050.0f}},
        {"after the turn, 1/4", turn, 1, 0, {1157.03125f, 1070.3125f}},
        {"after the turn, 2/4", turn, 1, 1, {1156.25f, 1100.0f}},
        {"after the turn, 3/4", turn, 1, 2, {1152.34375f, 1129.6875f}},
    };
    for (const Case& c : cases)
        for (const glm::vec2 dir :
             {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)})
            for (const bool inside : {true, false}) {
                walk::Walker w;
                w.path = c.path;
                w.path_index = c.index;
                w.step = c.step;
                const glm::vec2 at = c.target + dir * (inside ? 20.0f : 20.0625f);
                w.position = {at.x, at.y, 0.0f};
                const bool done = w.move_path();
                const bool last_step = c.step == 3;
                const bool arrives = inside && last_step && c.index + 2 == c.path.size();
                SCOPED_TRACE(testing::Message() << c.name << " from " << dir.x << "," << dir.y
                                                << (inside ? " inside" : " outside"));
                EXPECT_EQ(done, arrives);
                EXPECT_EQ(w.step, inside ? (last_step ? 0 : c.step + 1) : c.step);
                EXPECT_EQ(w.path_index, inside && last_step ? c.index + 1 : c.index);
                if (arrives) {
                    EXPECT_EQ(glm::vec2(w.position), c.target);
                } else {
                    EXPECT_EQ(glm::vec2(w.position), at);  // only the caller moves the walker
                    // The walker turns to face the point it heads for, snapping on a turn of
                    // 45 degrees or more.
                    EXPECT_FLOAT_EQ(w.facing,
                                    walk::create_angle(at.x, at.y, c.target.x, c.target.y));
                }
            }
}

// The two-cell walk at 7 units a tick, facing +x from the start: the tick of each sub-step
// follows from the curve points 1070.3125, 1100 and 1129.6875 and the centre 1150.
TEST(Walk, TwoCellWalkTickByTick) {
    walk::Walker w;
    w.path = {{10, 10}, {11, 10}};
    w.position = {1050.0f, 1050.0f, 0.0f};
    w.walking = true;
    std::vector<int> steps;
    std::vector<float> xs;
    const int ticks = walk_through(w, 7.0f, 100, [&](const walk::Walker& on) {
        steps.push_back(on.step);
        xs.push_back(on.position.x);
        EXPECT_EQ(on.cell, (walk::Cell{11, 10}));
        EXPECT_EQ(on.facing, 90.0f);
        EXPECT_NEAR(on.position.y, 1050.0f, 1e-3f);
    });
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}));
    for (std::size_t k = 0; k < xs.size(); ++k)
        EXPECT_NEAR(xs[k], 1050.0f + 7.0f * static_cast<float>(k + 1), 1e-3f) << k;
    // The thirteenth call is within 20 of the centre (at 1134): it lands on it and ends.
    EXPECT_EQ(glm::vec2(w.position), glm::vec2(1150.0f, 1050.0f));
    EXPECT_EQ(w.path_index, 1u);
    EXPECT_EQ(w.step, 0);
}

TEST(Walk, WalksAFoundPathAroundAWall) {
    auto g = grid();
    for (int y = 5; y <= 15; ++y)
        g[at(15, y)] = 0x04;
    PathFinder finder;
    const auto path = finder.find(g, 12, 10, 18, 11);
    ASSERT_TRUE(path);
    walk::Walker w;
    w.path = *path;
    w.position = {1250.0f, 1050.0f, 0.0f};
    w.walking = true;
    EXPECT_GT(walk_through(w, 12.0f, 1000,
                           [&](const walk::Walker& on) {
                               // Never through the wall's cells.
                               const int cx = static_cast<int>(on.position.x / 100.0f);
                               const int cy = static_cast<int>(on.position.y / 100.0f);
                               EXPECT_FALSE(g[at(cx, cy)] & 0x04) << cx << "," << cy;
                           }),
              0);
    EXPECT_EQ(w.cell, path->back());
    EXPECT_EQ(glm::vec2(w.position), glm::vec2((path->back().first + 0.5f) * 100.0f,
                                                (path->back().second + 0.5f) * 100.0f));
}

TEST(Walk, FacingSnapsOrEases) {
    walk::Walker w;
    w.path = {{10, 10}, {20, 10}};
    w.position = {1050.0f, 1050.0f, 0.0f};
    w.facing = 350.0f;
    EXPECT_FALSE(w.move_path());
    EXPECT_EQ(w.facing, 90.0f);
    w.facing = 80.0f;
    EXPECT_FALSE(w.move_path());
    EXPECT_EQ(w.facing, 85.0f);
}

TEST(Walk, Angles) {
    EXPECT_EQ(walk::create_angle(0, 0, 0, -5), 0.0f);
    EXPECT_EQ(walk::create_angle(0, 0, 5, 0), 90.0f);
    EXPECT_EQ(walk::create_angle(0, 0, 0, 5), 180.0f);
    EXPECT_EQ(walk::create_angle(0, 0, -5, 0), 270.0f);
    EXPECT_FLOAT_EQ(walk::create_angle(0, 0, 1, 1), 135.0f);
    EXPECT_FLOAT_EQ(walk::create_angle(0, 0, -1, 1), 225.0f);
    EXPECT_FLOAT_EQ(walk::create_angle(0, 0, -1, -1), 315.0f);

    EXPECT_EQ(walk::turn_angle(350, 10, 5), 355.0f);
    EXPECT_EQ(walk::turn_angle(10, 350, 5), 5.0f);
    EXPECT_EQ(walk::turn_angle(5, 350, 5), 0.0f);
    EXPECT_EQ(walk::turn_angle(90, 92, 5), 92.0f);
    EXPECT_EQ(walk::turn_angle(-10, 20, 5), 355.0f);
    EXPECT_EQ(walk::turn_angle(200, 190, 5), 195.0f);
    EXPECT_EQ(walk::turn_angle(358, 3, 5), 3.0f);
}

TEST(Walk, Line) {
    EXPECT_EQ(walk::line(10, 10, 13, 11), (Cells{{10, 10}, {11, 11}, {12, 11}, {13, 11}}));
    const auto long_line = walk::line(0, 0, 30, 0);
    EXPECT_EQ(long_line.size(), 15u);
    EXPECT_EQ(long_line.back(), (Cell{14, 0}));
    EXPECT_EQ(walk::line(5, 5, 5, 5), (Cells{{5, 5}}));
    EXPECT_EQ(walk::line(3, 3, 1, 0), (Cells{{3, 3}, {2, 2}, {1, 1}, {1, 0}}));
}

}  // namespace
