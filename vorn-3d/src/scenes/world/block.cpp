/*
 * Turns one frame of pointer and key input into changes to the world and requests to the session.
 * run gathers its arguments in a Frame, then takes the ticked steps, the click decision, the skill
 * in hand and the waiting orders in that order, with the pick-up key last. A click that needs a
 * walk first leaves an order in State, which is handed to carry_out_orders later in the same
 * frame. The request pointer may be null: walks, casts and facing still change locally, and picked
 * up items come back in Output instead of being asked for.
 */
#include "scenes/world/block.hpp"

#include "scenes/world/attack_rules.hpp"
#include "scenes/world/pointing.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/log.hpp>
#include <vorn_client/terrain.hpp>

#include <cmath>

namespace vorn_3d::scenes::world::block {

namespace {

using actions::Me;
using actions::Requests;
using actions::World;
using pointer::cell_of;

// In the group·512 + index form this is group 14, index 15, since 14·512 + 15 = 7183.
constexpr std::uint16_t MONEY = 7183;

// False without a hero as well, so code behind a true result may dereference w.hero.
bool hero_standing(const World& w) {
    return w.hero && !w.hero->walking();
}

// Gives 0, no attribute bits, when there is no terrain or the cell lies outside its attribute
// table.
std::uint16_t attribute_at(const World& w, Cell c) {
    const std::size_t index = pointer::cell_index(c);
    if (!w.terrain || index >= w.terrain->attributes.size())
        return 0;
    return w.terrain->attributes[index];
}

// Everything one frame of the block works with.
struct Frame {
    // The references are borrowed from run's arguments and locals, so a Frame must not outlive the
    // call.
    State& st;
    Counters counters;
    World& w;
    std::map<std::uint16_t, ground::GroundItem>& items;
    const Input& in;
    Requests* rq;
    Output& out;
    const skills::SkillTable& table;

    std::optional<std::uint16_t> attackable() const {
        return actions::points_at_attackable(w, in.pointed);
    }

    // The session is passed separately from rq because the pick-up key may have to work offline
    // while rq is set. The items already taken this frame go along, so the search for room is told
    // about them.
    void pick_up(std::uint16_t id, bool from_key, Requests* session) {
        if (auto taken = pick_up_item(w, items, id, from_key, in, out.picked_offline, session))
            out.picked_offline.push_back(*taken);
    }

    // Shift keeps the hero where it is. The blocked mark is refreshed before the hero is looked
    // at, so it follows the pointer even when nobody can walk.
    void walk_to_pointer(const Me& me) {
        if (in.shift || !in.ground_cell)
            return;
        const auto cell = in.ground_cell();
        if (!cell)
            return;
        if (w.terrain)
            st.walk_blocked = pointer::blocked_cell(attribute_at(w, *cell));
        if (!w.hero)
            return;
        const walk::Walker& walker = w.hero->walker;
        // A walking hero changes course only while its drawn position is within one cell of its
        // logical cell on both axes, and only toward a different cell. With the position in cell
        // (10, 10) and the walker's cell at (12, 10) the gap is 2, so the click is ignored.
        if (walker.walking) {
            const Cell at = cell_of(walker.position);
            if (std::abs(int{at.first} - int{walker.cell.first}) > 1 ||
                std::abs(int{at.second} - int{walker.cell.second}) > 1 || *cell == walker.cell)
                return;
        }
        if (const auto path = actions::find_path(w, me, *cell))
            actions::walk_path(w, *path, rq);
    }

    // A walk to a ground item and its pick-up on arrival (or at once when no path is found).
    void item_click(const Me& me, std::uint16_t id) {
        // The attack order goes before the item is looked up, so clicking an item that has just
        // vanished still calls off the attack.
        st.orders.attack.reset();
        const auto it = items.find(id);
        if (it == items.end() || !w.hero)
            return;
        if (const auto path = actions::find_path(w, me, cell_of(it->second.position))) {
            actions::walk_path(w, *path, rq);
            st.orders.pickup = id;
        } else if (w.hero->walking() || me.walk_pending) {
            // No path while a walk is under way says little about the place where it will end, so
            // the order is kept for the arrival.
            st.orders.pickup = id;
        } else {
            st.orders.pickup.reset();
            pick_up(id, false, rq);
        }
    }

