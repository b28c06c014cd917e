// The riven crag maps: the floor that cracks ring by ring, the objects of each ring that shake
// and sink, lightning around the hero and from the pillars, and the smoke emitters.
#include "objects/riven_crag.hpp"

#include "objects/hooks_common.hpp"

#include <array>

namespace vorn_3d::objects::riven_crag {

using namespace hooks;

namespace {

// Each ring is four strips two cells wide that do not overlap, given as x0, x1, y0, y1. The next
// ring starts where the last one ends: the top strip covers rows 75 to 76, then 77 to 78, then 79
// to 80.
constexpr std::array<std::array<CellRect, 4>, 3> RINGS = {{
    {{{23, 44, 75, 76}, {43, 44, 77, 108}, {23, 42, 107, 108}, {23, 24, 77, 106}}},
    {{{25, 42, 77, 78}, {41, 42, 79, 106}, {25, 40, 105, 106}, {25, 26, 79, 104}}},
    {{{27, 40, 79, 80}, {39, 40, 81, 104}, {27, 38, 103, 104}, {27, 28, 81, 102}}},
}};

struct Emitter {
    std::uint32_t count;
    std::uint32_t sub_kind;
    glm::vec3 colour;
};
constexpr glm::vec3 DARK{0.05f, 0.05f, 0.1f};
// Indexed by kind - 6 in object_effects, so the order here is that of kinds 6 to 12 and the length
// must match that range.
constexpr std::array<Emitter, 7> EMITTERS = {{
    {10, 0, DARK},
    {10, 1, DARK},
    {10, 2, DARK},
    {5, 3, DARK},
    {5, 4, DARK},
    {5, 5, DARK},
    {7, 7, glm::vec3(0.3f)},
}};

// The stage at which a kind's ring sinks, or 0 for kinds of no ring.
std::uint8_t ring_of(std::uint32_t kind) {
    // A ring cracks one stage before it sinks: stages 0, 3 and 6 in ring_rectangles pair with 1, 4
    // and 7 here.
    if (kind <= 5 || (kind >= 13 && kind <= 17))
        return 1;
    if (kind >= 30 && kind <= 35)
        return 4;
    if (kind >= 24 && kind <= 29)
        return 7;
    return 0;
}

void dust(effects::Effects& effects, std::uint32_t& rng, glm::vec3 at, glm::vec3 angles,
          float time) {
    effects.create_particle(rng, 2031, at, angles, glm::vec3(1.0f), 0, time, 1.5f);
}

float shake_value(std::uint32_t& rng) {
    // The result is below zero for whatever is drawn: a draw of 7 gives 7 % 3 - 3 = -2, so a shake
    // of -0.2.
    return static_cast<float>(draw(rng) % 3 - 3) * 0.1f;
}

bool early_stage(std::uint8_t stage) {
    // 255 is the stage an Event starts with, so the first ring also stands before the collapse has
    // begun.
    return stage == 0 || stage == 1 || stage == 255;
}

}  // namespace

std::span<const CellRect> ring_rectangles(std::uint8_t stage) {
    switch (stage) {
        case 0:
            return RINGS[0];
        case 3:
            return RINGS[1];
        case 6:
            return RINGS[2];
        default:
            return {};
    }
}

void break_ground(std::int32_t x, std::int32_t y, std::uint8_t stage, std::uint32_t& rng,
                  effects::Effects& effects, float& shake, float height, float time) {
    // The draw comes before the ring test, so cells outside the ring use up a random number too.
    if ((draw(rng) & 7) != 0)
        return;
    bool inside = false;
    for (const CellRect& r : ring_rectangles(stage))
        inside = inside || (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1);
    if (!inside)
        return;
    const std::int32_t a = draw(rng), b = draw(rng);
    // A cell is 100 units wide. Cell 23 with a draw of 37 gives 2300 + 7 - 15 = 2292.
    dust(effects, rng,
         {100.0f * static_cast<float>(x) + static_cast<float>(a % 30 - 15),
          100.0f * static_cast<float>(y) + static_cast<float>(b % 30 - 15), height},
         glm::vec3(0.0f), time);
    // One puff in five sets a new shake; otherwise the caller's value stays as it was.
    if (draw(rng) % 5 == 0)
        shake = shake_value(rng);
}

void sink_objects(Object& o, Event& e, float height, float time, std::uint32_t& rng,
                  effects::Effects& effects, float& shake) {
    const std::uint8_t ring = ring_of(o.kind);
    // Objects of other rings leave the event untouched, so the countdown acts on the current ring
    // alone.
    if (ring == 0 || e.stage != ring)
        return;
    if (e.event_countdown > 29) {
        const std::int32_t a = draw(rng);
        dust(effects, rng, {o.position.x + static_cast<float>(a % 300 - 150), o.position.y, height},
             o.angles, time);
        shake = shake_value(rng);
    } else if (e.event_countdown >= 1) {
        // The drop is measured from the start height, not from the last position. The speed is
        // shared through the event and grows with each object handled: at countdown 28 and speed
        // 2.0 the first object sits 4.0 lower, the next one 4.8.
        o.position.z =
            o.start_position.z - e.event_speed * static_cast<float>(30 - e.event_countdown);
        e.event_speed += 0.4f;
    } else {
        // The first object of the ring to get here closes the event, and the caller's loop then
        // stops. The rest of the ring is hidden by object_effects, which goes by the new stage.
        o.hidden_mesh = HIDDEN;
        e.stage = static_cast<std::uint8_t>(ring + 1);
        e.event_map = -1;
        e.event_kind = -1;
        e.event_countdown = -1;
        e.event_speed = -1.0f;
    }
}

std::int32_t thunder(const HeroView& hero, std::uint32_t pending, std::uint32_t& rng,
                     effects::Effects& effects) {
    const std::int32_t r1 = draw(rng);
    // Testing pending first keeps the modulo below from dividing by zero. With 4 pending and a
    // second draw of 10 the pick is 2; a pick of 0 means no pillar. Either way this return skips
    // the bolt near the hero.
    if (pending != 0 && r1 % 10 == 0)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(draw(rng)) % pending);
    if (hero.flag != 0)
        return 0;
    if (draw(rng) % 10 != 0)
        return 0;
    const std::int32_t dx = draw(rng) % 800, dy = draw(rng) % 800, s = draw(rng);
    const glm::vec3 at{hero.position.x + static_cast<float>(dx - 400),
                       hero.position.y + static_cast<float>(dy - 400), hero.position.z - 150.0f};
    effects.create_joint(rng, 2299, at, at, hero.angles, 9, effects::joints::Owner::none(),
                         50.0f + static_cast<float>(s % 10));
    return 0;
}

