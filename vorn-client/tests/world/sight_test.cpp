// The view of what is in sight: meeting players, creatures and ground items, and the small
// changes that follow (moves, actions, gear, deaths, departures, owners, guilds).

#include <vorn_client/client/view.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/monsters.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace vorn_client;
using namespace vorn_client::client;
using proto::msg::Gear;
using proto::msg::GroundEntry;
using proto::msg::ItemId;
using proto::msg::MonsterEntry;
using proto::msg::PlayerEntry;
using proto::msg::SummonEntry;

namespace {

const monsters::MonsterBook& book() {
    // The book is parsed on the first call and then shared by every test through the returned
    // reference. It knows kinds 3, 5 and 226 only; the tests rely on 20 and 999 being absent from
    // it.
    static const auto b = monsters::MonsterBook::parse(
        "3 Spider 12 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "5 Wolf 20 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "226 Guard 999 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    return b;
}

// Facing 3 is relied on later: the rows in MovesAndActions that also pass 3 count as no change of
// direction. The pose is left unset, which the view stores as 255.
PlayerEntry entry(std::uint16_t id, std::string name, std::uint8_t x = 10, std::uint8_t y = 20) {
    PlayerEntry e;
    e.id = id;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.from_x = x;
    e.from_y = y;
    e.dir.value = 3;
    return e;
}

// The default cell (30,40) appears word for word in the expected log lines, so changing it here
// breaks them.
std::vector<MonsterEntry> one(std::uint16_t id, std::uint16_t kind, std::uint8_t x = 30,
                              std::uint8_t y = 40) {
    return {MonsterEntry{id, kind, x, y}};
}

// A view with player 7 (sitting, both hands held, a helm with the extra flag) and creature 50.
view::View sample() {
    // Player 7 and creature 50 are both met on map 4, with 1 passed as our own id. The move,
    // action, gear, mark and death tests depend on these exact values.
    view::View v;
    auto e = entry(7, "Ann");
    e.pose = proto::msg::Pose::Sit;
    e.look.helm = Gear{false, true, 7, 2, 5};
    // What a hand holds is kept twice, as an ItemId and as a Gear in the look, and the two must
    // name the same item: here 0 and 3 in both.
    e.right_hand = ItemId{0, 3};
    e.look.right_hand = Gear{true, false, 0, 3, 9};
    e.left_hand = ItemId{6, 1};
    e.look.left_hand = Gear{false, false, 6, 1, 0};
    std::vector<PlayerEntry> players{e};
    v.meet_players(1, 4, players);
    v.meet_monsters(4, one(50, 3), book());
    return v;
}

// Only lines logged under the session target are collected, in order. Comparing the whole list
// therefore also proves that nothing more was logged there.
std::vector<std::string> messages(const testkit::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines_of("vorn_client::client::session"))
        out.push_back(l.message);
    return out;
}

}  // namespace

TEST(Sight, PlayersAreMetOnceAndReplacedQuietlyWhenChanged) {
    testkit::LogCapture log;
    view::View v;
    // The membership is stored before player 8 is met, so the check on bob.guild shows that
    // meeting a player picks up what is already known for the id.
    v.guilds[8] = guild::Membership{77, true};
    std::vector<PlayerEntry> records{entry(1, "Me"), entry(8, "Bob", 12, 13)};

    EXPECT_TRUE(v.meet_players(1, 4, records));
    EXPECT_FALSE(v.has_player(1));  // our own id is left out
    ASSERT_TRUE(v.has_player(8));
    // This reference is read only before the view changes again; after the replacement below,
    // player 8 is looked up afresh.
    const auto& bob = *v.player(8);
    EXPECT_EQ(bob.name, "Bob");
    EXPECT_EQ(bob.map, 4);
    EXPECT_EQ(bob.pose, 255);
    EXPECT_EQ(bob.dir, 3);
    EXPECT_EQ(bob.guild, (guild::Membership{77, true}));
    // Two records went in but one line comes out, as our own record is skipped without logging.
    EXPECT_EQ(messages(log), std::vector<std::string>{"player Bob (8) in view at (12,13)"});

    log.clear();
    EXPECT_FALSE(v.meet_players(1, 4, records));  // a repeat changes nothing
    // Index 1 is Bob. One differing field is enough for the record to replace the stored player
    // and for the call to return true, but a player already in view is not announced again.
    records[1].x = 14;
    EXPECT_TRUE(v.meet_players(1, 4, records));
    EXPECT_EQ(v.player(8)->x, 14);
    EXPECT_TRUE(messages(log).empty());
}

