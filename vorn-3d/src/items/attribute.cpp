/*
 * Picks the starting drawing values of an item model from its id: defaults first, then a switch
 * that changes only what that id needs. Moving light and one sliding offset follow the clock,
 * while random offsets and one random light come from rng. The caller's rng state moves on with
 * each draw, so the number and order of draws for an id also decide what later draws give.
 */
#include "items/attribute.hpp"

#include "effects/random.hpp"
#include "items/time.hpp"

#include <cstdint>

namespace vorn_3d::items::attribute {

namespace {

void random_offsets(Attributes& a, std::uint32_t& rng) {
    // The first draw goes to u and the second to v; a draw of 37 leaves 7 and so gives 0.7.
    const std::int32_t r1 = effects::draw(rng);
    const std::int32_t r2 = effects::draw(rng);
    a.blend_u = 0.1f * static_cast<float>(r1 % 10);
    a.blend_v = 0.1f * static_cast<float>(r2 % 10);
}

}  // namespace

Attributes object_attribute(std::uint32_t m, std::uint32_t& rng, game_clock::Time t) {
    Attributes a;
    // This is only the start: 6781, 7803, 7823 and 8314 replace the scale in the switch.
    a.scale = m >= 2170 && m <= 3705 ? 0.7f : 0.8f;
    const auto pulse = [&](float depth, float base) { return depth * wave(t, 0.004) + base; };
    switch (m) {
        case 639:
        case 647:
        case 3203:
        case 7290:
            a.blend_mesh = 1;
            break;
        case 644:
        case 1664:
        case 2170:
        case 3717:
        case 3718:
        case 3719:
            a.blend_mesh = 1;
            a.blend_light = pulse(0.3f, 0.7f);
            break;
        case 648: {
            a.blend_mesh = 1;
            const std::int32_t r = effects::draw(rng);
            a.blend_light = pulse(0.3f, 0.7f);
            a.blend_u = 0.1f * static_cast<float>(r % 10);
            break;
        }
        case 665:
        case 1665:
        case 3722:
            // For these ids base_passes draws mesh 2 in a pass of its own.
            a.hidden_mesh = 2;
            break;
        case 1662:
            a.blend_mesh = 1;
            a.blend_light = pulse(0.2f, 0.8f);
            break;
        case 1663:
        case 6778:
        case 6786:
        case 6787:
        case 6788:
        case 6789:
        case 6798:
            a.blend_mesh = 0;
            break;
        case 2179:
            // u slides back with time: 500 ms gives -0.25 and 1999 ms gives -0.9995, then it
            // restarts at 0, one whole texture on.
            a.blend_u = static_cast<float>(whole_ms(t) % 2000) * -0.0005f;
            break;
        case 2180:
            a.hidden_mesh = 1;
            break;
        case 2688:
        case 2695:
        case 2696:
        case 3200:
            a.blend_mesh = -2;
            a.blend_light = pulse(0.3f, 0.7f);
            break;
        case 2698:
        case 3202:
            a.blend_mesh = -2;
            a.blend_light = pulse(0.2f, 0.9f);
            break;
        case 3194:
            a.blend_mesh = 2;
            break;
        case 3199:
            a.blend_mesh = 2;
            random_offsets(a, rng);
            break;
        case 3201: {
            const std::int32_t r = effects::draw(rng);
            a.blend_mesh = 1;
            // The remainder runs to 10, not 9, so the light can reach 1.0.
            a.blend_light = 0.1f * static_cast<float>(r % 11);
            break;
        }
        case 3205:
            a.blend_mesh = 2;
            a.blend_light = pulse(0.3f, 0.7f);
            break;
        case 3720:
            a.blend_mesh = 1;
            random_offsets(a, rng);
            break;
        case 4242:
        case 5266:
            // The same form as pulse, but at a rate of 0.001, and blend_mesh keeps its -1.
            a.blend_light = 0.4f * wave(t, 0.001) + 0.6f;
            break;
        case 6781:
            a.scale = 0.5f;
            a.blend_mesh = 0;
            break;
        case 7803:
            a.scale = 1.0f;
            break;
        case 7823:
            a.scale = 0.5f;
            break;
        case 8314:
            a.scale = 0.7f;
            break;
        default:
            break;
    }
    return a;
}

}  // namespace vorn_3d::items::attribute
