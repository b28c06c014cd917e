// Multi-arrow shots and the fire ring: one game event made into several model effects.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/model_effects.hpp"

#include <cmath>

namespace vorn_3d::model_effects {

namespace {

// The shot of the first weapon slot's item (bows), 0 for none.
std::uint16_t first_kind(std::int32_t weapon) {
    // An item from the second slot's table gives 0 here, so create_arrows can ask both tables
    // without first working out what kind of weapon is held.
    switch (weapon) {
        case 2690:
        case 2691:
            return 248;
        case 2692:
            return 252;
        case 2693:
            return 250;
        case 2694:
            return 249;
        case 2695:
            return 255;
        case 2696:
            return 254;
        case 2698:
            return 275;
        case 2700:
            return 299;
        case 2701:
            return 302;
        default:
            return 0;
    }
}

// The shot of the second weapon slot's item (crossbows and quivers), 0 for none.
std::uint16_t second_kind(std::int32_t weapon) {
    switch (weapon) {
        case 2682:
        case 2683:
        case 2685:
        case 2686:
        case 2687:
            return 247;
        case 2684:
            return 251;
        case 2688:
            return 253;
        case 2699:
            return 276;
        case 2702:
            return 313;
        case 2703:
            return 277;
        case 2704:
            return 278;
        default:
            return 0;
    }
}

}  // namespace

// The yaws the arrows fly at, in creation order, and the yaw handed back to the caller as the
// facing. With heading 90, the four-arrow case gives 95, 105, 85, 75 and facing 105; the
// three-arrow case gives 90, 105, 75 and facing 90.
std::pair<std::vector<float>, float> arrow_yaws(bool several, std::uint8_t map,
                                                std::int32_t weapon1, std::int32_t weapon2,
                                                float heading) {
    // These maps force a single arrow even when several are asked for.
    if (!several || map == 46 || map == 51 || map == 52)
        return {{heading}, heading};
    const bool four = weapon1 == 2700 || weapon1 == 2701 || weapon2 == 2704;
    std::vector<float> out;
    float h = heading;
    if (four) {
        // The steps add up on `h`, so each one is relative to the arrow before it, not to the
        // heading. The facing below is worked out from the last arrow, so changing a step changes
        // it too.
        for (const float step : {5.0f, 10.0f, -20.0f, -10.0f})
            out.push_back(h += step);
        return {out, h + 30.0f};
    }
    for (const float step : {0.0f, 15.0f, -30.0f})
        out.push_back(h += step);
    return {out, h + 15.0f};
}

float ModelEffects::create_arrows(std::uint32_t& rng, const terrain::Terrain* terrain,
                                  effects::Effects* effects, const ArrowShot& shot, bool several,
                                  std::uint8_t map) {
    const auto [headings, facing] =
        arrow_yaws(several, map, shot.weapon1, shot.weapon2, shot.heading);
    // Recorded before the map 46 return, so a shot that makes no arrows still leaves its record.
    // The arrows go through `make`, which adds no Create record of its own.
    recording.add(recording::Arrows{shot, several, map, effects != nullptr, facing});
    if (map == 46)
        return facing;
    // Each table gives none outside its own range, so the weapons' cases come down to: the
    // first slot's shot, then the second slot's.
    const std::uint16_t k1 = first_kind(shot.weapon1);
    // Both kinds can be set at once; each heading then gets two effects, the first slot's before
    // the second's.
    const std::uint16_t k2 = second_kind(shot.weapon2);
    Made m;
    m.actor = shot.actor;
    m.position = shot.position;
    m.light = shot.light;
    m.sub_kind = map == 52 ? 2 : 0;
    for (const float h : headings) {
        m.angles = {0.0f, 0.0f, h};
        for (const std::uint16_t kind : {k1, k2})
            if (kind != 0) {
                m.kind = kind;
                make(rng, terrain, effects, m);
            }
    }
    return facing;
}

void ModelEffects::inferno_ring(std::uint32_t& rng, const terrain::Terrain* terrain,
                                effects::Effects& effects, glm::vec3 centre, float clock) {
    recording.add(recording::Ring{centre, clock});
    // Eight points 45 degrees apart at radius 220: i = 0 lies at −220 on y, i = 2 at +220 on x.
    for (int i = 0; i < 8; ++i) {
        const float a = 45.0f * static_cast<float>(i);
        const glm::vec3 p = centre + glm::vec3(220.0f * std::sin(a * effects::DEG),
                                               -220.0f * std::cos(a * effects::DEG), 0.0f);
        effects.burst(rng, p, clock);
        Made m;
        m.position = p;
        m.angles = {0.0f, 0.0f, a};
        m.light = glm::vec3(1.0f);
        for (const std::int32_t sub : {1, 0}) {
            // One draw per piece picks kind 218 or 219, so the two pieces at a point may differ.
            m.kind = static_cast<std::uint16_t>(218 + (draw(rng) & 1));
            m.sub_kind = sub;
            // Null effects make `make` skip joint and sprite follow-ups, while child effects are
            // still created.
            make(rng, terrain, nullptr, m);
        }
    }
}

}  // namespace vorn_3d::model_effects
