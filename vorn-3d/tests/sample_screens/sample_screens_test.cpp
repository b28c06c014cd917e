// What the sample world's screens say and show, windowless, with the real text renderer: every
// string the login window, the character screens (list, creation window, message window, system
// menu) and the world with each of its windows open draw is recorded, and none is a numbered
// placeholder ("Text 450"); run on the numbered form of the sample world, every text number
// those screens draw has an English text. The creation window's face sits inside its preview,
// and the music lasts a minute and more. Pictures go to build/pictures/sample_*.png.

#include "../requests/recording_port.hpp"

#include "app/game.hpp"
#include "app/offline_demo.hpp"
#include "options/run_options.hpp"
#include "assets/text.hpp"
#include "character/player_models.hpp"
#include "items/table.hpp"
#include "scenes/front/character.hpp"
#include "scenes/front/login.hpp"
#include "scenes/world/scene.hpp"
#include "tables/texts.hpp"
#include "ui/char_make.hpp"
#include "ui/draw.hpp"
#include "ui/interface/bar.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/render_item.hpp"
#include "ui/interface/skill_bar.hpp"
#include "tables/skills.hpp"
#include "ui/login_win.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/recording_sound.hpp>
#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <set>

using namespace vorn_3d;
namespace iface = ui::interface;
namespace lib = vorn_client::client;

namespace {

namespace fs = std::filesystem;

// The hero of the world screens: a level-50 knight with points to spend.
lib::Snapshot hero() {
    lib::Snapshot snap;
    snap.me.emplace();
    auto& me = *snap.me;
    me.name = "kael";
    me.class_ = 1 << 5;
    me.level = 50;
    me.exp = 123456;
    me.gold = 45678;
    me.points = 5;
    me.strength = 60;
    me.agility = 35;
    me.vitality = 40;
    me.energy = 20;
    me.life = 180;
    me.max_life = 240;
    me.mana = 30;
    me.max_mana = 60;
    return snap;
}

class SampleScreens : public testkit::SampleWorldTest {
protected:
    static void SetUpTestSuite() {
        SampleWorldTest::SetUpTestSuite();
        numbered_ = std::make_unique<testkit::TempDir>();
        auto written = testkit::write_sample_world(numbered_->path(), {.numbered_texts = true});
        ASSERT_TRUE(written) << written.error();
    }
    static void TearDownTestSuite() {
        numbered_.reset();
        SampleWorldTest::TearDownTestSuite();
    }
    void SetUp() override {
        SampleWorldTest::SetUp();
        open(world(), true);
    }

    // One frame of `draw` on a 640 × 480 picture; the strings it drew are added to `drawn`, and
    // the picture is kept under `name` when one is given.
    testkit::Picture screen(const std::function<void(gfx::Frame&)>& draw, const std::string& name = {}) {
        auto frame = testkit::blank_frame(640, 480);
        text->record_drawn(true);
        draw(frame);
        text->record_drawn(false);
        for (auto& s : text->take_drawn())
            drawn.push_back(std::move(s));
        if (name.empty()) {
            auto pic = snap(frame, "sample_screens_scratch.png");
            return pic ? *pic : testkit::Picture{};
        }
        return picture(frame, name);
    }

