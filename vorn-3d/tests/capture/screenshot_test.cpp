// Screenshots: names and the free-name search, and a frame saved as JPEG and decoded back.

#include "recording/screenshot.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn_3d;
using screenshot::LocalTime;
using screenshot::Shots;
namespace fs = std::filesystem;

namespace {

// The fields run year, month, day, hour, minute, second, the order in which the expected names
// below spell them out. A fixed time keeps those names the same on every run.
constexpr LocalTime NOON{2026, 12, 20, 6, 58, 16};

// The one-byte content matters later: a test reads it back to tell an untouched file from a
// replaced one.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// 0 is a real turbojpeg code for both the subsampling and the colour space, so -1 marks a header
// that was not read.
struct Decoded {
    int width = 0, height = 0, subsampling = -1, colorspace = -1;
    std::vector<std::uint8_t> rgb;
};

// The header is read first because its width and height size the buffer that the second call
// fills. A failed EXPECT does not return, so a bad picture still reaches the caller with whatever
// was decoded.
Decoded decode(const std::vector<std::uint8_t>& jpeg) {
    Decoded d;
    tjhandle h = tjInitDecompress();
    EXPECT_EQ(tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &d.width, &d.height, &d.subsampling,
                                  &d.colorspace),
              0);
    // The cast comes first so that the whole product is computed as size_t: 1024 × 768 × 3 is
    // 2,359,296 bytes.
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    // A pitch of 0 means rows without padding, width × 3 bytes each, so pixel (x, y) starts at (y
    // · width + x) · 3.
    EXPECT_EQ(tjDecompress2(h, jpeg.data(), jpeg.size(), d.rgb.data(), d.width, 0, d.height,
                            TJPF_RGB, 0),
              0);
    tjDestroy(h);
    return d;
}

}  // namespace

TEST(Shots, NamesCarryTheLocalTimeAndTheCounter) {
    EXPECT_EQ(screenshot::file_name(NOON, 0), "ss-kelvor-2026-12-20-06-58-16-0000.jpg");
    EXPECT_EQ(screenshot::file_name({2027, 1, 2, 3, 4, 5}, 9999),
              "ss-kelvor-2027-01-02-03-04-05-9999.jpg");
    const LocalTime now = screenshot::local_now();
    // The real clock can only be bounded. A year left as an offset from 1900, as struct tm keeps
    // it, would fail here.
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
}

TEST(Shots, TakeTheNextFreeCounterAndWrapAfter9999) {
    testkit::TempDir dir;
    Shots shots;
    EXPECT_EQ(shots.next(dir.path(), NOON).filename(), "ss-kelvor-2026-12-20-06-58-16-0000.jpg");
    // Nothing was written after the first call, yet the name moves on: next() advances its counter
    // whether or not the file gets saved.
    EXPECT_EQ(shots.next(dir.path(), NOON).filename(), "ss-kelvor-2026-12-20-06-58-16-0001.jpg");
    // With 0002 and 0003 on disk, the search that starts at 2 has to step over both to 0004, which
    // leaves the counter at 5.
    touch(dir / "ss-kelvor-2026-12-20-06-58-16-0002.jpg");
    touch(dir / "ss-kelvor-2026-12-20-06-58-16-0003.jpg");
    EXPECT_EQ(shots.next(dir.path(), NOON).filename(), "ss-kelvor-2026-12-20-06-58-16-0004.jpg");
    EXPECT_EQ(shots.counter(), 5u);

    Shots late;
    // These calls use up 0000 to 9998, so the next one gets 9999, the last four-digit number, and
    // the counter goes back to 0.
    for (int i = 0; i < 9999; ++i)
        late.next(dir.path(), {2026, 1, 1, 0, 0, 0});
    EXPECT_EQ(late.next(dir.path(), {2026, 1, 1, 0, 0, 0}).filename(),
              "ss-kelvor-2026-01-01-00-00-00-9999.jpg");
    EXPECT_EQ(late.counter(), 0u);
}

