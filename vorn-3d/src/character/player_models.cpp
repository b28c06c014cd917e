/*
 * Gathers the models, textures and item data that player figures are drawn from, and answers
 * lookups on them. One `load` fills the fixed set: skeleton, playback table, class parts, skins,
 * hairs and sheens. Item models come later through `load_item`, which must run for a pair before
 * `item` can return it. A model that cannot be loaded becomes a log line and an empty slot, so
 * callers have to test what they get. The overloads taking a `Ctx` wrap its texture cache in a
 * source and forward to those taking any source.
 */
#include "character/player_models.hpp"

#include "assets/ctx.hpp"
#include "character/gear.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace vorn_3d::character {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::character");
}

// Both ends are inclusive, and the rows of `PLAY` follow on one another from 0 to 210 without a
// gap or overlap, so a lookup finds at most one row.
struct PlayRange {
    std::uint16_t first;
    std::uint16_t last;
    float speed;
    bool hold;
};

// The player skeleton's playback by action range; actions above the last range play at 0.4.
constexpr PlayRange PLAY[] = {
    {0, 0, 0.3f, false},      {1, 2, 0.28f, false},     {3, 3, 0.26f, false},
    {4, 5, 0.24f, false},     {6, 6, 0.28f, false},     {7, 8, 0.22f, false},
    {9, 12, 0.28f, false},    {13, 20, 0.33f, false},   {21, 21, 0.35f, false},
    {22, 33, 0.34f, false},   {34, 63, 0.3f, false},    {64, 65, 0.2f, false},
    {66, 66, 0.3f, false},    {67, 67, 0.45f, false},   {68, 68, 0.3f, true},
    {69, 72, 0.3f, false},    {73, 73, 0.33f, false},   {74, 74, 0.3f, false},
    {75, 75, 0.33f, false},   {76, 83, 0.3f, false},    {84, 85, 1.0f, false},
    {86, 137, 0.3f, false},   {138, 138, 0.24f, false}, {139, 140, 0.3f, false},
    {141, 141, 0.24f, false}, {142, 151, 0.3f, false},  {152, 170, 0.32f, false},
    {171, 172, 0.28f, false}, {173, 194, 0.32f, false}, {195, 195, 0.32f, true},
    {196, 196, 0.4f, false},  {197, 198, 0.45f, true},  {199, 202, 0.4f, false},
    {203, 204, 0.2f, false},  {205, 206, 0.4f, false},  {207, 208, 0.38f, false},
    {209, 209, 0.34f, false}, {210, 210, 0.3f, false},
};

// The position here is the part kind in the key of `parts`, so reordering the stems would change
// which model a key finds.
constexpr std::array<std::string_view, 5> PART_STEMS{"Helm", "Armor", "Pant", "Glove", "Boot"};

// Indexed by `skin_index`, as is `HAIRS`: two neighbours per class index, the second for bit 4. An
// empty name loads nothing and leaves its slot empty.
constexpr std::array<std::string_view, 9> SKINS{
    "skin_barbarian_01.jpg", "level_man022.jpg", "skin_wizard_01.jpg",  "level_man01.jpg",
    "skin_archer_01.jpg",    "level_man033.jpg", "skin_special_01.jpg", "",
    "level_man02.jpg"};
constexpr std::array<std::string_view, 9> HAIRS{"", "", "", "", "", "", "", "", "hair_r.jpg"};

struct Sheen {
    std::string_view name;
    std::uint8_t filter;
    std::uint8_t wrap;
};
constexpr std::array<Sheen, 4> SHEENS{{{"Effect\\Chrome01.jpg", 1, 1},
                                       {"Effect\\Chrome02.jpg", 0, 0},
                                       {"Effect\\Chrome06.jpg", 0, 0},
                                       {"Effect\\Shiny01.jpg", 1, 0}}};

constexpr std::string_view CHARGE = "partCharge2\\";
constexpr std::string_view CHARGE_TEXTURES = "Item\\partCharge2\\";

