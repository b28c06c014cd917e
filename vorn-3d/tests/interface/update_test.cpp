// The interface's keyboard and mouse pass: the Escape cascade, the window keys, the minimap
// key, digits, the chat line's whisper check, the game menu, the party and question boxes and
// the closing of NPC windows.

#include "interface.hpp"

namespace iface_test {
namespace {

using Update = Fixture;

TEST_F(Update, EscapeWithAQuestionBoxDoesNothingNotEvenASound) {
    ui.question = ib::AskedQuestion{ib::Question{{"line"}, {}, false, ib::Question::NONE}, {}, {}};
    ui.windows.inventory = 1;
    update(keys({Kind::Escape}));
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_FALSE(ui.menu_open);
}

TEST_F(Update, EscapeWithOnlyTheTradeOpenDoesNothing) {
    ui.npc_window = ib::trade::TradeBox{};
    ui.windows.inventory = 1;
    ui.windows.npc_panel = 1;
    const auto req = update(keys({Kind::Escape}));
    EXPECT_TRUE(ui.npc_is(ib::NpcKind::Trade));
    EXPECT_EQ(req.close_npc, 255);
    EXPECT_FALSE(ui.menu_open);
    EXPECT_EQ(ui.windows.inventory, 1);
}

TEST_F(Update, TheEscapeCascadeClosesOneThingAtATime) {
    ui.windows.move_list = 1;
    ui.windows.character = 1;
    ui.windows.inventory = 1;
    update(keys({Kind::Escape}));
    EXPECT_EQ(ui.windows.move_list, 0);
    EXPECT_EQ(ui.windows.character, 1);
    update(keys({Kind::Escape}));
    EXPECT_EQ(ui.windows.character, 0);
    update(keys({Kind::Escape}));
    EXPECT_EQ(ui.windows.inventory, 0);
    update(keys({Kind::Escape}));
    EXPECT_TRUE(ui.menu_open);
    update(keys({Kind::Escape}));
    EXPECT_FALSE(ui.menu_open);
    ui.options_page = 2;
    update(keys({Kind::Escape}));
    EXPECT_EQ(ui.options_page, 0);
    update(keys({Kind::Escape}));
    EXPECT_EQ(ui.options_page, 255);
    EXPECT_EQ(clicks(sound), 7u);
}

TEST_F(Update, EscapeClosesTheShopWithTheInventory) {
    ui.npc_window = ib::shop::Shop{};
    ui.windows.inventory = 1;
    ui.windows.npc_panel = 1;
    ui.carried.source = ib::carry::Source::VAULT;
    const auto req = update(keys({Kind::Escape}));
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.windows.inventory, 0);
    EXPECT_EQ(ui.windows.npc_panel, 0);
    EXPECT_EQ(ui.carried.source, ib::carry::Source::NOTHING);
    // Escape's close is not reported through the request: only window keys and buttons are.
    EXPECT_EQ(req.close_npc, 255);
}

TEST_F(Update, IWithTheShopOpenClosesItAndOpensTheInventoryPDoesNothing) {
    ui.npc_window = ib::shop::Shop{};
    auto req = update(letters("P"));
    EXPECT_EQ(req.close_npc, 255);
    EXPECT_TRUE(ui.npc_is(ib::NpcKind::Shop));
    EXPECT_EQ(ui.windows.party, 0);
    req = update(letters("I"));
    EXPECT_EQ(req.close_npc, 0);
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(sound.count(28), 1u);
}

TEST_F(Update, CloseBytesByWindow) {
    const std::vector<std::pair<ib::NpcWindow, std::uint8_t>> cases{
        {ib::shop::Shop{}, 0},          {ib::warehouse::Vault{}, 1},
        {ib::chaos::Chaos{}, 2},        {ib::harmony::Harmony{}, 2},
        {ib::trainer::Trainer{}, 3},    {ib::SquareEntry{}, 4},
        {ib::CastleEntry{}, 4}};
    for (const auto& [w, byte] : cases) {
        ui.npc_window = w;
        EXPECT_EQ(ui.ask_close_npc(), byte);
        EXPECT_FALSE(ui.npc_window);
    }
    // A trade is only asked to end once; it stays until the session reports the end.
    ui.npc_window = ib::trade::TradeBox{};
    EXPECT_EQ(ui.ask_close_npc(), 5);
    EXPECT_EQ(ui.ask_close_npc(), 255);
    EXPECT_TRUE(ui.npc_is(ib::NpcKind::Trade));
    // The guild master closes from any window key.
    ui.npc_window = ib::guild_master::GuildMaster{};
    EXPECT_EQ(ui.window_button(ib::window::PARTY, sound), 6);
    EXPECT_FALSE(ui.npc_window);
}

TEST_F(Update, GAndPInOneFrameActOnGAndNWithEither) {
    auto req = update(letters("PGN"));
    EXPECT_EQ(ui.windows.guild, 1);
    EXPECT_EQ(ui.windows.party, 0);
    EXPECT_TRUE(req.minimap_changed);
    EXPECT_TRUE(ui.minimap.shown);
    EXPECT_EQ(req.guild.kind, ib::GuildRequest::List);  // the guild window just opened
    // The minimap cycles hidden, shown, hidden, shown at the left, hidden.
    update(letters("NN"));
    EXPECT_FALSE(ui.minimap.shown);
    EXPECT_TRUE(ui.minimap.left);
    update(letters("N"));
    EXPECT_TRUE(ui.minimap.shown);
    EXPECT_TRUE(ui.minimap.left);
    update(letters("N"));
    EXPECT_FALSE(ui.minimap.shown);
    EXPECT_FALSE(ui.minimap.left);
}

TEST_F(Update, WindowFlipsCloseWhatSharesTheirPlace) {
    ib::WindowFlags f;
    f.flip(ib::window::CHARACTER);
    f.flip(ib::window::INVENTORY);
    f.flip(ib::window::PARTY);
    EXPECT_EQ(f.party, 1);
    EXPECT_EQ(f.character, 0);
    EXPECT_EQ(f.inventory, 1);
    f.flip(ib::window::GUILD);
    EXPECT_EQ(f.guild, 1);
    EXPECT_EQ(f.party + f.character + f.inventory, 0);
    f.flip(ib::window::INVENTORY);
    EXPECT_EQ(f.guild, 0);
}

TEST_F(Update, ShiftTwoAsADlGivesRavenCommand121AndAltBlocksDigits) {
    hero.raven_keys = true;
    hero.skills.skills = {1, 2, 3};
    hero.skills.hot_keys[2] = 3;
    input::FrameInput in;
    in.keys = {Key::digit(2)};
    in.shift = true;
    update(in);
    EXPECT_EQ(ui.skill_bar.chosen, 121u);
    in.shift = false;
    in.alt = true;
    update(in);
    EXPECT_EQ(ui.skill_bar.chosen, 121u);
    in.alt = false;
    update(in);
    EXPECT_EQ(ui.skill_bar.chosen, 2u);  // the skill bound to digit 2
}

TEST_F(Update, ARefusedWhisperGivesSystemLine479AndNoChat) {
    texts = table({{479, "too low to whisper"}});
    ui.chat_line.open = true;
    ui.chat_line.name = "bob";
    ui.chat_line.text = "hi";
    hero.skills.level = 3;
    auto in = keys({Kind::Enter});
    auto req = update(in);
    EXPECT_EQ(req.chat.kind, ib::ChatRequest::None);
    ASSERT_EQ(ui.pending_lines.size(), 1u);
    EXPECT_EQ(ui.pending_lines[0], (std::pair<std::string, std::uint8_t>{"too low to whisper", 1}));
    EXPECT_TRUE(ui.pending_whispers.empty());
    // From level 6 the whisper goes out and is echoed.
    ui.chat_line.open = true;
    ui.chat_line.text = "hi";
    hero.skills.level = 6;
    req = update(in);
    EXPECT_EQ(req.chat, (ib::ChatRequest{ib::ChatRequest::Whisper, "bob", "hi"}));
    EXPECT_EQ(ui.pending_whispers, std::vector<std::string>{"hi"});
}

TEST_F(Update, MenuChoicesWithTheKilnOpenQueueText592) {
    ui.menu_open = true;
    ui.npc_window = ib::chaos::Chaos{};
    auto req = update(press_at(300, 70));
    EXPECT_EQ(req.menu_choice, 255);
    EXPECT_EQ(ui.pending_texts, std::vector<std::uint64_t>{592});
    EXPECT_FALSE(ui.menu_open);
    EXPECT_EQ(req.pointer, 2);
    ui.npc_window.reset();
    ui.menu_open = true;
    req = update(press_at(300, 125));
    EXPECT_EQ(req.menu_choice, 2);
    ui.menu_open = true;
    update(press_at(300, 155));
    EXPECT_EQ(ui.options_page, 0);
    ui.menu_open = true;
    req = update(press_at(100, 155));  // beside the rows: the menu stays
    EXPECT_TRUE(ui.menu_open);
    EXPECT_EQ(req.menu_choice, 255);
}

TEST_F(Update, ThePartyRequestIsAnsweredByItsButtons) {
    ui.party_request = "ann";
    auto req = update(press_at(100, 100));  // taken, no answer
    EXPECT_EQ(req.party.kind, ib::PartyRequest::None);
    EXPECT_EQ(req.pointer, 2);
    req = update(press_at(340, 105));
    EXPECT_EQ(req.party, (ib::PartyRequest{ib::PartyRequest::Answer, {}, false}));
    EXPECT_EQ(ui.party_answered, "ann");
    EXPECT_FALSE(ui.party_request);
}

TEST_F(Update, AGuildQuestionAnswersWithItsAsker) {
    ui.question = ib::AskedQuestion{
        ib::Question{{"ann", "join?"}, {}, true, ib::Question::NONE}, ib::QuestionKind::GuildRequest,
        "ann"};
    const auto buttons = ui.question->box.buttons(12.0f);
    const float x = buttons[0].x + 2.0f, y = buttons[0].y + 2.0f;
    update(press_at(x, y));
    const auto req = update(release_at(x, y));
    EXPECT_EQ(req.guild, (ib::GuildRequest{ib::GuildRequest::Answer, {}, {}, true}));
    EXPECT_EQ(ui.guild_asker, "ann");
    EXPECT_FALSE(ui.question);
}

TEST_F(Update, BottomBarButtonsAndAFrameWithoutAreaIsSkipped) {
    auto req = update(press_at(415, 460));
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(req.pointer, 0);  // the window buttons leave the pointer free
    update(press_at(385, 460));
    EXPECT_EQ(ui.windows.character, 1);
    update(press_at(480, 400));  // the character window's close button
    EXPECT_EQ(ui.windows.character, 0);
    frame = frame_of(0.0f, 480.0f);
    req = update(letters("I"));
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(req, ib::Request{});
}

TEST_F(Update, TheSkillBarReFindsItsSkillOnceSkillsArrive) {
    ui.refind = true;
    ui.refind_skill = 7;
    update({});
    EXPECT_TRUE(ui.refind);  // no skills yet
    hero.skills.skills = {3, 5, 7};
    update({});
    EXPECT_FALSE(ui.refind);
    EXPECT_EQ(ui.skill_bar.chosen, 2u);
}

}  // namespace
}  // namespace iface_test
