/*
 * Drives one player figure through the scene: it picks body actions from gear, zone and map,
 * follows the path, and times hits and death. tick refreshes the zone, walks, fades, advances the
 * body animation, then settles the pending hit, death, head turn, wings, pet and footsteps, in
 * that order. attack and most casts set an action and arm hit_timer, which later ticks resolve
 * through attack::lands_now. The standing action depends on the safe and swim flags, so
 * refresh_zone belongs before stand. Chance comes from the caller's random state, so adding or
 * moving a draw changes the draws that follow.
 */
#include "character/character.hpp"

#include "base/game_random.hpp"
#include "character/attack.hpp"
#include "terrain/terrain.hpp"

#include <cmath>

namespace vorn_3d::character {

namespace {

using gear::BOOTS;
using gear::GLOVES;
using gear::LEFT;
using gear::RIGHT;
using gear::WINGS;

constexpr float SCALES[5] = {0.9f, 0.9f, 0.88f, 0.95f, 0.92f};

bool in(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
    return v >= lo && v <= hi;
}

bool death_map(std::uint8_t map) {
    return in(map, 18, 23);
}

bool swim_map(std::uint8_t map) {
    return map == 7 || in(map, 24, 29) || map == 36;
}

const items::ItemTable& no_table() {
    static const items::ItemTable empty;
    return empty;
}

// The attribute of a cell; none off the grid or without a whole grid.
std::optional<std::uint16_t> attribute(const terrain::Terrain& t, std::int64_t x, std::int64_t y) {
    // Cells are stored in rows of 256, so cell (10, 2) is entry 522. The size test keeps a grid
    // that is not whole from being read past its end.
    if (x < 0 || y < 0 || x >= 256 || y >= 256 || t.attributes.size() != terrain::POINTS)
        return std::nullopt;
    return t.attributes[static_cast<std::size_t>(y * 256 + x)];
}

// The cell under a world coordinate, or -1 for one that is not on any cell.
std::int64_t cell_of(float v) {
    // The negated comparisons also turn NaN away, which would pass a plain v < 0 test and then be
    // undefined to cast. 1050 gives cell 10, and 25600 is already one past the last cell, 255.
    if (!(v >= 0.0f) || !(v < 25600.0f))
        return -1;
    return static_cast<std::int64_t>(v / 100.0f);
}

// Advances the anim of a model whose action exists with at least two keys.
bool advance_model(model::Anim& a, const model::Model& m, ActionPlay play, float early) {
    // An action out of range or with fewer than two keys stays still and returns false. Otherwise
    // the result is that of step_frames, which tick takes as the end of a cycle.
    if (a.action >= m.bmd.actions.size() || m.bmd.actions[a.action].key_count < 2)
        return false;
    return model::step_frames(a, m.bmd.actions[a.action].key_count, play.speed, play.trim,
                              play.hold, early);
}

// Actions that go back to standing when their cycle ends.
bool back_to_standing(std::uint32_t a) {
    // Attack 50 and spell 142 go back to standing. The exceptions below, such as 68 and 193, do
    // not, nor do 13..33 or the poses from 199 up that server_action sets.
    if (a <= 12 || a == 84 || a == 85 || in(a, 189, 191))
        return true;
    if (!in(a, 34, 196))
        return false;
    return !(a == 68 || a == 70 || a == 71 || a == 73 || a == 75 || in(a, 106, 117) || a == 139 ||
             a == 140 || a == 193);
}

// fmod keeps the sign of its input, so a negative angle needs one more turn: -90 stays -90 and
// becomes 270, while 725 becomes 5.
float wrap360(float v) {
    v = std::fmod(v, 360.0f);
    return v < 0.0f ? v + 360.0f : v;
}

// `now` turned a fifth of the short way towards `target`, both taken into 0..360.
float turn_fifth(float now, float target) {
    const float a = wrap360(now), t = wrap360(target);
    // The raw difference can go the long way round. From 350 to 10 it is -340, which becomes +20,
    // so a fifth moves 4 degrees and gives 354.
    float d = t - a;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return wrap360(a + d / 5.0f);
}

std::uint16_t death_sound(const Character& c, std::uint32_t& random) {
    if (death_map(c.map))
        return static_cast<std::uint16_t>(94 + (draw(random) & 1));
    if (c.female())
        return 110;
    if (c.class_byte & 0x80)
        return 455;
    return 108;
}

// Emotes 131..155: the male and the female action.
constexpr std::uint16_t EMOTES[25][2] = {
    {153, 154}, {155, 156}, {157, 158}, {163, 164}, {161, 162}, {165, 166}, {167, 168},
    {159, 160}, {169, 170}, {171, 172}, {173, 174}, {175, 176}, {177, 178}, {179, 180},
    {181, 182}, {183, 183}, {184, 184}, {194, 194}, {185, 185}, {186, 186}, {187, 187},
    {188, 188}, {189, 189}, {190, 190}, {191, 191}};

}  // namespace

Character::Character(std::uint8_t class_byte_, std::uint8_t x, std::uint8_t y,
                     std::uint8_t direction, std::uint8_t map_, const terrain::Terrain* terrain)
    : class_byte(class_byte_), map(map_) {
    const float px = (static_cast<float>(x) + 0.5f) * 100.0f;
    const float py = (static_cast<float>(y) + 0.5f) * 100.0f;
    walker.position = {px, py, terrain ? terrain->height(px, py) : 0.0f};
    walker.facing = static_cast<float>(static_cast<int>(direction) - 1) * 45.0f;
    walker.cell = {x, y};
    scale = SCALES[gear::class_index(class_byte)];
    anim.action = anim.prior_action = 1;
    wing_anim = pet_anim = anim;
    // stop_action reads safe and swim, so the zone has to be worked out first, and that needs the
    // cell and position set above.
    refresh_zone(terrain);
    set_action(gear.stop_action(female(), safe, swim, map, no_table()));
}

void Character::set_action(std::uint32_t action) {
    // Asking for the running action again changes nothing, so walk_step can set its motion on each
    // tick without restarting the cycle.
    if (action == anim.action)
        return;
    anim.prior_frame = anim.frame;
    anim.prior_action = anim.action;
    anim.action = action;
    anim.frame = 0.0f;
}

void Character::stand(const PlayerModels& models) {
    set_action(gear.stop_action(female(), safe, swim, map, models.item_table));
}

void Character::refresh_zone(const terrain::Terrain* terrain) {
    if (!terrain) {
        safe = false;
        swim = false;
        return;
    }
    // Safety is read at the walker's cell, swimming at the cell under the exact position; the two
    // can differ in the middle of a step.
    const auto here = attribute(*terrain, walker.cell.first, walker.cell.second);
    safe = here && (*here & terrain::SAFE_ZONE);
    if (display) {
        swim = false;
    } else if (swim_map(map)) {
        // A position off the grid (a figure's last step past the edge) is not in the water.
        const auto under =
            attribute(*terrain, cell_of(walker.position.x), cell_of(walker.position.y));
        swim = under && !(*under & terrain::SAFE_ZONE);
    }
}

// Clears the death state and the path, so a revived figure neither goes on dying nor follows its
// old route. The zone is refreshed after the cell is set and before the lift and the standing
// action, which both depend on safe.
void Character::place(std::uint8_t x, std::uint8_t y, const terrain::Terrain* terrain,
                      const PlayerModels& models) {
    dying = 0;
    death_played = false;
    const float px = (static_cast<float>(x) + 0.5f) * 100.0f;
    const float py = (static_cast<float>(y) + 0.5f) * 100.0f;
    walker.position = {px, py, terrain ? terrain->height(px, py) : 0.0f};
    walker.cell = {x, y};
    walker.walking = false;
    walker.path.clear();
    walker.path_index = 0;
    walker.step = 0;
    refresh_zone(terrain);
    if (terrain && gear.pet_is(13, 3) && !safe)
        walker.position.z += (map == 8 || map == 10) ? 90.0f : 30.0f;
    run_count = 0;
    stand(models);
}

// The new gear is stored at once, but a walking, dying or otherwise busy figure keeps its action.
// A walking one gets its new motion from the next walk_step; an idle one chooses its standing
// action again, since that depends on the gear.
void Character::set_gear(const gear::Gear& next, const PlayerModels& models) {
    if (next == gear)
        return;
    gear = next;
    const std::uint32_t a = anim.action;
    if (walker.walking || dying != 0 || in(a, 34, 151) || in(a, 199, 206) || death_map(map))
        return;
    run_count = 0;
    stand(models);
}

void Character::walk_step(const PlayerModels& models, const terrain::Terrain* terrain, bool hero,
                          std::uint32_t run_levels) {
    if (safe) {
        run_count = 0;
    } else if (run_count <= 39) {
        // Running is earned: run_count climbs one a tick and reaches 40 after 1.6 seconds. Class
        // bytes from 0x60 up always earn it; others need gloves above level 4 on swim maps and
        // boots above level 4 elsewhere.
        bool grows = class_byte >= 0x60;
        if (!grows && swim_map(map)) {
            // run_levels packs two levels that count beside the worn items: bit 16 marks the glove
            // level as known and bits 24..31 hold it; bit 0 and bits 8..15 do the same for the
            // boots. 0x0501 means boots at level 5, enough to run.
            const bool known = run_levels & 0x10000;
            grows = (gear[GLOVES] && gear[GLOVES]->level > 4) ||
                    (known && ((run_levels >> 24) & 0xFF) >= 5);
        } else if (!grows) {
            const bool known = run_levels & 1;
            grows = (gear[BOOTS] && gear[BOOTS]->level > 4) ||
                    (known && ((run_levels >> 8) & 0xFF) > 4);
        }
        if (grows)
            ++run_count;
    }

    const bool mounted_here = gear.pet_is(13, 3) && !safe && (map == 8 || map == 10 || map == 39);
    if (!mounted_here)
        set_action(gear.walk_action(female(), safe, map, run_count > 39, models.item_table));

    // The path has ended. The hero stops exactly here, while another figure falls through and
    // still takes one step this tick.
    if (walker.move_path()) {
        walker.walking = false;
        run_count = 0;
        stand(models);
        if (hero)
            return;
    }

    const bool wings = gear[WINGS].has_value();
    // Units per 40 ms tick, first match wins. At 12 a straight cell of 100 units takes 9 ticks, at
    // 15 it takes 7.
    float speed;
    if (death_map(map))
        speed = 15.0f;
    else if (!safe && gear.pet_is(13, 4))
        speed = 17.0f;
    else if (!safe && wings)
        speed = (gear[WINGS]->is(12, 5) || gear[WINGS]->is(12, 36)) ? 16.0f : 15.0f;
    else if (!safe && gear.riding())
        speed = 15.0f;
    else
        speed = run_count < 40 ? 12.0f : 15.0f;

    // These figures count as running from their first step; the full count makes walk_action get
    // the running flag on the next tick.
    if ((!safe && (wings || gear.riding() || gear.pet_is(13, 4))) || death_map(map))
        run_count = 40;

    const float rad = walker.facing * 0.017453292f;
    walker.position.x += speed * std::sin(rad);
    walker.position.y -= speed * std::cos(rad);
    if (terrain) {
        const float lift =
            (gear.pet_is(13, 3) && !safe) ? ((map == 8 || map == 10) ? 90.0f : 30.0f) : 0.0f;
        walker.position.z = terrain->height(walker.position.x, walker.position.y) + lift;
    }
}

CharacterTick Character::tick(const PlayerModels& models, const terrain::Terrain* terrain,
                              bool hero, std::uint32_t run_levels, std::uint32_t& random) {
    CharacterTick out;
    refresh_zone(terrain);
    if (walker.walking)
        walk_step(models, terrain, hero, run_levels);

    if (fade == 1 && hero) {
        alpha -= 0.1f;
        if (alpha < 0.1f)
            fade = 2;
    }

    // The three draws go into named locals because C++ leaves the order of function arguments
    // open. A draw of 0 gives -80 and one of 159 gives 79. `dying` grows by one a tick, so a death
    // gives 11 bursts.
    if (dying != 0 && death_map(map) && in(dying, 15, 25)) {
        const float r1 = static_cast<float>(draw(random) % 160 - 80);
        const float r2 = static_cast<float>(draw(random) % 160 - 80);
        const float r3 = static_cast<float>(draw(random) % 160 - 80);
        const glm::vec3& p = walker.position;
        out.burst = glm::vec3(p.x + r1, p.y + r2, p.z + r3 + 50.0f);
    }

    if (alpha < alpha_target)
        alpha = std::min(alpha + 0.05f, alpha_target);
    else if (alpha > alpha_target)
        alpha = std::max(alpha - 0.05f, alpha_target);

    if (models.player &&
        advance_model(anim, *models.player, models.play(anim.action), display ? 2.0f : 0.0f)) {
        step_done = {false, false};
        // The death action may come round again; death_played lets just the first end report the
        // death until place clears it.
        if (anim.action == 197 || anim.action == 198) {
            out.died = !death_played;
            death_played = true;
        } else if (!walker.walking && back_to_standing(anim.action)) {
            run_count = 0;
            stand(models);
        }
    }

    if (hit_timer != 0) {
        // While a hit of kind 52 is pending, the attack is held at frame 5 and blends from frame 4
        // of the same action. The hold ends once the hit lands and clears hit_timer.
        if (attack_kind == 52 && in(anim.action, 34, 151) && anim.frame >= 5.0f) {
            anim.prior_action = anim.action;
            anim.frame = 5.0f;
            anim.prior_frame = 4.0f;
        }
        if (attack::lands_now(attack_kind, anim.action, hit_timer, anim.frame)) {
            hit_timer = 0;
            out.hit = true;
        } else if (attack_kind == 65) {
            // Kind 65 is put back to 11 on each tick that does not land, so it never reaches the
            // limit of 15 and waits for lands_now however long that takes.
            hit_timer = 11;
        } else {
            // Fallback for an action that never meets lands_now: armed at 1, the timer reaches 15
            // on the fourteenth tick, 560 ms later, and the hit is reported anyway. Without it a
            // changed action could swallow the hit.
            if (hit_timer < 255)
                ++hit_timer;
            if (hit_timer == 15) {
                hit_timer = 0;
                out.hit = true;
            }
        }
    }
    out.kind = attack_kind;

    if (dying != 0) {
        if (dying < 255)
            ++dying;
        if (dying >= 15) {
            if (anim.action != 197) {
                set_action(197);
                sounds.push_back(death_sound(*this, random));
                // A frame just above 0 marks the sound as queued. At exactly 0 the branch below
                // would queue it again next tick if the action had not advanced.
                anim.frame = 0.001f;
            } else if (anim.frame == 0.0f) {
                sounds.push_back(death_sound(*this, random));
                anim.frame = 0.001f;
            }
        }
    }

    if (!hero && dying == 0) {
        // About one tick in 32 picks a new place to look. Yaw draws of 64..127 become 0..63 and
        // 0..63 become 296..359, so 70 gives 6 and 10 gives 306, or -54. Pitch works alike within
        // -16..15.
        if ((draw(random) & 0x1F) == 0) {
            const std::int32_t v = draw(random) & 0x7F;
            const std::int32_t w = draw(random) & 0x1F;
            head_target.x = static_cast<float>((v & 0x40) ? v - 64 : v + 296);
            head_target.y = static_cast<float>((w & 0x10) ? w - 16 : w + 344);
        }
    }
    head.x = turn_fifth(head.x, head_target.x);
    head.y = turn_fifth(head.y, head_target.y);

    if (const auto& w = gear[WINGS]) {
        if (const model::Model* m = models.item(w->group, w->index)) {
            float speed = 0.25f;
            if (anim.action == 30 || anim.action == 31)
                speed = w->is(12, 36) ? 0.5f : 1.0f;
            advance_model(wing_anim, *m, ActionPlay{speed, 0, false}, 0.0f);
        }
    }
    if (gear.pet_is(13, 1))
        if (const model::Model* m = models.item(13, 1))
            advance_model(pet_anim, *m, ActionPlay{0.5f, 0, false}, 0.0f);

    const std::uint32_t a = anim.action;
    if (hero && (in(a, 13, 33) || a == 139 || a == 140 || a == 75)) {
        // The flags keep a step from sounding again while the frame stays past its mark; one tick
        // that passes both marks reports two steps.
        if (anim.frame >= 1.5f && !step_done[0]) {
            step_done[0] = true;
            ++out.steps;
        }
        if (anim.frame >= 4.5f && !step_done[1]) {
            step_done[1] = true;
            ++out.steps;
        }
    }
    return out;
}

// Runs the same refresh and walk_step as tick on a copy, so the count follows the real zone, speed
// and running rules. The path is cut to 15 cells. With fewer than two cells the copy keeps its own
// path, so a standing figure gives 0.
std::uint32_t Character::walk_ticks(std::span<const walk::Cell> cells, const PlayerModels& models,
                                    const terrain::Terrain* terrain,
                                    std::uint32_t run_levels) const {
    Character copy = *this;
    if (copy.dying == 0 && cells.size() >= 2) {
        copy.walker.path.assign(cells.begin(),
                                cells.begin() + std::min<std::size_t>(15, cells.size()));
        copy.walker.path_index = 0;
        copy.walker.step = 0;
        copy.walker.walking = true;
    }
    std::uint32_t ticks = 0;
    while (copy.walker.walking && ticks < 1000) {
        copy.refresh_zone(terrain);
        copy.walk_step(models, terrain, true, run_levels);
        ++ticks;
    }
    return ticks;
}

void Character::attack(const PlayerModels& models, std::uint32_t& random) {
    const auto& R = gear[RIGHT];
    const auto& L = gear[LEFT];
    std::uint32_t motion;
    if (!safe && gear.pet_is(13, 4)) {
        motion = 80;
    } else if (riding_outside()) {
        const std::uint16_t code = R ? R->code() : 0;
        if (R && in(code, 1536, 1540))
            motion = 52;
        else if (R && in(code, 1541, 2047))
            motion = 53;
        else if (gear.has_bow())
            motion = 54;
        else if (gear.has_crossbow())
            motion = 55;
        else if (R)
            motion = gear::two_handed(models.item_table, code) ? 51 : 50;
        else
            motion = 50;
    } else {
        motion = attack::attack_action(gear, swings, models, random);
    }

    // Worked out before set_action, which may zero the frame. A swing that repeats the motion
    // still in progress makes no second sound.
    const bool repeat = anim.action == motion && anim.frame != 0.0f;
    set_action(motion);
    if (!repeat) {
        if (gear.has_bow())
            sounds.push_back(85);
        else if (gear.has_crossbow())
            sounds.push_back(86);
        else if (R && (R->code() == 10 || R->code() == 1536))
            sounds.push_back(62);
        else if (R || L)
            sounds.push_back(static_cast<std::uint16_t>(60 + (draw(random) & 1)));
    }
    ++swings;
    // Arms the pending hit for tick; kind 0 is the plain attack, which cast replaces with its
    // skill when it comes through here.
    hit_timer = 1;
    attack_kind = 0;
}

void Character::spell_motion(std::uint32_t& random) {
    if (riding_outside())
        set_action(151);
    else if (female())
        set_action(146);
    else
        set_action(142 + static_cast<std::uint32_t>(draw(random) & 1));
}

void Character::cast(std::uint8_t skill, bool area, const PlayerModels& models,
                     std::uint32_t& random) {
    const bool winged_woman = female() && gear[WINGS].has_value();
    bool changed = true;
    if (area) {
        switch (skill) {
            case 24:
            case 52:
            case 54:
                attack(models, random);
                break;
            case 10:
                set_action(150);
                break;
            case 12:
            case 65:
                set_action(148);
                break;
            case 14:
                set_action(149);
                break;
            case 41:
            case 55:
                set_action(61);
                break;
            case 42:
                set_action(62);
                break;
            case 43:
                set_action(67);
                break;
            case 47:
                set_action(66);
                break;
            case 56:
                set_action(141);
                break;
            default:
                spell_motion(random);
                break;
        }
    } else {
        switch (skill) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 7:
            case 11:
            case 16:
            case 17:
            case 26:
            case 27:
            case 28:
            case 30:
            case 31:
            case 32:
            case 33:
            case 34:
            case 35:
            case 36:
            case 45:
                spell_motion(random);
                break;
            case 23:
                set_action(swings % 2 == 0 ? 60 : 41);
                ++swings;
                break;
            case 24:
            case 51:
            case 52:
            case 54:
                if (gear.has_bow())
                    set_action(winged_woman ? 48 : 46);
                else if (gear.has_crossbow())
                    set_action(winged_woman ? 49 : 47);
                else
                    changed = false;
                break;
            case 19:
            case 20:
            case 21:
            case 22:
                set_action(skill + 37u);
                break;
            case 40:
                set_action(69);
                break;
            case 43:
                set_action(67);
                break;
            case 44:
                set_action(133);
                break;
            case 48:
                set_action(63);
                break;
            case 56:
                set_action(141);
                break;
            case 57:
                set_action(132);
                break;
            case 73:
                set_action(134);
                break;
            case 58:
                // Returns before the timer is armed, so this skill sets its kind without starting
                // a hit of its own.
                set_action(68);
                attack_kind = 58;
                return;
            case 60:
            case 61:
                set_action(!safe && (gear.riding() || gear.pet_is(13, 4)) ? 78 : 76);
                break;
            default:
                changed = false;
                break;
        }
    }
    // Runs after attack too, so the area skills 24, 52 and 54 overwrite the kind 0 it has just
    // set.
    if (changed) {
        attack_kind = skill;
        hit_timer = 1;
    }
}

