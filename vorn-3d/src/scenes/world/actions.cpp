/*
 * Carries out on the scene what the pointer has decided, and tells the server about it. The first
 * part forwards each request to the session; the rest works on `World`, whose references reach
 * into the scene, so a walk, swing or cast shows on the hero at once while the matching request
 * goes out through a `Requests` pointer that may be null. Closing in on a monster either allows
 * the strike now or leaves its id in `Orders`, which carry_out_orders takes up in a later call
 * once the hero stands. Attack and cast test safe zone, life and range themselves, since the
 * monster may have moved or gone by then.
 */
#include "scenes/world/actions.hpp"

#include "scenes/world/action_events.hpp"
#include "scenes/world/attack_rules.hpp"
#include "scenes/world/living.hpp"
#include "scenes/world/pointing.hpp"
#include "scenes/world/requests.hpp"
#include "session/session.hpp"
#include "ui/interface/interface.hpp"

#include <vorn_client/harmony.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/skills.hpp>

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::actions {

namespace {

using pointer::cell_of;

// A monster without a class record counts as class 0, so callers can run their range tests without
// a null check.
std::uint16_t class_of(const monster::Monster& m) {
    return m.cls ? m.cls->number : 0;
}

// Switches to another action, keeping the one left for blending.
void switch_action(model::Anim& anim, std::uint32_t action) {
    // Asking for the running action again changes nothing; otherwise its frame would jump back to
    // 0.
    if (anim.action == action)
        return;
    // The old action and frame have to be saved before the two lines below overwrite them.
    anim.prior_action = anim.action;
    anim.prior_frame = anim.frame;
    anim.frame = 0.0f;
    anim.action = action;
}

}  // namespace

// ------------------------------------------------------------------ the session's side

void SessionRequests::walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                                 std::uint64_t pace_ms) {
    session_.walk_paced(x, y, std::move(steps), pace_ms);
}
void SessionRequests::turn(std::uint8_t dir) {
    session_.turn(dir);
}
void SessionRequests::settle(std::optional<Cell> cell, std::uint8_t pose, std::uint8_t dir) {
    std::optional<vorn_client::proto::msg::Pose> p;
    // Only 0 to 2 become a pose. 255, or another value above 2, reaches the session as no pose, so
    // the cast never yields a value outside those three.
    if (pose <= 2)
        p = static_cast<vorn_client::proto::msg::Pose>(pose);
    session_.settle(cell, p, dir);
}
void SessionRequests::enter_gate(std::uint8_t gate) {
    session_.enter_gate(gate);
}
void SessionRequests::attack(std::uint16_t id) {
    session_.attack(id);
}
void SessionRequests::cast(std::uint8_t skill, std::uint16_t id) {
    session_.cast(skill, id);
}
void SessionRequests::cast_toward(std::uint8_t skill, std::uint8_t x, std::uint8_t y) {
    session_.cast_toward(skill, x, y);
}
void SessionRequests::cast_area(std::uint8_t skill) {
    session_.cast_area(skill);
}
void SessionRequests::buff(std::uint8_t skill, std::uint16_t id) {
    session_.buff(skill, id);
}
void SessionRequests::summon(std::uint8_t skill) {
    session_.summon(skill);
}
void SessionRequests::teleport(std::uint8_t x, std::uint8_t y) {
    session_.teleport(x, y);
}
void SessionRequests::charge_nova() {
    session_.charge_nova();
}
void SessionRequests::raven_stance(std::uint8_t stance, std::optional<std::uint16_t> target) {
    // A stance above 3 is lowered to 3 before the conversion to the enum, so 7 goes out as 3.
    session_.raven_stance(static_cast<session::RavenStance>(std::min<std::uint8_t>(stance, 3)),
                          target);
}
void SessionRequests::pick_up(std::uint16_t id) {
    session_.pick_up(id);
}
void SessionRequests::close_npc(std::uint8_t close_byte) {
    requests::SessionBridge(session_).close_npc(close_byte);
}
void SessionRequests::talk(pointer::Talk kind, std::uint16_t npc) {
    switch (kind) {
        case pointer::Talk::TooLow:
            // Nothing is sent for this kind; talk_to_npc shows a notice for it and returns before
            // it would ask.
            return;
        case pointer::Talk::Speak:
            session_.speak(npc);
            return;
        case pointer::Talk::OpenChaos:
            session_.open_chaos(npc);
            return;
        case pointer::Talk::OpenWarehouse:
            session_.open_warehouse(npc);
            return;
        case pointer::Talk::OpenTrainer:
            session_.open_trainer(npc);
            return;
        case pointer::Talk::OpenHarmony:
            session_.open_harmony(npc);
            return;
        case pointer::Talk::Talk:
            session_.talk(npc);
            return;
    }
}

