#pragma once
// What the event window tests share on top of the interface fixture: the quads drawn with one
// texture and a bag whose items the entry windows search.

#include "../ui/fixture.hpp"

#include "ui/interface/event_entry.hpp"

#include <vorn_client/items.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace events_test {

using namespace ui_test;

// Every quad drawn with texture `tex`, as (x, y, width, height), with its first vertex colour.
inline std::vector<std::pair<glm::vec4, glm::vec4>> quads_of(const gfx::Frame& f, gfx::TexId tex) {
    std::vector<std::pair<glm::vec4, glm::vec4>> out;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex)
            for (std::uint32_t q = 0; d->first + q * 6 < d->end; ++q)
                out.emplace_back(rect_of(f, *d, q), f.vertices[d->first + q * 6].color);
    return out;
}

inline vorn_client::items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
                                     std::uint8_t durability = 1) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.level = level;
    it.durability = durability;
    return it;
}

// Bag records searched in order, the way the inventory answers a ticket search.
struct Bag {
    std::vector<std::pair<std::uint8_t, vorn_client::items::Item>> items;

    ui::interface::event_entry::FindItem finder() const {
        return [this](std::uint8_t g, std::uint8_t i, bool match,
                      std::uint8_t level) -> std::optional<std::uint8_t> {
            for (const auto& [slot, it] : items)
                if (slot >= 12 && it.group == g && it.index == i && (!match || it.level == level))
                    return slot;
            return std::nullopt;
        };
    }
};

}  // namespace events_test
