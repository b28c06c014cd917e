// The vorn-3d program run as a child process: its exit statuses and messages on every start-up
// path, from a shell and from a bundle. HOME points into a temporary folder throughout.

#include "data/data.hpp"
#include "options/cli.hpp"
#include "recording/recording.hpp"

#include "testkit/run_program.hpp"
#include "testkit/sample_data.hpp"
#include "testkit/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORN_3D_PROGRAM
#error "VORN_3D_PROGRAM must name the built program"
#endif

namespace {

namespace fs = std::filesystem;

using testkit::Ended;

Ended run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
          const std::vector<std::string>& env) {
    return testkit::run_program(program, args, cwd, env);
}

// Puts the built program at `at` (a hard link, else a copy), so it runs from a folder of the
// test's choosing and finds nothing beside the build.
void place_program(const fs::path& at) {
    fs::create_directories(at.parent_path());
    std::error_code ec;
    fs::create_hard_link(VORN_3D_PROGRAM, at, ec);
    if (ec)
        fs::copy_file(VORN_3D_PROGRAM, at);
}

// The width and height a PNG file's header gives.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& path) {
    const auto bytes = testkit::read_file(path);
    if (bytes.size() < 24)
        return {0, 0};
    const auto be = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
               std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    return {be(16), be(20)};
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        place_program(program_);
        fs::create_directories(work_);
        fs::create_directories(home_);
    }

    Ended start(const std::vector<std::string>& args, std::string log = "off") const {
        return run(program_, args, work_,
                   {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "VORN3D_LOG=" + log,
                    "SDL_AUDIODRIVER=dummy"});
    }

    std::string message(std::string_view text) const {
        return "vorn-3d: " + std::string(text) + "\n";
    }

    testkit::TempDir tmp_;
    fs::path program_ = tmp_ / "bin/vorn-3d";
    fs::path work_ = tmp_ / "work";
    fs::path home_ = tmp_ / "home";
};

TEST_F(Program, HelpShowsThePlayerOptionsOnly) {
    const Ended e = start({"--help"});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, "");
    EXPECT_NE(e.out.find("VORN Online 4.31k client"), std::string::npos) << e.out;
    for (const char* shown : {"-s,", "--server", "-u,", "--username", "-p,", "--password", "-c,",
                              "--character", "--font", "--volume", "--help"}) {
        EXPECT_NE(e.out.find(shown), std::string::npos) << shown << "\n" << e.out;
    }
    for (const char* hidden : {"--create", "--data-dir", "--scale", "--offline", "--spawn",
                               "--demo-guild", "--screenshot", "--width", "--alt"}) {
        EXPECT_EQ(e.out.find(hidden), std::string::npos) << hidden << "\n" << e.out;
    }
    // Every option shown says what it does, in a player's words: where the game goes without
    // a server, and none of the code's names.
    for (const char* said :
         {"Password, filled into the login window",
          "Unset: the server list opens first, and its first server, 凯尔沃, is 127.0.0.1:55901",
          "the login goes to 127.0.0.1:55901 at once",
          "instead of the Chinese font found on the system",
          "Unset: the volume saved in `settings.toml`, else 5"}) {
        EXPECT_NE(e.out.find(said), std::string::npos) << said << "\n" << e.out;
    }
    for (const char* code_word : {"4.31k address", ".app", "src/", "VolumeLevel", "Song"})
        EXPECT_EQ(e.out.find(code_word), std::string::npos) << code_word << "\n" << e.out;
    // No option goes without a description (the column after the 30 of the names).
    std::istringstream lines(e.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  -")) {
            EXPECT_NE(line.find_first_not_of(' ', 30), std::string::npos) << line;
        }
    }
}

