// The world frame's interface passes on the generated sample world, windowless: the hero's
// facts handed to the interface (the server's skill keys among them), its input turned into
// session requests and item moves, a right click on a player addressing the whisper, the side
// panels narrowing the view, and the interface drawn last over the world: the character
// window without the item in the hand, and slot items that turn and pulse with the clock (the
// pictures go to build/pictures/world_frame*.png).

#include "scenes/world/scene.hpp"

#include "../requests/recording_port.hpp"

#include "ui/draw.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace iface = ui::interface;
namespace lib = vorn_client::client;

namespace {

// How many pixels of the rectangle [x0, x1) × [y0, y1) two pictures draw otherwise.
int differing(const testkit::Picture& a, const testkit::Picture& b, std::uint32_t x0,
              std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
    int n = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

class WorldFrameGl : public testkit::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        open(world(), true);
    }

    std::unique_ptr<WorldScene> town() {
        auto s = std::make_unique<WorldScene>(*ctx, 0);
        s->hero.emplace(0, 136, 136, 4, 0, &*s->terrain);
        s->focus = s->hero->walker.position;
        return s;
    }

    // One frame's interface input, drawing, pointing and overlay passes, as the world frame
    // runs them.
    void run(WorldScene& s, gfx::Frame& f, const lib::Snapshot* snapshot,
             const input::FrameInput& in = {}) {
        s.effective_input = in;
        s.hero_facts(snapshot);
        s.interface_input(f, texts, snapshot, port, {}, 1000.0f);
        s.draw_pass(f, 1000.0f);
        s.pointing_pass(f);
        s.overlay_pass(f, *text, texts);
        s.interface_render(f, *text, texts);
    }

    // The town with ann, an Elf, standing at (x, y).
    std::unique_ptr<WorldScene> town_with_ann(std::uint8_t x, std::uint8_t y) {
        auto s = town();
        s->put_player(*ctx, 0x4000, 2 << 5, x, y, 4, app::Dressed{});
        s->name_player(0x4000, "ann");
        return s;
    }
    // A snapshot of our own character, kael.
    static lib::Snapshot kael() {
        lib::Snapshot snap;
        snap.me.emplace();
        snap.me->name = "kael";
        return snap;
    }

    gfx::Frame frame() const { return testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f}); }

    texts::Texts texts{std::vector<std::string>(10)};
    testing_port::Recording port;
};

TEST_F(WorldFrameGl, TheWorldIsDrawnUnderTheBottomBarAndTheChat) {
    auto s = town();
    s->interface.chat_log.push("ann", "hello there", 0);
    s->interface.chat_line.open = true;
    s->interface.chat_line.text = "typed";
    gfx::Frame f = frame();
    run(*s, f, nullptr);
    auto pic = snap(f, "world_frame.png");
    ASSERT_TRUE(pic) << pic.error();
    // The world fills the view above the bar: no pixel of the clear colour left there.
    const int sky = testkit::count_pixels(*pic, 0, 640, 0, 400, [](testkit::Rgba c) {
        return c[0] == 51 && c[1] == 76 && c[2] == 127;
    });
    EXPECT_LT(sky, 640 * 400 / 10);
    // The bottom bar's dark stone across the bottom rows, where the world's light ground would
    // show without it, and its gold ornaments at both ends above it.
    const auto stone = [](testkit::Rgba c) {
        return c[0] >= 40 && c[0] <= 110 && c[2] < c[0] && c[1] <= c[0];
    };
    EXPECT_GT(testkit::count_pixels(*pic, 0, 640, 440, 480, stone), 640 * 40 * 3 / 4);
    const auto gold = [](testkit::Rgba c) { return c[0] > 170 && c[1] > 120 && c[2] < 120; };
    EXPECT_GT(testkit::count_pixels(*pic, 0, 110, 395, 432, gold), 400);
    EXPECT_GT(testkit::count_pixels(*pic, 530, 640, 395, 432, gold), 400);
    // The chat box: dark behind the typed text in the middle of the bar's top.
    const auto dark = [](testkit::Rgba c) { return testkit::brightness(c) < 160; };
    EXPECT_GT(testkit::count_pixels(*pic, 190, 450, 418, 440, dark), 260 * 22 / 2);
    // The chat log's line over the world and the typed text in the chat box: the same frame
    // without them differs there.
    auto quiet = town();
    quiet->interface.chat_line.open = true;
    gfx::Frame g = frame();
    run(*quiet, g, nullptr);
    auto bare = snap(g, "world_frame_quiet.png");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_GT(differing(*pic, *bare, 0, 100, 365, 385), 60);
    EXPECT_GT(differing(*pic, *bare, 190, 230, 418, 436), 20);
    // Elsewhere the two frames are the same.
    EXPECT_EQ(differing(*pic, *bare, 0, 640, 0, 360), 0);
}

