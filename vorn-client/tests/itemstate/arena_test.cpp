// The event arenas: square entry, event time, the castle and fortress runs with the fortress's
// ring walls in the terrain grid.

#include "fixture.hpp"

#include <vorn_client/chaos.hpp>
#include <vorn_client/client/arena.hpp>

#include <gtest/gtest.h>

using namespace itemstate;
using proto::msg::CastleState;
using proto::msg::inbound::ChaosState;

namespace {

// Each test gets its own terrain, so walls written by one test cannot be seen by another.
struct Arena : Fixture, ::testing::Test {
    // Every fortress map reads Terrain19.att, all cells 0.
    runtime::Locked<terrain::Terrain> terrain{terrain::Terrain(
        terrain::Reader([](std::uint8_t n) -> std::optional<std::vector<std::uint8_t>> {
            // A map that asked for any other file number would get no terrain, so a test that
            // finds a grid also shows that number 19 was read.
            if (n != 19)
                return std::nullopt;
            // Three leading bytes come before the cells, which take one byte each.
            return std::vector<std::uint8_t>(3 + terrain::grid_cells, 0);
        }))};

    // Looks the grid up under the lock, the same terrain object that on_chaos_state is given to
    // change.
    terrain::GridHandle grid(std::uint8_t map) {
        return terrain.with([&](terrain::Terrain& t) { return t.get(map); });
    }
};

TEST_F(Arena, SquareEntryRecordsTheSquareOnlyOnSquareMaps) {
    world.pos.map = 10;
    world.square_entry = {3, 4};
    EXPECT_EQ(arena::on_square_entry(world, 0), commands::EnterSquare::Result{});
    EXPECT_EQ(world.square, SquareEntry{});
    // The pending entry is cleared although map 10 recorded nothing, so the request has to be set
    // again for map 32 below.
    EXPECT_EQ(world.square_entry.index, 0);

    world.pos.map = 32;
    world.square_entry = {3, 4};
    EXPECT_EQ(arena::on_square_entry(world, 0), commands::EnterSquare::Result{});
    EXPECT_EQ(world.square, (SquareEntry{3, 4}));
}

TEST_F(Arena, SquareEntryRefusals) {
    world.pos.map = 9;
    world.square_entry = {2, 1};
    auto r = arena::on_square_entry(world, 9);
    ASSERT_FALSE(r);
    // Code 9 has no refusal of its own and is kept as Other with its number, while 5 below becomes
    // Full.
    EXPECT_EQ(r.error(), SquareError(SquareError::Refused{SquareRefusal::Other{9}}));
    EXPECT_EQ(world.square, SquareEntry{});
    EXPECT_EQ(world.square_entry.index, 0);
    // The first refusal has already cleared the pending entry, and this one is logged all the
    // same.
    arena::on_square_entry(world, 5);
    EXPECT_EQ(lines(),
              (Lines{"Gloam Court entry refused: Other(9)", "Gloam Court entry refused: Full"}));
}

// The first argument is the index asked about, the second the index in the answer, which counts
// from 1. Asked 0 and answered 1 match; asked 0 and answered 3 do not, since 3 is about index 2.
// No result means the question is still open. An answer index of 0 fails the question with
// Unknown, whatever time comes with it.
TEST(EventTime, AnswersOnlyTheQuestionAsked) {
    using R = commands::EventTime::Result;
    EXPECT_EQ(arena::on_event_time(std::nullopt, 1, 5), std::nullopt);
    EXPECT_EQ(arena::on_event_time(0, 3, 5), std::nullopt);  // about index 2: stays pending
    EXPECT_EQ(arena::on_event_time(0, 1, 5), R(Opens{5}));
    EXPECT_EQ(arena::on_event_time(2, 3, 0), R(Opens{}));
    EXPECT_EQ(arena::on_event_time(2, 0, 7), R(std::unexpected(TimeError::Unknown)));
}

// The state is the code capped at 5, so castle(4) has state 4, while castle(11) and castle(12)
// both have state 5 and differ in the raw code alone.
CastleState castle(std::uint8_t code, std::uint16_t first = 1) {
    CastleState s;
    s.code = code;
    s.state = std::min<std::uint8_t>(code, 5);
    s.first = first;
    s.second = 70000;
    s.id = 12;
    return s;
}

// The steps build on each other: the record stored by one call is what the next is compared with,
// so their order matters.
TEST_F(Arena, CastleRun) {
    using Changes = plan::Actions;
    EXPECT_EQ(arena::on_castle_state(world, castle(2)), Changes{});  // over before it began
    EXPECT_EQ(arena::on_castle_state(world, castle(0)),
              (Changes{plan::Publish{}, events::VesperSpireBegins{}}));
    EXPECT_EQ(world.castle, castle(0));
    // The bridge is a passing event. It is reported and logged, but the stored record stays that
    // of code 0 and nothing is published.
    EXPECT_EQ(arena::on_castle_state(world, castle(3)),
              (Changes{events::VesperSpireBridge{}}));
    EXPECT_EQ(world.castle, castle(0));

    EXPECT_EQ(arena::on_castle_state(world, castle(4)), (Changes{plan::Publish{}}));
    EXPECT_EQ(arena::on_castle_state(world, castle(4)), Changes{});
    // The state is again 4, but first went from 1 to 2, and any such difference is enough to
    // publish.
    EXPECT_EQ(arena::on_castle_state(world, castle(4, 2)), (Changes{plan::Publish{}}));
    // At state 5 the raw byte counts too.
    EXPECT_EQ(arena::on_castle_state(world, castle(11)), (Changes{plan::Publish{}}));
    EXPECT_EQ(arena::on_castle_state(world, castle(11)), Changes{});
    EXPECT_EQ(arena::on_castle_state(world, castle(12)), (Changes{plan::Publish{}}));
    EXPECT_EQ(world.castle, castle(12));

    EXPECT_EQ(arena::on_castle_state(world, castle(2)),
              (Changes{plan::Publish{}, events::VesperSpireOver{}}));
    EXPECT_FALSE(world.castle);
    EXPECT_EQ(lines(), (Lines{"Vesper Spire: the run begins", "Vesper Spire: the bridge lowers",
                              "Vesper Spire: the run is over"}));
}

TEST(CastleRecord, TheRawStateByteCountsOnlyAtStateFive) {
    CastleState a = castle(4), b = castle(4);
    b.code = 0xEE;  // cannot come from the wire with state 4; compared by state alone
    EXPECT_TRUE(arena::same_castle(a, b));
    a = castle(11);
    b = castle(11);
    // With the same code, 11, on both sides, a different count still makes the records unequal.
    b.count = 3;
    EXPECT_FALSE(arena::same_castle(a, b));
}

// The value packs two numbers, the low half first: 0x00020001 gives 1 and 2. The last two bytes
// form a third, low byte first, so 3 and 1 give 0x0103.
ChaosState chaos(std::uint8_t state, std::uint32_t value = 0x00020001, std::uint8_t first = 3,
                 std::uint8_t second = 0) {
    return ChaosState{state, value, first, second};
}

TEST_F(Arena, FortressMessagesOffTheFortressMapsAreIgnored) {
    world.pos.map = 9;
    // States 3 and 1 would begin a run and drop a ring on a fortress map; on map 9 both the status
    // and the rings stay as they were.
    EXPECT_EQ(arena::on_chaos_state(world, chaos(3), terrain), plan::Actions{});
    EXPECT_EQ(arena::on_chaos_state(world, chaos(1), terrain), plan::Actions{});
    EXPECT_EQ(world.fortress, FortressStatus{});
    EXPECT_EQ(world.fallen_rings, (std::array<bool, 3>{}));
}

TEST_F(Arena, MiddleRingFallsOnceAndWallsTheGrid) {
    world.pos.map = 19;
    auto out = arena::on_chaos_state(world, chaos(1), terrain);
    const auto walls = chaos::Ring::walls(1);
    // Both corners belong to the rectangle, so it is 18 cells wide and 2 high. The checks at (25,
    // 77) and (42, 78) below would catch an end left out.
    EXPECT_EQ(walls[0], (proto::msg::Rect{25, 77, 42, 78}));
    EXPECT_EQ(out,
              (plan::Actions{plan::Publish{},
                             events::TerrainChanged{{walls.begin(), walls.end()}, 0, 0, 19, 8},
                             events::RivenCragRing{1}}));
    // The state doubles as the ring's index here: state 1 marks entry 1, the middle ring.
    EXPECT_EQ(world.fallen_rings, (std::array<bool, 3>{false, true, false}));

    auto g = grid(19);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->at(25, 77), 8);
    EXPECT_EQ(g->at(42, 78), 8);
    EXPECT_EQ(g->at(41, 100), 8);  // the east wall
    EXPECT_EQ(g->at(43, 100), 0);  // where the outer ring stands
    EXPECT_EQ(g->at(24, 77), 0);
    EXPECT_EQ(g->at(30, 90), 0);  // inside the ring