    // The first match wins: object, NPC, item, attackable monster, then bare ground. Old talk and
    // seat orders are dropped first, so a new click replaces them whatever it hits.
    void fresh_click(const Me& me) {
        st.orders.talk.reset();
        st.orders.seat.reset();
        if (in.pointed_object) {
            st.orders.attack.reset();
            st.orders.pickup.reset();
            // An object that offers no seat still swallows the click, so the hero does not walk to
            // the ground behind it.
            if (!in.pointed_seat)
                return;
            const pointer::Seat seat = *in.pointed_seat;
            // The grid is filled on demand. If it is still empty afterwards, the range test below
            // turns the seat down.
            if (w.walk_grid.empty())
                actions::refresh_walk_grid(w);
            const std::size_t index = pointer::cell_index({seat.x, seat.y});
            if (index >= w.walk_grid.size() ||
                !(w.walk_grid[index] < 2 || w.walk_grid[index] == 64) || !hero_standing(w) ||
                me.walk_pending)
                return;
            if (const auto path = actions::find_path(w, me, {seat.x, seat.y})) {
                actions::walk_path(w, *path, rq);
                st.orders.seat = seat;
            } else {
                // Without a path the standing hero takes the seat from where it is.
                actions::take_seat(w, seat, rq);
            }
            return;
        }
        // While an NPC window is open this branch is passed over and the click can still reach an
        // item, a monster or the ground.
        if (in.pointed_npc && !in.npc_window_open) {
            st.orders.attack.reset();
            st.orders.pickup.reset();
            const auto it = w.monsters.find(*in.pointed_npc);
            if (it == w.monsters.end() || !w.hero)
                return;
            const std::uint16_t id = *in.pointed_npc;
            if (const auto path = actions::find_path(w, me, cell_of(it->second.walker.position))) {
                actions::walk_path(w, *path, rq);
                st.orders.talk = id;
            } else if (w.hero->walking() || me.walk_pending) {
                st.orders.talk = id;
            } else {
                actions::talk_to_npc(w, id, me.level, rq);
            }
            return;
        }
        if (in.pointed_item) {
            item_click(me, *in.pointed_item);
            return;
        }
        st.orders.pickup.reset();
        if (const auto id = attackable()) {
            actions::attack_pointed(w, st.orders, me, *id, rq);
        } else {
            st.orders.attack.reset();
            walk_to_pointer(me);
        }
    }

    // Repeats of a held button must not disturb a talk or seat order that the fresh click left
    // behind, nor act on an NPC or object the pointer has slid onto.
    void held_click(const Me& me) {
        if (st.orders.talk || in.pointed_npc || st.orders.seat || in.pointed_object)
            return;
        if (in.pointed_item) {
            item_click(me, *in.pointed_item);
            return;
        }
        const auto id = attackable();
        if (!id) {
            // With an attack order waiting, the hero keeps closing in on its monster instead of
            // turning toward the ground under the pointer.
            if (!st.orders.attack)
                walk_to_pointer(me);
            return;
        }
        // hero_standing comes before run_count because it also proves that the hero exists. The
        // action is capped before it is narrowed: 65537 would otherwise wrap to 1 and pass as
        // ready, but capped to 65535 it does not.
        const bool ready = !st.orders.attack && hero_standing(w) && w.hero->run_count == 0 &&
                           attack_rules::ready_action(static_cast<std::uint16_t>(
                               std::min<std::uint32_t>(w.hero->anim.action, 0xFFFF)));
        if (ready) {
            actions::attack_pointed(w, st.orders, me, *id, rq);
        } else {
            // The hero cannot swing yet. Engagement 0 is the value run asks for in its automatic
            // click variant, and the click count is set to the full delay.
            w.engagement = 0;
            w.click_ticks = w.click_delay;
        }
    }

