// The timed event maps: attribute changes, countdowns, results, the wall stages and the
// offline castle steps that play them without a server.

#include "scenes/world/event_maps.hpp"
#include "scenes/world/offline_steps.hpp"

#include "objects/objects.hpp"

#include <vorn_client/chaos.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::event_maps;
namespace ev = vorn_client::client::events;
namespace msg = vorn_client::proto::msg;
using vorn_client::client::Event;
using castle::CastleStep;

// One attribute word for each cell of the 256 × 256 map, row by row: cell (x, y) is at y * 256 +
// x.
std::vector<std::uint16_t> grid() { return std::vector<std::uint16_t>(256 * 256, 0); }

// The map objects' event fields as a trigger, none while idle.
std::optional<Trigger> started(const vorn_3d::objects::Objects& o) {
    // A negative event map marks idle objects. It must be ruled out before the cast below, which
    // would turn it into a huge map number.
    if (o.event_map < 0)
        return std::nullopt;
    return Trigger{static_cast<std::uint32_t>(o.event_map), o.event_kind, o.event_countdown,
                   o.event_speed};
}

vorn_3d::objects::Objects objects_of(std::uint8_t map) {
    vorn_3d::objects::Objects o;
    o.map = map;
    return o;
}

// A rectangle is x1, y1, x2, y2 with both ends included: {1, 2, 2, 2} covers cells 1 and 2 of row
// 2. {5, 5, 3, 6} ends left of its start and is skipped whole, while {254, 255, 255, 255} reaches
// the very last cell.
TEST(EventMaps, AttributeRectanglesSkipInvertedOnes) {
    auto g = grid();
    ev::TerrainChanged e;
    e.rects = {msg::Rect{5, 5, 3, 6}, msg::Rect{1, 2, 2, 2}, msg::Rect{254, 255, 255, 255}};
    e.attr = 8;
    EventMapState state;
    auto objects = objects_of(0);
    event_map_events(state, objects, 0, g, std::vector<Event>{e}, 0.0f);
    EXPECT_EQ(g[2 * 256 + 1], 8);
    EXPECT_EQ(g[2 * 256 + 2], 8);
    EXPECT_EQ(g[255 * 256 + 255], 8);
    // Cell (4, 5) lies between the inverted corners 3 and 5, so it would carry the attribute if
    // the corners were swapped instead of the rectangle being skipped.
    EXPECT_EQ(g[5 * 256 + 4], 0);
    EXPECT_FALSE(started(objects));  // not a castle map
    // With clear set, the same event takes the attribute away instead of adding it, and only
    // inside the new rectangle: (2, 2) loses its 8 while its neighbour (1, 2) keeps it.
    e.clear = 1;
    e.rects = {msg::Rect{2, 2, 2, 2}};
    event_map_events(state, objects, 0, g, std::vector<Event>{e}, 0.0f);
    EXPECT_EQ(g[2 * 256 + 2], 0);
    EXPECT_EQ(g[2 * 256 + 1], 8);
    // A grid shorter than the map keeps the cells it has.
    std::vector<std::uint16_t> small(10, 0);
    // The rectangle names all 65536 cells but only ten exist, so each index has to be checked
    // against the grid's size, not the map's.
    change_attributes(small, std::vector<msg::Rect>{{0, 0, 255, 255}}, true, 1);
    EXPECT_EQ(small[9], 1);
}

// The map number passed in decides whether a countdown counts: map 3 ignores the event that map 12
// accepts. Later countdowns replace the earlier one, and the start is the time handed in with the
// events. The grid may be empty here because no event touches terrain.
TEST(EventMaps, CountdownsAndResultsOnTimedMapsOnly) {
    EventMapState state;
    vorn_3d::objects::Objects objects;
    event_map_events(state, objects, 3, {}, std::vector<Event>{ev::Countdown{2, 0}}, 10.0f);
    EXPECT_EQ(state.countdown.active, 0);
    event_map_events(state, objects, 12, {}, std::vector<Event>{ev::Countdown{2, 0}}, 10.0f);
    EXPECT_EQ(state.countdown.kind, 6);
    EXPECT_EQ(state.countdown.start, 10.0f);
    event_map_events(state, objects, 20, {}, std::vector<Event>{ev::Countdown{4, 12}}, 11.0f);
    EXPECT_EQ(state.countdown.kind, 13);
    event_map_events(state, objects, 9, {}, std::vector<Event>{ev::GloamCourtCountdown{2}}, 12.0f);
    EXPECT_EQ(state.countdown.kind, 3);
    // A castle result off the castle maps changes nothing.
    event_map_events(state, objects, 9, {}, std::vector<Event>{ev::VesperSpireResult{"", 1, 2, 3, 1}}, 0);
    // std::monostate is the state before any result. The castle result arrives on map 9, where the
    // other event of this test was accepted, so being a timed map is not enough.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(state.result));
}

