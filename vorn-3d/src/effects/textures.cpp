/*
 * Serves texture requests from the scene context, pairing the cached id with the size and alpha
 * flag that the renderer holds for it.
 */
#include "effects/textures.hpp"

#include "assets/ctx.hpp"

namespace vorn_3d::effects {

bool CtxTextures::exists(std::string_view name) const {
    return ctx_.data.exists(name);
}

std::optional<Loaded> CtxTextures::load(std::string_view name, gfx::Filter filter, gfx::Wrap wrap) {
    const auto id = ctx_.textures.load(ctx_.gfx, ctx_.data, name, filter, wrap);
    // Without an id there is no texture to query.
    if (!id)
        return std::nullopt;
    const gfx::Texture& t = ctx_.gfx.texture(*id);
    return Loaded{*id, {static_cast<float>(t.width), static_cast<float>(t.height)}, t.alpha};
}

}  // namespace vorn_3d::effects