// ------------------------------------------------------------------ looks at the scene

bool hero_in_safe_zone(const std::optional<vorn_3d::character::Character>& hero,
                       const terrain::Terrain* terrain) {
    // False also stands for a missing hero or terrain, so a caller that goes on to use the hero
    // must still test for it.
    if (!hero || !terrain)
        return false;
    const std::size_t index = pointer::cell_index(cell_of(hero->walker.position));
    // The size test comes first, so a position whose cell lies beyond the attributes counts as not
    // safe instead of reading past their end.
    return index < terrain->attributes.size() &&
           (terrain->attributes[index] & terrain::SAFE_ZONE) != 0;
}

bool hero_in_safe_zone(const World& world) {
    return hero_in_safe_zone(world.hero, world.terrain);
}

std::uint32_t equipment_word(const std::optional<vorn_3d::character::Character>& hero) {
    if (!hero)
        return 0;
    // Boots fill the low half and gloves the high half, each with a worn bit and the level eight
    // bits above it. Boots at level 5 and gloves at level 7 give 0x07010501. The worn bit keeps an
    // item of level 0 apart from an empty slot.
    std::uint32_t word = 0;
    if (const auto& boots = hero->gear[vorn_3d::character::gear::BOOTS])
        word |= 1u | (std::uint32_t{boots->level} << 8);
    if (const auto& gloves = hero->gear[vorn_3d::character::gear::GLOVES])
        word |= (1u << 16) | (std::uint32_t{gloves->level} << 24);
    return word;
}

std::optional<std::uint16_t> points_at_attackable(const World& world,
                                                  std::optional<select::Target> pointed) {
    if (hero_in_safe_zone(world) || !pointed || pointed->kind != select::MONSTER)
        return std::nullopt;
    // An id that is no longer in the map gives none. Whether the monster is dying is not asked
    // here; attack_monster and cast_at_monster refuse such a target themselves.
    const auto it = world.monsters.find(pointed->id);
    if (it == world.monsters.end() || !pointing::attackable_class(class_of(it->second)))
        return std::nullopt;
    return pointed->id;
}

float weapon_reach(const World& world) {
    if (!world.hero)
        return 0.0f;
    const auto code = [&](std::size_t slot) -> std::optional<std::uint16_t> {
        if (const auto& worn = world.hero->gear[slot])
            return worn->code();
        return std::nullopt;
    };
    return attack_rules::weapon_reach(true, code(vorn_3d::character::gear::RIGHT),
                                      code(vorn_3d::character::gear::LEFT));
}

// ------------------------------------------------------------------ walking

void refresh_walk_grid(World& world) {
    if (!world.terrain) {
        // An empty grid is also what makes find_path call this function again, so the grid is
        // rebuilt by the first search after a terrain is there.
        world.walk_grid.clear();
        return;
    }
    std::vector<std::size_t> occupied;
    occupied.reserve(world.characters.size() + world.monsters.size() + 1);
    const auto occupy = [&](glm::vec3 position) {
        occupied.push_back(pointer::cell_index(cell_of(position)));
    };
    // Here and in the loops below an actor blocks its cell only while `dying` is 0; one that is
    // dying leaves the cell free for paths.
    if (world.hero && world.hero->dying == 0)
        occupy(world.hero->walker.position);
    for (const auto& [id, c] : world.characters)
        if (c.dying == 0)
            occupy(c.walker.position);
    for (const auto& [id, m] : world.monsters) {
        const std::uint16_t k = class_of(m);
        // Classes 100 to 110, both ends included, do not block a cell even when alive, while 99
        // and 111 do.
        if (m.dying == 0 && !(k >= 100 && k <= 110))
            occupy(m.walker.position);
    }
    living::rebuild_walk_grid(world.walk_grid, world.terrain->attributes, occupied);
}

