#pragma once
// Where the effects get their textures from: the scene context's texture cache in the program,
// a fake in unit tests.

#include "gfx/frame.hpp"

#include <glm/vec2.hpp>

#include <optional>
#include <string_view>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::effects {

// A texture as the effects keep it.
struct Loaded {
    gfx::TexId tex = gfx::WHITE;
    glm::vec2 size{0.0f};  // storage width and height in texels
    bool alpha = false;    // the image has an alpha channel of its own
};

class TextureSource {
public:
    virtual ~TextureSource() = default;
    // Whether the data holds the named file.
    virtual bool exists(std::string_view name) const = 0;
    // Loads (or finds in the cache) the named texture; none when it cannot be read or decoded.
    virtual std::optional<Loaded> load(std::string_view name, gfx::Filter filter,
                                       gfx::Wrap wrap) = 0;
};

// The scene context's data source, texture cache and renderer.
class CtxTextures final : public TextureSource {
public:
    explicit CtxTextures(Ctx& ctx) : ctx_(ctx) {}
    bool exists(std::string_view name) const override;
    std::optional<Loaded> load(std::string_view name, gfx::Filter filter, gfx::Wrap wrap) override;

private:
    Ctx& ctx_;
};

}  // namespace vorn_3d::effects
