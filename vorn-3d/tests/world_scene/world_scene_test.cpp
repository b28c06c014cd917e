// The world scene's pure rules: the camera and its zoom rows, the culling trapezoid and the
// actor test, the pick boxes, the cursor table, the ambience and music tables and the press
// filter.

#include "scenes/world/audio.hpp"
#include "scenes/world/cursor.hpp"
#include "scenes/world/press.hpp"
#include "scenes/world/view.hpp"

#include "testkit/manual_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace vorn_3d::scenes::world;
using vorn_3d::input::FrameInput;

// ------------------------------------------------------------------ camera

TEST(WorldCamera, DefaultStandsBehindAndAboveTheFocus) {
    // The eye keeps 1000 units from the focus over the ground, in a direction 45 degrees off both
    // axes. That gives 1000 · 0.70710677 = 707.10677 on x and on y, the latter negative, and the
    // eye stands 850 above the focus.
    view::CameraState s;
    s.focus = {5000.0f, 6000.0f, 100.0f};
    const auto c = view::scene_camera(s);
    EXPECT_NEAR(c.x, 5000.0f + 707.10677f, 1e-3f);
    EXPECT_NEAR(c.y, 6000.0f - 707.10677f, 1e-3f);
    EXPECT_NEAR(c.z, 100.0f + 850.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c.angle_x, -48.5f);
    EXPECT_FLOAT_EQ(c.angle_y, 0.0f);
    EXPECT_FLOAT_EQ(c.angle_z, -45.0f);
    EXPECT_FLOAT_EQ(c.fov, 35.0f);
    EXPECT_FLOAT_EQ(c.distance, 2000.0f);
}

TEST(WorldCamera, ViewDistanceByZoomRowAndItsExceptions) {
    struct Row {
        std::uint8_t map;
        float goal;
        glm::vec3 focus;
        float want;
    };
    const glm::vec3 plain{5000.0f, 5000.0f, 0.0f};
    const glm::vec3 keep{17000.0f, 20000.0f, 0.0f};  // the far-seeing rectangle
    // The goal picks the zoom row and the row's upper bound belongs to it: 1300 still gives 2950,
    // 1301 already gives 3200, and 5000 gives no more than that. Maps 30 and 39 replace the first
    // row's 2000 by 2500 and 2300. Standing in the rectangle gives 3000 on map 30 and also on map
    // 7, where goal 1300 would otherwise suggest 2950.
    const Row rows[] = {
        {0, 1000, plain, 2000}, {0, 1100, plain, 2500}, {0, 1200, plain, 2600},
        {0, 1300, plain, 2950}, {0, 1301, plain, 3200}, {0, 5000, plain, 3200},
        {30, 1000, plain, 2500}, {30, 1000, keep, 3000}, {7, 1300, keep, 3000},
        {39, 1000, plain, 2300}, {39, 1100, plain, 2500},
    };
    for (const Row& r : rows) {
        view::CameraState s;
        s.map = r.map;
        s.distance_goal = r.goal;
        s.focus = r.focus;
        // The map is a std::uint8_t, which a stream prints as a character, so it is cast to int to
        // be readable in the message.
        EXPECT_FLOAT_EQ(view::scene_camera(s).distance, r.want) << "map " << int(r.map) << " goal "
                                                               << r.goal;
    }
}

TEST(WorldCamera, Map30StandsAt1100AndTheTurnedFreeCameraSeesFarther) {
    // The distance of 500 is set on purpose to show that map 30 ignores it for the height: the eye
    // stands at 1100 − 150 = 950, higher than the default 850.
    view::CameraState s;
    s.map = 30;
    s.distance = 500.0f;
    EXPECT_NEAR(view::scene_camera(s).z, 1100.0f - 150.0f, 1e-3f);

    // The yaw alone must not widen the view. The same state is therefore measured twice with
    // nothing but the free flag changed between the calls, and the distance goes from 2000 to
    // 4000.
    view::CameraState t;
    t.yaw = 90.0f;
    EXPECT_FLOAT_EQ(view::scene_camera(t).distance, 2000.0f);  // not free: no widening
    t.free_camera = true;
    const auto c = view::scene_camera(t);
    EXPECT_FLOAT_EQ(c.distance, 4000.0f);
    // The yaw is taken off the default heading: −45 − 90 = −135.
    EXPECT_FLOAT_EQ(c.angle_z, -135.0f);
    // A quarter turn puts the eye at (+d·k, +d·k) from the focus.
    EXPECT_NEAR(c.x, 707.10677f, 1e-2f);
    EXPECT_NEAR(c.y, 707.10677f, 1e-2f);
}

