// Start-up's pieces: the bundle's command line, the window floor, where the data is looked
// for, the pack key from keys.toml and the windowless run's options.

#include "start/startup.hpp"

#include "testkit/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vorn_3d::cli::Args;
namespace startup = vorn_3d::startup;

// Puts the program name in front, as the parser expects of an argument list. A fatal assertion
// cannot be used in a function that returns a value, so a failed parse is recorded and the test
// goes on with default arguments.
Args parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vorn-3d");
    auto parsed = vorn_3d::cli::parse(args);
    EXPECT_TRUE(parsed.has_value()) << parsed.error().message;
    return parsed ? *parsed : Args{};
}

// Like parse, but with a bundle's path as the program name and without parsing, since bundle_args
// takes the raw list.
std::vector<std::string> argv(std::vector<std::string> args) {
    args.insert(args.begin(), "/x/Game.app/Contents/MacOS/vorn-3d");
    return args;
}

// The offline, create and spawn options are well formed here, so they are dropped by the filter
// and not by a parse error. Comparing the whole Args shows that nothing else slips through.
TEST(BundleArgs, KeepsOnlyThePlayerOptions) {
    const Args a =
        startup::bundle_args(argv({"--offline", "0,135,125", "--server", "10.0.0.1:9", "--username",
                                   "u", "--password", "p", "--character", "c", "--font", "f.ttc#1",
                                   "--volume", "3", "--create", "x", "--spawn", "3@1,1"}));
    Args want;
    want.server = "10.0.0.1:9";
    want.username = "u";
    want.password = "p";
    want.character = "c";
    // The "#1" stays part of the path at this stage; it is not split off.
    want.font = fs::path("f.ttc#1");
    want.volume = 3;
    EXPECT_TRUE(a == want);
}

// It is all or nothing: in the last two rows the valid username is lost together with the option
// that fails.
TEST(BundleArgs, ACommandLineThatDoesNotParseGivesTheDefaults) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--volume", "11"},
             {"--help"},
             {"--username", "u", "--width", "800"},  // --width needs --screenshot
             {"--username", "u", "--bogus"},
         }) {
        EXPECT_TRUE(startup::bundle_args(argv(args)) == Args{}) << args.front();
    }
}

