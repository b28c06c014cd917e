// The request, hearing and offline castle passes on a real world scene built windowless from
// the generated sample world: a slash command's notice, the resets after a death, the answer
// texts, and the carrier's quest weapon handed over by an offline castle step.

#include "../requests/recording_port.hpp"
#include "scenes/world/frame_glue.hpp"
#include "scenes/world/offline_steps.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace glue = scenes::world::glue;
namespace ev = vorn_client::client::events;
namespace ib = vorn_3d::ui::interface;
using vorn_client::client::Event;

namespace {

using Recording = testing_port::Recording;

// Place and direction go to put_player separately as well, so callers give the same values in
// both; other fields keep their defaults.
app::Dressed dressed(std::uint8_t x, std::uint8_t y, std::uint8_t dir) {
    app::Dressed d;
    d.x = x;
    d.y = y;
    d.dir = dir;
    return d;
}

// Gives each test a fresh scene on map 11, built on the graphics context of the base fixture.
// Tests change the scene's fields directly, run one pass and read the scene back, so nothing
// carries over from one test to the next.
class GlueGl : public testkit::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, not from this one.
        // Without the check, the scene would be built on a context that may not exist.
        if (!HasFatalFailure())
            scene = std::make_unique<WorldScene>(*ctx, 11);
    }
    void TearDown() override {
        // The scene was built on the base fixture's context, so it is released before the base
        // takes down its own state.
        scene.reset();
        SampleWorldTest::TearDown();
    }

    std::unique_ptr<WorldScene> scene;
};

// A slash line is handled against facts gathered from the scene: line_scene lists the placed
// player at 130, 130 and takes the map number 11 from the scene. Here /trade ends as queued notice
// 478 and sends nothing to the port.
TEST_F(GlueGl, SlashCommandsReadTheSceneAndQueueTheirNotices) {
    scene->put_player(*ctx, 0x4000, 0, 130, 130, 1, dressed(130, 130, 1));
    scene->pointed = scenes::world::select::Target{scenes::world::select::PLAYER, 0x4000};
    auto line = glue::line_scene(*scene, nullptr, 5, 2);
    ASSERT_EQ(line.characters.size(), 1u);
    EXPECT_EQ(line.characters[0].x, 130);
    EXPECT_EQ(line.characters[0].y, 130);
    EXPECT_EQ(line.map, 11);

    Recording port;
    ib::Request r;
    r.chat = {ib::ChatRequest::Line, "", "/trade"};
    r.pointer = 2;
    // The wait starts away from the values expected later, so the 0 ticks and delay 6 below must
    // come from the pass. They show that the pass writes the wait back into the scene and does not
    // change only a copy.
    scene->click_delay = 0;
    scene->click_ticks = 9;
    glue::request_pass(*scene, r, nullptr, texts::Texts{}, port, 5, 2, 1234.0f);
    ASSERT_EQ(scene->pending_notices.size(), 1u);
    EXPECT_EQ(scene->pending_notices[0].first, 478);
    EXPECT_EQ(scene->click_ticks, 0u);
    EXPECT_EQ(scene->click_delay, 6u);
    EXPECT_TRUE(port.calls.empty());

    // The request is emptied first, or the /trade line would be handled a second time. A direct
    // command goes out even with a null snapshot, and the pass's last argument, 1300, is kept as
    // the time it was sent.
    r = {};
    r.command = "/move 2";
    glue::request_pass(*scene, r, nullptr, texts::Texts{}, port, 5, 2, 1300.0f);
    EXPECT_EQ(scene->vis.command_sent_at, std::optional<float>(1300.0f));
    EXPECT_EQ(port.calls, std::vector<std::string>{"command /move 2"});
}