void Character::shock(std::uint16_t amount, std::uint32_t& random) {
    if (amount == 0 || dying != 0 || gear.riding() || gear.pet_is(13, 4))
        return;
    const std::uint32_t a = anim.action;
    if (a == 62 || a == 63 || a == 68)
        return;
    if (a == 196) {
        walker.walking = false;
        if (anim.frame != 0.0f)
            return;
    } else {
        set_action(196);
        walker.walking = false;
    }
    // One draw serves all three choices. With 7 the clip is 106, for a female 110, and with the
    // top class bit set 454, as 7 % 5 is not 0; with 10 that last figure keeps 106.
    const std::int32_t v = draw(random);
    std::uint16_t clip = static_cast<std::uint16_t>(105 + v % 3);
    if (female())
        clip = static_cast<std::uint16_t>(109 + (v & 1));
    else if ((class_byte & 0x80) && v % 5 != 0)
        clip = 454;
    sounds.push_back(clip);
}

ServerMotion Character::server_action(std::uint8_t direction, std::uint8_t code,
                                      const PlayerModels& models, std::uint32_t& random) {
    if (gear.pet_is(13, 4))
        return Ignored{};
    // Unless ignored above, a code first stops the walk and snaps the figure to the middle of its
    // cell, even one that sets no action.
    walker.facing = static_cast<float>(static_cast<int>(direction) - 1) * 45.0f;
    walker.position.x = (static_cast<float>(walker.cell.first) + 0.5f) * 100.0f;
    walker.position.y = (static_cast<float>(walker.cell.second) + 0.5f) * 100.0f;
    walker.walking = false;
    walker.path.clear();

    const bool f = female();
    switch (code) {
        case 120:
        case 121:
            return Motion{};
        case 122:
        case 123:
            run_count = 0;
            stand(models);
            return Motion{};
        case 128:
            set_action(f ? 201 : 199);
            return Motion{};
        case 129:
            set_action(f ? 206 : 205);
            return Motion{};
        case 130:
            set_action(f ? 204 : 203);
            return Motion{};
        case 18:
            set_action(152);
            return MotionWithSound{111};
        case 126:
            set_action(5);
            return Motion{};
        case 156:
            set_action(192);
            return MotionWithSound{static_cast<std::uint16_t>(722 + draw(random) % 6)};
        case 157:
            set_action(193);
            return Motion{};
        case 158:
            set_action(207);
            return Motion{};
        case 159:
            set_action(208);
            return Motion{};
        case 160:
        case 161:
        case 162:
            set_action(209);
            return MotionWithSound{static_cast<std::uint16_t>(728 + (code - 160))};
        case 163:
        case 164:
        case 165:
            set_action(210);
            return MotionWithSound{731};
        default:
            break;
    }
    // Code 131 reads the first row, 153 or 154, and 155 the last. Other codes below 212 are action
    // numbers themselves; from 212 on the action stays.
    if (in(code, 131, 155))
        set_action(EMOTES[code - 131][f ? 1 : 0]);
    else if (code < 212)
        set_action(code);
    return Motion{};
}

std::optional<glm::vec3> Character::bone_point(const PlayerModels& models,
                                               std::vector<math::Mat34>& bones, std::size_t bone,
                                               const glm::vec3& offset) const {
    if (!models.player)
        return std::nullopt;
    // `bones` is working space that pose fills; scale, then position, take the point into the
    // world.
    models.player->pose(bones, anim, model::rotation_of({0.0f, 0.0f, walker.facing}), head, 0.0f);
    if (bone >= bones.size())
        return std::nullopt;
    return walker.position + scale * math::transform(offset, bones[bone]);
}

std::optional<glm::vec3> Character::right_hand_point(const PlayerModels& models,
                                                     std::vector<math::Mat34>& bones,
                                                     const glm::vec3& offset) const {
    return bone_point(models, bones, RIGHT_HAND_BONE, offset);
}

}  // namespace vorn_3d::character