    void skill_in_hand(const Me& me) {
        if (!in.skill)
            return;
        const std::uint8_t s = *in.skill;
        const std::optional<Cell> cell = in.ground_cell ? in.ground_cell() : std::nullopt;
        const bool safe = actions::hero_in_safe_zone(w);
        // Raven commands leave before the button and mana checks below, since raven_order judges
        // the buttons itself.
        if (attack_rules::raven_command(s)) {
            const auto order =
                attack_rules::raven_order(s, {in.right_pressed, in.left_pressed || in.left_held,
                                              hero_standing(w), in.own_raven, safe, attackable()});
            if (order && rq)
                rq->raven_stance(order->stance, order->target);
            return;
        }
        bool automatic = false;
        if (in.right_held) {
            if (in.left_pressed)
                return;
        } else {
            // Without the right button the skill repeats by itself only at engagement 1 and with
            // something pointed at. That also makes it valid to dereference in.pointed below
            // whenever automatic is true.
            automatic = in.auto_attack != 0 && pointing::auto_attack_map(w.map) &&
                        w.engagement == 1 && in.pointed.has_value();
            if (!automatic && !in.right_pressed)
                return;
        }
        if (in.left_pressed || in.left_held || !w.hero)
            return;
        vorn_3d::character::Character& hero = *w.hero;
        const bool busy = hero.walking() || hero.run_count != 0 ||
                          !attack_rules::ready_action(static_cast<std::uint16_t>(
                              std::min<std::uint32_t>(hero.anim.action, 0xFFFF)));
        // A fresh press passes even when the hero is busy or has an attack order. A held button or
        // an automatic repeat has to wait for both to clear.
        if (!in.right_pressed && (busy || st.orders.attack))
            return;
        std::uint32_t word = attack_rules::cell_word(cell);
        // An automatic cast aims at the monster's own cell, not the ground under the pointer. If
        // the monster is gone the word is 0, whose clear bit 0 means no cell.
        if (automatic && in.pointed->kind == select::MONSTER) {
            const auto it = w.monsters.find(in.pointed->id);
            word = it == w.monsters.end()
                       ? 0
                       : attack_rules::cell_word(cell_of(it->second.walker.position));
        }
        // Checked before a request is formed, so a hero short of mana, energy or leadership
        // neither turns nor starts a cast.
        if (me.mana < table.u16(s, 34) || table.short_of(s, in.energy, in.leadership) ||
            !in.hero_id)
            return;
        const std::uint16_t kind = in.pointed ? in.pointed->kind : attack_rules::NOTHING_POINTED;
        const std::uint16_t pid = in.pointed ? in.pointed->id : 0;
        const auto req =
            attack_rules::skill_request(s, in.class_byte, kind, pid, *in.hero_id, word);
        if (req.kind == 255 || !attack_rules::request_allowed(req.kind, in.right_pressed, safe))
            return;
        // Called before the kinds are told apart, so it also runs when the cast must still wait
        // for the hero to come into reach.
        if (in.engage_after_skill)
            in.engage_after_skill(in.class_byte, s);
        switch (req.kind) {
            case 0: {
                // An empty result differs from every id, so this also stops the cast when nothing
                // attackable is pointed at.
                if (attackable() != req.id)
                    return;
                // Within reach the cast goes out at once. Otherwise, if approach left an attack
                // order, the skill is stored with it so that it is known on arrival.
                if (actions::approach(w, st.orders, me, req.id, table.byte(s, 38), rq))
                    actions::cast_at_monster(w, req.id, s, me.mana, table, rq);
                else if (st.orders.attack)
                    st.orders.attack_skill = s;
                return;
            }
            case 1:
                // Comes before the aim word is built, because place_aim reads the hero's facing
                // and must see any turn made here.
                actions::face_cell(w, req.x, req.y);
                if (rq)
                    rq->cast_toward(s, req.x, req.y);
                actions::hero_cast(w, s, attack_rules::place_aim(req.x, req.y, hero.walker.facing));
                return;
            case 2:
                if (rq)
                    rq->cast_area(s);
                // The aim is the hero's own logical cell, as the skill is centred on it.
                actions::hero_cast(
                    w, s,
                    attack_rules::place_aim(hero.walker.cell.first, hero.walker.cell.second,
                                            hero.walker.facing));
                return;
            case 3:
                if (rq)
                    rq->buff(s, req.id);
                actions::hero_cast(w, s, attack_rules::actor_aim(req.id));
                return;
            case 4:
                if (rq)
                    rq->summon(s);
                actions::hero_cast(w, s, attack_rules::actor_aim(*in.hero_id));
                return;
            case 5:
                // The time is noted with or without a session.
                w.teleport_at = in.clock;
                if (rq)
                    rq->teleport(req.x, req.y);
                return;
            case 6:
                // Unlike the other kinds, a fresh press does not get past a busy hero here. The
                // charging flag then stays up until run sees the right button released.
                if (busy || st.charging)
                    return;
                if (rq)
                    rq->charge_nova();
                st.charging = true;
                return;
            default:
                return;
        }
    }