    // Every front screen and the world with each window open, drawn from the open data folder.
    void every_screen(bool keep_pictures) {
        const auto texts = texts::Texts::load(ctx->data);
        ui::TextWriter writer(*text);
        const auto named = [&](const char* name) { return keep_pictures ? std::string(name) : std::string(); };

        // The login window, then its waiting lines.
        ui::login_win::LoginUi login(*ctx, app::server_line(texts, std::nullopt));
        login.set_account("kael", "secret");
        input::FrameInput away;
        away.mouse = {-100.0f, -100.0f};
        screen([&](gfx::Frame& f) { login.frame(writer, texts, away, f, sound, 0.0f); },
               named("sample_login.png"));
        login.status = ui::login_win::LoginStatus::busy(
            {std::string(texts.get(470)), std::string(texts.get(471))});
        screen([&](gfx::Frame& f) { login.frame(writer, texts, away, f, sound, 0.0f); });

        // The character screen with two characters, its creation window, a message and the menu.
        scenes::character::CharacterScene scene(*ctx);
        const std::vector<vorn_client::proto::msg::CharEntry> list{
            {"kael", 50, std::nullopt, 0, 1 << 5}, {"mira", 12, std::nullopt, 1, 2 << 5}};
        const auto character = [&](const input::FrameInput& in, const std::string& name) {
            return screen(
                [&](gfx::Frame& f) {
                    scene.frame(*ctx, writer, sound, texts, in, f, list, {}, 1000.0f);
                },
                name);
        };
        character(away, named("sample_characters.png"));
        scene.open_creation();
        for (std::uint64_t c = 0; c < 3; ++c) {
            scene.char_make.selected = c;
            character(away, c == 0 ? named("sample_character_creation.png") : "");
        }
        scene.char_make.open = false;
        scene.selected = 0;
        scene.ask_delete(texts);
        character(away, named("sample_character_delete.png"));
        scene.close_message();
        input::FrameInput escape = away;
        escape.keys.push_back(input::Key::named(input::Key::Kind::Escape));
        character(escape, "");
        character(away, named("sample_character_menu.png"));
        ctx->end_scene();

        // The world: the hero in the town, the bar's tooltips, then each window.
        auto world_scene = town();
        auto& s = *world_scene;
        const lib::Snapshot snap = hero();
        const lib::Snapshot* shown = &snap;
        const auto world = [&](const input::FrameInput& in, const std::string& name) {
            return world_screen(s, texts, shown, in, name);
        };
        for (const glm::vec2 at : {glm::vec2{120, 455}, {510, 455}, {300, 442}, {355, 465},
                                   {386, 465}, {417, 465}, {448, 465}, {600, 468}}) {
            input::FrameInput in;
            in.mouse = at;
            world(in, "");
        }
        // Each window alone (the inventory with the character window), then the menus.
        using Open = void (*)(iface::Interface&);
        const std::pair<Open, const char*> windows[] = {
            {[](iface::Interface& i) { i.windows.inventory = i.windows.character = 1; },
             "sample_world_inventory_character.png"},
            {[](iface::Interface& i) { i.windows.party = 1; }, "sample_world_party.png"},
            {[](iface::Interface& i) { i.windows.guild = 1; }, "sample_world_guild.png"},
            {[](iface::Interface& i) { i.windows.move_list = 1; }, "sample_world_move_list.png"},
            {[](iface::Interface& i) { i.menu_open = true; }, "sample_world_menu.png"},
            {[](iface::Interface& i) { i.options_page = 0; }, "sample_world_options.png"},
        };
        for (const auto& [open_window, name] : windows) {
            s.interface.windows = {};
            s.interface.menu_open = false;
            s.interface.options_page = 255;
            open_window(s.interface);
            world(away, named(name));
        }
        s.interface.menu_open = false;
        s.interface.options_page = 255;
        const std::vector<iface::NpcWindow> npcs{
            iface::shop::Shop{},       iface::warehouse::Vault{}, iface::chaos::Chaos{},
            iface::trainer::Trainer{}, iface::harmony::Harmony{}, iface::SquareEntry{},
            iface::CastleEntry{},      iface::guild_master::GuildMaster{}, iface::trade::TradeBox{}};
        for (std::size_t k = 0; k < npcs.size(); ++k) {
            s.interface.npc_window = npcs[k];
            s.interface.windows = {};
            s.interface.windows.inventory = 1;
            s.interface.windows.npc_panel = 1;
            world(away, keep_pictures && k == 0 ? "sample_world_shop.png" : "");
        }

        // The offline demo's samples, drawn without a session: the trade window with items on
        // both sides, the guild window's three tabs with the member list, every options page.
        s.interface.npc_window.reset();
        s.interface.windows = {};
        run_options::RunOptions demos;
        demos.demo_interface = demos.demo_trade = demos.demo_party = demos.demo_guild = true;
        app::demo::fill(s, demos);
        shown = nullptr;
        world(away, "");  // the interface takes the demo's trade and guild
        world(away, named("sample_world_trade.png"));
        for (std::uint8_t tab = 0; tab < 3; ++tab) {
            s.offline_trade.reset();
            s.interface.npc_window.reset();
            s.interface.windows = {};
            s.interface.windows.guild = 1;
            s.interface.guild_win.tab = tab;
            world(away, tab == 1 ? named("sample_world_guild_members.png") : "");
        }
        s.interface.windows = {};
        for (std::uint8_t page = 0; page < 3; ++page) {
            s.interface.options_page = page;
            world(away, page == 1 ? named("sample_world_options_sound.png") : "");
        }
        s.interface.options_page = 255;
    }

    // The world scene of map 0 with the hero standing in the town.
    std::unique_ptr<scenes::world::WorldScene> town() {
        auto s = std::make_unique<scenes::world::WorldScene>(*ctx, 0);
        s->hero.emplace(0, 136, 136, 4, 0, &*s->terrain);
        s->focus = s->hero->walker.position;
        return s;
    }

    // One frame of the world scene as the program draws it: the interface's input, the world,
    // what is pointed at, the overlays and the interface; the snapshot `shown` may be absent.
    testkit::Picture world_screen(scenes::world::WorldScene& s, const texts::Texts& texts,
                                  const lib::Snapshot* shown, const input::FrameInput& in,
                                  const std::string& name = {}) {
        return screen(
            [&](gfx::Frame& f) {
                s.effective_input = in;
                s.hero_facts(shown);
                s.interface_input(f, texts, shown, port, {}, 1000.0f);
                s.draw_pass(f, 1000.0f);
                s.pointing_pass(f);
                s.overlay_pass(f, *text, texts);
                s.interface_render(f, *text, texts);
            },
            name);
    }