TEST(WorldCamera, PitchKeepsTheDistanceAndShakeTiltsIt) {
    // The focus stays at its default, the origin, so the camera's position is also its offset from
    // the focus and its length can be compared with r directly.
    view::CameraState s;
    s.pitch = 30.0f;
    s.shake = 2.0f;
    const auto c = view::scene_camera(s);
    // A pitch moves the eye along a sphere around the focus instead of changing its distance. The
    // radius is the default one, √(1000² + 850²) ≈ 1312.4, and at 30 degrees the height is half of
    // it, about 656.2.
    const float r = std::sqrt(1000.0f * 1000.0f + 850.0f * 850.0f);
    EXPECT_NEAR(std::hypot(c.x, c.y, c.z), r, 1e-2f);
    EXPECT_NEAR(c.z, r * 0.5f, 1e-2f);
    // The default elevation, atan(850 / 1000) ≈ 40.4 degrees, belongs to the default tilt of
    // −48.5. The tilt shifts by the difference between pitch and elevation and the shake is added
    // in degrees: 30 − 40.4 − 48.5 + 2 ≈ −56.9.
    const float a = std::atan2(850.0f, 1000.0f) * 57.29578f;
    EXPECT_NEAR(c.angle_x, 30.0f - a - 48.5f + 2.0f, 1e-3f);
}

TEST(WorldCamera, ViewWidthBesideTheOpenPanels) {
    using view::WindowFlags;
    // One side panel takes 190 of the 640 units: 640 − 190 = 450, and two of them leave 640 − 380
    // = 260.
    EXPECT_EQ(view::view_width({}), 640.0f);
    EXPECT_EQ(view::view_width({.party = true}), 450.0f);
    EXPECT_EQ(view::view_width({.npc_panel2 = true}), 450.0f);
    EXPECT_EQ(view::view_width({.character = true}), 450.0f);
    EXPECT_EQ(view::view_width({.inventory = true}), 450.0f);
    EXPECT_EQ(view::view_width({.character = true, .inventory = true}), 260.0f);
    EXPECT_EQ(view::view_width({.inventory = true, .npc_panel = true}), 260.0f);
    // Two open windows do not always cost two widths: the character window beside the NPC panel
    // leaves 450, while the inventory beside the same panel leaves 260.
    EXPECT_EQ(view::view_width({.character = true, .npc_panel = true}), 450.0f);
}

// ------------------------------------------------------------------ culling

