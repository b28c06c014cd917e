#pragma once
// What the world scene keeps for the visuals of fights beside its actors: the hero's id, the
// casts the tick is still to show, the marks of each figure that the figure record does not
// carry (repeat count, skill, aim point), the hero's speeds and the instants the teleport
// visual is timed from, and the rise of each damage number.

#include "scenes/world/select.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace vorn_3d::scenes::world::visuals {

// The marks of one figure (the hero under (HERO, 0), another player under (PLAYER, id)).
struct Marks {
    std::uint8_t repeat = 0;
    std::uint8_t skill = 0;        // the current skill byte
    std::uint8_t effect_level = 0;
    glm::vec3 aim_point{0.0f};
    std::uint8_t status = 0;       // 1 when the last skill put its state on the target
};

// How a damage number rises; kept beside the scene's point slots, one per slot.
struct PointRise {
    float delay = 10.0f;
    float rise = 0.0f;
    bool rising = true;
    std::int32_t kind = 0;  // −2 stops the shrinking
};

inline constexpr std::size_t POINT_SLOTS = 100;

struct VisualState {
    std::optional<std::uint16_t> hero_id;
    // Aim words by caster: bit 0 clear aims at the actor in bits 16..31, set at a place.
    std::map<select::Target, std::uint32_t> pending_casts;
    std::optional<std::uint64_t> appear_mark;
    std::pair<std::uint16_t, std::uint16_t> hero_speeds{0, 0};  // attack, magic
    std::optional<float> command_sent_at;  // game clock, milliseconds
    std::optional<float> teleport_at;
    std::uint8_t raven_level = 0;
    std::map<select::Target, Marks> marks;
    std::array<PointRise, POINT_SLOTS> rises{};

    Marks& marks_of(select::Target t) { return marks[t]; }
};

}  // namespace vorn_3d::scenes::world::visuals
