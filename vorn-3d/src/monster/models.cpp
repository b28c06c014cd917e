/*
 * Fills the caches of class models and extra textures and answers lookups from them. load_class
 * comes first: it passes the class's model and parts through load_model, registers sounds, then
 * fetches textures. The const lookups read the same maps and load nothing, so an id not loaded yet
 * gives null or a default play. Classes of a kind other than 0 are posed and timed from the player
 * models instead.
 */
#include "monster/models.hpp"

#include "assets/ctx.hpp"

#include <vorn_client/log.hpp>

namespace vorn_3d::monster {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::monster");
}

// How loaded actions play before a class changes them.
constexpr character::ActionPlay LOADED{0.4f, 0, false};

}  // namespace

void MonsterModels::load_model(const data::DataDir& data, model::TextureSource& source,
                               std::uint16_t id, std::uint8_t map) {
    // A failed id is present too, as an empty entry, so a bad file is tried and logged once rather
    // than at every spawn.
    if (models.contains(id))
        return;
    const auto file = table::model_file(id, *rows);
    if (!file) {
        models.emplace(id, std::nullopt);
        return;
    }
    auto loaded = model::Model::load_textured(data, source, file->first, file->second,
                                              table::texture_folder(id, file->first, map), 1, 0);
    if (!loaded) {
        log().warn("monster model not loaded: {}", loaded.error());
        models.emplace(id, std::nullopt);
        return;
    }
    ClassModel cm{*std::move(loaded), {}};
    const std::size_t count = cm.model.bmd.actions.size();
    // One entry per action keeps `play` as long as the action list, which lets play_of() use its
    // size as the bounds check.
    cm.play.assign(count, LOADED);
    if (const auto speeds = table::action_speeds(id, count))
        for (std::size_t i = 0; i < count && i < speeds->size(); ++i)
            cm.play[i].speed = (*speeds)[i];
    if (const auto bone = table::head_bone(id))
        cm.model.head_bone = *bone;
    // Action 6 is the death motion Monster::tick() sets. The count test keeps the index inside
    // `play` for models with six actions or fewer.
    if (id >= 403 && id <= 542 && count > 6)
        cm.play[6].hold = true;
    models.emplace(id, std::move(cm));
}

void MonsterModels::load_class(const data::DataDir& data, model::TextureSource& source,
                               const SoundLoad& sounds, const MonsterClass& cls,
                               std::uint8_t map) {
    // Kind 2 is posed from the player figure, so its class model, parts and extra textures are all
    // skipped.
    if (cls.kind == 2)
        return;
    load_model(data, source, cls.model, map);
    for (const auto& part : cls.parts)
        if (part)
            load_model(data, source, *part, map);
    if (cls.kind == 0)
        table::register_sounds(sounds, cls.model, *rows);
    for (const table::ExtraTexture& extra : table::extra_textures(cls.model)) {
        if (textures.contains(extra.name))
            continue;
        // Only a successful load is stored, so a texture that failed is asked for again at the
        // next load_class.
        if (const auto loaded = source.load(extra.name, extra.filter, 1))
            textures.emplace(std::string(extra.name), *loaded);
    }
}

void MonsterModels::load_class(Ctx& ctx, const MonsterClass& cls, std::uint8_t map) {
    model::CacheSource source(ctx);
    load_class(
        ctx.data, source,
        [&](std::uint16_t clip, std::string_view path) { ctx.sound.load(clip, path); }, cls,
        map);
}

const ClassModel* MonsterModels::class_model(std::uint16_t id) const {
    const auto at = models.find(id);
    // Null covers both an unknown id and a recorded failure. The pointer survives later loads
    // because std::map does not move its elements.
    return at != models.end() && at->second ? &*at->second : nullptr;
}

const model::Model* MonsterModels::model_of(const MonsterClass& cls,
                                            const character::PlayerModels& players) const {
    if (cls.kind != 0)
        return players.player ? &*players.player : nullptr;
    const ClassModel* cm = class_model(cls.model);
    return cm ? &cm->model : nullptr;
}

character::ActionPlay MonsterModels::play_of(const MonsterClass& cls,
                                             const character::PlayerModels& players,
                                             std::size_t action) const {
    if (cls.kind != 0)
        return players.play(action);
    const ClassModel* cm = class_model(cls.model);
    return cm && action < cm->play.size() ? cm->play[action] : character::ActionPlay{};
}

std::optional<model::Loaded> MonsterModels::texture(std::string_view name) const {
    const auto at = textures.find(name);
    return at != textures.end() ? std::optional(at->second) : std::nullopt;
}

}  // namespace vorn_3d::monster
