// The event maps' objects in the program's own offline run, windowless: the sample world with a
// Vesper Spire map (a gate on the cells it blocks, an object that shows once it is gone) and a
// Riven Crag map (a pillar and two objects of the outer ring, one of the middle ring), played
// through their castle steps by the game object frame by frame. The gate swings and falls and
// frees its cells; the outer ring shakes, sinks and is gone while the middle ring shows. The
// weather of two maps: on map 9 the storm's objects in view start the rain loop, and on the
// sample world's map 34 the objects drawn bring the smoke drifting over the view.
// Pictures: build/pictures/event_gate_*.png, event_ring_*.png and map34_smoke*.png.

#include "app/game.hpp"

#include "scenes/world/audio.hpp"
#include "scenes/world/scene.hpp"
#include "terrain/terrain.hpp"
#include "view/pick.hpp"

#include <testkit/map_writer.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorn_3d;
namespace fs = std::filesystem;
using scenes::world::castle::CastleStep;

constexpr std::uint8_t GATE_MAP = 11, CRAG_MAP = 18, STORM_MAP = 9, SMOKE_MAP = 34;
// Map 9's few objects stand north of this cell; the map's far corner sees none of them.
constexpr int STORM_X = 60, STORM_Y = 60;
constexpr std::uint32_t GATE = 36, SHOWN_AFTER = 9;
constexpr std::uint32_t PILLAR = 3, OUTER = 4, MIDDLE = 30;
constexpr std::uint8_t GROUND = 20;        // the height byte: 30 units on these maps
constexpr float GROUND_Z = 1.5f * GROUND;  // the loader's height scale

constexpr testkit::Rgba MAGENTA{220, 40, 200, 255}, CYAN{40, 220, 220, 255};
constexpr testkit::Rgba ORANGE{235, 130, 30, 255}, BLUE{40, 70, 235, 255};
// The ostreva map and its floating object, beside the hero's cell.
constexpr std::uint8_t WATER_MAP = 24;
constexpr std::uint32_t FLOATING = 15;
constexpr std::uint8_t HERO_X = 40, HERO_Y = 40;
constexpr glm::vec3 FLOAT_AT{HERO_X * 100.0f + 80.0f, HERO_Y * 100.0f + 70.0f, 180.0f};

// A box model of `bones` bones in one colour, `name` its texture.
std::vector<std::uint8_t> box_model(const std::string& texture, glm::vec3 lo, glm::vec3 hi,
                                    std::size_t bones = 1) {
    testkit::ModelBuilder b("Box");
    b.bone(-1);
    for (std::size_t i = 1; i < bones; ++i)
        b.bone(0);
    b.action(1);
    b.box(b.mesh(texture, 0), lo, hi);
    return b.file();
}

void colour(const fs::path& file, testkit::Rgba rgba) {
    testkit::write_file(file, testkit::ozj_file(8, 8, testkit::solid_rgba(8, 8, rgba)));
}

// A flat map of grey-green grass at GROUND, with `blocked` cells carrying bit 8.
void write_ground(const fs::path& root, std::uint8_t map, std::function<bool(int, int)> blocked) {
    testkit::MapFolder m;
    m.map = map;
    std::fill(m.heights.begin(), m.heights.end(), GROUND);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (blocked(x, y))
                m.attributes[static_cast<std::size_t>(y * 256 + x)] = 8;
    m.tiles["TileGrass01.jpg"] = {96, 116, 96, 255};
    auto written = testkit::write_map_folder(root, m, terrain::default_scramble());
    ASSERT_TRUE(written) << written.error();
}

testkit::ObjectRecord at_cell(std::uint16_t kind, int x, int y) {
    return {kind, {x * 100.0f + 50.0f, y * 100.0f + 50.0f, GROUND_Z}, {0.0f, 0.0f, 0.0f}, 1.0f};
}

bool gate_cell(int x, int y) { return x >= 13 && x <= 15 && y >= 70 && y <= 75; }

class EventObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testkit::TempDir>();
        const fs::path root = folder_->path();
        auto written = testkit::write_sample_world(root);
        ASSERT_TRUE(written) << written.error();
        // Vesper Spire: the gate (a wall across the way, 300 wide and 320 high) on its cells,
        // and after it in the list the object that shows once the gate is gone.
        write_ground(root, GATE_MAP, gate_cell);
        colour(root / "Object12" / "gate.ozj", MAGENTA);
        colour(root / "Object12" / "after.ozj", CYAN);
        testkit::write_file(root / "Object12" / "Object37.bmd",
                            box_model("gate.jpg", {-150, -15, 0}, {150, 15, 320}));
        testkit::write_file(root / "Object12" / "Object10.bmd",
                            box_model("after.jpg", {-60, -60, 0}, {60, 60, 160}));
        testkit::write_file(root / "World12" / "EncTerrain12.obj",
                            testkit::object_list_file({at_cell(GATE, 14, 72),
                                                       at_cell(SHOWN_AFTER, 17, 70)},
                                                      terrain::default_scramble()));
        // Riven Crag: a pillar and two blocks of the outer ring, a block of the middle ring.
        write_ground(root, CRAG_MAP, [](int, int) { return false; });
        colour(root / "Object19" / "outer.ozj", ORANGE);
        colour(root / "Object19" / "middle.ozj", BLUE);
        testkit::write_file(root / "Object19" / "Object04.bmd",
                            box_model("outer.jpg", {-30, -30, 0}, {30, 30, 260}, 2));
        testkit::write_file(root / "Object19" / "Object05.bmd",
                            box_model("outer.jpg", {-70, -70, 0}, {70, 70, 150}));
        testkit::write_file(root / "Object19" / "Object31.bmd",
                            box_model("middle.jpg", {-70, -70, 0}, {70, 70, 150}));
        testkit::write_file(root / "World19" / "EncTerrain19.obj",
                            testkit::object_list_file({at_cell(PILLAR, 34, 86),
                                                       at_cell(OUTER, 30, 89),
                                                       at_cell(OUTER, 37, 90),
                                                       at_cell(MIDDLE, 33, 93)},
                                                      terrain::default_scramble()));
        // An ostreva map with a floating box 30 and 20 units from the hero's spot.
        write_ground(root, WATER_MAP, [](int, int) { return false; });
        testkit::write_file(root / "Object25" / "Object16.bmd",
                            box_model("middle.jpg", {-40, -40, 0}, {40, 40, 40}));
        colour(root / "Object25" / "middle.ozj", BLUE);
        testkit::write_file(
            root / "World25" / "EncTerrain25.obj",
            testkit::object_list_file({{FLOATING, FLOAT_AT, {0.0f, 0.0f, 0.0f}, 1.0f}},
                                      terrain::default_scramble()));
        write_storm(root);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // Map 9: flat ground and three objects of a kind without a model (drawn as nothing, yet
    // seen and ticked).
    static void write_storm(const fs::path& root) {
        write_ground(root, STORM_MAP, [](int, int) { return false; });
        std::vector<testkit::ObjectRecord> storm;
        for (const int dx : {-2, 0, 2})
            storm.push_back(at_cell(1, STORM_X + dx, STORM_Y + 3));
        testkit::write_file(root / "World10" / "EncTerrain10.obj",
                            testkit::object_list_file(storm, terrain::default_scramble()));
    }
    // A one-colour texture of 4 × 4 texels.
    gfx::TexId solid(testkit::Rgba colour) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 16; ++i)
            px.insert(px.end(), colour.begin(), colour.end());
        return game->ctx.gfx.create_texture(4, 4, 4, 4, px, false, gfx::Filter::Nearest,
                                            gfx::Wrap::Repeat);
    }

    // The program offline on `map`, looking at cell (x, y), with its castle steps.
    void start(std::uint8_t map, float x, float y,
               std::vector<std::pair<const char*, float>> steps) {
        auto data = data::DataDir::open(folder_->path());
        ASSERT_TRUE(data) << data.error();
        auto ctx = gfx::headless_ctx(*data);
        ASSERT_TRUE(ctx) << "no windowless GL context: " << ctx.error();
        run_options::RunOptions o;
        o.windowed = false;
        o.offline = scenario::MapPoint{map, x, y};
        for (const auto& [name, seconds] : steps) {
            auto step = CastleStep::from_str(name);
            ASSERT_TRUE(step) << step.error();
            o.castle.push_back({*step, seconds});
        }
        app::Deps deps;
        deps.kept = kept::Kept::in_memory();
        game.reset();
        game = std::make_unique<app::Game>(std::move(*ctx), std::move(o), std::move(deps));
        ASSERT_TRUE(game->world());
    }
    // One frame of one tick.
    void step() {
        frame = testkit::blank_frame(640, 480);
        game->frame(input::Input{}, frame, 40.0f);
        clock += 40.0f;
    }
    // Frames until `done` holds, at most 200 of them.
    void until(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            step();
        ASSERT_TRUE(done());
    }
    scenes::world::WorldScene& world() { return *game->world(); }
    static const fs::path& folder() { return folder_->path(); }
    objects::Object& first(std::uint32_t kind) {
        for (auto& o : world().objects.objects)
            if (o.kind == kind)
                return o;
        ADD_FAILURE() << "no object of kind " << kind;
        return world().objects.objects.front();
    }
    testkit::Picture picture(const std::string& name) {
        auto pic = testkit::render_png(game->ctx.gfx, frame, testkit::pictures_dir() / name);
        EXPECT_TRUE(pic) << pic.error();
        return pic ? *pic : testkit::Picture{};
    }
    // Pixels of the 3D view above the event bar's clock near `colour`.
    static int count(const testkit::Picture& pic, testkit::Rgba colour) {
        return testkit::count_pixels(pic, 0, 640, 0, 340, [&](testkit::Rgba c) {
            return std::abs(c[0] - colour[0]) + std::abs(c[1] - colour[1]) +
                       std::abs(c[2] - colour[2]) < 120 &&
                   c[0] + c[1] + c[2] > 120;
        });
    }

    static inline std::unique_ptr<testkit::TempDir> folder_;
    std::unique_ptr<app::Game> game;
    gfx::Frame frame;
    float clock = 0.0f;
};

