// The chat line's slash commands against a recording session port.

#include "recording_port.hpp"
#include "scenes/world/commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::commands;
using vorn_3d::texts::Texts;

using Recording = testing_port::Recording;

// Only the entries these tests look up are filled: guild at 254, party at 256, trade at 258 and
// 259, the whisper switch at 264 and 265, and the invitation line at 477. The words differ from
// the built-in English ones, so a test can tell which source matched.
Texts table() {
    std::vector<std::string> t(1200, "");
    t[254] = "/gilde";
    t[256] = "/gruppe";
    t[258] = "/handel";
    t[259] = "/tausch";
    t[264] = "/whisper off";
    t[265] = "/whisper on";
    t[477] = "asked %s into the guild";
    return Texts(std::move(t));
}

// The hero at (100, 100) facing -y (direction number 1); players around it.
LineScene scene() {
    // Each test starts from this state and changes only what it is about. Level 50 on map 0 passes
    // the trade checks, and the name in `me` is what the party leader is compared with.
    LineScene s;
    s.hero = HeroPlace{100, 100, 0.0f};
    s.level = 50;
    s.map = 0;
    s.snapshot = true;
    s.me = "Hero";
    return s;
}

// Leading white space is skipped and the word ends at the next white space, wide Unicode spaces
// included. A blank or empty line gives an empty word, not a failure.
TEST(CommandWord, FirstRunOfNonWhiteSpace) {
    EXPECT_EQ(command_word("/trade Bob"), "/trade");
    EXPECT_EQ(command_word(" \t/pt"), "/pt");
    EXPECT_EQ(command_word("\xE3\x80\x80/guild\xC2\xA0x"), "/guild");  // U+3000, U+00A0
    // The literal is split because b is a hex digit: written together, the compiler would read it
    // as part of the \xAF escape.
    EXPECT_EQ(command_word("a\xE2\x80\xAF" "b"), "a");                   // U+202F
    EXPECT_EQ(command_word("   "), "");
    EXPECT_EQ(command_word(""), "");
}

// The whole first word must equal a move word, slash included, and what follows it does not
// matter. So "/moves" fails although it begins with one, and capitals as in "/Move" and "/YD" are
// accepted.
TEST(CommandWord, MoveWords) {
    struct Case {
        const char* line;
        bool move;
    };
    for (auto c : std::vector<Case>{{"/Move 3", true},
                                    {"/YD", true},
                                    {"/\xE7\xA7\xBB\xE5\x8A\xA8 1", true},
                                    {"/moves 3", false},
                                    {"move 3", false},
                                    {"/", false},
                                    {"/abcdefghijklmnopqrst", false}})
        EXPECT_EQ(is_move_line(c.line), c.move) << c.line;
}

// The recording port writes each request down as a line of text, so a test sees both which request
// was made and its argument. The move line goes out whole, number and capitals kept.
TEST(SlashCommands, MoveLineStampsAndIsSent) {
    Recording port;
    auto effects = run_line("/Move 3", scene(), table(), port);
    EXPECT_TRUE(effects.stamp);
    EXPECT_EQ(port.calls, std::vector<std::string>{"command /Move 3"});
    // A 20-byte first word is no move word, and still goes out.
    effects = run_line("/movemovemovemovemov", scene(), table(), port);
    EXPECT_FALSE(effects.stamp);
}

// The name after the word is ignored. Bob (7) is pointed and stands diagonally next to the hero at
// (101, 99); Ann (9) is a neighbour as well and is named, yet is not asked.
TEST(SlashCommands, TradeAsksThePointedPlayerNotTheNamedOne) {
    auto s = scene();
    // The fields are id, cell x and y, facing in degrees, whether the character is dying, and
    // name.
    s.characters = {{7, 101, 99, 0.0f, false, "Bob"}, {9, 100, 101, 0.0f, false, "Ann"}};
    s.pointed = select::Target{select::PLAYER, 7};
    Recording port;
    auto effects = run_line("/TRADE Ann", s, table(), port);
    EXPECT_EQ(port.calls, std::vector<std::string>{"ask_trade 7"});
    EXPECT_TRUE(effects.notices.empty());
    // The table's own trade words work too; a player two cells away is not asked.
    s.characters[0].x = 102;
    port.calls.clear();
    // Bob is still the pointed player, but x 102 against the hero's 100 is a distance of two, and
    // only a neighbouring cell will do.
    run_line("/handel", s, table(), port);
    EXPECT_TRUE(port.calls.empty());
}

