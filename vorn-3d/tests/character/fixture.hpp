#pragma once
// What the character tests share: flat generated terrain, an in-memory player skeleton and worn
// items.

#include "../terrain/fixture.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <cstdint>
#include <vector>

namespace character_test {

using vorn_3d::character::gear::Worn;

// Flat ground at height 0 on `map`; every cell's attribute is `attribute`.
inline vorn_3d::terrain::Terrain flat(std::uint8_t map, std::uint16_t attribute = 0) {
    auto t = terrain_test::flat(map);
    t.attributes.assign(vorn_3d::terrain::POINTS, attribute);
    return t;
}

inline std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
}

// Player models whose skeleton has 34 bones and 212 actions of 10 keys each, playing at the
// built-in speeds; bone 33 sits at (1, 2, 3) in action 1. `two_handed` codes are marked in the
// item table.
inline vorn_3d::character::PlayerModels models(std::vector<std::uint16_t> two_handed = {}) {
    testkit::ModelBuilder b("Player");
    for (int i = 0; i < 34; ++i)
        b.bone(-1);
    for (int a = 0; a < 212; ++a)
        b.action(10);
    b.key(33, 1, 0, {1.0f, 2.0f, 3.0f});
    testkit::TextureSlots slots;
    vorn_3d::character::PlayerModels m;
    m.player = vorn_3d::model::Model::with_textures(b.build(), slots, "", 1, 0);
    for (std::size_t a = 0; a < 212; ++a)
        m.player_play.push_back(vorn_3d::character::player_action_play(a));
    std::vector<std::uint8_t> table(84 * 3072, 0);
    for (const std::uint16_t code : two_handed)
        table[code * 84u + 30] = 1;
    m.item_table = vorn_3d::items::ItemTable(std::move(table));
    return m;
}

inline Worn worn(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0) {
    return Worn{group, index, level, 0, 0};
}

}  // namespace character_test