TEST_F(EventObjects, TheSwingStepOpensTheVesperSpireGate) {
    start(GATE_MAP, 15.0f, 71.0f, {{"start", 0.2f}, {"swing", 1.0f}});
    auto& objects = world().objects;
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(objects.event_map, -1);  // nothing started yet
    const auto closed = picture("event_gate_closed.png");
    EXPECT_GT(count(closed, MAGENTA), 1500);
    EXPECT_EQ(count(closed, CYAN), 0);  // kinds 9 and 10 wait for the gate to go
    EXPECT_EQ(first(SHOWN_AFTER).hidden_mesh, -2);

    // The step's frame starts the event; each tick after it swings the gate.
    until([&] { return objects.event_map >= 0; });
    EXPECT_EQ(objects.event_map, GATE_MAP);
    EXPECT_EQ(objects.event_kind, 36);
    EXPECT_EQ(objects.event_countdown, 20);
    std::vector<float> angles;
    for (int i = 0; i < 4; ++i) {
        step();
        angles.push_back(first(GATE).angles.x);
    }
    EXPECT_EQ(angles, (std::vector<float>{36.0f, 38.5f, 42.5f, 48.0f}));
    const auto swinging = picture("event_gate_swinging.png");
    // The gate is still drawn, but not where it stood.
    int moved = 0;
    for (std::uint32_t y = 0; y < 432; ++y)
        for (std::uint32_t x = 0; x < 640; ++x) {
            const auto a = closed.at(x, y), b = swinging.at(x, y);
            moved += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90;
        }
    EXPECT_GT(count(swinging, MAGENTA), 500);
    EXPECT_GT(moved, 500);

    // At the end the gate is gone, its cells are free and the objects behind it show.
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(first(GATE).hidden_mesh, -2);
    EXPECT_EQ(first(GATE).angles.x, 90.0f);
    EXPECT_EQ(first(SHOWN_AFTER).state, 4);
    EXPECT_EQ(objects.event_map, -1);
    const auto& cells = world().terrain->attributes;
    for (int y = 70; y <= 75; ++y)
        for (int x = 13; x <= 15; ++x)
            EXPECT_EQ(cells[static_cast<std::size_t>(y * 256 + x)] & 8, 0) << x << "," << y;
    const auto open = picture("event_gate_open.png");
    EXPECT_EQ(count(open, MAGENTA), 0);
    EXPECT_GT(count(open, CYAN), 300);
}