TEST(Sight, CreaturesAreNamedAndLoggedByWhatTheyAre) {
    testkit::LogCapture log;
    view::View v;
    // The four kinds take four routes: 3 is named by the book, 999 has no name anywhere and
    // becomes "#999", 226 is in the book but counts as an NPC, and 20 is missing from the book but
    // has a fallback name.
    EXPECT_TRUE(v.meet_monsters(2, one(50, 3), book()));
    EXPECT_TRUE(v.meet_monsters(2, one(51, 999), book()));
    EXPECT_TRUE(v.meet_monsters(2, one(52, 226), book()));
    EXPECT_TRUE(v.meet_monsters(2, one(53, 20), book()));
    std::vector<SummonEntry> summons{{"Cid", 54, true, 5, 31, 41}, {"", 55, true, 5, 1, 2}};
    EXPECT_TRUE(v.meet_summons(2, summons, book()));

    const auto& spider = *v.monster(50);
    EXPECT_EQ(spider.name, "Spider");
    EXPECT_EQ(spider.level, 12);
    EXPECT_FALSE(spider.npc);
    EXPECT_EQ(spider.map, 2);
    EXPECT_EQ(v.monster(51)->name, "#999");
    // The level comes from the book, so a kind without an entry has none and is logged as "lv?".
    EXPECT_FALSE(v.monster(51)->level);
    EXPECT_TRUE(v.monster(52)->npc);
    EXPECT_EQ(v.monster(53)->name, view::fallback_name(20));
    // Guards the check above it: if the fallback were just the number form, that comparison would
    // pass without proving that a real name was found.
    EXPECT_NE(view::fallback_name(20), "#20");
    EXPECT_TRUE(v.monster(54)->summon);
    EXPECT_EQ(v.monster(54)->owner, "Cid");

    // The lines follow the order of the calls. An NPC's line carries neither level nor cell.
    EXPECT_EQ(messages(log),
              (std::vector<std::string>{
                  "monster Spider lv12 (50) in view at (30,40)",
                  "monster #999 lv? (51) in view at (30,40)",
                  "npc Guard (52) in view",
                  "monster " + view::fallback_name(20) + " lv? (53) in view at (30,40)",
                  "summon Wolf (54) of Cid in view at (31,41)",
                  "summon Wolf (55) of  in view at (1,2)",
              }));

    log.clear();
    EXPECT_FALSE(v.meet_monsters(2, one(50, 3), book()));
    EXPECT_TRUE(v.meet_monsters(2, one(50, 3, 31, 40), book()));  // another cell: replaced
    EXPECT_EQ(v.monster(50)->x, 31);
    EXPECT_TRUE(messages(log).empty());
}

// Announcing an id again replaces the stored creature, and the owner survives only if the old one
// was a named pet of the same kind. Kind 5 in place of 3 under id 50 is taken as another creature,
// so "Cid" is dropped.
TEST(Sight, APetKeepsItsOwnerOnlyWhileAnnouncedAsTheSameMonster) {
    struct Case {
        const char* what;
        bool summoned;  // first met as a summon, else named a pet
        std::uint16_t kind_again;
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"pet, same kind", false, 3, "Cid"},
        {"pet, other kind", false, 5, std::nullopt},
        {"summon announced as a monster", true, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view::View v;
        if (c.summoned) {
            // Kind and cell equal those of one(50, 3), so the only difference in this row is that
            // the creature was first met as a summon.
            std::vector<SummonEntry> s{{"Cid", 50, true, 3, 30, 40}};
            v.meet_summons(2, s, book());
        } else {
            v.meet_monsters(2, one(50, 3), book());
            // The creature has to be met first, because naming an owner for an id out of sight
            // does nothing.
            EXPECT_TRUE(v.pet_owner(50, "Cid"));
        }
        v.meet_monsters(2, one(50, c.kind_again), book());
        EXPECT_EQ(v.monster(50)->owner, c.owner);
    }
}

