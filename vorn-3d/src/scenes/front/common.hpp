#pragma once
// What the two front scenes (the login backdrop and the character list) share: the game's
// random draw, the figure view built from a standing character, the one-quad helper of their
// 2D layer and the effect-pool queries they answer from their few figures.

#include "character/character.hpp"
#include "character/figure.hpp"
#include "effects/joints.hpp"
#include "gfx/frame.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorn_3d::scenes::front {

// One step of the scenes' generator: x ← x·214013 + 2531011 (wrapping), drawing (x >> 16) & 0x7fff.
inline std::uint32_t draw(std::uint32_t& rng) {
    rng = rng * 214013u + 2531011u;
    return (rng >> 16) & 0x7fffu;
}

// The clock truncated toward zero to whole milliseconds, saturating at the range of `Int`
// (a NaN clock counts as 0).
template <class Int>
Int whole_ms(float clock);

// The frame's view of a standing character.
vorn_3d::character::Figure figure_view(const vorn_3d::character::Character& c,
                                       game_clock::Time clock);

// One quad of two triangles (top left, bottom left, bottom right) and (top left, bottom right,
// top right) over (x0, y0)–(x1, y1) at z 0, with texture coordinates uv0 at the top left to uv1
// at the bottom right.
void quad(gfx::Frame& frame, gfx::TexId tex, gfx::state::State state, float x0, float y0, float x1,
          float y1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 colour);

// A figure as the effect pools see it: its position, facing and current action.
struct Posed {
    std::uint16_t id = 0;
    glm::vec3 position{0.0f};
    float facing = 0.0f;
    std::uint32_t action = 0;
};

// The joints' queries answered from the front figures. `any_id` answers every actor id with
// the first figure (the login scene's one figure); otherwise ids are matched.
class FigureWorld final : public effects::joints::JointWorld {
public:
    FigureWorld(std::uint32_t& rng, effects::Ground* ground, float clock, std::int32_t ticks,
                std::vector<Posed> figures, bool any_id)
        : JointWorld(rng, ground, clock, ticks), figures_(std::move(figures)), any_id_(any_id) {}

    const Posed* find(std::uint16_t id) const;
    std::optional<glm::vec3> owner_position(const effects::joints::Owner& owner) const override;
    std::optional<std::uint64_t> actor_action(std::uint16_t id) const override;

private:
    std::vector<Posed> figures_;
    bool any_id_ = false;
};

}  // namespace vorn_3d::scenes::front
