// The command line: defaults, the help text, every option reaching its field, and the errors
// with their exit statuses.

#include "options/cli.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn_3d::cli::Args;
using vorn_3d::cli::ParseError;
using Kind = vorn_3d::scenes::world::castle::CastleStep::Kind;

// Feeds argument lists to the command-line parser and checks the outcome, which is either a filled
// Args or a ParseError with a kind, an exit status and a message. The helper puts the program name
// in front, as the system does, so the lists in the tests hold only what a user would type. The
// tests go from defaults and help through a full command line to limits, failures and the reduced
// set kept for players. The last one lets the error end a process.
std::expected<Args, ParseError> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vorn-3d");
    return vorn_3d::cli::parse(args);
}

TEST(CommandLine, EmptyCommandLineGivesDefaults) {
    const auto args = parse({});
    // Reading the value of a failed parse is undefined, so this has to stop the test before the
    // lines below use `args`.
    ASSERT_TRUE(args.has_value()) << args.error().message;
    EXPECT_TRUE(*args == Args{});
    EXPECT_EQ(args->scale, 1.0f);
    EXPECT_EQ(args->after, 0.5f);
    // Options without a default test as false until they are given.
    EXPECT_FALSE(args->server || args->offline || args->volume || args->width || args->mouse);
    EXPECT_TRUE(args->spawn.empty() && args->castle.empty() && args->press.empty());
    EXPECT_FALSE(args->demo_interface || args->alt);

    // No arguments at all, not even the program name.
    const auto none = vorn_3d::cli::parse(std::span<const std::string>{});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(*none == Args{});
}

// The request for help wins over the rest of the line: `--volume 11` after the flag is out of
// range, yet the result is Help with status 0 and not an error. Help still arrives on the error
// side of the result, so a caller that handles errors also stops for it.
TEST(CommandLine, HelpShowsOnlyThePlayerOptions) {
    for (const char* flag : {"--help", "-h"}) {
        const auto got = parse({"--offline", "0,135,125", flag, "--volume", "11"});
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().kind, ParseError::Kind::Help);
        EXPECT_EQ(got.error().status(), 0);
        const std::string& help = got.error().message;
        EXPECT_TRUE(help.starts_with("VORN Online 4.31k client\n")) << help;
        // The last entry is one sentence split over two literals, so it matches only while the
        // help text keeps that sentence on a single line.
        for (const char* shown :
             {"-h,--help", "-s,--server <SERVER>", "-u,--username <USERNAME>",
              "-p,--password <PASSWORD>", "-c,--character <CHARACTER>", "--font <FONT>",
              "--volume <VOLUME>", "The sound effects' loudness in tenths, 0 (silent) to 10",
              "Account, filled into the login window. With `--password` too, the login is sent "
              "at once"}) {
            EXPECT_NE(help.find(shown), std::string::npos) << shown;
        }
        // These options still work, as `--offline` on this very line shows; they are only left out
        // of the help. The search is for plain substrings, so naming one of them in a shown
        // option's description would fail here too.
        for (const char* hidden :
             {"--create",       "--data-dir",       "--scale",      "--offline",
              "--spawn",        "--kill-at",        "--weather",    "--level-up-at",
              "--swing-at",     "--stroll",         "--cast",       "--act",
              "--monster-cast", "--raven",          "--castle",     "--dress",
              "--drop",         "--demo-interface", "--demo-trade", "--demo-party",
              "--demo-guild",   "--screenshot",     "--after",      "--width",
              "--height",       "--every",          "--click",      "--rclick",
              "--type",         "--whisper",        "--press",      "--mouse",
              "--alt",          "development"}) {
            EXPECT_EQ(help.find(hidden), std::string::npos) << hidden;
        }
    }
}

