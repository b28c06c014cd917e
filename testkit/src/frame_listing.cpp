/*
 * Turns a recorded frame into plain lists that tests can compare and print. commands keeps the
 * draw commands alone, and command_vertices expands one of them using the same numbering.
 */
#include "testkit/frame_listing.hpp"

#include <fmt/format.h>

#include <variant>

namespace testkit {

using namespace vorn_3d::gfx;

state::State st(bool alpha_test, bool depth_test, bool depth_write, bool cull, std::uint8_t blend) {
    return {alpha_test, depth_test, depth_write, cull, blend};
}

namespace {

// The triangle-list vertices a draw command stands for: an indexed run's vertices in the order
// its indices name them, as the GPU draws them.
std::vector<Vertex> triangles(const Frame& frame, const Draw& d) {
    // The range counts indices for an indexed draw and vertices otherwise; one that is reversed or
    // runs past its list gives no vertices.
    if (d.end > (d.indexed ? frame.indices.size() : frame.vertices.size()) || d.first > d.end)
        return {};
    if (!d.indexed)
        return {frame.vertices.begin() + d.first, frame.vertices.begin() + d.end};
    std::vector<Vertex> out;
    // An index beyond the vertex list is skipped, so the result can be shorter than the count in
    // commands.
    for (std::uint32_t i = d.first; i < d.end; ++i)
        if (frame.indices[i] < frame.vertices.size())
            out.push_back(frame.vertices[frame.indices[i]]);
    return out;
}

}  // namespace

std::vector<Command> commands(const Frame& frame) {
    std::vector<Command> out;
    for (const Cmd& c : frame.cmds)
        if (const auto* d = std::get_if<Draw>(&c))
            out.push_back({d->tex, d->state, d->end - d->first});
    return out;
}

std::vector<Vertex> command_vertices(const Frame& frame, std::size_t index) {
    std::size_t n = 0;
    for (const Cmd& c : frame.cmds) {
        const auto* d = std::get_if<Draw>(&c);
        // `n` goes up for draws only, so index 1 is the second draw even with other commands
        // between.
        if (d && n++ == index)
            return triangles(frame, *d);
    }
    return {};
}

std::string describe(const Command& c) {
    const auto b = [](bool v) { return v ? "on" : "off"; };
    return fmt::format("(tex {}, ({}, {}, {}, {}, {}), {} vertices)", c.tex, b(c.state.alpha_test),
                       b(c.state.depth_test), b(c.state.depth_write), b(c.state.cull),
                       c.state.blend, c.vertices);
}

// GoogleTest finds this by its name and uses it in failure messages.
void PrintTo(const Command& c, std::ostream* os) {
    *os << describe(c);
}

}  // namespace testkit