// The map is checked before the level. Level 5 alone gives 478, but on map 20 the same level gives
// 1150, and raising it to 400 does not change that answer.
TEST(SlashCommands, TradeRefusals) {
    auto s = scene();
    s.level = 5;
    Recording port;
    EXPECT_EQ(run_line("/trade", s, table(), port).notices, std::vector<std::uint16_t>{478});
    s.map = 20;
    EXPECT_EQ(run_line("/trade", s, table(), port).notices, std::vector<std::uint16_t>{1150});
    s.level = 400;
    EXPECT_EQ(run_line("/trade", s, table(), port).notices, std::vector<std::uint16_t>{1150});
    EXPECT_TRUE(port.calls.empty());
}

// Another player's name as party leader refuses the request before anyone is looked for; the
// hero's own name there, or none, does not.
TEST(SlashCommands, PartyUnderAnotherLeaderQueues257) {
    auto s = scene();
    s.party_leader = "Boss";
    s.characters = {{7, 100, 99, 180.0f, false, "Bob"}};
    Recording port;
    EXPECT_EQ(run_line("/pt", s, table(), port).notices, std::vector<std::uint16_t>{257});
    EXPECT_TRUE(port.calls.empty());
    // Leading our own party, the facing player is asked.
    s.party_leader = "Hero";
    // Nobody is pointed, so the neighbour who faces the hero is taken: Bob at 180 degrees has
    // direction number 5, opposite to the hero's number 1.
    EXPECT_TRUE(run_line("/Party", s, table(), port).notices.empty());
    EXPECT_EQ(port.calls, std::vector<std::string>{"ask_party 7"});
}

// With nobody pointed, a candidate must be at most one cell away in x and y, face the hero and not
// be dying; the lowest id among those left is asked. Ids 3, 5 and 8 each fail one condition, which
// leaves 10 and 12. Late comes first in the list and still loses, so list order does not decide.
TEST(SlashCommands, GuildAsksTheLowestIdFacingNeighbour) {
    auto s = scene();
    // Hero faces 0 (number 1); a player facing 180 (number 5) faces back.
    s.characters = {
        {12, 101, 101, 180.0f, false, "Late"},
        {3, 102, 100, 180.0f, false, "Far"},    // two cells away in x
        {5, 99, 99, 90.0f, false, "Aside"},     // not facing the hero
        {8, 99, 100, 180.0f, true, "Dying"},    // dying
        {10, 100, 99, 175.0f, false, "Near"},   // number 5 as well
    };
    Recording port;
    auto effects = run_line("/guild", s, table(), port);
    EXPECT_EQ(port.calls, std::vector<std::string>{"ask_guild 10"});
    // The line is table entry 477 with the asked player's name in place of %s.
    EXPECT_EQ(effects.system_line, "asked Near into the guild");
    // Already in a guild: 255 and nobody asked.
    s.guild_master_flag = 0;
    port.calls.clear();
    EXPECT_EQ(run_line("/gilde", s, table(), port).notices, std::vector<std::uint16_t>{255});
    EXPECT_TRUE(port.calls.empty());
}

// A pointed target of another kind stops the command instead of falling back to the facing
// neighbour. The monster has the same id 10 as Near, so the kind must be compared along with the
// id.
TEST(SlashCommands, GuildWithAMonsterPointedAsksNobody) {
    auto s = scene();
    s.characters = {{10, 100, 99, 180.0f, false, "Near"}};
    s.pointed = select::Target{select::MONSTER, 10};
    Recording port;
    auto effects = run_line("/guild", s, table(), port);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_FALSE(effects.system_line);
}

// The switch words are matched at the start of the line, so "off now" still switches. The line
// goes out to the server in both cases, in addition to the local effect.
TEST(SlashCommands, WhisperSwitch) {
    Recording port;
    auto off = run_line("/whisper off now", scene(), table(), port);
    // The effect is optional: 1 blocks whispers, 0 allows them, and empty leaves the setting as it
    // is. An empty value must not be read as 0.
    EXPECT_EQ(off.whispers_blocked, std::uint8_t{1});
    EXPECT_EQ(off.notices, std::vector<std::uint16_t>{267});
    auto on = run_line("/whisper on", scene(), table(), port);
    EXPECT_EQ(on.whispers_blocked, std::uint8_t{0});
    EXPECT_EQ(on.notices, std::vector<std::uint16_t>{268});
    EXPECT_EQ(port.calls,
              (std::vector<std::string>{"command /whisper off now", "command /whisper on"}));
    // A short table switches nothing.
    auto none = run_line("/whisper off", scene(), Texts({"a", "b"}), port);
    // Two entries do not reach index 264, so no switch word can match, and the lookup past the end
    // has to be harmless.
    EXPECT_FALSE(none.whispers_blocked);
}

// A word that is no known command is not refused here; the line is handed on with its argument and
// capitals intact.
TEST(SlashCommands, OtherLinesGoOutUnchanged) {
    Recording port;
    run_line("/war Clan", scene(), table(), port);
    EXPECT_EQ(port.calls, std::vector<std::string>{"command /war Clan"});
}

}  // namespace
