/*
 * Checks the walking rules by calling them in the order a session uses them: plan judges a
 * request, start installs the walk in the world, and advance sends a leg or ends the walk once its
 * due time has come. The world record and a hand-moved clock are the state these calls share, so
 * due times are compared to the millisecond. Replies travel through one-shot channels, which lets
 * a test tell a pending answer from a sent or closed one. Step checking, cutting into legs,
 * pauses, halts, the teleport checks and the clamped time arithmetic are also tested on their own.
 */
#include "fixture.hpp"

#include <vorn_client/client/walk.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

using namespace walk_tests;
using namespace std::chrono_literals;
namespace walk = vorn_client::client::walk;
using walk::Pacing;

namespace {

using WalkReply = Reply<Pos, WalkError>;
using Bytes = std::vector<std::uint8_t>;

// A straight step takes 400 ms here. With odds of 0 no pause is drawn, so by default a leg's due
// time is the sum of its steps.
Pacing pacing(std::uint64_t packet_steps = 4, std::uint32_t odds = 0,
              config::MsRange pause = {0, 0}) {
    return Pacing{400, packet_steps, odds, pause};
}

// The receiver is dropped on return, so the sender inside the request has no reader. Tests read
// the walk's answer from the WalkReply whose sender goes to walk::start.
commands::Walk request(std::vector<Dir> steps,
                       std::optional<std::pair<std::uint8_t, std::uint8_t>> start = std::nullopt,
                       std::optional<std::uint64_t> pace = std::nullopt) {
    auto [sender, receiver] = runtime::OneShot<commands::Walk::Result>::make();
    return commands::Walk{pace, std::move(steps), start, std::move(sender)};
}

// A walk in the world, driven as the session loop would drive it.
struct Walker {
    explicit Walker(Cells cells = {}) : terrain(terrain_of(std::move(cells))) {}
    testkit::ManualClock clock;
    session::World world = world_at();
    runtime::Locked<terrain::Terrain> terrain;
    // Read afresh on each call, so a test can replace it after construction and before accept.
    Pacing pace = pacing();
    // A fixed seed makes the pause draws repeat from run to run.
    walk::Rng rng{7};

    // No hold, no teleport pending, and a pointer to this Walker's own terrain, so the result must
    // not outlive the Walker.
    walk::Checks checks() { return {0, false, &terrain}; }

    std::expected<walk::Plan, WalkError> plan(const commands::Walk& r) {
        return walk::plan(world, pace, checks(), r, clock.now());
    }
    // Accepts the walk and sends its first leg, as the walk command does.
    walk::Advance accept(const commands::Walk& r, WalkReply& reply) {
        // Planning, starting and advancing all see the same instant because the clock moves only
        // when a test moves it. The new walk is therefore due at once, and the advance sends its
        // first leg or, with no legs, ends it.
        auto p = plan(r);
        EXPECT_TRUE(p) << debug::form(p.error());
        walk::start(world, std::move(*p), pace, reply.take(), clock.now());
        return walk::advance(world, pace, rng, clock.now());
    }
    walk::Advance advance() { return walk::advance(world, pace, rng, clock.now()); }
    // Moves the clock to the walk's next due time and takes that step.
    walk::Advance step() {
        // Needs a walk in the world, since next_due is read through world.walk. After a WalkOver
        // the walk is gone and advance() has to be used instead.
        clock.advance(world.walk->next_due - clock.now());
        return advance();
    }
};

// Builds the expected message with the protocol's own encoder, so comparing against it checks the
// start cell and the steps. The packing itself is pinned by the tests that spell out raw bytes.
Bytes walk_bytes(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> d) {
    return proto::msg::walk(x, y, d);
}

}  // namespace