    static std::unique_ptr<testkit::TempDir> numbered_;
    testkit::RecordingSound sound;
    testing_port::Recording port;
    std::vector<std::string> drawn;
};

std::unique_ptr<testkit::TempDir> SampleScreens::numbered_;

// The numbers of the drawn strings that are numbered placeholders, anywhere in the string.
std::set<std::size_t> placeholders(const std::vector<std::string>& drawn) {
    static const std::regex numbered("Text ([0-9]+)");
    std::set<std::size_t> out;
    for (const auto& s : drawn)
        for (std::sregex_iterator it(s.begin(), s.end(), numbered), end; it != end; ++it)
            out.insert(std::stoul((*it)[1].str()));
    return out;
}

bool drew(const std::vector<std::string>& drawn, std::string_view text) {
    return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
}

TEST_F(SampleScreens, EveryScreenReadsInEnglishWithItsValues) {
    every_screen(true);
    ASSERT_GT(drawn.size(), 200u);
    const auto left = placeholders(drawn);
    EXPECT_TRUE(left.empty()) << fmt::format("numbered texts drawn: {}", fmt::join(left, ", "));
    // The login window names its fields; the character window shows the hero's values.
    for (const char* s : {"Account", "Password", "Knight", "Strength", "Inventory", "Level 50",
                          "Strength 60", "Life 180 / 240", "Mana 30 / 60", "Points: 5",
                          // the trade window's level band and warning lines
                          "Level", "100+", "(!)", "Check every item:", "look alike at a glance.",
                          // the guild member list's heads and the options' closing row
                          "Name", "Rank", "Server", "Close"})
        EXPECT_TRUE(drew(drawn, s)) << s;
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& s) {
        return s.starts_with("Experience 123456 / ");
    }));
}

TEST_F(SampleScreens, EveryTextNumberTheScreensDrawHasAnEnglishText) {
    const auto english = texts::Texts::load(ctx->data);
    open(numbered_->path(), true);
    every_screen(false);
    const auto numbers = placeholders(drawn);
    ASSERT_GT(numbers.size(), 80u);  // the screens did draw their texts
    std::vector<std::size_t> missing;
    for (const std::size_t n : numbers)
        if (english.get(n).empty())
            missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << fmt::format("no English text: {}", fmt::join(missing, ", "));
}

TEST_F(SampleScreens, GuildNamesKeepEveryLetter) {
    // Texts 457 and 458 are words no guild name may hold: a blank, never a letter.
    for (const auto* root : {&world(), &numbered_->path()}) {
        auto data = data::DataDir::open(*root);
        ASSERT_TRUE(data) << data.error();
        const auto texts = texts::Texts::load(*data);
        ASSERT_EQ(texts.size(), 3200u);
        for (const std::size_t n : {457u, 458u})
            EXPECT_TRUE(std::all_of(texts.get(n).begin(), texts.get(n).end(),
                                    [](char c) { return c == ' '; }))
                << n << ": " << texts.get(n);
    }
}

// The creation window's face of every class stands inside the 410 × 335 preview at the
// window's top-left corner, clear of its edges, and covers a part of it, not all of it.
TEST_F(SampleScreens, EveryFaceSitsInsideThePreview) {
    ui::char_make::CharMake make(*ctx);
    make.open_with(4);
    for (std::uint64_t c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(make.faces[c]);
        make.selected = c;
        auto frame = testkit::blank_frame(640, 480);
        make.draw_face(frame);
        const auto pic = picture(frame, fmt::format("sample_face_{}.png", c));
        // X = 93, Y = 37 at 640 × 480: the preview spans x 93..503, y 37..372.
        const auto bust =
            testkit::spread(pic, [](testkit::Rgba c) { return testkit::brightness(c) > 30; });
        EXPECT_TRUE(testkit::sits_inside(bust, {93, 37, 503, 372}, 20, 5, 1.0 / 12, 1.0 / 2));
        // A bust as tall as half the preview and more.
        EXPECT_GT(bust.box.y1 - bust.box.y0, 335u / 2 + 1);
    }
}