std::optional<std::vector<Cell>> find_path(World& world, const Me& me, Cell goal) {
    // A filled grid is searched as it stands, so actors that have moved since it was built count
    // only after the next refresh.
    if (world.walk_grid.empty())
        refresh_walk_grid(world);
    // The search begins at the walk start the session knows, not at the cell where the hero is
    // drawn, because the first cell of the path is sent as the start of the walk.
    return world.path_finder.find(world.walk_grid, me.walk_start.first, me.walk_start.second,
                                  goal.first, goal.second);
}

void walk_path(World& world, std::span<const Cell> cells, Requests* requests) {
    // A path without a step ends here, before the NPC window, the click delay or the hero is
    // touched.
    std::vector<std::uint8_t> steps = pointer::path_steps(cells);
    if (steps.empty())
        return;
    // Walking away closes an open NPC window where the interface lets it go.
    if (const std::uint8_t close = world.interface.ask_close_npc(); close != 255 && requests)
        requests->close_npc(close);
    world.click_delay = pointer::click_delay_for(cells.size());
    if (!world.hero)
        return;
    vorn_3d::character::Character& hero = *world.hero;
    const std::uint32_t ticks =
        hero.walk_ticks(cells, world.player_models, world.terrain, equipment_word(world.hero));
    // The hero needs a second cell to move to, and the walker takes at most 15 cells, the start
    // included: a path of 20 is cut to its first 15. Index and step go back to 0 so that the new
    // path is walked from its beginning.
    if (hero.dying == 0 && cells.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(cells.size(), 15);
        hero.walker.path.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n));
        hero.walker.path_index = 0;
        hero.walker.step = 0;
        hero.walker.walking = true;
    }
    // The pace is worked out from `steps`, so this must come before the vector is moved into the
    // request.
    const std::uint64_t pace = pointer::walk_pace(ticks, steps);
    if (requests)
        requests->walk_paced(cells.front().first, cells.front().second, std::move(steps), pace);
}

// ------------------------------------------------------------------ fighting

void face_cell(World& world, std::uint8_t x, std::uint8_t y) {
    // On its own cell the hero keeps its facing, as the centre may be right under it and give no
    // direction.
    if (!world.hero || world.hero->walker.cell == Cell{x, y})
        return;
    const glm::vec3 centre = pointer::cell_centre({x, y});
    walk::Walker& w = world.hero->walker;
    w.facing = pointer::screen_angle(centre.x - w.position.x, centre.y - w.position.y);
}

bool approach(World& world, Orders& orders, const Me& me, std::uint16_t id, float reach,
              Requests* requests) {
    const auto it = world.monsters.find(id);
    if (it == world.monsters.end() || !world.hero)
        return false;
    const glm::vec3 target = it->second.walker.position;
    const Cell cell = cell_of(target);
    const Cell from = world.hero->walker.cell;
    attack_rules::ApproachInput in;
    in.hero = world.hero->walker.position;
    in.monster = target;
    in.reach = reach;
    // A walk the session still has pending counts as much as the one being shown; either keeps the
    // rules from answering Act.
    in.busy = me.walk_pending || world.hero->walking();
    // Without a terrain the line counts as clear. A blocked line gives Nothing, and then no order
    // is left.
    in.line_clear = !world.terrain ||
                    world.terrain->clear_line(from.first, from.second, cell.first, cell.second);
    std::vector<Cell> path;
    switch (attack_rules::approach(
        in, [&] { return find_path(world, me, cell); }, path)) {
        case attack_rules::Approach::Walk:
            walk_path(world, path, requests);
            orders.attack = id;
            return false;
        case attack_rules::Approach::Wait:
            orders.attack = id;
            return false;
        case attack_rules::Approach::Nothing:
            return false;
        case attack_rules::Approach::Act:
            break;
    }
    // An order left by an earlier approach is dropped here, or carry_out_orders would strike once
    // more after the caller has acted.
    orders.attack.reset();
    return true;
}