TEST_F(WorldFrameGl, TheChatLineTakesTheKeysAndATypedLineGoesToTheSession) {
    auto s = town();
    gfx::Frame f = frame();
    run(*s, f, nullptr);
    EXPECT_FALSE(s->pointer_ui.keys_taken);
    EXPECT_EQ(s->own_name, "勇者");

    s->interface.chat_line.open = true;
    s->interface.chat_line.text = "hello";
    f = frame();
    run(*s, f, nullptr);
    EXPECT_TRUE(s->pointer_ui.keys_taken);

    input::FrameInput enter;
    enter.keys = {input::Key::named(input::Key::Kind::Enter)};
    f = frame();
    run(*s, f, nullptr, enter);
    EXPECT_EQ(port.calls, std::vector<std::string>{"say hello"});
}

TEST_F(WorldFrameGl, TheHeroFactsComeFromTheSnapshot) {
    auto s = town();
    lib::Snapshot snap;
    snap.me.emplace();
    snap.me->name = "kael";
    snap.me->level = 12;
    snap.me->gold = 1234;
    snap.me->class_ = 0x80;  // a Dl: the raven keys
    snap.me->skills = {3, 9};
    vorn_client::items::Item sword;
    sword.group = 0;
    sword.index = 1;
    snap.pieces.inventory.edit().replace({{12, sword}});
    gfx::Frame f = frame();
    run(*s, f, &snap);
    EXPECT_EQ(s->own_name, "kael");
    EXPECT_EQ(s->ui_status.level, 12);
    EXPECT_EQ(s->ui_status.x, 136);
    EXPECT_EQ(s->ui_status.y, 136);
    EXPECT_EQ(s->belongings.gold, 1234u);
    ASSERT_EQ(s->belongings.items.size(), 1u);
    EXPECT_EQ(s->belongings.items[0].slot, 12);
    EXPECT_EQ(s->hero_summary.skills.skills, (std::vector<std::uint8_t>{3, 9}));
    EXPECT_TRUE(s->hero_summary.raven_keys);
    // Nothing pressed: nothing asked of the session.
    EXPECT_TRUE(port.calls.empty());

    // Offline without a figure the bar shows the cell the camera looks at.
    s->hero.reset();
    s->focus = {13050.0f, 12020.0f, 0.0f};
    s->hero_facts(nullptr);
    EXPECT_EQ(s->ui_status.x, 130);
    EXPECT_EQ(s->ui_status.y, 120);
}