TEST_F(Program, AWrongCommandLineEndsWithStatus2AndTheParsersMessage) {
    const std::vector<std::vector<std::string>> cases{
        {"--volume", "11"},
        {"--spawn", "3@1,2,3"},
        {"--drop", "GOLD=5@1,1"},
        {"--width", "800"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv{"vorn-3d"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto parsed = vorn_3d::cli::parse(argv);
        ASSERT_FALSE(parsed.has_value()) << args[1];
        const Ended e = start(args);
        EXPECT_EQ(e.status, 2) << args[1];
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err, parsed.error().message) << args[1];
    }
}

TEST_F(Program, StartUpFailuresAreFatal) {
    const fs::path missing = tmp_ / "no/such/data";
    Ended e = start({"--data-dir", missing.string()});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, message("no such file or folder: " + missing.string()));

    e = start({});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, message("the client's data files were not found; run from the vorn-3d "
                             "folder or pass --data-dir"));

    // A folder that holds none of the game's files is said so in one line, not a warning for
    // every file the game then misses.
    fs::create_directories(tmp_ / "empty");
    e = start({"--data-dir", (tmp_ / "empty").string(), "--screenshot", "x.png"}, "warn");
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, message("no game data in this folder (it holds no Logo folder): " +
                             (tmp_ / "empty").string()));
    EXPECT_FALSE(fs::exists(work_ / "x.png"));

    // An existing file is opened as the packed data file, whose own error is reported.
    tmp_.write("junk.data", "not an archive");
    const auto opened = vorn_3d::data::DataDir::open(tmp_ / "junk.data");
    ASSERT_FALSE(opened.has_value());
    e = start({"--data-dir", (tmp_ / "junk.data").string()});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, message(opened.error()));

    // A keys.toml that does not read stops the program, naming the key but not the value.
    fs::create_directories(work_ / "data/Logo");
    tmp_.write("work/keys.toml", "[pack]\nkey = \"00aa\"\n");
    e = start({});
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(e.err.starts_with("vorn-3d: keys.toml: ")) << e.err;
    EXPECT_NE(e.err.find("pack.key"), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find("00aa"), std::string::npos) << e.err;

    // Every family is checked before anything runs; the message names the table or key, never
    // a value.
    struct Bad {
        const char* text;
        const char* named;
        const char* value;
    };
    const std::vector<Bad> bad{
        {"[paket]\nchain = [1]\n", "`[paket]`: unknown table", "chain"},
        {"[terrain]\ntabel = \"77\"\n", "terrain.tabel", "77"},
        {"[model]\nstart = 300\n", "model.start", "300"},
        {"[table]\nkey = \"zq\"\n", "table.key", "zq"},
        {"[packet]\ninbound_modulus = [65538, 65538, 65538, 65538]\n"
         "inbound_multiplier = [4, 6, 8, 10]\n",
         "`packet.inbound_multiplier`", "65538"},
        {"[packet]\nserial = \"short\"\n", "packet.serial", "short"},
        {"[server_ip]\nurl = \"http://x\"\n", "server_ip.url", "http://x"},
    };
    for (const Bad& b : bad) {
        tmp_.write("work/keys.toml", b.text);
        e = start({});
        EXPECT_EQ(e.status, 1) << b.text;
        EXPECT_TRUE(e.err.starts_with("vorn-3d: keys.toml: ")) << e.err;
        EXPECT_NE(e.err.find(b.named), std::string::npos) << e.err;
        EXPECT_EQ(e.err.find(b.value), std::string::npos) << e.err;
    }
}

TEST_F(Program, FoundDataReachesTheRun) {
    // Reaching a run: the windowed one finds no display here and ends through the fatal path;
    // the windowless one writes its picture.
    for (const char* logo : {"data/Logo", "data/logo"}) {
        fs::remove_all(work_ / "data");
        fs::remove(work_ / "x.png");
        fs::create_directories(work_ / logo);
        const Ended windowed = start({});
        EXPECT_EQ(windowed.status, 1) << logo;
        EXPECT_NE(windowed.err.find("vorn-3d: the event loop could not be built: no display"),
                  std::string::npos)
            << windowed.err;
        const Ended windowless = start({"--screenshot", "x.png"});
        EXPECT_EQ(windowless.status, 0) << logo << "\n" << windowless.err;
        EXPECT_TRUE(fs::exists(work_ / "x.png")) << logo;
    }
    // Beside the executable, from any working folder.
    fs::remove_all(work_ / "data");
    fs::create_directories(program_.parent_path() / "data/Logo");
    const Ended e = start({}, "vorn_3d::startup=debug");
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("data from " + (program_.parent_path() / "data").string()),
              std::string::npos)
        << e.err;
}