// Blocked carries the index of the refused step and a cell. For a blocked cell it is the cell
// being entered: three steps east from (10, 10) enter x 11, 12 and 13, and the attribute 4 at 13
// gives Blocked{2, 13, 10}. For a step off the map it is the cell being left: from (255, 5), step
// 0 goes north to (255, 4), and step 1 east gives Blocked{1, 255, 4}.
TEST(CheckSteps, RefusalsAndTheirCells) {
    const auto grid = grid_of({{{13, 10}, 4}, {{11, 10}, 1}});
    struct Case {
        Pos start;
        std::vector<Dir> steps;
        bool has_grid;
        std::optional<WalkError> want;
    };
    const std::vector<Case> cases = {
        {{0, 10, 10}, dirs({3, 3, 3}), true, WalkError::Blocked{2, 13, 10}},  // attribute 4
        {{0, 10, 10}, dirs({3, 3}), true, std::nullopt},            // attribute 1 may be walked on
        {{0, 0, 5}, dirs({7}), true, WalkError::Blocked{0, 0, 5}},  // leaves the map
        {{0, 255, 5}, dirs({1, 3}), true, WalkError::Blocked{1, 255, 4}},
        {{0, 10, 10}, {}, true, WalkError::Empty{}},
        {{7, 10, 10}, dirs({3}), false, WalkError::NoTerrain{7}},
        {{7, 10, 10}, {}, false, WalkError::Empty{}},  // Empty comes before the grid
        {{0, 13, 10}, dirs({7}), true, std::nullopt},  // the start cell is not tested
    };
    for (const auto& c : cases) {
        // A null grid stands for a map without terrain and yields NoTerrain, unless the step list
        // is empty.
        auto got = walk::check_steps(c.has_grid ? &grid : nullptr, c.start, c.steps);
        if (c.want)
            EXPECT_EQ(got, std::unexpected(*c.want)) << debug::form(c.start);
        else
            EXPECT_TRUE(got) << debug::form(got.error());
    }
    // Through the shared terrain: map 0 has a grid, map 2 none.
    auto terrain = terrain_of({{{12, 10}, 2}});
    // This overload finds the grid itself from the map number in the start position, where the one
    // above is handed a grid.
    EXPECT_EQ(walk::check_steps(terrain, {0, 10, 10}, dirs({3, 3})),
              std::unexpected(WalkError(WalkError::Blocked{1, 12, 10})));
    EXPECT_EQ(walk::check_steps(terrain, {2, 10, 10}, dirs({3})),
              std::unexpected(WalkError(WalkError::NoTerrain{2})));
}

TEST(Walk, CutIntoLegsOfTheConfiguredSize) {
    const auto steps = dirs({3, 3, 3, 3, 5, 5, 5, 5, 1, 1});
    auto sizes = [](const std::vector<std::vector<Dir>>& legs) {
        std::vector<std::size_t> out;
        for (const auto& l : legs)
            out.push_back(l.size());
        return out;
    };
    // Ten steps in legs of four leave a short last leg of two; order is kept and nothing is
    // padded.
    EXPECT_EQ(sizes(walk::cut(steps, 4)), (std::vector<std::size_t>{4, 4, 2}));
    EXPECT_EQ(sizes(walk::cut(steps, 15)), (std::vector<std::size_t>{10}));
    EXPECT_EQ(sizes(walk::cut(steps, 1)).size(), 10u);
    EXPECT_TRUE(walk::cut({}, 4).empty());
    // Out-of-range sizes are held to 1..=15 so no leg loses steps in the message.
    EXPECT_EQ(sizes(walk::cut(steps, 0)).size(), 10u);
    // Seventeen steps with a size of 99 are cut at 15, leaving 2 for a second leg.
    EXPECT_EQ(sizes(walk::cut(dirs({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}), 99)),
              (std::vector<std::size_t>{15, 2}));
}

