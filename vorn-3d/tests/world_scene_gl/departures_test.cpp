// Departures of the snapshot intake on the generated sample world, windowless: across a run of
// snapshots players and ground items stay, leave and come back, and each step's scene holds
// exactly the listed characters (a returning one made anew), guild marks and holds of listed
// players only, fight marks of present players only, and ground items of listed ids (a
// returning one remade, a staying one kept).

#include "scenes/world/scene.hpp"

#include <testkit/picture_fixture.hpp>

#include <vorn_client/client/snapshot.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace lib = vorn_client::client;
namespace evt = vorn_client::client::events;

namespace {

lib::view::Player player(std::uint16_t id, bool guild) {
    lib::view::Player p;
    p.name = "p" + std::to_string(id);
    p.id = id;
    p.from_x = p.x = static_cast<std::uint8_t>(128 + id);
    p.from_y = p.y = 130;
    p.dir = 1;
    if (guild)
        p.guild = vorn_client::guild::Membership{40u + id, id == 1};
    return p;
}

lib::view::Ground gold(std::uint16_t id) {
    lib::view::Ground g;
    g.id = id;
    g.x = static_cast<std::uint8_t>(id + 120);
    g.y = 137;
    g.what = vorn_client::proto::msg::Money{100u + id};
    return g;
}

// A snapshot in the world, with our own character on (136, 136) or without it.
lib::Snapshot in_world(bool with_me) {
    auto snap = lib::Snapshot::empty(lib::ClientState::InWorld{});
    if (with_me) {
        lib::Me me;
        me.id = 100;
        me.placements = 1;
        me.pos = {0, 136, 136};
        me.dir = 3;
        snap.me = me;
    }
    return snap;
}

// One snapshot of the run: who is listed, whether our own character is in it, the pose actions
// that come with it.
struct Step {
    bool me = true;
    std::vector<std::uint16_t> players;
    std::vector<std::uint16_t> guilded;
    std::vector<std::uint16_t> ground;
    std::vector<std::uint16_t> posing;
};

// What the scene holds of one id after a step. `fresh`: made on this step (a character's
// mark left by the test is gone, a ground item's is gone).
struct Held {
    int step;
    std::uint16_t id;
    bool character, fresh, guild, hold;
};
struct Lying {
    int step;
    std::uint16_t id;
    bool present, fresh;
};

class Departures : public testkit::SampleMonstersTest {};

TEST_F(Departures, ListedIdsStayLeaveAndComeBack) {
    const Step steps[] = {
        // 0: four players, two in guilds, two take a pose; three items.
        {true, {1, 2, 3, 4}, {1, 2}, {10, 11, 12}, {2, 3}},
        // 1: 2 and 4 leave, 5 comes; item 11 goes, 13 comes.
        {true, {1, 3, 5}, {1}, {10, 12, 13}, {}},
        // 2: 2 and 4 come back (2 now without its guild), 3 leaves; item 11 comes back.
        {true, {1, 2, 4, 5}, {1}, {10, 11, 13}, {}},
        // 3: listed twice, unsorted: one entry each.
        {true, {5, 1, 5, 2, 4}, {1}, {13, 10, 13}, {}},
        // 4: our character is absent: the players stay as they were, the items still leave.
        {false, {}, {}, {10}, {}},
        // 5: everybody leaves.
        {true, {}, {}, {}, {}},
    };
    const Held held[] = {
        {0, 1, true, true, true, false},   {0, 2, true, true, true, true},
        {0, 3, true, true, false, true},   {0, 4, true, true, false, false},
        {1, 1, true, false, true, false},  {1, 2, false, false, false, false},
        {1, 3, true, false, false, true},  {1, 4, false, false, false, false},
        {1, 5, true, true, false, false},  {2, 1, true, false, true, false},
        {2, 2, true, true, false, false},  {2, 3, false, false, false, false},
        {2, 4, true, true, false, false},  {2, 5, true, false, false, false},
        {3, 1, true, false, true, false},  {3, 2, true, false, false, false},
        {3, 4, true, false, false, false}, {3, 5, true, false, false, false},
        {4, 1, true, false, true, false},  {4, 2, true, false, false, false},
        {4, 4, true, false, false, false}, {4, 5, true, false, false, false},
    };
    const Lying lying[] = {
        {0, 10, true, true},   {0, 11, true, true},   {0, 12, true, true},
        {1, 10, true, false},  {1, 11, false, false}, {1, 12, true, false},
        {1, 13, true, true},   {2, 10, true, false},  {2, 11, true, true},
        {2, 12, false, false}, {2, 13, true, false},  {3, 10, true, false},
        {3, 11, false, false}, {3, 13, true, false},  {4, 10, true, false},
        {4, 13, false, false}, {5, 10, false, false},
    };
    constexpr std::uint32_t MARK = 0x5;  // left on every character between steps
    WorldScene scene(*ctx, 0);
    float clock = 1000.0f;
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        auto snap = in_world(step.me);
        std::vector<lib::view::Player> players;
        for (const auto id : step.players)
            players.push_back(player(id, std::ranges::find(step.guilded, id) != step.guilded.end()));
        snap.pieces.players.assign(players);
        std::vector<lib::view::Ground> ground;
        for (const auto id : step.ground)
            ground.push_back(gold(id));
        snap.pieces.ground.assign(ground);
        std::vector<lib::Event> events;
        for (const auto id : step.posing)
            events.push_back(evt::PlayerAction{id, 3, 128});
        for (auto& [id, c] : scene.characters) {
            c.aura = MARK;
            scene.vis.marks_of({scenes::world::select::PLAYER, id}).repeat = 7;
        }
        for (auto& [id, g] : scene.ground_items.items)
            g.mark = 9;
        scene.intake(*ctx, snap, events, clock);
        clock += 40.0f;

        std::size_t characters = 0;
        std::size_t marks = 0;
        std::size_t holds = 0;
        for (const Held& h : held) {
            if (h.step != i)
                continue;
            SCOPED_TRACE(h.id);
            const auto c = scene.characters.find(h.id);
            ASSERT_EQ(c != scene.characters.end(), h.character);
            if (h.character) {
                ++characters;
                EXPECT_EQ(c->second.aura != MARK, h.fresh);
                EXPECT_EQ(c->second.name, "p" + std::to_string(h.id));
            }
            // Fight marks stay with a staying player and leave with a departed one, so one who
            // comes back starts without them.
            const auto m = scene.vis.marks.find({scenes::world::select::PLAYER, h.id});
            EXPECT_EQ(m != scene.vis.marks.end() && m->second.repeat == 7, h.character && !h.fresh);
            EXPECT_EQ(scene.guild_marks.contains(h.id), h.guild);
            EXPECT_EQ(scene.held_cells.contains(h.id), h.hold);
            marks += h.guild;
            holds += h.hold;
        }
        EXPECT_EQ(scene.characters.size(), characters);
        EXPECT_EQ(scene.guild_marks.size(), marks);
        EXPECT_EQ(scene.held_cells.size(), holds);
        std::size_t items = 0;
        for (const Lying& l : lying) {
            if (l.step != i)
                continue;
            SCOPED_TRACE(l.id);
            const auto g = scene.ground_items.items.find(l.id);
            ASSERT_EQ(g != scene.ground_items.items.end(), l.present);
            if (l.present) {
                ++items;
                EXPECT_EQ(g->second.mark != 9, l.fresh);
                EXPECT_EQ(g->second.item, (std::uint64_t{7183} << 32 | (100u + l.id)));
            }
        }
        EXPECT_EQ(scene.ground_items.items.size(), items);
        for (const auto& [target, m] : scene.vis.marks)
            if (target.kind == scenes::world::select::PLAYER) {
                EXPECT_TRUE(scene.characters.contains(target.id)) << target.id;
            }
    }
}