TEST_F(EventObjects, TheFallStepSinksTheRivenCragOuterRing) {
    start(CRAG_MAP, 33.0f, 89.0f,
          {{"chaos-start", 1.0f}, {"chaos-arm1", 1.4f}, {"chaos-fall1", 2.0f}});
    auto& objects = world().objects;
    // The load's pillar burst is spent long before the run begins; its begin brings another
    // at once.
    for (int i = 0; i < 15; ++i)
        step();
    EXPECT_FALSE(objects.burst_now);
    EXPECT_EQ(first(PILLAR).state, 0);
    until([&] { return objects.burst_now; });
    step();
    EXPECT_FALSE(objects.burst_now);
    EXPECT_EQ(first(PILLAR).state, 1);
    EXPECT_EQ(first(PILLAR).timer, 9u);  // set to 10 by the tick, its first flash drawn
    // The bar on the outer ring brings the wall stage to it.
    until([&] { return objects.stage == 0; });
    EXPECT_EQ(objects.break_level, 0);
    const auto standing = picture("event_ring_standing.png");
    const int outer_standing = count(standing, ORANGE);
    EXPECT_GT(outer_standing, 1500);
    EXPECT_EQ(count(standing, BLUE), 0);  // the middle ring waits under the floor

    // The fall: the ring shakes for 11 ticks, then sinks from where it stands.
    until([&] { return objects.stage == 1; });
    EXPECT_EQ(objects.event_map, CRAG_MAP);
    EXPECT_EQ(objects.event_countdown, 40);
    for (int i = 0; i < 11; ++i) {
        step();
        EXPECT_EQ(first(OUTER).position.z, GROUND_Z) << i;
    }
    // The pillar sinks first in list order, so the block's first step is the speed once raised.
    step();
    float lowest = first(OUTER).position.z;
    EXPECT_FLOAT_EQ(lowest, GROUND_Z - 1.4f);
    for (int i = 0; i < 11; ++i) {
        step();
        EXPECT_LT(first(OUTER).position.z, lowest);
        lowest = first(OUTER).position.z;
    }
    const auto sinking = picture("event_ring_sinking.png");
    const int outer_sinking = count(sinking, ORANGE);
    EXPECT_LT(outer_sinking, outer_standing * 3 / 4);
    EXPECT_GT(outer_sinking, 100);
    EXPECT_GT(count(sinking, BLUE), 500);  // shown from the first sinking stage on

    // Sunk: the ring is gone, the stage moves on and the record is idle again.
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(objects.stage, 2);
    EXPECT_EQ(objects.event_map, -1);
    EXPECT_EQ(first(OUTER).hidden_mesh, -2);
    const auto sunk = picture("event_ring_sunk.png");
    EXPECT_EQ(count(sunk, ORANGE), 0);
    EXPECT_GT(count(sunk, BLUE), 500);
}

TEST_F(EventObjects, TheHerosBlowPushesAFloatingObjectOnTheWater) {
    auto data = data::DataDir::open(folder());
    ASSERT_TRUE(data) << data.error();
    auto ctx = gfx::headless_ctx(*data);
    ASSERT_TRUE(ctx) << "no windowless GL context: " << ctx.error();
    // The drawing pass hands the objects the hero's spot with its action: standing (action 0)
    // leaves the box, an attack (actions 13 to 33) pushes it away from the hero.
    const auto moved_by = [&](std::uint32_t action) {
        scenes::world::WorldScene s(*ctx, WATER_MAP);
        s.hero.emplace(0, HERO_X, HERO_Y, 4, WATER_MAP, s.terrain ? &*s.terrain : nullptr);
        s.focus = s.hero->walker.position;
        s.hero->anim.action = action;
        const glm::vec3 hero = s.hero->walker.position;
        s.frame_ticks = 1;
        gfx::Frame f = testkit::blank_frame(640, 480);
        s.draw_pass(f, 1000.0f);
        for (const auto& o : s.objects.objects)
            if (o.kind == FLOATING)
                return std::pair{glm::vec2(o.position) - glm::vec2(FLOAT_AT),
                                 glm::vec2(FLOAT_AT) - glm::vec2(hero)};
        ADD_FAILURE() << "no floating object";
        return std::pair{glm::vec2(0.0f), glm::vec2(0.0f)};
    };
    EXPECT_EQ(moved_by(0).first, glm::vec2(0.0f));
    EXPECT_EQ(moved_by(40).first, glm::vec2(0.0f));
    const auto [moved, away] = moved_by(20);
    // The push is 0.6 of the distance, eased by 0.6 in its first tick.
    EXPECT_NEAR(moved.x, away.x * 0.6f * 0.6f, 0.01f);
    EXPECT_NEAR(moved.y, away.y * 0.6f * 0.6f, 0.01f);
    EXPECT_GT(moved.x, 5.0f);
    ctx->end_scene();
}

