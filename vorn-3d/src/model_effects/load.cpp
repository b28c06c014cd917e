// The pool and its effect models: the per-map model table, the shine textures, the lookups.

#include "assets/ctx.hpp"
#include "effects/rotation.hpp"
#include "effects/textures.hpp"
#include "model_effects/model_effects.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>
#include <span>

namespace vorn_3d::model_effects {

namespace {

// Fills the pool's model table and shine textures for one map and answers lookups on the result.
// Tables of rows name the files: some are loaded on every map, others are picked by map number. A
// row that fails to load is logged and left out, so a lookup by kind can come back empty and
// callers must expect that. The loading goes through two source interfaces, and the overload
// taking a Ctx merely supplies the real ones. Small helpers at the end turn a joint's request into
// an effect and rotate a vector by angles.
constexpr std::string_view TARGET = "vorn_3d::model_effects";

// The views point at string literals, so rows can be copied freely, as map_rows does, without
// owning any text.
struct Row {
    std::uint16_t kind;
    std::string_view folder;
    std::string_view file;
    std::string_view texture_folder;  // empty: the row's own folder
};

// Steps 1 to 4 of the table: loaded on every map.
constexpr Row ALWAYS[] = {
    {211, "Skill\\", "Ice01.bmd", {}},          {220, "Skill\\", "Ice02.bmd", {}},
    {212, "Skill\\", "Fire01.bmd", {}},         {213, "Skill\\", "Poison01.bmd", {}},
    {218, "Skill\\", "Stone01.bmd", {}},        {219, "Skill\\", "Stone02.bmd", {}},
    {241, "Skill\\", "Bone01.bmd", {}},         {242, "Skill\\", "Bone02.bmd", {}},
    {243, "Skill\\", "Snow01.bmd", {}},         {244, "Skill\\", "Snow02.bmd", {}},
    {245, "Skill\\", "Snow03.bmd", {}},         {257, "Skill\\", "BigStone01.bmd", {}},
    {258, "Skill\\", "BigStone02.bmd", {}},     {221, "Skill\\", "Circle01.bmd", {}},
    {222, "Skill\\", "Circle02.bmd", {}},       {224, "Skill\\", "Magic02.bmd", {}},
    {225, "Skill\\", "Storm01.bmd", {}},        {226, "Skill\\", "Laser01.bmd", {}},
    {273, "Skill\\", "Blast01.bmd", {}},        {274, "Skill\\", "Inferno01.bmd", {}},
    {280, "Skill\\", "EarthQuake01.bmd", {}},   {281, "Skill\\", "EarthQuake02.bmd", {}},
    {282, "Skill\\", "EarthQuake03.bmd", {}},   {283, "Skill\\", "EarthQuake04.bmd", {}},
    {284, "Skill\\", "EarthQuake05.bmd", {}},   {285, "Skill\\", "EarthQuake06.bmd", {}},
    {286, "Skill\\", "EarthQuake07.bmd", {}},   {287, "Skill\\", "EarthQuake08.bmd", {}},
    {288, "Skill\\", "flashing.bmd", {}},       {289, "Skill\\", "tail.bmd", {}},
    {311, "Skill\\", "seamanFX.bmd", {}},       {312, "Skill\\", "Skull.bmd", {}},
    {247, "Skill\\", "Arrow01.bmd", {}},        {248, "Skill\\", "ArrowSteel01.bmd", {}},
    {249, "Skill\\", "ArrowThunder01.bmd", {}}, {250, "Skill\\", "ArrowLaser01.bmd", {}},
    {251, "Skill\\", "ArrowV01.bmd", {}},       {252, "Skill\\", "ArrowSaw01.bmd", {}},
    {253, "Skill\\", "ArrowNature01.bmd", {}},  {254, "Skill\\", "ArrowBomb01.bmd", {}},
    {255, "Skill\\", "ArrowWing01.bmd", {}},    {275, "Skill\\", "ArrowDouble01.bmd", {}},
    {277, "Skill\\", "Arrow_Spark.bmd", {}},    {278, "Skill\\", "Pellgard_Bow_Skill.bmd", {}},
    {290, "Skill\\", "Piercing.bmd", {}},       {299, "Skill\\", "KCross.bmd", {}},
    {302, "Skill\\", "Carow.bmd", {}},          {313, "Skill\\", "LaceArrow.bmd", {}},
    {304, "Skill\\", "AirForce.bmd", {}},       {305, "Skill\\", "m_Waves.bmd", {}},
    {306, "Skill\\", "m_Piercing.bmd", {}},     {307, "Skill\\", "PierPart.bmd", {}},
    {308, "Skill\\", "DarkLordSkill.bmd", {}},  {363, "Effect\\", "lightning_type01.bmd", {}},
};

constexpr Row STONE = {246, "Object2\\", "DungeonStone01.bmd", {}};
constexpr Row CLOUD = {187, "Object11\\", "cloud.bmd", {}};
constexpr Row GATE = {338, "Skill\\", "TowerGatePlane.bmd", {}};
constexpr Row BUTTERFLY = {174, "Object1\\", "Butterfly01.bmd", {}};
constexpr Row TREE = {350, "Object34\\", "tree_eff.bmd", {}};
constexpr Row DRAGON = {322, "Skill\\", "dragonhead.bmd", {}};
constexpr Row PHOENIX = {323, "Skill\\", "phoenix.bmd", {}};

// Step 6: loaded on every map, after the others in the list.
constexpr Row COFFINS[] = {
    {295, "Object12\\", "StoneCoffin01.bmd", "Monster\\"},
    {296, "Object12\\", "StoneCoffin02.bmd", "Monster\\"},
};

// Step 7: the water maps' boss pieces.
constexpr Row BOSS[] = {
    {314, "Monster\\", "zorvath71a.bmd", {}},   {315, "Monster\\", "zorvath71b.bmd", {}},
    {316, "Monster\\", "zorvath71c.bmd", {}},   {317, "Monster\\", "zorvath71d.bmd", {}},
    {318, "Monster\\", "zorvath71e.bmd", {}},   {319, "Monster\\", "zorvath71f.bmd", {}},
    {320, "Monster\\", "zorvath71g.bmd", {}},   {321, "Monster\\", "zorvath71h.bmd", {}},
    {324, "Monster\\", "zorvath_gone.bmd", {}},
};

// Decides both the dragon and phoenix rows and the boss pieces, so the two sets always load
// together: maps 24 to 29 and 36.
bool water_map(std::uint8_t map) {
    return (map >= 24 && map <= 29) || map == 36;
}

// Step 5: the rows of one map.
std::vector<Row> map_rows(std::uint8_t map) {
    if (map == 1)
        return {STONE};
    if (map == 10)
        return {CLOUD};
    if (map == 30)
        return {GATE};
    if (map == 31 || map == 37)
        return {BUTTERFLY};
    if (map == 33)
        return {BUTTERFLY, TREE};
    if (water_map(map))
        return {DRAGON, PHOENIX};
    // A map with no rows of its own gets an empty list, and load_rows then does nothing.
    return {};
}

// Appends to the list in row order and never clears it, which lets several tables go into one
// list. A failed row leaves no placeholder, so an index in the list does not match a row number.
void load_rows(ModelSource& source, std::span<const Row> rows, std::vector<KindModel>& out) {
    for (const Row& row : rows) {
        auto model = source.load(row.folder, row.file,
                                 row.texture_folder.empty() ? row.folder : row.texture_folder);
        if (!model) {
            vorn_client::log::logger(TARGET).warn("effect model not loaded: {}", model.error());
            continue;
        }
        out.push_back(KindModel{row.kind, *std::move(model)});
    }
}

// Adapts a Ctx to the ModelSource interface. It holds only a reference, so the Ctx must outlive
// it; load keeps it as a local for the length of one call.
class CtxModels final : public ModelSource {
public:
    explicit CtxModels(Ctx& ctx) : ctx_(ctx) {}
    std::expected<model::Model, std::string> load(std::string_view folder, std::string_view file,
                                                  std::string_view texture_folder) override {
        return model::Model::load_textured(ctx_, folder, file, texture_folder, 1, 0);
    }

private:
    Ctx& ctx_;
};

}  // namespace

// Both adapters live until the other overload returns, which is as long as they are needed by it.
ModelEffects ModelEffects::load(Ctx& ctx, std::uint8_t map) {
    CtxModels models(ctx);
    effects::CtxTextures textures(ctx);
    return load(models, textures, map);
}

// The finished list runs: the common rows, the map's own rows, the coffins, then the boss pieces.
// The shine textures and the phoenix change follow once the list is complete.
ModelEffects ModelEffects::load(ModelSource& source, effects::TextureSource& textures,
                                std::uint8_t map) {
    ModelEffects pool;
    // The later rows load first (only the order of the warnings shows it), then take their
    // place at the end of the list.
    std::vector<KindModel> late;
    load_rows(source, COFFINS, late);
    if (water_map(map))
        load_rows(source, BOSS, late);
    load_rows(source, ALWAYS, pool.models);
    load_rows(source, map_rows(map), pool.models);
    // The models are moved, not copied, and late is not read again afterwards.
    for (KindModel& m : late)
        pool.models.push_back(std::move(m));

    struct Shine {
        std::string_view name;
        gfx::Filter filter;
        gfx::Wrap wrap;
    };
    // The order matters: entry i fills pool.shine[i].
    constexpr Shine SHINE[] = {
        {"Effect\\Chrome01.jpg", gfx::Filter::Linear, gfx::Wrap::Repeat},
        {"Effect\\Chrome02.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp},
        {"Effect\\Chrome06.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp},
        {"Effect\\Shiny01.jpg", gfx::Filter::Linear, gfx::Wrap::Clamp},
    };
    // The bound is the size of the pool's array, so that array must not grow beyond the entries
    // listed above. A texture that fails to load leaves its slot at the default and the others
    // still load.
    for (std::size_t i = 0; i < pool.shine.size(); ++i)
        if (const auto t = textures.load(SHINE[i].name, SHINE[i].filter, SHINE[i].wrap))
            pool.shine[i] = t->tex;

    // The phoenix plays its first action once and stops at the full frame count.
    for (KindModel& m : pool.models)
        if (m.kind == 323 && !m.model.bmd.actions.empty()) {
            // Sets only the lowest bit and keeps the rest of hold. The test for an empty action
            // list guards the index, and on maps without the phoenix the loop changes nothing.
            m.model.bmd.actions[0].hold |= 1;
            break;
        }
    return pool;
}

// A default pool with nothing loaded, so model_of finds no model in it for any kind.
ModelEffects ModelEffects::without_models() {
    return ModelEffects{};
}

// Searches from the front and returns the first match, or null for a kind with no model or one
// whose file did not load. The pointer leads into the models list, so adding to that list can make
// it invalid.
const model::Model* ModelEffects::model_of(std::uint16_t kind) const {
    for (const KindModel& m : models)
        if (m.kind == kind)
            return &m.model;
    return nullptr;
}

// Counts by walking the slots each time instead of keeping a total, so clearing alive in a slot is
// enough to take it out of the count.
std::size_t ModelEffects::live() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(slots, [](const MadeSlot& s) { return s.alive != 0; }));
}

// Carries over the five fields a joint's request supplies; the rest keep the defaults of Made. The
// sub kind becomes signed here, the type init_kind compares against.
Made from_joint(const effects::joints::MadeRequest& request) {
    Made m;
    m.kind = request.kind;
    m.position = request.position;
    m.angles = request.angles;
    m.light = request.light;
    m.sub_kind = static_cast<std::int32_t>(request.sub_kind);
    return m;
}

// Builds the rotation matrix anew on each call. The angles are in degrees, as the draws of 0 to
// 359 in init_kind show.
glm::vec3 turn_by(glm::vec3 angles, glm::vec3 v) {
    return effects::turn(effects::rotation_matrix(angles), v);
}

}  // namespace vorn_3d::model_effects