// The own row comes first, then the table in its order until eleven rows are reached. With twelve
// table rows that keeps p0 to p9 and drops p10 and p11. The rank comes from the result's code, not
// from a row's place.
TEST(EventMaps, SquareScoreKeepsElevenRows) {
    msg::SquareResult r;
    r.own = msg::ScoreEntry{"own", 1, 0, 0};
    for (std::uint32_t i = 0; i < 12; ++i)
        r.table.push_back(msg::ScoreEntry{"p" + std::to_string(i), i, 0, 0});
    r.won = true;
    r.code = 4;
    EventMapState state;
    vorn_3d::objects::Objects objects;
    event_map_events(state, objects, 9, {}, std::vector<Event>{ev::GloamCourtResult{r}}, 0);
    const auto& s = std::get<square_run::SquareResult>(state.result);
    ASSERT_EQ(s.rows.size(), 11u);
    EXPECT_EQ(s.rows[0].name, "own");
    EXPECT_EQ(s.rows[10].name, "p9");
    EXPECT_EQ(s.own_rank, 4);
}

// The wall stage is 3 × ring once the bar reaches a ring and one more when that ring's wall falls.
// A ring event plays only from its own reached stage, so repeated or early events do nothing.
TEST(EventMaps, WallStagesFollowInOrder) {
    EventMapState state;
    auto objects = objects_of(18);
    objects.burst_now = false;
    objects.stage = 8;  // a run before this one sank every ring
    event_map_events(state, objects, 18, {}, std::vector<Event>{ev::RivenCragBegins{}}, 0);
    // The start has to replace the old 8 with 0xFF, which stands for no ring yet. Since stages
    // only move forward, a leftover 8 would keep the new run from reaching ring 0.
    EXPECT_EQ(objects.stage, 0xFF);
    EXPECT_TRUE(objects.burst_now);  // the first pillar burst comes at once
    EXPECT_EQ(state.loop, std::vector<std::uint16_t>{153});
    EXPECT_EQ(state.stop, std::vector<std::uint16_t>{158});
    EXPECT_TRUE(state.face_the_gate);
    // Stage 0 expects wall stage 0: after the begin it is 0xFF, so nothing plays.
    event_map_events(state, objects, 18, {}, std::vector<Event>{ev::RivenCragRing{0}}, 0);
    EXPECT_TRUE(state.play.empty());
    EXPECT_FALSE(started(objects));
    // The bar reaching the outer ring makes the wall stage 0; the wall falls once.
    reach_ring(objects, 0);
    EXPECT_EQ(objects.stage, 0);
    event_map_events(state, objects, 18, {},
                     std::vector<Event>{ev::RivenCragRing{0}, ev::RivenCragRing{1}}, 0);
    // Both events come in one batch: ring 0 takes the stage from 0 to 1, and ring 1 then finds 1
    // instead of a reached stage, so 97 is played once and not twice.
    EXPECT_EQ(objects.stage, 1);
    EXPECT_EQ(state.play, std::vector<std::uint16_t>{97});
    EXPECT_EQ(started(objects), (Trigger{18, 1, 40, 1.0f}));
    event_map_events(state, objects, 18, {}, std::vector<Event>{ev::RivenCragRing{5}}, 0);
    EXPECT_EQ(objects.stage, 1);
}

// Ring r sets stage 3 × r, here 1 to 3 and 2 to 6, and only if that lies ahead. The start value
// 0xFF is the exception: it is the largest number but counts as before every ring.
TEST(EventMaps, TheBarMovesTheWallStageOnlyForward) {
    auto objects = objects_of(19);
    // Before the run's first ring, any ring the bar shows.
    reach_ring(objects, 1);
    EXPECT_EQ(objects.stage, 3);
    // A ring behind the stage (the bar still on the outer ring while the middle one sinks, or
    // one already sunk) leaves it.
    objects.stage = 4;
    reach_ring(objects, 0);
    reach_ring(objects, 1);
    EXPECT_EQ(objects.stage, 4);
    objects.stage = 5;
    reach_ring(objects, 2);
    EXPECT_EQ(objects.stage, 6);
    // Rings are numbered 0 to 2. Without that check ring 3 would give stage 9, which is ahead of 6
    // and would be taken.
    reach_ring(objects, 3);  // not a ring
    EXPECT_EQ(objects.stage, 6);
}

