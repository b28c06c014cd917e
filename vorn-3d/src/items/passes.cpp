/*
 * Loads the five extra pass textures through the context's texture cache, each into the slot that
 * matches its row.
 */
#include "items/passes.hpp"

#include "assets/ctx.hpp"

#include <string_view>

namespace vorn_3d::items::passes {

namespace {

struct Source {
    std::string_view name;
    gfx::Filter filter;
    gfx::Wrap wrap;
};

// Row order is slot order: the item map numbers 0 to 4 of the look's source codes count on it.
constexpr std::array<Source, 5> SOURCES{{
    {"Effect\\bab2.jpg", gfx::Filter::Linear, gfx::Wrap::Repeat},
    {"Item\\msword01_r.jpg", gfx::Filter::Linear, gfx::Wrap::Repeat},
    {"Effect\\Chrome07.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp},
    {"Effect\\energy01.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp},
    {"Effect\\Lava.jpg", gfx::Filter::Linear, gfx::Wrap::Clamp},
}};

}  // namespace

ItemMaps ItemMaps::load(Ctx& ctx) {
    ItemMaps maps;
    for (std::size_t i = 0; i < SOURCES.size(); ++i) {
        const auto& s = SOURCES[i];
        // A failed load leaves the slot as constructed, white and NOT_LOADED, so the later maps
        // keep their places.
        if (const auto id = ctx.textures.load(ctx.gfx, ctx.data, s.name, s.filter, s.wrap))
            maps.passes[i] = Pass{*id, static_cast<std::uint8_t>(ctx.gfx.texture(*id).alpha)};
    }
    return maps;
}

}  // namespace vorn_3d::items::passes