TEST(Walk, LegsGoOutOneAtATimeWithTheirBytes) {
    Walker w;
    WalkReply reply;
    const auto t0 = w.clock.now();
    // East 4, south 4, north-east 2 from (10, 10).
    auto first = w.accept(request(dirs({3, 3, 3, 3, 5, 5, 5, 5, 2, 2})), reply);

    auto* leg1 = std::get_if<walk::LegSent>(&first);
    ASSERT_TRUE(leg1);  // the first leg goes out at once
    EXPECT_EQ(leg1->payload, walk_bytes(10, 10, {3, 3, 3, 3}));
    EXPECT_EQ(leg1->payload, (Bytes{0xD7, 10, 10, 0x34, 0x33, 0x33}));
    EXPECT_EQ(leg1->from, (Pos{0, 10, 10}));
    EXPECT_EQ(leg1->to, (Pos{0, 14, 10}));
    EXPECT_EQ(w.world.pos, (Pos{0, 14, 10}));  // the record holds the leg's end cell
    EXPECT_EQ(w.world.dir, 3);
    EXPECT_EQ(w.world.walk->leg->start, t0);
    // Four straight steps of 400 ms: the next leg is due when this one has been walked, not when
    // it was sent.
    EXPECT_EQ(w.world.walk->next_due, t0 + 1600ms);

    auto second = w.step();
    auto* leg2 = std::get_if<walk::LegSent>(&second);
    ASSERT_TRUE(leg2);
    EXPECT_EQ(leg2->payload, (Bytes{0xD7, 14, 10, 0x54, 0x55, 0x55}));
    EXPECT_EQ(w.clock.now(), t0 + 1600ms);

    auto third = w.step();
    auto* leg3 = std::get_if<walk::LegSent>(&third);
    ASSERT_TRUE(leg3);
    EXPECT_EQ(leg3->payload, (Bytes{0xD7, 14, 14, 0x22, 0x22}));
    EXPECT_EQ(leg3->steps, 2u);
    // The first two legs took 1600 ms each. A diagonal step costs 1.4 straight ones, 560 ms, so
    // the last two steps add 1120 ms.
    EXPECT_EQ(w.world.walk->next_due, t0 + 3200ms + 1120ms);
    EXPECT_EQ(w.world.dir, 2);
    // Sending the last leg does not answer the walk; the reply waits until that leg has been
    // walked too.
    EXPECT_EQ(reply.get(), std::unexpected(runtime::ReplyState::Pending));

    // Due with no legs left: the walk ends and is answered with the position.
    auto over = w.step();
    auto* done = std::get_if<walk::WalkOver>(&over);
    ASSERT_TRUE(done);
    // The walk has already left the world when WalkOver is handed out. The reply travels inside
    // WalkOver and goes to the caller through answer(), which uses the object up.
    EXPECT_FALSE(w.world.walk);
    EXPECT_EQ(done->pos, (Pos{0, 16, 12}));
    std::move(*done).answer();
    EXPECT_EQ(reply.answer(), (commands::Walk::Result(Pos{0, 16, 12})));
    // Without a walk, advance has nothing to do and returns the empty alternative.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(w.advance()));
}

TEST(Walk, KnownAnswerLegAndTraceLine) {
    testkit::LogCapture log;
    Walker w;
    w.world = world_at(130, 120);
    WalkReply reply;
    auto sent = w.accept(request(dirs({1, 2, 3})), reply);
    ASSERT_TRUE(std::holds_alternative<walk::LegSent>(sent));
    // Three different directions show the packing. After the start cell, 0x13 holds the first
    // step's direction 1 and the count 3. The steps follow two to a byte, 0x12 and 0x30, with a
    // zero filling the odd half.
    EXPECT_EQ(std::get<walk::LegSent>(sent).payload, (Bytes{0xD7, 0x82, 0x78, 0x13, 0x12, 0x30}));
    EXPECT_TRUE(log.contains("walk Pos { map: 0, x: 130, y: 120 } -> (132,118), 3 steps"));
    // Two straight and one diagonal step at 400 ms.
    EXPECT_EQ(w.world.walk->next_due - w.clock.now(), 1360ms);
}

TEST(Walk, EmptyWalkFromTheOwnCellAnswersAtOnce) {
    Walker w;
    WalkReply reply;
    // The declared start equals the recorded cell, so the empty walk is accepted. It has no legs,
    // and the first advance ends it where the character stands.
    auto result = w.accept(request({}, std::pair<std::uint8_t, std::uint8_t>{10, 10}), reply);
    auto* over = std::get_if<walk::WalkOver>(&result);
    ASSERT_TRUE(over);
    std::move(*over).answer();
    EXPECT_EQ(reply.answer(), (commands::Walk::Result(Pos{0, 10, 10})));
    // Without a declared start an empty walk is refused.
    EXPECT_EQ(w.plan(request({})), std::unexpected(WalkError(WalkError::Empty{})));
}