TEST(CommandLine, EveryOptionReachesItsField) {
    // One line with every option, so that a mix-up between two fields shows. Repeatable options
    // such as `--spawn` are collected in the order given. The `--stroll` value begins with a dash
    // and is therefore joined to its option with an equals sign. `--width` and `--height` are
    // accepted only because `--screenshot` is present.
    const auto got = parse({"-s",
                            "1.2.3.4:55901",
                            "-u",
                            "acct",
                            "-p",
                            "secret",
                            "-c",
                            "hero",
                            "--create",
                            "maker",
                            "--data-dir",
                            "d/kelvor.data",
                            "--font",
                            "f.ttc#1,2",
                            "--scale",
                            "2",
                            "--offline",
                            "0,135,125",
                            "--spawn",
                            "3@135,125",
                            "--spawn",
                            "4@130,120",
                            "--kill-at",
                            "3.5",
                            "--weather",
                            "2",
                            "--level-up-at",
                            "4",
                            "--swing-at",
                            "5",
                            "--stroll=-1,0@1",
                            "--cast",
                            "0x04@1",
                            "--act",
                            "128@1",
                            "--monster-cast",
                            "0x03@2",
                            "--raven",
                            "0@1",
                            "--castle",
                            "chaos-fall2@3",
                            "--dress",
                            "1@135,123,3=0-0,6-0,8-1",
                            "--drop",
                            "gold=1000@1,1",
                            "--demo-interface",
                            "--demo-trade",
                            "--demo-party",
                            "--demo-guild",
                            "--volume",
                            "10",
                            "--screenshot",
                            "out/x.png",
                            "--after",
                            "1.25",
                            "--width",
                            "640",
                            "--height",
                            "500",
                            "--every",
                            "0.1",
                            "--click",
                            "512,300@4+3",
                            "--rclick",
                            "1,2@3",
                            "--type",
                            "大家好@6",
                            "--whisper",
                            "friend>hi there@2",
                            "--press",
                            "shift+f3@1",
                            "--mouse",
                            "512,300",
                            "--alt"});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    const Args& a = *got;
    EXPECT_EQ(a.server, "1.2.3.4:55901");
    EXPECT_EQ(a.username, "acct");
    EXPECT_EQ(a.password, "secret");
    EXPECT_EQ(a.character, "hero");
    EXPECT_EQ(a.create, "maker");
    EXPECT_EQ(a.data_dir, std::filesystem::path("d/kelvor.data"));
    // The "#1,2" tail stays part of the path; the parser does not split it off.
    EXPECT_EQ(a.font, std::filesystem::path("f.ttc#1,2"));
    EXPECT_EQ(a.scale, 2.0f);
    EXPECT_TRUE(a.offline == (vorn_3d::scenario::MapPoint{0, 135.0f, 125.0f}));
    ASSERT_EQ(a.spawn.size(), 2u);
    // The number before the @ is the class, so "3@135,125" gives 3, and the first `--spawn` stays
    // first.
    EXPECT_EQ(a.spawn[0].class_, 3);
    EXPECT_EQ(a.spawn[1].class_, 4);
    EXPECT_EQ(a.kill_at, 3.5f);
    EXPECT_EQ(a.weather, 2);
    EXPECT_EQ(a.level_up_at, 4.0f);
    EXPECT_EQ(a.swing_at, 5.0f);
    ASSERT_EQ(a.stroll.size(), 1u);
    EXPECT_EQ(a.stroll[0].dx, -1);
    ASSERT_EQ(a.cast.size(), 1u);
    // Codes may be written in hexadecimal, "0x04" giving 4, or in decimal, as "128" does for
    // `--act`.
    EXPECT_EQ(a.cast[0].code, 4);
    ASSERT_EQ(a.act.size(), 1u);
    EXPECT_EQ(a.act[0].code, 128);
    ASSERT_EQ(a.monster_cast.size(), 1u);
    // What follows the @ is the time: "0x03@2" means second 2.
    EXPECT_EQ(a.monster_cast[0].seconds, 2.0f);
    ASSERT_EQ(a.raven.size(), 1u);
    EXPECT_EQ(a.raven[0].code, 0);
    ASSERT_EQ(a.castle.size(), 1u);
    EXPECT_EQ(a.castle[0].step.kind, Kind::ChaosFall);
    // The stage counts from zero while the text counts from one: "chaos-fall2" is kind ChaosFall
    // with stage 1.
    EXPECT_EQ(a.castle[0].step.stage, 1);
    ASSERT_EQ(a.dress.size(), 1u);
    EXPECT_EQ(a.dress[0].x, 135);
    ASSERT_EQ(a.drop.size(), 1u);
    // The text before the @ decides which kind of drop is held: "gold=1000" gives Gold, while the
    // c-n form names an item.
    EXPECT_TRUE(std::holds_alternative<vorn_3d::app::Dropped::Gold>(a.drop[0].what));
    EXPECT_TRUE(a.demo_interface && a.demo_trade && a.demo_party && a.demo_guild);
    EXPECT_EQ(a.volume, 10);
    EXPECT_EQ(a.screenshot, std::filesystem::path("out/x.png"));
    EXPECT_EQ(a.after, 1.25f);
    EXPECT_EQ(a.width, 640u);  // the 800 floor is start-up's
    EXPECT_EQ(a.height, 500u);
    // 0.1 has no exact binary form, so the parsed text must round to the same float as the
    // literal.
    EXPECT_EQ(a.every, 0.1f);
    ASSERT_EQ(a.click.size(), 1u);
    // In "512,300@4+3" the part after the plus is how long the button stays down, here 3; the 4 is
    // the moment of the click.
    EXPECT_EQ(a.click[0].held, 3.0f);
    ASSERT_EQ(a.rclick.size(), 1u);
    EXPECT_EQ(a.rclick[0].x, 1.0f);
    ASSERT_EQ(a.typed.size(), 1u);
    EXPECT_EQ(a.typed[0].text, "大家好");
    ASSERT_EQ(a.whisper.size(), 1u);
    // The first part of "friend>hi there@2", up to the >, is the name; the message after it may
    // contain blanks.
    EXPECT_EQ(a.whisper[0].name, "friend");
    ASSERT_EQ(a.press.size(), 1u);
    // The modifier is split from "shift+f3" and kept as a flag of its own.
    EXPECT_TRUE(a.press[0].shift);
    EXPECT_TRUE(a.mouse == (vorn_3d::scenario::WindowPoint{512.0f, 300.0f}));
    EXPECT_TRUE(a.alt);
}

