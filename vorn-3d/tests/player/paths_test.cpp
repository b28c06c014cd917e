/*
 * Checks where files are looked for and how they are written. Places names up to three folders: a
 * player folder, which replaces the other two when set, then the working folder and the
 * executable's. The bundle functions work on path text handed to them, so bundles can be tested
 * without one being installed. write_replacing goes through a temporary file and a rename, and the
 * tests look at the folder afterwards to see that the old file survives a failure and nothing
 * extra stays behind.
 */
#include "config/paths.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace paths = vorn_3d::paths;
using std::filesystem::path;

// The path must end in a folder named *.app, then Contents, then MacOS, then the program. Each
// refused sample breaks this pattern, and a relative path is accepted because the disk is not
// consulted.
TEST(Bundle, DetectedFromTheExecutablePathAlone) {
    struct Case {
        const char* exe;
        std::optional<path> contents;
    } cases[] = {
        {"/Apps/Game.app/Contents/MacOS/client", path("/Apps/Game.app/Contents")},
        {"Game.app/Contents/MacOS/client", path("Game.app/Contents")},
        {"/Apps/Game/Contents/MacOS/client", std::nullopt},
        {"/Apps/Game.app/Contents/Bin/client", std::nullopt},
        {"/Apps/Game.app/Other/MacOS/client", std::nullopt},
        {"/usr/bin/client", std::nullopt},
        {"client", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::bundle_contents_of(c.exe), c.contents) << c.exe;
}

TEST(Bundle, ShippedFilesLieInResourcesWhetherOrNotTheyExist) {
    EXPECT_EQ(paths::shipped_in(path("/A/Game.app/Contents"), "kelvor.data"),
              path("/A/Game.app/Contents/Resources/kelvor.data"));
    EXPECT_EQ(paths::shipped_in(std::nullopt, "kelvor.data"), std::nullopt);
}

TEST(Bundle, TestProgramRunsFromAShellAndHasNoPlayerFolder) {
    ASSERT_TRUE(paths::executable().has_value());
    EXPECT_FALSE(paths::is_app());
    EXPECT_EQ(paths::shipped("kelvor.data"), std::nullopt);
    // HOME has to be set here; otherwise the missing player folder could be due to that and not to
    // running outside a bundle.
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(paths::player_dir(), std::nullopt);
}

TEST(PlayerDir, NeedsABundleAndAHomeAndIsCreated) {
    testkit::TempDir home;
    const path contents("/A/Game.app/Contents");
    EXPECT_EQ(paths::player_dir_for(std::nullopt, home.path()), std::nullopt);
    EXPECT_EQ(paths::player_dir_for(contents, std::nullopt), std::nullopt);
    // With both parts given, the folder and its missing parents are made under the home folder.
    const auto dir = paths::player_dir_for(contents, home.path());
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, home.path() / "Library/Application Support/Kelvor3D");
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
}

TEST(PlayerDir, CreationFailureIsLoggedAndThePathStillGiven) {
    testkit::TempDir tmp;
    // A plain file where the home folder should be makes creating folders beneath it fail.
    tmp.write("home", "a file where the home folder should be");
    testkit::LogCapture cap;
    const auto dir = paths::player_dir_for(path("/A/Game.app/Contents"), tmp / "home");
    // The caller still gets the path, and the failure shows only as a single warning that begins
    // with it.
    EXPECT_EQ(dir, tmp / "home" / "Library/Application Support/Kelvor3D");
    const auto lines = cap.lines_of("vorn_3d::paths");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_TRUE(lines[0].message.starts_with(dir->string() + ": ")) << lines[0].message;
}