// The two pieces of music are WAV of a minute and more, mono at a low rate, and not one tone
// repeated: their first seconds differ from the seconds after.
TEST_F(SampleScreens, MusicLastsAMinuteAtALowRate) {
    for (const char* name : {"Data\\music\\main_theme.mp3", "Data\\music\\Pub.mp3"}) {
        SCOPED_TRACE(name);
        const auto bytes = ctx->data.read(name);
        ASSERT_TRUE(bytes);
        ASSERT_GT(bytes->size(), 44u);
        const auto u16 = [&](std::size_t at) { return (*bytes)[at] | (*bytes)[at + 1] << 8; };
        const auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
        };
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->begin() + 4, "RIFF"));
        const std::uint32_t channels = u16(22), rate = u32(24), data = u32(40);
        EXPECT_EQ(channels, 1u);
        EXPECT_LE(rate, 11025u);
        const double seconds = data / 2.0 / rate;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LT(bytes->size(), 1600000u);
        // Two seconds from the start against the two after them.
        std::size_t differ = 0;
        for (std::size_t i = 0; i < 2 * rate; ++i)
            differ += u16(44 + 2 * i) != u16(44 + 2 * (i + 2 * rate));
        EXPECT_GT(differ, rate);
    }
}

// The offline start looks on safe ground of map 0, so the map's music plays there, while the
// players it dresses stand and walk outside the safe ground with their weapons in hand.
TEST_F(SampleScreens, TheOfflineStartHearsTheMapsMusic) {
    const auto args = testkit::sample_offline_args();
    ASSERT_GE(args.size(), 2u);
    ASSERT_EQ(args[0], "--offline");
    unsigned map = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(args[1].c_str(), "%u,%u,%u", &map, &x, &y), 3);
    scenes::world::WorldScene s(*ctx, static_cast<std::uint8_t>(map));
    ASSERT_TRUE(s.terrain);
    s.view_cell = std::pair{static_cast<float>(x), static_cast<float>(y)};
    s.music_pass(ctx->sound);
    const auto heard = ctx->sound.summary();
    EXPECT_NE(heard.find("main_theme.mp3"), std::string::npos) << heard;

    // Every dressed player's cell, before and after its stroll, lies outside the safe ground.
    std::vector<std::pair<int, int>> stands;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--dress") {
            int px = 0, py = 0;
            ASSERT_EQ(std::sscanf(args[i + 1].c_str(), "%*u@%d,%d", &px, &py), 2) << args[i + 1];
            for (int step = 0; step <= 2; ++step)
                stands.emplace_back(px + step, py);
        }
    ASSERT_EQ(stands.size(), 9u);
    for (const auto& [px, py] : stands)
        EXPECT_EQ(s.terrain->attributes[static_cast<std::size_t>(py) * terrain::SIDE +
                                        static_cast<std::size_t>(px)] &
                      terrain::SAFE_ZONE,
                  0)
            << px << "," << py;
}

// The worn slot an item of the sample world goes to, by its group: weapons, the shield and the
// raven, the armour pieces, wings and companions; none for jewels and gold.
std::optional<std::uint8_t> worn_slot(std::uint8_t group, std::uint8_t index) {
    if (group <= 5)
        return 0;
    if (group == 6 || (group == 13 && index == 5))
        return 1;
    if (group <= 11)
        return static_cast<std::uint8_t>(group - 5);
    if (group == 12)
        return 7;
    if (group == 13)
        return 8;
    return std::nullopt;
}