TEST_F(Program, TheWindowIsNeverBelow800By600) {
    fs::create_directories(work_ / "data/Logo");
    struct Case {
        std::vector<std::string> args;
        const char* window;
    };
    const std::vector<Case> cases{
        {{"--width", "640"}, "window 800x768"},
        {{"--height", "500"}, "window 1024x600"},
        {{"--width", "800", "--height", "600"}, "window 800x600"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--screenshot", (tmp_ / "x.png").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ended e = start(args, "vorn_3d::startup=debug");
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_NE(e.err.find(c.window), std::string::npos) << c.window << "\n" << e.err;
        EXPECT_EQ(fmt::format("window {}x{}", png_size(tmp_ / "x.png").first,
                              png_size(tmp_ / "x.png").second),
                  c.window);
    }
}

TEST_F(Program, TheWindowlessRunTimesItsFramesWithTheBenchFlag) {
    fs::create_directories(work_ / "data/Logo");
    const std::vector<std::string> args{"--screenshot", "shot", "--every", "0.2", "--scale", "9"};
    const Ended e = run(program_, args, work_,
                        {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "VORN3D_LOG=off",
                         "SDL_AUDIODRIVER=dummy", "VORN3D_BENCH="});
    // A picture path without an extension is an error once every frame has run.
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(e.err.starts_with("26 frames in ")) << e.err;
    EXPECT_NE(e.err.find(" ms a frame\nvorn-3d: shot: "), std::string::npos) << e.err;
    EXPECT_EQ(png_size(work_ / "shot-001.png"), std::pair(4096u, 3072u));  // scale at most 4
    EXPECT_EQ(png_size(work_ / "shot-002.png"), std::pair(4096u, 3072u));
    EXPECT_FALSE(fs::exists(work_ / "shot-003.png"));
}

TEST_F(Program, TheWindowlessRunRecordsVideoOnTheRecordKey) {
    fs::create_directories(work_ / "data/Logo");
    const Ended e = start({"--screenshot", "x.png", "--press", "shift+f3@0.1", "--after", "1"},
                          "vorn_3d::recording=info");
    EXPECT_EQ(e.status, 0) << e.err;
    // The windowless clock is exact: 20 ms a frame, the key at clock 100 ms and the end at
    // 980 ms give 880 ms of video, 22 frames of 40 ms, however fast the machine runs.
    EXPECT_NE(e.err.find("recording stopped: 22 frames, 0.9 s"), std::string::npos) << e.err;
    std::vector<fs::path> videos;
    for (const fs::path& root : {work_, home_})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename().string().starts_with("vid-kelvor-"))
                videos.push_back(entry.path());
    ASSERT_EQ(videos.size(), 1u) << e.err;
    EXPECT_NE(e.err.find("video saved: "), std::string::npos) << e.err;
    EXPECT_EQ(videos[0].extension(), ".mp4");

    // The file opens and holds what the log says.
    const Ended probe =
        run("/usr/bin/ffprobe",
            {"-v", "error", "-count_frames", "-show_entries",
             "stream=codec_name,nb_read_frames:format=duration", "-of",
             "default=noprint_wrappers=1", videos[0].string()},
            work_, {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string codec =
        vorn_3d::recording::video_codec("/usr/bin/ffmpeg") == "libx264" ? "h264" : "mpeg4";
    EXPECT_NE(probe.out.find("codec_name=" + codec + "\n"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("nb_read_frames=22\n"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("duration=0.880000\n"), std::string::npos) << probe.out;
}

// The screenshot key's picture and the final one, over the sample world: written whole, or
// under a file-size limit (the shell's `ulimit -f`) not at all. There the program is not killed
// by the limit's signal: it says which picture it could not write and ends with status 1, the
// picture of an earlier run stays as it was and no partial or temporary file is left.
TEST_F(Program, PicturesAreWrittenWholeOrNotAtAll) {
    ASSERT_TRUE(testkit::write_sample_world(tmp_ / "world"));
    std::vector<std::string> args{"--data-dir", (tmp_ / "world").string()};
    for (const std::string& a : testkit::sample_offline_args())
        args.push_back(a);
    args.insert(args.end(), {"--press", "f2@0.2", "--after", "0.4", "--screenshot", "x.png"});
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(work_))
            if (entry.is_regular_file())
                out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };

    tmp_.write("work/x.png", "the picture of an earlier run");
    std::vector<std::string> limited{"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", program_.string()};
    limited.insert(limited.end(), args.begin(), args.end());
    Ended e = run("/bin/sh", limited, work_,
                  {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "VORN3D_LOG=warn",
                   "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(e.status, 1) << e.err;
    EXPECT_TRUE(e.err.ends_with(message("x.png: File too large"))) << e.err;
    EXPECT_NE(e.err.find("screenshot not saved: ss-kelvor-"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find(".jpg: File too large"), std::string::npos) << e.err;
    EXPECT_EQ(tmp_.read("work/x.png"), "the picture of an earlier run");
    EXPECT_EQ(names(), std::vector<std::string>{"x.png"});

    e = start(args, "warn");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(png_size(work_ / "x.png"), std::pair(1024u, 768u));
    const auto written = names();
    ASSERT_EQ(written.size(), 2u) << e.err;
    EXPECT_TRUE(written[0].starts_with("ss-kelvor-") && written[0].ends_with(".jpg")) << written[0];
    EXPECT_GT(fs::file_size(work_ / written[0]), 64u * 512u);  // over the limit above
}

// From a bundle the program writes nothing and never stops on its command line: a command line
// that does not parse gives the defaults, and start-up goes on (to the player folder, and to
// the shipped data, which is missing here).
TEST_F(Program, ABundleFallsBackToTheDefaults) {
    const fs::path bundled = tmp_ / "Game.app/Contents/MacOS/vorn-3d";
    place_program(bundled);
    fs::create_directories(work_ / "data/Logo");  // not looked at from a bundle
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--volume", "11"}, {"--help"}, {"--bogus"}}) {
        fs::remove_all(home_ / "Library");
        const Ended e = run(bundled, args, work_,
                            {"HOME=" + home_.string(), "PATH=/usr/bin:/bin", "VORN3D_LOG=debug"});
        EXPECT_EQ(e.status, 1) << args[0];
        EXPECT_EQ(e.out, "") << args[0];
        EXPECT_EQ(e.err, "") << args[0];
        EXPECT_TRUE(fs::is_directory(home_ / "Library/Application Support/Kelvor3D")) << args[0];
    }
}

}  // namespace
