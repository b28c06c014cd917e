#pragma once
// Every model and texture a player figure needs: the player skeleton with its actions' playback
// table, the bare body parts per class, the shadow and angel models, class skins and hairs,
// the sheen textures of item glows, the item table and sets, and the item models, loaded on
// first use. Each scene that shows figures loads one; nothing here ever fails the scene: what
// cannot be loaded stays empty and is logged once. Main thread only.

#include "character/table.hpp"
#include "data/data.hpp"
#include "data/keys.hpp"
#include "items/passes.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"
#include "model/model.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::character {

// How an action of a model plays: frames advanced a tick, frames at the end a looping action
// skips, and whether it plays once and stays on its last frame. (The model reader keeps none of
// this, so the owner of the model keeps it beside the model.)
struct ActionPlay {
    float speed = 0.0f;
    std::uint8_t trim = 0;
    bool hold = false;
};

// The player skeleton's playback of action `action` (0.4 and looping above the table).
ActionPlay player_action_play(std::size_t action);

struct PlayerModels {
    items::ItemTable item_table;
    items::sets::ItemSets sets;
    std::optional<model::Model> player;
    std::optional<model::Model> shadow;
    std::optional<model::Model> angel;
    std::array<std::optional<gfx::TexId>, 9> skins{};
    std::array<std::optional<gfx::TexId>, 9> hairs{};
    std::array<std::optional<gfx::TexId>, 4> sheens{};
    items::passes::ItemMaps item_maps;
    std::map<std::pair<std::uint8_t, std::uint8_t>, model::Model> parts;  // (part kind, class)
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::optional<model::Model>> items;
    // One entry per action of `player`; the world scene may change the speeds of the hero's
    // attack and skill motions.
    std::vector<ActionPlay> player_play;
    // The item model name table `load_item` looks names up in.
    std::span<const table::Row> names = table::rows();

    // Loads everything through the scene's texture cache.
    static PlayerModels load(Ctx& ctx, const data::TableKey& key);
    static PlayerModels load(Ctx& ctx);  // with the data source's table key
    // The same over any texture source; the item maps stay unloaded.
    static PlayerModels load(const data::DataDir& data, model::TextureSource& textures,
                             const data::TableKey& key);
    static PlayerModels load(const data::DataDir& data, model::TextureSource& textures) {
        return load(data, textures, data.keys().table);
    }

    // Loads the model of item (group, index) once: later calls for the pair do nothing, whether
    // the first load worked or not.
    void load_item(Ctx& ctx, std::uint8_t group, std::uint8_t index);
    void load_item(const data::DataDir& data, model::TextureSource& textures, std::uint8_t group,
                   std::uint8_t index);

    // The loaded item model of a pair, or null.
    const model::Model* item(std::uint8_t group, std::uint8_t index) const;
    // The skin or hair of a class byte (index class index × 2 + bit 4); none beyond the nine.
    std::optional<gfx::TexId> skin(std::uint8_t class_byte) const;
    std::optional<gfx::TexId> hair(std::uint8_t class_byte) const;
    // How the player skeleton plays an action (speed 0 beyond its actions).
    ActionPlay play(std::size_t action) const {
        return action < player_play.size() ? player_play[action] : ActionPlay{};
    }
};

// The skin and hair index of a class byte: class index × 2 + bit 4 (0..9).
std::size_t skin_index(std::uint8_t class_byte);

}  // namespace vorn_3d::character