TEST(Shots, WhenEveryNameOfTheSecondIsTakenSavingFailsInsteadOfReplacing) {
    testkit::TempDir dir;
    for (int i = 0; i < 10000; ++i)
        touch(dir / screenshot::file_name(NOON, static_cast<std::uint32_t>(i)));
    Shots shots;
    // With all 10,000 names taken, next() still returns a path, the one its counter started from.
    // Keeping the old picture is therefore up to save_jpeg, which must refuse a file that exists.
    const fs::path path = shots.next(dir.path(), NOON);
    EXPECT_EQ(path.filename(), "ss-kelvor-2026-12-20-06-58-16-0000.jpg");
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    const auto saved = screenshot::save_jpeg(path, rgba, 4, 4);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), path.string() + ": File exists");
    std::ifstream kept(path);
    std::string text;
    kept >> text;
    // The error alone would not show that the file was left as it was; opening it for truncation
    // first would have lost the "x".
    EXPECT_EQ(text, "x");
}

TEST(Shots, SaveErrorsNameThePath) {
    testkit::TempDir dir;
    // 16 bytes are exactly 2 × 2 pixels of 4 bytes, so the first save can fail only for its
    // folder. The 3 × 3 save would need 36 bytes and is refused for the short buffer, before a
    // file appears.
    const std::vector<std::uint8_t> rgba(16, 0);
    const fs::path missing = dir / "no/such/folder/x.jpg";
    EXPECT_EQ(screenshot::save_jpeg(missing, rgba, 2, 2).error(),
              missing.string() + ": No such file or directory");
    EXPECT_FALSE(screenshot::save_jpeg(dir / "short.jpg", rgba, 3, 3));
    EXPECT_FALSE(fs::exists(dir / "short.jpg"));
}

// A picture that cannot be written whole leaves no file, partial or temporary: a folder whose
// disk fills (a 16 KB tmpfs, mounted in a mount namespace of a child process where the machine
// allows it) and a file-size limit. The child tells its outcome by its exit code.
TEST(Shots, AShotThatCannotBeWrittenWholeLeavesNoFile) {
    // A failed EXPECT in a forked child is recorded in the child's copy of the test state and
    // would not reach the parent, hence one code for each outcome.
    constexpr int SAVED_NOTHING = 0, WROTE = 1, WRONG_ERROR = 2, LEFT_A_FILE = 3, NO_MOUNT = 77;
    // 256 × 256 of noise: a quality-100 JPEG far over 16 KB.
    std::vector<std::uint8_t> rgba(256 * 256 * 4);
    std::uint32_t seed = 1;
    // The fixed seed gives the same noise on every run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    for (auto& byte : rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    struct Way {
        const char* name;
        bool full_disk;  // else the file-size limit
        const char* error;
    };
    for (const Way& way : {Way{"a full disk", true, "No space left on device"},
                           Way{"a file-size limit", false, "File too large"}}) {
        testkit::TempDir dir;
        const fs::path folder = dir / "shots";
        fs::create_directories(folder);
        // Each way gets its own child, so neither the mount nor the file-size limit touches the
        // test process or the next way.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (way.full_disk) {
                // The order counts: the child first gets its own mount namespace, then makes every
                // mount in it private so that nothing spreads back, and only then mounts the tmpfs
                // over the folder.
                if (::unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("shots", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
                    std::_Exit(NO_MOUNT);
            } else {
                const rlimit limit{16 * 1024, 16 * 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                // By default SIGXFSZ kills the process that writes past the limit. Ignored, it
                // lets the write fail with EFBIG, whose text is the expected "File too large".
                std::signal(SIGXFSZ, SIG_IGN);
            }
            const auto saved = screenshot::save_jpeg(folder / "shot.jpg", rgba, 256, 256);
            // _Exit skips destructors, so the child's copy of the temporary folder object does not
            // clean up while the parent still uses the folder.
            if (saved)
                std::_Exit(WROTE);
            if (saved.error() != (folder / "shot.jpg").string() + ": " + way.error)
                std::_Exit(WRONG_ERROR);
            // The child has to look itself: the tmpfs exists only in its namespace, and the parent
            // sees the folder beneath the mount.
            std::_Exit(fs::is_empty(folder) ? SAVED_NOTHING : LEFT_A_FILE);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << way.name;
        if (WEXITSTATUS(status) == NO_MOUNT) {
            // A printed note and continue, since GTEST_SKIP would leave the whole test and drop
            // the file-size way too.
            std::cout << "[ SKIPPED  ] " << way.name << ": this machine cannot mount a tmpfs\n";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), SAVED_NOTHING) << way.name;
        EXPECT_TRUE(fs::is_empty(folder)) << way.name;
    }
}

