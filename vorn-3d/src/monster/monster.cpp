/*
 * Runs a monster's state from spawn to removal. The constructor and settle() fix its stance, then
 * move_to(), attack(), cast() and shock() change its action or start its attack timer, and tick()
 * advances walk, animation, timers and death and reports the results. These all share `anim`, and
 * an animation frame of exactly 0 marks an action that has just begun, which is what gates many of
 * the sounds. Choices are drawn from the caller's random state, so adding, dropping or reordering
 * a draw changes every later one.
 */
#include "monster/monster.hpp"

#include "base/game_random.hpp"
#include "character/attack.hpp"
#include "effects/effects.hpp"
#include "terrain/terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vorn_3d::monster {

namespace {

using character::gear::Worn;

bool in(std::uint32_t v, std::initializer_list<std::uint32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

bool angel_map(std::uint8_t map) {
    return map >= 18 && map <= 23;
}

// Steps the state and tells whether bit 16 of the new state is set.
bool bit16(std::uint32_t& random) {
    draw(random);
    return (random & 0x10000u) != 0;
}

// Ids from 634 up pack a group and an index as 634 + group * 512 + index; a missing or lower id is
// an empty slot. Id 2685 gives code 2051, so group 2051 / 512 = 4 and index 2051 & 0xFF = 3.
std::optional<Worn> worn_of(std::optional<std::uint16_t> id, std::uint8_t level) {
    if (!id || *id < 634)
        return std::nullopt;
    const std::uint32_t code = *id - 634u;
    return Worn{static_cast<std::uint8_t>(code / 512), static_cast<std::uint8_t>(code & 0xFF),
                level, 0, 0};
}

float ground(const terrain::Terrain* terrain, float x, float y) {
    return terrain ? terrain->height(x, y) : 0.0f;
}

// Hand bones of models 403..472 that differ from (33, 42).
constexpr std::pair<std::uint16_t, std::pair<std::size_t, std::size_t>> HAND_BONES[]{
    {403, {42, 33}}, {433, {42, 33}}, {404, {19, 14}}, {406, {26, 36}}, {407, {41, 32}},
    {408, {41, 32}}, {413, {41, 32}}, {411, {29, 38}}, {414, {30, 39}}, {419, {30, 39}},
    {432, {30, 39}}, {437, {30, 39}}, {438, {30, 39}}, {456, {30, 39}}, {460, {30, 39}},
    {421, {26, 35}}, {422, {31, 22}}, {424, {24, 19}}, {425, {25, 16}}, {427, {39, 30}},
    {429, {16, 25}}, {430, {17, 28}}, {439, {52, 65}}, {443, {20, 33}}, {444, {23, 42}},
    {445, {43, 42}}, {447, {55, 70}}, {449, {39, 39}}, {450, {27, 38}}, {451, {32, 43}},
    {455, {36, 45}}, {458, {27, 18}}, {462, {33, 20}}, {463, {1, 1}},   {467, {29, 49}},
    {469, {13, 14}}, {470, {56, 42}}, {471, {60, 60}}, {472, {41, 51}},
};

}  // namespace

Monster::Monster(const MonsterClass& row, std::uint8_t x, std::uint8_t y,
                 const terrain::Terrain* terrain, const Content& content)
    : cls(&row), rows(&content) {
    // Cells are 100 units wide and the half puts the monster at the centre: cell 3 gives 350.
    const float px = (static_cast<float>(x) + 0.5f) * 100.0f;
    const float py = (static_cast<float>(y) + 0.5f) * 100.0f;
    walker.position = {px, py, ground(terrain, px, py) + row.lift};
    walker.cell = goal = {x, y};
    if (row.kind == 0) {
        stand_action = 0;
        walk_action = 2;
    } else {
        anim.action = anim.prior_action = 1;
        stand_action = 1;
        walk_action = 13;
    }
    scale = row.scale;
    weapon_levels = row.weapon_levels;
    // Setting the flag up front keeps the end of the death motion from reporting a death. The
    // debris branches in tick() do not look at it and report anyway.
    death_reported = row.quiet_death != 0;
    pellgard = row.kind == 0 && row.variant != 0 &&
               (row.model == 494 || (row.model >= 497 && row.model <= 501));
}

// Asking for the running action changes nothing, so callers may repeat the request every tick
// without restarting the motion. A real change keeps the old action and frame as the prior pose
// and starts at frame 0, which callers test to see that the action is new.
void Monster::set_action(std::uint32_t action) {
    if (action == anim.action)
        return;
    anim.prior_action = anim.action;
    anim.prior_frame = anim.frame;
    anim.action = action;
    anim.frame = 0.0f;
}

std::optional<Slots> Monster::slots() const {
    return table::sound_slots(cls->effective_model(), *rows);
}

// Queues slot `first` or the one after it by bit 16 of a fresh value, when `first` is set.
void Monster::queue_slot(std::size_t first, std::uint32_t& random) {
    // A negative first slot means silence and returns before the draw, so a silent class takes no
    // value from the random state here.
    const auto s = slots();
    if (!s || (*s)[first] < 0)
        return;
    const std::int16_t slot = (*s)[first + (bit16(random) ? 1 : 0)];
    if (const auto clip = table::slot_clip(slot, cls->variant))
        sounds.push_back(*clip);
}

void Monster::settle(const character::PlayerModels& players, std::uint8_t on_map) {
    map = on_map;
    if (cls->number == 34 && map == 9)
        scale = 1.0f;
    // For these class numbers the map decides the right weapon's level, replacing the one from the
    // row: 8 on maps 8 to 12, otherwise 0. It is set before gear() below, which reads it.
    if (in(cls->number, {88, 94, 111, 117, 123, 129, 142}))
        weapon_levels[0] = (map >= 8 && map <= 12) ? 8 : 0;
    // A figure's stand and walk actions depend on its gear and the map, so they replace the
    // constructor's defaults. Current and prior pose are both reset, leaving no trace of the spawn
    // pose.
    if (cls->kind != 0) {
        const auto g = gear();
        const bool swim = map == 7 || (map >= 24 && map <= 29) || map == 36;
        stand_action = g.stop_action(false, false, swim, map, players.item_table);
        walk_action = g.walk_action(false, false, map, false, players.item_table);
        anim.action = anim.prior_action = stand_action;
        anim.frame = anim.prior_frame = 0.0f;
    }
}

character::gear::Gear Monster::gear() const {
    character::gear::Gear g;
    // During death action 6, model 472 loses both weapons and model 467 only the left one, so the
    // result depends on the current action and should not be cached across it.
    const bool dead_motion = cls->kind == 0 && anim.action == 6;
    if (!(dead_motion && cls->model == 472))
        g[character::gear::RIGHT] = worn_of(cls->weapons[0], weapon_levels[0]);
    if (!(dead_motion && (cls->model == 467 || cls->model == 472)))
        g[character::gear::LEFT] = worn_of(cls->weapons[1], weapon_levels[1]);
    if (cls->kind == 2)
        for (std::size_t i = 0; i < 5; ++i)
            g[character::gear::HELM + i] = worn_of(cls->parts[i], cls->parts_level);
    return g;
}

// The idle sound needs bits 16 to 19 of the fresh value all zero, a chance of 1 in 16. The draw
// happens for every kind, though only kind 0 has the sound.
void Monster::stand(std::uint32_t& random) {
    set_action(stand_action);
    draw(random);
    if ((random & 0xF0000u) != 0)
        return;
    if (cls->kind == 0)
        queue_slot(IDLE_A, random);
}

// The order of the steps matters: the animation advances before the attack timer, which tests the
// new frame, and death counts up after both. Breaking into debris returns early and skips the
// sounds and light at the end.
MonsterTick Monster::tick(const MonsterModels& models, const character::PlayerModels& players,
                          const terrain::Terrain* terrain, std::uint32_t& random) {
    MonsterTick out;
    auto& pos = walker.position;
    // Model 405 hovers while walking, so it is put back on the ground once it is dying.
    const bool m405 = is_model(405);
    if (dying != 0 && m405)
        pos.z = ground(terrain, pos.x, pos.y);

    if (walker.walking && dying == 0) {
        set_action(walk_action);
        if (cls->kind != 0) {
            draw(random);
            if ((random & 0xF0000u) == 0 && skeleton())
                sounds.push_back(123);
        } else if (cls->model == 430) {
            sounds.push_back(124);
        } else {
            draw(random);
            if ((random & 0xF0000u) == 0)
                queue_slot(IDLE_A, random);
        }
        // Arrival ends the walk and picks the stand action, but the step below is still taken on
        // this tick.
        if (walker.move_path()) {
            walker.walking = false;
            stand(random);
        }
        const float speed = angel_map(map) ? 15.0f : cls->walk_speed;
        // Facing is in degrees: 0 moves toward negative y and 90 toward positive x.
        const float rad = walker.facing * 0.0174533f;
        pos.x += speed * std::sin(rad);
        pos.y -= speed * std::cos(rad);
        if (terrain)
            pos.z = terrain->height(pos.x, pos.y);
        if (m405) {
            // The height above ground swings between 0 and 140. At 0.15 radians a tick, one full
            // swing takes about 42 walking ticks.
            pos.z += 70.0f - 70.0f * std::sin(hover);
            hover += 0.15f;
        }
    }

    if (dying != 0) {
        // About 50 ticks pass before the fade starts. Opacity then follows 2 - death_time, so at a
        // death_time of 1.5 it is set to 0.5, and the monster is gone once it drops below 0.01.
        death_time += 0.02f;
        if (death_time >= 1.0f) {
            alpha = 2.0f - death_time;
            if (alpha < 0.01f)
                gone = true;
            else
                pos.z -= 0.4f;
        }
    }

    // This reads `dying` before it is raised further down, so the burst is asked for on each tick
    // that begins with a count of 15 to 25.
    if (dying >= 15 && dying <= 25 && angel_map(map)) {
        std::array<float, 3> r{};
        for (float& v : r)
            v = static_cast<float>(draw(random) % 160 - 80);
        out.burst_on = 1;
        out.burst_at = {pos.x + r[0], pos.y + r[1], pos.z + r[2] + 50.0f};
    }

    // Toward the class's opacity; the last step lands on it exactly.
    constexpr float FADE_STEP = 0.05f + 1e-5f;
    if (alpha < cls->alpha)
        alpha = alpha + FADE_STEP >= cls->alpha ? cls->alpha : alpha + 0.05f;
    else if (alpha > cls->alpha)
        alpha = alpha - FADE_STEP <= cls->alpha ? cls->alpha : alpha - 0.05f;

    const model::Model* model = models.model_of(*cls, players);
    // An action with fewer than two keys is not stepped, so it does not end here and none of the
    // follow-up actions below are chosen.
    if (model && anim.action < model->bmd.actions.size() &&
        model->bmd.actions[anim.action].key_count >= 2) {
        const auto play = models.play_of(*cls, players, anim.action);
        const float keys = static_cast<float>(model->bmd.actions[anim.action].key_count);
        const bool ended = model::step_frames(anim, keys, play.speed, play.trim, play.hold);
        if (ended) {
            const std::uint32_t a = anim.action;
            const auto death_event = [&] {
                if (!death_reported) {
                    death_reported = true;
                    out.death = 1;
                }
            };
            if (cls->kind != 0) {
                // The end of a figure's death motion reports the death. Listed one-shot actions go
                // back to standing, while others, such as 13 to 33 with the default walk among
                // them, are left running.
                if (a == 197 || a == 198) {
                    death_event();
                } else if (a <= 12 || a == 84 || a == 85 || (a >= 189 && a <= 191) ||
                           (a >= 34 && a <= 196 &&
                            !(in(a, {68, 70, 71, 73, 75, 139, 140, 193}) ||
                              (a >= 106 && a <= 117)))) {
                    stand(random);
                }
            } else if (cls->model < 403 || cls->model > 542) {
                // Models outside 403 to 542 choose a new idle whenever an action ends, normally 0
                // or 1 evenly. Models 547 and 548 stay on 0 unless bits 18 and 19 are both set, a
                // 1 in 4 chance, and then take 1 or 2.
                draw(random);
                std::uint32_t idle = 0;
                if (cls->model == 547 || cls->model == 548) {
                    if ((random & 0xC0000u) == 0xC0000u) {
                        draw(random);
                        idle = 1 + ((random >> 16) & 1);
                    }
                } else {
                    idle = (random >> 16) & 1;
                }
                set_action(idle);
            } else if (in(a, {1, 3, 4, 5, 8, 9, 11})) {
                // These return to action 0 directly instead of through stand(), so no random value
                // is drawn and no idle sound can follow.
                set_action(0);
            } else if (a == 6) {
                death_event();
            }
        }
    }

    // Zero means no attack is pending. cast() sets 1, and the timer reaches 15 on the 14th tick,
    // when the hit is reported and the timer cleared. For figures lands_now() can bring the hit
    // forward by jumping to 15. Skill 65 is held at 11, since t is put back to 10 before the
    // increment, so only lands_now() releases it.
    if (attack_timer != 0) {
        std::uint8_t t = attack_timer;
        if (cls->kind != 0 &&
            character::attack::lands_now(skill, anim.action, attack_timer, anim.frame))
            t = 15;
        else if (skill == 65)
            t = 10;
        attack_timer = t == 255 ? t : static_cast<std::uint8_t>(t + 1);
        if (attack_timer >= 15) {
            attack_timer = 0;
            out.hit_now = 1;
            out.skill = skill;
        }
        // This is set on the landing tick as well, although the timer reported beside it is
        // already 0.
        out.attacking = 1;
    }
    out.attack_timer = attack_timer;

    if (dying != 0) {
        // The count stops at 255, because wrapping to 0 would make the monster count as alive
        // again.
        if (dying < 255)
            ++dying;
        if (dying >= 15) {
            // Model 428 has no death motion: it breaks into 16 pieces, eight each of kinds 257 and
            // 258, and is gone at once.
            if (is_model(428)) {
                std::vector<std::uint16_t> kinds;
                for (int i = 0; i < 16; ++i)
                    kinds.push_back(i % 2 == 0 ? 257 : 258);
                out.death = 1;
                out.debris = std::move(kinds);
                sounds.push_back(124);
                gone = true;
                return out;
            }
            // Here the body breaks into one piece of kind 241 and ten of kind 242. Every kind 1
            // monster ends this way, so the figure death action below is for the remaining kinds.
            if (is_model(433) || skeleton()) {
                std::vector<std::uint16_t> kinds{241};
                kinds.insert(kinds.end(), 10, 242);
                out.death = 1;
                out.debris = std::move(kinds);
                sounds.push_back(124);
                gone = true;
                return out;
            }
            // Repeated on every tick from a count of 15 on, so a different action set in the
            // meantime is replaced by the death motion.
            set_action(cls->kind == 0 ? 6 : 197);
            if (anim.frame == 0.0f) {
                if (angel_map(map)) {
                    sounds.push_back(bit16(random) ? 95 : 94);
                } else if (cls->kind == 0) {
                    const auto s = slots();
                    if (s)
                        if (const auto clip = table::slot_clip((*s)[DEATH], cls->variant))
                            sounds.push_back(*clip);
                } else if (cls->kind == 2) {
                    sounds.push_back(108);
                }
                // Moving off frame 0 keeps the death sound from repeating on the next tick, even
                // if the model has too few keys for the animation to advance.
                anim.frame = 0.001f;
            }
        }
    }

    if (cls->kind == 0) {
        // These two models disappear on the tick their death action is set, without playing it;
        // the `gone` test limits the sound to one.
        if ((cls->model == 463 || cls->model == 464) && anim.action == 6 && !gone) {
            gone = true;
            sounds.push_back(135);
        } else if (cls->model == 547 && anim.action == 0 && anim.frame >= 5.0f &&
                   anim.frame <= 10.0f) {
            sounds.push_back(160);
        } else if (cls->model == 552) {
            draw(random);
            // Eight zero bits make this a 1 in 256 chance per tick; the six bits tested for model
            // 557 make it 1 in 64.
            if ((random & 0xFF0000u) == 0)
                sounds.push_back(160);
        } else if (cls->model == 557) {
            draw(random);
            if ((random & 0x3F0000u) == 0)
                sounds.push_back(161);
        }
        if (cls->model == 503 || cls->model == 504 || cls->model == 508) {
            out.light_on = 1;
            out.light_colour = cls->model == 503   ? glm::vec3(0.7f, 0.1f, 0.1f)
                               : cls->model == 504 ? glm::vec3(0.0f, 0.0f, 0.7f)
                                                   : glm::vec3(1.0f, 0.0f, 0.0f);
        }
    }
    return out;
}

// Records the goal, and only jumps there when it is 15 or more cells away on either axis. From
// (10, 10), a move to (20, 24) has a larger distance of 14 and just sets the goal, while (20, 25)
// jumps. A dying monster ignores the call.
void Monster::move_to(std::uint8_t x, std::uint8_t y, const terrain::Terrain* terrain,
                      std::uint32_t& random) {
    if (dying != 0)
        return;
    goal = {x, y};
    const int dx = std::abs(int{walker.cell.first} - int{x});
    const int dy = std::abs(int{walker.cell.second} - int{y});
    if (std::max(dx, dy) < 15)
        return;
    const float px = (static_cast<float>(x) + 0.5f) * 100.0f;
    const float py = (static_cast<float>(y) + 0.5f) * 100.0f;
    walker.position = {px, py, ground(terrain, px, py)};
    walker.cell = {x, y};
    // The old path starts from the place just left, so it is dropped along with its progress
    // before the monster stands.
    walker.path.clear();
    walker.path_index = 0;
    walker.step = 0;
    walker.walking = false;
    stand(random);
}

void Monster::plain_attack_sound(std::uint32_t& random) {
    if (skeleton()) {
        sounds.push_back(bit16(random) ? 61 : 60);
    } else if (cls->kind == 0) {
        queue_slot(ATTACK_A, random);
    } else {
        const auto g = gear();
        const auto code = [&](std::size_t slot) -> std::optional<std::uint16_t> {
            return g[slot] ? std::optional(g[slot]->code()) : std::nullopt;
        };
        const auto right = code(character::gear::RIGHT);
        const auto left = code(character::gear::LEFT);
        // The left hand is tested first, so a match there decides the sound whatever the right
        // hand holds. With both hands empty nothing is queued.
        const bool bow = left && ((*left >= 2048 && *left <= 2054) || *left == 2065 ||
                                  (*left >= 2068 && *left <= 2070));
        const bool crossbow = right && ((*right >= 2056 && *right <= 2062) || *right == 2064 ||
                                        (*right >= 2066 && *right <= 2559));
        if (bow)
            sounds.push_back(85);
        else if (crossbow)
            sounds.push_back(86);
        else if (right && (*right == 10 || *right == 1536))
            sounds.push_back(62);
        else if (right || left)
            sounds.push_back(bit16(random) ? 61 : 60);
    }
}

void Monster::attack(const character::PlayerModels& players, std::uint32_t& random) {
    // Starting from the current action matters for the classes below that choose a motion only for
    // skills 1 and 17: with another skill they keep what they are doing.
    std::uint32_t motion = anim.action;
    const std::uint16_t n = cls->number;
    if (cls->kind != 0) {
        motion = character::attack::attack_action(gear(), swings, players, random);
    } else if ((map == 33 || map == 54) && in(n, {304, 305, 309})) {
        motion = 3;
    } else if (n >= 145 && n <= 275 && in(n, {145, 175, 183, 191, 261, 269})) {
        motion = in(skill, {1, 17, 55, 200, 201, 202}) ? 4 : 3;
    } else if (n >= 145 && n <= 275 &&
               in(n, {147, 148, 177, 178, 185, 186, 193, 194, 263, 264, 271, 272})) {
        motion = skill == 17 ? 4 : 3;
    } else if (n >= 145 && n <= 275 && in(n, {149, 179, 187, 195, 265, 273})) {
        if (skill == 1)
            motion = 4;
        else if (skill == 17)
            motion = 3;
    } else if (n >= 145 && n <= 275 &&
               in(n, {160, 161, 180, 181, 188, 189, 196, 197, 266, 267, 274, 275})) {
        motion = bit16(random) ? 4 : 3;
    } else {
        // Every third swing uses action 3: counts 0, 1, 2, 3 give 3, 4, 4, 3. The 8-bit counter
        // wraps from 255 to 0, and both of those give 3.
        motion = swings % 3 == 0 ? 3 : 4;
    }
    set_action(motion);
    // Only a motion at its first frame sounds, so attacking again while the same motion is under
    // way stays silent.
    if (anim.frame == 0.0f)
        plain_attack_sound(random);
    ++swings;
}

// Stores the skill and target, picks a motion by skill, then starts the attack timer that tick()
// turns into a hit. A skill outside the lists returns before the timer is set, but its number is
// already stored, so an attack still pending would report it.
void Monster::cast(std::uint8_t cast_skill, std::uint16_t target_id,
                   const character::PlayerModels& players, std::uint32_t& random) {
    skill = cast_skill;
    target = target_id;
    const std::uint32_t s = cast_skill;
    const bool figure = cls->kind != 0;
    if ((s >= 1 && s <= 4) || in(s, {7, 11, 16, 17, 45}) || (s >= 26 && s <= 28) ||
        (s >= 30 && s <= 36)) {
        if (figure) {
            set_action(bit16(random) ? 143 : 142);
        } else {
            set_action(swings % 3 == 0 ? 3 : 4);
            ++swings;
        }
    } else if (in(s, {23, 24, 51, 52, 54})) {
        // attack() reads the `skill` field for some classes, so it has to be stored before this
        // call.
        attack(players, random);
    } else if (s >= 19 && s <= 22) {
        // Skills 19 to 22 map to figure actions 56 to 59. A kind 0 monster keeps its action, yet
        // its timer still starts.
        if (figure)
            set_action(s + 37);
    } else if (in(s, {40, 43, 44, 48, 56, 57, 60, 61, 73})) {
        static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 9> motions{
            {{40, 69}, {43, 67}, {44, 133}, {48, 63}, {56, 141}, {57, 132}, {60, 76}, {61, 76},
             {73, 134}}};
        if (figure)
            for (const auto& [k, m] : motions)
                if (k == s)
                    set_action(m);
    } else {
        // Skill 58 gives a figure its motion only; the return below leaves the timer alone.
        if (s == 58 && figure)
            set_action(68);
        return;
    }
    attack_timer = 1;
}

// Returns whether the hit was taken, not whether the motion changed. A kind 0 monster in action 3,
// 4 or 5 carries on with it and still returns true, while a figure is put into action 196 and
// stops walking.
bool Monster::shock(std::uint16_t damage, std::uint32_t& random) {
    if (damage == 0 || dying != 0 || in(anim.action, {62, 63, 68}))
        return false;
    if (cls->kind != 0) {
        set_action(196);
        walker.walking = false;
    } else if (!in(anim.action, {3, 4, 5})) {
        set_action(5);
    }
    // A reaction already past its first frame adds no sound, so rapid hits do not pile up clips.
    if (anim.frame == 0.0f) {
        if (skeleton())
            sounds.push_back(123);
        else if (cls->kind == 2)
            sounds.push_back(static_cast<std::uint16_t>(105 + draw(random) % 3));
        else if (cls->kind == 0 && cls->model != 417)
            queue_slot(ATTACK_A, random);
    }
    return true;
}

void Monster::gate_hit(std::uint32_t& random, effects::Effects& fx, float time) {
    if (!is_model(464))
        return;
    const auto& p = walker.position;
    // Each of the five tries is skipped when bit 16 is set, so a hit makes between none and five
    // particles, spread from -64 to 63 along x. The sound below is queued once regardless.
    for (int i = 0; i < 5; ++i) {
        draw(random);
        if ((random & 0x10000u) != 0)
            continue;
        const float dx = static_cast<float>(draw(random) & 0x7F) - 64.0f;
        const float dz = 200.0f + static_cast<float>(draw(random) % 50);
        fx.create_particle(random, 2028, {p.x + dx, p.y, p.z + dz}, {0, 0, walker.facing}, light,
                           0, time, 1.0f);
    }
    sounds.push_back(134);
}

// Poses the model into `bones`, overwriting what the caller had there, and returns a world
// position. It is empty when the model is not loaded or has no such bone.
std::optional<glm::vec3> Monster::bone_point(const MonsterModels& models,
                                             const character::PlayerModels& players,
                                             std::vector<math::Mat34>& bones, std::size_t bone,
                                             const glm::vec3& offset) const {
    const model::Model* model = models.model_of(*cls, players);
    if (!model)
        return std::nullopt;
    model->pose(bones, anim, model::rotation_of({0.0f, 0.0f, walker.facing}), {0.0f, 0.0f},
                0.0f);
    if (bone >= bones.size())
        return std::nullopt;
    // The pose is built at the origin with only the facing applied, so scale and place are added
    // here. With scale 2, a posed point (10, 0, 50) on a monster at (100, 100, 0) becomes (120,
    // 100, 100).
    return walker.position + scale * math::transform(offset, bones[bone]);
}

std::pair<std::size_t, std::size_t> Monster::link_bones() const {
    // Only kind 0 models 403 to 472 are looked up; figures, other models and those without a table
    // entry use the common pair (33, 42).
    if (cls->kind == 0 && cls->model >= 403 && cls->model <= 472)
        for (const auto& [model, pair] : HAND_BONES)
            if (model == cls->model)
                return pair;
    return {33, 42};
}

}  // namespace vorn_3d::monster