TEST_F(WorldFrameGl, TheServersSkillKeysChooseSkillsAndShowTheirDigits) {
    // Skills 3, 9 and 12; the server binds digit 1 to skill 9 and digit 4 to skill 12.
    const auto hero = [](bool keys) {
        lib::Snapshot snap = kael();
        snap.me->level = 50;
        snap.me->energy = 500;
        snap.me->skills = {3, 9, 12};
        if (keys) {
            snap.me->skill_keys[1] = 9;
            snap.me->skill_keys[4] = 12;
        }
        return snap;
    };
    lib::Snapshot keyed = hero(true);
    auto s = town();
    gfx::Frame f = frame();
    run(*s, f, &keyed);
    EXPECT_EQ(s->hero_summary.skills.hot_keys[1], 9);
    // Pressing 4 chooses skill 12's place in the list, then 1 skill 9's: the skill in hand.
    input::FrameInput four;
    four.keys = {input::Key::digit(4)};
    f = frame();
    run(*s, f, &keyed, four);
    EXPECT_EQ(s->interface.skill_bar.chosen, 2u);
    input::FrameInput one;
    one.keys = {input::Key::digit(1)};
    f = frame();
    run(*s, f, &keyed, one);
    EXPECT_EQ(s->interface.skill_bar.chosen, 1u);
    f = frame();
    run(*s, f, &keyed);
    EXPECT_EQ(s->pointer_ui.skill, std::optional<std::uint8_t>(9));

    // The open list draws the digits on the bound icons, and the hand box the digit of the
    // skill in hand: the same frame without the key bytes differs exactly there.
    s->interface.skill_bar.list_open = true;
    f = frame();
    run(*s, f, &keyed);
    const auto with = picture(f, "world_frame_skill_keys.png");
    auto bare = town();
    bare->interface.skill_bar.chosen = 1;
    bare->interface.skill_bar.list_open = true;
    lib::Snapshot unkeyed = hero(false);
    gfx::Frame g = frame();
    run(*bare, g, &unkeyed);
    const auto without = picture(g, "world_frame_no_skill_keys.png");
    EXPECT_EQ(bare->interface.skill_bar.chosen, 1u);
    // Three icons centred on x 320 from x 272, 32 apart, at y 370: digits at (x + 4, 396).
    EXPECT_EQ(differing(with, without, 272, 304, 370, 406), 0);  // skill 3: no digit
    EXPECT_GT(differing(with, without, 308, 317, 396, 406), 4);  // skill 9: digit 1
    EXPECT_GT(differing(with, without, 340, 349, 396, 406), 4);  // skill 12: digit 4
    EXPECT_GT(differing(with, without, 308, 317, 470, 480), 4);  // the hand: digit 1
    EXPECT_EQ(differing(with, without, 0, 640, 406, 470), 0);
}

// On the riven crag's maps skills 49 and 62 show in the unusable colour, (1, 0.5, 0.5) where
// elsewhere a skill not in hand shows in (0.6, 0.7, 0.8); the skill in hand looks the same.
TEST_F(WorldFrameGl, OnTheRivenCragsMapsTheEventsBarredSkillsShowUnusable) {
    lib::Snapshot snap = kael();
    snap.me->level = 400;
    snap.me->energy = 60000;
    snap.me->skills = {1, 49, 62};
    const auto skill_list = [&](std::uint8_t map, const char* name) {
        WorldScene s(*ctx, map);
        s.focus = {13650.0f, 13650.0f, 0.0f};
        s.interface.skill_bar.list_open = true;
        gfx::Frame f = frame();
        run(s, f, &snap);
        return picture(f, name);
    };
    const auto town_list = skill_list(0, "world_frame_skills_town.png");
    const auto crag_list = skill_list(18, "world_frame_skills_crag.png");
    // The channel `c` summed over the icon at x (32 × 36 from y 370).
    const auto sum = [](const testkit::Picture& p, std::uint32_t x, int c) {
        long n = 0;
        for (std::uint32_t y = 372; y < 404; ++y)
            for (std::uint32_t i = x + 2; i < x + 30; ++i)
                n += p.at(i, y)[static_cast<std::size_t>(c)];
        return n;
    };
    EXPECT_EQ(differing(town_list, crag_list, 272, 304, 370, 406), 0);  // skill 1, in hand
    for (const std::uint32_t x : {304u, 336u}) {                        // skills 49 and 62
        ASSERT_GT(sum(town_list, x, 0), 0) << x;
        EXPECT_GT(sum(crag_list, x, 0), sum(town_list, x, 0) * 3 / 2) << x;  // red: 1 / 0.6
        EXPECT_LT(sum(crag_list, x, 2), sum(town_list, x, 2) * 3 / 4) << x;  // blue: 0.5 / 0.8
    }
}