TEST(FindFile, PlayerFolderAloneElseWorkingFolderThenExecutableFolder) {
    testkit::TempDir tmp;
    tmp.write("work/settings.toml", "");
    tmp.write("exe/settings.toml", "");
    tmp.write("exe/keys.toml", "");
    std::filesystem::create_directories(tmp / "player");
    std::filesystem::create_directories(tmp / "work/keys.toml");  // a folder does not count

    // No player folder: the working folder's settings win over the executable's. keys.toml is a
    // folder in the first place, so the search goes on to the second.
    paths::Places shell{std::nullopt, tmp / "work", tmp / "exe"};
    EXPECT_EQ(paths::find_file(shell, "settings.toml"), tmp / "work/settings.toml");
    EXPECT_EQ(paths::find_file(shell, "keys.toml"), tmp / "exe/keys.toml");
    EXPECT_EQ(paths::find_file(shell, "none.toml"), std::nullopt);
    EXPECT_EQ(paths::files_dir(shell), tmp / "work");

    paths::Places bundle{tmp / "player", tmp / "work", tmp / "exe"};
    // The working and executable folders both hold this file, but with a player folder set they
    // are not searched. The answer changes only once the player folder has its own copy.
    EXPECT_EQ(paths::find_file(bundle, "settings.toml"), std::nullopt);
    tmp.write("player/settings.toml", "");
    EXPECT_EQ(paths::find_file(bundle, "settings.toml"), tmp / "player/settings.toml");
    EXPECT_EQ(paths::files_dir(bundle), tmp / "player");

    // With no folder known files_dir gives an empty path, so joining a name leaves just that name.
    EXPECT_EQ(paths::files_dir(paths::Places{}) / "kelvor-metainfo.txt",
              path("kelvor-metainfo.txt"));
}

namespace {

// The names in a folder, sorted.
std::vector<std::string> names_in(const path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        out.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to be comparable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(WriteReplacing, LeavesNoTemporaryFileAndReportsFailures) {
    testkit::TempDir tmp;
    tmp.write("a.toml", "old");
    ASSERT_TRUE(paths::write_replacing(tmp / "a.toml", "new"));
    EXPECT_EQ(tmp.read("a.toml"), "new");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"a.toml"});
    // The parent folder is not created; its absence comes back as the system's error text.
    const auto failed = paths::write_replacing(tmp / "missing/a.toml", "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "No such file or directory");

    // Keeping an existing file fails the write and leaves both as they were.
    const auto kept = paths::write_replacing(tmp / "a.toml", "newer", paths::Existing::Keep);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), "File exists");
    EXPECT_EQ(tmp.read("a.toml"), "new");
    // With nothing in the way, Keep writes like an ordinary call.
    ASSERT_TRUE(paths::write_replacing(tmp / "b.toml", "b", paths::Existing::Keep));
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"a.toml", "b.toml"}));

    // A folder in the way of the rename: the write fails and its temporary file goes.
    std::filesystem::create_directories(tmp / "c.toml/inside");
    ASSERT_FALSE(paths::write_replacing(tmp / "c.toml", "c"));
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"a.toml", "b.toml", "c.toml"}));
}

// A write cut short by a file-size limit (as a full disk cuts it) leaves the old file whole and
// no temporary one. The limit is set in a child process, which tells its outcome by exit code.
TEST(WriteReplacing, AWriteCutShortKeepsTheOldFile) {
    testkit::TempDir tmp;
    tmp.write("big.bin", "old");
    // 64 KB against the 16 KB limit below, so the write is certain to run into it partway.
    const std::string big(64 * 1024, 'x');
    // In the child: 16 KB at most, the signal ignored as the program ignores it.
    const auto cut_short = [&] {
        // Lowering the hard limit as well cannot be undone by an ordinary process, one more reason
        // for doing this in a child.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // By default this signal ends the process. Ignored, it lets the write return an error,
        // \"File too large\", which write_replacing can then clean up after and report.
        std::signal(SIGXFSZ, SIG_IGN);
        const auto written = paths::write_replacing(tmp / "big.bin", big);
        // stderr is unbuffered, so the text gets out although _Exit flushes nothing. EXPECT_EXIT
        // matches it against the expected message.
        std::fputs(written ? "written" : written.error().c_str(), stderr);
        // The code is 0 when the write failed, as it should, and 1 when it went through. _Exit
        // also skips the exit handlers and static destructors inherited from the test program.
        std::_Exit(written ? 1 : 0);
    };
    EXPECT_EXIT(cut_short(), ::testing::ExitedWithCode(0), "File too large");
    EXPECT_EQ(tmp.read("big.bin"), "old");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"big.bin"});
}