// In state 4 the step does two things: it fills the bar from the carrier's time and goal, and it
// returns the number of the carried weapon, which quest_weapon turns into item group 0, index 19.
TEST(EventMaps, CarrierStepFillsTheBarAndHandsTheWeapon) {
    EventMapState state;
    CastleCarrier c{1, 77, 1, 2, 4, 250, 0, 65535};
    EXPECT_EQ(castle_carrier_step(state, 12, c), std::uint8_t{2});
    EXPECT_EQ(state.castle_bar->seconds, 250);
    EXPECT_EQ(state.castle_bar->goal, 65535);
    EXPECT_EQ(state.castle_bar->phase, 5);
    EXPECT_EQ(quest_weapon(2), (std::pair<std::uint8_t, std::uint8_t>{0, 19}));
    // The same carrier in state 3 gives neither weapon nor bar. A fresh state is used so that the
    // bar filled above cannot hide a mistake.
    c.state = 3;
    EventMapState other;
    EXPECT_FALSE(castle_carrier_step(other, 12, c));
    EXPECT_FALSE(other.castle_bar);
    EXPECT_FALSE(castle_carrier_step(other, 20, CastleCarrier{}));
    EXPECT_FALSE(other.castle_bar);
}

// A status without values gives no state at all, so the result may be dereferenced only once they
// are set. The third value, 36, is the bar's count, and as with the castle, state 4 shows the bar
// and state 3 does not.
TEST(EventMaps, FortressStatusIsTheRivenState) {
    vorn_client::client::FortressStatus status;
    EXPECT_FALSE(riven_state(status));
    status.values = {250, 99, 36};
    status.state = 4;
    EventMapState state;
    riven_bar(state, 19, *riven_state(status));
    EXPECT_EQ(state.riven_bar->count, 36);
    status.state = 3;
    EventMapState other;
    riven_bar(other, 19, *riven_state(status));
    EXPECT_FALSE(other.riven_bar);
}

// The result is dereferenced unchecked, so the name must be one that from_str knows.
CastleStep step(const char* name) { return *CastleStep::from_str(name); }

// The steps share one state and build on each other in this order. What "start" puts up, the bar
// and the loop 139, is what "end" takes down again, with 139 now in the stop list.
TEST(OfflineSteps, VesperSpireRun) {
    EventMapState state;
    auto objects = objects_of(11);
    auto g = grid();
    EXPECT_FALSE(offline_steps::play_offline_step(state, objects, 11, g, step("start"), 0));
    EXPECT_EQ(state.castle_bar->seconds, 1200);
    EXPECT_EQ(state.castle_bar->goal, 40);
    EXPECT_EQ(state.loop, std::vector<std::uint16_t>{139});
    offline_steps::play_offline_step(state, objects, 11, g, step("bridge"), 0);
    // (13, 70) and (15, 75) are two cells of the bridge; the step writes attribute 8 into the grid
    // as a terrain event would.
    EXPECT_EQ(g[70 * 256 + 13], 8);
    EXPECT_EQ(g[75 * 256 + 15], 8);
    EXPECT_EQ(started(objects), (Trigger{11, 36, 0, 1.0f}));
    // Only this step has a carrier to report; "start" returned nothing. The 2 is the same weapon
    // number that castle_carrier_step returns.
    EXPECT_EQ(offline_steps::play_offline_step(state, objects, 11, g, step("carry"), 0),
              (offline_steps::Handoff{offline_steps::OFFLINE_CARRIER, 2}));
    offline_steps::play_offline_step(state, objects, 11, g, step("won"), 0);
    const auto& won = std::get<castle_run::CastleResult>(state.result);
    EXPECT_EQ(won.score, 3000u);
    EXPECT_TRUE(won.won);
    offline_steps::play_offline_step(state, objects, 11, g, step("end"), 0);
    EXPECT_FALSE(state.castle_bar);
    EXPECT_EQ(state.stop, std::vector<std::uint16_t>{139});
}