TEST_F(WorldFrameGl, TheSkillInHandIsNoneWhereTheListHoldsNoSkill) {
    // The server's list holds a 0 in the second place: choosing it puts no skill in hand.
    lib::Snapshot snap = kael();
    snap.me->level = 50;
    snap.me->energy = 500;
    snap.me->skills = {3, 0, 12};
    auto s = town();
    const std::pair<std::uint64_t, std::optional<std::uint8_t>> cases[] = {
        {0, 3}, {1, std::nullopt}, {2, 12}, {3, std::nullopt}, {121, 121}, {256, std::nullopt},
    };
    for (const auto& [chosen, want] : cases) {
        s->interface.skill_bar.chosen = chosen;
        gfx::Frame f = frame();
        run(*s, f, &snap);
        EXPECT_EQ(s->pointer_ui.skill, want) << chosen;
    }
}

TEST_F(WorldFrameGl, ARightClickOnAPlayerWhileTypingAddressesTheWhisper) {
    auto s = town_with_ann(137, 136);
    s->terrain->attributes[136 * 256 + 136] |= terrain::SAFE_ZONE;
    lib::Snapshot snap = kael();
    snap.me->level = 10;  // free to whisper to anyone
    s->interface.chat_line.open = true;
    gfx::Frame f = frame();
    run(*s, f, &snap);
    ASSERT_TRUE(s->pointer_ui.keys_taken);
    s->last_snapshot = snap;
    s->pending_sounds.clear();
    s->pointed = scenes::world::select::Target{scenes::world::select::PLAYER, 0x4000};
    s->effective_input = {};
    s->effective_input.mouse = {320.0f, 200.0f};
    s->effective_input.right_pressed = s->effective_input.right_held = true;
    s->pointer_pass(f, 1000.0f, nullptr);
    EXPECT_EQ(s->interface.chat_line.name, "ann");
    EXPECT_EQ(s->pending_sounds, std::vector<std::uint16_t>{25});  // the chat line's click
    // The next Enter whispers to her.
    s->interface.chat_line.text = "hi";
    input::FrameInput enter;
    enter.keys = {input::Key::named(input::Key::Kind::Enter)};
    f = frame();
    run(*s, f, &snap, enter);
    EXPECT_EQ(port.calls, std::vector<std::string>{"whisper ann hi"});

    // Out of the safe zone the click addresses nobody.
    auto away = town_with_ann(137, 136);
    away->terrain->attributes[136 * 256 + 136] &= static_cast<std::uint16_t>(~terrain::SAFE_ZONE);
    away->interface.chat_line.open = true;
    f = frame();
    run(*away, f, &snap);
    away->last_snapshot = snap;
    away->pointed = s->pointed;
    away->effective_input = s->effective_input;
    away->effective_input.right_pressed = away->effective_input.right_held = true;
    away->pointer_pass(f, 1000.0f, nullptr);
    EXPECT_EQ(away->interface.chat_line.name, "");
}

TEST_F(WorldFrameGl, TheCharacterWindowLeavesOutTheItemInTheHand) {
    // A short sword worn in the right hand (slot 0), with the character window open.
    vorn_client::items::Item sword;
    sword.group = 0;
    sword.index = 1;
    sword.durability = 20;
    sword.wire = {1, 0, 20, 0, 0, 0, 0};
    std::vector<std::string> lines(300);
    lines[204] = "attack %d~%d";
    texts = texts::Texts(lines);
    const auto shot = [&](bool worn, bool carried, const std::string& name) {
        auto s = town();
        // The sample sword hurts: damage 20 to 30 in its record.
        std::vector<std::uint8_t> records(s->player_models.item_table.bytes().begin(),
                                          s->player_models.item_table.bytes().end());
        const std::size_t at = items::ItemTable::offset_of(1);
        if (records.size() < at + items::ItemTable::record_length)
            records.resize(at + items::ItemTable::record_length);
        records[at + 38] = 20;
        records[at + 39] = 30;
        s->player_models.item_table = items::ItemTable(std::move(records));
        lib::Snapshot snap = kael();
        snap.me->level = 30;
        snap.me->strength = 60;
        snap.me->agility = 40;
        if (worn)
            snap.pieces.inventory.edit().replace({{0, sword}});
        s->interface.windows.character = 1;
        s->interface.windows.inventory = 1;  // an item is carried only while the bag is open
        if (carried)
            s->interface.carried = {ui::interface::carry::Source::INVENTORY, 0, sword};
        gfx::Frame f = frame();
        run(*s, f, &snap);
        return picture(f, name);
    };
    const auto bare = shot(false, false, "world_frame_character_bare.png");
    const auto worn = shot(true, false, "world_frame_character_sword.png");
    const auto held = shot(true, true, "world_frame_character_held.png");
    // The worn sword changes the window's attack values; in the hand it counts for nothing.
    EXPECT_GT(differing(bare, worn, 450, 640, 0, 432), 20);
    EXPECT_EQ(differing(bare, held, 450, 640, 0, 432), 0);
}

