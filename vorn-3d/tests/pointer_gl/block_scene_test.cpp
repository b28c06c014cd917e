// The pointer block as the world scene runs it on the generated sample town: the tick's
// counters pace the gates and the turn, a walk closes the NPC window, a talk ends the repair
// mode, offline the pick-up key fills the offline gold and bag the interface shows, and the
// hero's own swing and cast play at its attack and magic speeds from their first frame.

#include "fixture.hpp"

#include "../pointer/fixture.hpp"
#include "../requests/recording_port.hpp"
#include "scenes/world/action_events.hpp"
#include "scenes/world/actions.hpp"
#include "scenes/world/block.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using pointer_fixture::Recorder;

// A scene with our own character in the snapshot, standing on (136, 136).
void own_character(WorldScene& s) {
    s.last_snapshot.emplace();
    s.last_snapshot->me.emplace();
    s.last_snapshot->me->pos.x = 136;
    s.last_snapshot->me->pos.y = 136;
}

namespace lib = vorn_client::client;

// One tick and one pointer pass; what the block sent.
std::vector<std::string> step(WorldScene& s, const gfx::Frame& f, int n) {
    Recorder rec;
    s.tick(40.0f * static_cast<float>(n));
    s.pointer_pass(f, 40.0f * static_cast<float>(n), &rec);
    return rec.sent;
}

}  // namespace

TEST_F(PointerGl, TheTicksCountThePausesBeforeGatesAndTheTurn) {
    auto s = town();
    own_character(*s);
    // Gate 2 takes the hero elsewhere from the cells around it; the map never changes here.
    s->gates.gates.assign(3, {});
    s->gates.gates[2] = {1, 0, 135, 135, 137, 137, 0, 0};
    // The pointer at the view's left edge: the turn there faces direction 0, the hero faces 4.
    s->effective_input = {};
    s->effective_input.mouse = {10.0f, 180.0f};
    ASSERT_EQ(s->placed_ticks, 30);

    std::vector<int> gates, turns;
    for (int n = 1; n <= 130; ++n) {
        if (n == 81) {
            // A placement by the server: the intake pauses the gates for 30 ticks.
            auto snap = *s->last_snapshot;
            snap.me->placements = s->placement_mark + 1;
            s->intake(*ctx, snap, {}, 40.0f * static_cast<float>(n));
        }
        for (const std::string& line : step(*s, drawn(*s), n)) {
            if (line == "gate 2")
                gates.push_back(n);
            else if (line.rfind("turn ", 0) == 0)
                turns.push_back(n);
            else
                ADD_FAILURE() << line;
        }
    }
    // 30 ticks after the scene's placement, then 50 after each request, and 30 after the
    // intake's placement before tick 81 (which cuts the 50 after tick 80 short).
    EXPECT_EQ(gates, (std::vector<int>{30, 80, 110}));
    // The standing hero turns toward the pointer after 40 idle ticks, once: then it faces it.
    EXPECT_EQ(turns, (std::vector<int>{40}));
    EXPECT_EQ(s->hero->walker.facing, 315.0f);
    EXPECT_LT(s->idle_ticks, 40u);
}

TEST_F(PointerGl, WalkingAwayClosesTheNpcWindowAndTalkingEndsTheRepairMode) {
    auto s = town();
    own_character(*s);
    gfx::Frame f = drawn(*s);
    const glm::vec3 goal{(139 + 0.5f) * 100.0f, (136 + 0.5f) * 100.0f,
                         s->terrain->height(13950.0f, 13650.0f)};
    const auto click = [&] {
        s->effective_input = {};
        s->effective_input.mouse = screen_of(*s, goal);
        s->effective_input.left_pressed = s->effective_input.left_held = true;
        s->ticked = true;
        s->click_ticks = 100;
        Recorder rec;
        s->pointer_pass(f, 1000.0f, &rec);
        return rec.sent;
    };
    // An open vault: the walk asks the server to close it (close byte 1) and the window shuts.
    s->interface.npc_window = ui::interface::warehouse::Vault{};
    auto sent = click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "close 1");
    EXPECT_EQ(sent[1].rfind("walk 136,136", 0), 0u) << sent[1];
    EXPECT_FALSE(s->interface.npc_window);
    // With no window open only the walk goes out.
    s->hero->walker.walking = false;
    s->hero->walker.path.clear();
    sent = click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("walk ", 0), 0u);

    // A click on the vault keeper next to the hero walks up to it; on arrival the talk goes
    // out and ends the repair mode of the inventory.
    std::deque<monster::MonsterClass> classes(1);
    classes[0].number = 240;
    s->hero->walker = walk::Walker{};
    s->hero->walker.cell = {136, 136};
    s->hero->walker.position = {13650.0f, 13650.0f, 0.0f};
    s->monsters.insert_or_assign(40, monster::Monster(classes[0], 137, 136, nullptr));
    s->interface.repair_mode = 1;
    s->pointed_npc = 40;
    sent = click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("walk 136,136", 0), 0u) << sent[0];
    EXPECT_EQ(s->interface.repair_mode, 1);
    s->hero->walker.walking = false;
    s->effective_input = {};
    Recorder arrived;
    s->pointer_pass(f, 1040.0f, &arrived);
    EXPECT_EQ(arrived.sent,
              (std::vector<std::string>{
                  "talk " +
                  std::to_string(static_cast<int>(scenes::world::pointer::Talk::OpenWarehouse)) +
                  " 40"}));
    EXPECT_EQ(s->interface.repair_mode, 0);
    s->monsters.erase(40);
}