TEST(Sight, PetOwnerChangesOnlyACreatureInSight) {
    testkit::LogCapture log;
    view::View v = sample();
    EXPECT_FALSE(v.pet_owner(99, "Cid"));
    // The result tells whether the owner changed: the first "Cid" does, the repeat does not, and
    // "Dan" replaces him.
    EXPECT_TRUE(v.pet_owner(50, "Cid"));
    EXPECT_FALSE(v.pet_owner(50, "Cid"));
    EXPECT_TRUE(v.pet_owner(50, "Dan"));
    EXPECT_EQ(v.monster(50)->owner, "Dan");
    EXPECT_TRUE(log.contains("monster Spider (50) is Cid's pet"));
}

TEST(Sight, GroundEntriesAreMetAndLogged) {
    testkit::LogCapture log;
    // Logged item codes have the second number in hex, so the item {7, 10} below is the 7-0A of
    // this table and gets the name Blade.
    auto names = items::ItemNames::parse("7-0A 2 3 0 0 0 0 0 0 0 0 0 0 0 0 Blade\n");
    view::View v;
    // The third value is the plus in the log: 3 gives "+3", while 0 in the next item leaves the
    // suffix out.
    items::Item blade{7, 10, 3, 20, {}};
    items::Item plain{7, 10, 0, 20, {}};
    std::vector<GroundEntry> records{
        {proto::msg::Money{500}, 1, true, 5, 6}, {blade, 2, true, 7, 8}, {plain, 3, false, 9, 9}};
    EXPECT_TRUE(v.meet_ground(4, records, names));
    EXPECT_FALSE(v.meet_ground(4, records, names));
    ASSERT_TRUE(v.ground_item(2));
    // The map is not part of the record; the 4 given to meet_ground is stored with the item.
    EXPECT_EQ(*v.ground_item(2), (view::Ground{blade, 2, 4, 7, 8}));
    EXPECT_EQ(messages(log), (std::vector<std::string>{
                                 "500 gold on the ground at (5,6)",
                                 "Blade (7-0A) +3 on the ground at (7,8)",
                                 "Blade (7-0A) on the ground at (9,9)",
                             }));

    // Id 9 was never on the ground. One known id in the list is enough for true, and the second
    // call finds neither.
    std::vector<std::uint16_t> ids{9, 1};
    EXPECT_TRUE(v.ground_gone(ids));
    EXPECT_FALSE(v.ground_gone(ids));
    EXPECT_FALSE(v.ground_item(1));
}