TEST_F(WorldFrameGl, SlotItemsTurnWhileHoveredAndTheirGlowPulses) {
    // A +5 sword in bag slot 12 (the bag's first cell, 1 × 3 at (465, 200) in the layout).
    vorn_client::items::Item sword;
    sword.group = 0;
    sword.index = 1;
    sword.level = 5;
    sword.durability = 20;
    sword.wire = {1, 5 << 3, 20, 0, 0, 0, 0};
    lib::Snapshot snap = kael();
    snap.pieces.inventory.edit().replace({{12, sword}});
    const auto bag = [&](glm::vec2 mouse) {
        auto s = town();
        s->interface.windows.inventory = 1;
        input::FrameInput in;
        in.mouse = mouse;
        return std::pair{std::move(s), in};
    };
    const auto draw = [&](WorldScene& s, const input::FrameInput& in, float clock) {
        gfx::Frame f = frame();
        s.effective_input = in;
        s.hero_facts(&snap);
        s.interface_input(f, texts, &snap, port, {}, clock);
        s.load_slot_models(*ctx);
        s.interface_render(f, *text, texts);
        return f;
    };
    const auto cell = [](const testkit::Picture& a, const testkit::Picture& b) {
        return differing(a, b, 465, 485, 200, 260);
    };
    // The pixels of the cell that two pictures draw otherwise, and how bright each shows them.
    struct Lit {
        int pixels = 0;
        long first = 0, second = 0;
    };
    const auto lit = [](const testkit::Picture& a, const testkit::Picture& b) {
        Lit out;
        for (std::uint32_t y = 200; y < 260; ++y)
            for (std::uint32_t x = 465; x < 485; ++x)
                if (a.at(x, y) != b.at(x, y)) {
                    ++out.pixels;
                    out.first += testkit::brightness(a.at(x, y));
                    out.second += testkit::brightness(b.at(x, y));
                }
        return out;
    };
    // The spin follows the interface clock at 0.4 a millisecond, 100 ms a frame at most.
    auto [hovered, over] = bag({475.0f, 230.0f});
    draw(*hovered, over, 100.0f);
    const float start = hovered->slot_renderer.spin;
    const auto first = picture(draw(*hovered, over, 150.0f), "world_frame_spin_0.png");
    EXPECT_FLOAT_EQ(hovered->slot_renderer.spin - start, 20.0f);
    for (float t = 200.0f; t <= 550.0f; t += 50.0f)
        draw(*hovered, over, t);
    draw(*hovered, over, 5000.0f);  // a long pause counts 100 ms
    EXPECT_FLOAT_EQ(hovered->slot_renderer.spin - start, 220.0f);
    const auto turned = picture(draw(*hovered, over, 5050.0f), "world_frame_spin_1.png");
    // The hovered sword has turned: its cell is drawn otherwise.
    EXPECT_GT(cell(first, turned), 30);

    // Away from the pointer the sword keeps its angle, but its +5 light pulses with the spin.
    auto [still, away] = bag({100.0f, 100.0f});
    const auto dim = picture(draw(*still, away, 0.0f), "world_frame_glow_0.png");
    for (float t = 100.0f; t <= 1000.0f; t += 100.0f)
        draw(*still, away, t);  // spin 400: the light's wave near its crest
    const auto bright = picture(draw(*still, away, 1000.0f), "world_frame_glow_1.png");
    const Lit pulse = lit(dim, bright);
    EXPECT_GT(pulse.pixels, 20);
    EXPECT_GT(pulse.second, pulse.first + pulse.first / 10) << pulse.first;
}

