// The windowless run over a scripted stand-in for the game: the frame clock, the scripted
// input, numbered and final pictures, the bench line and the sounds heard.

#include "headless/run.hpp"
#include "recording/screenshot.hpp"

#include <testkit/log_capture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <stb_image.h>
#include <turbojpeg.h>

#include <regex>

using namespace vorn_3d;
using namespace vorn_3d::headless;
namespace fs = std::filesystem;
using input::Key;

namespace {

// Shows its frame number in the red channel of the whole picture.
class FakeGame : public FrameMaker {
public:
    // The number of earlier calls is the frame number, so it must be read before this call's input
    // is stored. Divided by 255 it becomes the red byte of the cleared area, which lets tests read
    // from a picture which frame it shows. Numbers repeat after 256 frames.
    void frame(float elapsed_ms, const ScriptInput& input, gfx::Frame& frame) override {
        const std::size_t k = inputs.size();
        elapsed.push_back(elapsed_ms);
        inputs.push_back(input);
        sizes.push_back({static_cast<float>(frame.size.x), static_cast<float>(frame.size.y), frame.base.x,
                         frame.base.y});
        if (own_clear)
            frame.clear = {static_cast<float>(k % 256) / 255.0f, 0.25f, 1.0f, 1.0f};
        frame.screen_view();
        // The rectangle covers a quarter of the 640 by 480 screen space. In a picture of 1200 by
        // 900 that is 600 by 450 pixels, so tests read the frame number from a point beyond it.
        frame.bitmap(0, {}, {0, 0, 320, 240}, {0, 0, 1, 1}, {1, 1, 0, 1});  // yellow top left
        if (shot_at == k)
            pending = shot_path;
    }
    // Taking the path out of `pending` empties it, so one request saves one picture even though
    // later frames may call this again.
    void save_screenshot(gfx::Gfx& gfx, const gfx::Frame& frame) override {
        if (auto path = std::exchange(pending, {}))
            screenshot::save_frame(gfx, frame, *path);
    }
    void capture(const gfx::Frame&) override { ++captured; }
    std::string sounds_heard() const override { return heard; }

    std::vector<float> elapsed;
    std::vector<ScriptInput> inputs;
    // Pixel width and height, then base width and height.
    std::vector<std::array<float, 4>> sizes;
    std::size_t captured = 0;
    bool own_clear = true;  // off: the frame keeps the run's clear colour, as the game's does
    std::optional<std::size_t> shot_at;
    fs::path shot_path;
    std::optional<fs::path> pending;
    std::string heard;
};

// The frame whose t = k × 0.02 (single precision) first reaches `at`.
std::size_t first_frame_at(float at) {
    // Repeats the single precision product instead of dividing, because rounding decides the
    // result: 5 × 0.02 comes out just below 0.1, so a time of 0.1 is first reached at frame 6,
    // while 25 × 0.02 gives exactly 0.5.
    std::size_t k = 0;
    while (static_cast<float>(k) * 0.02f < at)
        ++k;
    return k;
}

// An empty `rgb` means the picture could not be decoded.
struct Loaded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel
};

Loaded load(const fs::path& path) {
    const auto bytes = testkit::read_file(path);
    Loaded out;
    int channels = 0;
    // Asking for three channels drops any alpha, so pixels have the same layout whatever the
    // file's format. The buffer belongs to the decoder and is freed once copied.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                            &out.width, &out.height, &channels, 3);
    if (!pixels) {
        ADD_FAILURE() << path << " does not decode";
        return out;
    }
    out.rgb.assign(pixels, pixels + std::size_t(out.width) * out.height * 3);
    stbi_image_free(pixels);
    return out;
}

// Gives -1 for a picture that does not decode, which no red byte can equal, so comparisons with an
// expected byte fail as well.
int red_at(const fs::path& path, int x, int y) {
    const Loaded l = load(path);
    if (l.rgb.empty())
        return -1;
    return l.rgb[(std::size_t(y) * l.width + x) * 3];
}

