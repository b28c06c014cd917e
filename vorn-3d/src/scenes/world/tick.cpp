// The world tick: one fixed 40 ms step of everything that moves in the scene, in its fixed
// order (the order of the random draws is part of the behaviour), and the walk grid it
// rebuilds for the monsters' path search.

#include "scenes/world/action_visuals.hpp"
#include "scenes/world/actions.hpp"
#include "scenes/world/living.hpp"
#include "scenes/world/monster_attacks.hpp"
#include "scenes/world/owners.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/scene.hpp"
#include "scenes/world/visuals.hpp"

#include "base/game_random.hpp"
#include "effects/leaves.hpp"
#include "objects/hooks_common.hpp"
#include "objects/ostreva.hpp"

#include <algorithm>

namespace vorn_3d::scenes::world {

namespace {

using vorn_3d::character::Character;
using vorn_3d::character::gear::Gear;

// An empty slot gives nothing rather than a pair of zeros, so travel_speed can tell it from an
// item whose group and index are both 0.
std::optional<std::pair<std::uint8_t, std::uint8_t>> item_in(const Gear& g, std::size_t slot) {
    if (!g[slot])
        return std::nullopt;
    return std::pair{g[slot]->group, g[slot]->index};
}

}  // namespace

// The tick runs this once the hero has moved and before the monster loop, whose path search reads
// walk_grid. The other characters move only afterwards, so the search sees them where the previous
// tick left them.
void WorldScene::refresh_walk_grid() {
    actions::World world = action_world();
    actions::refresh_walk_grid(world);
}

// Without terrain, land stays null: the steps that need the ground are skipped or are handed a
// null pointer, and the rest of the tick still runs. Actors are moved first, what they set off is
// queued in hits, attacks and lights, and later steps work through those lists.
void WorldScene::tick(double game_clock_ms) {
    const game_clock::Time clock = world_clock(game_clock_ms);
    terrain::Terrain* land = terrain ? &*terrain : nullptr;
    // 1.
    ticks += 1;
    frame_ticks += 1;
    // 2.
    camera_distance += (camera_distance_goal - camera_distance) / 3.0f;
    // 3.
    if (camera_returning) {
        // The step keeps running until camera_return hands back a false returning flag, which is
        // stored with the new angles and so ends it.
        const auto r = living::camera_return(camera_yaw, camera_pitch, map, camera_distance);
        camera_yaw = r.yaw;
        camera_pitch = r.pitch;
        camera_returning = r.returning;
    }
    // 4.
    focus_tile = 0;
    if (land) {
        // focus_tile was just set to 0, so a focus off the grid or a scene without land leaves it
        // at 0 instead of keeping the last tick's tile.
        if (const auto i = living::focus_cell(focus); i && *i < land->layer1.size())
            focus_tile = land->layer1[*i];
        // This has to come before any step that lights the land, such as step 19, or the restore
        // would wipe lights added in the same tick.
        land->restore_light();
        // The frame runs from 0 to 31 and wraps: (31 + 1) & 31 is 0.
        land->water_frame = (land->water_frame + 1) & 31;
    }
    // 5.
    if (living::music_due(map, music_mark, clock)) {
        // Moving the mark to now makes the next music_due call measure from this restart; with the
        // old mark it could come due again on the next tick.
        music_mark = clock;
        music_restart = true;
    }
    // 6.
    if ((map >= 24 && map <= 29) || map == 36) {
        objects::ostreva::HeroView view;
        view.position = focus;
        view.angles = {0.0f, 0.0f, hero ? hero->walker.facing : 0.0f};
        // The level counts only once the session has reported it: offline there is none.
        if (objects.hero_known != 0 && last_snapshot && last_snapshot->me)
            view.level = objects.hero_level;
        view.class_byte = objects.hero_class;
        objects::ostreva::ambient(ticks, view, rng, effects, objects.stones, clock);
    }
    // 7.
    objects.hero_flag = hero_in_safe_zone() ? 1 : 0;
    // The hero fields are written before objects.tick so that it works with this tick's values.
    // Without a hero the heading is 0.
    objects.hero_angles = {0.0f, 0.0f, hero ? hero->walker.facing : 0.0f};
    objects.tick(focus, hero ? &*hero : nullptr, focus_tile, rng, land, effects, &model_effects,
                 clock, camera_shake);
    // 8.
    ground_items.tick(land, effects, rng);
    // 9.
    const bool sheltered = (map == 2 && (focus_tile >= 10 || focus_tile == 3)) ||
                           (map == 0 && focus_tile == 4);
    // Under shelter the whole leaf step is skipped, and with it the random draws it makes. Without
    // land focus_tile is 0, which matches neither shelter test, so the leaves still move.
    if (!sheltered) {
        const camera::Camera cam = camera();
        effects::leaves::HeroView walker;
        walker.position = focus;
        if (hero) {
            walker.heading = hero->walker.facing;
            walker.speed = living::travel_speed({hero->map, hero->safe, hero->run_count,
                                                 item_in(hero->gear, 8), item_in(hero->gear, 7)});
            walker.moving = hero->walking() ? 1 : 0;
        }
        // Declared outside the if because move_leaves gets a pointer to it, which must stay valid
        // through the call. It is empty, and the pointer null, when there is no land.
        std::optional<objects::hooks::TerrainGround> weather_land;
        if (land)
            weather_land.emplace(*land);
        effects.move_leaves(rng, walker, weather_land ? &*weather_land : nullptr, cam.y, clock);
    }
    // Map 9's drips from bones 26 and 35: two independent draws, one in four each.
    const auto drips = [&](float facing, const auto& bone_point) {
        for (const std::size_t bone : {std::size_t{26}, std::size_t{35}}) {
            // The draw comes before the bone is looked up, so a bone that yields no point uses up
            // its draw all the same and the random sequence does not depend on it.
            if ((vorn_3d::draw(rng) & 3) != 0)
                continue;
            if (const auto at = bone_point(bone, glm::vec3(-15.0f, 0.0f, 0.0f)))
                effects.create_particle(rng, 134, *at, {0.0f, 0.0f, facing}, glm::vec3(1.0f), 0,
                                        clock, 1.0f);
        }
    };
    // 10.
    {
        auto stage = visuals::stage_of(*this);
        const auto who = visuals::who_list(stage);
        visuals::action_visuals(stage, who, clock);
    }
    // One word, taken from our hero, goes to the hero's tick and to the ticks of the other
    // characters alike.
    const std::uint32_t equipment = actions::equipment_word(hero);
    // What follows a character's tick, shared by the hero and the other players. The kind and id
    // form the actor's key; the hero is passed as HERO with id 0.
    const auto handle = [&](Character& c, const vorn_3d::character::CharacterTick& r,
                            std::uint16_t kind, std::uint16_t id) {
        // The hit is only queued here. Step 23 resolves it, after the monsters have moved and the
        // gone ones have been erased.
        if (r.hit)
            hits.push_back({kind, id, r.kind, 0});
        if (r.burst)
            effects.burst(rng, *r.burst, clock);
        if (map == 9)
            drips(c.walker.facing, [&](std::size_t bone, glm::vec3 offset) {
                return c.bone_point(player_models, pose_scratch.bones, bone, offset);
            });
        if (c.anim.action == 68 || c.anim.action == 69) {
            auto stage = visuals::stage_of(*this);
            const select::Target key{kind, id};
            // Another player's id is its own key, but the hero's is known only while vis.hero_id
            // is set. When it is not, owner is 0 and known is false, so that the 0 is not taken
            // for a real id.
            const bool known = kind == select::PLAYER || vis.hero_id.has_value();
            const std::uint16_t owner = kind == select::PLAYER ? id : vis.hero_id.value_or(0);
            const auto points = visuals::charge_points(stage, c);
            visuals::charge_sparks(effects, rng, c, vis.marks_of(key).effect_level, known, owner,
                                   points, clock);
        }
    };
    // 11 to 13.
    if (hero) {
        const auto r = hero->tick(player_models, land, true, equipment, rng);
        handle(*hero, r, select::HERO, 0);
        const std::uint32_t a = hero->anim.action;
        // Actions 30 and 31 make no footsteps.
        if (a != 30 && a != 31) {
            std::uint16_t attribute = 0;
            if (land) {
                const std::size_t i = pointer::cell_index(pointer::cell_of(hero->walker.position));
                // A cell index past the end of the attributes leaves the attribute at 0, and the
                // footstep is still chosen from the map and the tile.
                if (i < land->attributes.size())
                    attribute = land->attributes[i];
            }
            // One clip is queued for each step the hero's tick reported, possibly none. The tile
            // was read under the focus in step 4, while the attribute is read under the hero after
            // the move.
            for (std::uint8_t n = 0; n < r.steps; ++n)
                pending_sounds.push_back(living::footstep_clip(map, focus_tile, attribute));
        }
    }
    // The count stops at its maximum, since wrapping to 0 would make an old click look new.
    if (click_ticks < UINT32_MAX)
        click_ticks += 1;
    placed_ticks = std::max(placed_ticks - 1, 0);
    ticked = true;
    if (hero) {
        // Walking resets the idle count. A dying hero neither resets nor raises it, so it stands
        // still until the hero is alive or walking.
        if (hero->walking())
            idle_ticks = 0;
        else if (hero->dying == 0 && idle_ticks < UINT32_MAX)
            idle_ticks += 1;
    }
    // 14.
    refresh_walk_grid();
    // 15.
    for (auto& [id, c] : characters) {
        const auto r = c.tick(player_models, land, false, equipment, rng);
        handle(c, r, select::PLAYER, id);
    }
    // 16.
    const FollowerTick followers{clock, vis.hero_id, vis.raven_level};
    // The ravens run between the characters and the monsters, so they see this tick's positions of
    // the characters but the last tick's positions of the monsters.
    tick_ravens(followers);
    // 17.
    std::vector<std::pair<glm::vec3, glm::vec3>> lights;
    std::vector<visuals::MonsterAttack> attacks;
    // The poses are taken before the loop, so a boss aims at where its target stood before any
    // monster moved, whatever order the loop visits them in.
    const BossTargets targets = boss_targets();
    for (auto& [id, m] : monsters) {
        const walk::Cell at = m.walker.cell;  // where the monster stands or last headed
        // Only a living monster that stands still away from its goal looks for a path; one already
        // walking finishes its walk first. A path of fewer than two cells holds no step to take.
        // The walk starts before m.tick, so the monster can move in this same tick.
        if (m.dying == 0 && !m.walker.walking && at != m.goal) {
            if (auto path = path_finder.find(walk_grid, at.first, at.second, m.goal.first,
                                             m.goal.second);
                path && path->size() >= 2)
                living::start_walk(m.walker, *path);
        }
        const auto r = m.tick(monster_models, player_models, land, rng);
        // Attacks are gathered here and shown in step 20, once all monsters have moved but before
        // step 22 erases the gone ones, so the ids still lead to their monsters.
        if (r.attacking != 0 || r.hit_now != 0)
            attacks.push_back(visuals::attack_event(id, r));
        if (r.light_on != 0)
            lights.emplace_back(m.walker.position, r.light_colour);
        if (r.burst_on != 0)
            effects.burst(rng, r.burst_at, clock);
        if (r.death != 0 && r.debris) {
            for (const std::uint16_t kind : *r.debris) {
                model_effects::Made made;
                made.kind = kind;
                made.position = m.walker.position;
                made.angles = {0.0f, 0.0f, m.walker.facing};
                made.light = m.light;
                model_effects.create(rng, land, &effects, made);
            }
        }
        // A gone monster stays in the map until step 22, so it has to be ruled out here.
        if (map == 9 && !m.gone && (m.row().kind != 0 || m.is_model(626)))
            drips(m.walker.facing, [&](std::size_t bone, glm::vec3 offset) {
                return m.bone_point(monster_models, player_models, pose_scratch.bones, bone,
                                    offset);
            });
        tick_monster_specials(id, m, targets, clock);
    }
    // 18.
    effects.move_blurs();
    // 19.
    if (land)
        for (const auto& [at, colour] : lights)
            land->add_light(colour, 3, at.x, at.y);
    // 20.
    {
        auto stage = visuals::stage_of(*this);
        visuals::monster_attack_visuals(stage, attacks, clock);
    }
    // 21.
    gather_sounds();
    // 22.
    std::erase_if(monsters, [](const auto& e) { return e.second.gone; });
    // 23.
    {
        // The exchange empties hits before the work starts, so a hit queued while these are
        // resolved waits for the next tick and cannot disturb the list being read.
        const std::vector<Hit> taken = std::exchange(hits, {});
        auto stage = visuals::stage_of(*this);
        visuals::landed_attacks(stage, taken, clock);
    }
    // 24.
    tick_companions(followers);
    // 25.
    tick_balloons();
    // 26.
    for (std::size_t i = 0; i < points.points.size() && i < vis.rises.size(); ++i) {
        // Point i and rise i belong together by index; the loop ends with the shorter of the two
        // lists.
        points::Point& p = points.points[i];
        visuals::PointRise& rise = vis.rises[i];
        if (!p.live)
            continue;
        // A delay of 3 skips three ticks (2, 1, 0) and lets the point go on the fourth, at -1.
        rise.delay -= 1.0f;
        if (rise.delay >= 0.0f)
            continue;
        // The point moves by the speed held before this tick's loss of 0.3. From 1.0 it climbs
        // 1.0, 0.7, 0.4 and 0.1, then dies as the speed falls below zero. The speed runs down even
        // if rising is off, so it also sets the lifetime of a point that stays put.
        const float v = rise.rise;
        if (rise.rising)
            p.position.z += v;
        rise.rise = v - 0.3f;
        if (rise.rise <= 0.0f)
            p.live = false;
        if (rise.kind == -2)
            continue;
        // The size shrinks by 5 a tick down to 15: 25, 20, 15, 15. Kind -2 keeps its size.
        p.size = std::max(p.size - 5.0f, 15.0f);
    }
    // 27.
    camera_shake *= 0.2f;
    // 28.
    auto stage = visuals::stage_of(*this);
    // Built after the actors have moved and the gone monsters are erased, then shared by steps 28,
    // 29 and 31. Built earlier, the lookups would describe actors as they were before those steps.
    const visuals::Lookups lookups = visuals::build_lookups(stage);
    // Kept at this level because steps 29 and 31 still use a pointer to it.
    std::optional<objects::hooks::TerrainGround> land_ground;
    if (land)
        land_ground.emplace(*land);
    {
        model_effects::TickEnv env{rng, effects, camera_shake};
        visuals::bind_tick_env(env, lookups);
        env.terrain = land;
        env.water = objects.water ? &*objects.water : nullptr;
        env.clock = clock;
        env.hero = hero ? hero->walker.position : glm::vec3(0.0f);
        env.map = map;
        model_effects.tick(env);
    }
    effects::Ground* ground = land_ground ? &*land_ground : nullptr;
    // 29.
    {
        visuals::SceneJointWorld world(stage, lookups, ground, clock,
                                       static_cast<std::int32_t>(ticks));
        // The follow-ups are handed back only after move_joints has returned, using the same
        // stage.
        const auto follow_ups = effects.move_joints(world);
        visuals::joint_hand_backs(stage, follow_ups);
    }
    // 30.
    visuals::stone_step(objects.stones, rng, objects.water ? &*objects.water : nullptr);
    // 31.
    {
        // Turns a failed search into an empty result, so that a missing owner is not mistaken for
        // one whose action is 0.
        const effects::OwnerLookup owners = [&](std::uint16_t id) -> std::optional<std::uint64_t> {
            const auto [found, action] = visuals::action_of(lookups, id);
            return found ? std::optional(action) : std::nullopt;
        };
        effects.move_particles(rng, ground, owners, nullptr, clock);
        effects.move_pointers(ground);
    }
    // 32. The interface's timers: the notices it draws, the castle entry's countdown and the
    // trade's accept lock.
    interface.notices.tick();
    if (auto* castle = interface.npc<ui::interface::CastleEntry>(); castle && castle->countdown > 0)
        --castle->countdown;
    // The trade's accept lock falls by one a tick: 150 ticks hold the button for 6 seconds.
    if (auto* trade = interface.npc<ui::interface::trade::TradeBox>(); trade && trade->lock > 0)
        --trade->lock;
}

}  // namespace vorn_3d::scenes::world