TEST_F(WorldFrameGl, ChatBalloonsResetsAndQueuedNoticesReachTheInterface) {
    auto s = town_with_ann(133, 138);
    lib::Snapshot snap = kael();
    gfx::Frame f = frame();
    run(*s, f, &snap);  // draws ann: the speakers of the next frame are those drawn
    texts::Texts table(std::vector<std::string>{"", "", "bag is full"});
    s->pending_notices.push_back({2, {}});
    s->interface.npc_window = iface::warehouse::Vault{};
    s->interface.windows.npc_panel = 1;
    s->interface.repair_mode = 2;
    const std::vector<lib::Event> events = {
        lib::events::Chat{"ann", "~hidden"},
        lib::events::Chat{"ann", "#shout"},
        lib::events::Chat{"nobody", "lost"},
        lib::events::Died{},
        lib::events::Died{},
    };
    s->interface_hear(f, *text, table, events);
    s->event_pass(f, *text, snap, events, table, 1000.0f);
    // One balloon, for ann's hashed line, without its mark; it is logged as kind 3.
    std::vector<std::string> said;
    for (const auto& b : s->balloons)
        if (!ui::names::is_free(b))
            said.push_back(b.name + ":" + b.line1);
    EXPECT_EQ(said, std::vector<std::string>{"ann:shout"});
    const auto& log = s->interface.chat_log.lines;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "shout");
    EXPECT_EQ(log.back().kind, 3);
    // The queued notice was heard as a system line and the queue emptied.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const auto& l) { return l.text == "bag is full" && l.kind == 1; }));
    EXPECT_TRUE(s->pending_notices.empty());
    // The death closed the vault and ended the repair mode.
    EXPECT_FALSE(s->interface.npc_window);
    EXPECT_EQ(s->interface.windows.npc_panel, 0);
    EXPECT_EQ(s->interface.repair_mode, 0);
}

TEST_F(WorldFrameGl, TheRivenCragBeginningTurnsEveryoneToTheGateAndLoopsItsClip) {
    auto s = std::make_unique<WorldScene>(*ctx, 18);
    s->hero.emplace(0, 136, 136, 4, 18, nullptr);
    s->put_player(*ctx, 0x4000, 2 << 5, 133, 138, 4, app::Dressed{});
    lib::Snapshot snap;
    snap.me.emplace();
    gfx::Frame f = frame();
    s->event_pass(f, *text, snap, std::vector<lib::Event>{lib::events::RivenCragBegins{}}, texts,
                  500.0f);
    EXPECT_EQ(s->hero->walker.facing, 180.0f);
    EXPECT_EQ(s->hero->anim.action, 194u);
    EXPECT_EQ(s->characters.at(0x4000).anim.action, 194u);
    EXPECT_EQ(s->looped_sounds, std::vector<std::uint16_t>{153});
    EXPECT_EQ(s->sounds_to_stop, std::vector<std::uint16_t>{158});
    // The sound pass starts the loop and empties the queue.
    s->sound_pass(ctx->sound);
    EXPECT_TRUE(s->looped_sounds.empty());
}