TEST(WorldFrustum, TrapezoidOfRowAAndTheActorTolerance) {
    view::CameraState s;
    s.focus = {10000.0f, 10000.0f, 0.0f};
    const auto cam = view::scene_camera(s);
    const auto f = view::scene_frustum(s, cam, 640.0f, {640.0f, 480.0f});
    ASSERT_TRUE(f.clip);
    // k is the sine and cosine of 45 degrees. The camera looks along (−k, +k), so its left is (−k,
    // −k), and the signs of the terms below follow from these two directions.
    constexpr float k = 0.70710677f;
    // Far-left: 0.53·2400 ahead, 1190 to the left (factor 1), in cells.
    EXPECT_NEAR(f.quad_x[0], (10000.0f - 0.53f * 2400 * k - 1190 * k) / 100, 1e-3f);
    EXPECT_NEAR(f.quad_y[0], (10000.0f + 0.53f * 2400 * k - 1190 * k) / 100, 1e-3f);
    // Corner 2 is the near right one: 0.28 · 2400 = 672 units behind the focus and 540 to the
    // right, which comes to about (108.57, 99.07) in cells.
    EXPECT_NEAR(f.quad_x[2], (10000.0f + 0.28f * 2400 * k + 540 * k) / 100, 1e-3f);
    EXPECT_NEAR(f.quad_y[2], (10000.0f - 0.28f * 2400 * k + 540 * k) / 100, 1e-3f);
    EXPECT_TRUE(view::actor_inside(f, 10000.0f, 10000.0f));
    // Far behind the camera is outside; a point just past the near edge is inside by the
    // tolerance of 20.
    EXPECT_FALSE(view::actor_inside(f, 14000.0f, 6000.0f));
    // This point lies on the view axis. It starts on the near edge, 672 units behind the focus,
    // and goes 2 further on both axes, about 2.8 units outside the quad.
    const float nx = 10000.0f + 0.28f * 2400 * k + 2.0f;
    const float ny = 10000.0f - 0.28f * 2400 * k - 2.0f;
    EXPECT_TRUE(view::actor_inside(f, nx, ny));
}

TEST(WorldFrustum, YawTurnsTheCornersAboutTheFocus) {
    view::CameraState s;
    s.focus = {10000.0f, 10000.0f, 0.0f};
    s.yaw = 180.0f;
    const auto f = view::scene_frustum(s, view::scene_camera(s), 640.0f, {640.0f, 480.0f});
    // The copy differs in nothing but the yaw, and each state gets its own camera because the
    // camera turns with the yaw as well.
    view::CameraState u = s;
    u.yaw = 0.0f;
    const auto g = view::scene_frustum(u, view::scene_camera(u), 640.0f, {640.0f, 480.0f});
    for (int i = 0; i < 4; ++i) {
        // Half a turn mirrors a point through the focus, which is cell 100 on both axes, so both
        // offsets change sign: a corner at x 82.59 moves to 117.41.
        EXPECT_NEAR(f.quad_x[i] - 100.0f, -(g.quad_x[i] - 100.0f), 1e-3f);
        EXPECT_NEAR(f.quad_y[i] - 100.0f, -(g.quad_y[i] - 100.0f), 1e-3f);
    }
}

TEST(WorldFrustum, TheTurnedFreeCameraSeesABandAboveTheHeroWithAMargin) {
    view::CameraState s;
    s.focus = {10000.0f, 10000.0f, 200.0f};
    s.free_camera = true;
    s.yaw = 90.0f;
    const auto cam = view::scene_camera(s);
    const auto f = view::scene_frustum(s, cam, 640.0f, {640.0f, 480.0f});
    ASSERT_TRUE(f.clip);
    // The ground alone, from the hero's height down, without a margin.
    const auto ground = vorn_3d::terrain::Frustum2D::seen_by(
        cam, view::view_aspect(640.0f, {640.0f, 480.0f}), 200.0f, -300.0f, 200.0f, 0.0f);
    // Corners 0 and 1 are the two ends of the far edge, so their distance is its width in cells.
    const auto far_width = [](const vorn_3d::terrain::Frustum2D& q) {
        return glm::distance(glm::vec2(q.quad_x[0], q.quad_y[0]),
                             glm::vec2(q.quad_x[1], q.quad_y[1]));
    };
    // The margin must widen the far edge by at least 6 cells, or 600 units; the 1e-3 only allows
    // for rounding.
    EXPECT_GE(far_width(f), far_width(ground) + 6.0f - 1e-3f);
    EXPECT_TRUE(view::actor_inside(f, s.focus.x, s.focus.y));
    // A point 150 units past the ground quad's far-left corner, outward, is still in view.
    const glm::vec2 corner(ground.quad_x[0], ground.quad_y[0]);
    // The quad's corners are in cells of 100 units while the focus is in units, hence the
    // division. The 1.5 added below is in cells too, 150 units.
    const glm::vec2 centre(s.focus.x / 100.0f, s.focus.y / 100.0f);
    const glm::vec2 out = corner + glm::normalize(corner - centre) * 1.5f;
    // The point has to be outside the bare ground quad first, or the next check would show nothing
    // about the margin. Both use a tolerance of 0, so the actor tolerance cannot let the point in.
    EXPECT_FALSE(ground.inside(out.x, out.y, 0.0f));
    EXPECT_TRUE(f.inside(out.x, out.y, 0.0f));
}