// Gives each test its own directory, graphics layer, options and game. Tests adjust the options
// and the game first, then run, then inspect what the game recorded. The directory is declared
// first and so is destroyed last.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so tests can dereference the
        // graphics layer without checking it.
        auto made = testkit::windowless_gfx();
        ASSERT_TRUE(made) << made.error();
        gfx_ = std::move(*made);
        options_.picture = dir_ / "x.png";
    }
    std::expected<void, std::string> run_it() { return run(game_, *gfx_, options_, false); }

    testkit::TempDir dir_;
    std::unique_ptr<gfx::Gfx> gfx_;
    Options options_;
    FakeGame game_;
};

}  // namespace

TEST_F(RunTest, HalfASecondIs26FramesOf20Ms) {
    options_.width = 800;
    options_.height = 600;
    options_.scale = 1.5f;
    game_.heard = "iButtonClick \u00d72, main_theme.mp3 \u00d71";
    testkit::LogCapture log;
    ASSERT_TRUE(run_it());
    EXPECT_EQ(game_.inputs.size(), 26u);
    EXPECT_EQ(game_.captured, 25u);  // the frame at the run's end is where a recording stops
    EXPECT_EQ(game_.elapsed, std::vector<float>(26, 20.0f));
    // The scale enlarges only the pixel size, 800 × 1.5 = 1200 and 600 × 1.5 = 900; the base size
    // stays as asked.
    EXPECT_EQ(game_.sizes.front(), (std::array<float, 4>{1200, 900, 800, 600}));
    // The final picture is the frame at t = 0.5, the 26th.
    const Loaded final_picture = load(options_.picture);
    EXPECT_EQ(final_picture.width, 1200);
    EXPECT_EQ(final_picture.height, 900);
    // Frames count from 0, so the 26th shows a red of 25.
    EXPECT_EQ(red_at(options_.picture, 1000, 800), 25);
    EXPECT_EQ(red_at(options_.picture, 10, 10), 255);  // the yellow corner
    EXPECT_TRUE(log.contains("sounds heard: iButtonClick \u00d72, main_theme.mp3 \u00d71"));
    EXPECT_FALSE(fs::exists(dir_ / "x-001.png"));
    testkit::keep_picture(options_.picture, "windowless.png");
}

TEST_F(RunTest, NumberedPicturesFallOnTheFramesAfterTheirTimes) {
    options_.every = 0.1f;
    testkit::LogCapture log;
    ASSERT_TRUE(run_it());
    // In single precision the pictures fall on t = 0.12, 0.22, 0.32 and 0.42; t = 0.5 is not
    // below `after`, so it gives only the final picture.
    const std::pair<const char*, int> want[] = {
        {"x-001.png", 6}, {"x-002.png", 11}, {"x-003.png", 16}, {"x-004.png", 21}};
    for (const auto& [name, frame] : want)
        EXPECT_EQ(red_at(dir_ / name, 700, 500), frame) << name;
    EXPECT_FALSE(fs::exists(dir_ / "x-005.png"));
    EXPECT_EQ(red_at(options_.picture, 700, 500), 25);
    // The game reports no sounds, and then the line is left out altogether.
    EXPECT_FALSE(log.contains("sounds heard"));
}

TEST_F(RunTest, PicturesTakeTheFormatOfTheirExtension) {
    options_.every = 0.2f;
    options_.after = 0.3f;
    // The upper-case extension must select JPEG too, and the numbered picture keeps its spelling.
    options_.picture = dir_ / "shot.JPG";
    ASSERT_TRUE(run_it());
    EXPECT_TRUE(fs::exists(dir_ / "shot-001.JPG"));
    const auto jpeg = testkit::read_file(options_.picture);
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG file starts with the bytes FF D8, whatever its name.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // JPEG is lossy, so the red is checked within a margin; the lossless formats below must match
    // exactly.
    EXPECT_NEAR(red_at(options_.picture, 700, 500), 15, 4);

    // Two rows of two pixels, top row first. The last pixel is fully transparent, and its colour
    // must still arrive unchanged as 9, 9, 9.
    const std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
    for (const char* name : {"a.png", "a.tga", "a.bmp"}) {
        ASSERT_TRUE(write_picture(dir_ / name, rgba, 2, 2)) << name;
        const Loaded l = load(dir_ / name);
        EXPECT_EQ(l.width, 2);
        EXPECT_EQ(l.height, 2);
        EXPECT_EQ(l.rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}))
            << name;
    }
    EXPECT_EQ(write_picture(dir_ / "a.gif", rgba, 2, 2).error(),
              (dir_ / "a.gif").string() +
                  ": the picture format could not be told from the file's extension");
    // The directory does not exist, so the message carries the system's own error text after the
    // path.
    EXPECT_EQ(write_picture(dir_ / "none/a.png", rgba, 2, 2).error(),
              (dir_ / "none/a.png").string() + ": No such file or directory");
}

