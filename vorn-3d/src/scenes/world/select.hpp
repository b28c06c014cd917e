#pragma once
// How the world scene names its actors, and what it remembers of each actor it drew this frame.

#include <glm/vec3.hpp>

#include <cstdint>

namespace vorn_3d::scenes::world::select {

// Owner kinds of a `Target` and a `Drawn`.
inline constexpr std::uint16_t MONSTER = 0;  // a monster or an NPC
inline constexpr std::uint16_t PLAYER = 1;   // another player (or an offline figure)
inline constexpr std::uint16_t HERO = 2;     // our own character; the id means nothing

struct Target {
    std::uint16_t kind = MONSTER;
    std::uint16_t id = 0;
    friend bool operator==(const Target&, const Target&) = default;
    friend auto operator<=>(const Target&, const Target&) = default;
};

// Categories of a drawn actor.
inline constexpr std::uint8_t CATEGORY_PLAYER = 1;
inline constexpr std::uint8_t CATEGORY_MONSTER = 2;
inline constexpr std::uint8_t CATEGORY_NPC = 4;
inline constexpr std::uint8_t CATEGORY_TRAP = 8;

// One actor drawn in the current frame, with the box the pointer is tested against.
struct Drawn {
    std::uint16_t kind = MONSTER;
    std::uint16_t id = 0;
    glm::vec3 position{0.0f};
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
    float scale = 1.0f;
    std::uint8_t dying = 0;
    std::uint8_t category = CATEGORY_PLAYER;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

}  // namespace vorn_3d::scenes::world::select