void object_effects(Object& o, AfterCtx& c, std::uint8_t stage) {
    const std::uint32_t k = o.kind;
    if (k <= 3) {
        if (o.state != 0 && o.hidden_mesh != HIDDEN) {
            const std::optional<glm::vec3> top = bone_point(c, 1);
            if (top && c.bones->bones.size() >= 2) {
                // A burst starts with the timer at 10, which fires the bolt and its sound once.
                // The timer then runs down to 4, and the call that finds it there clears the
                // state.
                if (o.timer == 10) {
                    c.effects.create_joint(c.rng, 2062, *top, *top, o.angles, 2,
                                           effects::joints::Owner::none(),
                                           60.0f + static_cast<float>(draw(c.rng) % 10));
                    c.effects.sound_queue.push_back(
                        static_cast<std::uint16_t>(156 + (draw(c.rng) & 1)));
                    o.timer -= 1;
                } else if (o.timer >= 5) {
                    o.timer -= 1;
                } else {
                    o.state = 0;
                }
            }
        }
        if (!early_stage(stage))
            o.hidden_mesh = HIDDEN;
    } else if (k == 4 || k == 5 || (k >= 13 && k <= 17)) {
        if (!early_stage(stage))
            o.hidden_mesh = HIDDEN;
    } else if (k >= 6 && k <= 12) {
        // The mesh is hidden right after the burst, so the emitter does not fire again while
        // hidden_mesh keeps that value.
        if (o.hidden_mesh != HIDDEN) {
            const Emitter& e = EMITTERS[k - 6];
            for (std::uint32_t i = 0; i < e.count; ++i)
                bound_particle(c, o, 2075, e.sub_kind, e.colour);
        }
        o.hidden_mesh = HIDDEN;
    } else if (k >= 18 && k <= 21) {
        o.hidden_mesh = (stage == 7 || stage == 8) ? -1 : HIDDEN;
    } else if (k >= 24 && k <= 29) {
        // This ring appears while the one before it sinks and goes once its own sinking is over.
        // At the stages not named here the mesh keeps its setting; 255 counts as past 7.
        if (stage == 4 || stage == 5)
            o.hidden_mesh = -1;
        else if (stage > 7)
            o.hidden_mesh = HIDDEN;
    } else if (k >= 30 && k <= 35) {
        if (stage == 1 || stage == 2)
            o.hidden_mesh = -1;
        else if (stage > 4)
            o.hidden_mesh = HIDDEN;
    }
}

}  // namespace vorn_3d::objects::riven_crag