TEST(CommandLine, RangesAndNeeds) {
    // Zero is the lowest value allowed for both the volume and the weather, and must not be
    // mistaken for a missing value.
    EXPECT_EQ(parse({"--volume", "0"})->volume, 0);
    EXPECT_EQ(parse({"--weather", "0"})->weather, 0);
    // 4294967295 is the largest 32-bit unsigned number; one more is refused in the test below.
    EXPECT_EQ(parse({"--width", "4294967295", "--screenshot", "x.png"})->width, 4294967295u);
    EXPECT_EQ(parse({"--height", "600", "--screenshot", "x.png"})->height, 600u);
    // Text values are taken as they are, blanks included.
    EXPECT_EQ(parse({"--server", "  "})->server, "  ");
    // Paths need not be UTF-8.
    EXPECT_EQ(parse({"--data-dir", "d\xff"})->data_dir, std::filesystem::path("d\xff"));
}

TEST(CommandLine, WrongCommandLinesEndWithStatus2) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // a part of the message
    };
    // Some cases look valid at first. A repeatable option still takes one value at a time, so in
    // `--spawn 3@1,1 4@2,2` the second point belongs to nothing. Options that take a single value
    // refuse a repeat even when both values are equal, as with `--offline`. Keywords are matched
    // by case, hence the failures of "GOLD" and "Countdown". The bytes c0 af have the shape of a
    // two-byte character but are an overlong form, which UTF-8 forbids. Several unknown options
    // are reported together, with stray values only counted.
    const std::vector<Case> cases{
        {{"--volume", "11"}, "invalid value for '--volume <VOLUME>': not in 0..=10"},
        {{"--volume", "-1"}, "'--volume <VOLUME>'"},
        {{"--volume", "ten"}, "'--volume <VOLUME>': not a whole number"},
        {{"--weather", "3"}, "not in 0..=2"},
        {{"--width", "-1", "--screenshot", "x.png"}, "'--width <WIDTH>'"},
        {{"--width", "4294967296", "--screenshot", "x.png"}, "'--width <WIDTH>'"},
        {{"--spawn", "3@1,2,3"}, "invalid value for '--spawn <SPAWN>': expected class@x,y"},
        {{"--drop", "GOLD=5@1,1"}, "expected c-n[+level]@x,y or gold=amount@x,y"},
        {{"--offline", "1,2"}, "'--offline <OFFLINE>': expected map,x,y"},
        {{"--castle", "Countdown@5"}, "'--castle <CASTLE>': not a castle step"},
        {{"--press", "f4@1"}, "expected letter@seconds"},
        {{"--scale", "big"}, "'--scale <SCALE>'"},
        {{"--after", "1e"}, "'--after <AFTER>'"},
        {{"--server", "a", "--server", "b"}, "--server"},
        {{"--offline", "0,1,1", "--offline", "0,1,1"}, "--offline"},
        {{"--width", "800"}, "--width requires --screenshot"},
        {{"--height", "600"}, "--height requires --screenshot"},
        {{"--spawn", "3@1,1", "4@2,2"}, "1 value that belongs to no option"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1", "-x", "a", "b"}, "unknown options '--bogus', '-x'; 2 values"},
        {{"extra"}, "1 value that belongs to no option (not shown)"},
        {{"--server"}, "--server"},
        {{"--username", "\xff"}, "UTF-8"},
        {{"--cast", "\xc0\xaf@1"}, "UTF-8"},
    };
    for (const Case& c : cases) {
        const auto got = parse(c.args);
        ASSERT_FALSE(got.has_value()) << c.args[0];
        EXPECT_EQ(got.error().kind, ParseError::Kind::Error);
        EXPECT_EQ(got.error().status(), 2);
        const std::string& m = got.error().message;
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        // The usage line follows each failure, whatever its cause.
        EXPECT_NE(m.find("Usage: vorn-3d [OPTIONS]"), std::string::npos) << m;
    }
}