// The same player list handed again (the very same piece) still sends a character that stands
// off its reported cell back toward it and still drops the fight marks of unlisted players; a
// new list with a changed name, gear or guild gets through on the frame it comes, and so does
// the same list after a character was put by hand.
TEST_F(Departures, AnUnchangedListStillMovesAndAChangedOneGetsThrough) {
    namespace select = scenes::world::select;
    WorldScene scene(*ctx, 0);
    const auto with = [](std::vector<lib::view::Player> players) {
        auto snap = in_world(true);
        snap.pieces.players.assign(std::move(players));
        return snap;
    };
    const std::vector<lib::Event> none;
    float clock = 1000.0f;
    const auto snap = with({player(1, false), player(2, false)});
    scene.intake(*ctx, snap, none, clock);
    ASSERT_EQ(scene.characters.size(), 2u);
    auto& one = scene.characters.at(1);
    const auto at = std::pair{snap.players()[0].x, snap.players()[0].y};
    EXPECT_FALSE(one.walker.walking);

    // Stopped two cells away: the same list sends it back.
    const terrain::Terrain* ground = scene.terrain ? &*scene.terrain : nullptr;
    one.place(static_cast<std::uint8_t>(at.first + 2), at.second, ground, scene.player_models);
    scene.vis.marks_of({select::PLAYER, 9}).repeat = 1;
    scene.intake(*ctx, snap, none, clock += 40.0f);
    ASSERT_TRUE(one.walker.walking);
    ASSERT_FALSE(one.walker.path.empty());
    EXPECT_EQ(one.walker.path.back(), at);
    EXPECT_FALSE(scene.vis.marks.contains({select::PLAYER, 9}));

    // A new list: player 2 renamed, in a guild and with a helm.
    auto changed = snap.players();
    changed[1].name = "renamed";
    changed[1].guild = vorn_client::guild::Membership{77u, false};
    changed[1].look.helm = vorn_client::proto::msg::Gear{false, false, 7, 0, 3};
    const auto next = with(changed);
    scene.intake(*ctx, next, none, clock += 40.0f);
    const auto& two = scene.characters.at(2);
    EXPECT_EQ(two.name, "renamed");
    ASSERT_TRUE(two.gear[2]);
    EXPECT_EQ(two.gear[2]->group, 7);
    EXPECT_EQ(two.gear[2]->level, 3);
    ASSERT_TRUE(scene.guild_marks.contains(2));
    EXPECT_EQ(scene.guild_marks.at(2).number, 77u);

    // Put by hand under a listed id: the same list is taken in whole again.
    scene.put_player(*ctx, 2, 0, 130, 130, 1, {});
    scene.intake(*ctx, next, none, clock += 40.0f);
    EXPECT_EQ(scene.characters.at(2).name, "renamed");
    ASSERT_TRUE(scene.characters.at(2).gear[2]);
}

// The clips a character queued since the last gathering reach the frame's sounds at the
// intake's start, a handed action's clip after them, and nothing is taken twice.
TEST_F(Departures, QueuedAndActedClipsAreGatheredOnce) {
    WorldScene scene(*ctx, 0);
    auto snap = in_world(true);
    snap.pieces.players.assign({player(1, false), player(2, false)});
    const std::vector<lib::Event> none;
    scene.intake(*ctx, snap, none, 1000.0f);
    scene.pending_sounds.clear();
    scene.characters.at(2).sounds = {900};
    scene.intake(*ctx, snap, {evt::PlayerAction{1, 3, 18}}, 1040.0f);
    EXPECT_EQ(scene.pending_sounds, (std::vector<std::uint16_t>{900, 111}));
    EXPECT_TRUE(scene.characters.at(2).sounds.empty());
    scene.intake(*ctx, snap, none, 1080.0f);
    EXPECT_EQ(scene.pending_sounds, (std::vector<std::uint16_t>{900, 111}));
}

}  // namespace
