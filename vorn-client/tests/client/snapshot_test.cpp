/*
 * Checks what callers see of a session: which snapshot each phase publishes, and how the player's
 * own record is built from the world and the shared state. publish() writes to the fixture's watch
 * and the tests read the result back from there. Me::of and walk_start are called directly, with a
 * manual clock to place a moment exactly inside or at the end of a drink or a step.
 */
#include "../session/test_shared.hpp"

#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/publish.hpp>

#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;
using proto::msg::Dir;
using proto::msg::Pos;

namespace {

// shared is initialised from the three members above it, so it must stay last.
struct Fixture {
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    runtime::Watch<Snapshot> watch{Snapshot::empty(ClientState::Connecting{})};
    runtime::Broadcast<Event>::Sender events = runtime::Broadcast<Event>::make(256);
    runner::Shared shared = test_shared::make({}, clock, watch, events);
};

// Not in alphabetical order on purpose: the published list has to match this one as it came, so
// sorting it would show.
std::vector<proto::msg::CharEntry> three() {
    std::vector<proto::msg::CharEntry> list(3);
    list[0].name = "Cid";
    list[1].name = "Ann";
    list[2].name = "Bob";
    return list;
}

session::World world() {
    session::World w;
    w.name = "Hero";
    w.pos = Pos{3, 100, 120};
    w.stats.agility = 150;
    w.class_ = 0x40;  // class 2
    // Inserted out of order, while the snapshot is expected to list ids upwards: 2, 5, 9 for
    // players, and 102 first for monsters.
    for (std::uint16_t id : {9, 2, 5}) {
        view::Player p;
        p.id = id;
        w.view.players.put(p);
        Monster m;
        m.id = static_cast<std::uint16_t>(id + 100);
        w.view.monsters.put(m);
    }
    // An empty list still means that the warehouse is there, so its money must be published.
    w.warehouse = items::WindowList{};
    w.warehouse_money = 77;
    return w;
}

}  // namespace

TEST(Publish, EachPhaseHasItsSnapshot) {
    Fixture f;
    using namespace session;
    // Takes the phase by value because some phases hold the sending half of a pending answer and
    // must be moved in. The 1 is the id that me carries later.
    auto state_of = [&](Phase p) {
        publish(p, f.shared, 1);
        return f.watch.get();
    };
    // These phases have nothing of their own to show and all read as Connected.
    EXPECT_TRUE(state_of(AwaitGreeting{})->state.is<ClientState::Connected>());
    EXPECT_TRUE(state_of(AwaitEnter{"Ann", 5, 0})->state.is<ClientState::Connected>());
    EXPECT_TRUE(state_of(Leaving{})->state.is<ClientState::Connected>());

    auto choosing = state_of(ChoosingCharacter{three()});
    ASSERT_TRUE(choosing->state.is<ClientState::Choosing>());
    EXPECT_EQ(choosing->state.get_if<ClientState::Choosing>()->value, three());
    EXPECT_FALSE(choosing->me);

    auto [tx, rx] = runtime::OneShot<std::expected<void, DeleteError>>::make();
    // While an edit is pending the callers still see the choice of characters, with the full list.
    auto editing = state_of(Editing{three(), DeleteEdit{"Ann", std::move(tx)}, std::nullopt});
    EXPECT_EQ(editing->state.get_if<ClientState::Choosing>()->value, three());

    const auto version = f.watch.version();
    auto in_world = state_of(InWorld{world()});
    // A phase change is a single write, so a watcher never sees the new state without the world
    // that belongs to it.
    EXPECT_EQ(f.watch.version(), version + 1);
    ASSERT_TRUE(in_world->state.is<ClientState::InWorld>());
    ASSERT_TRUE(in_world->me);
    EXPECT_EQ(in_world->me->name, "Hero");
    EXPECT_EQ(in_world->me->id, 1);
    ASSERT_EQ(in_world->players().size(), 3u);
    EXPECT_EQ(in_world->players()[0].id, 2);
    EXPECT_EQ(in_world->players()[2].id, 9);
    EXPECT_EQ(in_world->monsters()[0].id, 102);
    ASSERT_TRUE(in_world->warehouse);
    EXPECT_EQ(in_world->warehouse->money, 77u);

    // Replaces the whole snapshot, not just its state, so nothing of the lost world stays visible.
    f.shared.set_state(ClientState::Reconnecting{end::EndReason::server_full()});
    auto after = f.watch.get();
    EXPECT_TRUE(after->state.is<ClientState::Reconnecting>());
    EXPECT_FALSE(after->me);
    EXPECT_TRUE(after->players().empty());
}

