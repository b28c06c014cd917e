/*
 * Hands out effect slots and logs the creation calls, storing requests as they come and taking no
 * draw from the random state. Both ways of creating end in one search for the lowest free slot,
 * whose outcome goes into the log beside the arguments. An owned creation leaves two entries: its
 * own first, then that of the plain creation it forwards to.
 */
#include "model_effects/model_effects.hpp"

#include <algorithm>

namespace vorn_3d::model_effects {

Created ModelEffects::take(const Request& request) {
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (!made[i].live) {
            // Resetting the whole slot first keeps values of its previous effect from leaking into
            // the new one.
            made[i] = Made{};
            made[i].live = true;
            made[i].request = request;
            return {true, i};
        }
    }
    return {};
}

Created ModelEffects::create(std::uint32_t& rng, const terrain::Terrain* terrain,
                             effects::Effects* effects, const Request& request) {
    const Created result = take(request);
    calls.emplace_back(CreateCall{rng, terrain != nullptr, effects != nullptr, request, result});
    return result;
}

Created ModelEffects::create_owned(std::uint32_t& rng, const terrain::Terrain* terrain,
                                   std::int32_t kind, const glm::vec3& position,
                                   const glm::vec3& angles, const glm::vec3& colour,
                                   std::int32_t sub_kind, std::uint16_t monster,
                                   std::uint16_t model) {
    const std::size_t at = calls.size();
    calls.emplace_back(
        CreateOwnedCall{rng, kind, position, angles, colour, sub_kind, monster, model, {}});
    Request r;
    r.owner = {1, monster};
    r.position = position;
    r.angles = angles;
    r.colour = colour;
    r.sub_kind = sub_kind;
    r.kind = static_cast<std::uint16_t>(kind);
    r.model = model;
    const Created result = create(rng, terrain, nullptr, r);
    // The entry is reached by index because create has appended to the same log since, so a
    // reference taken earlier might no longer hold.
    std::get<CreateOwnedCall>(calls[at]).result = result;
    return result;
}

std::size_t ModelEffects::live() const {
    return static_cast<std::size_t>(
        std::count_if(made.begin(), made.end(), [](const Made& m) { return m.live; }));
}

}  // namespace vorn_3d::model_effects