TEST_F(RunTest, APictureWithoutExtensionFailsAfterEveryFrame) {
    options_.picture = dir_ / "x";
    options_.every = 0.2f;
    const auto done = run_it();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), (dir_ / "x").string() +
                                ": the picture format could not be told from the file's extension");
    // The missing extension matters only when the final picture is written, so all frames from 0
    // to 25 have been made by then.
    EXPECT_EQ(game_.inputs.size(), 26u);
    EXPECT_TRUE(fs::exists(dir_ / "x-001.png"));  // numbered ones default to PNG
    // Only a dot in the file name counts, not the one in the directory, and the number is padded
    // to three digits.
    EXPECT_EQ(numbered_picture("/a/b.c/x.tga", 12), fs::path("/a/b.c/x-012.tga"));
}

TEST_F(RunTest, ANumberedPictureThatCannotBeWrittenEndsTheRun) {
    options_.picture = dir_ / "missing/x.png";
    options_.every = 0.1f;
    const auto done = run_it();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), (dir_ / "missing/x-001.png").string() + ": No such file or directory");
    // The first numbered picture is due at frame 6, t = 0.12, and frames 0 to 6 make seven.
    EXPECT_EQ(game_.inputs.size(), 7u);
}

TEST_F(RunTest, TheBenchLineGoesToStandardError) {
    options_.bench = true;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(run_it());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The whole of the captured text has to match, so the bench line must be the only output
    // there.
    EXPECT_TRUE(std::regex_match(err, std::regex(R"(26 frames in \d+\.\d\d s: \d+\.\d\d ms a frame\n)")))
        << err;
    // 0.52 s over 26 frames is 0.02 s, or 20 ms, each.
    EXPECT_EQ(bench_line(26, 0.52), "26 frames in 0.52 s: 20.00 ms a frame");
    EXPECT_EQ(bench_line(3, 1.0), "3 frames in 1.00 s: 333.33 ms a frame");
}

// A bench run reads every frame back, so it has each frame's clear done while the game builds
// the frame; a game that clears to colours of its own gets its own clears.
TEST_F(RunTest, ABenchRunClearsEachFrameWhileTheGameBuildsIt) {
    options_.bench = true;
    for (const bool own_clear : {false, true}) {
        SCOPED_TRACE(own_clear ? "the game's own clear colours" : "the run's clear colour");
        // A new game drops the inputs recorded in the first pass and starts its frame numbers at 0
        // again.
        game_ = FakeGame{};
        game_.own_clear = own_clear;
        // The counter belongs to the graphics layer, which both passes share, so only the
        // difference says something about this pass.
        const std::uint64_t before = gfx_->stats().clears_ahead;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(run_it());
        ::testing::internal::GetCapturedStderr();
        // 25 bench frames and the final picture.
        EXPECT_EQ(gfx_->stats().clears_ahead - before, own_clear ? 0u : 26u);
        // With its own colours the game shows its last frame number; the run's clear colour has no
        // red.
        EXPECT_EQ(red_at(options_.picture, 700, 500), own_clear ? 25 : 0);
        EXPECT_EQ(red_at(options_.picture, 10, 10), 255);  // the yellow corner
    }
}

TEST_F(RunTest, TheGamesScreenshotIsSavedAfterItsFrame) {
    game_.shot_at = 3;
    game_.shot_path = dir_ / "ss.jpg";
    ASSERT_TRUE(run_it());
    EXPECT_NEAR(red_at(dir_ / "ss.jpg", 700, 500), 3, 3);
}

