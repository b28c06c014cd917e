// The program itself, windowless, over the whole sample world with the offline start that
// scripts/run uses: it loads everything without a warning and its picture after 4 s shows the
// map with its figures.

#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/run_program.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The program beside this test program, in the same build folder.
fs::path program() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "vorn-3d";
}

std::optional<testkit::Picture> read_png(const fs::path& file) {
    int w = 0, h = 0, n = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &n, 4),
                                                    stbi_image_free);
    if (!pixels || w <= 0 || h <= 0)
        return std::nullopt;
    testkit::Picture p;
    p.width = static_cast<std::uint32_t>(w);
    p.height = static_cast<std::uint32_t>(h);
    p.rgba.assign(pixels.get(), pixels.get() + std::size_t{p.width} * p.height * 4);
    return p;
}

// What a pixel of the picture shows, by its colour: the sample's grass is green, the shore's and
// the paths' bare ground brown, the town's paving pale tan, the lake blue.
enum class Seen { Grass, Earth, Paving, Water, Clear, Other };

Seen seen(testkit::Rgba c) {
    const int r = c[0], g = c[1], b = c[2];
    if (r == 0 && g == 0 && b == 0)
        return Seen::Clear;
    if (b > r + 50 && b > g + 25)
        return Seen::Water;
    if (g > r + 25 && g > b + 25)
        return Seen::Grass;
    if (r > b + 40 && r >= g && g > b + 15 && r < 150)
        return Seen::Earth;
    if (r > b + 25 && r >= g && r >= 150)
        return Seen::Paving;
    return Seen::Other;
}

// The world view's height in an 1024 × 768 picture: the bottom bar's 48 of 480 points are
// below it.
constexpr std::uint32_t kViewRows = 768 - 77;

struct Outcome {
    testkit::Ended ended;
    std::optional<testkit::Picture> picture;
};

// Runs the program once per set of extra arguments, over one sample folder.
class SampleRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testkit::TempDir>();
        auto written = testkit::write_sample_world(folder_->path());
        ASSERT_TRUE(written) << written.error();
        offline_ = run(testkit::sample_offline_args(), "sample_offline.png");
        // The same start with no dressed players and no monsters: the ground alone.
        bare_ = run({"--offline", testkit::sample_offline_args().at(1)}, "sample_offline_bare.png");
    }
    static void TearDownTestSuite() {
        offline_.reset();
        bare_.reset();
        folder_.reset();
    }

    static std::unique_ptr<Outcome> run(std::vector<std::string> args, const char* picture) {
        // CTest runs each case in a process of its own: each writes its picture into its own
        // folder and keeps a copy to look at.
        const fs::path shot = folder_->path() / picture;
        args.insert(args.begin(), {"--data-dir", folder_->path().string()});
        args.insert(args.end(), {"--after", "4", "--screenshot", shot.string()});
        auto r = std::make_unique<Outcome>();
        r->ended = testkit::run_program(program(), args, folder_->path(),
                                        {"HOME=" + folder_->path().string(), "PATH=/usr/bin:/bin",
                                         "VORN3D_LOG=warn", "SDL_AUDIODRIVER=dummy"});
        r->picture = read_png(shot);
        if (r->picture)
            testkit::keep_picture(shot, picture);
        return r;
    }

    void SetUp() override {
        ASSERT_TRUE(fs::exists(program())) << program();
        ASSERT_EQ(offline_->ended.status, 0) << offline_->ended.err;
        ASSERT_TRUE(offline_->picture) << "no picture written";
        ASSERT_EQ(offline_->picture->width, 1024u);
        ASSERT_EQ(offline_->picture->height, 768u);
    }

    static inline std::unique_ptr<testkit::TempDir> folder_;
    static inline std::unique_ptr<Outcome> offline_, bare_;
};

TEST_F(SampleRun, LoadsTheWholeFolderWithoutAWarning) {
    // At warn level every line is a warning or an error: a texture that did not load, a clip
    // that did not read, a class with no model.
    EXPECT_EQ(offline_->ended.err, "");
    EXPECT_EQ(offline_->ended.out, "");
}

