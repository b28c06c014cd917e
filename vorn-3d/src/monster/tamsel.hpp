#pragma once
// The tamsel family (models 503 to 508, monster numbers 304 to 309): their frame special and
// weapon trails are methods of `Monster` (tamsel.cpp); this header holds what an attack raises.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorn_3d::monster::tamsel {

// A model effect an attack raises: kind and sub kind.
using AttackEffect = std::pair<std::uint16_t, std::int32_t>;

// The model effects the attack of monster `number` raises at this value of its attack timer in
// `action`: none for monsters without such effects (the scene then draws the attack itself), an
// empty list for theirs at any other moment.
std::optional<std::vector<AttackEffect>> attack_effects(std::uint16_t number,
                                                        std::uint8_t attack_timer,
                                                        std::uint32_t action);

}  // namespace vorn_3d::monster::tamsel