// The ostreva boss calls need the hero's level: offline none was reported, so a hero
// standing in the boss's area hears none, while a hero whose level the session gave does.
TEST_F(EventObjects, BossCallsWaitForTheHerosReportedLevel) {
    auto data = data::DataDir::open(folder());
    ASSERT_TRUE(data) << data.error();
    auto ctx = gfx::headless_ctx(*data);
    ASSERT_TRUE(ctx) << "no windowless GL context: " << ctx.error();
    const auto calls = [&](bool reported) {
        scenes::world::WorldScene s(*ctx, WATER_MAP);
        s.hero.emplace(0, 30, 50, 4, WATER_MAP, s.terrain ? &*s.terrain : nullptr);
        s.focus = s.hero->walker.position;
        if (reported) {
            auto snap =
                vorn_client::client::Snapshot::empty(vorn_client::client::ClientState::InWorld{});
            snap.me.emplace();
            s.last_snapshot = std::move(snap);  // level 0: below the entry ranges
        }
        int heard = 0;
        for (int t = 0; t < 120; ++t) {
            gfx::Frame f = testkit::blank_frame(640, 480);
            s.frame_ticks = 1;
            s.draw_pass(f, 40.0f * static_cast<float>(t));
            s.tick(40.0f * static_cast<float>(t));
            s.gather_sounds(false);
            heard +=
                static_cast<int>(std::count_if(s.pending_sounds.begin(), s.pending_sounds.end(),
                                               [](auto id) { return id == 473 || id == 474; }));
            s.pending_sounds.clear();
        }
        return heard;
    };
    EXPECT_EQ(calls(false), 0);
    EXPECT_GT(calls(true), 0);
    ctx->end_scene();
}

TEST_F(EventObjects, OnMap9TheRainLoopsOnceTheStormsObjectsAreInView) {
    struct Case {
        float x, y;
        bool rains;
    };
    for (const Case c : {Case{float{STORM_X}, float{STORM_Y}, true}, Case{240.0f, 240.0f, false}}) {
        start(STORM_MAP, c.x, c.y, {});
        for (int i = 0; i < 6; ++i)
            step();
        const auto* rain = game->ctx.sound.voice(scenes::world::audio::RAIN);
        EXPECT_EQ(rain != nullptr, c.rains) << c.x;
        if (rain) {
            EXPECT_FALSE(rain->until) << "the rain loops";
        }
        EXPECT_FALSE(world().objects.storm_active) << "the sound pass takes the storm";
    }
}

TEST_F(EventObjects, OnMap34TheSmokeDriftsOverTheViewWhileItsObjectsAreDrawn) {
    start(SMOKE_MAP, 127.0f, 112.0f, {});
    auto& objects = world().objects;
    // The map's two smoke pictures of the sample world.
    ASSERT_TRUE(objects.smoke_textures);
    EXPECT_TRUE(objects.smoke_textures->glow);
    EXPECT_TRUE(objects.smoke_textures->shade);
    for (int i = 0; i < 8; ++i)
        step();
    picture("map34_smoke.png");
    EXPECT_EQ(objects.smoke_step, 0) << "each frame takes the step";
    // A white veil darkened to (0.4, 0.4, 0.45), with a red glow added over it, covers the view
    // wherever the interface leaves it showing.
    objects.smoke_textures =
        objects::Objects::ScreenOverlay{solid({250, 0, 0, 255}), solid({255, 255, 255, 255})};
    const std::pair<std::uint32_t, std::uint32_t> probes[] = {{100, 100}, {320, 200}, {540, 300}};
    step();
    const testkit::Picture veiled = picture("map34_smoke_veil.png");
    for (const auto& [x, y] : probes)
        EXPECT_TRUE(testkit::pixel_near(veiled, x, y, {202, 102, 115, 255}, 3)) << x << "," << y;
    // With none of the map's objects left to draw, the next frame shows the world unveiled.
    objects.objects.clear();
    step();
    const testkit::Picture clear = picture("map34_smoke_gone.png");
    for (const auto& [x, y] : probes)
        EXPECT_FALSE(testkit::pixel_near(clear, x, y, {202, 102, 115, 255}, 20)) << x << "," << y;
}

}  // namespace