    // The mark in fallen_rings stops the repeated message before it reaches the grid, so there is
    // no second event or log line either.
    EXPECT_EQ(arena::on_chaos_state(world, chaos(1), terrain), plan::Actions{});
    EXPECT_EQ(grid(19), g);  // not changed again
    EXPECT_EQ(lines(), Lines{"裂岩堡: the Middle ring falls"});
}

TEST_F(Arena, FortressRun) {
    using Changes = plan::Actions;
    world.pos.map = 18;
    // State 5 ends a run, and with none begun it is ignored. The same message gives an event
    // further down, after state 3.
    EXPECT_EQ(arena::on_chaos_state(world, chaos(5), terrain), Changes{});  // not running
    EXPECT_EQ(arena::on_chaos_state(world, chaos(3), terrain),
              (Changes{plan::Publish{}, events::RivenCragBegins{}}));
    EXPECT_EQ(world.fortress, (FortressStatus{{1, 2, 3}, 3}));

    EXPECT_EQ(arena::on_chaos_state(world, chaos(4), terrain), (Changes{plan::Publish{}}));
    EXPECT_EQ(arena::on_chaos_state(world, chaos(4), terrain), Changes{});
    EXPECT_EQ(arena::on_chaos_state(world, chaos(4, 0x00020001, 3, 1), terrain),
              (Changes{plan::Publish{}}));
    EXPECT_EQ(world.fortress, (FortressStatus{{1, 2, 0x0103}, 4}));

    EXPECT_EQ(arena::on_chaos_state(world, chaos(5), terrain),
              (Changes{plan::Publish{}, events::RivenCragOver{}}));
    // 255 is stored in place of the 5 that arrived and marks that no run is on, so the next state
    // 5 has nothing to end.
    EXPECT_EQ(world.fortress.state, 255);
    EXPECT_EQ(arena::on_chaos_state(world, chaos(5), terrain), Changes{});
    EXPECT_EQ(lines(), (Lines{"裂岩堡: the run begins", "裂岩堡: the run is over for us"}));
}

}  // namespace
