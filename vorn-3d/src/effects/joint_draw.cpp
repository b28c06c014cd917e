// Joints drawn as textured ribbons through their trail sections: strip A through corners 2 and
// 3, strip B through corners 0 and 1, each segment one quad (two triangles). A segment takes the
// far corners of the strip's previous one as its near corners where they are the same corner
// (place, texture coordinate and colour), so a ribbon of n segments writes 2n + 2 corners.

#include "effects/joint_tick.hpp"
#include "gfx/vertex_writer.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn_3d::effects {

namespace {

using gfx::state::State;
namespace st = gfx::state;

State state_of(const joints::Joint& j) {
    State s{false, true, false, false, st::BLEND_ADD};
    if (j.mode == 2)
        s = {true, true, true, false, st::BLEND_ADD};
    else if (j.mode == 3)
        s.blend = st::BLEND_DARKEN;
    else if (j.mode == 4)
        s.blend = st::BLEND_BRIGHTEN;
    // The fast flare shows through everything.
    if (j.bitmap == 2066 && j.sub_kind == 8) {
        s.depth_test = false;
        s.depth_write = false;
    }
    return s;
}

bool aura_faded(const joints::Joint& j) {
    if (j.bitmap != 300)
        return false;
    switch (j.sub_kind) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 9:
        case 10:
            return true;
        default:
            return false;
    }
}

// The far corners of a strip's last segment, by their place in the frame's vertices, with the
// texture coordinate u and the colour they were written with. The next segment's near corners
// are the same trail section, so they are the same corners where u and the colour agree.
struct Strip {
    std::uint32_t c = 0, d = 0;
    float u = 0.0f;
    glm::vec4 rgba{0.0f};
    bool open = false;
};

// One quad from the near pair (a, b) to the far pair (c, d), drawn as the triangles a b c and
// a c d; v runs from `va` at a and d to `vb` at b and c. (a, b) must be the trail section the
// strip's previous segment ended on. Inlined into the joint loop: a call for every segment, with
// its dozen arguments, cost as much as the segment's corners.
[[gnu::always_inline]] inline void segment(gfx::VertexWriter& out, std::uint32_t*& indices,
                                           Strip& strip, const glm::vec3& a, const glm::vec3& b,
                                           const glm::vec3& c, const glm::vec3& d, float u0,
                                           float u1, float va, float vb, const glm::vec4& rgba) {
    std::uint32_t ia, ib;
    if (strip.open && strip.u == u0 && strip.rgba == rgba) {
        ia = strip.d;
        ib = strip.c;
    } else {
        ia = out.put(a, {u0, va}, rgba);
        ib = out.put(b, {u0, vb}, rgba);
    }
    const std::uint32_t ic = out.put(c, {u1, vb}, rgba);
    const std::uint32_t id = out.put(d, {u1, va}, rgba);
    indices[0] = ia;
    indices[1] = ib;
    indices[2] = ic;
    indices[3] = ia;
    indices[4] = ic;
    indices[5] = id;
    indices += 6;
    strip = {ic, id, u1, rgba, true};
}

}  // namespace

void Effects::render_joints(gfx::Frame& frame, float clock) const {
    const float V = static_cast<float>(joints::tick::clock_phase(clock)) * 0.001f;
    for (const joints::Joint& j : joints) {
        const std::int32_t b = std::min<std::int32_t>(j.trail_used, joints::TRAIL - 1);
        if (!j.alive || b <= 0 || j.strips == 0)
            continue;
        const Bitmap* tex = bitmap(j.texture);
        if (!tex)
            continue;
        glm::vec3 base = j.colour;
        if (aura_faded(j))
            base *= static_cast<float>(std::min(j.life, 20)) * 0.05f;
        const State state = state_of(j);
        const float len = static_cast<float>(j.trail_len);
        const bool thunder = j.bitmap == 2061 || j.bitmap == 2062;
        const bool sweep = j.bitmap == 2069 && j.sub_kind == 0;
        const bool spiral = j.bitmap == 2085 && j.sub_kind <= 4;
        const bool counter = j.bitmap == 2062 && j.sub_kind == 0;
        const bool strip_a = (j.strips & 1) != 0 && !sweep;
        const bool strip_b = (j.strips & 2) != 0 || sweep;
        // The fading flare leaves out its last segment.
        const std::int32_t segments =
            j.bitmap == 2066 && (j.sub_kind == 9 || j.sub_kind == 10) ? b - 1 : b;
        const std::size_t strips = std::size_t{strip_a} + std::size_t{strip_b};
        // A joint's segments all share one texture and state: the joint is one indexed run, its
        // corners and indices written in place on the frame's lists, the index list grown once
        // by the six indices of every segment.
        gfx::VertexWriter out(frame.vertices, 4 * strips * static_cast<std::size_t>(segments));
        auto& indices = frame.indices;
        const std::size_t first = indices.size();
        const std::size_t need_indices = first + 6 * strips * static_cast<std::size_t>(segments);
        if (need_indices > indices.capacity())
            indices.reserve(std::max(need_indices, 2 * indices.capacity()));
        indices.resize(need_indices);
        std::uint32_t* at = indices.data() + first;
        Strip along_a, along_b;
        for (std::int32_t i = 0; i < segments; ++i) {
            const auto d0 = static_cast<float>(b - i);
            const auto d1 = static_cast<float>(b - i - 1);
            float u0, u1;
            if (j.scroll) {
                u0 = d0 * 0.125f - 2.0f * V;
                u1 = d1 * 0.125f - 2.0f * V;
            } else {
                const float L = j.trail_len < 3 ? 1.0f : len - 1.0f;
                u0 = d0 / L;
                u1 = d1 / L;
            }
            if (thunder) {
                u0 = 2.0f * u0 - V;
                u1 = 2.0f * u1 - V;
            }
            glm::vec3 colour = base;
            if (sweep) {
                colour = glm::vec3((len - static_cast<float>(i)) / len * 2.0f * j.colour.r);
            } else if (spiral) {
                const float H = static_cast<float>(
                    std::max<std::int64_t>((static_cast<std::int64_t>(j.trail_len) - 1) / 2, 1));
                u0 = d0 / H - V;
                u1 = d1 / H - V;
                colour = base * (d1 / len * 2.0f);
            } else if (counter) {
                const float n = j.colour.b;
                const float whole = std::trunc(n);
                const auto fi = static_cast<float>(i);
                colour = glm::vec3(whole == fi ? n - fi : fi < whole ? 0.7f : 0.0f);
            }
            const auto& c0 = j.trail[static_cast<std::size_t>(i)].corners;
            const auto& c1 = j.trail[static_cast<std::size_t>(i) + 1].corners;
            const glm::vec4 rgba{colour, 1.0f};
            if (strip_a) {
                segment(out, at, along_a, c0[2], c0[3], c1[3], c1[2], u0, u1, 1.0f, 0.0f, rgba);
            }
            if (strip_b) {
                const float shift = thunder ? 2.0f * V : 0.0f;
                segment(out, at, along_b, c0[0], c0[1], c1[1], c1[0], u0 + shift, u1 + shift, 0.0f,
                        1.0f, rgba);
            }
        }
        out.done();
        indices.resize(static_cast<std::size_t>(at - indices.data()));
        frame.draw_appended_indexed(tex->tex, state, first);
    }
}

}  // namespace vorn_3d::effects