// Textures of a "partCharge2\" item: a texture missing from its own folder is taken from
// "Item\" instead.
class ChargeSource final : public model::TextureSource {
public:
    ChargeSource(const data::DataDir& data, model::TextureSource& inner)
        : data_(data), inner_(inner) {}
    std::optional<model::Loaded> load(std::string_view path, std::uint8_t filter,
                                      std::uint8_t wrap) override {
        // With `Item\partCharge2\a.jpg` absent from the data, the path asked of the inner source
        // becomes `Item\a.jpg`; filter and wrap stay the same.
        if (path.starts_with(CHARGE_TEXTURES) && !data_.exists(path))
            return inner_.load(fmt::format("Item\\{}", path.substr(CHARGE_TEXTURES.size())), filter,
                               wrap);
        return inner_.load(path, filter, wrap);
    }

private:
    const data::DataDir& data_;
    model::TextureSource& inner_;
};

std::optional<gfx::TexId> texture(model::TextureSource& textures, std::string_view path,
                                  std::uint8_t filter, std::uint8_t wrap) {
    const auto loaded = textures.load(path, filter, wrap);
    return loaded ? std::optional(loaded->id) : std::nullopt;
}

std::optional<model::Model> model_or_warn(std::expected<model::Model, std::string> loaded) {
    if (!loaded) {
        log().warn("{}", loaded.error());
        return std::nullopt;
    }
    return *std::move(loaded);
}

}  // namespace

ActionPlay player_action_play(std::size_t action) {
    // Action 68 matches its own row and gives speed 0.3 with hold set; action 211 matches none and
    // falls through to the default.
    for (const PlayRange& r : PLAY)
        if (action >= r.first && action <= r.last)
            return ActionPlay{r.speed, 0, r.hold};
    return ActionPlay{0.4f, 0, false};
}

std::size_t skin_index(std::uint8_t class_byte) {
    // Class index 2 with bit 4 set gives 2 * 2 + 1 = 5. Class index 4 with the bit set gives 9,
    // one past the nine slots, which is why `skin` and `hair` check the range.
    return std::size_t{gear::class_index(class_byte)} * 2 + ((class_byte >> 4) & 1);
}

PlayerModels PlayerModels::load(const data::DataDir& data, model::TextureSource& textures,
                                const data::TableKey& key) {
    PlayerModels m;
    m.player = model_or_warn(
        model::Model::load_textured(data, textures, "Player\\", "Player.bmd", "Player\\", 1, 0));
    if (m.player) {
        m.player->head_bone = 20;
        // One entry is pushed per action in order, so `play` can index by action number; without a
        // player model the table stays empty and `play` returns speed 0.
        m.player_play.reserve(m.player->bmd.actions.size());
        for (std::size_t i = 0; i < m.player->bmd.actions.size(); ++i)
            m.player_play.push_back(player_action_play(i));
    }

    for (std::uint8_t c = 0; c < 5; ++c) {
        for (std::uint8_t k = 0; k < 5; ++k) {
            // File names count classes from 1 while keys count from 0: k = 1, c = 0 loads
            // `ArmorClass01.bmd` under the key (1, 0).
            const std::string file = fmt::format("{}Class{:02}.bmd", PART_STEMS[k], c + 1);
            if (auto part = model_or_warn(model::Model::load_textured(data, textures, "Player\\",
                                                                      file, "Player\\", 1, 0)))
                m.parts.emplace(std::pair{k, c}, *std::move(part));
        }
    }

    m.shadow = model_or_warn(
        model::Model::load_textured(data, textures, "Player\\", "Shadow01.bmd", "Player\\", 1, 0));
    m.angel = model_or_warn(
        model::Model::load_textured(data, textures, "Player\\", "Angel.bmd", "Npc\\", 1, 0));

    for (std::size_t i = 0; i < SKINS.size(); ++i) {
        if (!SKINS[i].empty())
            m.skins[i] = texture(textures, fmt::format("Player\\{}", SKINS[i]), 0, 1);
        if (!HAIRS[i].empty())
            m.hairs[i] = texture(textures, fmt::format("Player\\{}", HAIRS[i]), 0, 1);
    }

    m.item_table = items::ItemTable::load(data, key);
    m.sets = items::sets::ItemSets::load(data, key);
    for (std::size_t i = 0; i < SHEENS.size(); ++i)
        m.sheens[i] = texture(textures, SHEENS[i].name, SHEENS[i].filter, SHEENS[i].wrap);
    return m;
}

