// The object behaviour of maps 1, 3, 9 and 10: map 1's fires and stream meshes, map 3's flares
// at the bones, map 9's flashes around the hero and map 10's storm with its bolt table, flashing
// objects and objects that fall apart into particles when first drawn.
#include "objects/hooks_common.hpp"

#include "model_effects/model_effects.hpp"

#include <array>
#include <cmath>

namespace vorn_3d::objects {

using namespace hooks;

namespace {

// One row of map 10's bolt table: an offset from the hero, a turn, whether the offset is taken
// backwards, and the bolt's half-length before the turn.
struct BoltRow {
    // theta is in degrees; storm_map10 multiplies it by 0.0174533 before it takes the sine and
    // cosine.
    float a, b, theta;
    bool mirror;
    float u, v;
};
constexpr std::array<BoltRow, 4> BOLTS = {{
    {-400.0f, -1000.0f, 240.0f, false, -200.0f, -1000.0f},
    {-300.0f, -400.0f, 210.0f, true, -500.0f, -1000.0f},
    {-200.0f, -400.0f, 235.0f, false, -1000.0f, -1500.0f},
    {-200.0f, 400.0f, 200.0f, false, -600.0f, -1200.0f},
}};

void make_effect(model_effects::ModelEffects* pool, std::uint32_t& rng,
                 const terrain::Terrain* terrain, effects::Effects& effects, std::uint16_t kind,
                 glm::vec3 position, glm::vec3 angles, glm::vec3 colour) {
    // The contexts hold the pool as a pointer that may be null, and callers pass it on unchecked,
    // relying on this test.
    if (!pool)
        return;
    model_effects::Made made;
    made.position = position;
    made.angles = angles;
    made.light = colour;
    made.kind = kind;
    pool->create(rng, terrain, &effects, made);
}

// Two joints of one bitmap and sub kind between the same points, each scaled by its own draw.
void joint_pair(effects::Effects& effects, std::uint32_t& rng, std::uint32_t bitmap,
                glm::vec3 from, glm::vec3 to, glm::vec3 angles, std::uint32_t sub_kind,
                std::int32_t modulus, std::int32_t base) {
    for (int i = 0; i < 2; ++i) {
        // Drawn inside the loop so the two joints differ in scale: with modulus 10 and base 40, a
        // draw of 123 gives 43.
        const std::int32_t v = draw(rng);
        effects.create_joint(rng, bitmap, from, to, angles, sub_kind, effects::joints::Owner::none(),
                             static_cast<float>(v % modulus + base));
    }
}

}  // namespace

void Objects::tick_map1(Object& o, TickCtx& c) {
    switch (o.kind) {
        case 22:
        case 23:
        case 24:
            // The flag sits on the model, so objects of one kind share it, while blend_v below
            // belongs to the object. The bounds and empty-slot tests matter because a kind may
            // have no model loaded.
            if (o.kind < models.size() && models[o.kind])
                models[o.kind]->stream_mesh = 1;
            o.blend_v = scroll(c.time, 1000, 0.001f);
            break;
        case 39:
        case 40:
        case 51:
            o.hidden_mesh = HIDDEN;
            break;
        case 41:
            fire(c, o, 0, {0.0f, -30.0f, 240.0f});
            break;
        case 42:
            fire(c, o, 0, {0.0f, 0.0f, 190.0f});
            break;
        case 52:
            // One draw in three passes, which at 40 ms a tick makes about eight effects a second
            // for an object in view.
            if (draw(c.rng) % 3 == 0)
                make_effect(c.model_effects, c.rng, c.terrain, c.effects, 246, o.position,
                            o.angles, o.extra_light);
            o.hidden_mesh = HIDDEN;
            break;
        default:
            break;
    }
}

void Objects::effects_map3(Object& o, AfterCtx& c) {
    const float f = c.flicker;
    // The flicker scales the three channels together, so the brightness wavers but the hue holds:
    // 0.7 gives 0.28, 0.49, 0.7.
    const glm::vec3 colour{0.4f * f, 0.7f * f, f};
    const auto flares = [&](std::initializer_list<std::size_t> bones, float size) {
        for (const std::size_t bone : bones)
            if (const auto at = bone_point(c, bone))
                c.effects.add_sprite(1957, 0, size, *at, colour, 0.0f);
    };
    // Kind 39 alone breaks out of the switch to the bone effects below; the other cases return.
    switch (o.kind) {
        case 1:
            flares({2, 4, 6}, 0.5f);
            return;
        case 9:
            flares({1}, 1.5f);
            return;
        case 17:
            flares({4, 7, 10, 13}, 1.0f);
            return;
        case 35:
            flares({3}, 1.5f);
            return;
        case 39:
            break;
        default:
            return;
    }
    if (const auto at = bone_point(c, 57)) {
        // The angle grows one degree per ten units of the clock and wraps at 360: time 12345 gives
        // 1234, then 154.
        const float turn =
            static_cast<float>(static_cast<std::int64_t>(std::trunc(c.time * 0.1f)) % 360);
        sprite_pair(c.effects, 1998, 1.0f, *at, {0.4f * f, 0.8f * f, f}, turn);
    }
    for (std::size_t bone = 61; bone <= 65; ++bone) {
        const auto at = bone_point(c, bone);
        if (!at) {
            // The draw uses up the number that a present bone spends on its particle test, so a
            // missing bone does not shift the random sequence for what follows.
            draw(c.rng);
            continue;
        }
        c.effects.add_sprite(1957, 0, 1.0f, *at, glm::vec3(1.0f), 0.0f);
        // Five low bits must be zero, so a bone emits its pair of particles, sub kinds 0 and 1,
        // about once in 32 passes.
        if ((draw(c.rng) & 31) == 0) {
            c.effects.create_particle(c.rng, 2037, *at, o.angles, glm::vec3(1.0f), 0, c.time, 1.0f);
            c.effects.create_particle(c.rng, 2037, *at, o.angles, glm::vec3(1.0f), 1, c.time, 1.0f);
        }
    }
    // About one pass in eight goes on to the burst from bone 58.
    if ((draw(c.rng) & 7) != 0)
        return;
    const auto q = bone_point(c, 58);
    if (!q)
        return;
    for (int i = 0; i < 8; ++i) {
        // g1 sets the first angle and g2 the third: draws of 130 and 47 give {70, 140, 17}, shared
        // by the joint and the particle.
        const std::int32_t g1 = draw(c.rng), g2 = draw(c.rng);
        const glm::vec3 a{static_cast<float>(g1 % 60 + 60), 140.0f, static_cast<float>(g2 % 30)};
        c.effects.create_joint(c.rng, 2064, *q, *q, a, 0, effects::joints::Owner::none(), 10.0f);
        c.effects.create_particle(c.rng, 1982, *q, a, glm::vec3(1.0f), 0, c.time, 1.0f);
    }
}

void Objects::tick_map9(Object&, TickCtx& c) {
    // Flashes fall in the first second of each four: at 8500 ms the remainder is 500 and the hook
    // goes on, at 9500 ms it is 1500 and it returns.
    if (whole_ms(c.time) % 4000 >= 1000)
        return;
    // The hook runs per object in view, so the more objects are seen, the more often a flash
    // comes.
    if (draw(c.rng) % 100 != 0)
        return;
    // The brightness factor runs from 0.4 to 1.5 in steps of 0.1.
    const float k = static_cast<float>(draw(c.rng) % 12 + 4) * 0.1f;
    // Both offsets are drawn before the terrain test, so the generator advances equally without a
    // terrain. The first goes to y and the second to x.
    const std::int32_t g3 = draw(c.rng), g4 = draw(c.rng);
    if (c.terrain)
        c.terrain->add_light({0.2f * k, 0.3f * k, 0.5f * k}, 12,
                             c.hero_position.x + static_cast<float>(g4 % 1200 - 600),
                             c.hero_position.y + static_cast<float>(g3 % 1200 - 600));
}

void Objects::effects_map9(Object& o, AfterCtx& c) {
    if (o.kind != 2 || !c.bones)
        return;
    const glm::vec3 offset{-15.0f, 0.0f, 0.0f};
    const auto spark = [&](std::size_t bone) {
        if (const auto at = bone_point(c, bone, offset))
            c.effects.create_particle(c.rng, 134, *at, o.angles, glm::vec3(1.0f), 0, c.time, 1.0f);
    };
    // Bone 23 may spark here and again without a test below, so it averages 1.25 particles a pass
    // against 0.25 for bone 31.
    if ((draw(c.rng) & 3) == 0)
        spark(23);
    if ((draw(c.rng) & 3) == 0)
        spark(31);
    spark(23);
}

// Makes the storm's flashes and bolts around the hero and returns the burst pick for tick_map10.
// Zero stands both for no pick and for a pick that came out as 0.
std::int32_t Objects::storm_map10(TickCtx& c) {
    const glm::vec3 hero = c.hero_position;
    std::int32_t pick = 0;
    if (draw(c.rng) % 50 == 0) {
        const std::int32_t g2 = draw(c.rng);
        // The result is dropped, but the call holds its place in the random sequence; removing it
        // would change the draws after it.
        draw(c.rng);
        // k lies between 0.20 and 0.35, so the flash's red and green stay between 0.06 and 0.105.
        const float k = static_cast<float>((draw(c.rng) & 3) + 4) * 0.05f;
        const glm::vec3 flash{0.3f * k, 0.3f * k, 0.081f * k};
        if (c.terrain)
            c.terrain->add_light(flash, 2, hero.x + static_cast<float>(g2 % 300 - 150), hero.y);
        make_effect(c.model_effects, c.rng, c.terrain, c.effects, 187, hero, glm::vec3(0.0f),
                    flash);
        // The test keeps the modulo from dividing by zero, and the cast to unsigned keeps the
        // remainder in 0 to pending_count - 1.
        if (pending_count > 0)
            pick = static_cast<std::int32_t>(static_cast<std::uint32_t>(draw(c.rng)) %
                                             pending_count);
        // Nested in the 1-in-50 flash, so a bolt comes about once in 250 calls.
        if (draw(c.rng) % 5 == 0) {
            const BoltRow& row = BOLTS[static_cast<std::size_t>(draw(c.rng) & 3)];
            // Turns the row's offset by 45 degrees: the first row's (-400, -1000) becomes about
            // (-990, -424).
            const glm::vec2 d{0.70710653f * row.a + 0.707107f * row.b,
                              0.70710653f * row.b - 0.707107f * row.a};
            const glm::vec2 base = row.mirror ? glm::vec2(hero) - d : glm::vec2(hero) + d;
            const float th = row.theta * 0.0174533f;
            // e is half the bolt. The ends lie at base + e and base - e, so the bolt is centred on
            // base and, for the first row, about 2040 long.
            const glm::vec2 e{row.u * std::cos(th) - row.v * std::sin(th),
                              row.u * std::sin(th) + row.v * std::cos(th)};
            const glm::vec3 start{base.x + e.x, base.y + e.y, hero.z - 300.0f};
            const glm::vec3 end{base.x - e.x, base.y - e.y, hero.z - 300.0f};
            joint_pair(c.effects, c.rng, 2062, start, end, glm::vec3(0.0f), 0, 10, 40);
        }
    }
    // Independent of the flash above: one call in ten puts an effect up to 2500 to either side of
    // the hero and 1000 below.
    if (draw(c.rng) % 10 == 0) {
        const std::int32_t vx = draw(c.rng), vy = draw(c.rng);
        make_effect(c.model_effects, c.rng, c.terrain, c.effects, 1957,
                    {hero.x + static_cast<float>(vx % 5000 - 2500),
                     hero.y + static_cast<float>(vy % 5000 - 2500), hero.z - 1000.0f},
                    glm::vec3(0.0f), glm::vec3(1.0f));
    }
    return pick;
}

void Objects::tick_map10(Object& o, TickCtx& c, std::int32_t burst_pick) {
    // Counts this object in; storm_map10 takes its pick modulo this count.
    pending_count += 1;
    if (burst_pick == 0)
        return;
    // The draw stands before the kind test so that kinds above 5 use up a number too; swapping the
    // operands would change the sequence.
    if (!(draw(c.rng) % 10 == 0 && o.kind <= 5)) {
        pending_count -= 1;
        return;
    }
    // Named first because the evaluation order of constructor arguments is not fixed. After the
    // division by 50 each channel lies between 0 and 0.18.
    const std::int32_t g1 = draw(c.rng), g2 = draw(c.rng), g3 = draw(c.rng);
    c.effects.add_sprite(2076, 0, 0.5f, o.position,
                         glm::vec3(static_cast<float>(g1 % 10), static_cast<float>(g2 % 10),
                                   static_cast<float>(g3 % 10)) /
                             50.0f,
                         0.0f);
    joint_pair(c.effects, c.rng, 2061, o.position, o.position, o.angles, 6, 20, 10);
}

void Objects::effects_map10(Object& o, AfterCtx& c) {
    // The hidden mark doubles as the record that the object has already fallen apart, so the
    // particles come once.
    if (o.kind > 5 || o.hidden_mesh == HIDDEN)
        return;
    const int n = o.kind <= 2 ? 20 : 10;
    for (int i = 0; i < n; ++i)
        bound_particle(c, o, 2075, o.kind, glm::vec3(0.1f));
    // Set after the loop, so bound_particle still sees the object unhidden.
    o.hidden_mesh = HIDDEN;
}

}  // namespace vorn_3d::objects