TEST_F(GlueGl, WhisperSwitchReachesTheInterfaceAndTheLineGoesOut) {
    // The command words are looked up in the texts, at 264 for blocking whispers and 265 for
    // allowing them. The table needs 266 entries for index 265 to exist.
    std::vector<std::string> t(266);
    t[264] = "/nowhisper";
    t[265] = "/whisper";
    const texts::Texts texts(std::move(t));
    Recording port;
    ib::Request r;
    // The extra word shows that the command is recognised with text after it, and that the line is
    // sent on whole, not cut to the command.
    r.chat = {ib::ChatRequest::Line, "", "/nowhisper please"};
    glue::request_pass(*scene, r, nullptr, texts, port, 50, 2, 0.0f);
    EXPECT_TRUE(scene->interface.chat_line.block_whispers);
    // Only the text changes, so the request is still a chat line. Notices are not cleared between
    // passes, so 267 from the first and 268 from this one are both in the queue below, in that
    // order.
    r.chat.text = "/whisper";
    glue::request_pass(*scene, r, nullptr, texts, port, 50, 2, 0.0f);
    EXPECT_FALSE(scene->interface.chat_line.block_whispers);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"command /nowhisper please", "command /whisper"}));
    ASSERT_EQ(scene->pending_notices.size(), 2u);
    EXPECT_EQ(scene->pending_notices[0].first, 267);
    EXPECT_EQ(scene->pending_notices[1].first, 268);
}

// The flag is 0 for a plain member, 1 for a master and 2 for no guild. With a snapshot the
// session's membership decides; with a null one the scene's offline record does, which is why the
// same call gives 2 before that record is set and 1 after it.
TEST_F(GlueGl, GuildFlagFromTheSessionOrTheDemo) {
    vorn_client::client::Snapshot snapshot;
    EXPECT_EQ(glue::guild_flag(*scene, &snapshot), 2);
    snapshot.our_guild = vorn_client::guild::Membership{3, false};
    EXPECT_EQ(glue::guild_flag(*scene, &snapshot), 0);
    EXPECT_EQ(glue::guild_flag(*scene, nullptr), 2);
    scene->offline_guild = ib::guild::GuildRecord{};
    scene->offline_guild->is_master = true;
    EXPECT_EQ(glue::guild_flag(*scene, nullptr), 1);
}

// Events of one frame are handled together: the windows, the repair state and the orders are
// reset, and the answers become one notice box and one pending text. Died is given twice, as it
// may come up more than once in a frame, and must not add anything a second time.
TEST_F(GlueGl, HearingResetsTheWindowsOnceAndQueuesTheAnswers) {
    auto& ui = scene->interface;
    ui.windows.npc_panel = 1;
    ui.windows.npc_panel2 = 1;
    ui.repair_mode = 1;
    ui.repair_step = 1;
    // The orders the hero was walking to carry out.
    auto& orders = scene->pointer_state.orders;
    // Each order is set, so a reset that forgets one of them fails the combined check below.
    orders.attack = 5;
    orders.attack_skill = 19;
    orders.pickup = 6;
    orders.talk = 7;
    orders.seat = scenes::world::pointer::Seat{};
    std::vector<Event> events{ev::Died{}, ev::Died{}, ev::ServerCommand{1, 2},
                              ev::PartyAnswered{"Bob", 1, 1}};
    glue::answer_pass(*scene, events);
    EXPECT_EQ(ui.windows.npc_panel, 0);
    EXPECT_EQ(ui.windows.npc_panel2, 0);
    EXPECT_EQ(ui.repair_mode, 0);
    EXPECT_EQ(ui.repair_step, 0);
    EXPECT_EQ(ui.notice_box, ib::NoticeBox(std::uint64_t{652}));
    EXPECT_EQ(ui.pending_texts, std::vector<std::uint64_t>{498});
    EXPECT_FALSE(orders.attack || orders.attack_skill || orders.pickup || orders.talk ||
                 orders.seat);
    // A relocation with an open NPC window closes it and drops an item carried from it; an item
    // carried from the bag stays in hand.
    for (const std::uint8_t source : {std::uint8_t{3}, std::uint8_t{0}}) {
        // The pass closes the window, so it is opened again for each round. Source 3 stands for an
        // item out of the NPC window and is dropped, while source 0 is the bag and is still
        // carried afterwards.
        ui.npc_window = ib::NpcWindow{};
        ui.carried.source = source;
        const std::vector<Event> moved{ev::Relocated{}};
        glue::answer_pass(*scene, moved);
        EXPECT_FALSE(ui.npc_window);
        // The cast makes a failure print the source as a number; a std::uint8_t would be streamed
        // as a character.
        EXPECT_EQ(ui.carried.carrying(), source == 0) << int{source};
    }
}