TEST_F(RunTest, AnEndlessRunIsRefused) {
    // No frame time ever reaches infinity, and every ordering comparison with NaN is false, so
    // neither value could end the run. The refusal comes before the first frame, as the empty
    // input list shows.
    options_.after = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(run_it());
    options_.after = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(run_it());
    EXPECT_TRUE(game_.inputs.empty());
}

TEST_F(RunTest, ClicksPressAndReleaseAtTheirTimes) {
    options_.after = 1.0f;
    options_.mouse = scenario::WindowPoint{10.0f, 20.0f};
    options_.alt = true;
    // A click is a point, a time after the `@` and, optionally, how long to hold after a `+`.
    // Without one the button is held for 0.1 s, as the release below shows.
    options_.clicks = {{*Click::from_str("512,300@0.3"), Button::Left},
                       {*Click::from_str("5,6@0.5+0.2"), Button::Right}};
    ASSERT_TRUE(run_it());
    const auto& in = game_.inputs;
    EXPECT_EQ(in[0].mouse_x, 10.0f);
    EXPECT_EQ(in[0].mouse_y, 20.0f);
    EXPECT_TRUE(in[0].alt);
    // In single precision this is frame 16, and the release falls on frame 21, so the button is
    // down for frames 16 to 20. Pressed and released are each reported for a single frame.
    const std::size_t down = first_frame_at(0.3f);
    EXPECT_FALSE(in[down - 1].left_down);
    EXPECT_TRUE(in[down].left_down && in[down].left_pressed);
    EXPECT_EQ(in[down].mouse_x, 512.0f);
    EXPECT_TRUE(in[down + 1].left_down && !in[down + 1].left_pressed);
    const std::size_t up = first_frame_at(0.3f + 0.1f);
    EXPECT_TRUE(in[up - 1].left_down);
    EXPECT_TRUE(in[up].left_released && !in[up].left_down);
    EXPECT_FALSE(in[up + 1].left_released);
    EXPECT_EQ(in[up + 1].mouse_x, 512.0f);  // the mouse stays where it clicked

    const std::size_t right = first_frame_at(0.5f);
    EXPECT_TRUE(in[right].right_down && in[right].right_pressed);
    // Held from frame 25 to 34 and up again at frame 35.
    const std::size_t right_up = first_frame_at(0.5f + 0.2f);
    EXPECT_TRUE(in[right_up - 1].right_down);
    EXPECT_FALSE(in[right_up].right_down);
    EXPECT_FALSE(in[right_up].left_released);  // only a left button reports its release
    for (const auto& frame : in)
        EXPECT_TRUE(frame.alt);
}

TEST_F(RunTest, LinesAreTypedOneStepAFrameAndPressesWait) {
    options_.after = 0.6f;
    // The last `@` separates the time, so the text itself may contain one.
    const Typed typed = *Typed::from_str("a@b@0.1");
    const Whispered whisper = *Whispered::from_str("friend>hi there@0.1");
    options_.lines = {{typed.text, std::nullopt, typed.at},
                      {whisper.text, whisper.name, whisper.at}};
    options_.presses = {*Press::from_str("shift+F3@0.1"), *Press::from_str("q@0.4")};
    ASSERT_TRUE(run_it());

    std::vector<ScriptInput> got;
    // Keeps just the frames in which something was typed, so the steps can be compared without the
    // idle frames between them.
    for (const ScriptInput& in : game_.inputs) {
        if (!in.keys.empty() || !in.text.empty())
            got.push_back(in);
    }
    const auto keys = [](std::vector<Key> k, bool shift = false) {
        ScriptInput in;
        in.keys = std::move(k);
        in.shift = shift;
        return in;
    };
    const auto text = [](std::string t) {
        ScriptInput in;
        in.text = std::move(t);
        return in;
    };
    const Key enter = Key::named(Key::Kind::Enter), tab = Key::named(Key::Kind::Tab);
    // The plain line takes three steps: open, type, send. The whisper takes seven: open, go to the
    // name field, clear it with ten backspaces, type the name, go back, type the text, send. The
    // two presses come last.
    const std::vector<ScriptInput> want{
        keys({enter}), text("a@b"), keys({enter}),
        keys({enter}), keys({tab}), keys(std::vector<Key>(10, Key::named(Key::Kind::Backspace))),
        text("friend"), keys({tab}), text("hi there"), keys({enter}),
        keys({Key::named(Key::Kind::F3)}, true), keys({Key::letter('Q')})};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ScriptInput g = got[i];
        // The expected inputs leave the mouse at its default, so the copy's position is set to
        // match and only keys, text and modifiers are compared.
        g.mouse_x = g.mouse_y = -100.0f;
        EXPECT_EQ(g, want[i]) << "step " << i;
    }
    // The first line starts at its time and runs over consecutive frames; the whisper follows
    // the moment the first is done, and the press waits for both.
    const std::size_t start = first_frame_at(0.1f);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(!game_.inputs[start + i].keys.empty() || !game_.inputs[start + i].text.empty())
            << i;
    // Asked for at 0.1 s, the key goes out ten frames later, right after the last typing step.
    // Shift is held for that frame alone.
    EXPECT_EQ(game_.inputs[start + 10].keys, std::vector<Key>{Key::named(Key::Kind::F3)});
    EXPECT_TRUE(game_.inputs[start + 10].shift);
    EXPECT_FALSE(game_.inputs[start + 11].shift);
}