    // Aims the head at the pointer, turns an idle hero toward it and looks for a gate underfoot.
    // run calls it only on ticked frames, ahead of the click decision.
    void ticked_steps(const Me& me) {
        if (!w.hero)
            return;
        vorn_3d::character::Character& hero = *w.hero;
        const std::uint32_t action = hero.anim.action;
        const bool engaged =
            in.auto_attack != 0 && pointing::auto_attack_map(w.map) && w.engagement != 2;
        // In these states the head looks straight ahead and the idle turn is skipped too.
        if (action == 62 || action == 193 || engaged) {
            hero.head_target = {0.0f, 0.0f};
        } else {
            const auto [yaw, pitch] =
                pointer::head_look_angles(in.mx, in.my, in.vw, hero.walker.facing);
            hero.head_target = {yaw, pitch};
            const bool posed = action == 199 || action == 201 || action == 205 || action == 206 ||
                               action == 77 || action == 79 || action == 90;
            // A turn needs at least 40 idle ticks and a hero that is not walking, running, dying
            // or posed.
            if (!(counters.idle_ticks < 40 || hero.walking() || in.over_window || hero.dying != 0 ||
                  posed || hero.run_count != 0 || me.walk_pending)) {
                // Reset even if no turn follows, so the next comparison waits until the count has
                // reached 40 again.
                counters.idle_ticks = 0;
                const float a = pointer::turn_angle(in.mx, in.my, in.vw);
                const std::uint8_t d = pointer::direction_of(a);
                // Compares directions, not angles, so small pointer moves within one direction
                // neither turn the hero nor send a request.
                if (d != pointer::direction_of(hero.walker.facing)) {
                    // Under action 57 the facing stays as it is here, though the turn is still
                    // requested.
                    if (action != 57)
                        hero.walker.facing = a;
                    if (rq)
                        rq->turn(d);
                }
            }
        }
        if (!me.walk_pending && counters.placed_ticks == 0 && !hero.walking() && in.gate) {
            // The top three bits of the class byte run from 0 to 7 and are capped at 4: class byte
            // 160 gives 5, which becomes 4.
            const std::uint8_t group = std::min<std::uint8_t>(hero.class_byte >> 5, 4);
            const Cell at = hero.walker.cell;
            if (const auto gate = in.gate(at, group, me.level)) {
                vorn_client::log::logger("vorn_3d::scenes::world")
                    .info("gate {} from map {} at ({}, {})", *gate, w.map, at.first, at.second);
                // A count other than 0 bars the lookup above, so a hero still standing on the gate
                // does not ask again on the next tick.
                counters.placed_ticks = 50;
                if (rq)
                    rq->enter_gate(*gate);
            }
        }
    }
};

}  // namespace

// The code sits in bits 32 to 47 and the amount in the low 32 bits: 7183 in the code bits with 500
// below gives 500. Any other code gives nothing.
std::optional<std::uint32_t> offline_gold_of(std::uint64_t word) {
    if (static_cast<std::uint16_t>(word >> 32) != MONEY)
        return std::nullopt;
    return static_cast<std::uint32_t>(word);
}

// Unpacks a ground item's word. Code 1029 is 2·512 + 5, so group 2 and index 5; a low word of 104
// gives level 13, as 104 / 8 = 13.
vorn_client::items::Item offline_item(std::uint64_t word) {
    const auto code = static_cast<std::uint16_t>(word >> 32);
    const auto level = static_cast<std::uint32_t>(word);
    const auto low = static_cast<std::uint8_t>(code & 255);
    vorn_client::items::Item item;
    item.group = static_cast<std::uint8_t>((code >> 9) & 15);
    item.index = low;
    item.level = static_cast<std::uint8_t>((level >> 3) & 15);
    item.durability = 20;
    // The bytes repeat the fields above and must agree with them: the durability of 20 appears in
    // both, and the group sits in the high half of the sixth byte, so group 2 becomes 32. The
    // fourth and fifth bytes are the top two bytes of the word.
    item.wire = {low,
                 static_cast<std::uint8_t>(level & 255),
                 20,
                 static_cast<std::uint8_t>(word >> 48),
                 static_cast<std::uint8_t>(word >> 56),
                 static_cast<std::uint8_t>(((code / 512) << 4) & 255),
                 0};
    return item;
}

// A result means the item was taken locally and the caller must store it. Nothing comes back when
// the item is gone, too far away or has no room, and also when a request was sent.
std::optional<Taken> pick_up_item(World& world, std::map<std::uint16_t, ground::GroundItem>& items,
                                  std::uint16_t id, bool from_key, const Input& input,
                                  std::span<const Taken> taken, Requests* requests) {
    const auto it = items.find(id);
    if (it == items.end())
        return std::nullopt;
    ground::GroundItem& item = it->second;
    // The key path skips this test because key_pick has already chosen by distance. It also leaves
    // the click delay alone.
    if (!from_key) {
        const glm::vec3 from = world.hero ? world.hero->walker.position : input.focus;
        if (!pointer::within_pick_up(from, item.position))
            return std::nullopt;
        world.click_delay = 6;
    }
    const auto code = static_cast<std::uint16_t>(item.item >> 32);
    std::optional<std::uint8_t> slot;
    // Money takes no slot, so it can be picked up with a full bag and returns an empty slot.
    if (code != MONEY) {
        slot = input.room ? input.room(code, taken) : std::nullopt;
        if (!slot) {
            world.pending_notices.push_back({actions::NOTICE_BAG_FULL, {}});
            // A refused item is lifted 3 above the ground with a speed of 50, so it visibly hops
            // in place. It stays in the map and nothing is sent.
            item.position.z =
                (world.terrain ? world.terrain->height(item.position.x, item.position.y) : 0.0f) +
                3.0f;
            item.speed = 50.0f;
            return std::nullopt;
        }
    }
    if (requests) {
        // The item stays in the map, since asking for it does not yet mean having it.
        requests->pick_up(id);
        return std::nullopt;
    }
    // Copied before the erase, because item refers into the map and would dangle afterwards.
    const Taken out{item.item, slot};
    items.erase(it);
    return out;
}

Output run(State& st, Counters counters, World& w,
           std::map<std::uint16_t, ground::GroundItem>& items, const Input& in, Requests* rq) {
    Output out;
    // Static because the Frame keeps a reference to whichever table is chosen.
    static const skills::SkillTable empty;
    Frame f{st, counters, w, items, in, rq, out, in.skill_table ? *in.skill_table : empty};

    // 1. A right click on a player in the safe zone addresses the open chat line to it.
    if (in.keys_taken && in.right_pressed && !in.over_window && (!in.me || in.alive) &&
        !vorn_client::terrain::fortress_map(w.map) && w.terrain && w.hero &&
        actions::hero_in_safe_zone(w) && in.pointed && in.pointed->kind == select::PLAYER &&
        w.characters.contains(in.pointed->id))
        out.whisper_to = in.pointed->id;

    // Without a living hero of one's own, no clicks, skills or waiting orders are handled.
    if (in.me && in.alive) {
        const Me& me = *in.me;
        if (in.ticked)
            f.ticked_steps(me);

        // 4. The click decision.
        const bool auto_variant = in.auto_attack != 0 && pointing::auto_attack_map(w.map) &&
                                  w.engagement == 0 && in.pointed.has_value();
        pointer::Clicks clicks{st.world_press, w.click_ticks, w.click_delay};
        const pointer::Fire fire =
            pointer::click_step(clicks, {in.ticked, in.over_window, in.left_pressed, in.left_held,
                                         auto_variant, auto_variant && f.attackable().has_value()});
        // Written back before the handlers run, since held_click sets click_ticks itself and a
        // later copy would overwrite it.
        st.world_press = clicks.world_press;
        w.click_ticks = clicks.click_ticks;
        if (fire == pointer::Fire::Fresh)
            f.fresh_click(me);
        else if (fire == pointer::Fire::Held)
            f.held_click(me);

        // 7. The charged skill goes out when the right button is let go; then the skill in hand.
        if (st.charging && !in.right_held) {
            st.charging = false;
            if (rq)
                rq->cast_area(40);
        }
        // Only new casts are held back by a window or by taken keys. The release of a charge above
        // is not, so a charge cannot get stuck.
        if (!in.over_window && !in.keys_taken)
            f.skill_in_hand(me);

        // 8 to 11. Orders left for when the hero has arrived.
        actions::carry_out_orders(w, st.orders, me, f.table, rq,
                                  [&](std::uint16_t id) { f.pick_up(id, false, rq); });
    }

    // 12. The pick-up key: the lowest id within reach, one a press.
    if (in.space && !in.over_window && !in.keys_taken) {
        std::vector<pointer::NearItem> near;
        near.reserve(items.size());
        for (const auto& [id, item] : items)
            near.push_back({id, true, item.position});
        const glm::vec3 from = w.hero ? w.hero->walker.position : in.focus;
        if (const auto id = pointer::key_pick(near, from)) {
            // Without a hero record the pick-up is made offline even if a session is at hand.
            f.pick_up(*id, true, in.me ? rq : nullptr);
        }
    }
    return out;
}

}  // namespace vorn_3d::scenes::world::block