// The start with a server named opens on the login screen, whose figure wears a whole set and
// rides a steed: the sample world has every model it names. No server listens: the screen does
// not connect before a login is sent.
TEST_F(SampleRun, TheLoginStartLoadsWithoutAWarning) {
    const auto login = run({"-s", "127.0.0.1:9"}, "sample_login.png");
    EXPECT_EQ(login->ended.status, 0) << login->ended.err;
    EXPECT_EQ(login->ended.err, "");
    EXPECT_EQ(login->ended.out, "");
    EXPECT_TRUE(login->picture);
}

TEST_F(SampleRun, ShowsGrassBareGroundAndWater) {
    const testkit::Picture& pic = *offline_->picture;
    std::array<std::size_t, 6> count{};
    for (std::uint32_t y = 0; y < kViewRows; ++y)
        for (std::uint32_t x = 0; x < pic.width; ++x)
            ++count[static_cast<std::size_t>(seen(pic.at(x, y)))];
    const std::size_t all = std::size_t{kViewRows} * pic.width;
    // More than one tile colour: the grass above, the shore's bare earth across the middle.
    EXPECT_GT(count[static_cast<std::size_t>(Seen::Grass)], all / 5);
    EXPECT_GT(count[static_cast<std::size_t>(Seen::Earth)], all / 8);
    // The lake at the bottom left.
    EXPECT_GT(count[static_cast<std::size_t>(Seen::Water)], all / 50);
    std::size_t water_left = 0;
    for (std::uint32_t y = kViewRows - 60; y < kViewRows; ++y)
        for (std::uint32_t x = 0; x < 300; ++x)
            water_left += seen(pic.at(x, y)) == Seen::Water;
    EXPECT_GT(water_left, 300u * 60u / 2);
}

TEST_F(SampleRun, LeavesNoHoleInTheGround) {
    // The camera looks down onto the middle of the map, so ground covers the whole view above the
    // bottom bar. Shadows are black
    // too, so the ground alone is probed: below the grass, where the shore and the lake are,
    // with no object standing, the clear colour is a hole in the ground (the drifting leaves'
    // dark edges leave a few such pixels).
    ASSERT_EQ(bare_->ended.status, 0) << bare_->ended.err;
    ASSERT_TRUE(bare_->picture);
    const testkit::Picture& pic = *bare_->picture;
    std::size_t clear = 0;
    for (std::uint32_t y = 300; y < kViewRows; ++y)
        for (std::uint32_t x = 0; x < pic.width; ++x)
            clear += seen(pic.at(x, y)) == Seen::Clear;
    EXPECT_LT(clear, 200u);
}

TEST_F(SampleRun, FiguresStandOverTheGround) {
    ASSERT_EQ(bare_->ended.status, 0) << bare_->ended.err;
    ASSERT_TRUE(bare_->picture);
    const testkit::Picture& with = *offline_->picture;
    const testkit::Picture& ground = *bare_->picture;
    // Pixels where the figures, their shadows and their effects cover the ground, by halves of
    // the view's width: the players and monsters stand spread across it.
    std::array<std::size_t, 2> covered{};
    for (std::uint32_t y = 0; y < kViewRows; ++y)
        for (std::uint32_t x = 0; x < with.width; ++x) {
            const auto a = with.at(x, y), b = ground.at(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60)
                ++covered[x * 2 / with.width];
        }
    for (std::size_t half = 0; half < covered.size(); ++half)
        EXPECT_GT(covered[half], 4000u) << "half " << half;
    // Figures are not the ground's colours: the knight's blue armour and the grey guard's set.
    std::size_t figure = 0;
    for (std::uint32_t y = 0; y < kViewRows; ++y)
        for (std::uint32_t x = 0; x < with.width; ++x)
            if (seen(with.at(x, y)) == Seen::Other && seen(ground.at(x, y)) != Seen::Other)
                ++figure;
    EXPECT_GT(figure, 5000u);
}

TEST_F(SampleRun, DrawsTheBottomBar) {
    // The bar fills the bottom 48 of 480 points: none of it is left at the clear colour.
    const testkit::Picture& pic = *offline_->picture;
    std::size_t clear = 0;
    for (std::uint32_t y = kViewRows + 2; y < pic.height; ++y)
        for (std::uint32_t x = 0; x < pic.width; ++x)
            clear += seen(pic.at(x, y)) == Seen::Clear;
    EXPECT_LT(clear, std::size_t{pic.width} * (pic.height - kViewRows) / 10);
}

}  // namespace