TEST(Sight, MovesAndActions) {
    // A changed cell is not the only thing that counts: a sitting player stands up even when moved
    // to its own cell, whereas a new direction alone does not count for a creature.
    struct Case {
        const char* what;
        std::uint16_t id;
        std::uint8_t x, y;
        std::optional<std::uint8_t> dir;
        bool changed;
    };
    // Player 7 sits at (10,20) facing 3; creature 50 stands at (30,40).
    const Case moves[] = {
        {"sitting player, same cell", 7, 10, 20, std::nullopt, true},
        {"creature, same cell, a direction", 50, 30, 40, 6, false},
        {"creature, new cell", 50, 31, 40, std::nullopt, true},
        {"unknown id", 99, 1, 1, 1, false},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh view, so no row sees the move of the one before.
        auto v = sample();
        EXPECT_EQ(v.moved(c.id, c.x, c.y, c.dir), c.changed);
        if (c.id == 7) {
            EXPECT_EQ(v.player(7)->pose, 255);
        }
        if (c.id == 50) {
            EXPECT_EQ(v.monster(50)->x, c.x);
        }
    }

    auto v = sample();
    // The result is ignored on purpose: this move only makes the player stand up, so that the next
    // two checks depend on cell and facing alone.
    v.moved(7, 10, 20, std::nullopt);
    EXPECT_FALSE(v.moved(7, 10, 20, 3));  // standing, same cell and facing
    EXPECT_TRUE(v.moved(7, 10, 20, 4));
    EXPECT_EQ(v.player(7)->dir, 4);

    struct Act {
        std::uint8_t action, dir, pose;
        bool changed;
    };
    // Actions 0x80 to 0x82 give poses 0 to 2, and 0x83 gives 255, standing. The sample already
    // sits in pose 0 facing 3, so the first row changes nothing and the last one changes only the
    // facing.
    const Act acts[] = {{0x80, 3, 0, false},
                        {0x81, 3, 1, true},
                        {0x82, 3, 2, true},
                        {0x83, 3, 255, true},
                        {0x80, 5, 0, true}};
    for (const auto& a : acts) {
        SCOPED_TRACE(a.action);
        auto w = sample();
        EXPECT_EQ(w.acted(7, a.dir, a.action), a.changed);
        EXPECT_EQ(w.player(7)->pose, a.pose);
        EXPECT_EQ(w.player(7)->dir, a.dir);
    }
    EXPECT_FALSE(v.acted(50, 1, 0x81));  // creatures take no pose
}