TEST(Walk, NewWalkFromTheCellBeingSteppedTowardsCarriesTheStep) {
    Walker w;
    WalkReply old;
    const auto t0 = w.clock.now();
    w.accept(request(dirs({3, 3, 3})), old);  // east from (10, 10), 400 ms a step
    w.clock.advance(500ms);                   // 100 ms into the second step, towards (12, 10)

    const auto r = request(dirs({5, 5}), std::pair<std::uint8_t, std::uint8_t>{12, 10});
    auto p = w.plan(r);
    ASSERT_TRUE(p);
    // At 500 ms the character has left (11, 10) and is 100 ms into the step to (12, 10). The plan
    // starts from the cell being left, puts that east step in front of the requested ones and
    // records the 100 ms as carried.
    EXPECT_EQ(*p, (walk::Plan{{0, 11, 10}, dirs({3, 5, 5}), 100ms, 400}));

    WalkReply fresh;
    // Starting over a walk under way answers the old caller with Superseded before the new walk
    // sends anything.
    walk::start(w.world, std::move(*p), w.pace, fresh.take(), w.clock.now());
    EXPECT_EQ(old.answer(), (commands::Walk::Result(std::unexpected(WalkError::Superseded{}))));
    auto sent = w.advance();
    ASSERT_TRUE(std::holds_alternative<walk::LegSent>(sent));
    EXPECT_EQ(std::get<walk::LegSent>(sent).payload, walk_bytes(11, 10, {3, 5, 5}));
    // The leg counts as begun when the carried step began.
    EXPECT_EQ(w.world.walk->leg->start, t0 + 400ms);
    // The carry is spent on the first leg, so it cannot shift the timing of later ones.
    EXPECT_EQ(w.world.walk->carry, 0ms);
    // Three straight steps counted from 400 ms end at 1600 ms. Counting from the present 500 ms
    // would charge the carried step's first 100 ms twice.
    EXPECT_EQ(w.world.walk->next_due, t0 + 400ms + 1200ms);
    EXPECT_EQ(w.world.pos, (Pos{0, 12, 12}));
}

TEST(Walk, DeclaredStartOnTheLegOrElsewhere) {
    Walker w;
    WalkReply old;
    // One leg covering (10, 10) to (13, 10). None of the plans below is started, so each is judged
    // against this same leg at 500 ms.
    w.accept(request(dirs({3, 3, 3})), old);
    w.clock.advance(500ms);
    // A cell already passed: the walk starts there, with nothing carried.
    auto passed = w.plan(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{10, 10}));
    ASSERT_TRUE(passed);
    EXPECT_EQ(*passed, (walk::Plan{{0, 10, 10}, dirs({5}), 0ms, 400}));
    // A cell ahead on the leg.
    auto ahead = w.plan(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{13, 10}));
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->start, (Pos{0, 13, 10}));
    // Off the leg.
    EXPECT_EQ(w.plan(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{10, 11})),
              std::unexpected(WalkError(WalkError::Interrupted{InterruptCause::Relocated})));
    // With no walk, the declared start must be the recorded cell.
    Walker still;
    // The recorded cell is (10, 10), so a start one cell to the east counts as relocated even
    // though it is adjacent.
    EXPECT_EQ(still.plan(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{11, 10})),
              std::unexpected(WalkError(WalkError::Interrupted{InterruptCause::Relocated})));
    EXPECT_TRUE(still.plan(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{10, 10})));
}

TEST(Walk, RefusalsInOrder) {
    Walker w({{{11, 10}, 2}});
    const auto blocked = request(dirs({3}));
    // Each call removes the reason reported by the one before, starting with all of them true at
    // once, so every result shows which check comes first: dead, held, teleport pending, then the
    // steps.
    auto with = [&](bool alive, std::uint64_t hold, bool teleport) {
        w.world.alive = alive;
        return walk::plan(w.world, w.pace, {hold, teleport, &w.terrain}, blocked, w.clock.now());
    };
    EXPECT_EQ(with(false, 1, true), std::unexpected(WalkError(WalkError::Dead{})));
    EXPECT_EQ(with(true, 1, true), std::unexpected(WalkError(WalkError::Held{})));
    EXPECT_EQ(with(true, 0, true),
              std::unexpected(WalkError(WalkError::Interrupted{InterruptCause::Relocated})));
    EXPECT_EQ(with(true, 0, false), std::unexpected(WalkError(WalkError::Blocked{0, 11, 10})));
    // No terrain at all.
    EXPECT_EQ(walk::plan(w.world, w.pace, {}, blocked, w.clock.now()),
              std::unexpected(WalkError(WalkError::NoTerrain{0})));
    // A refusal changes nothing.
    EXPECT_FALSE(w.world.walk);
    EXPECT_EQ(w.world.pos, (Pos{0, 10, 10}));
}

