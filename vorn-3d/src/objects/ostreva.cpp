// The water maps: falling stones, the per-tick ambience around the hero, the shimmering body
// draw of their objects and their fountains, glows and floating objects.
#include "objects/ostreva.hpp"

#include "objects/hooks_common.hpp"
#include "terrain/water.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::objects::ostreva {

using namespace hooks;

namespace {

// The entry levels of these maps: the first minimum of each range, per class row; every range
// reaches 999.
constexpr std::array<std::array<std::uint16_t, 7>, 2> ENTRY_MINIMA = {{
    {40, 131, 181, 231, 281, 331, 350},
    {20, 111, 161, 211, 261, 311, 350},
}};
// All the ranges share this upper bound, so within a row they nest: a level inside a later range
// also lies inside the first one.
constexpr std::uint16_t ENTRY_MAXIMUM = 999;

// Whether a level lies in none of the first six entry ranges of its class row.
bool outside_entry_ranges(std::uint16_t level, std::uint8_t class_byte) {
    // Class bytes from 0x60 up use the row with the lower minima. At level 30, byte 0x60 finds 30
    // >= 20 and returns false, while byte 0x40 finds nothing at or below 30 and returns true.
    const auto& row = ENTRY_MINIMA[class_byte >= 0x60 ? 1 : 0];
    for (std::size_t i = 0; i < 6; ++i)
        if (level >= row[i] && level <= ENTRY_MAXIMUM)
            return false;
    return true;
}

// Bit 16 of the generator state after a draw: the lowest bit of the value.
std::uint32_t low_bit(std::uint32_t& rng) {
    return static_cast<std::uint32_t>(draw(rng) & 1);
}

// Kinds whose body gets no shimmer pass.
bool no_shimmer(std::uint32_t kind) {
    static constexpr std::uint32_t NONE[] = {2,  4,  12, 14, 15, 18, 20, 21, 27,
                                             29, 30, 31, 32, 41, 43, 52, 54, 55};
    // Kinds past 66 are refused without a search, so a new kind above that number gets no shimmer
    // unless this bound moves too.
    return kind > 66 || std::find(std::begin(NONE), std::end(NONE), kind) != std::end(NONE);
}

// The glow of kind 12 (and 32) at bone 5.
void glow(AfterCtx& c) {
    // Objects::render leaves the bones empty when the object was not posed this frame, and bone 5
    // needs at least six entries.
    if (!c.bones || c.bones->bones.size() < 6)
        return;
    // The sine moves the third argument between 0.6 and 1.2 with the wave time, so the glow pulses
    // without keeping any state in the object.
    c.effects.add_sprite(1957, 0, 0.9f + 0.3f * std::sin(c.time.wave * 0.001f),
                         c.bones->point(5, glm::vec3(0.0f)), {0.6f, 0.6f, 1.0f}, 0.0f);
}

// The hero's blows push a floating object away; it slows down and rides the water.
void push_and_float(Object& o, AfterCtx& c, const std::array<float, 4>& hero,
                    const water::Water* water) {
    // Push and slowdown run once per tick, so the motion does not depend on the frame rate. With
    // zero ticks just the height below is refreshed.
    for (std::uint32_t i = 0; i < c.ticks; ++i) {
        const float action = hero[3];
        const float dx = o.position.x - hero[0], dy = o.position.y - hero[1];
        // The blow counts for hero actions 13 to 33 inclusive and within a square of 50 units to
        // each side, not a circle. A push still running towards positive x holds back a new one
        // until it has decayed below 0.1.
        if (action >= 13.0f && action <= 33.0f && o.work.x < 0.1f && std::abs(dx) < 50.0f &&
            std::abs(dy) < 50.0f)
            o.work = {dx * 0.6f, dy * 0.6f, 0.0f};
        // The slowdown comes before the move, so the first step is already shortened: dx = 40 sets
        // work.x to 24, then the object moves 14.4, 8.64 and so on, about 36 units in total.
        o.work *= 0.6f;
        // For these objects start_angles serves as the turn per tick and decays like the push.
        o.start_angles *= 0.6f;
        o.position += o.work;
        o.angles += o.start_angles;
    }
    float z = 180.0f;
    if (water) {
        // The height grid has two cells per 100 units, so x = 1234 gives 24. Clamping at zero
        // comes first because a negative float must not be converted to an unsigned index.
        const auto ix = static_cast<std::size_t>(2.0f * std::max(o.position.x, 0.0f) / 100.0f);
        const auto iy = static_cast<std::size_t>(2.0f * std::max(o.position.y, 0.0f) / 100.0f);
        const glm::vec3 h = water->height_at(ix + 256 * iy);
        // The first component weighs as much as the mean of the other two, and a quarter of the
        // sum is added: heights 8, 4 and 4 lift the object by 3, to 183.
        z += (h.x + (h.y + h.z) / 2.0f) / 4.0f;
    }
    // The height is set afresh on each call rather than accumulated, so without water the object
    // rests at 180.
    o.position.z = z;
}

void white(AfterCtx& c, const Object& o, std::uint32_t bitmap, std::uint32_t sub,
           glm::vec3 colour = glm::vec3(1.0f)) {
    c.effects.create_particle(c.rng, bitmap, o.position, o.angles, colour, sub, c.time, 1.0f);
}

}  // namespace