TEST(RunClock, RealTimeCountsFromTheStartAndFrameToFrame) {
    using namespace std::chrono;
    steady_clock::time_point now{};
    // The clock reads the time through the reference, so advancing `now` moves it without any
    // waiting.
    RunClock clock(true, [&] { return now; });
    now += milliseconds(5);
    auto tick = clock.begin_frame(0);
    EXPECT_FLOAT_EQ(tick.t, 0.005f);
    EXPECT_FLOAT_EQ(tick.elapsed_ms, 5.0f);
    now += milliseconds(37);
    tick = clock.begin_frame(1);
    // The time since the start is 5 + 37 = 42 ms, while the elapsed time covers only the 37 ms
    // since the previous frame. The frame number plays no part.
    EXPECT_FLOAT_EQ(tick.t, 0.042f);
    EXPECT_FLOAT_EQ(tick.elapsed_ms, 37.0f);
    EXPECT_DOUBLE_EQ(clock.real_seconds(), 0.042);

    RunClock fixed(false, [&] { return now; });
    now += seconds(3);
    // Without real time the three seconds are ignored: the time is the frame number times 0.02 s,
    // and a frame lasts 20 ms.
    tick = fixed.begin_frame(25);
    EXPECT_EQ(tick.t, 25.0f * 0.02f);
    EXPECT_EQ(tick.elapsed_ms, 20.0f);
}

TEST(Screenshot, RunsTheMadeGameOnAWindowlessContext) {
    // The game keeps the context, and with it the GPU layer it draws with.
    struct ContextGame : FakeGame {
        explicit ContextGame(Ctx c) : ctx(std::move(c)) {}
        Ctx ctx;
    };
    testkit::TempDir dir;
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    Options options;
    options.picture = dir / "final.bmp";
    options.after = 0.1f;
    bool silent = false;
    const auto done = headless::screenshot(*data, options, false, [&](Ctx ctx) {
        // Read before the context is moved into the game.
        silent = ctx.sound.silent();
        auto game = std::make_unique<ContextGame>(std::move(ctx));
        // The address is taken from the game's own context, after the move into it and before
        // `game` is given away. Moving the unique_ptr leaves the game in place, so the pointer
        // stays valid.
        gfx::Gfx* gfx = &game->ctx.gfx;
        return std::expected<Made, std::string>(Made{std::move(game), gfx});
    });
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(silent);
    // The point is at the lower left, below the yellow quarter, and shows the final frame's
    // number, 6.
    EXPECT_EQ(red_at(dir / "final.bmp", 5, 590), static_cast<int>(first_frame_at(0.1f)));

    // An error from the maker comes back to the caller unchanged.
    const auto refused = headless::screenshot(*data, options, false, [](Ctx) {
        return std::expected<Made, std::string>(std::unexpected(std::string("no game today")));
    });
    EXPECT_EQ(refused.error(), "no game today");
}