TEST(Walk, PaceAndPauseMustFitTheClock) {
    Walker w;
    const auto too_slow = std::unexpected(WalkError(WalkError::TooSlow{}));
    const auto max = ~std::uint64_t{0};
    EXPECT_EQ(w.plan(request(dirs({3}), std::nullopt, max)), too_slow);
    // A diagonal step is 1.4 straight ones: a pace whose straight step fits may still not.
    const std::uint64_t range_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       runtime::Duration::max() - w.clock.now().time_since_epoch())
                                       .count();
    // range_ms is the time left between now and the end of the clock. One straight step just below
    // it fits, the same pace times 1.4 does not, and two steps of half the range plus one add up
    // to more than the range.
    EXPECT_TRUE(w.plan(request(dirs({3}), std::nullopt, range_ms - 1)));
    EXPECT_EQ(w.plan(request(dirs({2}), std::nullopt, range_ms - 1)), too_slow);
    EXPECT_EQ(w.plan(request(dirs({3, 3}), std::nullopt, range_ms / 2 + 1)), too_slow);
    // The clock reaches about 292 years: a step of a thousand years cannot be timed, one of a
    // hundred years can.
    const std::uint64_t millennium = 1000ull * 365 * 24 * 3600 * 1000;
    EXPECT_EQ(w.plan(request(dirs({3}), std::nullopt, millennium)), too_slow);
    EXPECT_TRUE(w.plan(request(dirs({3}), std::nullopt, millennium / 10)));

    // The longest pause counts after every leg, but only when pauses are drawn.
    w.pace = pacing(4, 1, {0, max});
    // The plan reckons with the longest pause that could be drawn, not a likely one, so a range
    // starting at 0 is still refused.
    EXPECT_EQ(w.plan(request(dirs({3}))), too_slow);
    w.pace = pacing(4, 0, {0, max});
    EXPECT_TRUE(w.plan(request(dirs({3}))));
    // Legs of one step give one pause per step. One pause of half the range plus 400 ms fits; two
    // such pauses plus 800 ms do not.
    w.pace = pacing(1, 2, {0, range_ms / 2});
    EXPECT_TRUE(w.plan(request(dirs({3}))));
    EXPECT_EQ(w.plan(request(dirs({3, 3}))), too_slow);
}

TEST(Walk, PausesFollowTheOdds) {
    walk::Rng rng{1};
    for (int i = 0; i < 50; ++i) {
        // Odds of 0 switch pauses off whatever the range says, while odds of 1 draw one each time,
        // within the two bounds.
        EXPECT_EQ(walk::pick_pause(rng, 0, {5, 9}), 0ms);
        const auto p = walk::pick_pause(rng, 1, {5, 9});
        EXPECT_GE(p, 5ms);
        EXPECT_LE(p, 9ms);
    }
    int paused = 0;
    for (int i = 0; i < 400; ++i)
        paused += walk::pick_pause(rng, 4, {7, 7}) == 7ms;
    // Odds of 4 mean about one pause in four, so 400 draws should give around 100. The range {7,
    // 7} fixes the length, which makes a drawn pause countable. The limits are more than four
    // standard deviations wide.
    EXPECT_GT(paused, 60);
    EXPECT_LT(paused, 140);
    // A pause beyond the clock's range is held to the longest duration.
    EXPECT_EQ(walk::pick_pause(rng, 1, {~std::uint64_t{0}, ~std::uint64_t{0}}),
              runtime::Duration::max());
}

