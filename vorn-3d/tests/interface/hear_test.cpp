// Following the session: heard chat marks, notices, whispers, the guild and trade requests,
// the kiln's answers, the square's answer, the party pointer and the gauges.

#include "interface.hpp"

#include <vorn_client/client/snapshot.hpp>

namespace iface_test {
namespace {

namespace ev = vorn_client::client::events;

struct Hear : Fixture {
    testkit::FakeText writer;
    void hear(std::vector<ib::Heard> h, std::uint16_t level = 20) {
        ui.hear(writer, frame, h, level, sound);
    }
};

TEST_F(Hear, ChatMarksChooseTheKind) {
    hear({ev::Chat{"a", "~word"}, ev::Chat{"b", "@@word"}, ev::Chat{"c", "@"},
          ev::Chat{"d", "#hidden"}, ev::Chat{"e", ""}, ib::SystemLine{"sys"}});
    ASSERT_EQ(ui.chat_log.lines.size(), 5u);
    EXPECT_EQ(ui.chat_log.lines[0], (ib::chat::Line{"a", "word", 4}));
    EXPECT_EQ(ui.chat_log.lines[1], (ib::chat::Line{"b", "word", 6}));
    EXPECT_EQ(ui.chat_log.lines[2], (ib::chat::Line{"c", "", 5}));
    EXPECT_EQ(ui.chat_log.lines[3], (ib::chat::Line{"e", "", 3}));
    EXPECT_EQ(ui.chat_log.lines[4], (ib::chat::Line{"", "sys", 1}));
}

TEST_F(Hear, WhispersAndNotices) {
    ui.sound_settings.whisper = true;
    hear({ev::Whisper{"ann", "psst"}}, 3);
    ASSERT_EQ(ui.chat_log.lines.size(), 1u);
    EXPECT_EQ(ui.chat_log.lines[0].kind, 0);
    EXPECT_EQ(sound.count(38), 1u);
    EXPECT_TRUE(ui.chat_line.may_whisper("ann", 3));  // remembered below level 10
    ui.chat_line.block_whispers = true;
    hear({ev::Whisper{"bob", "psst"}});
    EXPECT_EQ(ui.chat_log.lines.size(), 1u);
    ui.notices.countdown = 5;
    hear({ev::Notice{"hello"}});
    EXPECT_EQ(ui.notices.countdown, 300u);
    ASSERT_FALSE(ui.notices.lines.empty());
    EXPECT_EQ(ui.notices.lines.back().text, "hello");
}

TEST_F(Hear, AGuildRequestDuringAnotherQuestionIsDeclinedOnce) {
    ui.question = ib::AskedQuestion{ib::Question{{"trade?"}, {}, true, ib::Question::NONE}, {}, {}};
    EXPECT_EQ(ui.follow_guild(std::nullopt, "ann", texts), 0);
    EXPECT_EQ(ui.guild_asker, "ann");
    EXPECT_EQ(ui.follow_guild(std::nullopt, "ann", texts), 2);  // remembered: not asked again
    ui.question.reset();
    EXPECT_EQ(ui.follow_guild(std::nullopt, "bob", texts), 2);
    ASSERT_TRUE(ui.question);
    EXPECT_EQ(ui.question->kind, ib::QuestionKind::GuildRequest);
    EXPECT_EQ(ui.question->box.lines, (std::vector<std::string>{"bob", "t429"}));
    EXPECT_EQ(ui.follow_guild(std::nullopt, std::nullopt, texts), 2);
    EXPECT_FALSE(ui.question);
    EXPECT_FALSE(ui.guild_asker);
}

TEST_F(Hear, ATradeRequestWithHarmonyOpenIsDeclinedWith24) {
    ui.npc_window = ib::harmony::Harmony{};
    EXPECT_EQ(ui.follow_trade(std::nullopt, "ann", sound), ib::action::pack(24));
    EXPECT_FALSE(ui.trade_request);
    EXPECT_EQ(ui.follow_trade(std::nullopt, "ann", sound), ib::action::pack(255));
    ui.npc_window.reset();
    ui.follow_trade(std::nullopt, std::nullopt, sound);
    ui.follow_trade(std::nullopt, "ann", sound);
    EXPECT_EQ(ui.trade_request, "ann");
}

TEST_F(Hear, ATradeOpensAndClosesTheWindow) {
    ui.windows.party = 1;
    ui.follow_trade(vorn_client::trade::Trade{}, std::nullopt, sound);
    EXPECT_TRUE(ui.npc_is(ib::NpcKind::Trade));
    EXPECT_EQ(ui.windows.inventory, 1);
    EXPECT_EQ(ui.windows.npc_panel, 1);
    EXPECT_EQ(ui.windows.party, 0);
    ui.follow_trade(std::nullopt, std::nullopt, sound);
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.windows.inventory, 0);
}

TEST_F(Hear, KilnAnswersAndTheSquaresAnswer) {
    items::ItemTable table;
    ui.open_chaos(7, table, sound);
    ASSERT_TRUE(ui.npc_is(ib::NpcKind::Chaos));
    EXPECT_TRUE(ui.npc<ib::chaos::Chaos>()->choosing);
    EXPECT_EQ(sound.count(28), 1u);
    ui.mixed(0, texts, sound);
    EXPECT_EQ(ui.pending_texts, std::vector<std::uint64_t>{594});
    ui.mixed(1, texts, sound);
    EXPECT_EQ(ui.pending_lines.back(), (std::pair<std::string, std::uint8_t>{"t595", 1}));
    EXPECT_EQ(sound.count(87), 1u);
    ui.mixed(2, texts, sound);
    EXPECT_EQ(ui.npc<ib::chaos::Chaos>()->mixing, 0);
    // A chosen kind outside the eight is left unchecked.
    ui.npc<ib::chaos::Chaos>()->kind = 99;
    ui.follow_chaos(std::vector<ib::grid::Record>{{0, {}}}, table);
    EXPECT_EQ(ui.npc<ib::chaos::Chaos>()->items.size(), 1u);
    ui.follow_chaos(std::nullopt, table);
    EXPECT_FALSE(ui.npc_window);
    ui.npc_window = ib::SquareEntry{};
    ui.square_answered(2);
    EXPECT_FALSE(ui.npc_window);
    EXPECT_EQ(ui.notice_box, ib::NoticeBox{std::uint64_t{686}});
    ui.square_answered(9);
    EXPECT_EQ(ui.notice_box, ib::NoticeBox{std::uint64_t{686}});
}

TEST_F(Hear, NextLevelExperience) {
    EXPECT_EQ(ib::next_level_exp(0), 0u);
    EXPECT_EQ(ib::next_level_exp(1), 100u);
    EXPECT_EQ(ib::next_level_exp(255), 255ull * 255 * 2640);
    EXPECT_EQ(ib::next_level_exp(256), 256ull * 256 * 2650 + 10000);
    EXPECT_EQ(ib::next_level_exp(65535), ib::next_level_exp(65534));
    vorn_client::client::Me me;
    me.level = 10;
    me.class_ = (1 << 5) | 0x10;
    me.strength = 30;
    const auto s = ib::Status::of(me, 4, 5);
    EXPECT_EQ(s.class_, 1);
    EXPECT_EQ(s.stage, 2);
    EXPECT_EQ(s.strength, 30);
    EXPECT_EQ(s.next_exp, 100u * 190);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.y, 5);
    me.class_ = 0xE8;
    EXPECT_EQ(ib::Status::of(me, 0, 0).class_, 4);
    EXPECT_EQ(ib::Status::of(me, 0, 0).stage, 3);
}

