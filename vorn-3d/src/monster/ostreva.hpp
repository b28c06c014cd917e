#pragma once
// The ostreva family's specials: the per-tick smoke and per-frame glows are methods of
// `Monster` (ostreva.cpp), the body pass is in ostreva/body.cpp and the boss's death in
// ostreva/zorvath.cpp. This header holds the boss's glow charge, which tests read directly.

#include <cstdint>

namespace vorn_3d::monster::ostreva {

// The boss's swell and pulse after `ticks` ticks of action 5 at `frame`, and the glow factor.
// With no tick the factor is the one the next tick would give and swell and pulse stay.
struct BossGlow {
    std::uint16_t swell = 0;
    std::uint8_t pulse = 0;
    float factor = 0.0f;
};
BossGlow boss_glow(std::uint16_t swell, std::uint8_t pulse, float frame, std::int32_t ticks);

}  // namespace vorn_3d::monster::ostreva
