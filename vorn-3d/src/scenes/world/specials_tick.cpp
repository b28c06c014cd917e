// The world tick's followers and monster specials: the owner lists the ravens and companions
// follow (the hero first, then the other players in sight), the lookup the ravens aim with, the
// targets of the bosses that aim at them (found by id as the fight visuals find actors), and
// the per-tick specials of every monster.

#include "scenes/world/scene.hpp"
#include "scenes/world/visuals.hpp"

#include "character/hand_points.hpp"

#include <cmath>

namespace vorn_3d::scenes::world {

namespace {

// The raven item, carried in the left hand.
constexpr std::uint8_t RAVEN_GROUP = 13;
constexpr std::uint8_t RAVEN_INDEX = 5;
// The boss whose ranged attack splashes its target.
constexpr std::uint16_t SPLASH_BOSS = 518;
// Pet-slot item codes become model ids with this offset.
constexpr std::int32_t ITEM_MODEL_BASE = 634;

bool holds_raven(const vorn_3d::character::Character& c) {
    const auto& left = c.gear[vorn_3d::character::gear::LEFT];
    return left && left->is(RAVEN_GROUP, RAVEN_INDEX);
}

// Whether the terrain marks the cell under a world point as a safe zone; false off the grid.
bool safe_cell(const terrain::Terrain* ground, const glm::vec3& p) {
    if (!ground || !(p.x >= 0.0f && p.y >= 0.0f))
        return false;
    const float cx = std::trunc(p.x / 100.0f);
    const float cy = std::trunc(p.y / 100.0f);
    if (cx >= static_cast<float>(terrain::SIDE) || cy >= static_cast<float>(terrain::SIDE))
        return false;
    const std::size_t i = static_cast<std::size_t>(cy) * terrain::SIDE + static_cast<std::size_t>(cx);
    return i < ground->attributes.size() && (ground->attributes[i] & terrain::SAFE_ZONE) != 0;
}

// The ravens' lookup over the scene's actors.
class OwnerPositions final : public raven::Lookup {
public:
    OwnerPositions(const WorldScene& scene, std::optional<std::uint16_t> hero_id)
        : scene_(scene), hero_id_(hero_id) {}

    std::optional<glm::vec3> find(std::uint16_t id) const override {
        return scene_.owner_position(id, hero_id_);
    }

private:
    const WorldScene& scene_;
    std::optional<std::uint16_t> hero_id_;
};

}  // namespace

std::optional<glm::vec3> WorldScene::owner_position(std::uint16_t id,
                                                    std::optional<std::uint16_t> hero_id) const {
    if (const auto m = monsters.find(id); m != monsters.end() && !m->second.gone)
        return m->second.walker.position;
    if (const auto c = characters.find(id); c != characters.end())
        return c->second.walker.position;
    if (hero && hero_id == id)
        return hero->walker.position;
    return std::nullopt;
}

std::optional<monster::TargetPose> WorldScene::linked_pose(std::uint16_t id) {
    const auto stage = visuals::stage_of(*this);
    const auto pose = visuals::actor_pose(stage, id);
    if (!pose)
        return std::nullopt;
    return monster::TargetPose{pose->position, pose->facing};
}

std::vector<raven::RavenOwner> WorldScene::raven_owners(std::uint8_t raven_level) {
    std::vector<raven::RavenOwner> owners;
    const auto add = [&](const vorn_3d::character::Character& c, std::uint16_t tag,
                         std::uint16_t id, std::uint8_t grade) {
        if (!holds_raven(c))
            return;
        raven::RavenOwner o;
        // A raven reads its owner's hands only on the arm and on its way back to it, which is
        // in a safe zone: elsewhere the pose they come from is not worth its cost.
        if (c.safe)
            std::tie(o.hand_a, o.hand_b) =
                vorn_3d::character::hand_points(c, player_models, pose_scratch.bones);
        o.tag = tag;
        o.id = id;
        o.position = c.walker.position;
        o.facing = c.walker.facing;
        o.safe = c.safe;
        o.grade = grade;
        owners.push_back(o);
    };
    if (hero)
        add(*hero, 0, 0, raven_level);
    for (const auto& [id, c] : characters)
        add(c, 1, id, 0);
    return owners;
}

std::vector<companions::CompanionOwner> WorldScene::companion_owners() const {
    std::vector<companions::CompanionOwner> owners;
    owners.reserve(characters.size() + 1);
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    const auto add = [&](const vorn_3d::character::Character& c, std::uint16_t tag,
                         std::uint16_t id) {
        companions::CompanionOwner o;
        o.action = c.anim.action;
        o.head = c.head;
        o.position = c.walker.position;
        o.facing = c.walker.facing;
        if (const auto& pet = c.gear[vorn_3d::character::gear::PET])
            o.code = static_cast<std::int32_t>(pet->code()) + ITEM_MODEL_BASE;
        o.tag = tag;
        o.id = id;
        o.fading = c.alpha_target == 0.0f;
        o.safe = safe_cell(ground, c.walker.position);
        owners.push_back(o);
    };
    if (hero)
        add(*hero, 0, 0);
    for (const auto& [id, c] : characters)
        add(c, 1, id);
    return owners;
}

BossTargets WorldScene::boss_targets() {
    BossTargets targets;
    for (const auto& [id, m] : monsters)
        if (m.is_model(SPLASH_BOSS) && m.target)
            if (const auto pose = linked_pose(*m.target))
                targets.emplace(id, *pose);
    return targets;
}

void WorldScene::tick_ravens(const FollowerTick& t) {
    const auto owners = raven_owners(t.raven_level);
    ravens.follow(owners, map, terrain ? &*terrain : nullptr);
    if (ravens.ravens.empty())
        return;
    const OwnerPositions lookup(*this, t.hero_id);
    ravens.tick(owners, map, lookup, effects, rng, t.clock, static_cast<std::int32_t>(ticks));
}

void WorldScene::tick_monster_specials(std::uint16_t id, monster::Monster& m,
                                       const BossTargets& targets, game_clock::Time clock) {
    monster::SpecialTickCtx ctx{.effects = effects,
                                .made = model_effects,
                                .random = rng,
                                .terrain = terrain ? &*terrain : nullptr,
                                .clock = clock};
    std::optional<monster::TargetPose> target;
    if (const auto found = targets.find(id); found != targets.end())
        target = found->second;
    auto& bones = pose_scratch.bones;
    m.tick_pellgard(monster_models, player_models, bones, ctx, id);
    m.tick_ostreva(monster_models, player_models, bones, ctx);
    m.tick_dunmere(ctx, target);
    m.swing_trails(monster_models, player_models, bones, effects, id);
    std::optional<glm::vec3> target_position;
    if (target)
        target_position = target->position;
    m.dunmere_trails(monster_models, player_models, bones, effects, rng, id, target_position);
}

void WorldScene::tick_companions(const FollowerTick& t) {
    const auto owners = companion_owners();
    companions.follow(owners, map, rng);
    companions.tick(player_models, owners, map, effects, rng, t.clock);
}

}  // namespace vorn_3d::scenes::world
