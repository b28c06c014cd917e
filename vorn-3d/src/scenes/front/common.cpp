/*
 * Turns a float clock into whole numbers, copies a character into a drawable figure, emits
 * textured quads and answers the effect pools' actor lookups. Both FigureWorld queries go through
 * find, so its any-id switch decides whose position and action they return.
 */
#include "scenes/front/common.hpp"

#include <cmath>
#include <limits>

namespace vorn_3d::scenes::front {

template <class Int>
Int whole_ms(float clock) {
    const double t = std::trunc(static_cast<double>(clock));
    // NaN compares false with both limits, so without this test it would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(t))
        return 0;
    if (t <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // For 64 bits the limit becomes 2^63 as a double, one more than the type holds, so the test
    // has to be >= and not >.
    if (t >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}
template std::int32_t whole_ms<std::int32_t>(float);
template std::int64_t whole_ms<std::int64_t>(float);

vorn_3d::character::Figure figure_view(const vorn_3d::character::Character& c,
                                       game_clock::Time clock) {
    vorn_3d::character::Figure f(c.anim, c.gear);
    f.head_mark = c.head_mark;
    f.head = c.head;
    f.wing_anim = c.wing_anim;
    f.pet_anim = c.pet_anim;
    f.facing = c.walker.facing;
    f.position = c.walker.position;
    f.scale = c.scale;
    f.alpha = c.alpha;
    f.ambient = c.ambient;
    f.time = clock;
    f.aura = c.aura;
    f.safe = c.safe;
    f.display = c.display;
    f.class_byte = c.class_byte;
    f.event_weapon = c.event_weapon;
    return f;
}

void quad(gfx::Frame& frame, gfx::TexId tex, gfx::state::State state, float x0, float y0, float x1,
          float y1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 colour) {
    const gfx::Vertex tl{{x0, y0, 0.0f}, {uv0.x, uv0.y}, colour};
    const gfx::Vertex bl{{x0, y1, 0.0f}, {uv0.x, uv1.y}, colour};
    const gfx::Vertex br{{x1, y1, 0.0f}, {uv1.x, uv1.y}, colour};
    const gfx::Vertex tr{{x1, y0, 0.0f}, {uv1.x, uv0.y}, colour};
    const gfx::Vertex run[6] = {tl, bl, br, tl, br, tr};
    frame.draw(tex, state, run);
}

const Posed* FigureWorld::find(std::uint16_t id) const {
    // The id is ignored here, so an id that no figure carries still gets the first one; an empty
    // list gives null.
    if (any_id_)
        return figures_.empty() ? nullptr : &figures_.front();
    for (const auto& f : figures_)
        if (f.id == id)
            return &f;
    return nullptr;
}

std::optional<glm::vec3> FigureWorld::owner_position(const effects::joints::Owner& owner) const {
    // Owners of another tag have no position here, and their key is not looked up.
    if (owner.tag != effects::joints::OWNER_ACTOR)
        return std::nullopt;
    const Posed* f = find(owner.key);
    return f ? std::optional<glm::vec3>(f->position) : std::nullopt;
}

std::optional<std::uint64_t> FigureWorld::actor_action(std::uint16_t id) const {
    const Posed* f = find(id);
    return f ? std::optional<std::uint64_t>(f->action) : std::nullopt;
}

}  // namespace vorn_3d::scenes::front