// apply_reaction changes the interface, appends sounds to the caller's list and returns whether it
// dealt with the reaction. A false result, as for the shop at the end, means that the caller has
// to do the opening itself, so the result must not be ignored.
TEST_F(GlueGl, NpcReactionsOpenAndCloseTheInterfacesWindows) {
    namespace rq = scenes::world::requests;
    auto& ui = scene->interface;
    std::vector<std::uint16_t> sounds;
    ASSERT_TRUE(rq::apply_reaction(ui, rq::Reaction(rq::reaction::Open{
                                           rq::Window::Trainer, 0, true, 9, 0}), sounds));
    EXPECT_TRUE(ui.npc_is(ib::NpcKind::Trainer));
    // Opening a window adds these two sounds in this order. The list belongs to the caller and is
    // not cleared by the call.
    EXPECT_EQ(sounds, (std::vector<std::uint16_t>{25, 28}));
    // A castle entry let through closes whatever is open and turns every flag off.
    ui.windows.inventory = 1;
    ui.windows.npc_panel = 1;
    ui.carried.source = 2;
    ASSERT_TRUE(rq::apply_reaction(ui, rq::Reaction(rq::reaction::Close{}), sounds));
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.windows, ib::WindowFlags{});
    EXPECT_FALSE(ui.carried.carrying());
    // With nothing open the flags still go off.
    ui.windows.party = 1;
    ASSERT_TRUE(rq::apply_reaction(ui, rq::Reaction(rq::reaction::Close{"no cloak"}), sounds));
    EXPECT_EQ(ui.windows, ib::WindowFlags{});
    // The notice box holds either a text number or a finished text. This reaction brings its own
    // text, so the box must hold the string and not a number.
    EXPECT_EQ(ui.notice_box, ib::NoticeBox(std::string("no cloak")));
    // The shop's goods are the interface's own to build.
    EXPECT_FALSE(rq::apply_reaction(ui, rq::Reaction(rq::reaction::Open{rq::Window::Shop, 0, true, 1, 0}),
                                    sounds));
}

// A balloon needs a drawn character whose name matches the speaker. Bob is placed, named and
// listed as drawn, while Hero is in the snapshot but not drawn and gets none. The "#" is cut off
// before the text is shown and logged.
TEST_F(GlueGl, BalloonsGoIntoTheirSlots) {
    namespace sel = scenes::world::select;
    scene->put_player(*ctx, 0x4000, 0, 130, 130, 1, dressed(130, 130, 1));
    scene->name_player(0x4000, "Bob");
    sel::Drawn bob;
    bob.kind = sel::PLAYER;
    bob.id = 0x4000;
    scene->drawn = {bob};
    vorn_client::client::Snapshot snapshot;
    snapshot.me = vorn_client::client::Me{};
    snapshot.me->name = "Hero";
    std::vector<ui::names::Balloon> slots(ui::names::BALLOON_SLOTS);
    std::vector<Event> events{ev::Chat{"Bob", "#loud"}, ev::Chat{"Hero", "not drawn"},
                              ev::Chat{"Bob", "~quiet"}};
    auto logged = glue::balloon_pass(slots, *scene, snapshot, events, texts::Texts{});
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, std::string>>{{"Bob", "loud"}}));
    // An empty name marks a free slot. One used slot still reading "loud" shows that the "~" line
    // neither took a second slot nor replaced the first text, and it is missing from the returned
    // log lines too.
    auto used = std::count_if(slots.begin(), slots.end(),
                              [](const ui::names::Balloon& b) { return !b.name.empty(); });
    EXPECT_EQ(used, 1);
    EXPECT_EQ(slots[0].name, "Bob");
    EXPECT_EQ(slots[0].line1, "loud");
}

