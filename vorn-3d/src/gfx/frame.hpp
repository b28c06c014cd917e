#pragma once
// The per-frame draw list. Drawing code never talks to the GPU: it appends vertices and
// commands to a `Frame`, and `Gfx::submit` turns the finished frame into one render pass.

#include "gfx/state.hpp"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::gfx {

// One vertex exactly as the GPU reads it.
struct Vertex {
    glm::vec3 pos{0.0f};    // world units, or 640 × 480 units (z = 0) under the screen view
    glm::vec2 uv{0.0f};     // (0, 0) top-left .. (1, 1) bottom-right of the texture's storage
    glm::vec4 color{1.0f};  // RGBA multiplier, clamped to 0..1 on the GPU
};
static_assert(sizeof(Vertex) == 36);
static_assert(offsetof(Vertex, uv) == 12 && offsetof(Vertex, color) == 20);

// The allocator of the frame's vertex and index lists. Growing such a list without values
// (`resize`) makes room and writes nothing: the builders that grow it write every element they
// keep right after, and the list is the largest thing a frame writes, so a first pass filling it
// with defaults would write it twice. Elements are plain values (their storage holds them as
// soon as it is allocated); growing with a value, copying and inserting are as usual.
template <class T>
struct RoomAllocator : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    template <class U>
    struct rebind {
        using other = RoomAllocator<U>;
    };
    RoomAllocator() = default;
    template <class U>
    RoomAllocator(const RoomAllocator<U>&) noexcept {}

    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using VertexList = std::vector<Vertex, RoomAllocator<Vertex>>;
using IndexList = std::vector<std::uint32_t, RoomAllocator<std::uint32_t>>;

// Index into the renderer's texture table. 0 is always the 1 × 1 opaque white texture; ids are
// handed out in increasing order and never reused.
using TexId = std::uint32_t;
inline constexpr TexId WHITE = 0;

// A sampler's magnification and minification filter (no mipmaps).
enum class Filter : std::uint8_t { Nearest = 0, Linear = 1 };
// A sampler's address mode for u, v and w alike.
enum class Wrap : std::uint8_t { Clamp = 0, Repeat = 1 };

// Sets the viewport (pixels of the frame's area, origin top-left) and the matrix that maps
// vertex positions to clip space (column-major, clip = matrix × (x, y, z, 1)) for every
// following draw command.
struct View {
    glm::vec4 rect{0.0f};  // x, y, width, height
    glm::mat4 matrix{1.0f};
};

// Draws a triangle list: vertices first..end of the frame or, when `indexed`, the vertices that
// the frame's indices first..end name, three a triangle in the order the indices give.
struct Draw {
    state::State state;
    TexId tex = WHITE;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    bool indexed = false;
};

using Cmd = std::variant<View, Draw>;

// The orthographic matrix of a screen space of width × height units, x right and y down from
// the top-left corner; z −1..1 maps to depth 1..0.
glm::mat4 screen_space(float width, float height);
// The interface's fixed 640 × 480 space.
glm::mat4 screen_matrix();
// The text space: the points of the requested window size.
glm::mat4 text_matrix(glm::vec2 base);

struct Frame {
    // Grown without values, the lists hold unwritten room: whoever grows them writes it.
    VertexList vertices;
    // Positions in `vertices` (not relative to a run), read by indexed draws only; each names a
    // vertex of the frame.
    IndexList indices;
    std::vector<Cmd> cmds;
    glm::uvec2 origin{0};  // pixel offset of the frame's area inside the render target
    glm::uvec2 target{0};  // pixel size of the whole render target
    glm::vec2 base{0.0f};  // the requested window size in points
    glm::vec4 clear{0.0f, 0.0f, 0.0f, 1.0f};
    glm::uvec2 size{0};  // pixel size of the frame's area
    float scale = 1.0f;  // pixels of the area per point

    // Records one run of triangles. A run that continues the last draw command with the same
    // texture and state extends that command instead of adding one.
    void draw(TexId tex, state::State state, std::span<const Vertex> run);
    // Records the vertices from index `from` to the end of `vertices`, written there by the
    // caller, as one run under the same rule: builders of many vertices write them in place
    // instead of copying a list of their own.
    void draw_appended(TexId tex, state::State state, std::size_t from);
    // Records the indices from position `from` to the end of `indices`, written there by the
    // caller together with the vertices they name, as one indexed run under the same rule: a
    // corner shared by several triangles is written, uploaded and transformed once.
    void draw_appended_indexed(TexId tex, state::State state, std::size_t from);
    // Records one axis-aligned rectangle: rect = (x, y, width, height), uv = (u, v, du, dv).
    void bitmap(TexId tex, state::State state, glm::vec4 rect, glm::vec4 uv, glm::vec4 color);

    // Appends a view command.
    void view(glm::vec4 rect, const glm::mat4& matrix);
    // Appends the view of the 640 × 480 interface space over the whole area.
    void screen_view();
    // Appends the view of the text space (`base` points) over the whole area.
    void text_view();
    // Empties the frame for the next picture and sets every field back to its default, keeping
    // the storage of the vertex, index and command lists: a frame recorded anew every picture would
    // otherwise allocate (and fault in) its lists every time.
    void reset();
};

}  // namespace vorn_3d::gfx