TEST(WorldFrustum, PickBoxesByModel) {
    // Width and depth are taken as high minus low, so these two checks hold wherever the box is
    // centred on the model; the height is read from the top face alone.
    const auto b463 = view::monster_box(463);
    EXPECT_EQ(b463.high.x - b463.low.x, 180.0f);
    EXPECT_EQ(b463.high.y - b463.low.y, 100.0f);
    EXPECT_EQ(b463.high.z, 200.0f);
    EXPECT_EQ(view::monster_box(405).high.z, 80.0f);
    EXPECT_EQ(view::monster_box(626).high.x, 40.0f);
    EXPECT_EQ(view::monster_box(1).high.z, 150.0f);
}

// ------------------------------------------------------------------ cursor

TEST(WorldCursor, FirstRuleThatApplies) {
    using cursor::Facts;
    const select::Target monster{select::MONSTER, 5};
    struct Row {
        const char* what;
        Facts facts;
        std::uint8_t want;
    };
    // A row sets the facts it is about and leaves the others at their defaults. The same monster
    // of class 3 shows how the rules rank: it gives ATTACK alone, GET when an item is pointed at
    // too, ARROW with the hero in the safe zone, and PUSH there once the left button is held. A
    // pointed monster without a class gives the plain arrow.
    const Row rows[] = {
        {"nothing", {}, cursor::ARROW},
        {"item beats pointed", {.item_pointed = true, .pointed = monster, .pointed_class = 3},
         cursor::GET},
        {"npc", {.npc_pointed = true}, cursor::TALK},
        {"lean on map 0", {.seat_kind = 133, .map = 0}, cursor::LEAN},
        {"sit on map 0", {.seat_kind = 1, .map = 0}, cursor::SIT},
        {"lean kind elsewhere sits", {.seat_kind = 133, .map = 5}, cursor::SIT},
        {"map 3 lean", {.seat_kind = 38, .map = 3}, cursor::LEAN},
        {"monster", {.pointed = monster, .pointed_class = 3}, cursor::ATTACK},
        {"monster gone", {.pointed = monster}, cursor::ARROW},
        {"trap", {.pointed = monster, .pointed_class = 105}, cursor::ARROW},
        {"npc class", {.pointed = monster, .pointed_class = 230}, cursor::ARROW},
        {"player", {.pointed = select::Target{select::PLAYER, 5}}, cursor::ARROW},
        {"safe zone, monster", {.hero_in_safe_zone = true, .pointed = monster,
                                .pointed_class = 3}, cursor::ARROW},
        {"safe zone, monster, held", {.hero_in_safe_zone = true, .pointed = monster,
                                      .pointed_class = 3, .left_held = true}, cursor::PUSH},
        {"held, blocked", {.left_held = true, .walk_blocked = true}, cursor::DONT_MOVE},
        {"repair", {.repair_mode = 1, .left_held = true}, cursor::REPAIR},
        {"repairing", {.repair_mode = 2}, cursor::REPAIR_SWINGING},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cursor::kind(r.facts), r.want) << r.what;
}

// ------------------------------------------------------------------ ambience and music

