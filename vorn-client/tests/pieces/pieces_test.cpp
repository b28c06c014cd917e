// The snapshot's shared pieces: a publish shares what did not change, a change copies only the
// piece it touches, and what was published never changes afterwards.

#include "../session/test_shared.hpp"

#include <vorn_client/client/session/publish.hpp>
#include <vorn_client/client/session/world.hpp>

#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace vorn_client;
using namespace vorn_client::client;

namespace {

struct InWorld {
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    runtime::Watch<Snapshot> watch{Snapshot::empty(ClientState::Connecting{})};
    runtime::Broadcast<Event>::Sender events = runtime::Broadcast<Event>::make(16);
    runner::Shared shared = test_shared::make({}, clock, watch, events);
    session::Phase phase = session::InWorld{};

    session::World& world() { return std::get<session::InWorld>(phase).world; }
    std::shared_ptr<const Snapshot> publish() {
        session::publish(phase, shared, 1);
        return watch.get();
    }
};

view::Player player(std::uint16_t id, std::string name) {
    view::Player p;
    p.id = id;
    p.name = std::move(name);
    return p;
}

}  // namespace

TEST(Pieces, APublishSharesWhatDidNotChangeAndCopiesWhatDid) {
    InWorld in;
    auto& w = in.world();
    w.view.players.put(player(9, "Cid"));
    w.view.players.put(player(2, "Ann"));
    const std::array<std::uint8_t, 7> sword{1, 0, 10, 0, 0, 0x10, 0};
    w.inventory.edit().put(12, items::Item::decode(sword));
    w.guilds.put(42, {"Oak", {}});
    const auto first = in.publish();

    // Unchanged: every piece is the one published before, and the same as the world's.
    const auto second = in.publish();
    EXPECT_TRUE(second->pieces.players.same_as(first->pieces.players));
    EXPECT_TRUE(second->pieces.inventory.same_as(first->pieces.inventory));
    EXPECT_TRUE(second->pieces.guilds == first->pieces.guilds);
    EXPECT_TRUE(w.view.players.piece().same_as(first->pieces.players));

    // A move copies the players only; the published snapshots keep what they showed.
    ASSERT_TRUE(w.view.moved(2, 140, 50, std::nullopt));
    EXPECT_FALSE(w.view.moved(2, 140, 50, std::nullopt));  // no change, no copy
    const auto third = in.publish();
    EXPECT_FALSE(third->pieces.players.same_as(first->pieces.players));
    EXPECT_TRUE(third->pieces.monsters.same_as(first->pieces.monsters));
    EXPECT_TRUE(third->pieces.inventory.same_as(first->pieces.inventory));
    EXPECT_TRUE(third->pieces.friends.same_as(first->pieces.friends));
    ASSERT_EQ(third->players().size(), 2u);
    EXPECT_EQ(third->players()[0].name, "Ann");  // ascending id
    EXPECT_EQ(third->players()[0].x, 140);
    EXPECT_EQ(first->players()[0].x, 0);

    // A guild more copies one bucket of the book: the old snapshot does not see it.
    w.guilds.put(43, {"Elm", {}});
    const auto fourth = in.publish();
    EXPECT_TRUE(fourth->guilds().contains(43));
    EXPECT_FALSE(third->guilds().contains(43));
    EXPECT_EQ(fourth->guilds().at(42).name, "Oak");
    EXPECT_FALSE(w.guilds.put(43, {"Elm", {}}));  // the same again changes nothing

    // Leaving sight empties the lists for the next snapshot only.
    w.view.clear();
    EXPECT_TRUE(in.publish()->players().empty());
    EXPECT_EQ(fourth->players().size(), 2u);
}