void attack_monster(World& world, std::uint16_t id, Requests* requests) {
    if (!world.hero || hero_in_safe_zone(world))
        return;
    const auto it = world.monsters.find(id);
    if (it == world.monsters.end() || it->second.dying != 0)
        return;
    const glm::vec3 target = it->second.walker.position;
    vorn_3d::character::Character& hero = *world.hero;
    // Out of reach the attack simply lapses; no walk is started from here, that is the part of
    // approach.
    if (!attack_rules::in_reach(hero.walker.position, target, weapon_reach(world)))
        return;
    // hero.attack is handed the same models, so the hero's speeds have to be in them before the
    // swing starts.
    visuals::write_action_speeds(world.player_models, world.hero_speeds);
    hero.attack(world.player_models, world.rng);
    hero.walker.facing =
        pointer::screen_angle(target.x - hero.walker.position.x, target.y - hero.walker.position.y);
    if (requests)
        requests->attack(id);
    // The hero has a single entry, so this replaces an aim that the tick has not shown yet.
    world.pending_casts[select::Target{select::HERO, 0}] = attack_rules::actor_aim(id);
    world.click_ticks = world.click_delay;
}

void attack_pointed(World& world, Orders& orders, const Me& me, std::uint16_t id,
                    Requests* requests) {
    // A skill left from an earlier order must go, or carry_out_orders would cast it at this
    // monster in place of the weapon attack.
    orders.attack_skill.reset();
    world.engagement = 0;
    if (approach(world, orders, me, id, weapon_reach(world), requests))
        attack_monster(world, id, requests);
}

// ------------------------------------------------------------------ seats and NPCs

void take_seat(World& world, const pointer::Seat& seat, Requests* requests) {
    if (!world.hero)
        return;
    vorn_3d::character::Character& hero = *world.hero;
    pointer::SeatHero who{hero.walker.cell, hero.walker.facing, hero.class_byte, hero.safe,
                          std::nullopt};
    if (const auto& pet = hero.gear[vorn_3d::character::gear::PET])
        who.pet = std::pair{pet->group, pet->index};
    const auto plan = pointer::seat_plan(world.map, seat, who);
    // Without a plan the hero stays as it is and nothing is sent. With one, facing, action and
    // sound are each optional.
    if (!plan)
        return;
    if (plan->facing)
        hero.walker.facing = *plan->facing;
    if (plan->action) {
        switch_action(hero.anim, *plan->action);
        static constexpr const char* names[] = {"sits", "leans", "heals"};
        // The pose is capped at 2 for the log so that a value such as 255 cannot index past the
        // three names.
        vorn_client::log::logger("vorn_3d::scenes::world::seat")
            .info("the hero {} at ({}, {})", names[std::min<std::uint8_t>(plan->pose, 2)], seat.x,
                  seat.y);
    }
    if (requests)
        requests->settle(plan->cell, plan->pose, plan->direction);
    if (plan->sound)
        world.pending_sounds.push_back(30);
}

void talk_to_npc(World& world, std::uint16_t id, std::uint16_t level, Requests* requests) {
    const auto it = world.monsters.find(id);
    if (it == world.monsters.end())
        return;
    const std::uint16_t k = class_of(it->second);
    const pointer::Talk kind =
        pointer::talk_kind(k, level, vorn_client::harmony::House::of_npc(k).has_value());
    if (kind == pointer::Talk::TooLow) {
        world.pending_notices.push_back({pointer::NOTICE_KILN_LEVEL, {10}});
        return;
    }
    // This stands after the level test, so a refused talk leaves the repair mode as it was.
    world.interface.repair_mode = 0;
    if (requests)
        requests->talk(kind, id);
}