TEST(Walk, PauseAfterEveryLegDelaysTheAnswer) {
    testkit::LogCapture log;
    Walker w;
    w.pace = pacing(2, 1, {250, 250});
    WalkReply reply;
    const auto t0 = w.clock.now();
    w.accept(request(dirs({3, 3, 3})), reply);
    EXPECT_TRUE(log.contains("stopping 250 ms after this leg"));
    // Two steps of 400 ms and the pause make 1050 ms. The last leg adds 400 + 250, so the walk is
    // over at 1700 ms although the character arrived at 1450 ms.
    EXPECT_EQ(w.world.walk->next_due, t0 + 800ms + 250ms);
    w.step();  // the last leg, also followed by a pause
    EXPECT_EQ(w.world.walk->next_due, t0 + 1050ms + 400ms + 250ms);
    auto over = w.step();
    ASSERT_TRUE(std::holds_alternative<walk::WalkOver>(over));
    EXPECT_EQ(w.clock.now(), t0 + 1700ms);
}

TEST(Walk, HaltAfterTheLegUnderWay) {
    Walker w;
    w.pace = pacing(2, 1, {300, 300});
    WalkReply reply;
    auto halt = runtime::OneShot<std::monostate>::make();
    w.accept(request(dirs({3, 3, 3, 3, 3, 3})), reply);  // three legs of two
    w.step();                                            // the second leg is under way
    // The second leg starts at 1100 ms, after 800 ms of walking and a 300 ms pause. It ends at
    // 1900 ms, and its own pause would have put the due time at 2200 ms.
    const auto leg_end = w.world.walk->leg->start + 800ms;
    walk::halt(&w.world, std::move(halt.first));
    // Held is set because a third leg was still unsent. It decides the walk's answer: Held in
    // place of the end position.
    EXPECT_TRUE(w.world.walk->held);
    EXPECT_TRUE(w.world.walk->legs.empty());
    EXPECT_EQ(w.world.walk->next_due, leg_end);  // the pause is taken back
    // The halt is answered when the leg under way is finished, since that leg has already been
    // sent.
    EXPECT_EQ(halt.second.try_get(), std::unexpected(runtime::ReplyState::Pending));

    auto over = w.step();
    auto* done = std::get_if<walk::WalkOver>(&over);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->pos, (Pos{0, 14, 10}));  // no third leg went out
    std::move(*done).answer();
    EXPECT_EQ(reply.answer(), (commands::Walk::Result(std::unexpected(WalkError::Held{}))));
    EXPECT_TRUE(halt.second.try_get());
}

TEST(Walk, HaltDuringTheLastLegOrWithoutAWalk) {
    Walker w;
    WalkReply reply;
    auto halt = runtime::OneShot<std::monostate>::make();
    w.accept(request(dirs({3, 3})), reply);
    walk::halt(&w.world, std::move(halt.first));
    // Nothing was left to cut off, so the walk still counts as completed and answers with its
    // position. The halt waiter is answered all the same.
    EXPECT_FALSE(w.world.walk->held);
    auto over = w.step();
    std::move(std::get<walk::WalkOver>(over)).answer();
    EXPECT_EQ(reply.answer(), (commands::Walk::Result(Pos{0, 12, 10})));
    EXPECT_TRUE(halt.second.try_get());

    // No walk, or not in the world: answered at once.
    auto idle = runtime::OneShot<std::monostate>::make();
    walk::halt(&w.world, std::move(idle.first));
    EXPECT_TRUE(idle.second.try_get());
    auto outside = runtime::OneShot<std::monostate>::make();
    // A null world means not being in the world, so there is nothing to wait for.
    walk::halt(nullptr, std::move(outside.first));
    EXPECT_TRUE(outside.second.try_get());
}

TEST(Walk, SupersededWalkClosesItsHaltWaiters) {
    Walker w;
    WalkReply first;
    auto halt = runtime::OneShot<std::monostate>::make();
    w.accept(request(dirs({3, 3, 3, 3, 3})), first);
    walk::halt(&w.world, std::move(halt.first));
    WalkReply second;
    // The clock has not moved, and (14, 10) is the end of the four-step leg already sent, so it is
    // accepted as a start ahead on the leg.
    w.accept(request(dirs({5}), std::pair<std::uint8_t, std::uint8_t>{14, 10}), second);
    EXPECT_EQ(first.answer(), (commands::Walk::Result(std::unexpected(WalkError::Superseded{}))));
    // The waiter was tied to the old walk and goes with it. Closed tells its owner that the leg it
    // waited for never came to an end.
    EXPECT_EQ(halt.second.try_get(), std::unexpected(runtime::ReplyState::Closed));
    EXPECT_EQ(w.world.walk->step_ms, 400u);
}