// Every item of the sample world's item table, drawn alone through the interface's slot drawing
// in its bag cells and in its worn slot, stays inside them: no lit pixel outside the rectangle,
// and the model covers a part of it; an armour piece fills most of its slot. The inventory with
// the guard set worn and the other items in the bag goes to
// build/pictures/sample_items_inventory.png.
TEST_F(SampleScreens, EveryItemStaysInsideItsCells) {
    const auto table = items::ItemTable::load(ctx->data);
    auto models = character::PlayerModels::load(*ctx);
    std::vector<vorn_client::items::Item> kinds;
    for (std::uint8_t group = 0; group < 16; ++group)
        for (std::uint16_t index = 0; index < 64; ++index)
            if (!table.name(group, static_cast<std::uint8_t>(index)).empty()) {
                vorn_client::items::Item it;
                it.group = group;
                it.index = static_cast<std::uint8_t>(index);
                kinds.push_back(it);
                models.load_item(*ctx, group, it.index);
            }
    ASSERT_GE(kinds.size(), 27u);
    const auto lit = [](testkit::Rgba c) { return testkit::brightness(c) > 40; };
    // The slot drawing with the mouse away, through the interface's item camera.
    const auto slots_on = [&](gfx::Frame& frame) {
        iface::item3d::SlotRenderer slots(models);
        slots.mouse_x = -100.0f;
        iface::item3d::item_camera(frame);
        return slots;
    };
    const auto alone = [&](const vorn_client::items::Item& it, glm::vec4 rect) {
        auto frame = testkit::blank_frame(640, 480);
        auto slots = slots_on(frame);
        EXPECT_TRUE(iface::item3d::render_item(slots, frame, rect, it, false));
        auto pic = snap(frame, "sample_screens_scratch.png");
        return pic ? testkit::spread(*pic, lit) : testkit::Spread{};
    };
    const auto inside = [](const testkit::Spread& spread, glm::vec4 r, double least) {
        const testkit::Box area{static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                static_cast<std::uint32_t>(r.x + r.z),
                                static_cast<std::uint32_t>(r.y + r.w)};
        return testkit::sits_inside(spread, area, 0, 0, least, 0.9);
    };
    for (const auto& it : kinds) {
        SCOPED_TRACE(fmt::format("item {}-{}", it.group, it.index));
        ASSERT_TRUE(models.item(it.group, it.index));
        const auto size = iface::grid::size_of(table, it);
        const glm::vec4 bag{465.0f, iface::inventory::BAG_Y, 20.0f * size.w, 20.0f * size.h};
        EXPECT_TRUE(inside(alone(it, bag), bag, 0.01)) << "in the bag";
        if (const auto slot = worn_slot(it.group, it.index))
            for (const auto& row : iface::carry::WORN)
                if (row.slot == *slot) {
                    const glm::vec4 worn{450.0f + row.x, row.y, row.w, row.h};
                    const auto drawn = alone(it, worn);
                    EXPECT_TRUE(inside(drawn, worn, 0.01)) << "worn";
                    // An armour piece fills most of its slot's width or height.
                    if (it.group >= 7 && it.group <= 11) {
                        EXPECT_GT(std::max(static_cast<float>(drawn.box.x1 - drawn.box.x0) / row.w,
                                           static_cast<float>(drawn.box.y1 - drawn.box.y0) / row.h),
                                  0.6f)
                            << "small in its slot";
                    }
                }
    }

    // The window with the guard set, a sword, a shield and wings worn, the rest in the bag.
    const auto window = iface::inventory::InventoryWindow::load(*ctx);
    const auto back = iface::inventory::FramePics::load(*ctx);
    iface::inventory::Belongings b;
    for (const auto& it : kinds) {
        const auto slot = worn_slot(it.group, it.index);
        const bool worn = slot && std::none_of(b.items.begin(), b.items.end(), [&](const auto& r) {
            return r.slot == *slot;
        }) && !(it.group == 0 && it.index == 0);
        if (worn) {
            b.items.push_back({*slot, it});
        } else if (const auto size = iface::grid::size_of(table, it);
                   const auto room = b.room_for(table, size.w, size.h)) {
            b.items.push_back({*room, it});
        }
    }
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    const iface::inventory::RenderOptions o;
    window.render(frame, writer, texts::Texts::load(ctx->data), back, b, table, o);
    auto slots = slots_on(frame);
    iface::inventory::InventoryWindow::render_items(slots, frame, b, table, o.window_x);
    picture(frame, "sample_items_inventory.png");
}

// The login window's OK and Cancel and the character list's four corner buttons carry their
// words: light letters inside each button's rectangle, which the plain bevel of the button does
// not have.
TEST_F(SampleScreens, ButtonsCarryTheirWords) {
    const auto texts = texts::Texts::load(ctx->data);
    ui::TextWriter writer(*text);
    input::FrameInput away;
    away.mouse = {-100.0f, -100.0f};
    const auto letters = [](const testkit::Picture& pic, const ui::Button& b) {
        return testkit::count_pixels(pic, static_cast<std::uint32_t>(b.x),
                                     static_cast<std::uint32_t>(b.x + b.w),
                                     static_cast<std::uint32_t>(b.y),
                                     static_cast<std::uint32_t>(b.y + b.h),
                                     [](testkit::Rgba c) { return testkit::brightness(c) > 650; });
    };
    ui::login_win::LoginUi login(*ctx, app::server_line(texts, std::nullopt));
    auto frame = testkit::blank_frame(640, 480);
    login.frame(writer, texts, away, frame, sound, 0.0f);
    const auto at_login = picture(frame, "sample_login_buttons.png");
    for (const auto* b : {&login.ok, &login.cancel}) {
        ASSERT_GT(b->w, 0.0f);
        EXPECT_GT(letters(at_login, *b), 20) << b->x << "," << b->y;
    }

    // With a character chosen, so that Connect and Delete are enabled.
    scenes::character::CharacterScene scene(*ctx);
    const std::vector<vorn_client::proto::msg::CharEntry> list{{"kael", 50, std::nullopt, 0, 1 << 5}};
    scene.selected = 0;
    frame = testkit::blank_frame(640, 480);
    scene.frame(*ctx, writer, sound, texts, away, frame, list, {}, 1000.0f);
    const auto at_list = picture(frame, "sample_characters_buttons.png");
    const auto& ui = scene.char_ui;
    for (const auto* b : {&ui.create, &ui.menu, &ui.connect, &ui.delete_}) {
        ASSERT_GT(b->w, 0.0f);
        EXPECT_GT(letters(at_list, *b), 20) << b->x << "," << b->y;
    }
    ctx->end_scene();
}

