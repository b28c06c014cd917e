// The ambient weather of each map: drifting leaves, flakes, slanting drops, rain with splashes
// and dark cloud puffs around the hero, in the effects' 200 leaf records. Which weather a map
// has is fixed by its number; the draws are taken in a fixed order (see random.hpp).

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::effects {

namespace leaves {

// Both values follow slow sine waves of the clock and are truncated towards zero: `a` swings
// between 20 and 40, `b` between -20 and 20. `b` runs at half the rate of `a`, so calm and slant
// don't rise and fall together.
Wind wind_at(game_clock::Time clock) {
    const auto a = static_cast<std::int32_t>(std::sin(clock.wave * 0.001f) * 10.0f) + 30;
    const auto b = static_cast<std::int32_t>(std::sin(clock.wave * 0.0005f + 50.0f) * 20.0f);
    return {a, b};
}

}  // namespace leaves

namespace {

using leaves::HeroView;
using leaves::Leaf;

float f(std::int32_t v) {
    return static_cast<float>(v);
}

bool roofed_map(std::uint8_t map) {
    return map >= 18 && map <= 23;
}

// Decides both whether the tick computes a wind and whether the records are drawn as streaks. A
// map given `Spawn::Rain` or `Spawn::RoofRain` has to be listed here as well, or its drops would
// fall with zero wind and be drawn with the leaf bitmap.
bool rainy_map(std::uint8_t map) {
    return map == 9 || map == 34 || roofed_map(map);
}

// What a map's free and live records do.
enum class Spawn { None, Leaf, Flake, Slant, Rain, RoofRain, Puff34, Puff31 };
enum class Motion { None, Flutter, Fall, Slide, Rain, RoofRain };

// The defaults describe a map without weather: no record is visited, so nothing is spawned or
// moved.
struct Weather {
    std::size_t visited = 0;
    Spawn spawn = Spawn::None;
    Motion motion = Motion::None;
    bool ramp = false;  // the ramp moves one step towards 100 first
};

Weather weather_of(std::uint8_t map, std::uint32_t weather_34) {
    switch (map) {
        case 0:
            return {80, Spawn::Leaf, Motion::Flutter};
        case 2:
            return {80, Spawn::Flake, Motion::Fall};
        case 3:
        case 7:
        case 71:
            return {80, Spawn::Leaf, Motion::Fall};
        case 10:
            return {80, Spawn::Slant, Motion::Slide, true};
        case 9:
            return {200, Spawn::Rain, Motion::Rain};
        case 34:
            // Map 34 picks its weather from the second state value. Any value but 1 or 2 starts
            // nothing new and only lets the records that are still live run out.
            if (weather_34 == 1)
                return {60, Spawn::Rain, Motion::Rain};
            if (weather_34 == 2)
                return {50, Spawn::Puff34, Motion::Fall};
            return {80, Spawn::None, Motion::Fall};
        case 31:
            return {80, Spawn::Puff31, Motion::Fall};
        default:
            if (roofed_map(map))
                return {80, Spawn::RoofRain, Motion::RoofRain, true};
            return {};
    }
}

// Without terrain the ground is the plane z = 0, so drops and flakes still land and end.
float ground_at(const leaves::Land* terrain, float x, float y) {
    return terrain ? terrain->height(x, y) : 0.0f;
}

// A cell outside the 256 × 256 grid (either coordinate below 0 or from 25600 on) is outside
// the map: rain ends there. Column and row are tested apart so that no point aliases a cell
// of a neighbouring row.
bool under_roof(const leaves::Land* terrain, float x, float y) {
    if (!terrain)
        return false;
    // Rounding down instead of truncating keeps points just outside the grid out of cell 0: x =
    // -50 gives column -1, where a plain cast would give 0.
    const float cx = std::floor(x / 100.0f);
    const float cy = std::floor(y / 100.0f);
    // Written as a negated range test so that a NaN coordinate also leaves here, before the casts
    // to integer below.
    if (!(cx >= 0.0f && cx <= 255.0f && cy >= 0.0f && cy <= 255.0f))
        return false;
    const auto cell =
        terrain->attribute(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
    return cell && (*cell & leaves::ROOFED) != 0;
}

// What the helpers of one `move_leaves` call share. It is filled by position there, so the order
// of the members matters. `wind` stays zero on maps that are not rainy.
struct Step {
    Effects& fx;
    std::uint32_t& rng;  // the state `r` draws from, for the particles a step makes
    Rand r;
    const HeroView& hero;
    const leaves::Land* terrain;
    float camera_y;
    float clock;
    leaves::Wind wind;
};

// Places a record around the hero with three draws, x, y, z in that order. The y range is uneven,
// from 500 below the hero's y to 899 above it. A `lift_range` of 200 with a `lift` of 300 gives
// heights 300 to 499 above the hero.
void spread_position(Leaf& l, Step& s, std::int32_t lift_range, std::int32_t lift) {
    const glm::vec3 h = s.hero.position;
    l.position.x = h.x + f(s.r() % 1600) - 800.0f;
    l.position.y = h.y + f(s.r() % 1400) - 500.0f;
    l.position.z = h.z + f(s.r() % lift_range) + f(lift);
}

void drifting_leaf(Leaf& l, Step& s) {
    Rand& r = s.r;
    l.bitmap = 130;
    spread_position(l, s, 300, 50);
    l.origin = l.position;
    // Setting bit 64 keeps the draw in 64..127, so this is -6.4 to -12.7 and a leaf is never
    // nearly still along x.
    const float fl = f((r() & 63) | 64) * -0.1f;
    // Leaves at least 400 beyond the camera's y drift towards -x; the nearer ones go towards +x at
    // 9.6 to 15.9 a tick.
    l.velocity.x = l.position.y >= s.camera_y + 400.0f ? fl : 3.2f - fl;
    l.velocity.y = f((r() & 31) - 16) * 0.1f;
    l.velocity.z = f((r() & 31) - 16) * 0.1f;
    l.spin.x = f((r() & 15) - 8) * 0.1f;
    l.spin.y = f((r() & 63) - 32) * 0.1f;
    l.spin.z = f((r() & 15) - 8) * 0.1f;
}

// The factors are the sine and cosine of 30 degrees, matching the angle set above them, so a
// record falls along its own slant. A speed of 8 gives about -4 in y and -6.9 in z.
void slanting(Leaf& l, float speed) {
    l.angles = {-30.0f, 0.0f, 0.0f};
    l.velocity = {0.0f, -0.5000002f * speed, -0.8660253f * speed};
}

void falling_flake(Leaf& l, Step& s) {
    if (s.r() % 10 == 0) {
        l.bitmap = 131;
        l.size = 10.0f;
    } else {
        l.bitmap = 130;
        l.size = 5.0f;
    }
    spread_position(l, s, 200, 200);
    slanting(l, f((s.r() & 15) + 8));
}

void slanting_drop(Leaf& l, Step& s) {
    l.bitmap = 132;
    spread_position(l, s, 200, 200);
    slanting(l, f(s.r() % 24 + 20));
}

void rain_drop(Leaf& l, Step& s) {
    Rand& r = s.r;
    l.bitmap = 132;
    spread_position(l, s, 200, 300);
    // The low bit of this draw decides whether the drop feels the wind's slant. It is taken before
    // the tilt draw, and swapping the two would change the sequence.
    const std::int32_t c = r();
    const std::int32_t t = r() % 20;
    // A tilt in degrees from the vertical: 20 to 39 without wind, 10 to 69 with it. It is above
    // zero in both cases, so a drop always has some movement towards -y; `slide` relies on that
    // under roofs.
    const std::int32_t tilt = (c & 1) != 0 ? s.wind.b + t + 30 : t + 20;
    l.angles = {-f(tilt), 0.0f, 0.0f};
    const float v = f(s.wind.a + r() % 40);
    const float rad = f(tilt) * DEG;
    l.velocity = {0.0f, -v * std::sin(rad), -v * std::cos(rad)};
}

// A point near the hero for a cloud puff; map 31's ring lies further out than map 34's.
glm::vec2 point_near(Step& s, bool far) {
    Rand& r = s.r;
    const float x = s.hero.position.x;
    const float y = s.hero.position.y;
    const std::int32_t k = r() & 7;
    if (k < 4) {
        static constexpr std::array<std::int32_t, 4> T{300, 250, 200, 300};
        // The first four directions are diagonals, each with its own least distance; the nearer
        // ring takes 200 off. For k = 1 that is 250 + 0..249 far and 50 + 0..249 near, drawn
        // separately for x and y.
        const std::int32_t base =
            far ? T[static_cast<std::size_t>(k)] : T[static_cast<std::size_t>(k)] - 200;
        const float h = f(base + r() % 250);
        const float l = f(base + r() % 250);
        switch (k) {
            case 0:
                return {x + h, y + l};
            case 1:
                return {x + h, y - l};
            case 2:
                return {x - h, y + l};
            default:
                return {x - h, y - l};
        }
    }
    const float d = f((far ? 400 : 200) + r() % 250);
    switch (k) {
        case 4:
            return {x + d, y};
        case 5:
            return {x - d, y};
        case 6:
            return {x, y + d};
        default:
            return {x, y - d};
    }
}

// One in thirty visits makes a puff near the hero (ahead of a walking one; every other time
// for one standing still) and frees the record.
void cloud_puff(Leaf& l, Step& s, bool map_31) {
    // A record that misses the draw stays live, since the caller has already marked it so. It then
    // goes through `fall` and can draw again only once that has freed it.
    if (s.r() % 30 != 0)
        return;
    glm::vec2 p = point_near(s, map_31);
    bool make = true;
    if (s.hero.moving != 0) {
        // Heading 0 points along -y. The puff is moved ahead by 45 ticks' worth of the hero's
        // `speed`: at heading 90 and speed 10 it lands 450 further along x.
        const float h = s.hero.heading * DEG;
        p.x += 45.0f * s.hero.speed * std::sin(h);
        p.y += -45.0f * s.hero.speed * std::cos(h);
    } else {
        make = (s.r() & 1) == 0;
    }
    if (make) {
        float z = 400.0f;
        glm::vec3 colour{0.07f, 0.07f, 0.07f};
        if (map_31) {
            z = f(s.r() % 20) + ground_at(s.terrain, p.x, p.y);
            colour = {0.05f, 0.05f, 0.1f};
        }
        s.fx.create_particle(s.rng, 2075, {p.x, p.y, z}, glm::vec3(0.0f), colour, 8, s.clock, 0.4f);
    }
    // Freed even when no puff was made; the particle lives on its own and needs no leaf record.
    l.live = 0;
}

// The bounds are exclusive, and the all-zero view used when there is no hero lies outside them, so
// no puffs appear then.
bool in_cloud_area(const HeroView& hero) {
    const glm::vec3 p = hero.position;
    return p.x > 5449.0f && p.x < 17822.0f && p.y > 6784.0f && p.y < 22419.0f;
}

// The caller has already set the record live and white. A case that starts nothing must clear
// `live` itself if the record is to be tried again on the next tick.
void spawn(Leaf& l, Step& s, Spawn kind, std::size_t index) {
    switch (kind) {
        case Spawn::None:
            return;
        case Spawn::Leaf:
            drifting_leaf(l, s);
            return;
        case Spawn::Flake:
            falling_flake(l, s);
            return;
        case Spawn::Slant:
            // Records beyond the ramp stay free, so that each becomes a drop once the ramp
            // reaches it (a live record with no drop in it would never end).
            if (index < 2 * std::size_t{s.fx.leaf_state[0]})
                slanting_drop(l, s);
            else
                l.live = 0;
            return;
        case Spawn::Rain:
            rain_drop(l, s);
            return;
        case Spawn::RoofRain:
            l.half_width = 1.0f;
            // Half the streak's length, 30 to 39. This draw comes before those of `rain_drop`, and
            // only the roofed maps take it.
            l.half_height = f(s.r() % 10 + 30);
            rain_drop(l, s);
            return;
        case Spawn::Puff34:
            cloud_puff(l, s, false);
            return;
        case Spawn::Puff31:
            if (in_cloud_area(s.hero))
                cloud_puff(l, s, true);
            return;
    }
}

void flutter(Leaf& l, Step& s) {
    // The six draws are stored first because C++ leaves the order in which arguments are evaluated
    // open; drawing inside the vector constructors could assign them differently from one compiler
    // to another.
    std::array<std::int32_t, 6> d{};
    for (std::int32_t& v : d)
        v = s.r();
    l.velocity += glm::vec3(f((d[0] & 15) - 8), f((d[1] & 15) - 8), f((d[2] & 15) - 8)) * 0.1f;
    l.spin += glm::vec3(f((d[3] & 7) - 4), f((d[4] & 15) - 8), f((d[5] & 7) - 4)) * 0.02f;
    l.position += l.velocity;
    l.angles += l.spin;
    const glm::vec3 d3 = l.position - l.origin;
    // Compares squared lengths, so a leaf ends about 447 units from where it started. The ground
    // is not looked at.
    if (d3.x * d3.x + d3.y * d3.y + d3.z * d3.z >= 200000.0f)
        l.live = 0;
}

void fall(Leaf& l, Step& s) {
    const float g = ground_at(s.terrain, l.position.x, l.position.y);
    // A landed record stays where it is and darkens by 0.05 a tick from white, so it ends after
    // about twenty ticks. Testing red alone is enough because the three channels start equal and
    // drop together.
    if (l.position.z <= g) {
        l.position.z = g;
        l.colour -= 0.05f;
        if (l.colour.r <= 0.0f)
            l.live = 0;
        return;
    }
    l.velocity.x += f((s.r() & 15) - 8) * 0.1f;
    l.velocity.y += f((s.r() & 15) - 8) * 0.1f;
    l.velocity.z += f((s.r() & 15) - 8) * 0.1f;
    l.position += l.velocity;
}

// Moves a drop; true when it went below the ground and ended there (raised 10 above it).
bool slide(Leaf& l, Step& s, bool roofs) {
    l.position += l.velocity;
    const float g = ground_at(s.terrain, l.position.x, l.position.y);
    if (!(l.position.z < g))
        return false;
    // Over a roofed cell the drop goes on falling below the terrain. Since rain also moves towards
    // -y, it later leaves the roofed cells, or the grid itself, and ends there.
    if (roofs && under_roof(s.terrain, l.position.x, l.position.y))
        return false;
    l.live = 0;
    l.position.z = g + 10.0f;
    return true;
}

void rain(Leaf& l, Step& s, bool roofs) {
    if (!slide(l, s, roofs))
        return;
    // One landing in four uses 133, the rest 134. The draw is taken only when a drop lands, and
    // the splash starts from the raised position `slide` left.
    const std::uint32_t splash = (s.r() & 3) == 0 ? 133 : 134;
    s.fx.create_particle(s.rng, splash, l.position, l.angles, l.colour, 0, s.clock, 1.0f);
}

void motion(Leaf& l, Step& s, Motion kind) {
    switch (kind) {
        case Motion::None:
            return;
        case Motion::Flutter:
            flutter(l, s);
            return;
        case Motion::Fall:
            fall(l, s);
            return;
        case Motion::Slide:
            slide(l, s, false);
            return;
        case Motion::Rain:
            rain(l, s, false);
            return;
        case Motion::RoofRain:
            rain(l, s, true);
            return;
    }
}

using gfx::state::State;
namespace st = gfx::state;
constexpr State ADDITIVE{false, true, false, false, st::BLEND_ADD};
constexpr State BLENDED{true, true, true, false, st::BLEND_ALPHA};

}  // namespace

// Runs one tick of the map's weather. Each visited record is either started or moved, never both,
// so a new one first moves on the next tick.
void Effects::move_leaves(std::uint32_t& rng, const HeroView& hero, const leaves::Land* terrain,
                          float camera_y, game_clock::Time clock) {
    const Weather w = weather_of(map, leaf_state[1]);
    // Moves before the records are visited, so a ramp at 0 already lets the first two drops start
    // in this tick.
    if (w.ramp && leaf_state[0] < 100)
        leaf_state[0] += 1;
    Step s{*this, rng, Rand(rng), hero, terrain, camera_y, clock.ms, {}};
    if (rainy_map(map))
        s.wind = leaves::wind_at(clock);
    const std::size_t count = std::min(w.visited, leaves.size());
    for (std::size_t i = 0; i < count; ++i) {
        // The index is passed on to `spawn` because the slanting drops compare it with the ramp.
        Leaf& l = leaves[i];
        if (l.live == 0) {
            l.colour = glm::vec3(1.0f);
            l.live = 1;
            spawn(l, s, w.spawn, i);
        } else {
            motion(l, s, w.motion);
        }
    }
}

void Effects::render_leaves(gfx::Frame& frame, const glm::mat4& view) const {
    // Puffs are particles and are drawn elsewhere, so the leaf records behind them, which only
    // serve as timers, are left out.
    if (map == 31 || (map == 34 && leaf_state[1] != 1))
        return;
    // Flakes are squares turned to the camera, each with its own bitmap and size. The other maps
    // draw quads fixed in the world with one bitmap for all of them.
    if (map == 2) {
        const Basis basis = camera_basis(view);
        for (const Leaf& l : leaves) {
            if (l.live == 0)
                continue;
            const Bitmap* b = bitmap(l.bitmap);
            if (!b)
                continue;
            draw_billboard(basis, frame, b->tex, b->additive, ADDITIVE, l.position, l.colour,
                           {0.0f, 0.0f, 1.0f, 1.0f}, l.size, l.size, 0.0f);
        }
        return;
    }
    const bool streaks = rainy_map(map) || map == 10;
    const Bitmap* b = bitmap(streaks ? 132 : 130);
    if (!b)
        return;
    const State state = map == 7 || map == 10 ? ADDITIVE : BLENDED;
    for (const Leaf& l : leaves) {
        // On map 34 a live record may be left over from another weather and hold no drop; the
        // bitmap tells them apart.
        if (l.live == 0 || (map == 34 && l.bitmap != 132))
            continue;
        float w = streaks ? 1.0f : 3.0f;
        float h = streaks ? 20.0f : 3.0f;
        if (roofed_map(map)) {
            w = l.half_width;
            h = l.half_height;
        }
        // An upright quad whose width runs along the diagonal x = y, so before rotation it is not
        // edge-on when seen along either axis. With w = 1 and h = 20 it is about 2.8 wide and 40
        // high.
        const std::array<glm::vec3, 4> corner{{{-w, -w, -h}, {w, w, -h}, {w, w, h}, {-w, -w, h}}};
        const std::array<glm::vec2, 4> uv{{{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}};
        const math::Mat34 m = rotation_matrix(l.angles);
        std::array<gfx::Vertex, 4> v;
        for (std::size_t i = 0; i < 4; ++i)
            v[i] = {turn(m, corner[i]) + l.position, uv[i], glm::vec4(1.0f)};
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        const std::array<gfx::Vertex, 6> quad{v[0], v[1], v[2], v[0], v[2], v[3]};
        frame.draw(b->tex, state, quad);
    }
}

}  // namespace vorn_3d::effects