TEST(Pieces, ByIdKeepsAscendingIdsThroughPutsAndRemovals) {
    view::ById<view::Player> list;
    for (std::uint16_t id : {30, 10, 20, 40})
        EXPECT_EQ(list.put(player(id, "P" + std::to_string(id))), view::Put::Inserted);
    EXPECT_EQ(list.put(player(20, "P20")), view::Put::Same);
    EXPECT_EQ(list.put(player(20, "Q20")), view::Put::Replaced);
    EXPECT_TRUE(list.erase(30));
    EXPECT_FALSE(list.erase(30));
    EXPECT_FALSE(list.update(99, [](view::Player& p) { p.x = 1; }));
    std::vector<std::uint16_t> ids;
    for (const auto& p : list)
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{10, 20, 40}));
    EXPECT_EQ(list.at(20).name, "Q20");
    EXPECT_THROW((void)list.at(30), std::out_of_range);
}

namespace {

// An entry that counts how often it is copied.
struct Counted {
    static inline int copies = 0;
    std::uint16_t id = 0;
    int x = 0;
    Counted(std::uint16_t i) : id(i) {}
    Counted(const Counted& o) : id(o.id), x(o.x) { ++copies; }
    Counted(Counted&&) = default;
    Counted& operator=(const Counted& o) {
        id = o.id;
        x = o.x;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) = default;
    bool operator==(const Counted&) const = default;
};

}  // namespace

// Changes published one at a time: once no snapshot holds the list of two publishes back, the
// next change brings it up to date by the entries changed since and takes it back, instead of
// copying the whole list; a list a reader still holds is never written.
TEST(Pieces, AListChangedAnEntryAtATimeTakesBackTheListNobodyHolds) {
    view::ById<Counted> list;
    for (std::uint16_t id = 0; id < 100; ++id)
        list.put(Counted(id));
    auto published = list.piece();  // a snapshot takes the list
    auto set = [&](std::uint16_t id, int x) {
        Counted::copies = 0;
        EXPECT_TRUE(list.update(id, [&](Counted& c) { c.x = x; }));
        return Counted::copies;
    };

    EXPECT_GE(set(7, 1), 100);  // the first change after a publish copies the list
    published = list.piece();   // the next publish: nobody holds the first list any more
    EXPECT_LE(set(9, 2), 3);    // the entry, and entry 7 brought up to date: no copy
    EXPECT_EQ(published->at(9).x, 0);  // what was published stays as it was
    EXPECT_EQ(published->at(7).x, 1);
    EXPECT_EQ(list.at(7).x, 1);
    EXPECT_EQ(list.at(9).x, 2);

    // A reader keeps the list published before: the next change copies.
    const auto reader = published;
    published = list.piece();
    EXPECT_GE(set(11, 3), 100);
    EXPECT_EQ(reader->at(9).x, 0);
    EXPECT_EQ(reader->at(11).x, 0);
    EXPECT_EQ(published->at(11).x, 0);

    // An entry added makes the next change after a publish a copy again.
    published = list.piece();
    list.put(Counted(200));
    published = list.piece();
    EXPECT_GE(set(12, 4), 100);
    EXPECT_EQ(published->at(12).x, 0);
}

// Many moves, arrivals and departures, published one at a time: each snapshot kept shows what
// it showed when it was published, and each new one shows the world as it is.
TEST(Pieces, SnapshotsKeepWhatTheyShowedThroughTakenBackLists) {
    InWorld in;
    auto& w = in.world();
    for (std::uint16_t id : {2, 5, 9})
        w.view.players.put(player(id, "P" + std::to_string(id)));
    std::vector<std::pair<std::shared_ptr<const Snapshot>, std::vector<view::Player>>> kept;
    for (std::uint16_t step = 0; step < 120; ++step) {
        if (step % 13 == 0) {
            w.view.players.put(player(static_cast<std::uint16_t>(100 + step), "New"));
        } else if (step % 17 == 0) {
            w.view.players.erase(static_cast<std::uint16_t>(100 + step - 13));
        } else {
            const auto& list = w.view.players.items();
            const auto id = list[step % list.size()].id;
            w.view.moved(id, static_cast<std::uint8_t>(step), 1, std::nullopt);
        }
        auto s = in.publish();
        EXPECT_EQ(s->players(), w.view.players.items());
        if (step % 3 == 0)
            kept.emplace_back(s, s->players());
    }
    for (const auto& [s, shown] : kept)
        EXPECT_EQ(s->players(), shown);
}
