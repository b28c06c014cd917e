// One 40 ms tick of a map's objects: the map's steps before the loop, then for every object the
// last frame saw its fade, its animation and its map's behaviour, then the steps after the loop.
#include "objects/objects.hpp"

#include "base/game_random.hpp"
#include "effects/effects.hpp"
#include "objects/riven_crag.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::objects {

namespace {

// Integer remainder of t by m with the sign of t, as a float.
float rem(std::int64_t t, std::int64_t m) {
    // The remainder is taken on integers before the conversion, so a long running time costs the
    // result no precision.
    return static_cast<float>(t % m);
}

// Indexed by the object's own kind, 0 to 3, on maps 71 and 72; the values are kinds that tick_map0
// handles.
constexpr std::uint32_t BORROWED[] = {52, 90, 97, 98};

}  // namespace

// Moves alpha by 0.05 per tick, about twenty ticks for a full fade, then advances the animation
// frame. The result tells tick whether kind_behaviour should run: false for an object faded out,
// true otherwise, even when there is no model or nothing to animate.
bool Objects::fade_and_animate(Object& o) {
    if (o.target_alpha > o.alpha)
        o.alpha = std::min(o.alpha + 0.05f, 1.0f);
    else if (o.target_alpha < o.alpha)
        o.alpha = std::max(o.alpha - 0.05f, 0.0f);
    // A faded-out object returns before the animation step, so its frame stands still until it
    // fades in again.
    if (o.alpha < 0.01f)
        return false;

    if (o.kind >= models.size() || !models[o.kind])
        return true;
    const model::Model& m = *models[o.kind];
    auto& a = o.anim;
    if (a.action >= m.bmd.actions.size())
        return true;
    const auto& action = m.bmd.actions[a.action];
    const std::int32_t n = action.key_count;
    // A single key leaves nothing to move between, and the wraps below count on at least two.
    if (n < 2)
        return true;
    float speed = o.anim_speed;
    if (map == 8 && o.kind == 8)
        speed *= 4.0f;
    const float old = std::trunc(a.frame);
    a.frame += speed;
    // The prior pose changes just when the frame passes into another whole key. Going from 3.9 to
    // 4.06 stores 3; going from 4.06 to 4.2 leaves it alone.
    if (std::trunc(a.frame) != old) {
        a.prior_action = a.action;
        a.prior_frame = old;
    }
    // Keeps the frame in range when the speed is negative: with 10 keys, -0.2 becomes 8.8.
    if (a.frame <= 0.0f)
        a.frame += static_cast<float>(n - 1);
    // hold_actions runs parallel to models, so the kind check above is the bound for both. The
    // list for a kind may be shorter than its actions; a missing entry means the action loops.
    const auto& holds = hold_actions[o.kind];
    const bool hold = a.action < holds.size() && holds[a.action];
    if (hold) {
        // Stopping just short of the key count keeps the whole part on the last key: 8 keys hold
        // at 7.99, which is key 7.
        if (a.frame >= static_cast<float>(n))
            a.frame = static_cast<float>(n) - 0.01f;
    } else {
        const std::int32_t loop = n - (action.lock_positions ? 1 : 0);
        float test = a.frame;
        if (hold_frames)
            test += 2.0f;
        else if (map == 39 && a.action == 7)
            test += 1.0f;
        if (loop != 0 && test >= static_cast<float>(loop)) {
            // Whole part and fraction are wrapped apart so that the motion stays smooth: 10.25 in
            // a loop of 10 becomes 0.25.
            const float whole = std::trunc(a.frame);
            a.frame = (a.frame - whole) + std::fmod(whole, static_cast<float>(loop));
        }
    }
    return true;
}

