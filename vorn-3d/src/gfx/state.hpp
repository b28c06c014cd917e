#pragma once
// The draw state: what a draw command asks of the fixed-function stages. It is also the key of
// the renderer's pipeline cache, so it is small, comparable and hashable as a whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vorn_3d::gfx::state {

// Blend modes. The same factors serve colour and alpha; the operation is addition.
inline constexpr std::uint8_t BLEND_NONE = 0;      // the fragment replaces the target
inline constexpr std::uint8_t BLEND_ALPHA = 1;     // src·a + dst·(1 − a)
inline constexpr std::uint8_t BLEND_ADD = 2;       // src + dst
inline constexpr std::uint8_t BLEND_DARKEN = 3;    // dst·(1 − src)
inline constexpr std::uint8_t BLEND_BRIGHTEN = 4;  // src·(1 − src) + dst
inline constexpr std::uint8_t BLEND_MULTIPLY = 5;  // dst·src

struct State {
    bool alpha_test = false;   // discard fragments whose alpha is at most 0.25
    bool depth_test = false;   // compare "less or equal"; off means always pass
    bool depth_write = false;  // write depth; only together with depth_test
    bool cull = false;         // cull back faces (counter-clockwise on screen is front)
    std::uint8_t blend = BLEND_NONE;

    friend bool operator==(const State&, const State&) = default;

    // All five fields in one number, for hashing and ordering.
    constexpr std::uint64_t packed() const {
        return std::uint64_t{alpha_test} | std::uint64_t{depth_test} << 8 |
               std::uint64_t{depth_write} << 16 | std::uint64_t{cull} << 24 |
               std::uint64_t{blend} << 32;
    }
};
static_assert(sizeof(State) == 5);

std::string debug_form(const State& state);

}  // namespace vorn_3d::gfx::state

template <>
struct std::hash<vorn_3d::gfx::state::State> {
    std::size_t operator()(const vorn_3d::gfx::state::State& s) const noexcept {
        return std::hash<std::uint64_t>{}(s.packed());
    }
};