// A value may be a password given after a misspelt option: no message shows one, however the
// command line goes wrong.
TEST(CommandLine, ErrorsNeverShowAValue) {
    // Neither a number nor any of the expected forms, so it fails as a value for the options that
    // parse their text. Where plain text would be accepted, the line is broken in another way: by
    // a repeated option, a bad byte, or a value given to a flag that takes none.
    const std::string secret = "S3cr3t";
    const std::vector<std::vector<std::string>> lines{
        {"--pasword", secret},
        {"--pasword=" + secret},
        {secret},
        {"-P" + secret},
        {"--password", "a", "--password", secret},
        {"--server", secret, "--server", secret},
        {"--volume", secret},
        {"--weather", "9" + secret},
        {"--scale", secret},
        {"--offline", secret},
        {"--spawn", secret + "@1"},
        {"--castle", secret + "@1"},
        {"--dress", secret},
        {"--drop", secret},
        {"--click", secret},
        {"--type", secret},
        {"--whisper", secret},
        {"--press", secret},
        {"--mouse", secret},
        {"--width", secret, "--screenshot", "x.png"},
        {"--username", secret + "\xff"},
        {"--alt=" + secret},
        {"--demo-trade", secret},
    };
    for (const auto& line : lines) {
        const auto got = parse(line);
        ASSERT_FALSE(got.has_value()) << line[0];
        const std::string& m = got.error().message;
        // Only the middle of the secret is searched for, so a message that lost its first or last
        // character, perhaps by reading "-PS3cr3t" as short options, would still be caught.
        EXPECT_EQ(m.find("3cr3"), std::string::npos) << m;
        EXPECT_NE(m.find("Usage: vorn-3d [OPTIONS]"), std::string::npos) << m;
    }
}

TEST(CommandLine, ForPlayersKeepsOnlyTheSixPlayerOptions) {
    const auto given =
        parse({"--offline", "0,135,125", "--server", "h:1", "-u", "a", "-p", "b", "-c", "c",
               "--font", "f", "--volume", "3", "--alt", "--spawn", "3@1,1", "--scale", "2"});
    ASSERT_TRUE(given.has_value());
    // The argument is the result of an empty command line, which equals Args{} by the first test,
    // so whatever is not a player option should end up at its default.
    const Args kept = given->for_players(*parse({}));
    Args want;
    want.server = "h:1";
    want.username = "a";
    want.password = "b";
    want.character = "c";
    want.font = std::filesystem::path("f");
    want.volume = 3;
    // The whole structure is compared, so a leftover `--offline`, `--alt`, `--spawn` or `--scale`
    // from the given line would fail here.
    EXPECT_TRUE(kept == want);
}

// EXPECT_EXIT runs its statement in a child process, so exit() ends that child and not the test
// run. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(CommandLineDeathTest, ExitPrintsAndEndsWithTheStatus) {
    const auto bad = parse({"--spawn", "3@1,2,3"});
    ASSERT_FALSE(bad.has_value());
    // The pattern is matched against what the child wrote to standard error, so this also fixes
    // where the message goes.
    EXPECT_EXIT(bad.error().exit(), testing::ExitedWithCode(2), "expected class@x,y");
    const auto help = parse({"--help"});
    ASSERT_FALSE(help.has_value());
    // Asking for help is not a failure, so a script that calls it sees status 0.
    EXPECT_EXIT(help.error().exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
