#include "gfx/frame.hpp"

#include <vorn_client/debug.hpp>

#include <array>
#include <cstring>
#include <functional>

namespace vorn_3d::gfx {

namespace state {
std::string debug_form(const State& s) {
    namespace d = vorn_client::debug;
    return d::record("State", {{"alpha_test", d::form(s.alpha_test)},
                               {"depth_test", d::form(s.depth_test)},
                               {"depth_write", d::form(s.depth_write)},
                               {"cull", d::form(s.cull)},
                               {"blend", d::form(s.blend)}});
}
}  // namespace state

glm::mat4 screen_space(float width, float height) {
    glm::mat4 m(0.0f);
    m[0] = {2.0f / width, 0.0f, 0.0f, 0.0f};
    m[1] = {0.0f, -2.0f / height, 0.0f, 0.0f};
    m[2] = {0.0f, 0.0f, -0.5f, 0.0f};
    m[3] = {-1.0f, 1.0f, 0.5f, 1.0f};
    return m;
}

glm::mat4 screen_matrix() {
    return screen_space(640.0f, 480.0f);
}

glm::mat4 text_matrix(glm::vec2 base) {
    return screen_space(base.x, base.y);
}

void Frame::draw(TexId tex, state::State state, std::span<const Vertex> run) {
    // Room, then one copy: the list's allocator leaves room unwritten, and copying into it
    // whole costs less than constructing the vertices one by one as an insert would. A run
    // taken from the list itself is found again after the room moved the list.
    const std::size_t first = vertices.size();
    const Vertex* from = run.data();
    const bool own = !run.empty() && std::less_equal<>{}(vertices.data(), from) &&
                     std::less<>{}(from, vertices.data() + first);
    const std::size_t own_at = own ? static_cast<std::size_t>(from - vertices.data()) : 0;
    vertices.resize(first + run.size());
    if (own)
        from = vertices.data() + own_at;
    if (!run.empty())
        std::memcpy(vertices.data() + first, from, run.size_bytes());
    draw_appended(tex, state, first);
}

namespace {

// Records from..end of the frame's vertices, or of its indices when `indexed`, as one run,
// extending the last draw command when it is of the same kind, texture and state and ends where
// the run begins.
void record(Frame& f, TexId tex, state::State state, std::size_t from, bool indexed) {
    const std::size_t size = indexed ? f.indices.size() : f.vertices.size();
    if (from >= size)
        return;
    const auto first = static_cast<std::uint32_t>(from);
    const auto end = static_cast<std::uint32_t>(size);
    if (!f.cmds.empty()) {
        if (auto* last = std::get_if<Draw>(&f.cmds.back());
            last && last->tex == tex && last->state == state && last->indexed == indexed &&
            last->end == first) {
            last->end = end;
            return;
        }
    }
    f.cmds.emplace_back(Draw{state, tex, first, end, indexed});
}

}  // namespace

void Frame::draw_appended(TexId tex, state::State state, std::size_t from) {
    record(*this, tex, state, from, false);
}

void Frame::draw_appended_indexed(TexId tex, state::State state, std::size_t from) {
    record(*this, tex, state, from, true);
}

void Frame::bitmap(TexId tex, state::State state, glm::vec4 rect, glm::vec4 uv, glm::vec4 color) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.z, y1 = rect.y + rect.w;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.z, v1 = uv.y + uv.w;
    const std::array<Vertex, 6> quad{{
        {{x0, y0, 0.0f}, {u0, v0}, color},
        {{x0, y1, 0.0f}, {u0, v1}, color},
        {{x1, y1, 0.0f}, {u1, v1}, color},
        {{x0, y0, 0.0f}, {u0, v0}, color},
        {{x1, y1, 0.0f}, {u1, v1}, color},
        {{x1, y0, 0.0f}, {u1, v0}, color},
    }};
    draw(tex, state, quad);
}

void Frame::view(glm::vec4 rect, const glm::mat4& matrix) {
    cmds.emplace_back(View{rect, matrix});
}

void Frame::screen_view() {
    view({0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)}, screen_matrix());
}

void Frame::text_view() {
    view({0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)}, text_matrix(base));
}

void Frame::reset() {
    auto kept_vertices = std::move(vertices);
    auto kept_indices = std::move(indices);
    auto kept_cmds = std::move(cmds);
    kept_vertices.clear();
    kept_indices.clear();
    kept_cmds.clear();
    *this = Frame{};
    vertices = std::move(kept_vertices);
    indices = std::move(kept_indices);
    cmds = std::move(kept_cmds);
}

}  // namespace vorn_3d::gfx