void hero_cast(World& world, std::uint8_t skill, std::uint32_t aim) {
    if (!world.hero)
        return;
    visuals::write_action_speeds(world.player_models, world.hero_speeds);
    // Bit 0 is set in aims from place_aim and clear in those from actor_aim, so it tells the
    // motion which of the two it has.
    world.hero->cast(skill, (aim & 1) != 0, world.player_models, world.rng);
    world.pending_casts[select::Target{select::HERO, 0}] = aim;
}

void cast_at_monster(World& world, std::uint16_t id, std::uint8_t skill, std::uint16_t mana,
                     const skills::SkillTable& table, Requests* requests) {
    // Mana equal to the cost is enough; only less stops the cast.
    if (hero_in_safe_zone(world) || mana < table.u16(skill, 34))
        return;
    // The table gives the range in cells of 100 units. A range of 6 allows 600, so a hero 500 off
    // in x and 400 in y, about 640 away, is refused. The distance runs to the centre of the
    // monster's cell.
    const float range = static_cast<float>(table.byte(skill, 38)) * 100.0f;
    const auto it = world.monsters.find(id);
    if (it == world.monsters.end() || !world.hero || it->second.dying != 0)
        return;
    const glm::vec3 target = it->second.walker.position;
    walk::Walker& w = world.hero->walker;
    const Cell cell = cell_of(target);
    const glm::vec3 centre = pointer::cell_centre(cell);
    const float dx = w.position.x - centre.x;
    const float dy = w.position.y - centre.y;
    if (range < std::sqrt(dx * dx + dy * dy))
        return;
    // The facing must be set before the next line, which packs it into the place aim.
    w.facing = pointer::screen_angle(target.x - w.position.x, target.y - w.position.y);
    const std::uint32_t place = attack_rules::place_aim(cell.first, cell.second, w.facing);
    using vorn_client::skills::Skill;
    if (attack_rules::targets_actor(skill)) {
        if (requests)
            requests->cast(skill, id);
        const auto def = Skill::target(skill);
        // The request names the monster either way, but the remembered aim is its id only when the
        // skill has no target entry or one of kind 0; otherwise it is the place.
        hero_cast(world, skill, !def || def->kind == 0 ? attack_rules::actor_aim(id) : place);
    } else if (Skill::ground(skill)) {
        if (requests)
            requests->cast_toward(skill, cell.first, cell.second);
        hero_cast(world, skill, place);
    } else {
        if (requests)
            requests->cast(skill, id);
        hero_cast(world, skill, place);
    }
}

void carry_out_orders(World& world, Orders& orders, const Me& me, const skills::SkillTable& table,
                      Requests* requests, const std::function<void(std::uint16_t)>& pick_up) {
    // Asked anew before each order, so if one of them sets the hero walking, those after it stay
    // for a later call.
    const auto standing = [&] { return world.hero && !world.hero->walking() && !me.walk_pending; };
    if (orders.attack && standing()) {
        // The order is emptied before it is carried out, so it gets one try: a monster that has
        // gone or stepped out of reach is not attacked again on the next call.
        const std::uint16_t id = *std::exchange(orders.attack, std::nullopt);
        if (const auto skill = std::exchange(orders.attack_skill, std::nullopt))
            cast_at_monster(world, id, *skill, me.mana, table, requests);
        else
            attack_monster(world, id, requests);
    }
    if (orders.pickup && standing()) {
        // The order is used up even when no `pick_up` was given.
        const std::uint16_t id = *std::exchange(orders.pickup, std::nullopt);
        if (pick_up)
            pick_up(id);
    }
    if (orders.talk && standing())
        talk_to_npc(world, *std::exchange(orders.talk, std::nullopt), me.level, requests);
    if (orders.seat && standing())
        take_seat(world, *std::exchange(orders.seat, std::nullopt), requests);
}

}  // namespace vorn_3d::scenes::world::actions