TEST(WorldAmbience, TableByMapAndTile) {
    using audio::Ambience;
    struct Row {
        std::uint8_t map;
        std::uint8_t tile;
        std::int32_t rain;
        Ambience want;
    };
    // No number stands in both lists of a row, but one may be in neither: 1 on map 0 without rain
    // and on map 9 with it, and 2 on maps 3 and 71, the rows that set the flag. Rain moves 1 into
    // the first list on map 0 over tile 0, yet over tile 4 the first list stays empty even in
    // rain.
    const Row rows[] = {
        {0, 0, 0, {{0}, {2, 3, 5, 6, 7, 20}}},
        {0, 0, 1, {{0, 1}, {2, 3, 5, 6, 7, 20}}},
        {0, 4, 1, {{}, {0, 1, 2, 3, 5, 6, 7, 20}}},
        {1, 0, 0, {{3}, {0, 1, 2, 5, 6, 7, 20}}},
        {2, 0, 0, {{0}, {1, 2, 3, 5, 6, 7, 20}}},
        {2, 3, 0, {{}, {0, 1, 2, 3, 5, 6, 7, 20}}},
        {2, 10, 0, {{}, {0, 1, 2, 3, 5, 6, 7, 20}}},
        {3, 0, 0, {{0}, {1, 3, 5, 6, 7, 20}, true}},
        {71, 0, 0, {{0}, {1, 3, 5, 6, 7, 20}, true}},
        {4, 0, 0, {{5}, {0, 1, 2, 3, 6, 7, 20}}},
        {7, 0, 0, {{6}, {0, 1, 2, 3, 5, 7, 20}}},
        {8, 0, 0, {{7}, {0, 1, 2, 3, 5, 6, 20}}},
        {9, 0, 1, {{}, {0, 2, 3, 5, 6, 7, 20}}},
        {10, 0, 0, {{20}, {0, 1, 2, 3, 5, 6, 7}}},
        {72, 0, 0, {{0}, {1, 2, 3, 5, 6, 7, 20}}},
        {30, 0, 0, {{}, {0, 1, 2, 3, 5, 6, 7, 20}}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(audio::ambience(r.map, r.tile, r.rain), r.want)
            << "map " << int(r.map) << " tile " << int(r.tile);
}

// The musics a plan plays, in order.
std::vector<std::string_view> played(const std::vector<audio::MusicStep>& steps) {
    // Stop steps are dropped, so an empty result means that no music starts, not that the current
    // one ends. What ends is asked through stops().
    std::vector<std::string_view> out;
    for (const auto& s : steps)
        if (s.kind == audio::MusicStep::Kind::Play)
            out.push_back(s.path);
    return out;
}
bool stops(const std::vector<audio::MusicStep>& steps, std::string_view path) {
    for (const auto& s : steps)
        if (s.kind == audio::MusicStep::Kind::Stop && s.path == path)
            return true;
    return false;
}

TEST(WorldMusic, TableByMapTileAndSafeZone) {
    using audio::MusicPlace;
    using V = std::vector<std::string_view>;
    struct Row {
        MusicPlace place;
        V want;
    };
    // On map 0 the tile under the focus matters inside the safe zone, and outside it nothing
    // starts. On map 2 the cell decides: x 205 gives the church music, x 215 the map's theme. Map
    // 30 stays silent until a restart is asked for.
    const Row rows[] = {
        {{.map = 0, .safe = true, .focus_tile = 4}, {audio::PUB}},
        {{.map = 0, .safe = true, .focus_tile = 1}, {audio::MAIN_THEME}},
        {{.map = 0, .safe = false}, {}},
        {{.map = 2, .safe = true, .cell_x = 205, .cell_y = 13}, {audio::CHURCH}},
        {{.map = 2, .safe = true, .cell_x = 215, .cell_y = 13}, {audio::THEME_2}},
        {{.map = 3, .safe = true}, {audio::THEME_3}},
        {{.map = 71, .safe = false}, {}},
        {{.map = 1}, {audio::DUNGEON_MUSIC}},
        {{.map = 5}, {audio::DUNGEON_MUSIC}},
        {{.map = 7}, {audio::THEME_7}},
        {{.map = 10}, {audio::THEME_10}},
        {{.map = 8}, {audio::THEME_8}},
        {{.map = 4}, {audio::THEME_4}},
        {{.map = 24}, {audio::OSTREVA}},
        {{.map = 36}, {audio::OSTREVA}},
        {{.map = 31}, {audio::HUNTING_GROUND}},
        {{.map = 33}, {audio::TAMSEL}},
        {{.map = 72}, {audio::TAMSEL}},
        {{.map = 30}, {}},
        {{.map = 30, .restart = true}, {audio::CASTLE}},
        {{.map = 34}, {audio::PELLGARD}},
        {{.map = 39}, {audio::DUNMERE_TOWER}},
        {{.map = 37}, {audio::DUNMERE_1ST}},
        {{.map = 38}, {audio::DUNMERE_2ND}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(played(audio::music(r.place)), r.want) << "map " << int(r.place.map);
}

TEST(WorldMusic, StopsByMapAndNeverTheCastleMusicUnasked) {
    // Starting nothing and stopping are separate: outside the safe zone map 0 plays no music, but
    // it leaves its own theme running while it ends another map's.
    const auto on0 = audio::music({.map = 0, .safe = false});
    EXPECT_FALSE(stops(on0, audio::MAIN_THEME));  // leaving the safe zone keeps it
    EXPECT_TRUE(stops(on0, audio::CHURCH));
    const auto on5 = audio::music({.map = 5});
    EXPECT_TRUE(stops(on5, audio::MAIN_THEME));
    EXPECT_TRUE(stops(on5, audio::PUB));
    EXPECT_FALSE(stops(on5, audio::CASTLE));
    // A restart stops the castle music, then plays it.
    const auto again = audio::music({.map = 30, .restart = true});
    // Just the castle steps are kept, so the plan's other stops do not matter here. The comparison
    // also fixes their order: the other way round, the stop would end the music just started.
    std::vector<audio::MusicStep> castle;
    for (const auto& s : again)
        if (s.path == audio::CASTLE)
            castle.push_back(s);
    EXPECT_EQ(castle, (std::vector<audio::MusicStep>{{audio::MusicStep::Kind::Stop, audio::CASTLE},
                                                     {audio::MusicStep::Kind::Play, audio::CASTLE}}));
}

// ------------------------------------------------------------------ press filter

struct PressFilter : ::testing::Test {
    // Time moves only when a test advances this clock, so the 250 ms limit can be met to the
    // millisecond.
    testkit::ManualClock clock;
    // The press in progress. It lives in the fixture because the filter carries it from one frame
    // to the next.
    press::PressState state;
    float yaw = 0.0f;
    // Unset until a drag first moves vertically; until then the camera keeps its own elevation.
    std::optional<float> pitch;
    // Starts as true so that a test can see a drag clear it.
    bool returning = true;
    float view_width = 640.0f;

    // One frame of 640 × 480 window units with the mouse at (x, y).
    FrameInput frame(float x, float y, bool held, bool pressed) {
        FrameInput in;
        in.mouse = {x, y};
        in.right_held = held;
        in.right_pressed = pressed;
        in.left_held = true;  // never filtered
        // The turn refers to the fixture's yaw, pitch and returning flag, so what the filter
        // writes is still there in the next frame. The eye is about 1000 units out and 850 up from
        // a focus at the origin, an elevation of about 40.4 degrees.
        press::CameraTurn turn{yaw, pitch, returning, {707.0f, -707.0f, 850.0f}, {0, 0, 0}};
        return press::filter(state, turn, {{640.0f, 480.0f}, view_width, clock.now()}, in);
    }
    // The pairs in the tests read as held first, pressed second.
    static std::pair<bool, bool> right(const FrameInput& in) {
        return {in.right_held, in.right_pressed};
    }
};

TEST_F(PressFilter, ShortPressClicksOnceOnItsRelease) {
    // A new press is held back, since it can still become a click, a long press or a drag.
    EXPECT_EQ(right(frame(100, 100, true, true)), std::pair(false, false));
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(right(frame(101, 100, true, false)), std::pair(false, false));
    clock.advance(std::chrono::milliseconds(100));
    // Released after 200 ms with 1 unit of movement, too short and too still for anything but a
    // click. It shows as pressed without held, and the frame after it is empty again.
    EXPECT_EQ(right(frame(101, 100, false, false)), std::pair(false, true));
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
    EXPECT_EQ(right(frame(101, 100, false, false)), std::pair(false, false));
}

TEST_F(PressFilter, HeldStillFor250MsArrivesAsAPressThenPassesThrough) {
    frame(100, 100, true, true);
    clock.advance(std::chrono::milliseconds(249));
    EXPECT_EQ(right(frame(100, 100, true, false)), std::pair(false, false));
    // The limit is inclusive: nothing at 249 ms, the press at exactly 250 ms.
    clock.advance(std::chrono::milliseconds(1));
    const auto got = frame(100, 100, true, false);
    EXPECT_EQ(right(got), std::pair(true, true));
    EXPECT_TRUE(got.left_held);
    // The press edge is reported once; afterwards the button is merely held, and letting go gives
    // no second click.
    EXPECT_EQ(right(frame(100, 100, true, false)), std::pair(true, false));
    EXPECT_EQ(right(frame(100, 100, false, false)), std::pair(false, false));
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
}

TEST_F(PressFilter, DragTurnsTheCameraAndNeverClicks) {
    frame(100, 100, true, true);
    // Moving 4 units makes the press a drag, where 1 unit still counted as still. This frame only
    // starts the drag and does not turn the camera by those 4 units.
    EXPECT_EQ(right(frame(104, 100, true, false)), std::pair(false, false));
    EXPECT_EQ(state.phase, press::PressState::Phase::Dragging);
    EXPECT_FALSE(returning);
    EXPECT_EQ(yaw, 0.0f);
    // 10 units right: yaw −4 wraps to 356; no vertical move keeps the pitch unset.
    EXPECT_EQ(right(frame(114, 100, true, false)), std::pair(false, false));
    EXPECT_FLOAT_EQ(yaw, 356.0f);
    EXPECT_FALSE(pitch);
    // Upward: the pitch starts from the camera's elevation and goes down 0.4 a unit.
    frame(114, 90, true, false);
    const float elevation = std::atan2(850.0f, std::hypot(707.0f, 707.0f)) * 57.29578f;
    ASSERT_TRUE(pitch);
    EXPECT_NEAR(*pitch, elevation - 4.0f, 1e-3f);
    // The pitch stays within 15 to 80 degrees. Going up 1090 units would take off 436 degrees and
    // stops at 15; coming down 3000 would add 1200 and stops at 80. A drag goes on although the
    // mouse is far outside the window.
    frame(114, -1000, true, false);
    EXPECT_FLOAT_EQ(*pitch, 15.0f);
    frame(114, 2000, true, false);
    EXPECT_FLOAT_EQ(*pitch, 80.0f);
    EXPECT_EQ(right(frame(114, 2000, false, false)), std::pair(false, false));
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
}

TEST_F(PressFilter, PressesOutsideTheViewAndFramesWithoutSizeAreNotFiltered) {
    view_width = 450.0f;
    // The view's edges are exclusive: x 450 already belongs to the panel and y 432 to the bar. The
    // press passes unchanged in the same frame and the state stays idle, so no drag can grow out
    // of it.
    EXPECT_EQ(right(frame(450, 100, true, true)), std::pair(true, true));  // a side panel
    EXPECT_EQ(right(frame(100, 432, true, true)), std::pair(true, true));  // the bottom bar
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
    // Built by hand because frame() always passes a window of 640 × 480, and this case needs a
    // width of 0.
    FrameInput in;
    in.right_held = in.right_pressed = true;
    press::CameraTurn turn{yaw, pitch, returning, {}, {}};
    const auto got = press::filter(state, turn, {{0.0f, 480.0f}, 640.0f, clock.now()}, in);
    EXPECT_EQ(right(got), std::pair(true, true));
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
}

TEST_F(PressFilter, PressAndReleaseInOneFrameClicksAtOnce) {
    // The button went down and up between two frames, so pressed comes without held. No later
    // release would arrive to end a waiting press, so the click is given at once.
    EXPECT_EQ(right(frame(100, 100, false, true)), std::pair(false, true));
    EXPECT_EQ(state.phase, press::PressState::Phase::Idle);
}

}  // namespace