// Runs the behaviour of the current map for one object; a map with no case leaves it unchanged.
// The four floats are scroll offsets that tick works out once, so objects that share one scroll in
// step.
void Objects::kind_behaviour(Object& o, TickCtx& c, float a, float b, float cc, float d) {
    switch (map) {
        case 0:
            tick_map0(o, c);
            break;
        case 1:
            tick_map1(o, c);
            break;
        case 2:
            tick_map2(o, c);
            break;
        case 3:
            if (o.kind == 18) {
                o.blend_v = a;
            } else if (o.kind == 39) {
                o.blend_mesh = 1;
            } else if (o.kind == 41) {
                o.blend_mesh = 0;
                o.blend_v = b;
            } else if (o.kind == 42 || o.kind == 43) {
                // stream_mesh is set on the model, so it applies to every object of this kind. The
                // offset below belongs to the object, and its sign makes kinds 42 and 43 scroll in
                // opposite directions.
                if (models[o.kind])
                    models[o.kind]->stream_mesh = 0;
                o.blend_u = o.kind == 42 ? -cc : cc;
            }
            break;
        case 4:
            tick_map4(o, c);
            break;
        case 6:
            if (o.kind == 21) {
                o.blend_mesh = 3;
                o.blend_v = d;
            } else if (o.kind == 38) {
                o.hidden_mesh = -2;
            }
            break;
        case 7:
            tick_map7(o, c);
            break;
        case 8:
            tick_map8(o, c);
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            if ((o.kind == 9 || o.kind == 10) && o.state != 4)
                o.hidden_mesh = -2;
            break;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 36:
            if (o.kind >= 37 && o.kind <= 40)
                o.hidden_mesh = -2;
            break;
        case 30:
            tick_map30(o, c);
            break;
        case 31:
            tick_map31(o, c);
            break;
        case 33:
        case 54:
            tick_map33(o, c);
            break;
        case 34:
            tick_map34(o, c);
            break;
        case 37:
        case 38:
        case 39:
            tick_variant(o, c);
            break;
        case 71:
        case 72:
            if (o.kind <= 3) {
                // tick_map0 goes by the kind, so the object wears a map 0 kind for the call: kind
                // 2 acts as 97. It must be put back, since the kind also indexes models and would
                // pick the wrong one next tick.
                const std::uint32_t own = o.kind;
                o.kind = BORROWED[own];
                tick_map0(o, c);
                o.kind = own;
            }
            break;
        default:
            break;
    }
}