PlayerModels PlayerModels::load(Ctx& ctx) {
    return load(ctx, ctx.data.keys().table);
}

PlayerModels PlayerModels::load(Ctx& ctx, const data::TableKey& key) {
    model::CacheSource source(ctx);
    PlayerModels m = load(ctx.data, source, key);
    // The item maps are loaded from the `Ctx` itself, which the common load does not receive, so
    // they are added afterwards.
    m.item_maps = items::passes::ItemMaps::load(ctx);
    return m;
}

void PlayerModels::load_item(const data::DataDir& data, model::TextureSource& textures,
                             std::uint8_t group, std::uint8_t index) {
    const std::pair key{group, index};
    // A pair whose load failed is present too, with an empty value, so a missing file is tried and
    // logged only once.
    if (items.contains(key))
        return;
    const auto name = table::name_in(names, group, index);
    if (!name) {
        items.emplace(key, std::nullopt);
        return;
    }
    const bool player_group = group >= 7 && group <= 11;
    // The first matching test wins, so the name prefix counts only for pairs that none of the
    // group rules claim.
    std::string_view texture_folder = "Item\\";
    if (player_group)
        texture_folder = "Player\\";
    else if (group == 13 && index >= 3 && index <= 5)
        texture_folder = "Skill\\";
    else if (group == 13 && index == 29)
        texture_folder = "Npc\\";
    else if (group == 16 && index == 118)
        texture_folder = "Monster\\";
    else if (name->size() >= CHARGE.size() && name->starts_with(CHARGE))
        texture_folder = CHARGE_TEXTURES;
    // The model's folder is chosen apart from its textures' folder: group 13 index 3 takes the
    // model from `Player\` and the textures from `Skill\`, while index 4 takes the model from
    // `Item\` and the textures from `Skill\`.
    const std::string_view folder =
        player_group || (group == 13 && index <= 3) ? "Player\\" : "Item\\";
    const std::string file = fmt::format("{}.bmd", *name);

    ChargeSource charge(data, textures);
    model::TextureSource& source =
        texture_folder == CHARGE_TEXTURES ? static_cast<model::TextureSource&>(charge) : textures;
    auto loaded = model_or_warn(
        model::Model::load_textured(data, source, folder, file, texture_folder, 1, 0));
    if (loaded) {
        // The bound check leaves a model with fewer meshes than expected unchanged.
        const auto no_glow = [&](std::size_t mesh) {
            if (mesh < loaded->bmd.meshes.size())
                loaded->bmd.meshes[mesh].no_glow = true;
        };
        if ((group == 0 && index == 10) || (group == 2 && index == 6) || (group == 3 && index == 0))
            no_glow(1);
        if (group == 5 && index == 6)
            no_glow(2);
    }
    items.emplace(key, std::move(loaded));
}

void PlayerModels::load_item(Ctx& ctx, std::uint8_t group, std::uint8_t index) {
    model::CacheSource source(ctx);
    load_item(ctx.data, source, group, index);
}

const model::Model* PlayerModels::item(std::uint8_t group, std::uint8_t index) const {
    // An unloaded pair and a failed one both give null. The pointer survives later `load_item`
    // calls, since inserting into a `std::map` moves no existing element.
    const auto at = items.find({group, index});
    return at != items.end() && at->second ? &*at->second : nullptr;
}

std::optional<gfx::TexId> PlayerModels::skin(std::uint8_t class_byte) const {
    const std::size_t i = skin_index(class_byte);
    return i < skins.size() ? skins[i] : std::nullopt;
}

std::optional<gfx::TexId> PlayerModels::hair(std::uint8_t class_byte) const {
    const std::size_t i = skin_index(class_byte);
    return i < hairs.size() ? hairs[i] : std::nullopt;
}

}  // namespace vorn_3d::character
