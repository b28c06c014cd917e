#include "testkit/frame_listing.hpp"

#include <fmt/format.h>

#include <variant>

namespace testkit {

using namespace vorn_3d::gfx;

state::State st(bool alpha_test, bool depth_test, bool depth_write, bool cull, std::uint8_t blend) {
    return {alpha_test, depth_test, depth_write, cull, blend};
}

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
        if (!d)
            continue;
        if (n++ == index && d->end <= frame.vertices.size() && d->first <= d->end)
            return {frame.vertices.begin() + d->first, frame.vertices.begin() + d->end};
    }
    return {};
}

std::string describe(const Command& c) {
    const auto b = [](bool v) { return v ? "on" : "off"; };
    return fmt::format("(tex {}, ({}, {}, {}, {}, {}), {} vertices)", c.tex, b(c.state.alpha_test),
                       b(c.state.depth_test), b(c.state.depth_write), b(c.state.cull),
                       c.state.blend, c.vertices);
}

void PrintTo(const Command& c, std::ostream* os) {
    *os << describe(c);
}

}  // namespace testkit
