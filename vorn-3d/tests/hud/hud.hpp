#pragma once
// What the HUD tests share on top of the interface fixture: the rectangles drawn with one
// texture, and a skill table built from chosen record bytes.

#include "../ui/fixture.hpp"

#include "tables/skills.hpp"

#include <map>

namespace hud_test {

using namespace ui_test;

// Every quad drawn with texture `tex`, as (x, y, width, height), in draw order.
inline std::vector<glm::vec4> quads_of(const gfx::Frame& f, gfx::TexId tex) {
    std::vector<glm::vec4> out;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex)
            for (std::uint32_t q = 0; d->first + q * 6 < d->end; ++q)
                out.push_back(rect_of(f, *d, q));
    return out;
}

// The uv rectangle (u, v, du, dv) of the first quad with texture `tex`.
inline glm::vec4 uv_of(const gfx::Frame& f, gfx::TexId tex) {
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex) {
            float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
            for (std::uint32_t i = d->first; i < d->first + 6; ++i) {
                u0 = std::min(u0, f.vertices[i].uv.x);
                v0 = std::min(v0, f.vertices[i].uv.y);
                u1 = std::max(u1, f.vertices[i].uv.x);
                v1 = std::max(v1, f.vertices[i].uv.y);
            }
            return {u0, v0, u1 - u0, v1 - v0};
        }
    return {-1, -1, -1, -1};
}

// A skill table of `records` records, with byte 49 of some skills set.
inline skills::SkillTable skill_table(std::size_t records,
                                      std::map<std::uint8_t, std::uint8_t> byte49 = {}) {
    std::vector<std::uint8_t> bytes(records * skills::SkillTable::record_length, 0);
    for (auto [skill, b] : byte49)
        bytes.at(skill * skills::SkillTable::record_length + 49) = b;
    return skills::SkillTable(std::move(bytes));
}

}  // namespace hud_test
