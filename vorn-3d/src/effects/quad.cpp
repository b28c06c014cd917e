/*
 * Computes one vertex of a camera-facing quad from its corner offsets, with an optional turn in
 * the quad's plane first.
 */
#include "effects/quad.hpp"

namespace vorn_3d::effects {

gfx::Vertex quad_vertex(const Quad& quad, const Corner& corner) {
    float a = corner.a, b = corner.b;
    if (quad.rotation) {
        const math::Mat34& m = *quad.rotation;
        // Both products need the unturned offsets, hence the temporaries.
        const float ra = m[0][0] * a + m[0][1] * b;
        const float rb = m[1][0] * a + m[1][1] * b;
        a = ra;
        b = rb;
    }
    gfx::Vertex v;
    v.pos = quad.origin + quad.right * a + quad.up * b;
    v.uv = corner.uv;
    v.color = quad.colour;
    return v;
}

}  // namespace vorn_3d::effects