// Each side is taken from the command line, else from the settings, and then raised to its own
// minimum. A width of 640 alone gives 800 x 768: the width is lifted and the height comes from the
// settings. Zero is raised in the same way.
TEST(WindowSize, CommandLineOverSettingsNeverBelow800By600) {
    vorn_3d::settings::Settings settings;  // 1024 x 768
    struct Case {
        std::vector<std::string> args;
        startup::WindowSize want;
    };
    const std::vector<Case> cases{
        {{}, {1024, 768}},
        {{"--width", "640"}, {800, 768}},
        {{"--height", "500"}, {1024, 600}},
        {{"--width", "800", "--height", "600"}, {800, 600}},
        {{"--width", "0", "--height", "0"}, {800, 600}},
        {{"--width", "1600", "--height", "1200"}, {1600, 1200}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The parser accepts a width or height only along with a screenshot, so every row gets
        // one.
        args.insert(args.end(), {"--screenshot", "x.png"});
        EXPECT_EQ(startup::window_size(parse(args), settings), c.want);
    }
    settings.window.size = {1280, 1024};
    EXPECT_EQ(startup::window_size(Args{}, settings), (startup::WindowSize{1280, 1024}));
}

// Paths compare element by element without being normalised, so the dots must appear exactly as
// built. By its text, the third one leads to /opt/data. Without a known executable only the
// working folder remains.
TEST(FindData, CandidatesAreTheWorkingFolderThenBesideTheExecutable) {
    EXPECT_EQ(startup::data_candidates(fs::path("/opt/v/bin/vorn-3d")),
              (std::vector<fs::path>{"data", "/opt/v/bin/data", "/opt/v/bin/data/../../../data"}));
    EXPECT_EQ(startup::data_candidates(std::nullopt), std::vector<fs::path>{"data"});
}

// The order of the list decides: "lower" wins over "upper", and either spelling of the folder
// counts. A plain file called Logo does not, so the first two candidates alone give nothing.
TEST(FindData, TheFirstCandidateWithALogoFolderWins) {
    testkit::TempDir tmp;
    tmp.write("files/Logo", "a file, not a folder");
    fs::create_directories(tmp / "lower/logo");
    fs::create_directories(tmp / "upper/Logo");
    const std::vector<fs::path> candidates{tmp / "missing", tmp / "files", tmp / "lower",
                                           tmp / "upper"};
    EXPECT_EQ(startup::find_data(candidates), tmp / "lower");
    EXPECT_EQ(startup::find_data(std::span(candidates).subspan(3)), tmp / "upper");
    EXPECT_EQ(startup::find_data(std::span(candidates).first(2)), std::nullopt);
}

// An explicit data_dir comes first, then the shipped file, then the candidates. A failure at one
// stage is returned as an error and does not fall through to the next.
TEST(LocateData, DataDirShippedFileOrCandidates) {
    testkit::TempDir tmp;
    tmp.write("pack.data", "not checked here");
    fs::create_directories(tmp / "data/Logo");
    fs::create_directories(tmp / "Resources/kelvor.data");  // a folder, not the file
    const std::vector<fs::path> candidates{tmp / "data"};
    const std::optional<fs::path> no_bundle;

    Args a;
    a.data_dir = tmp / "gone";
    EXPECT_EQ(startup::locate_data(a, no_bundle, candidates).error(),
              "no such file or folder: " + (tmp / "gone").string());
    // The candidates hold a usable folder here, yet the bad data_dir is still reported.
    a.data_dir = tmp / "Resources";  // a folder without Logo
    EXPECT_EQ(
        startup::locate_data(a, no_bundle, candidates).error(),
        "no game data in this folder (it holds no Logo folder): " + (tmp / "Resources").string());
    a.data_dir = tmp / "data";
    EXPECT_EQ(startup::locate_data(a, no_bundle, {}), tmp / "data");
    // A file is returned as it is, without its content being checked, and it also beats the
    // shipped path.
    a.data_dir = tmp / "pack.data";
    EXPECT_EQ(startup::locate_data(a, tmp / "Resources/kelvor.data", candidates),
              tmp / "pack.data");

    // Under a bundle only the shipped file counts, whatever lies in the working folder.
    EXPECT_EQ(startup::locate_data(Args{}, tmp / "pack.data", candidates), tmp / "pack.data");
    // A folder under the shipped name and a path that does not exist give the same message, and
    // the usable candidate is not tried.
    for (const fs::path& shipped : {tmp / "Resources/kelvor.data", tmp / "Resources/none.data"}) {
        EXPECT_EQ(startup::locate_data(Args{}, shipped, candidates).error(),
                  shipped.string() + " is missing");
    }

    EXPECT_EQ(startup::locate_data(Args{}, no_bundle, candidates), tmp / "data");
    EXPECT_EQ(startup::locate_data(Args{}, no_bundle, {tmp / "missing"}).error(), startup::NO_DATA);
}

// Clicks are grouped by button, not sorted by time: all left clicks in command-line order, then
// the right ones. So the times run 3, 9, 6, and the right click given second ends up last.
TEST(WindowlessOptions, TakeTheScriptInOrder) {
    const Args a = parse({"--screenshot", "shot.png", "--after",  "3",       "--every", "0.5",
                          "--click",      "1,2@3",    "--rclick", "4,5@6",   "--click", "7,8@9",
                          "--whisper",    "bob>hi@2", "--type",   "hello@1", "--press", "v@1",
                          "--mouse",      "10,20",    "--alt",    "--scale", "2"});
    const auto o = startup::windowless_options(a, {1024, 768}, true);
    EXPECT_EQ(o.picture, fs::path("shot.png"));
    EXPECT_EQ(o.after, 3.0f);
    EXPECT_EQ(o.every, 0.5f);
    EXPECT_EQ(o.width, 1024u);
    EXPECT_EQ(o.height, 768u);
    EXPECT_EQ(o.scale, 2.0f);
    EXPECT_TRUE(o.alt);
    EXPECT_TRUE(o.bench);
    EXPECT_EQ(o.mouse, (vorn_3d::scenario::WindowPoint{10.0f, 20.0f}));
    ASSERT_EQ(o.clicks.size(), 3u);
    EXPECT_EQ(o.clicks[0].click.x, 1.0f);
    EXPECT_EQ(o.clicks[1].click.x, 7.0f);
    EXPECT_EQ(o.clicks[2].click.x, 4.0f);
    EXPECT_EQ(o.clicks[1].button, vorn_3d::headless::Button::Left);
    EXPECT_EQ(o.clicks[2].button, vorn_3d::headless::Button::Right);
    // The whisper stands first on the command line but comes out second, after the typed line.
    // Only the whisper carries a name to send to.
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_EQ(o.lines[0].text, "hello");
    EXPECT_EQ(o.lines[0].whisper_to, std::nullopt);
    EXPECT_EQ(o.lines[1].text, "hi");
    EXPECT_EQ(o.lines[1].whisper_to, "bob");
    EXPECT_EQ(o.lines[1].at, 2.0f);
    EXPECT_EQ(o.presses, a.press);
}

// An interval of zero or less counts as not given, so no series of pictures is asked for.
TEST(WindowlessOptions, EveryOnlyAboveZeroAndScaleFrom1To4) {
    for (const char* every : {"0", "-1"}) {
        const Args a = parse({"--screenshot", "x.png", "--every", every});
        EXPECT_EQ(startup::windowless_options(a, {}, false).every, std::nullopt) << every;
    }
    EXPECT_EQ(startup::windowless_options(parse({"--screenshot", "x.png"}), {}, false).every,
              std::nullopt);
    // NaN needs its own row: it compares false with both bounds, so a plain clamp would hand it
    // back unchanged, while 1 is required. Infinity ends at the upper bound, 4.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> scales{{9.0f, 4.0f}, {0.5f, 1.0f}, {4.0f, 4.0f},
                                                      {1.0f, 1.0f}, {2.5f, 2.5f}, {-3.0f, 1.0f},
                                                      {inf, 4.0f},  {nan, 1.0f}};
    for (const auto& [given, want] : scales)
        EXPECT_EQ(startup::windowless_scale(given), want) << given;
}

}  // namespace
