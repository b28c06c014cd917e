#pragma once
// The draw commands of a frame as (texture, state, vertex count of the triangle list drawn: an
// indexed run counts its indices), for checks of what drawing code asked for without rendering
// it.

#include "gfx/frame.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testkit {

struct Command {
    vorn_3d::gfx::TexId tex = vorn_3d::gfx::WHITE;
    vorn_3d::gfx::state::State state;
    std::uint32_t vertices = 0;
    friend bool operator==(const Command&, const Command&) = default;
};

// A state written as the five-tuple (alpha test, depth test, depth write, cull, blend).
vorn_3d::gfx::state::State st(bool alpha_test, bool depth_test, bool depth_write, bool cull,
                              std::uint8_t blend);

// The frame's draw commands in order; view commands are left out.
std::vector<Command> commands(const vorn_3d::gfx::Frame& frame);
// The vertices of the draw command at `index` of `commands(frame)`.
std::vector<vorn_3d::gfx::Vertex> command_vertices(const vorn_3d::gfx::Frame& frame,
                                                   std::size_t index);

std::string describe(const Command& c);
void PrintTo(const Command& c, std::ostream* os);

}  // namespace testkit
