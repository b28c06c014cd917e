#pragma once
// The GPU layer: the only code that talks to the GPU. It owns the shader, the pipeline and
// sampler caches, the texture table, the vertex and view buffers and the render targets, and
// renders whole `Frame`s, into a window's framebuffer or offscreen for read-back.

#include "gfx/device.hpp"
#include "gfx/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vorn_3d::gfx {

// One occupied slot of the texture table.
struct Texture {
    std::uint32_t width = 0;  // storage size in pixels
    std::uint32_t height = 0;
    std::uint32_t used_width = 0;  // the part of the storage holding the picture, top-left
    std::uint32_t used_height = 0;
    bool alpha = false;  // the picture has an alpha channel of its own
    Filter filter = Filter::Nearest;
    Wrap wrap = Wrap::Clamp;
    // What a draw binds: the GL texture and the cached sampler of its filter and wrap.
    std::uint32_t gl_texture = 0;
    std::uint32_t gl_sampler = 0;
};

// Where `Gfx::submit` leaves the picture.
class Target {
public:
    // The renderer's own offscreen colour buffer, read with `Gfx::read_back`.
    static Target offscreen() { return Target(std::nullopt); }
    // A framebuffer of the device's context by its GL name; 0 is a window's default framebuffer.
    static Target framebuffer(std::uint32_t name) { return Target(name); }

    std::optional<std::uint32_t> framebuffer_name() const { return framebuffer_; }

private:
    explicit Target(std::optional<std::uint32_t> fb) : framebuffer_(fb) {}
    std::optional<std::uint32_t> framebuffer_;
};

// What the renderer has built, for tests and diagnostics.
struct Stats {
    std::size_t pipelines = 0;  // cached pipelines (one per distinct state, never evicted)
    std::size_t samplers = 0;   // cached samplers (one per filter and wrap)
    std::uint64_t render_targets_made = 0;  // colour and depth targets made for a new size
    std::uint32_t view_stride = 0;          // bytes between view matrices in the views buffer
    std::uint32_t view_capacity = 0;        // matrix slots in the views buffer
    std::uint64_t vertex_capacity = 0;      // bytes of the vertex buffer
    std::uint64_t clears_ahead = 0;         // submissions whose clear `begin_frame` had done
};

class Gfx {
public:
    // Builds the shader, buffers and caches on `device`'s context and the white texture (id 0).
    Gfx(std::shared_ptr<Device> device, Format format);
    ~Gfx();
    Gfx(Gfx&&) noexcept;
    Gfx& operator=(Gfx&&) noexcept;

    // `pixels`: 8-bit RGBA, rows top to bottom, exactly width × height × 4 bytes.
    TexId create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t used_width,
                         std::uint32_t used_height, std::span<const std::uint8_t> pixels,
                         bool alpha, Filter filter, Wrap wrap);
    // Replaces the width × height rectangle at (x, y) of a live texture's storage; `pixels` is
    // 8-bit RGBA, rows top to bottom, exactly width × height × 4 bytes. A rectangle outside the
    // storage stops the program.
    void write_texture(TexId id, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height, std::span<const std::uint8_t> pixels);
    // Releases a texture; returns its storage bytes, or 0 when it was already freed.
    std::uint64_t free_texture(TexId id);
    // The live slot of `id`; a freed texture stops the program.
    const Texture& texture(TexId id) const;
    // The whole table: the index is the id, an empty slot a freed texture.
    std::span<const std::optional<Texture>> textures() const;

    // Clears the render pass's targets to `clear` at width × height and hands the clear to the
    // driver at once, so a rasteriser that works beside the caller (a software one) clears
    // while the caller builds the frame. The next `submit` at that size with that clear colour
    // then leaves its own clear out. The last submission's pixels are gone after this.
    void begin_frame(glm::vec4 clear, std::uint32_t width, std::uint32_t height);
    // Renders `frame` as one pass into `target` (target_width × target_height pixels), with
    // the frame's area at the pixel position (origin_x, origin_y) from the top-left.
    void submit(const Frame& frame, Target target, std::uint32_t origin_x, std::uint32_t origin_y,
                std::uint32_t target_width, std::uint32_t target_height);
    // Renders `frame` offscreen at its `size` and returns its pixels: RGBA, rows top to bottom,
    // each exactly 4 × width bytes.
    std::vector<std::uint8_t> render_to_pixels(const Frame& frame);
    // The same into `pixels`, resized to fit: a vector kept from frame to frame is neither
    // allocated nor filled again while the size stays.
    void render_to_pixels(const Frame& frame, std::vector<std::uint8_t>& pixels);
    // The pixels of the last offscreen submission, as `render_to_pixels` returns them.
    std::vector<std::uint8_t> read_back();
    void read_back(std::vector<std::uint8_t>& pixels);
    // Blocks until the GPU has finished everything submitted.
    void wait_idle();

    Format format() const;
    Stats stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_3d::gfx
