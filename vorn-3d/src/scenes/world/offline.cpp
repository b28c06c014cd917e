// The offline scenario: with no server, each frame fires the scheduled happenings whose time has
// come (drops, kills, swings, strolls, level-ups, casts, acts, monster casts, raven strikes)
// and makes the scene changes and events a server would have caused.

#include "scenes/world/living.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/action_events.hpp"
#include "scenes/world/frame_glue.hpp"
#include "scenes/world/scene.hpp"

#include <vorn_client/skills.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vorn_3d::scenes::world {

namespace {


// Takes the due entries out of a timed list, in list order; the others keep theirs.
template <class T>
std::vector<T> take_due(std::vector<T>& list, float clock) {
    // An entry is due when its time equals the clock or lies before it, so a long frame delays
    // entries but loses none. With times 1, 3 and 2 at clock 2, the entries for 1 and 2 are
    // returned and 3 stays.
    std::vector<T> due;
    std::erase_if(list, [&](const T& e) {
        if (e.seconds > clock)
            return false;
        due.push_back(e);
        return true;
    });
    return due;
}

// The single-time form: clearing the time makes it fire once, and an empty time never fires.
bool take_due(std::optional<float>& at, float clock) {
    if (!at || *at > clock)
        return false;
    at.reset();
    return true;
}

float distance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Every schedule is emptied as it is read, so this can run each frame without repeating a
// happening. The order of steps counts within a frame: monsters killed in step 2 are already dying
// when the later casts and raven strikes choose targets, so those pass them over.
void WorldScene::offline(Ctx& ctx, float clock) {
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    // 1.
    const std::vector<app::Dropped> drops = std::exchange(scenario.ground, {});
    // The drops leave the scenario on the first call, and their ids run from 1 in list order. The
    // ground may be null here, as the terrain is optional.
    for (std::size_t n = 0; n < drops.size(); ++n) {
        const app::Dropped& d = drops[n];
        std::uint64_t word = 0;
        if (const auto* gold = std::get_if<app::Dropped::Gold>(&d.what)) {
            word = living::gold_word(gold->amount);
        } else {
            const auto& it = std::get<app::Dropped::Item>(d.what).item;
            word = living::item_word(it.group, it.index, it.bytes[1], it.excellent, it.set);
        }
        const auto [sounded, clip] =
            ground_items.create(ctx, player_models, static_cast<std::uint16_t>(n + 1), word, d.x,
                                d.y, true, ground, rng, clock);
        if (sounded)
            pending_sounds.push_back(clip);
    }
    // The weather the run starts with (map 34 reads it; its objects change it later).
    if (const auto weather = std::exchange(scenario.weather, std::nullopt))
        effects.set_weather_kind(*weather);
    // 2.
    if (take_due(scenario.kill_at, clock))
        for (auto& [id, m] : monsters)
            if (m.dying == 0) {
                // Only monsters not yet dying are touched, so a death under way is not started
                // over. The walk is stopped in the same step.
                m.dying = 1;
                m.walker.walking = false;
            }
    // 3.
    if (take_due(scenario.swing_at, clock)) {
        auto stage = visuals::stage_of(*this);
        for (auto& [id, c] : characters) {
            visuals::apply_action_speeds(stage);
            c.attack(player_models, rng);
            // A cast still waiting for this character is dropped once the swing has begun.
            vis.pending_casts.erase(select::Target{select::PLAYER, id});
        }
        std::vector<visuals::ActionEvent> swing;
        for (const auto& [id, m] : monsters) {
            // Rounds the facing to the nearest of eight directions, shifted by one: 90 degrees
            // gives 3, and 315 gives 8, which wraps to 0.
            const auto dir = static_cast<std::uint16_t>(
                (static_cast<int>(std::lround(m.walker.facing / 45.0f)) + 1) % 8);
            swing.push_back(visuals::act::MonsterAttack{0, 0, dir, id});
        }
        // All swings go out in one batch before any damage, so each monster's attack is handled
        // ahead of the hits.
        visuals::action_events(stage, swing, clock, glue::event_hooks(*this));
        std::vector<visuals::ActionEvent> damage;
        std::size_t n = 0;
        for (const auto& [id, m] : monsters) {
            // The running number sets both the kind and the amount, so in map order the monsters
            // get 0, 17, 34 and so on. Dying monsters are counted too.
            damage.push_back(visuals::act::Damage{living::swing_damage_kind(n), id,
                                                  static_cast<std::uint16_t>(17 * n)});
            ++n;
        }
        visuals::action_events(stage, damage, clock, glue::event_hooks(*this));
    }
    // 4.
    for (const auto& s : take_due(scenario.stroll, clock)) {
        if (s.dx == 0 && s.dy == 0)
            continue;
        for (auto& [id, c] : characters) {
            const walk::Cell at = pointer::cell_of(c.walker.position);
            const auto path = living::stroll_path(at.first, at.second, s.dx, s.dy);
            // A path of fewer than two cells starts no walk and leaves the walker as it was.
            if (path.size() >= 2)
                living::start_walk(c.walker, path);
        }
    }
    // 5.
    if (take_due(scenario.level_up_at, clock)) {
        auto stage = visuals::stage_of(*this);
        visuals::level_up_visual(stage, 2, 0);
        for (const auto& [id, c] : characters)
            visuals::level_up_visual(stage, 1, id);
    }
    // 6.
    for (const auto& cast : take_due(scenario.cast, clock)) {
        const std::uint8_t s = cast.code;
        // Every character performs each due cast, and each one picks its own target from where it
        // stands.
        for (auto& [id, c] : characters) {
            const select::Target caster{select::PLAYER, id};
            const glm::vec3 at = c.walker.position;
            const walk::Cell cell = pointer::cell_of(at);
            const monster::Monster* target = nullptr;
            std::uint16_t target_id = 0;
            float best = std::numeric_limits<float>::infinity();
            for (const auto& [mid, m] : monsters) {
                if (m.dying != 0)
                    continue;
                const float d = distance(at, m.walker.position);
                // The strict comparison keeps the first monster in map order when two are equally
                // near. If none is alive, target stays null and the aim falls back to the facing.
                if (d < best) {
                    best = d;
                    target = &m;
                    target_id = mid;
                }
            }
            std::uint32_t aim = 0;
            // An actor's id sits in the upper 16 bits of the aim, so id 3 becomes 196608. The id
            // is widened first to keep the shift within 32 unsigned bits.
            const std::uint32_t self = std::uint32_t{id} << 16;
            // These codes aim at the caster itself, even when a monster is near.
            if (s == 26 || s == 27 || s == 28 || s == 40 || s == 58 || s == 48) {
                aim = self;
            } else if (!target) {
                aim = living::aim_ahead(cell.first, cell.second, c.walker.facing);
            } else {
                // The place test comes first, so a skill with a target kind from 1 to 4 gets a
                // cell and an angle even if it would also pass the actor test. Skills that pass
                // neither are aimed ahead, as if there were no monster.
                const auto kind = vorn_client::skills::Skill::target(s);
                const bool at_place = kind && kind->kind >= 1 && kind->kind <= 4;
                if (at_place) {
                    const float angle = walk::create_angle(at.x, at.y, target->walker.position.x,
                                                           target->walker.position.y);
                    const walk::Cell mc = pointer::cell_of(target->walker.position);
                    aim = living::place_aim(mc.first, mc.second, living::angle_byte(angle));
                } else if (living::aims_at_actor(s) || vorn_client::skills::Buff::of(s, 0)) {
                    aim = std::uint32_t{target_id} << 16;
                } else {
                    aim = living::aim_ahead(cell.first, cell.second, c.walker.facing);
                }
            }
            auto stage = visuals::stage_of(*this);
            visuals::skill_used(stage, id, s, aim);
            // The marks belong to the hero when the caster's id is the hero's.
            const select::Target marked =
                hero && vis.hero_id == id ? select::Target{select::HERO, 0} : caster;
            // Set after skill_used, so the count of 6 stands whatever that call leaves in the
            // marks.
            if (s == 40)
                vis.marks_of(marked).repeat = 6;
        }
    }
    // 7.
    for (const auto& act : take_due(scenario.act, clock))
        for (auto& [id, c] : characters) {
            // The same rounding as for the swings, done by adding half a step and cutting off: 90
            // degrees gives 3.5 and so 3, while 340 gives about 9.06, cut to 9 and wrapped to 1.
            const auto dir = static_cast<std::uint8_t>(
                static_cast<int>(1.0f + (c.walker.facing + 22.5f) / 45.0f) % 8);
            const auto outcome = c.server_action(dir, act.code, player_models, rng);
            // Only an outcome that carries a sound adds to the queue; the motion itself was
            // handled by the call above.
            if (const auto* s = std::get_if<vorn_3d::character::MotionWithSound>(&outcome))
                pending_sounds.push_back(s->clip);
        }
    // 8.
    for (const auto& mc : take_due(scenario.monster_cast, clock)) {
        // Without a character, nearest would stay 0 and be sent as if it were a real id. The cast
        // has already left the schedule, so it is dropped, not put off.
        if (characters.empty())
            continue;
        for (auto& [id, m] : monsters) {
            if (m.dying != 0)
                continue;
            std::uint16_t nearest = 0;
            float best = std::numeric_limits<float>::infinity();
            for (const auto& [cid, c] : characters) {
                const float d = distance(m.walker.position, c.walker.position);
                if (d < best) {
                    best = d;
                    nearest = cid;
                }
            }
            auto stage = visuals::stage_of(*this);
            // One 64-bit word holds 2 in its low bits, the target's id from bit 16 and the code
            // from bit 32: target 5 with code 7 gives 0x700050002. Both values are widened before
            // shifting, since a 32-bit value cannot be shifted by 32.
            visuals::monster_attack_start(stage, id,
                                          2u | std::uint64_t{nearest} << 16 |
                                              std::uint64_t{mc.code} << 32);
        }
    }
    // 9.
    for (const auto& strike : take_due(scenario.raven, clock))
        for (const auto& [id, c] : characters) {
            // Kept optional because 0 could be taken for an id; with no living monster the raven
            // does not strike.
            std::optional<std::uint16_t> nearest;
            float best = std::numeric_limits<float>::infinity();
            for (const auto& [mid, m] : monsters) {
                if (m.dying != 0)
                    continue;
                const float d = distance(c.walker.position, m.walker.position);
                if (d < best) {
                    best = d;
                    nearest = mid;
                }
            }
            if (nearest)
                ravens.attack(1, id, *nearest, strike.code, rng);
        }
    // 11.
    if (hero) {
        // The hero's position decides the focus. Otherwise it is the middle of the viewed cell,
        // 100 units to a cell, so cell 120 gives 12050. With neither, the focus keeps its last
        // value.
        focus = hero->walker.position;
    } else if (view_cell) {
        focus.x = (view_cell->first + 0.5f) * 100.0f;
        focus.y = (view_cell->second + 0.5f) * 100.0f;
        focus.z = terrain ? terrain->height(focus.x, focus.y) : 0.0f;
    }
}

}  // namespace vorn_3d::scenes::world