TEST_F(PointerGl, OfflinePickUpsFillTheOfflineGoldAndBag) {
    auto s = town();
    gfx::Frame f = drawn(*s);
    const glm::vec3 at = s->hero->walker.position;
    // A heap of 1500 coins, and an excellent short sword +3 (group 0, index 1, level word 24)
    // with option bytes 5 and 7.
    auto& coins = s->ground_items.items[4];
    coins.item = (std::uint64_t{7183} << 32) | 1500;
    coins.position = at + glm::vec3(50.0f, 0.0f, 0.0f);
    auto& sword = s->ground_items.items[9];
    sword.item = std::uint64_t{7} << 56 | std::uint64_t{5} << 48 | std::uint64_t{1} << 32 | 24;
    sword.position = at + glm::vec3(0.0f, 60.0f, 0.0f);

    const std::optional<std::uint8_t> place = s->bag_room(1, {});
    ASSERT_TRUE(place);
    const auto space = [&] {
        s->hero_facts(nullptr);
        s->effective_input = {};
        s->effective_input.keys = {input::Key::named(input::Key::Kind::Space)};
        s->pointer_pass(f, 1000.0f, nullptr);
    };
    space();  // the lower id first: the coins
    EXPECT_EQ(s->offline_gold, 1500u);
    EXPECT_FALSE(s->ground_items.items.contains(4));
    EXPECT_TRUE(s->offline_inventory.empty());
    space();
    EXPECT_FALSE(s->ground_items.items.contains(9));
    ASSERT_EQ(s->offline_inventory.size(), 1u);
    const auto& e = s->offline_inventory[0];
    EXPECT_EQ(e.slot, *place);
    EXPECT_EQ(e.item.group, 0);
    EXPECT_EQ(e.item.index, 1);
    EXPECT_EQ(e.item.level, 3);
    EXPECT_EQ(e.item.durability, 20);
    EXPECT_EQ(e.item.wire, (std::array<std::uint8_t, 7>{1, 24, 20, 5, 7, 0, 0}));

    // The interface's facts of the next frame hold both.
    s->hero_facts(nullptr);
    EXPECT_EQ(s->belongings.gold, 1500u);
    ASSERT_EQ(s->belongings.items.size(), 1u);
    EXPECT_EQ(s->belongings.items[0].slot, *place);
    EXPECT_EQ(s->belongings.items[0].item, e.item);

    // Two items taken in one frame do not share a place: the second goes beside the first.
    const std::uint8_t first = *s->bag_room(1, {});
    const std::vector<scenes::world::block::Taken> taken{{std::uint64_t{1} << 32, first}};
    EXPECT_NE(s->bag_room(1, taken), first);
}

TEST_F(PointerGl, TheHerosOwnSwingAndCastPlayAtItsSpeedsFromTheFirstFrame) {
    auto s = town();
    own_character(*s);
    ASSERT_TRUE(s->player_models.player);
    auto& play = s->player_models.player_play;
    ASSERT_GT(play.size(), 151u);
    // The session's attack speed 250 and magic speed 100 reach the scene through its
    // interface pass.
    lib::Snapshot snap = *s->last_snapshot;
    snap.me->speeds = vorn_client::speed::Speeds{250, 100};
    gfx::Frame f = drawn(*s);
    testing_port::Recording port;
    s->hero_facts(&snap);
    s->interface_input(f, texts, &snap, port, {}, 1000.0f);
    ASSERT_EQ(s->vis.hero_speeds, (std::pair<std::uint16_t, std::uint16_t>{250, 100}));
    // Out of the safe zone, the beast on the next cell: a click on it swings at once.
    const glm::vec3 at = s->hero->walker.position;
    s->terrain->attributes[136 * 256 + 136] &= static_cast<std::uint16_t>(~terrain::SAFE_ZONE);
    auto& beast = s->monsters.at(7);
    beast.walker.cell = {137, 136};
    beast.walker.position = at + glm::vec3(100.0f, 0.0f, 0.0f);
    for (auto& p : play)
        p.speed = 0.3f;  // what a load gives, before any action event
    s->pointed = sel::Target{sel::MONSTER, 7};
    s->effective_input = {};
    s->effective_input.mouse = {320.0f, 200.0f};
    s->effective_input.left_pressed = s->effective_input.left_held = true;
    s->ticked = true;
    s->click_ticks = 100;
    Recorder rec;
    s->pointer_pass(f, 1000.0f, &rec);
    ASSERT_EQ(rec.sent, std::vector<std::string>{"attack 7"});
    EXPECT_EQ(s->hero->anim.action, 34u);  // the bare-handed swing
    EXPECT_FLOAT_EQ(play[34].speed, 1.6f);
    // The swing's first tick goes 1.6 frames on.
    const float before = s->hero->anim.frame;
    s->tick(1040.0f);
    EXPECT_NEAR(s->hero->anim.frame - before, 1.6f, 1e-4f);

    // The hero's side of a cast writes the speeds before its motion too.
    for (auto& p : play)
        p.speed = 0.3f;
    s->hero->anim = {};
    auto world = s->action_world();
    scenes::world::actions::hero_cast(world, 1, 0);
    const auto motion = s->hero->anim.action;
    const auto speeds = scenes::world::visuals::action_speeds(250, 100);
    const auto row = std::find_if(speeds.begin(), speeds.end(),
                                  [&](const auto& e) { return e.first == motion; });
    ASSERT_NE(row, speeds.end()) << "motion " << motion;
    EXPECT_FLOAT_EQ(play[motion].speed, row->second);
    EXPECT_NE(row->second, 0.3f);
}