// A side window's two background pictures meet at y 256 without a line across the window, and
// the bottom bar's side pieces keep to the rows just above the bar (y 387 to 432 is theirs to
// draw over, the side windows reach down to 433): nothing of them above y 420.
TEST_F(SampleScreens, SideWindowsMeetTheirBackgroundsAndTheBarsPiecesStayLow) {
    const auto back = iface::inventory::FramePics::load(*ctx);
    const auto bar = iface::bar::Bar::load(*ctx);
    auto frame = testkit::blank_frame(640, 480);
    ui::layout_view(frame);
    back.render(frame, false, 450.0f, 0.0f);
    bar.render_back(frame);
    const auto pic = picture(frame, "sample_window_back.png");
    const auto row_light = [&](std::uint32_t y) {
        int sum = 0;
        for (std::uint32_t x = 460; x < 630; ++x)
            sum += testkit::brightness(pic.at(x, y));
        return sum / 170;
    };
    const int face = row_light(240);
    ASSERT_GT(face, 60);  // the window's face is drawn
    for (std::uint32_t y = 248; y < 264; ++y)
        EXPECT_NEAR(row_light(y), face, 12) << "row " << y;
    const auto gold = [](testkit::Rgba c) { return c[0] > 120 && c[2] < 100; };
    EXPECT_EQ(testkit::count_pixels(pic, 0, 108, 387, 420, gold), 0);
    EXPECT_EQ(testkit::count_pixels(pic, 532, 640, 387, 420, gold), 0);
    EXPECT_GT(testkit::count_pixels(pic, 0, 108, 420, 432, gold), 300);  // the gold rail
}

// The items that the offline start dresses its players in, the demo trade offers, the README's
// drop example and gold on the ground (14-15) are all items of the sample item table, so the
// cells test above draws each of them.
TEST_F(SampleScreens, EveryItemTheSamplesNameIsInTheItemTable) {
    const auto table = items::ItemTable::load(ctx->data);
    std::vector<std::pair<unsigned, unsigned>> named{{0, 5}, {14, 15}};
    const auto args = testkit::sample_offline_args();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--dress") {
            const std::string& dress = args[i + 1];
            std::size_t at = dress.find('=') + 1;
            while (at != 0 && at < dress.size()) {
                unsigned group = 0, index = 0;
                ASSERT_EQ(std::sscanf(dress.c_str() + at, "%u-%u", &group, &index), 2) << dress;
                named.emplace_back(group, index);
                const auto comma = dress.find(',', at);
                at = comma == std::string::npos ? 0 : comma + 1;
            }
        }
    scenes::world::WorldScene s(*ctx, 0);
    run_options::RunOptions demos;
    demos.demo_trade = true;
    app::demo::fill(s, demos);
    ASSERT_TRUE(s.offline_trade);
    for (const auto* side : {&s.offline_trade->ours, &s.offline_trade->theirs})
        for (const auto& r : *side)
            named.emplace_back(r.item.group, r.item.index);
    EXPECT_EQ(named.size(), 2u + 14u + 4u);  // the drops, the three dressed players, the trade
    for (const auto& [group, index] : named)
        EXPECT_FALSE(table.name(static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(index))
                         .empty())
            << group << "-" << index;
}

// Light letters or signs inside a button's rectangle (the plain bevel of a button has none).
int marks_in(const testkit::Picture& pic, float x, float y, float w, float h) {
    return testkit::count_pixels(pic, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x + w),
                                 static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(y + h),
                                 [](testkit::Rgba c) { return testkit::brightness(c) > 650; });
}

// Every button of the world's windows carries a word or a sign: the inventory's close, repair
// and shop buttons, the character window's close and plus buttons, the party window's member
// and close buttons, the guild window's close, the trade's money, accept and close buttons and
// the partner's accept mark, the shop's buy and sell buttons. The party and the trade are the
// offline demo's (and the guild the demo's), drawn without a session as the offline run draws
// them.
TEST_F(SampleScreens, EveryWindowsButtonsCarryAMark) {
    const auto texts = texts::Texts::load(ctx->data);
    auto s = town();
    const lib::Snapshot snap = hero();
    run_options::RunOptions demos;
    demos.demo_trade = demos.demo_party = demos.demo_guild = true;
    app::demo::fill(*s, demos);
    auto trade = std::move(s->offline_trade);
    s->offline_trade.reset();
    input::FrameInput away;
    away.mouse = {-100.0f, -100.0f};
    struct Window {
        const char* name;
        bool demo;  // drawn without the session's snapshot
        std::function<void(scenes::world::WorldScene&)> open;
        std::vector<glm::vec4> buttons;  // x, y, width, height
    };
    const auto square = [](float x, float y) { return glm::vec4{x, y, 24.0f, 24.0f}; };
    const std::vector<Window> windows{
        {"inventory", false, [](auto& w) { w.interface.windows.inventory = 1; },
         {square(470, 395), square(498, 395), square(526, 395)}},
        {"character", false, [](auto& w) { w.interface.windows.inventory = w.interface.windows.character = 1; },
         {square(475, 395), square(575, 115), square(575, 175), square(575, 235), square(575, 295)}},
        {"party", true, [](auto& w) { w.interface.windows.party = 1; },
         {square(590, 55), square(590, 90), square(590, 125), square(475, 395)}},
        {"guild", true, [](auto& w) { w.interface.windows.guild = 1; }, {square(475, 395)}},
        {"trade", true, [&](auto& w) { w.offline_trade = trade; },
         {square(286, 390), square(357, 390), square(397, 390), square(400, 185)}},
        {"shop", false, [](auto& w) {
             w.interface.npc_window = iface::shop::Shop{};
             w.interface.windows.inventory = w.interface.windows.npc_panel = 1;
         },
         {square(285, 365), square(315, 365)}},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        s->offline_trade.reset();
        s->interface.npc_window.reset();
        s->interface.windows = {};
        window.open(*s);
        const lib::Snapshot* shown = window.demo ? nullptr : &snap;
        world_screen(*s, texts, shown, away);  // the interface takes what the frame opened
        const auto pic =
            world_screen(*s, texts, shown, away, fmt::format("sample_buttons_{}.png", window.name));
        for (const glm::vec4 b : window.buttons)
            EXPECT_GT(marks_in(pic, b.x, b.y, b.z, b.w), 20) << b.x << "," << b.y;
    }
}