TEST_F(GlueGl, OpenBoxesFollowTheSnapshot) {
    namespace rq = scenes::world::requests;
    auto& ui = scene->interface;
    std::vector<std::uint16_t> sounds;
    // The vault has to be open before sync_boxes runs, as the contents are copied into the window
    // that is open. The reaction itself carries no items or money.
    ASSERT_TRUE(rq::apply_reaction(
        ui, rq::Reaction(rq::reaction::Open{rq::Window::Vault, rq::flags::NPC_PANEL, true, 3, 0}),
        sounds));
    vorn_client::client::Snapshot snapshot;
    vorn_client::client::Warehouse box;
    vorn_client::items::Item jewel;
    jewel.group = 14;
    jewel.index = 13;
    box.items = {{5, jewel}};
    box.money = 700;
    snapshot.warehouse = box;
    rq::sync_boxes(ui, snapshot);
    const auto* vault = ui.npc<ib::warehouse::Vault>();
    ASSERT_TRUE(vault);
    ASSERT_EQ(vault->items.size(), 1u);
    EXPECT_EQ(vault->items[0].slot, 5);
    EXPECT_EQ(vault->money, 700u);
    // The box is gone: the vault closes, a carried box item is let go.
    ui.carried.source = 1;
    snapshot.warehouse.reset();
    rq::sync_boxes(ui, snapshot);
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.windows.npc_panel, 0);
    EXPECT_FALSE(ui.carried.carrying());
}

// The carrier must be in the scene before the steps run, because the weapon is set on that
// character. Each call carries out the steps whose time has come and removes them from the list.
TEST_F(GlueGl, OfflineCarryStepHandsTheQuestWeaponToTheCarrier) {
    scene->put_player(*ctx, scenes::world::offline_steps::OFFLINE_CARRIER, 0, 20, 20, 1,
                      dressed(20, 20, 1));
    auto step = [](const char* name, float at) {
        return scenario::TimedCastleStep{*scenes::world::castle::CastleStep::from_str(name), at};
    };
    scene->scenario.castle = {step("start", 100.0f), step("carry", 200.0f)};
    scenes::world::event_maps::EventMapState state;
    // At 150 only the step due at 100 is carried out. It starts the bar at 1200 seconds and leaves
    // the carrier's weapon at 0; the step due at 200 stays in the list.
    glue::offline_castle(*ctx, *scene, state, 150.0f);
    EXPECT_EQ(scene->scenario.castle.size(), 1u);
    ASSERT_TRUE(state.castle_bar);
    EXPECT_EQ(state.castle_bar->seconds, 1200);
    EXPECT_EQ(scene->characters.at(scenes::world::offline_steps::OFFLINE_CARRIER).event_weapon, 0);
    // At 250 the second step is due as well. It sets weapon 2 and phase 5 and leaves the list
    // empty, so later calls have nothing to repeat.
    glue::offline_castle(*ctx, *scene, state, 250.0f);
    EXPECT_TRUE(scene->scenario.castle.empty());
    EXPECT_EQ(scene->characters.at(scenes::world::offline_steps::OFFLINE_CARRIER).event_weapon, 2);
    EXPECT_EQ(state.castle_bar->phase, 5);
}

