/*
 * Builds the context that scenes share and clears out its textures between scenes. `end_scene`
 * first walks the cache, freeing and dropping what is not kept, then counts the textures the
 * renderer still holds for the log.
 */
#include "assets/ctx.hpp"

#include "gfx/headless.hpp"

#include <vorn_client/log.hpp>

#include <utility>

namespace vorn_3d {

// Members are initialised in the order the class declares them, `sound` before `data`, so
// `data_dir` is still whole when `sound` reads it and is moved from afterwards.
Ctx::Ctx(data::DataDir data_dir, gfx::Gfx renderer)
    : sound(data_dir), gfx(std::move(renderer)), data(std::move(data_dir)) {}

void Ctx::open_sound() { sound = sound::Sound::open(data); }

void Ctx::end_scene() {
    std::uint64_t freed = 0, freed_bytes = 0;
    auto& entries = textures.entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.kept) {
            ++it;
            continue;
        }
        if (it->second.live) {
            freed_bytes += gfx.free_texture(it->second.id);
            ++freed;
        }
        // `erase` returns the next entry, so only kept ones step by `++it`.
        it = entries.erase(it);
    }
    std::uint64_t left = 0, left_bytes = 0;
    for (const auto& slot : gfx.textures()) {
        if (!slot)
            continue;
        ++left;
        left_bytes += std::uint64_t{slot->width} * slot->height * 4;
    }
    constexpr std::uint64_t MB = 1024 * 1024;
    vorn_client::log::logger("vorn_3d").info("scene textures freed: {} ({} MB); {} left ({} MB)",
                                             freed, freed_bytes / MB, left, left_bytes / MB);
}

}  // namespace vorn_3d

namespace vorn_3d::gfx {

std::expected<Ctx, std::string> headless_ctx(data::DataDir data) {
    auto device = headless_device();
    if (!device)
        return std::unexpected(device.error());
    return Ctx(std::move(data), Gfx(*std::move(device), Format::Rgba8Unorm));
}

}  // namespace vorn_3d::gfx