TEST_F(Hear, ThePartyPointer) {
    ui.party_members = {{"lead", 1, 1, true}, {"two", 1, 1, true}};
    hero.skills.skills = {26};
    ui.skill_bar.chosen = 0;
    input::FrameInput in;
    in.mouse = {600, 30};  // the second row: 24..43
    EXPECT_EQ(ui.party_pointed(frame, in, 0, hero), "two");
    EXPECT_FALSE(ui.party_pointed(frame, in, 1, hero));  // a Dk
    ui.windows.inventory = 1;                            // the list moves to start at 400
    EXPECT_FALSE(ui.party_pointed(frame, in, 0, hero));
    in.mouse = {410, 10};
    EXPECT_EQ(ui.party_pointed(frame, in, 2, hero), "lead");
    hero.skills.skills = {1};
    EXPECT_FALSE(ui.party_pointed(frame, in, 2, hero));
}

TEST_F(Hear, TalkCarriesOverAndTheCaretFollowsTheChatLine) {
    ui.chat_log.push("", "kept", 1);
    ui.skill_bar.chosen = 3;
    ui.minimap.shown = true;
    ib::Interface next;
    next.give_talk(ui.take_talk());
    EXPECT_EQ(next.chat_log.lines.size(), 1u);
    EXPECT_EQ(next.skill_bar.chosen, 3u);
    EXPECT_TRUE(next.minimap.shown);
    EXPECT_FALSE(next.caret(writer, frame));
    next.chat_line.open = true;
    const auto c = next.caret(writer, frame);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->first, 191.0f);
    EXPECT_FLOAT_EQ(c->second, 422.0f + 12.0f);
}

}  // namespace
}  // namespace iface_test