void Objects::tick(glm::vec3 hero_position, const character::Character* hero,
                   std::uint8_t hero_tile, std::uint32_t& rng, terrain::Terrain* terrain,
                   effects::Effects& effects, model_effects::ModelEffects* model_effects,
                   game_clock::Time time, float& event_output) {
    // The context keeps a pointer to this list, and the sounds gathered in it are queued at the
    // end of the tick.
    std::vector<std::uint16_t> variant_sounds;
    TickCtx c{hero_position, hero, rng, terrain, effects, model_effects, time, &variant_sounds};
    const bool crag = map >= 18 && map <= 23;

    std::int32_t pick = 0;
    if (crag) {
        // pending_count still holds the pillars counted in the last tick, so it must be read here
        // before it is cleared and counted anew in the loop.
        pick = riven_crag::thunder({hero_position, hero_angles, hero_flag}, pending_count, rng,
                                   effects);
        pending_count = 0;
    } else if (map == 10) {
        pick = storm_map10(c);
        pending_count = 0;
    } else {
        pending_count = 0;
        if (vorn_client::terrain::castle_map(map)) {
            // Four numbers are drawn whether or not the particle appears. It shows one time in
            // four, from 300 below to 599 above the hero's x and y and 250 to 299 over his height.
            const std::int32_t r1 = draw(rng), r2 = draw(rng), r3 = draw(rng), r4 = draw(rng);
            if (r4 % 4 == 0)
                effects.create_particle(rng, 2056,
                                        {hero_position.x + static_cast<float>(r1 % 900 - 300),
                                         hero_position.y + static_cast<float>(r2 % 900 - 300),
                                         hero_position.z + static_cast<float>(r3 % 50 + 250)},
                                        glm::vec3(0.0f), glm::vec3(1.0f), 3, time, 0.19f);
        } else if (map == 30) {
            effects.sound_queue.push_back(482);
        }
    }

    const auto t = static_cast<std::int64_t>(std::trunc(time));
    // At 2750 ms a is 0.75, b is 0.375, cc is 0.5 and d is -0.75. d runs downwards because the
    // time is negated before the remainder.
    const float a = rem(t, 1000) * 0.001f;
    const float b = rem(t, 2000) * 0.0005f;
    const float cc = rem(t, 500) * 0.002f;
    const float d = rem(-t, 1000) * 0.001f;

    bool processed = false;
    for (Object& o : objects) {
        // Objects out of sight neither fade nor animate; they go on from where they stopped when
        // seen again.
        if (!o.seen)
            continue;
        processed = true;
        // The target is set before fade_and_animate, so the fade starts in the same tick that the
        // hero steps on the tile.
        if (map == 0 && (o.kind == 125 || o.kind == 126))
            o.target_alpha = hero_tile == 4 ? 0.0f : 1.0f;
        else if (map == 2 &&
                 (o.kind == 81 || o.kind == 82 || o.kind == 96 || o.kind == 98 || o.kind == 99))
            o.target_alpha = (hero_tile == 3 || hero_tile > 9) ? 0.0f : 1.0f;
        if (map == 9)
            tick_map9(o, c);
        // From here on, the map steps below run for faded-out objects too; just kind_behaviour
        // depends on the fade.
        if (fade_and_animate(o))
            kind_behaviour(o, c, a, b, cc, d);

        if (map == 10) {
            tick_map10(o, c, pick);
        } else if (map == 30) {
            if (o.kind == 83) {
                o.blend_mesh = 1;
                o.blend_light = 1.0f;
                o.blend_v = time * -0.0004f;
            } else if (o.kind == 81) {
                o.blend_mesh = 1;
                o.blend_light = 1.0f;
                o.blend_v = time * 0.0002f;
            }
            castle_visibility(o, castle_open);
        } else if (crag && o.kind == 3) {
            pending_count += 1;
            // A requested burst goes to the first kind 3 object seen and is used up there, without
            // counting down the pick.
            if (burst_now) {
                o.timer = 10;
                o.state = 1;
                burst_now = false;
            } else if (pick > 0) {
                // The pick counts down over the kind 3 objects seen, and the one that finds it at
                // 1 gets the burst. With a pick of 3 the first two get state 0 and the third state
                // 1.
                o.timer = 10;
                o.state = pick == 1 ? 1 : 0;
                --pick;
            }
        }
    }

    if (map == 33 && processed)
        effects.sound_queue.push_back(582);
    if (map == 9 && processed)
        storm_active = true;
    // Plays at once the first time an object is seen, then again after more than 300000 ms, which
    // is five minutes.
    if (map == 31 && processed && (!ambient_played || time - ambient_time > 300000.0f)) {
        ambient_played = true;
        ambient_time = time;
        effects.sound_queue.push_back(495);
    }
    if (vorn_client::terrain::castle_map(map)) {
        // The step's last tick reaches every object, wherever it stands in the list: each gate
        // falls and each object waiting for the gate shows, then the record goes idle.
        const std::int32_t started_map = event_map, started_kind = event_kind;
        const std::int32_t n = event_countdown;
        bool ended = false;
        for (Object& o : objects) {
            // gate_event may have cleared the record for the object before, so it is put back to
            // let this one see the same last step.
            if (ended) {
                event_map = started_map;
                event_kind = started_kind;
                event_countdown = n;
            }
            gate_event(o, c);
            // A cleared map together with a count of 0 at the start of the loop marks the last
            // step. Once set, the flag stays set for the rest of the list.
            ended = ended || (n == 0 && event_map < 0);
        }
        if (ended) {
            event_map = event_kind = event_countdown = -1;
            event_speed = -1.0f;
        }
    }
    if (crag) {
        // sink_objects works on this copy, and the members take over its values after the loop.
        riven_crag::Event ev{stage, event_map, event_kind, event_countdown, event_speed};
        for (Object& o : objects) {
            // Tested again for each object because sink_objects clears the event at the end of the
            // collapse. The loop takes in unseen objects too, so a ring also sinks out of view.
            if (!(ev.event_map == map && ev.event_kind >= 0 && ev.event_countdown >= 0))
                break;
            riven_crag::sink_objects(o, ev, hero_position.z, time, rng, effects, event_output);
        }
        stage = ev.stage;
        event_map = ev.event_map;
        event_kind = ev.event_kind;
        event_countdown = ev.event_countdown;
        event_speed = ev.event_speed;
    }
    // Comes after the event steps, so they see the count of 0 before it turns negative. It goes on
    // falling while idle, and the test stops it before it would overflow.
    if (event_countdown > std::numeric_limits<std::int32_t>::min())
        event_countdown -= 1;
    std::vector<std::uint16_t> queued;
    // Each clip the variant maps asked for is queued once per tick, in the order of first request,
    // however many objects wanted it.
    for (const std::uint16_t id : variant_sounds)
        if (std::find(queued.begin(), queued.end(), id) == queued.end()) {
            queued.push_back(id);
            effects.sound_queue.push_back(id);
        }
}

}  // namespace vorn_3d::objects
