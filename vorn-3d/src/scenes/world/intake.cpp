// The snapshot intake: brings the hero, the players, the monsters and the ground items in line
// with the session's latest snapshot, with the event steps that belong between its blocks
// (player actions and holds, monster deaths, drops and pick-ups, then the frame's action events).

#include "scenes/world/frame_glue.hpp"
#include "scenes/world/living.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/scene.hpp"
#include "scenes/world/visuals.hpp"

#include <vorn_client/log.hpp>

#include <algorithm>
#include <bitset>

namespace vorn_3d::scenes::world {

namespace {

using vorn_3d::character::Character;
using vorn_3d::character::gear::Gear;
using vorn_3d::character::gear::Worn;
namespace ev = vorn_client::client;
namespace evt = vorn_client::client::events;

spdlog::logger& seat_log() {
    return vorn_client::log::logger("vorn_3d::scenes::world::seat");
}

// The two flags become 1 or 0, unlike the inventory overload below, which passes whole wire bytes
// on.
std::optional<Worn> worn_of(const std::optional<vorn_client::proto::msg::Gear>& g) {
    if (!g)
        return std::nullopt;
    return Worn{g->group, g->index, g->level, static_cast<std::uint8_t>(g->excellent ? 1 : 0),
                static_cast<std::uint8_t>(g->extra ? 1 : 0)};
}

// An item id carries no level or flags, so wings and pets made from it have zeros there.
std::optional<Worn> worn_of(const std::optional<vorn_client::proto::msg::ItemId>& id) {
    if (!id)
        return std::nullopt;
    return Worn{id->group, id->index, 0, 0, 0};
}

// The order must agree with inventory slots 0 to 8, because the hero's gear is filled straight
// from those slot numbers in `intake`.
Gear gear_of(const ev::view::Player& p) {
    Gear g;
    g[0] = worn_of(p.look.right_hand);
    g[1] = worn_of(p.look.left_hand);
    g[2] = worn_of(p.look.helm);
    g[3] = worn_of(p.look.armour);
    g[4] = worn_of(p.look.pants);
    g[5] = worn_of(p.look.gloves);
    g[6] = worn_of(p.look.boots);
    g[7] = worn_of(p.wings);
    g[8] = worn_of(p.pet);
    return g;
}

// The worn item of an inventory slot as the figure shows it.
std::optional<Worn> worn_of(const std::optional<vorn_client::items::Item>& item) {
    if (!item)
        return std::nullopt;
    return Worn{item->group, item->index, item->level, item->wire[3], item->wire[4]};
}

// A set of 16-bit keys, one bit each: the ids a snapshot list carries, which the departure
// checks ask once per scene entry instead of scanning the whole list for each one, and the
// items asked for this frame.
using IdSet = std::bitset<65536>;

// The set has a bit for each 16-bit value, so a 16-bit id is always in range and `set` cannot
// throw. Duplicate ids simply set the same bit again.
template <class Listed>
IdSet ids_of(const std::vector<Listed>& list) {
    IdSet out;
    for (const auto& e : list)
        out.set(e.id);
    return out;
}

// Packs what lies on the ground into one number. Step 18 compares it with the number of the item
// already shown to tell whether that one can stay.
std::uint64_t ground_word(const ev::view::Ground& g) {
    if (const auto* money = std::get_if<vorn_client::proto::msg::Money>(&g.what))
        return living::gold_word(money->amount);
    const auto& item = std::get<vorn_client::items::Item>(g.what);
    return living::item_word(item.group, item.index, item.wire[1], item.wire[3], item.wire[4]);
}

}  // namespace

// Sends a character to a cell on foot, or puts it there at once when the cell is too far away. The
// character's current cell is the start, so a walk under way is replaced from where it stands now.
void WorldScene::walk_toward(Character& c, std::uint8_t x, std::uint8_t y) {
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    const walk::Cell from = pointer::cell_of(c.walker.position);
    // The distance is the larger of the two axis differences: from (10, 10) to (13, 18) it is 8,
    // not 11.
    const int far = std::max(std::abs(int{from.first} - int{x}), std::abs(int{from.second} - int{y}));
    if (far >= living::PLACE_DISTANCE) {
        c.place(x, y, ground, player_models);
        return;
    }
    auto found = path_finder.find(walk_grid, from.first, from.second, x, y);
    // When the path finder gives no way, the character walks the straight line of cells, so it
    // still ends at the cell the server told.
    std::vector<walk::Cell> cells = found ? std::move(*found) : walk::line(from.first, from.second, x, y);
    // A path of fewer than two cells has no step in it, and the walker is left as it was.
    if (cells.size() < 2)
        return;
    living::start_walk(c.walker, cells);
}

// Called for a listed player in each intake, so it must do nothing while the character is already
// at the target or on its way there.
void WorldScene::move_toward(Character& c, walk::Cell target, std::uint16_t id,
                             std::vector<std::uint16_t>& placed) {
    // Without the test on the path's last cell, a walk in progress would be searched and started
    // again in every frame.
    if (pointer::cell_of(c.walker.position) == target ||
        (c.walker.walking && !c.walker.path.empty() && c.walker.path.back() == target))
        return;
    // A character whose alpha target is zero is put on the cell instead of walked. Its id goes
    // into `placed` so that step 10 can make the fade visual once all players are done.
    if (c.alpha_target == 0.0f) {
        const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
        c.place(target.first, target.second, ground, player_models);
        placed.push_back(id);
    } else {
        walk_toward(c, target.first, target.second);
    }
}

// The numbered blocks depend on their order: departures come before arrivals, and events are
// applied where the characters or monsters they name are in the right state. Without our own
// character blocks 2 to 14 are skipped, so the players stay as they were, while the event steps,
// monsters and ground items still run.
void WorldScene::intake(Ctx& ctx, const vorn_client::client::Snapshot& snap,
                        const std::vector<vorn_client::client::Event>& events, float clock) {
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    // Read before step 4 can make the hero; step 14 uses it to tell the intake in which the hero
    // first appears.
    const bool had_hero = hero.has_value();
    // 1.
    gather_sounds();
    // 2 to 14, only with our own character.
    if (snap.me) {
        const auto& me = *snap.me;
        // 3.
        hero_level = me.level;
        vis.hero_id = me.id;
        objects.hero_level = me.level;
        objects.hero_known = 1;
        objects.hero_class = me.class_;
        // 4.
        if (!hero) {
            hero.emplace(me.class_, me.pos.x, me.pos.y, me.dir, map, ground);
            placement_mark = me.placements;
        } else if (placement_mark != me.placements) {
            // The snapshot's position is applied to an existing hero just when the placement count
            // has changed. In other frames it is left unused, so the hero's own walk is not pulled
            // back.
            hero->place(me.pos.x, me.pos.y, ground, player_models);
            placement_mark = me.placements;
            placed_ticks = 30;
        } else {
            hero->class_byte = me.class_;
        }
        // 5.
        const auto& players = snap.players();
        // The same list as the last full pass took in, with a character for each of its players
        // (only this pass makes or drops a listed character; placing or naming one by hand
        // forgets the list): every player's name, gear, guild and whole-set flag are already
        // the characters', no one is new and no one left, so only the moves are checked.
        const bool same_list = players_taken && players_taken->same_as(snap.pieces.players) &&
                               characters.size() == players.size();
        if (same_list) {
            std::erase_if(vis.marks, [&](const auto& e) {
                return e.first.kind == select::PLAYER && !characters.contains(e.first.id);
            });
        } else {
            const IdSet listed = ids_of(players);
            // Marks and held cells leave together with the character, so a player who later
            // returns under the same id does not inherit them.
            std::erase_if(characters, [&](const auto& e) { return !listed.test(e.first); });
            std::erase_if(guild_marks, [&](const auto& e) { return !listed.test(e.first); });
            std::erase_if(held_cells, [&](const auto& e) { return !listed.test(e.first); });
            // A player's fight marks leave with the player: one who comes back is made anew,
            // marks and all.
            std::erase_if(vis.marks, [&](const auto& e) {
                return e.first.kind == select::PLAYER && !listed.test(e.first.id);
            });
        }
        // 6.
        std::vector<std::pair<std::uint16_t, std::uint8_t>> poses;
        // Poses and state bits are gathered for newly made characters and applied after the loop.
        // For a character already here, a changed pose or state in the snapshot is not taken up by
        // these steps.
        std::vector<std::pair<std::uint16_t, std::uint32_t>> bits;
        std::vector<std::uint16_t> placed;
        // The session lists players in ascending id, as `characters` holds them: the entry after
        // the last one met is tried before a search.
        auto next = characters.begin();
        for (const auto& p : players) {
            const walk::Cell target{p.x, p.y};
            // A hold lasts while the snapshot keeps the player on the cell where the pose was
            // taken; the first different cell releases it, and the same pass may then move the
            // character.
            if (auto h = held_cells.find(p.id); h != held_cells.end() && h->second != target)
                held_cells.erase(h);
            // The search is needed when the next entry is another player's, as it is for someone
            // not yet in `characters`.
            auto it = next != characters.end() && next->first == p.id ? next : characters.find(p.id);
            if (same_list && it != characters.end()) {
                if (!held_cells.contains(p.id))
                    move_toward(it->second, target, p.id, placed);
                next = std::next(it);
                continue;
            }
            if (it == characters.end()) {
                // A new character starts on the cell it is coming from and walks to its target.
                // With equal cells it just stands there.
                Character c(p.class_, p.from_x, p.from_y, p.dir, map, ground);
                if (walk::Cell{p.from_x, p.from_y} != target)
                    walk_toward(c, p.x, p.y);
                it = characters.emplace(p.id, std::move(c)).first;
                if (p.state != 0)
                    bits.emplace_back(p.id, p.state);
                // 255 stands for no pose.
                if (p.pose != 255)
                    poses.emplace_back(p.id, p.pose);
            } else if (!held_cells.contains(p.id)) {
                move_toward(it->second, target, p.id, placed);
            }
            if (p.guild)
                guild_marks[p.id] = *p.guild;
            else
                guild_marks.erase(p.id);
            next = std::next(it);
            Character& c = it->second;
            if (c.name != p.name)
                c.name = p.name;
            c.map = map;
            c.set_gear(gear_of(p), player_models);
            c.full_set = p.look.extra;
        }
        // Remembered after the loop has applied the list, so that the next intake can take the
        // short way through an unchanged one.
        if (!same_list)
            players_taken = snap.pieces.players;
        // 7.
        for (const auto& [id, pose] : poses) {
            auto it = characters.find(id);
            if (it == characters.end())
                continue;
            // There may be no action for this pose and class. One already set is not set again.
            const auto action = living::pose_action(pose, it->second.class_byte);
            if (action && it->second.anim.action != *action)
                it->second.set_action(*action);
        }
        // 8.
        if (hero) {
            hero->map = map;
            const auto& inv = snap.inventory();
            Gear g;
            // The figure takes slots 0 to 8, whereas the set check below reads 0 to 11, so slots 9
            // to 11 count towards a whole set without being shown.
            for (std::uint8_t slot = 0; slot < 9; ++slot)
                g[slot] = worn_of(inv.get(slot));
            hero->set_gear(g, player_models);
            items::sets::WornGear worn{};
            for (std::uint8_t slot = 0; slot < 12; ++slot)
                if (const auto item = inv.get(slot))
                    worn[slot] = {true, item->code(), item->wire[4]};
            hero->full_set = player_models.sets.whole_set_worn(worn);
        }
        // 9.
        for (const auto& [id, b] : bits) {
            auto it = characters.find(id);
            if (it == characters.end())
                continue;
            Character& c = it->second;
            // The low four bits are added to the aura and bit 256 is treated apart. A state of
            // 0x105 adds 5 here, then goes on to the sound and joints below.
            c.aura |= b & 0xF;
            if ((b & 256) == 0)
                continue;
            // Read before the bit is set, so the clip and the joints come when the bit is new and
            // not again while it stays on.
            const bool had = (c.aura & 256) != 0;
            c.aura |= 256;
            if (had)
                continue;
            pending_sounds.push_back(132);
            const effects::joints::Owner owner{0, id};
            // Joints of this kind that the owner still has are deleted first, so the five made
            // below do not pile up on older ones.
            effects.delete_joints(300, owner, true, 0);
            const glm::vec3 at = c.walker.position;
            for (int i = 0; i < 5; ++i)
                effects.create_joint(rng, 300, at, at, {0.0f, 0.0f, c.walker.facing}, 0, owner,
                                     50.0f);
        }
        // 10.
        if (!placed.empty()) {
            auto stage = visuals::stage_of(*this);
            for (const std::uint16_t id : placed)
                visuals::fade_visual(stage, id, true);
        }
        // 11. Each item is asked for once a frame however many wear it.
        IdSet asked;
        // Requests the models of one set of gear, skipping empty slots and items already asked for
        // in this intake. `asked` is shared by the hero and all characters.
        const auto load_gear = [&](const Gear& g) {
            for (const auto& worn : g.slots) {
                if (!worn)
                    continue;
                // Group and index share one key: group 2, index 5 gives 2 * 256 + 5 = 517.
                const auto key = static_cast<std::size_t>(worn->group << 8 | worn->index);
                if (asked.test(key))
                    continue;
                asked.set(key);
                player_models.load_item(ctx, worn->group, worn->index);
            }
        };
        const auto load_pets = [&](const Character& c) {
            load_gear(c.gear);
            companions.load_models(ctx, c);
            ravens.load_model(ctx, c);
        };
        // The hero's gear comes from the inventory and not from the player list, so an unchanged
        // list says nothing about it and it is asked for in every intake with a hero.
        if (hero)
            load_pets(*hero);
        // With the same list the characters' gear is what the last full pass asked for.
        if (!same_list)
            for (const auto& [id, c] : characters)
                load_pets(c);
        // 12.
        vis.raven_level = snap.ravens.inventory(1).value_or(0);
        // 13.
        const std::pair<std::uint8_t, std::optional<std::uint16_t>> stance{snap.raven_stance,
                                                                            snap.raven_target};
        // The stance is marked as seen inside the branch that finds our raven. One that arrives
        // before the raven exists therefore stays pending and is applied in a later intake.
        if (raven_stance_seen != stance) {
            const auto ours = std::find_if(ravens.ravens.begin(), ravens.ravens.end(),
                                           [](const raven::Raven& r) { return r.owner_tag == 0; });
            if (ours != ravens.ravens.end()) {
                // A raven that is diving or striking keeps its chase flag, so a change of stance
                // does not break off that attack.
                if (ours->state != raven::DIVING && ours->state != raven::STRIKING)
                    ours->chase = false;
                // Stance 3 sets the chase and its target in any raven state. The target is taken
                // as it came and may be empty.
                if (stance.first == 3) {
                    ours->chase_target = stance.second;
                    ours->chase = true;
                }
                raven_stance_seen = stance;
            }
        }
        // 14.
        if (!had_hero && hero && vis.appear_mark != me.placements) {
            // Made once for a placement count, and just in the intake that created the hero, so a
            // later relocation of the same hero does not come through here.
            vis.appear_mark = me.placements;
            auto stage = visuals::stage_of(*this);
            auto made = visuals::made(2072, 0, hero->walker.position,
                                      {0.0f, 0.0f, hero->walker.facing}, visuals::light_of(*hero));
            made.actor = me.id;
            visuals::create(stage, made, true);
        }
    }
    // 15 (the event steps of player actions and monster deaths). The listed players by id are
    // indexed on the first action that asks, the first of an id winning as a scan would.
    std::unordered_map<std::uint16_t, const ev::view::Player*> listed_by_id;
    const auto listed_player = [&](std::uint16_t id) -> const ev::view::Player* {
        // An empty index means it is not built yet. The pointers lead into the snapshot's list and
        // are used within this call.
        if (listed_by_id.empty())
            for (const auto& q : snap.players())
                listed_by_id.emplace(q.id, &q);
        const auto it = listed_by_id.find(id);
        return it == listed_by_id.end() ? nullptr : it->second;
    };
    // The other players queue clips from here on only through the actions they are handed.
    bool acted = false;
    for (const auto& e : events) {
        const auto* a = std::get_if<evt::PlayerAction>(&e);
        if (!a)
            continue;
        // An action for an id without a character is dropped and neither holds nor releases a
        // cell.
        auto it = characters.find(a->id);
        if (it == characters.end())
            continue;
        // Set before the outcome is looked at, so an ignored action also counts for the
        // `gather_sounds` call below.
        acted = true;
        const auto outcome =
            it->second.server_action(a->dir, a->action, player_models, rng);
        // An ignored action leaves an existing hold as it is.
        if (std::holds_alternative<vorn_3d::character::Ignored>(outcome))
            continue;
        if (const auto* s = std::get_if<vorn_3d::character::MotionWithSound>(&outcome))
            pending_sounds.push_back(s->clip);
        const auto* p = listed_player(a->id);
        if (p && a->action >= 128 && a->action <= 130) {
            seat_log().info("player {} takes pose {}", a->id, *hearing::pose_name(a->action));
            // Holds the cell the snapshot lists for the player. Step 6 has already run, so the
            // hold takes effect from the next intake and keeps the seated character from being
            // walked.
            held_cells[a->id] = {p->x, p->y};
        } else {
            // Any other action ends the hold, and so does a pose by a player the snapshot no
            // longer lists.
            held_cells.erase(a->id);
        }
    }
    gather_sounds(acted);
    // Deaths are marked before step 16 because its purge spares the dying: a monster that dies and
    // leaves the list in the same frame would otherwise vanish at once. One already dying is not
    // started over by a second event.
    for (const auto& e : events)
        if (const auto* d = std::get_if<evt::MonsterDied>(&e))
            if (auto it = monsters.find(d->id); it != monsters.end() && it->second.dying == 0) {
                it->second.dying = 1;
                it->second.walker.walking = false;
            }
    // 16.
    std::vector<std::pair<std::uint16_t, const ev::Monster*>> spawning;
    std::unordered_set<std::uint16_t> now;
    for (const auto& m : snap.monsters()) {
        now.insert(m.id);
        auto it = monsters.find(m.id);
        // `monster_ids` still holds the previous list here. A monster that is dying, was absent
        // from that list and is listed now counts as a new one under the same id and is spawned;
        // the others are moved.
        if (it != monsters.end() && (monster_ids.contains(m.id) || it->second.dying == 0))
            it->second.move_to(m.x, m.y, ground, rng);
        else
            spawning.emplace_back(m.id, &m);
    }
    // Replaced after the loop, which needs the old list, and before the purge, which needs the new
    // one.
    monster_ids = std::move(now);
    std::erase_if(monsters, [&](const auto& e) {
        return !monster_ids.contains(e.first) && e.second.dying == 0;
    });
    // Spawning waits until the monsters that left are gone and the loop over the list is finished.
    for (const auto& [id, m] : spawning)
        spawn(ctx, id, m->kind, m->x, m->y, m->name);
    // 17.
    for (const auto& e : events) {
        // The drop is noted with its time and not shown yet; step 18 makes the item when the
        // snapshot lists that id.
        if (const auto* d = std::get_if<evt::ItemDropped>(&e))
            recent_drops[d->ground.id] = clock;
        else if (const auto* p = std::get_if<evt::PickedUp>(&e))
            if (const auto clip = hearing::pickup_clip(p->pickup))
                pending_sounds.push_back(*clip);
    }
    // A drop whose item has not been listed is forgotten after 1000 units of the clock: one noted
    // at 5000 is gone by 6000, and an item listed later under that id counts as lying there
    // already.
    std::erase_if(recent_drops, [&](const auto& e) { return clock - e.second >= 1000.0f; });
    // 18.
    const auto& lying = snap.ground();
    const IdSet lying_ids = ids_of(lying);
    std::erase_if(ground_items.items, [&](const auto& e) { return !lying_ids.test(e.first); });
    for (const auto& g : lying) {
        const std::uint64_t word = ground_word(g);
        bool just_dropped = false;
        if (auto r = recent_drops.find(g.id); r != recent_drops.end()) {
            // Taken out on first use, so the item is made as a fresh drop once and then left alone
            // by the check below.
            recent_drops.erase(r);
            just_dropped = true;
        }
        // An item stays when its word and cell are unchanged. A fresh drop is made again even if
        // both are equal, since it is a new item lying under a reused id.
        if (auto it = ground_items.items.find(g.id); it != ground_items.items.end() &&
                                                     it->second.item == word &&
                                                     it->second.cell == std::pair{g.x, g.y} &&
                                                     !just_dropped)
            continue;
        // Also covers an id whose contents or cell changed; the new item is created under the same
        // id. The returned clip counts just when the first value is true.
        const auto [sounded, clip] = ground_items.create(ctx, player_models, g.id, word, g.x, g.y,
                                                         just_dropped, ground, rng, clock);
        if (sounded)
            pending_sounds.push_back(clip);
    }
    // 19. The frame's action events, once the actors they name are in.
    glue::action_pass(*this, events, clock);
    // 20.
    if (hero)
        focus = hero->walker.position;
}

}  // namespace vorn_3d::scenes::world