TEST_F(WorldFrameGl, APointedPlayerShowsItsNameAndGuildOverItsHeadUntilItLeavesTheView) {
    auto s = town_with_ann(134, 137);
    lib::Snapshot snap = kael();
    snap.pieces.guilds.put(7, vorn_client::guild::GuildInfo{"Oaks", {}});
    s->guild_marks[0x4000] = {7, true};
    gfx::Frame f = frame();
    run(*s, f, &snap);
    // The text table says what the master's title is.
    std::vector<std::string> t(1400);
    t[1300] = "Master";
    const texts::Texts titles(t);
    s->last_snapshot = snap;
    EXPECT_EQ(s->guild_line(7, 1, titles), (std::optional<std::pair<std::string, bool>>{
                                               {"[Oaks] Master", false}}));
    EXPECT_FALSE(s->guild_line(7, 2, titles));
    EXPECT_FALSE(s->guild_line(8, 0, titles));

    s->pointed = scenes::world::select::Target{scenes::world::select::PLAYER, 0x4000};
    s->engagement = 2;
    gfx::Frame named = frame();
    s->draw_pass(named, 1000.0f);
    ui::TextWriter writer(*text);
    s->pointed_balloon(writer, named, titles);
    s->draw_balloons(writer, named);
    const auto it = std::find_if(s->balloons.begin(), s->balloons.end(),
                                 [](const auto& b) { return b.name == "ann"; });
    ASSERT_NE(it, s->balloons.end());
    EXPECT_EQ(it->prefix, std::optional<std::string>("[Oaks] Master"));
    const auto with = picture(named, "world_frame_name.png");
    gfx::Frame bare = frame();
    s->draw_pass(bare, 1000.0f);
    const auto without = picture(bare, "world_frame_no_name.png");
    int differing = 0;
    for (std::uint32_t y = 0; y < 432; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            differing += with.at(x, y) != without.at(x, y);
    EXPECT_GT(differing, 100);

    // Each tick ages the balloon; once ann is not drawn it ends.
    const auto before = it->name_timer;
    s->tick_balloons();
    EXPECT_EQ(it->name_timer, before - 1);
    s->drawn.clear();
    s->tick_balloons();
    EXPECT_TRUE(ui::names::is_free(*it));
}

TEST_F(WorldFrameGl, GuildMarksBecomeTexturesOnceAndAgainWhenTheyChange) {
    auto s = town();
    lib::Snapshot snap = kael();
    vorn_client::guild::Badge badge{};
    badge[0] = 4;
    snap.pieces.guilds.put(7, vorn_client::guild::GuildInfo{"Oaks", badge});
    s->update_marks(*ctx, &snap);
    const auto first = s->mark_textures.texture(7);
    ASSERT_TRUE(first);
    EXPECT_FALSE(s->mark_textures.texture(8));
    s->update_marks(*ctx, &snap);
    EXPECT_EQ(s->mark_textures.texture(7), first);
    // A changed mark is made again under the same name.
    badge[1] = 6;
    snap.pieces.guilds.put(7, vorn_client::guild::GuildInfo{"Oaks", badge});
    s->update_marks(*ctx, &snap);
    ASSERT_TRUE(s->mark_textures.texture(7));
}

TEST_F(WorldFrameGl, AShopsGoodsOpenItsWindowBesideTheBagAfterTheItemAnswersClip) {
    auto s = town();
    lib::Snapshot snap = kael();
    vorn_client::items::Item potion;
    potion.group = 14;
    potion.index = 1;
    const std::vector<session::NpcAnswer> npc = {session::npc::Shop{{{3, potion}}, 77}};
    const std::vector<session::Answer> items = {session::Answer::Settled};
    gfx::Frame f = frame();
    s->effective_input = {};
    s->hero_facts(&snap);
    s->interface_input(f, texts, &snap, port, {items, npc}, 1000.0f);
    const auto* shop = s->interface.npc<iface::shop::Shop>();
    ASSERT_TRUE(shop);
    ASSERT_EQ(shop->goods.size(), 1u);
    EXPECT_EQ(shop->goods[0].slot, 3);
    EXPECT_EQ(shop->goods[0].item.group, 14);
    EXPECT_EQ(s->interface.windows.inventory, 1);
    EXPECT_EQ(s->interface.windows.npc_panel, 1);
    EXPECT_EQ(s->view_width(), 260.0f);
    // The item move's clip, then the window's two.
    EXPECT_EQ(s->pending_sounds, (std::vector<std::uint16_t>{29, 25, 28}));
}

TEST_F(WorldFrameGl, TheInterfacesPanelsNarrowTheView) {
    auto s = town();
    EXPECT_EQ(s->view_width(), 640.0f);
    s->interface.windows.inventory = 1;
    EXPECT_EQ(s->view_width(), 450.0f);
    s->interface.windows.character = 1;
    EXPECT_EQ(s->view_width(), 260.0f);
}

}  // namespace