// The skill list draws each skill's own icon: inside its cell a dark frame (no strip of the
// next icon at any edge), a face and a light sign, and no two icons alike; the four commands
// likewise.
TEST_F(SampleScreens, EverySkillHasItsOwnIconInItsCell) {
    auto bar = iface::skill_bar::SkillBar::load(*ctx);
    const auto table = skills::SkillTable::load(ctx->data);
    iface::HeroSkills hero;
    for (std::uint8_t k = 1; k <= 24; ++k)
        hero.skills.push_back(k);
    hero.energy = 1000;
    hero.level = 400;
    hero.commands = true;
    bar.list_open = true;
    bar.chosen = 1000;  // nothing in hand
    auto frame = testkit::blank_frame(640, 480);
    bar.render(frame, hero, table);
    const auto pic = picture(frame, "sample_skill_icons.png");
    std::vector<glm::vec2> cells;
    for (const auto& p : iface::skill_bar::SkillBar::places(hero, table, iface::skill_bar::DRAW_STEP))
        cells.push_back(p.at);
    ASSERT_EQ(cells.size(), 24u);
    for (int c = 0; c < 4; ++c)
        cells.emplace_back(256.0f + 32.0f * static_cast<float>(c), 330.0f);
    std::vector<std::vector<testkit::Rgba>> icons;
    for (const glm::vec2 at : cells) {
        SCOPED_TRACE(fmt::format("icon at {},{}", at.x, at.y));
        const auto x0 = static_cast<std::uint32_t>(at.x), y0 = static_cast<std::uint32_t>(at.y);
        int edge_light = 0, sign = 0, face = 0;
        std::vector<testkit::Rgba> icon;
        for (std::uint32_t y = y0; y < y0 + 36; ++y)
            for (std::uint32_t x = x0; x < x0 + 32; ++x) {
                const auto c = pic.at(x, y);
                icon.push_back(c);
                const int light = testkit::brightness(c);
                const bool edge = x == x0 || x == x0 + 31 || y == y0 || y >= y0 + 34;
                if (edge)
                    edge_light += light > 120;
                else if (light > 400)
                    ++sign;
                else if (light > 60)
                    ++face;
            }
        EXPECT_EQ(edge_light, 0);
        EXPECT_GT(sign, 40);
        EXPECT_GT(face, 200);
        icons.push_back(std::move(icon));
    }
    for (std::size_t a = 0; a < icons.size(); ++a)
        for (std::size_t b = a + 1; b < icons.size(); ++b) {
            int differ = 0;
            for (std::size_t i = 0; i < icons[a].size(); ++i) {
                int d = 0;
                for (std::size_t k = 0; k < 3; ++k)
                    d += std::abs(int{icons[a][i][k]} - int{icons[b][i][k]});
                differ += d > 90;
            }
            EXPECT_GT(differ, 40) << "icons " << a << " and " << b;
        }
}

