// The bookkeeping passes over the session's events: pick-up clips, resets, server command
// notices, balloons and the answer texts.

#include "scenes/world/hearing.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::hearing;
namespace ev = vorn_client::client::events;
namespace msg = vorn_client::proto::msg;
using vorn_client::client::Event;

// Only group and index are set, as the clip is chosen by them; the rest of the item keeps its
// defaults.
msg::Pickup picked(std::uint8_t group, std::uint8_t index) {
    vorn_client::items::Item item;
    item.group = group;
    item.index = index;
    return msg::PickupItem{3, item};
}

TEST(Hearing, PickupClips) {
    // Group and index both matter: (14, 41) and (14, 13) share a group but not a clip. 29 serves
    // gold and an ordinary item alike, and a refused pick-up gives no clip at all.
    const std::pair<msg::Pickup, std::optional<std::uint16_t>> cases[] = {
        {picked(14, 41), 721},         {picked(12, 30), 69}, {msg::PickupGold{50}, 29},
        {msg::PickupRefused{}, std::nullopt}, {picked(14, 13), 69}, {picked(0, 1), 29},
    };
    // The index printed on failure is that of the variant's alternative (item, gold or refused),
    // not an item index.
    for (const auto& [pickup, want] : cases)
        EXPECT_EQ(pickup_clip(pickup), want) << pickup.index();
}

// The answer covers the whole batch of events, so two deaths in it still lead to a single reset.
// Chat alone does not cause one.
TEST(Hearing, DeathsAndRelocationsResetOnce) {
    std::vector<Event> events{ev::Died{}, ev::Died{}};
    EXPECT_TRUE(resets(events));
    EXPECT_FALSE(resets(std::vector<Event>{ev::Chat{"a", "b"}}));

    // The fourth field is the carried item's place, with 255 for none: 7 is dropped, while 0, a
    // place in the bag, is kept. An open trade keeps its windows and carried item, but the last
    // two fields go to 0 in every case.
    WindowReset w{true, true, WindowReset::Open::Other, 7, 1, 2};
    reset_windows(w);
    EXPECT_EQ(w, (WindowReset{false, false, WindowReset::Open::None, 255, 0, 0}));
    // An item carried from the bag stays carried; the trade box stays open.
    WindowReset bag{true, false, WindowReset::Open::Other, 0, 0, 1};
    reset_windows(bag);
    EXPECT_EQ(bag.carried, 0);
    WindowReset trade{true, true, WindowReset::Open::Trade, 9, 1, 1};
    reset_windows(trade);
    EXPECT_EQ(trade, (WindowReset{true, true, WindowReset::Open::Trade, 9, 0, 0}));
}

// The first number selects the kind of command and the second picks the notice within it. The same
// 3 that gives 653 under kind 1 gives nothing under kind 2.
TEST(Hearing, ServerCommandNotices) {
    EXPECT_EQ(server_notice(std::vector<Event>{ev::ServerCommand{1, 3}}), std::uint16_t{653});
    EXPECT_EQ(server_notice(std::vector<Event>{ev::ServerCommand{1, 25}}), std::uint16_t{835});
    EXPECT_FALSE(server_notice(std::vector<Event>{ev::ServerCommand{2, 3}}));
}

TEST(Hearing, NoticeLinesFillTheirNumbers) {
    vorn_3d::texts::Texts texts({"zero", "got %d gold"});
    // Text 9 is past the end of the two-entry table. It yields an empty line instead of being left
    // out, so the results stay in step with the pending lines.
    std::vector<PendingLine> lines{{1, {40}}, {9, {}}};
    EXPECT_EQ(notice_lines(lines, texts), (std::vector<std::string>{"got 40 gold", ""}));
}

// Lines starting with ~ or @ get no balloon, even a lone @. A leading # is cut off and remembered
// as a flag. An empty line does get a balloon with empty text, which is not the same as none.
TEST(Hearing, BalloonTexts) {
    EXPECT_FALSE(balloon_text("~party"));
    EXPECT_FALSE(balloon_text("@"));
    EXPECT_FALSE(balloon_text("@@guild"));
    EXPECT_EQ(balloon_text("#shout"), (BalloonText{"shout", true}));
    EXPECT_EQ(balloon_text(""), (BalloonText{"", false}));
}

