// The run options: which server is used, when the server list is offered, and where every
// other value comes from.

#include "options/run_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vorn_3d::cli::Args;
using vorn_3d::run_options::RunOptions;
using vorn_3d::run_options::Window;

TEST(RunOptions, TheServerIsGivenLocalOrLookedUp) {
    struct Case {
        const char* name;
        std::optional<std::string> server;
        bool offline;
        bool bundle;
        bool username;
        bool password;
        std::string want_server;
        bool want_look_up;
        bool want_choose;
    };
    // A blank server is not the same as none: " \t " in a bundle still leads to the look-up, yet
    // the list stays closed because the option was given. With std::nullopt the same bundle opens
    // the list. Spaces around a real address are kept, not trimmed.
    const std::vector<Case> cases{
        {"shell, nothing", std::nullopt, false, false, false, false, "127.0.0.1:55901", false,
         true},
        {"bundle, nothing", std::nullopt, false, true, false, false, "", true, true},
        {"bundle, given", "10.0.0.1:9999", false, true, false, false, "10.0.0.1:9999", false,
         false},
        {"given text kept as it is", " 10.0.0.1:9999 ", false, false, true, true, " 10.0.0.1:9999 ",
         false, false},
        {"bundle, blank", " \t ", false, true, false, false, "", true, false},
        {"shell, blank", "", false, false, false, false, "127.0.0.1:55901", false, false},
        {"bundle, offline", std::nullopt, true, true, false, false, "127.0.0.1:55901", false,
         false},
        {"bundle, offline and given", "10.0.0.1:9999", true, true, false, false, "10.0.0.1:9999",
         false, false},
        {"username only", std::nullopt, false, false, true, false, "127.0.0.1:55901", false, true},
        {"password only", std::nullopt, false, true, false, true, "", true, true},
        {"username and password", std::nullopt, false, true, true, true, "", true, false},
    };
    for (const Case& c : cases) {
        Args a;
        a.server = c.server;
        // Only the presence of the map point matters to these rows; no expectation looks at its
        // coordinates.
        if (c.offline)
            a.offline = vorn_3d::scenario::MapPoint{0, 135.0f, 125.0f};
        if (c.username)
            a.username = "u";
        if (c.password)
            a.password = "p";
        // Settings and window stay at their defaults and the scale at 1, so the rows differ only
        // in the arguments and the bundle flag.
        const RunOptions o = RunOptions::build(a, {}, Window{}, 1.0f, c.bundle);
        EXPECT_EQ(o.server, c.want_server) << c.name;
        EXPECT_EQ(o.look_up_server, c.want_look_up) << c.name;
        EXPECT_EQ(o.choose_server, c.want_choose) << c.name;
    }
}

// Two builds share the same settings. The first leaves the volume off the command line, so the 7
// from the settings comes through; the second passes 10, which overrides it.
TEST(RunOptions, ValuesComeFromTheCommandLineSettingsAndWindow) {
    vorn_3d::settings::Settings s;
    s.sound = {.music = false, .effects = false, .volume = 7, .whisper = true};
    s.game.auto_attack = false;
    s.camera = {.distance = 1200.0f, .free_view = true, .view_range = 3.0f};
    // This disagrees on purpose with the first Window below, whose last member is false:
    // full_screen must come out false, which proves that the saved setting is not read here.
    s.window.fullscreen = true;  // the window given decides
    Args a;
    a.username = "u";
    a.create = "c";
    a.weather = 2;
    a.kill_at = 4.0f;
    a.spawn = {{3, 135, 125}};
    a.stroll = {{6, 0, 1.0f}};
    a.demo_party = true;
    a.screenshot = "x.png";

    RunOptions o = RunOptions::build(a, s, Window{1280, 1024, false}, 2.0f, false);
    EXPECT_EQ(o.username, "u");
    EXPECT_EQ(o.create, "c");
    EXPECT_EQ(o.weather, 2);
    EXPECT_EQ(o.kill_at, 4.0f);
    EXPECT_EQ(o.spawn, a.spawn);
    EXPECT_EQ(o.stroll, a.stroll);
    EXPECT_TRUE(o.demo_party);
    EXPECT_FALSE(o.demo_trade);
    EXPECT_EQ(o.width, 1280u);
    EXPECT_EQ(o.height, 1024u);
    EXPECT_EQ(o.scale, 2.0f);
    EXPECT_EQ(o.camera_distance, 1200.0f);
    EXPECT_EQ(o.view_range, 3.0f);
    EXPECT_TRUE(o.free_view);
    EXPECT_FALSE(o.music);
    EXPECT_FALSE(o.effects);
    EXPECT_TRUE(o.whisper);
    EXPECT_FALSE(o.auto_attack);
    EXPECT_FALSE(o.full_screen);
    EXPECT_FALSE(o.windowed);
    EXPECT_EQ(o.volume, 7);

    // The second build drops the screenshot and passes a Window ending in true, and both windowed
    // and full_screen turn true. In the first build, with a screenshot path, both were false.
    a.screenshot.reset();
    a.volume = 10;
    o = RunOptions::build(a, s, Window{800, 600, true}, 1.0f, false);
    EXPECT_TRUE(o.windowed);
    EXPECT_TRUE(o.full_screen);
    EXPECT_EQ(o.volume, 10);
}

// The builder holds the arguments, settings and window until a scale is known. Its result must
// equal the one-step build with the bundle flag false, compared as whole options.
TEST(RunOptions, TheBuilderWaitsForTheScale) {
    Args a;
    a.server = "10.0.0.1:9999";
    const vorn_3d::run_options::Builder builder{a, {}, Window{1024, 768, true}};
    const RunOptions o = builder.build(2.0f);
    EXPECT_EQ(o, RunOptions::build(a, {}, Window{1024, 768, true}, 2.0f, false));
    EXPECT_EQ(o.scale, 2.0f);
}

}  // namespace
