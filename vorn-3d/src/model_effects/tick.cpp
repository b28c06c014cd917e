// The per-tick step of every live effect: parent view, glow, behaviour, follow-ups, kill,
// animation, motion and life, in slot order. Follow-ups may take over the very slot whose
// behaviour freed it, so the common steps after them always read the slot afresh.

#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/behaviours.hpp"
#include "model_effects/model_effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::model_effects {

namespace behaviour {

// Returns the behaviour for a kind, with the sub kind deciding where one kind has several. A null
// result is normal: tick then runs just the common steps for that slot.
Main main_of(std::uint16_t kind, std::int32_t sub) {
    switch (kind) {
        case 174:
            return butterfly;
        case 179:
            return wisp;
        case 211:
            return ice_crystal;
        case 212:
            return fire_ball;
        case 213:
            return poison_cloud;
        case 218:
        case 219:
        case 220:
        case 241:
        case 242:
        case 244:
        case 245:
        case 257:
        case 258:
            return tumbling_piece;
        case 221:
            return sub == 1 ? charged_nova : fading_ring;
        case 222:
            return sub == 4 ? lightning_ring : ground_ring;
        case 224:
            return magic_orb;
        case 225:
            return sub >= 3 && sub <= 7 ? ground_storm : storm_cloud;
        case 243:
            return snow_ball;
        case 246:
            return falling_dungeon_stone;
        case 247:
        case 248:
        case 249:
        case 250:
        case 251:
        case 252:
        case 253:
        case 254:
        case 255:
        case 275:
        case 276:
        case 277:
        case 278:
        case 290:
        case 291:
        case 299:
        case 302:
        case 313:
            return arrow_shot;
        case 271:
        case 272:
        case 279:
        case 289:
            return actor_strike;
        case 273:
            return blast_ball;
        case 274:
            return inferno_pieces;
        case 280:
        case 281:
        case 282:
        case 283:
        case 284:
        case 285:
        case 286:
        case 287:
            return quake_piece;
        case 288:
            return flash;
        case 304:
        case 305:
        case 306:
        case 307:
        case 308:
            return lord_skill;
        case 311:
            return water_spout;
        case 312:
            return sub == 1 ? homing_skull : nullptr;
        case 322:
            return dragon_head;
        case 323:
            return phoenix;
        case 325:
            return sub != 2 ? boss_summons : nullptr;
        case 338:
            return tower_gate_plane;
        case 350:
            return tree_glow;
        case 363:
            return sub == 1 ? lightning_flash : nullptr;
        case 378:
            return pulsing_aura;
        case 1957:
        case 1975:
        case 1983:
        case 1987:
        case 2007:
        case 2017:
        case 2018:
        case 2062:
        case 2069:
        case 2070:
        case 2071:
        case 2074:
        case 2078:
        case 2095:
        case 2170:
        case 2296:
            return texture_kind;
        default:
            return nullptr;
    }
}

// Asked before main_of, and a hit here wins. These behaviours get the parent's param instead of
// its view and report no kill, so they end an effect through the slot itself or its life. Kind 325
// is split between the two tables: sub kind 2 here, the others in main_of.
Second second_of(std::uint16_t kind, std::int32_t sub) {
    if (kind == 295 || kind == 296)
        return coffin_lid;
    if ((kind >= 314 && kind <= 321) || kind == 324 || (kind == 325 && sub == 2))
        return boss_piece;
    return nullptr;
}

}  // namespace behaviour

namespace {

// Kinds that keep still and play no animation of their own.
bool skips_animation_and_motion(const MadeSlot& m) {
    // Such a slot still loses life in tick. For 218 and 219 just sub kind 5 stays put; the other
    // pieces fly.
    switch (m.kind) {
        case 271:
        case 272:
        case 279:
        case 307:
        case 356:
        case 399:
            return true;
        case 218:
        case 219:
            return m.sub_kind == 5;
        default:
            return false;
    }
}

}  // namespace

float tick_glow(std::int32_t draw_value, std::int32_t life) {
    // The low two bits give a flicker of 0.7 to 1.0. From life 4 down, 0.2 more is taken off per
    // tick: bits of 3 at life 2 give 1.0 - 0.6 = 0.4, and bits of 0 at life 1 stop at 0. The
    // 64-bit step keeps 5 - life from overflowing at the lowest life.
    float g = static_cast<float>((draw_value & 3) + 7) * 0.1f;
    if (life <= 4)
        g = std::max(g - static_cast<float>(5 - static_cast<std::int64_t>(life)) * 0.2f, 0.0f);
    return g;
}

ParentState parent_state(const ModelEffects& pool, std::size_t slot) {
    ParentState out;
    const MadeSlot& m = pool.slots[slot];
    // A missing or out-of-range link leaves exists false. With a valid link exists is true even if
    // that slot is dead; param is copied then too, but position and angles need alive to be
    // exactly 1.
    if (m.parent && *m.parent < SLOTS) {
        const MadeSlot& p = pool.slots[*m.parent];
        out.exists = true;
        out.view.alive = p.alive;
        if (p.alive == 1) {
            out.view.position = p.position;
            out.view.angles = p.angles;
        }
        out.param = p.param;
    }
    return out;
}