TEST_F(GlueGl, SquareAndHarmonyAnswersReachTheInterface) {
    namespace rq = scenes::world::requests;
    auto& ui = scene->interface;
    std::vector<std::uint16_t> sounds;
    ASSERT_TRUE(rq::apply_reaction(
        ui, rq::Reaction(rq::reaction::Open{rq::Window::Square, rq::flags::INVENTORY, true, 3, 0}),
        sounds));
    ASSERT_TRUE(ui.npc_is(ib::NpcKind::Square));
    // A refused entry closes the square window and names the refusal in the notice box.
    using Sq = vorn_client::client::SquareRefusal;
    // The refusal travels inside the reaction, and apply_reaction turns it into the notice: no
    // ticket gives text 678. The window opened above must be closed by the same call.
    ASSERT_TRUE(rq::apply_reaction(
        ui, rq::Reaction(rq::reaction::SquareAnswered{std::unexpected(Sq(Sq::NoTicket{}))}),
        sounds));
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.notice_box, ib::NoticeBox(std::uint64_t{678}));

    // Clearing the list leaves only the harmony window's sounds for the last check. An item
    // carried from source 3 is set up as well, because opening this window must let it go.
    sounds.clear();
    ui.carried.source = 3;
    ASSERT_TRUE(rq::apply_reaction(ui, rq::Reaction(rq::reaction::OpenHarmony{2, 60, 45}), sounds));
    const auto* h = ui.npc<ib::harmony::Harmony>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->house, 2);
    EXPECT_EQ(h->normal_rate, 60);
    EXPECT_EQ(h->excellent_rate, 45);
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(ui.windows.npc_panel, 1);
    EXPECT_FALSE(ui.carried.carrying());
    EXPECT_EQ(sounds, (std::vector<std::uint16_t>{25, 28}));
}

