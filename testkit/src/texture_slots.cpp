/*
 * Hands out texture ids without reading any picture, and records what was asked for. An id is an
 * index into slots, and ids_ maps the lower-case path to it, so slots must not be reordered or
 * shortened.
 */
#include "testkit/texture_slots.hpp"

#include "data/text.hpp"

namespace testkit {

std::optional<vorn_3d::model::Loaded> TextureSlots::load(std::string_view path, std::uint8_t filter,
                                                         std::uint8_t wrap) {
    // Logged before any lookup, so repeated and refused loads are recorded too.
    loads.push_back({std::string(path), filter, wrap});
    const std::string key = vorn_3d::data::ascii_lower(path);
    for (const auto& m : missing)
        if (vorn_3d::data::ascii_lower(m) == key)
            return std::nullopt;
    // A repeat gets the first slot back; its new filter and wrap appear only in loads.
    if (auto it = ids_.find(key); it != ids_.end())
        return vorn_3d::model::Loaded{it->second, slots[it->second].alpha};
    const auto id = static_cast<vorn_3d::gfx::TexId>(slots.size());
    slots.push_back({std::string(path), key.ends_with(".tga"), 64, 64, filter, wrap});
    ids_.emplace(key, id);
    return vorn_3d::model::Loaded{id, slots[id].alpha};
}

std::optional<vorn_3d::gfx::TexId> TextureSlots::id_of(std::string_view path) const {
    if (auto it = ids_.find(vorn_3d::data::ascii_lower(path)); it != ids_.end())
        return it->second;
    return std::nullopt;
}

vorn_3d::gfx::TexId TextureSlots::add(std::string path, bool alpha, std::uint32_t width,
                                      std::uint32_t height) {
    const auto id = static_cast<vorn_3d::gfx::TexId>(slots.size());
    // Must come before path is moved from. If the path is already known, id_of keeps giving the
    // earlier id.
    ids_.emplace(vorn_3d::data::ascii_lower(path), id);
    slots.push_back({std::move(path), alpha, width, height, 0, 0});
    return id;
}

}  // namespace testkit