void ModelEffects::animate(MadeSlot& m) const {
    if (m.kind < 173 || m.kind > 401 || m.anim_done == 1)
        return;
    const model::Model* model = model_of(m.kind);
    if (model == nullptr || m.anim.action >= model->bmd.actions.size())
        return;
    const bmd::Action& action = model->bmd.actions[m.anim.action];
    const std::int32_t n = action.key_count;
    // Fewer than two keys leave nothing to move between.
    if (n < 2)
        return;
    const float old = m.anim.frame;
    m.anim.frame += m.anim_speed;
    // When the whole key changes, the key just left is kept: going from 2.8 to 3.2 stores 2 as the
    // prior frame.
    if (std::trunc(m.anim.frame) != std::trunc(old)) {
        m.anim.prior_action = m.anim.action;
        m.anim.prior_frame = std::trunc(old);
    }
    // Lets a negative speed wrap round: with 10 keys, -0.5 becomes 8.5.
    if (m.anim.frame <= 0.0f)
        m.anim.frame += static_cast<float>(n - 1);
    // Without the hold bit the clip ends end_trim keys early. With 10 keys and a trim of 1,
    // reaching 9 pins the frame to the last key, 9, and anim_done then stops further calls from
    // moving it.
    const std::int32_t end = (action.hold & 1) != 0 ? n : n - action.end_trim;
    if (m.anim.frame >= static_cast<float>(end)) {
        m.anim.frame = static_cast<float>(n - 1);
        m.anim_done = 1;
    }
}

// Slots run in rising order, so a parent in a lower slot has already moved this tick and one in a
// higher slot has not. An effect that goes live in a higher slot during the pass is stepped in
// this same pass.
void ModelEffects::tick(TickEnv& env) {
    std::vector<Made> follow_ups;
    for (std::size_t i = 0; i < SLOTS; ++i) {
        if (slots[i].alive == 0)
            continue;
        // Every step below reads slots[i] anew: its occupant may change during step 4.
        MadeSlot& m = slots[i];

        const ParentState parent = parent_state(*this, i);
        // Drawn for each live slot, even if its behaviour has no use for the glow. Skipping or
        // moving the draw would shift the random numbers that follow.
        const float glow = tick_glow(draw(env.rng), m.life);

        bool kill = false;
        if (const auto second = behaviour::second_of(m.kind, m.sub_kind))
            second(m, parent.exists, parent.param, env, follow_ups);
        else if (const auto main = behaviour::main_of(m.kind, m.sub_kind))
            kill = main(m, i, parent.view, env, follow_ups, glow);

        // Behaviours just append to the list and creation waits until they return. The list is
        // shared by all slots, so it must be emptied before the next one or its entries would be
        // made again.
        for (const Made& f : follow_ups)
            make(env.rng, env.terrain, &env.effects, f);
        follow_ups.clear();

        // The kill does not end the step: the slot is still animated, moved and aged below.
        if (kill)
            m.alive = 0;

        if (!skips_animation_and_motion(m)) {
            animate(m);
            if (m.kind < 2017 || m.kind > 2019) {
                // Velocity is in the effect's own frame and is turned by its angles first. Kind
                // 276 moves point_a and keeps its position; kinds 2017 to 2019 are animated but
                // not moved here.
                const glm::vec3 d = turn_by(m.angles, m.velocity);
                if (m.kind == 276)
                    m.point_a += d;
                else
                    m.position += d;
            }
        }

        // The guard avoids signed overflow at the lowest value. Life 1 drops to 0 here, so this
        // was the effect's last tick.
        if (m.life > std::numeric_limits<std::int32_t>::min())
            m.life -= 1;
        if (m.life < 1)
            m.alive = 0;
    }
}

void scatter_debris(std::int32_t life, std::uint32_t one_in, const MadeSlot& made,
                    std::uint32_t& rng, std::vector<Made>& follow_ups) {
    // Too short a life returns before any draw, so the random sequence is untouched.
    if (life < 5)
        return;
    Rand r(rng);
    const auto r1 = static_cast<std::uint32_t>(r());
    // A chance of one in 0 lets only a draw of 0 through and never divides.
    const std::uint32_t rest = one_in == 0 ? r1 : r1 % one_in;
    if (rest != 0)
        return;
    // Separate declarators fix the order of the three draws; as arguments of one call their order
    // would be open.
    const std::int32_t r2 = r(), r3 = r(), r4 = r();
    const auto d = static_cast<float>(r2 % 150);
    const float t = static_cast<float>(r3 % 360) * effects::DEG;
    Made m;
    // Angle 0 points along +y: a distance of 100 at 90 degrees gives an offset of (-100, 0, 0).
    // Height stays that of the source.
    m.position = made.position + glm::vec3(-std::sin(t) * d, std::cos(t) * d, 0.0f);
    m.angles = made.angles;
    m.light = made.light;
    m.kind = static_cast<std::uint16_t>(218 + (r4 & 1));
    follow_ups.push_back(m);
}

// Takes one draw to pick kind 218 or 219. The caller's sub kind matters later: with 5 the stone
// lies still, see skips_animation_and_motion.
void append_stone(std::uint32_t& rng, std::vector<Made>& follow_ups, glm::vec3 position,
                  glm::vec3 angles, glm::vec3 light, std::int32_t sub_kind) {
    Made m;
    m.kind = static_cast<std::uint16_t>(218 + (draw(rng) & 1));
    m.position = position;
    m.angles = angles;
    m.light = light;
    m.sub_kind = sub_kind;
    follow_ups.push_back(m);
}

}  // namespace vorn_3d::model_effects