TEST(MeOf, WalkingAndPlacementsFromTheWorldAndTheSharedState) {
    Fixture f;
    auto w = world();
    f.shared.placements = 7;
    auto me = Me::of(w, f.shared, 4);
    EXPECT_FALSE(me.walking);
    EXPECT_FALSE(me.walk);
    EXPECT_EQ(me.placements, 7u);
    EXPECT_FALSE(me.speeds);  // no item speed table
    // With no leg to follow, the start of a new walk is the current position.
    EXPECT_EQ(me.walk_start(f.clock->now()), w.pos);

    auto [tx, rx] = runtime::OneShot<std::expected<Pos, WalkError>>::make();
    w.walk.emplace(session::Walking{{}, {}, std::nullopt, {}, {}, {}, std::move(tx), 400, false});
    me = Me::of(w, f.shared, 4);
    // walking and walk differ here: the first tells that a walk is pending, the second needs a leg
    // that was sent.
    EXPECT_TRUE(me.walking);  // accepted, no leg sent yet
    EXPECT_FALSE(me.walk);
    EXPECT_EQ(me.walk_start(f.clock->now()), w.pos);
}

TEST(MeOf, SpeedsCountTheDrinkUntilItEnds) {
    Fixture f;
    // An empty table is enough: without a table there are no speeds at all, while an empty one
    // just adds no bonus.
    f.shared.config.item_speeds = std::make_shared<speed::ItemSpeeds>();
    auto w = world();
    w.drink_until = f.clock->now() + 10s;
    EXPECT_EQ(Me::of(w, f.shared, 1).speeds, (speed::Speeds{23, 23}));  // 150 / 50 + 20
    // Now the clock stands exactly at drink_until, and the drink no longer counts: the end itself
    // is excluded.
    f.clock->advance(10s);
    EXPECT_EQ(Me::of(w, f.shared, 1).speeds, (speed::Speeds{3, 3}));
}

TEST(WalkStart, FollowsTheLegUnderWay) {
    testkit::ManualClock clock;
    Me me;
    // Supplies the map number, 2. Its cell lies off the leg's path, so an answer taken from pos
    // instead of the leg would fail below.
    me.pos = Pos{2, 10, 10};
    const auto start = clock.now() + 1s;
    // Three straight steps east of 400 ms each, from (5, 10).
    me.walk = leg::Leg{{Dir{3}, Dir{3}, Dir{3}}, start, 400, 5, 10};

    EXPECT_EQ(me.walk_start(clock.now()), (Pos{2, 5, 10}));  // before the start: the from cell
    clock.advance(1s + 100ms);
    EXPECT_EQ(me.walk_start(clock.now()), (Pos{2, 6, 10}));  // first step under way
    // The steps begin at 0, 400 and 800 ms, so the third is under way and leads to x = 8.
    clock.advance(800ms);                                    // 900 ms in: inside the third step
    EXPECT_EQ(me.walk_start(clock.now()), (Pos{2, 8, 10}));
    // The leg is over, yet its last cell is given, not the x = 10 still held in pos.
    clock.advance(300ms);  // 1200 ms in: walked
    EXPECT_EQ(me.walk_start(clock.now()), (Pos{2, 8, 10}));
}
