#pragma once
// A log of the effects' create calls with their arguments, in call order, for tests of the
// code that asks for effects (actors, scenery, model effects). Off by default; while off
// nothing is stored. A composite call (a fire, a burst) is logged before the creations it
// makes itself.

#include "base/call_log.hpp"
#include "effects/joints.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace vorn_3d::effects::recording {

struct Particle {
    std::uint32_t type = 0;
    glm::vec3 position{0.0f}, angles{0.0f}, colour{0.0f};
    std::uint32_t kind = 0;
    float clock = 0.0f;
    float scale = 0.0f;
    friend bool operator==(const Particle&, const Particle&) = default;
};

struct Fire {
    std::uint32_t what = 0;
    glm::vec3 position{0.0f}, angles{0.0f}, colour{0.0f}, offset{0.0f};
    float clock = 0.0f;
    bool light = false;  // a light grid was handed in
    friend bool operator==(const Fire&, const Fire&) = default;
};

struct Burst {
    glm::vec3 position{0.0f};
    float clock = 0.0f;
    friend bool operator==(const Burst&, const Burst&) = default;
};

struct Joint {
    std::uint32_t bitmap = 0;
    glm::vec3 position{0.0f}, target{0.0f}, angles{0.0f};
    std::uint32_t sub_kind = 0;
    joints::Owner owner;
    float scale = 0.0f;
    friend bool operator==(const Joint&, const Joint&) = default;
};

struct Blur {
    std::uint64_t owner = 0;
    std::int16_t dark = 0;
    glm::vec3 a{0.0f}, b{0.0f}, colour{0.0f};
    std::int32_t kind = 0;
    bool short_life = false;
    std::int32_t key = 0;
    friend bool operator==(const Blur&, const Blur&) = default;
};

struct Sprite {
    std::uint32_t bitmap = 0;
    std::uint32_t blend = 0;
    float scale = 0.0f;
    glm::vec3 position{0.0f}, colour{0.0f};
    float rotation = 0.0f;
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

using Call = std::variant<Particle, Fire, Burst, Joint, Blur, Sprite>;

using Recording = CallLog<Call>;

}  // namespace vorn_3d::effects::recording
