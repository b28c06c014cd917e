#pragma once
// The model effects of a scene: up to 200 effects drawn from models, each made from a request.
// This is the recording stand-in the actors and objects are built against: it keeps every
// request in its slot and logs every call with its arguments in order, so tests can read what
// was asked for and fill the pool. It draws nothing and runs no per-kind behaviour.

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace vorn_3d::terrain {
class Terrain;
}
namespace vorn_3d::effects {
struct Effects;
}

namespace vorn_3d::model_effects {

inline constexpr std::size_t SLOTS = 200;

// Who an effect belongs to: tag 0 nobody, tag 1 the monster `id`.
struct Owner {
    std::uint16_t tag = 0;
    std::uint16_t id = 0;
    friend bool operator==(const Owner&, const Owner&) = default;
};

// What a caller asks for, in the order the fields are given.
struct Request {
    std::uint64_t link = 0;
    std::uint64_t link_index = 0;
    Owner owner;
    std::uint8_t flag = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};  // degrees
    glm::vec3 colour{1.0f};
    std::int32_t sub_kind = 0;
    std::uint16_t kind = 0;
    std::uint16_t model = 0;  // the owner's model id for owned effects, else 0
    std::int16_t value = 0;
    std::uint8_t extra = 0;
    std::uint8_t piece = 0;  // numbers the pieces of a breaking body, else 0
    friend bool operator==(const Request&, const Request&) = default;
};

// One slot.
struct Made {
    bool live = false;
    Request request;
    // Written by callers right after a successful create.
    std::uint8_t hold = 0;
    std::uint8_t marker = 0;
    float time = 0.0f;
    glm::vec3 velocity{0.0f};  // in the effect's own frame, added every tick
};

// The outcome of a create: whether a slot was free, and which one was taken.
struct Created {
    bool created = false;
    std::size_t slot = 0;
};

// The calls, as recorded.
struct CreateCall {
    std::uint32_t rng = 0;  // the random state handed in
    bool terrain = false;   // a terrain was handed in
    bool effects = false;   // the effect pools were handed in
    Request request;
    Created result;
};
struct CreateOwnedCall {
    std::uint32_t rng = 0;
    std::int32_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 colour{1.0f};
    std::int32_t sub_kind = 0;
    std::uint16_t monster = 0;
    std::uint16_t model = 0;
    Created result;
};
using Call = std::variant<CreateCall, CreateOwnedCall>;

class ModelEffects {
public:
    // Takes the first free slot for the request; with every slot live nothing is made.
    Created create(std::uint32_t& rng, const terrain::Terrain* terrain, effects::Effects* effects,
                   const Request& request);
    // `create` for an effect owned by a monster: owner (1, monster) and its model id. The
    // callers always have a terrain; the stand-in only records whether one came.
    Created create_owned(std::uint32_t& rng, const terrain::Terrain* terrain, std::int32_t kind,
                         const glm::vec3& position, const glm::vec3& angles,
                         const glm::vec3& colour, std::int32_t sub_kind, std::uint16_t monster,
                         std::uint16_t model);

    std::array<Made, SLOTS> made{};
    // Every call, oldest first; `create_owned` also logs the `create` it makes.
    std::vector<Call> calls;

    std::size_t live() const;

private:
    Created take(const Request& request);
};

}  // namespace vorn_3d::model_effects
