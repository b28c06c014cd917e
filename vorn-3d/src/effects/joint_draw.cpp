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

// The two triangles a b c and a c d of a quad, by its corners' places in the frame's vertices.
[[gnu::always_inline]] inline void quad_indices(std::uint32_t*& at, std::uint32_t a,
                                                std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = a;
    at[4] = c;
    at[5] = d;
    at += 6;
}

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
    quad_indices(indices, ia, ib, ic, id);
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
        // The texture coordinates u0 to u1 and the colour of segment i.
        const auto section = [&](std::int32_t i, float& u0, float& u1) {
            const auto d0 = static_cast<float>(b - i);
            const auto d1 = static_cast<float>(b - i - 1);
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
            return glm::vec4{colour, 1.0f};
        };
        // A joint's segments all share one texture and state: the joint is one indexed run, its
        // corners and indices written in place on the frame's lists.
        auto& indices = frame.indices;
        const std::size_t first = indices.size();
        const float shift = thunder ? 2.0f * V : 0.0f;  // strip B's texture offset
        if (!sweep && !spiral && !counter) {
            // One colour along the joint, and each segment's u starting where the last one's
            // ended (the same sum of the same section number): every segment after the first
            // takes the last one's far corners as its near ones, so each strip is written as
            // its trail sections' corner pairs, without comparing or keeping their values.
            auto& out = frame.vertices;
            const std::size_t need = out.size() + strips * (2 + 2 * std::size_t(segments));
            if (need > out.capacity())
                out.reserve(std::max(need, 2 * out.capacity()));
            const auto put = [&out](const glm::vec3& at, float u, float v, const glm::vec4& c) {
                out.emplace_back(at, glm::vec2(u, v), c);
                return static_cast<std::uint32_t>(out.size() - 1);
            };
            indices.resize(first + 6 * strips * static_cast<std::size_t>(segments));
            std::uint32_t* at = indices.data() + first;
            std::uint32_t near_a[2] = {}, near_b[2] = {};  // each strip's corners a and b
            for (std::int32_t i = 0; i < segments; ++i) {
                float u0, u1;
                const glm::vec4 rgba = section(i, u0, u1);
                const auto& c0 = j.trail[static_cast<std::size_t>(i)].corners;
                const auto& c1 = j.trail[static_cast<std::size_t>(i) + 1].corners;
                if (strip_a) {
                    if (i == 0) {
                        near_a[0] = put(c0[2], u0, 1.0f, rgba);
                        near_a[1] = put(c0[3], u0, 0.0f, rgba);
                    }
                    const std::uint32_t c = put(c1[3], u1, 0.0f, rgba);
                    const std::uint32_t d = put(c1[2], u1, 1.0f, rgba);
                    quad_indices(at, near_a[0], near_a[1], c, d);
                    near_a[0] = d;
                    near_a[1] = c;
                }
                if (strip_b) {
                    if (i == 0) {
                        near_b[0] = put(c0[0], u0 + shift, 0.0f, rgba);
                        near_b[1] = put(c0[1], u0 + shift, 1.0f, rgba);
                    }
                    const std::uint32_t c = put(c1[1], u1 + shift, 1.0f, rgba);
                    const std::uint32_t d = put(c1[0], u1 + shift, 0.0f, rgba);
                    quad_indices(at, near_b[0], near_b[1], c, d);
                    near_b[0] = d;
                    near_b[1] = c;
                }
            }
        } else {
            // The colour changes along the joint: a segment shares its near corners only where
            // they agree with the last one's far corners.
            gfx::VertexWriter out(frame.vertices, 4 * strips * static_cast<std::size_t>(segments));
            const std::size_t need_indices =
                first + 6 * strips * static_cast<std::size_t>(segments);
            if (need_indices > indices.capacity())
                indices.reserve(std::max(need_indices, 2 * indices.capacity()));
            indices.resize(need_indices);
            std::uint32_t* at = indices.data() + first;
            Strip along_a, along_b;
            for (std::int32_t i = 0; i < segments; ++i) {
                float u0, u1;
                const glm::vec4 rgba = section(i, u0, u1);
                const auto& c0 = j.trail[static_cast<std::size_t>(i)].corners;
                const auto& c1 = j.trail[static_cast<std::size_t>(i) + 1].corners;
                if (strip_a)
                    segment(out, at, along_a, c0[2], c0[3], c1[3], c1[2], u0, u1, 1.0f, 0.0f, rgba);
                if (strip_b)
                    segment(out, at, along_b, c0[0], c0[1], c1[1], c1[0], u0 + shift, u1 + shift,
                            0.0f, 1.0f, rgba);
            }
            out.done();
            indices.resize(static_cast<std::size_t>(at - indices.data()));
        }
        frame.draw_appended_indexed(tex->tex, state, first);
    }
}

}  // namespace vorn_3d::effects