TEST(Sight, GearChangesOnePieceOfAPlayer) {
    using P = view::Player;
    auto base = sample();
    // Refers into base, which stays untouched because every case works on its own copy.
    const auto& before = *base.player(7);
    struct Case {
        const char* what;
        std::uint8_t slot;
        std::optional<ItemId> item;
        // Applies just the expected difference to a copy of the old player. The whole player is
        // then compared, so a change to any other piece fails the test.
        std::function<void(P&)> expect;
    };
    // Every row passes 7 and true with the item. They end up as the last and first fields of the
    // Gear: ItemId{1, 4} becomes Gear{true, false, 1, 4, 7}. An empty item clears the slot and
    // ignores both.
    const Case cases[] = {
        {"right hand", 0, ItemId{1, 4},
         [](P& p) {
             p.right_hand = ItemId{1, 4};
             p.look.right_hand = Gear{true, false, 1, 4, 7};
         }},
        {"left hand emptied", 1, std::nullopt,
         [](P& p) {
             p.left_hand.reset();
             p.look.left_hand.reset();
         }},
        {"helm keeps its extra flag", 2, ItemId{7, 9},
         [](P& p) {
             // The second field stays true from the sample's helm, since the call does not supply
             // it. Boots, which the sample lacks, start with false.
             p.look.helm = Gear{true, true, 7, 9, 7};
         }},
        {"boots", 6, ItemId{11, 1},
         [](P& p) {
             p.look.boots = Gear{true, false, 11, 1, 7};
         }},
        {"helm taken off", 2, std::nullopt, [](P& p) { p.look.helm.reset(); }},
        {"wings", 7, ItemId{12, 0},
         [](P& p) {
             // Wings and pet have no Gear in the look, so only the ItemId is stored and the 7 and
             // true leave no trace.
             p.wings = ItemId{12, 0};
         }},
        {"pet", 8, ItemId{13, 5},
         [](P& p) {
             p.pet = ItemId{13, 5};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = base;
        P want = before;
        c.expect(want);
        EXPECT_TRUE(v.gear_changed(7, c.slot, c.item, 7, true));
        EXPECT_EQ(*v.player(7), want);
        EXPECT_FALSE(v.gear_changed(7, c.slot, c.item, 7, true));  // the same again
    }
    auto v = base;
    // Slot 9 lies just past the last one used above, and player 99 is not in sight. Both calls
    // must leave the players as they were.
    EXPECT_FALSE(v.gear_changed(7, 9, ItemId{1, 1}, 0, false));
    EXPECT_FALSE(v.gear_changed(99, 0, ItemId{1, 1}, 0, false));
    EXPECT_EQ(v.players, base.players);
}

TEST(Sight, MarksAndGuilds) {
    auto v = sample();
    EXPECT_TRUE(v.set_mark(7, 5));
    EXPECT_FALSE(v.set_mark(7, 5));
    EXPECT_FALSE(v.set_mark(99, 5));

    const guild::Membership g{12, false};
    EXPECT_TRUE(v.set_guild(7, g));
    EXPECT_FALSE(v.set_guild(7, g));
    // The same guild with only the second field changed is still a change.
    EXPECT_TRUE(v.set_guild(7, guild::Membership{12, true}));
    EXPECT_TRUE(v.set_guild(7, std::nullopt));
    EXPECT_FALSE(v.set_guild(7, std::nullopt));
    EXPECT_FALSE(v.player(7)->guild);

    // False means that nobody in view changed, yet the membership is stored and given to player 30
    // on arrival.
    EXPECT_FALSE(v.set_guild(30, g));  // not in sight: kept for when the player comes
    std::vector<PlayerEntry> later{entry(30, "Eve")};
    v.meet_players(1, 4, later);
    EXPECT_EQ(v.player(30)->guild, g);
}

TEST(Sight, DeathsFillTheRecentDeadUpToSixteen) {
    testkit::LogCapture log;
    auto v = sample();
    EXPECT_TRUE(v.died(7));
    EXPECT_TRUE(log.contains("player Ann (7) died"));
    EXPECT_TRUE(v.recent_dead.empty());  // players do not count
    EXPECT_FALSE(v.died(7));

    // Ids 100 to 116 are 17 deaths for 16 places, so 100 drops out and 101 becomes the oldest.
    // Each creature must be met first, as its name is taken from the view when it dies.
    for (std::uint16_t id = 100; id < 117; ++id) {
        v.meet_monsters(4, one(id, 3), book());
        EXPECT_TRUE(v.died(id));
    }
    EXPECT_EQ(v.recent_dead.size(), 16u);
    EXPECT_EQ(v.recent_dead.front().first, 101);
    EXPECT_FALSE(v.creature_name(100));  // the first has been pushed out
    ASSERT_TRUE(v.creature_name(116));
    EXPECT_EQ(*v.creature_name(116), "Spider");

    // The newest pair wins when an id died twice.
    v.meet_monsters(4, one(116, 5), book());
    v.died(116);
    // Id 116 was listed as "Spider" from its first death, so a search that started at the oldest
    // entry would give the wrong name.
    EXPECT_EQ(*v.creature_name(116), "Wolf");
}

TEST(Sight, GoneRemovesWithoutRecentDeadAndForgetsGuilds) {
    testkit::LogCapture log;
    auto v = sample();
    v.guilds[60] = guild::Membership{1, false};
    std::vector<std::uint16_t> only_guild{60};
    // The result speaks only of what was in sight: forgetting a stored guild returns false
    // although the entry is erased.
    EXPECT_FALSE(v.gone(only_guild));
    EXPECT_FALSE(v.guilds.contains(60));

    std::vector<std::uint16_t> ids{7, 50, 99};
    EXPECT_TRUE(v.gone(ids));
    EXPECT_FALSE(v.has_player(7));
    EXPECT_FALSE(v.monster(50));
    // Unlike died, leaving the view records no name, even for creature 50.
    EXPECT_TRUE(v.recent_dead.empty());
    EXPECT_TRUE(log.contains("player Ann (7) out of view"));
}

TEST(Sight, ClearKeepsOnlyTheRecentDead) {
    auto v = sample();
    v.meet_monsters(4, one(51, 3), book());
    // Puts one creature among the recent dead, while 50 stays in view so that clear still has a
    // monster to remove.
    v.died(51);
    v.guilds[7] = guild::Membership{1, false};
    v.clear();
    EXPECT_TRUE(v.players.empty() && v.monsters.empty() && v.ground.empty() && v.guilds.empty());
    EXPECT_EQ(v.recent_dead.size(), 1u);
}
