// The interface's drawing order: the queues moved into the chat log, the panel places, no
// tooltip with an item in hand, and the game menu and options window over every box.

#include "interface.hpp"

#include "../hud/hud.hpp"

#include "character/player_models.hpp"
#include "ui/interface/harmony.hpp"
#include "ui/interface/render_item.hpp"

namespace iface_test {
namespace {

using vorn_client::items::Item;

struct Render : Fixture {
    testkit::FakeText writer;
    ib::inventory::Belongings bag;
    items::ItemTable table;
    ib::Status status;
    character::PlayerModels models;
    ib::item3d::SlotRenderer slots{models};
    double clock_ms = 0.0;  // the interface clock handed to each draw

    void draw(const input::FrameInput& in = {}) {
        ib::Interface::RenderArgs a(slots);
        a.clock_ms = clock_ms;
        a.status = &status;
        a.belongings = &bag;
        a.table = &table;
        a.hero = &hero;
        a.name = "hero";
        ui.render(writer, texts, frame, in, a);
    }
    std::vector<std::string> drawn() const { return windows_texts(); }
    std::vector<std::string> windows_texts() const {
        std::vector<std::string> out;
        for (const auto& d : writer.drawn)
            out.push_back(d.text);
        return out;
    }
    std::ptrdiff_t first(std::string_view t) const {
        const auto all = drawn();
        const auto it = std::find(all.begin(), all.end(), t);
        return it == all.end() ? -1 : it - all.begin();
    }
};

TEST_F(Render, TheQueuesGoIntoTheChatLogInOrder) {
    ui.pending_texts = {5, 99999};
    ui.pending_lines = {{"sys", 1}};
    ui.pending_whispers = {"psst"};
    draw();
    ASSERT_EQ(ui.chat_log.lines.size(), 4u);
    EXPECT_EQ(ui.chat_log.lines[0], (ib::chat::Line{"", "t5", 2}));
    EXPECT_EQ(ui.chat_log.lines[1], (ib::chat::Line{"", "", 2}));  // past the table: empty
    EXPECT_EQ(ui.chat_log.lines[2], (ib::chat::Line{"", "sys", 1}));
    EXPECT_EQ(ui.chat_log.lines[3], (ib::chat::Line{"hero", "psst", 0}));
    EXPECT_TRUE(ui.pending_texts.empty());
    EXPECT_TRUE(ui.pending_lines.empty());
    EXPECT_TRUE(ui.pending_whispers.empty());
}

TEST_F(Render, TheInventoryMovesBesideTheCharacterWindow) {
    ui.frame_pics.top = pic(50);
    ui.windows.inventory = 1;
    draw();
    auto quads = hud_test::quads_of(frame, 50);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].x, 450.0f);
    frame = frame_of(640.0f, 480.0f);
    ui.windows.character = 1;
    draw();
    quads = hud_test::quads_of(frame, 50);
    ASSERT_EQ(quads.size(), 2u);
    std::vector<float> xs{quads[0].x, quads[1].x};
    std::sort(xs.begin(), xs.end());
    EXPECT_FLOAT_EQ(xs[0], 260.0f);
    EXPECT_FLOAT_EQ(xs[1], 450.0f);
}

TEST_F(Render, NoTooltipWithAnItemInHandButTheNoticesStillShow) {
    Item sword;
    sword.group = 0;
    sword.index = 1;
    sword.durability = 20;
    ib::warehouse::Vault vault;
    vault.items = {{0, sword}};
    ui.npc_window = vault;
    ui.notices.push("a notice", 1);
    input::FrameInput in;
    in.mouse = {285, 60};  // over the vault's first cell
    draw(in);
    const auto free_hand = writer.drawn.size();
    writer.drawn.clear();
    frame = frame_of(640.0f, 480.0f);
    ui.carried = {ib::carry::Source::VAULT, 0, sword};
    draw(in);
    EXPECT_LT(writer.drawn.size(), free_hand);
    EXPECT_GE(first("a notice"), 0);
}

TEST_F(Render, TheMenuAndOptionsComeOverEveryBox) {
    ui.question =
        ib::AskedQuestion{ib::Question{{"question"}, {}, false, ib::Question::NONE}, {}, {}};
    ui.notice_box = std::string("notice box");
    ui.menu_open = true;
    ui.options_page = 0;
    draw();
    const auto q = first("question"), n = first("notice box"), menu = first("t381");
    ASSERT_GE(q, 0);
    ASSERT_GE(n, 0);
    ASSERT_GE(menu, 0);
    EXPECT_LT(q, n);
    EXPECT_LT(n, menu);
    // The options window's labels follow the menu's.
    const auto all = drawn();
    EXPECT_GT(all.size(), static_cast<std::size_t>(menu) + 5);
}

// The harmony window's refusal stays 3 s of the interface clock: the button's press and the
// window's update both count it in milliseconds, an hour into play as at its start.
TEST_F(Render, AHarmonyRefusalStaysThreeSecondsOfTheInterfaceClock) {
    ib::harmony::Harmony h;
    h.house = 1;
    Item sword;
    sword.index = 3;
    sword.durability = 1;
    sword.wire[6] = 20;  // a harmony already: house 1 refuses it
    h.items = {{3, sword}};
    ui.npc_window = h;
    for (const double start : {0.0, 3'600'000.0}) {
        SCOPED_TRACE(start);
        clock_ms = start;
        draw();
        auto* on = ui.npc<ib::harmony::Harmony>();
        ASSERT_TRUE(on);
        on->state = ib::harmony::State::NORMAL;
        (void)ui.item_update(press_at(350.0f, 328.0f), frame, bag, table, status, texts, sound);
        const std::uint8_t refused = on->state;
        EXPECT_NE(refused, ib::harmony::State::NORMAL);
        clock_ms = start + 2'900.0;
        draw();
        EXPECT_EQ(on->state, refused);
        clock_ms = start + 3'100.0;
        draw();
        EXPECT_EQ(on->state, ib::harmony::State::NORMAL);
    }
}

TEST_F(Render, AFrameWithoutAreaDrawsNothing) {
    frame = frame_of(0.0f, 0.0f);
    ui.pending_texts = {5};
    draw();
    EXPECT_TRUE(frame.cmds.empty());
    EXPECT_EQ(ui.pending_texts.size(), 1u);
}

}  // namespace
}  // namespace iface_test