// A full list returns before the draw, so a refused stone leaves the generator state untouched.
// The drawn scale is 0.6, 0.7 or 0.8.
void drop_stone(std::vector<Stone>& stones, glm::vec3 position, std::uint32_t& rng) {
    if (stones.size() >= MAX_STONES)
        return;
    Stone s;
    s.object.kind = 9;
    s.object.position = s.object.start_position = position;
    s.object.scale = 0.6f + 0.1f * static_cast<float>(draw(rng) % 3);
    s.object.extra_light = {0.3f, 0.8f, 1.0f};
    stones.push_back(s);
}

// Speed and fall build up over the calls: with the default values the 30 speeds sum to 1605, which
// at -0.5 in z is a drop of about 802 units, apart from the small turned steps below.
bool Stone::advance(std::uint32_t& rng, water::Water* water) {
    // The value is thrown away, but the draw still advances the shared generator; removing it
    // would shift all later random results.
    draw(rng);
    // The move uses the old speed and the spin the raised one: the first tick moves by 10 times
    // the direction and adds 65 to angles.x.
    const float s = speed;
    speed = s + 3.0f;
    object.position += s * direction;
    object.angles.x += 5.0f * (s + 3.0f);
    // The flag is set even without water, so the crossing below 350 is handled once per stone.
    if (object.position.z < 350.0f && !splashed) {
        splashed = true;
        // The position is cut to whole hundreds before doubling, so the wave starts at an even
        // grid index: x = 1260 gives 12, then 24.
        if (water)
            water->add_wave(rng, 2 * static_cast<std::int32_t>(0.01f * object.position.x),
                            2 * static_cast<std::int32_t>(0.01f * object.position.y), 2, 2,
                            -1000);
    }
    // A second step adds the direction turned by the angles just updated, without the speed
    // factor, so the path wobbles as the stone spins. The order matters: the spin must be applied
    // first.
    const math::Mat34 r = model::rotation_of(object.angles);
    object.position += glm::vec3(r[0][0] * direction.x + r[0][1] * direction.y +
                                     r[0][2] * direction.z,
                                 r[1][0] * direction.x + r[1][1] * direction.y +
                                     r[1][2] * direction.z,
                                 r[2][0] * direction.x + r[2][1] * direction.y +
                                     r[2][2] * direction.z);
    // A life of 30 makes the thirtieth call return false. The stone must then be dropped, since
    // another call would wrap the unsigned counter and report it alive again.
    life -= 1;
    return life > 0;
}

void ambient(std::uint32_t tick, const HeroView& hero, std::uint32_t& rng,
             effects::Effects& effects, std::vector<Stone>& stones, float time) {
    effects.sound_queue.push_back(467);
    const auto signed_tick = static_cast<std::int32_t>(tick);
    if (signed_tick % 100 == 0)
        effects.sound_queue.push_back(static_cast<std::uint16_t>(468 + low_bit(rng)));
    // Positions become tiles of 100 units, cut towards zero, so x = 2550 is tile 25.
    const auto cx = static_cast<std::int64_t>(hero.position.x / 100.0f);
    const auto cy = static_cast<std::int64_t>(hero.position.y / 100.0f);
    // An unknown level plays nothing. The bit for sound 473 or 474 is drawn after all the tests
    // pass, so this branch changes the random sequence just on those ticks.
    if (hero.level && outside_entry_ranges(*hero.level, hero.class_byte) && cx >= 25 &&
        cx <= 51 && cy >= 44 && cy <= 119 && signed_tick % 50 == 0)
        effects.sound_queue.push_back(static_cast<std::uint16_t>(473 + low_bit(rng)));

    // This unused draw keeps its place in the sequence; the next one lets about one tick in five
    // through.
    draw(rng);
    if (draw(rng) % 5 != 0)
        return;
    // The two draws happen in this order, x before y, and shift the spot by -400 to 399 units from
    // the hero.
    const std::int32_t dx = draw(rng) % 800, dy = draw(rng) % 800;
    const glm::vec3 spot{hero.position.x + static_cast<float>(dx - 400),
                         hero.position.y + static_cast<float>(dy - 400), hero.position.z + 50.0f};
    effects.create_particle(rng, 1957, spot, hero.angles, {0.3f, 0.8f, 1.0f}, 7, time, 1.0f);
    // Combined with the one in five above, a stone comes about once in 75 ticks. It falls from 800
    // units above the hero at the sparkle's x and y, and its sound is queued even when the list is
    // full.
    if (draw(rng) % 15 != 0)
        return;
    drop_stone(stones, {spot.x, spot.y, hero.position.z + 800.0f}, rng);
    effects.sound_queue.push_back(471);
}