// Runs the whole interface pass as a frame would, first without a session and then with one. The
// scene is kept between calls, so what one pass opens is what the next one works on.
TEST_F(GlueGl, InterfacePassFollowsTheSessionAndTheOfflineDemo) {
    auto& ui = scene->interface;
    gfx::Frame frame = testkit::blank_frame(640, 480, {0, 0, 0, 1});
    Recording port;
    const texts::Texts texts;
    // hero_facts comes first in each pass, followed by interface_input with no events and the
    // given NPC answers. The answers are a span that owns nothing, so the caller's list must
    // outlive the call.
    auto pass = [&](const vorn_client::client::Snapshot* snapshot,
                    std::span<const session::NpcAnswer> npc = {}) {
        scene->hero_facts(snapshot);
        scene->interface_input(frame, texts, snapshot, port, {{}, npc}, 100.0f);
    };
    // Offline: the demo's party of three leaving pushes 502 once.
    vorn_client::proto::msg::PartyMember m;
    m.name = "a";
    scene->offline_party = {m, m, m};
    pass(nullptr);
    EXPECT_EQ(ui.party_members.size(), 3u);
    scene->offline_party.clear();
    // The first empty pass sees the count drop from 3 to 0 and queues 502. The second sees 0 again
    // and must add nothing, hence the count of exactly 1.
    pass(nullptr);
    pass(nullptr);
    EXPECT_EQ(std::count(ui.pending_texts.begin(), ui.pending_texts.end(), 502u), 1);

    // The guild master's name page turns the hero to 112.5 degrees.
    scene->hero.emplace(0, 130, 130, 4, 11, nullptr);
    ib::guild_master::GuildMaster master;
    master.page = 1;
    ui.npc_window = master;
    pass(nullptr);
    EXPECT_EQ(scene->hero->walker.facing, 112.5f);

    // With the session: the hero's speeds, and the kiln box fills the open harmony window.
    vorn_client::client::Snapshot snapshot;
    snapshot.me = vorn_client::client::Me{};
    snapshot.me->speeds = vorn_client::speed::Speeds{55, 31};
    vorn_client::harmony::Window window;
    window.bytes = {70, 50, 0, 0, 0, 0};
    vorn_client::items::Item jewel;
    jewel.group = 14;
    jewel.index = 41;
    snapshot.chaos_box = vorn_client::items::WindowList{{4, jewel}};
    const std::vector<session::NpcAnswer> opened{session::npc::Harmony{368, window}};
    // The answer opens the harmony window with its rates, the first byte giving 70. The next pass
    // has no answer, so the window must stay open by itself and show the jewel from the snapshot's
    // box in slot 4.
    pass(&snapshot, opened);
    EXPECT_EQ(scene->vis.hero_speeds, (std::pair<std::uint16_t, std::uint16_t>{55, 31}));
    ASSERT_TRUE(ui.npc<ib::harmony::Harmony>());
    EXPECT_EQ(ui.npc<ib::harmony::Harmony>()->normal_rate, 70);
    pass(&snapshot);
    ASSERT_TRUE(ui.npc<ib::harmony::Harmony>());
    ASSERT_EQ(ui.npc<ib::harmony::Harmony>()->items.size(), 1u);
    EXPECT_EQ(ui.npc<ib::harmony::Harmony>()->items[0].slot, 4);
    // A snapshot without speeds gives (0, 0).
    snapshot.me->speeds.reset();
    pass(&snapshot);
    EXPECT_EQ(scene->vis.hero_speeds, (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
}

// A mark is found in two steps: from the character to a guild number, then from that number to a
// texture. Other players' guilds come from guild_marks by id, and the hero's own from the
// snapshot.
TEST_F(GlueGl, GuildMarksFollowTheGuildsEveryFrame) {
    scene->put_player(*ctx, 0x4001, 0, 130, 130, 1, dressed(130, 130, 1));
    scene->put_player(*ctx, 0x4002, 0, 131, 130, 1, dressed(131, 130, 1));
    scene->hero.emplace(0, 130, 131, 4, 11, nullptr);
    scene->guild_marks[0x4001] = vorn_client::guild::Membership{7, false};
    scene->guild_marks[0x4002] = vorn_client::guild::Membership{8, false};
    std::array<std::uint8_t, 64> cells{};
    cells[0] = 4;
    const std::map<std::uint32_t, std::array<std::uint8_t, 64>> book{{7, cells}};
    // The callback returns a fixed id in place of a real texture, so 42 on a head can only have
    // come from guild 7's mark.
    scene->mark_textures.update(book, [](const std::string&, const texture::Image&) {
        return gfx::TexId{42};
    });
    vorn_client::client::Snapshot snapshot;
    snapshot.our_guild = vorn_client::guild::Membership{7, true};
    scene->assign_marks(&snapshot);
    EXPECT_EQ(scene->hero->head_mark, std::optional<std::uint32_t>(42));
    EXPECT_EQ(scene->characters.at(0x4001).head_mark, std::optional<std::uint32_t>(42));
    // Guild 8 has no mark texture.
    EXPECT_FALSE(scene->characters.at(0x4002).head_mark);
    // Leaving the guild takes the mark off the next frame.
    scene->guild_marks.erase(0x4001);
    snapshot.our_guild.reset();
    // Marks are worked out afresh on each call, and a character with no guild has the mark
    // cleared. If the call only added marks, the 42 from before would stay on both heads.
    scene->assign_marks(&snapshot);
    EXPECT_FALSE(scene->hero->head_mark);
    EXPECT_FALSE(scene->characters.at(0x4001).head_mark);
}

// Session state and this frame's events go through one pass. The castle record fills the bar, with
// its "first" value of 250 as the seconds, and its count of 3 becomes the weapon of the character
// whose id it names. That player must be placed first, or the weapon has nobody to go to.
TEST_F(GlueGl, SnapshotCastleRecordHandsTheQuestWeapon) {
    scene->put_player(*ctx, 0x4003, 0, 20, 20, 1, dressed(20, 20, 1));
    vorn_client::client::Snapshot snapshot;
    vorn_client::proto::msg::CastleState castle;
    castle.state = 4;
    castle.first = 250;
    castle.id = 0x4003;
    castle.count = 3;
    snapshot.castle = castle;
    scenes::world::event_maps::EventMapState state;
    ev::TerrainChanged bridge;
    // This value makes the terrain change start event kind 36 on the scene's objects.
    bridge.attr = 8;
    glue::event_state_pass(*scene, state, snapshot, std::vector<Event>{bridge}, 100.0f, &*ctx);
    // The gate event starts on the map the objects were built for, ending at once.
    EXPECT_EQ(scene->objects.event_map, 11);
    EXPECT_EQ(scene->objects.event_kind, 36);
    EXPECT_EQ(scene->objects.event_countdown, 0);
    ASSERT_TRUE(state.castle_bar);
    EXPECT_EQ(state.castle_bar->seconds, 250);
    EXPECT_EQ(scene->characters.at(0x4003).event_weapon, 3);
}

}  // namespace