// The names clash on purpose: two players are called Twin and three figures Guard, so the lookup
// has to choose. Odd's guild number 77 is missing from the guild names, where only 5 is known.
Speakers speakers() {
    Speakers s;
    s.me = "Hero";
    s.our_guild = std::pair<std::uint32_t, bool>{5, true};
    s.players[9] = {"Twin", 4, std::pair<std::uint32_t, bool>{5, false}};
    s.players[3] = {"Twin", 6, std::nullopt};
    s.players[11] = {"Odd", 1, std::pair<std::uint32_t, bool>{77, false}};
    s.npcs[40] = {"Guard", 105, 0};  // a monster kind: never speaks
    s.npcs[41] = {"Guard", 240, 2};
    s.npcs[42] = {"Guard", 300, 6};
    s.guild_names[5] = "Ash";
    return s;
}

TEST(Hearing, SpeakerLookup) {
    auto s = speakers();
    EXPECT_EQ(find_speaker("Hero", s), (select::Target{select::HERO, 0}));
    // Two players share a name: the lowest id speaks.
    EXPECT_EQ(find_speaker("Twin", s), (select::Target{select::PLAYER, 3}));
    // The lowest id is not what decides here: 41 bears the same name and comes before 42, yet 42
    // is the speaker.
    EXPECT_EQ(find_speaker("Guard", s), (select::Target{select::MONSTER, 42}));
    EXPECT_FALSE(find_speaker("Nobody", s));
}

// Five lines give three balloons: Guard is found but not drawn, and Odd's first line starts with
// ~. Player 3 is removed so that Twin means player 9, who is drawn and has a guild.
TEST(Hearing, BalloonsOnlyForDrawnSpeakers) {
    std::vector<std::string> t(1400);
    // The flag beside a guild number chooses the title: true takes text 1300, false takes 1330.
    // The guild's name goes before it in brackets.
    t[1300] = "Master";
    t[1330] = "Member";
    vorn_3d::texts::Texts texts(std::move(t));
    auto s = speakers();
    s.players.erase(3);
    std::vector<select::Target> drawn{{select::HERO, 0}, {select::PLAYER, 9}, {select::PLAYER, 11}};
    std::vector<Event> events{ev::Chat{"Hero", "#hi all"}, ev::Chat{"Twin", "yo"},
                              ev::Chat{"Guard", "halt"},  // not drawn
                              ev::Chat{"Odd", "~secret"}, ev::Chat{"Odd", "x"}};
    auto out = balloons(events, s, drawn, texts);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].owner, (select::Target{select::HERO, 0}));
    EXPECT_EQ(out[0].colour, 3);
    EXPECT_EQ(out[0].guild_line, "[Ash] Master");
    EXPECT_TRUE(out[0].same_guild);
    EXPECT_EQ(out[0].text, (BalloonText{"hi all", true}));
    EXPECT_TRUE(out[0].log);
    EXPECT_EQ(out[1].guild_line, "[Ash] Member");
    EXPECT_EQ(out[1].colour, 4);
    EXPECT_FALSE(out[1].log);
    // A guild number not in the book gives no guild line.
    EXPECT_FALSE(out[2].guild_line);
}

TEST(Hearing, AnswerTextsInThreePasses) {
    // The kinds are mixed so that arrival order and pass order differ: the numbers come out
    // grouped by pass. Nine events give six numbers, so an answer without a text adds nothing, not
    // even a zero.
    std::vector<Event> events{
        ev::PartyAnswered{"a", 5, 0},  ev::GuildAnswered{"b", 9, 3}, ev::TradeEnded{"c", 2},
        ev::GuildAnswered{"b", 9, 8},  ev::GuildAnswered{"b", 3, 0}, ev::TradeEnded{"c", 1},
        ev::TradeEnded{"c", 0},        ev::PartyAnswered{"a", 6, 0}, ev::PartyAnswered{"a", 0, 0}};
    EXPECT_EQ(answer_texts(events), (std::vector<std::uint16_t>{492, 494, 506, 510, 535, 497}));
}

}  // namespace