TEST(Teleport, ChecksInOrder) {
    const auto grid = grid_of({{{10, 10}, 1}, {{12, 12}, 2}});
    auto base = [] {
        auto w = world_at(20, 20);
        w.skills = {6};
        w.stats.mana = 30;
        return w;
    };
    using E = TeleportError;
    struct Case {
        const char* what;
        session::World world;
        bool with_grid;
        std::uint8_t x, y;
        bool waiting;
        std::optional<E> want;
    };
    // The early cases fail several checks at once, so the error shows the order. This one is dead,
    // has no skill and has a reply waiting, yet must report Dead.
    auto dead = base();
    dead.alive = false;
    dead.skills.clear();
    auto no_skill = base();
    no_skill.skills = {5};
    no_skill.stats.mana = 0;
    auto low = base();
    // One below the 30 that base() has, and 30 is enough in the accepted case further down.
    low.stats.mana = 29;
    auto walking = base();
    // An otherwise blank walk, because its mere presence must give Busy.
    walking.walk.emplace(session::Walking{{}, {}, {}, {}, {}, {}, WalkReply().take(), 400, false});
    auto safe = base();
    safe.pos = {0, 10, 10};
    // Filled with push_back because an initializer list would copy its elements, while this moves
    // each World in along with the reply sender a walk holds.
    std::vector<Case> cases;
    cases.push_back({"dead", std::move(dead), true, 21, 20, true, E::Dead});
    cases.push_back({"no skill 6", std::move(no_skill), true, 21, 20, true, E::NotHeld});
    cases.push_back({"mana", std::move(low), true, 21, 20, true, E::Mana});
    cases.push_back({"walking", std::move(walking), true, 21, 20, false, E::Busy});
    cases.push_back({"reply waits", base(), true, 21, 20, true, E::Busy});
    cases.push_back({"safe zone", std::move(safe), true, 11, 10, false, E::SafeZone});
    // The target cell is also blocked, so this shows that distance is tested before the cell.
    cases.push_back({"too far", base(), true, 12, 12, false, E::TooFar});  // 8² + 8² > 64
    // Distance is compared squared and the limit is inclusive: 8² + 0² = 64 is allowed.
    cases.push_back({"eight away", base(), true, 28, 20, false, std::nullopt});
    // Without a grid a target in range counts as blocked, while the next case, out of range, still
    // reports the distance.
    cases.push_back({"no grid, 6 away", base(), false, 26, 20, false, E::Blocked});
    cases.push_back({"no grid, 9 away", base(), false, 29, 20, false, E::TooFar});
    auto blocked_target = base();
    blocked_target.pos = {0, 14, 14};
    cases.push_back({"blocked target", std::move(blocked_target), true, 12, 12, false, E::Blocked});
    for (const auto& c : cases) {
        auto got =
            walk::teleport_check(c.world, c.with_grid ? &grid : nullptr, c.x, c.y, c.waiting);
        if (c.want)
            EXPECT_EQ(got, std::unexpected(*c.want)) << c.what;
        else
            EXPECT_TRUE(got) << c.what;
    }
}

// Additions stop at the clock's last instant, while a subtraction that would pass its first
// instant gives no value, so the caller has to handle that case. Instants before the epoch are
// ordinary values, as the last line shows.
TEST(Walk, TimeArithmeticStaysInTheClocksRange) {
    using runtime::Duration;
    using runtime::Instant;
    using namespace vorn_client::client::leg;
    EXPECT_EQ(ms_duration(1500), 1500ms);
    EXPECT_EQ(ms_duration(~std::uint64_t{0}), Duration::max());
    const Instant late = Instant::max() - 1s;
    EXPECT_EQ(saturating_add(late, 2s), Instant::max());
    EXPECT_EQ(saturating_add(late, 500ms), late + 500ms);
    EXPECT_EQ(checked_sub(late, 1s), late - 1s);
    EXPECT_EQ(checked_sub(Instant::min() + 1s, 2s), std::nullopt);
    EXPECT_EQ(checked_sub(Instant{}, 1s), Instant{} - 1s);
}