// The plain body comes first and the extra passes are laid over it. Returning true keeps
// Objects::render from drawing the body a second time.
bool draw_body(Object& o, const model::Model& m, BodyCtx& c,
               std::optional<std::pair<std::uint32_t, bool>> chrome, std::uint8_t map) {
    m.render_body_lit(c.frame, c.posed, c.draw, c.light);
    if (o.kind == 54 || o.kind == 55)
        return true;
    if (!no_shimmer(o.kind)) {
        // Each extra pass changes its own copy, so c.draw still holds the prepared settings for
        // the next one.
        model::Draw shimmer = c.draw;
        shimmer.flags = model::DrawFlags::TEXTURED;
        shimmer.alpha = 0.3f;
        shimmer.texture = std::pair<gfx::TexId, bool>{c.water_frame.value_or(0), false};
        // The light swings between 0.2 and 0.4, equal in all three channels.
        glm::vec3 light(0.1f * std::sin(c.time.wave * 0.002f) + 0.3f);
        shimmer.light = light;
        m.render_body_lit(c.frame, c.posed, shimmer, light);
    }
    if (o.kind == 15 || o.kind == 29 || o.kind == 32) {
        const float reach = map == 30 ? 2500.0f : 2000.0f;
        const glm::vec3 centre = o.position;
        // This flattens the shared pose in place, so it must follow the passes that need the real
        // shape. Kind 34, which draws again below, is not among these kinds.
        for (auto& mesh : c.posed.positions)
            for (glm::vec3& p : mesh) {
                const float px = p.x - centre.x, pz = p.z - centre.z;
                // Vertices shift in x by more the higher they are, and all land 5 units above the
                // object's origin. With a reach of 2000, a vertex at px = 0 and pz = 100 moves by
                // 2000 * 100 / -3900, about -51; pz must stay away from 4000.
                p = {centre.x + px + (reach + px) * pz / (pz - 4000.0f), p.y, centre.z + 5.0f};
            }
        model::Draw shadow = c.draw;
        shadow.flags = model::DrawFlags::TEXTURED;
        glm::vec3 light(0.1f);
        shadow.light = light;
        m.render_body_lit(c.frame, c.posed, shadow, light);
    }
    // The sheen goes on mesh 1 alone, hence the need for two meshes. Without a chrome texture the
    // copied setting stays as it was.
    if (o.kind == 34 && m.bmd.meshes.size() >= 2) {
        model::Draw sheen = c.draw;
        sheen.flags = model::DrawFlags::SHEEN | model::DrawFlags::GLOW;
        if (chrome)
            sheen.sheen_texture = chrome->first;
        sheen.time = c.time;
        m.render_mesh_lit(c.frame, c.posed, 1, sheen, c.light, std::nullopt);
    }
    return true;
}

void effects(Object& o, AfterCtx& c, const std::array<float, 4>& hero_spot,
             const water::Water* water) {
    // The particle loops run per tick, while the sounds, glows and object settings are applied
    // once per call, that is once per rendered frame in view.
    switch (o.kind) {
        case 12:
            glow(c);
            break;
        case 15:
        case 29:
            push_and_float(o, c, hero_spot, water);
            break;
        case 32:
            push_and_float(o, c, hero_spot, water);
            glow(c);
            break;
        case 35:
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                white(c, o, 1957, 6, {0.3f, 0.6f, 1.0f});
            // The body was already drawn when this runs, so hiding the mesh or changing the scale
            // shows from the next frame on.
            o.hidden_mesh = HIDDEN;
            break;
        case 36:
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                white(c, o, 2298, 0);
            o.scale = 0.5f;
            o.hidden_mesh = HIDDEN;
            break;
        case 37:
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                white(c, o, 2305, 0);
            o.scale = 0.5f;
            c.effects.sound_queue.push_back(470);
            break;
        case 38:
            // The draw is made on each tick, whether or not a particle follows; about half the
            // ticks give one.
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                if (low_bit(c.rng) == 0)
                    white(c, o, 2301, 0);
            c.effects.sound_queue.push_back(470);
            o.scale = 0.5f;
            break;
        case 39:
            // The bit picks bitmap 2303 or 2304 afresh for each particle.
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                white(c, o, 2303 + low_bit(c.rng), 0);
            o.scale = 0.5f;
            break;
        case 40:
            // Both low bits must be zero, so about one tick in four gives a particle.
            for (std::uint32_t i = 0; i < c.ticks; ++i)
                if ((draw(c.rng) & 3) == 0)
                    white(c, o, 2302, 0);
            o.scale = 0.5f;
            break;
        default:
            break;
    }
}

}  // namespace vorn_3d::objects::ostreva