TEST(SaveFrame, WritesAQuality100JpegOfThreeChannels) {
    auto gfx = testkit::windowless_gfx();
    ASSERT_TRUE(gfx) << gfx.error();
    constexpr std::uint32_t W = 1024, H = 768;
    gfx::Frame f = testkit::blank_frame(W, H, {0, 0, 1, 1});  // blue
    // The rectangles below are in 640 × 480 units stretched over the frame, a factor of 1.6 both
    // ways, so the quarters meet at pixel (512, 384).
    f.screen_view();
    f.bitmap(0, {}, {0, 0, 320, 240}, {0, 0, 1, 1}, {1, 0, 0, 1});      // red top left
    f.bitmap(0, {}, {320, 240, 320, 240}, {0, 0, 1, 1}, {0, 1, 0, 1});  // green bottom right
    f.bitmap(0, {.blend = 1}, {320, 0, 320, 240}, {0, 0, 1, 1}, {1, 1, 1, 0.5f});

    testkit::TempDir dir;
    testkit::LogCapture log;
    const fs::path path = dir / "shot.jpg";
    EXPECT_TRUE(screenshot::save_frame(**gfx, f, path));
    EXPECT_TRUE(log.contains("screenshot saved: " + path.string()));
    const auto bytes = testkit::read_file(path);
    ASSERT_GT(bytes.size(), 20u);
    // Baseline with a JFIF header: SOI, then APP0 "JFIF".
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(bytes[3], 0xE0);
    // Bytes 4 and 5 hold the length of the APP0 segment, so its identifier starts at byte 6.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
    const Decoded d = decode(bytes);
    EXPECT_EQ(d.width, 1024);
    EXPECT_EQ(d.height, 768);
    EXPECT_EQ(d.colorspace, TJCS_YCbCr);  // three colour channels, no alpha

    // The tolerance of 3 allows for JPEG loss and for rounding of the blend, where 0.5 · 255 is
    // 127.5. On failure the message names the first channel that is off.
    const auto near = [&](int x, int y, std::array<int, 3> want) {
        const std::size_t at = (static_cast<std::size_t>(y) * W + x) * 3;
        for (int c = 0; c < 3; ++c)
            if (std::abs(d.rgb[at + c] - want[c]) > 3)
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") channel " << c << " is "
                       << int{d.rgb[at + c]} << ", want " << want[c];
        return ::testing::AssertionSuccess();
    };
    // The four points lie well inside their quarters, away from the edges where JPEG smears
    // colours into each other.
    EXPECT_TRUE(near(100, 100, {255, 0, 0}));
    EXPECT_TRUE(near(900, 700, {0, 255, 0}));
    EXPECT_TRUE(near(100, 700, {0, 0, 255}));
    EXPECT_TRUE(near(900, 100, {128, 128, 255}));  // half white over blue

    testkit::keep_picture(path, "screenshot.jpg");
}

TEST(SaveFrame, ASurfaceThatCannotBeReadGivesAWarningAndNoFile) {
    auto gfx = testkit::windowless_gfx(gfx::Format::Bgra8UnormSrgb);
    ASSERT_TRUE(gfx) << gfx.error();
    testkit::TempDir dir;
    testkit::LogCapture log;
    EXPECT_FALSE(screenshot::save_frame(**gfx, testkit::blank_frame(64, 48), dir / "shot.jpg"));
    EXPECT_TRUE(log.contains("screenshot not saved: the window's pixels cannot be read"));
    EXPECT_FALSE(fs::exists(dir / "shot.jpg"));
    // Asked about the format alone, readable() gives the matching answer: the sRGB variant is
    // refused while the two plain ones pass.
    EXPECT_TRUE(screenshot::readable(gfx::Format::Bgra8Unorm));
    EXPECT_TRUE(screenshot::readable(gfx::Format::Rgba8Unorm));
    EXPECT_FALSE(screenshot::readable(gfx::Format::Bgra8UnormSrgb));
}