// The login window's plate and the message box's plate cover the whole of what the windows
// draw (329 × 245 and 352 × 113 at 640 × 480): no column of either is black.
TEST_F(SampleScreens, FrontPlatesCoverTheirWindows) {
    const auto texts = texts::Texts::load(ctx->data);
    ui::TextWriter writer(*text);
    input::FrameInput away;
    away.mouse = {-100.0f, -100.0f};
    ui::login_win::LoginUi login(*ctx, app::server_line(texts, std::nullopt));
    const auto drawn = [&]() {
        auto frame = testkit::blank_frame(640, 480);
        login.frame(writer, texts, away, frame, sound, 0.0f);
        return picture(frame, login.status ? "sample_login_busy.png" : "sample_login_plate.png");
    };
    const auto dark_columns = [](const testkit::Picture& pic, std::uint32_t x0, std::uint32_t y0,
                                 std::uint32_t w, std::uint32_t h) {
        int dark = 0;
        for (std::uint32_t x = x0; x < x0 + w; ++x) {
            int sum = 0;
            for (std::uint32_t y = y0 + 4; y < y0 + h - 4; ++y)
                sum += testkit::brightness(pic.at(x, y));
            dark += sum / static_cast<int>(h - 8) < 40;
        }
        return dark;
    };
    EXPECT_EQ(dark_columns(drawn(), 155, 156, 329, 245), 0);
    login.status = ui::login_win::LoginStatus::busy({std::string(texts.get(470))});
    EXPECT_EQ(dark_columns(drawn(), 144, 183, 352, 113), 0);
}

// The backdrops of the login scene (an evening) and of the character screen (a day) read as
// one sky each: the two halves meet without a step at x 320, and the sky pales from the top
// towards the horizon; the day sky is bluer than it is red.
TEST_F(SampleScreens, TheFrontScenesSkiesAreOneSkyEach) {
    const auto texts = texts::Texts::load(ctx->data);
    ui::TextWriter writer(*text);
    input::FrameInput away;
    away.mouse = {-100.0f, -100.0f};
    const auto login = [&] {
        scenes::login::LoginScene scene(*ctx);
        auto frame = testkit::blank_frame(640, 480);
        scene.render(ctx->sound, frame, 2000.0f);
        auto pic = picture(frame, "sample_login_sky.png");
        ctx->end_scene();
        return pic;
    };
    const auto characters = [&] {
        scenes::character::CharacterScene scene(*ctx);
        const std::vector<vorn_client::proto::msg::CharEntry> none;
        auto frame = testkit::blank_frame(640, 480);
        scene.frame(*ctx, writer, sound, texts, away, frame, none, {}, 1000.0f);
        auto pic = picture(frame, "sample_characters_sky.png");
        ctx->end_scene();
        return pic;
    };
    struct Sky {
        const char* name;
        std::function<testkit::Picture()> draw;
        bool day;
        std::uint32_t low;  // a row of sky low in the view, above the trees
    };
    for (const Sky& sky : {Sky{"login", login, false, 200}, Sky{"characters", characters, true, 80}}) {
        SCOPED_TRACE(sky.name);
        const auto pic = sky.draw();
        // The rows above the trees and the logo.
        const auto mean = [&](std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
                              std::uint32_t y1, int ch) {
            int sum = 0;
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = x0; x < x1; ++x)
                    sum += ch < 0 ? testkit::brightness(pic.at(x, y))
                                  : pic.at(x, y)[static_cast<std::size_t>(ch)];
            return sum / static_cast<int>((x1 - x0) * (y1 - y0));
        };
        // The clear sky between the clouds: the darkest pixel of some rows.
        const auto clear = [&](std::uint32_t y0, std::uint32_t y1) {
            int least = 1000;
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = 0; x < 640; ++x)
                    least = std::min(least, testkit::brightness(pic.at(x, y)));
            return least;
        };
        for (std::uint32_t y = 28; y < 76; y += 6)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(mean(312, 320, y, y + 6, ch), mean(320, 328, y, y + 6, ch), 12)
                    << "row " << y << ", channel " << ch;
        EXPECT_GT(clear(sky.low, sky.low + 10), clear(26, 32) + 30);  // paler below
        if (sky.day) {
            EXPECT_GT(mean(0, 640, 28, 90, 2), mean(0, 640, 28, 90, 0) + 40);  // blue
        }
    }
}

// The demo trade's items lie apart in each box, each whole inside the box's eight columns and
// four rows.
TEST_F(SampleScreens, TheDemoTradesItemsLieApart) {
    const auto table = items::ItemTable::load(ctx->data);
    scenes::world::WorldScene s(*ctx, 0);
    run_options::RunOptions demos;
    demos.demo_trade = true;
    app::demo::fill(s, demos);
    ASSERT_TRUE(s.offline_trade);
    for (const auto* side : {&s.offline_trade->ours, &s.offline_trade->theirs}) {
        std::set<std::uint8_t> taken;
        for (const auto& r : *side) {
            SCOPED_TRACE(fmt::format("{}-{} at {}", r.item.group, r.item.index, r.slot));
            const auto size = iface::grid::size_of(table, r.item);
            const auto cells = iface::grid::Grid::cells(8, 4, r.slot, r.item.group, r.item.index, table);
            EXPECT_EQ(cells.size(), std::size_t{size.w} * size.h);
            for (const auto c : cells)
                EXPECT_TRUE(taken.insert(c).second) << "cell " << int{c};
        }
    }
}

}  // namespace