// The second ring is "2" in the step names but index 1 in walls() and reach_ring(). Its walls get
// attribute 8 beforehand, so that their clearing by the fall can be seen.
TEST(OfflineSteps, RivenCragRun) {
    EventMapState state;
    auto objects = objects_of(18);
    auto g = grid();
    auto walls = vorn_client::chaos::Ring::walls(1);
    change_attributes(g, walls, true, 8);
    offline_steps::play_offline_step(state, objects, 18, g, step("chaos-start"), 0);
    offline_steps::play_offline_step(state, objects, 18, g, step("chaos-arm2"), 0);
    EXPECT_EQ(state.riven_bar->count, 36);
    EXPECT_EQ(state.riven_bar->phase, 7);
    // This brings the stage to 3, from which the second ring may fall and go to 4. Without it the
    // fall would find the wrong stage and play nothing.
    reach_ring(objects, 1);
    offline_steps::play_offline_step(state, objects, 18, g, step("chaos-fall2"), 0);
    EXPECT_EQ(state.riven_bar->count, 30);
    EXPECT_EQ(objects.stage, 4);
    EXPECT_EQ(started(objects), (Trigger{18, 1, 40, 1.0f}));
    // The first corner of the first wall had 8 before; the fall opens it.
    EXPECT_EQ(g[walls[0].y1 * 256 + walls[0].x1], 0);
    offline_steps::play_offline_step(state, objects, 18, g, step("chaos-lost"), 0);
    EXPECT_FALSE(std::get<castle_run::ChaosResult>(state.result).won);
    offline_steps::play_offline_step(state, objects, 18, g, step("chaos-end"), 0);
    EXPECT_FALSE(state.riven_bar);
    // The play list grows over the steps and is not emptied by them: 97 is still there from the
    // fall. Whoever plays the entries has to clear the list.
    EXPECT_EQ(state.play, (std::vector<std::uint16_t>{97, 159}));
}

// The bridge changes its cells on any map, but triggers, bars and results depend on the map
// number, so on map 0 nothing else moves.
TEST(OfflineSteps, StepsOffTheirMapOnlyTouchTheTerrain) {
    EventMapState state;
    auto objects = objects_of(0);
    auto g = grid();
    offline_steps::play_offline_step(state, objects, 0, g, step("bridge"), 0);
    offline_steps::play_offline_step(state, objects, 0, g, step("chaos-arm1"), 0);
    offline_steps::play_offline_step(state, objects, 0, g, step("square-result"), 0);
    EXPECT_EQ(g[70 * 256 + 13], 8);
    EXPECT_FALSE(started(objects));
    EXPECT_FALSE(state.riven_bar);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(state.result));
    // On map 9 the sample rows come with the third repeated first.
    offline_steps::play_offline_step(state, objects, 9, g, step("square-result"), 0);
    // Three sample rows with the own row put before them make four. The own row is the third
    // sample, so rows 0 and 3 are equal and the rank is 3.
    const auto& s = std::get<square_run::SquareResult>(state.result);
    ASSERT_EQ(s.rows.size(), 4u);
    EXPECT_EQ(s.rows[0], s.rows[3]);
    EXPECT_EQ(s.own_rank, 3);
}

// The second number packs two values: 0x0001FFFF has 1 in its upper 16 bits and 65535 in its lower
// 16, and the latter is the goal. With id 0 the four carrier fields stay 0, while state, time and
// goal are filled all the same.
TEST(EventMaps, CastleRecordIsTheCarrier) {
    msg::CastleState castle;
    castle.state = 4;
    castle.first = 250;
    castle.second = 0x0001FFFF;
    // No id: nobody carries, the bar still follows.
    auto c = castle_carrier(castle);
    EXPECT_EQ(c, (CastleCarrier{0, 0, 0, 0, 4, 250, 1, 65535}));
    castle.id = 0x4000;
    castle.count = 2;
    c = castle_carrier(castle);
    EXPECT_EQ(c, (CastleCarrier{1, 0x4000, 1, 2, 4, 250, 1, 65535}));
    EventMapState state;
    // Fed into the step, the record's count 2 comes back as the weapon number, which ties the two
    // conversions together.
    EXPECT_EQ(castle_carrier_step(state, 12, c), std::optional<std::uint8_t>(2));
    ASSERT_TRUE(state.castle_bar);
    EXPECT_EQ(state.castle_bar->phase, 5);
}

}  // namespace
