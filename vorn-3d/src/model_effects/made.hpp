#pragma once
// What code outside the model-effect pool needs to ask it for an effect: the request record, the
// outcome and the pool's size. Actors hold the pool by reference through this header; the files
// that call the pool include model_effects.hpp.

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorn_3d::model_effects {

inline constexpr std::size_t SLOTS = 200;

// An item whose model an effect draws.
struct Item {
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    friend bool operator==(const Item&, const Item&) = default;
};

// What a creator asks for.
struct Made {
    std::optional<std::uint64_t> parent;
    std::optional<std::uint16_t> actor;
    std::optional<Item> item;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 light{0.0f};
    std::int32_t sub_kind = 0;
    std::uint16_t kind = 0;
    std::uint16_t actor_model = 0;
    std::int16_t param = 0;
    std::uint8_t mode = 0;
    std::uint8_t counter = 0;
    friend bool operator==(const Made&, const Made&) = default;
};

// The outcome of a creation: the slot's `alive` after its kind's values (false for a refused
// kind), and the slot (SLOTS when the pool was full and nothing happened).
struct Created {
    bool created = false;
    std::uint64_t slot = SLOTS;
    friend bool operator==(const Created&, const Created&) = default;
};

class ModelEffects;

}  // namespace vorn_3d::model_effects
