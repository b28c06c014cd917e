// The world frame's pointer passes: the pointer block, run on the previous frame's pointing
// before the drawing, and the pointing itself, made after the drawing from this frame's
// drawn actors and items.

#include "scenes/world/scene.hpp"

#include "scenes/world/actions.hpp"
#include "scenes/world/block.hpp"
#include "scenes/world/frame_glue.hpp"
#include "scenes/world/overlays.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/pointing.hpp"
#include "session/session.hpp"
#include "ui/draw.hpp"
#include "ui/interface/item_label.hpp"
#include "ui/interface/names.hpp"
#include "view/pick.hpp"

#include <algorithm>
#include <unordered_map>

namespace vorn_3d::scenes::world {

// The initialisers are positional, so their order has to follow the fields of actions::World. The
// terrain goes in as a pointer that is null while there is none and otherwise points into this
// scene, so the result must not outlive a change of terrain.
actions::World WorldScene::action_world() {
    return actions::World{
        hero,          characters,      monsters,          terrain ? &*terrain : nullptr,
        player_models, vis.hero_speeds, path_finder,       walk_grid,
        rng,           pending_sounds,  pending_notices,   click_delay,
        click_ticks,   engagement,      vis.pending_casts, vis.teleport_at,
        map,           interface};
}

// Packs what pointing_pass left in the pointed fields, the interface's pointer flags and the
// hero's own record into one block::Input, lets block::run act on it through action_world(), then
// applies the output to the scene: the walk block, a whisper address and the offline pickups.
void WorldScene::pointer_pass(const gfx::Frame& frame, float clock, actions::Requests* session) {
    const input::FrameInput& in = effective_input;
    // The mapping into the layout divides by the frame's size: a frame without area points at
    // nothing and acts on nothing.
    const auto point = pointer::layout_point(in.mouse.x, in.mouse.y, frame.base.x, frame.base.y);
    if (!point)
        return;
    // Reads and clears the flag in one step. It stands after the early return, so a tick that
    // falls on a frame without area stays set for the next call that gets through.
    const bool was_ticked = std::exchange(ticked, false);

    std::optional<actions::Me> me;
    bool alive = true;
    // Null both without a snapshot and with a snapshot that has no own character. Either way the
    // code below works offline: `me` stays empty, the hero counts as alive and the session is
    // withheld.
    const vorn_client::client::Me* own =
        last_snapshot && last_snapshot->me ? &*last_snapshot->me : nullptr;
    if (own) {
        const auto start = own->walk_start(press_clock->now());
        me = actions::Me{own->walking, {start.x, start.y}, own->level, own->mana};
        alive = own->alive;
    }
    block::Input bin;
    bin.me = me;
    bin.alive = alive;
    bin.ticked = was_ticked;
    bin.mx = point->first;
    bin.my = point->second;
    bin.vw = static_cast<std::int32_t>(view_width());
    bin.left_pressed = in.left_pressed;
    bin.left_held = in.left_held;
    bin.right_pressed = in.right_pressed;
    bin.right_held = in.right_held;
    bin.shift = in.shift;
    bin.space = in.has(input::Key::named(input::Key::Kind::Space));
    bin.over_window = pointer_ui.over_window;
    bin.keys_taken = pointer_ui.keys_taken;
    bin.npc_window_open = pointer_ui.npc_window_open;
    bin.auto_attack = auto_attack;
    bin.clock = clock;
    bin.pointed = pointed;
    bin.pointed_npc = pointed_npc;
    bin.pointed_item = pointed_item;
    bin.pointed_object = pointed_object.has_value();
    // The index dates from the last pointing_pass, so it is checked against the list as it is now.
    // An index past the end still reports an object as pointed at but gives no seat.
    if (pointed_object && *pointed_object < objects.objects.size()) {
        const objects::Object& o = objects.objects[*pointed_object];
        bin.pointed_seat = pointer::seat_of(o.kind, o.position, o.angles.z);
    }
    bin.skill = pointer_ui.skill;
    if (own) {
        bin.class_byte = own->class_;
        bin.energy = own->energy;
        bin.leadership = own->command;
        bin.hero_id = own->id;
    }
    bin.own_raven = pointer_ui.own_raven;
    bin.skill_table = pointer_ui.skill_table;
    const glm::vec2 size = frame.base;
    const float mouse_x = in.mouse.x, mouse_y = in.mouse.y;
    // A callback, so the ray is cast against the terrain only when the block asks for the cell.
    // The mouse and the frame size are captured by value; the camera and the terrain are read
    // through `this` at the time of the call.
    bin.ground_cell = [this, size, mouse_x, mouse_y]() -> std::optional<actions::Cell> {
        if (!terrain)
            return std::nullopt;
        const camera::Camera cam = camera();
        const auto ray = pick::Ray::from_mouse(cam, {0.0f, 0.0f, view_width(), 432.0f}, size.x,
                                               size.y, mouse_x, mouse_y);
        if (!ray)
            return std::nullopt;
        return terrain->pick(frustum(cam, size), *ray);
    };
    bin.gate = [this](actions::Cell at, std::uint8_t group, std::uint16_t level) {
        return gates.way_out(map, at.first, at.second, group, level);
    };
    // The block hands over what it has already taken in this run, which lets bag_room keep two
    // pickups of one frame from being given the same place.
    bin.room = [this](std::uint16_t code, std::span<const block::Taken> taken) {
        return bag_room(code, taken);
    };
    bin.focus = focus;
    bin.engage_after_skill = [this](std::uint8_t class_byte, std::uint8_t skill) {
        engage_after_skill(class_byte, skill);
    };

    actions::World world = action_world();
    // The session is passed on only when the snapshot has an own character; before that the block
    // runs with a null session even if the caller supplied one.
    block::Output out = block::run(pointer_state, {idle_ticks, placed_ticks}, world,
                                   ground_items.items, bin, own ? session : nullptr);
    walk_blocked = pointer_state.walk_blocked;
    // A right click on a player while typing addresses the chat line's whisper to it.
    if (out.whisper_to)
        if (const auto c = characters.find(*out.whisper_to); c != characters.end()) {
            glue::QueuePlayer player(pending_sounds);
            interface.chat_line.whisper_to(c->second.name, player);
        }
    // Offline, what the hero took goes to the offline gold and bag.
    for (const block::Taken& t : out.picked_offline) {
        if (const auto gold = block::offline_gold_of(t.word)) {
            // The sum is made in 64 bits and capped: 4294967290 held plus 10 picked up gives
            // 4294967300, stored as 4294967295, where a 32-bit sum would wrap round to 4.
            offline_gold = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{offline_gold} + *gold, UINT32_MAX));
        } else if (t.slot) {
            // Gold is tested first, so it needs no slot. A word that is not gold and came without
            // a slot is added nowhere.
            offline_inventory.push_back({*t.slot, block::offline_item(t.word)});
        }
    }
}

// Looks for a place for an item of this code, counting what was taken earlier in the same frame.
// The real belongings are never changed; the search works on them directly or on a copy.
std::optional<std::uint8_t> WorldScene::bag_room(std::uint16_t code,
                                                 std::span<const block::Taken> taken) const {
    const items::ItemTable& table = player_models.item_table;
    // The code holds two numbers, the upper one from bit 9 on: 7173 is 14 · 512 + 5 and so splits
    // into 14 and 5.
    const auto size = ui::interface::grid::size_of(table, static_cast<std::uint8_t>(code >> 9),
                                                   static_cast<std::uint8_t>(code & 0x1FF));
    // With nothing taken yet the belongings are already right, which spares copying them.
    if (taken.empty())
        return belongings.room_for(table, size.w, size.h);
    // Items taken offline earlier in this frame are not in the frame's belongings yet.
    ui::interface::inventory::Belongings bag = belongings;
    // Entries without a slot take up no room and are left out.
    for (const block::Taken& t : taken)
        if (t.slot)
            bag.items.push_back({*t.slot, block::offline_item(t.word)});
    return bag.room_for(table, size.w, size.h);
}

// Gathers this frame's pointing::Input, runs pointing::point on it and stores the result in the
// fields pointer_pass reads on the next frame. A frame without area returns early and leaves the
// previous result standing.
void WorldScene::pointing_pass(const gfx::Frame& frame) {
    const input::FrameInput& in = effective_input;
    const glm::vec2 size = frame.base;
    // Written as a negated comparison so that a NaN size is turned away as well as zero or a
    // negative one.
    if (!(size.x > 0.0f) || !(size.y > 0.0f))
        return;
    pointing::Input pin;
    const camera::Camera cam = camera();
    // Over a window or while carrying an item the segment stays empty. point() then picks nothing
    // new but still runs its start state, so an engaged monster can remain the target while the
    // mouse is on the interface.
    if (!pointer_ui.over_window && !pointer_ui.carrying)
        if (const auto ray = pick::Ray::from_mouse(cam, {0.0f, 0.0f, view_width(), 432.0f}, size.x,
                                                   size.y, in.mouse.x, in.mouse.y))
            pin.segment = pointing::segment_of(*ray);
    pin.alt = in.alt;
    pin.party_candidate = pointer_ui.party_candidate;
    pointing::Sticky& s = pin.sticky;
    s.auto_attack = auto_attack != 0;
    s.map = map;
    s.previous = pointed;
    // If the monster is no longer in the map, monster_present keeps its default of false, and that
    // alone makes the start state drop the target and end the engagement.
    if (pointed && pointed->kind == select::MONSTER)
        if (const auto it = monsters.find(pointed->id); it != monsters.end()) {
            s.monster_present = true;
            s.monster_dying = it->second.dying != 0;
            // A monster without a class record reports class 0, which lies outside both ranges of
            // attackable_class and so counts as attackable.
            s.monster_class = it->second.cls ? it->second.cls->number : 0;
        }
    s.hero_present = hero.has_value();
    s.hero_dying = hero && hero->dying != 0;
    // A press is counted besides a hold, so a click pressed and released within one frame still
    // frees the sticky target.
    s.buttons = in.left_held || in.left_pressed || in.right_held || in.right_pressed;
    s.world_press = pointer_state.world_press != 0;
    pin.engagement = engagement;
    pin.drawn = drawn;
    pin.eye = cam.eye();
    // Declared outside the block below because pin.tiles keeps its address until point() has run.
    // Without terrain the pointer stays null and no actor is passed over.
    pointing::TileRule rule;
    if (terrain) {
        rule = {map, terrain->layer1, focus_tile};
        pin.tiles = &rule;
    }
    // Both pick callbacks also write tints into the lists they search, and this one the items'
    // marks, so whether point() calls them has a visible effect beyond the returned id or index.
    pin.pick_item = [this](const pointing::Segment& segment) {
        return pointing::pick_ground_item(ground_items.items, segment);
    };
    pin.pick_object = [this](const pointing::Segment& segment) {
        return pointing::pick_object(objects.objects, segment, map == 30 && objects.no_pick != 0);
    };
    const pointing::Pointing p = pointing::point(pin);
    // Tints follow the passes that actually ran; actors of a pass that was skipped because an
    // earlier one hit keep the tint they have.
    tint_passes(p.passes);
    // Every result is overwritten, including with none, so an id from an earlier frame does not
    // linger once the pointer has left it.
    pointed = p.pointed;
    pointed_npc = p.npc;
    pointed_item = p.item;
    pointed_object = p.object;
    engagement = p.engagement;
    // Must be stepped once a frame, since it finds the press by comparing Alt with its value at
    // the last call.
    pointer_ui.labels = item_labels.step(in.alt);
}

// Gives each drawn actor in the given passes the tint pass_tint chooses. A record of category 0 is
// in every pass and may be visited more than once, but the same facts give the same tint, so
// repeats do no harm.
void WorldScene::tint_passes(std::span<const std::uint8_t> passes) {
    // A character's status byte is the one the snapshot gives its player.
    std::unordered_map<std::uint16_t, std::uint8_t> status;
    // The status table is only needed for players, so it is built only when the player pass ran.
    const bool players = std::find(passes.begin(), passes.end(), pointing::MASK_PLAYER) !=
                         passes.end();
    if (last_snapshot && players)
        for (const auto& player : last_snapshot->players())
            status.emplace(player.id, player.mark);
    for (const std::uint8_t mask : passes)
        for (const select::Drawn& d : drawn) {
            if (!pointing::in_pass(d.category, mask) || !(d.scale > 0.0f))
                continue;
            pointing::TintFacts facts;
            glm::vec3* tint = nullptr;
            if (d.kind == select::HERO) {
                if (hero)
                    tint = &hero->tint;
                facts.hero_level = hero_level;
            } else if (d.kind == select::PLAYER) {
                if (const auto it = characters.find(d.id); it != characters.end())
                    tint = &it->second.tint;
                // A player missing from the snapshot keeps status 0, for which pass_tint gives
                // none, so the tint is left alone.
                if (const auto it = status.find(d.id); it != status.end())
                    facts.status = it->second;
            } else if (const auto it = monsters.find(d.id);
                       it != monsters.end() && it->second.cls) {
                // Every kind other than hero and player is looked up among the monsters; one that
                // is gone or has no class record leaves `tint` null and is skipped.
                tint = &it->second.tint;
                facts.tint_index = it->second.cls->tint_index;
                facts.colour_kind = it->second.cls->colour_kind;
            }
            if (tint)
                if (const auto t = pointing::pass_tint(d.kind, facts))
                    *tint = *t;
        }
}

// Draws one ground item's label at `at` or, when that is empty, at the mouse mapped into the
// layout. An id that is no longer on the ground draws nothing.
void WorldScene::draw_item_label(ui::Writer& writer, gfx::Frame& frame, const texts::Texts& texts,
                                 std::uint16_t id, std::optional<glm::vec2> at) {
    const auto it = ground_items.items.find(id);
    if (it == ground_items.items.end())
        return;
    glm::vec2 point;
    if (at) {
        point = *at;
    } else {
        const auto mouse = pointer::layout_point(effective_input.mouse.x, effective_input.mouse.y,
                                                 frame.base.x, frame.base.y);
        if (!mouse)
            return;
        point = {static_cast<float>(mouse->first), static_cast<float>(mouse->second)};
    }
    const std::uint64_t word = it->second.item;
    // The word is cut by truncating casts: bits 32 to 47 are the code, bits 48 to 55 the excellent
    // byte, and the low 32 bits go on whole. For 0x00031C0500000010 that gives 0x1C05, 3 and 0x10.
    const auto code = static_cast<std::uint16_t>(word >> 32);
    const auto excellent = static_cast<std::uint8_t>(word >> 48);
    const ui::item_name::Label label = ui::item_name::item_label(
        code, static_cast<std::uint32_t>(word), excellent, player_models.item_table, texts);
    ui::item_name::draw_item_name(writer, frame, label, point.x, point.y);
}

// Draws what lies over the world and refreshes the head bars. It reads the pointed fields and the
// label flag, so it should follow pointing_pass to show this frame's pointing and not the last
// one's.
void WorldScene::overlay_pass(gfx::Frame& frame, text::Text& text, const texts::Texts& texts) {
    if (!(frame.base.x > 0.0f) || !(frame.base.y > 0.0f))
        return;
    ui::TextWriter writer(text);
    // The objects' screen overlay, for the frames that ask for it.
    if (std::exchange(objects.smoke_step, 0) != 0 && objects.smoke_textures)
        overlays::draw_screen_overlay(*objects.smoke_textures, frame,
                                      game_clock::phase(frame_clock, overlays::OVERLAY_PERIOD_MS));
    event_bars(writer, frame, texts);
    // What is pointed at: the item's label at the mouse, the NPC's or player's balloon, or the
    // monster's name.
    if (pointed_item)
        draw_item_label(writer, frame, texts, *pointed_item, std::nullopt);
    else
        pointed_balloon(writer, frame, texts);
    // The pointed item is left out of this list because its label has just been drawn at the
    // mouse.
    if (pointer_ui.labels)
        for (const auto& [id, at] : pointing::ground_item_labels(ground_items.items, pointed_item))
            draw_item_label(writer, frame, texts, id, at);
    draw_balloons(writer, frame);
    // The party's head bars for the interface, replaced every frame.
    // The members are the interface's party list, which holds the session's party online and
    // the demo's offline.
    std::vector<overlays::Member> members;
    for (const auto& m : interface.party_members)
        members.push_back({m.name, m.tenths});
    // Members are passed by name, so find_by_name is handed along to match them with actors.
    pointer_ui.head_bars = overlays::head_bar_points(
        members, own_name,
        [this](std::string_view name, std::string_view own) { return find_by_name(name, own); },
        drawn, camera(), {0.0f, 0.0f, view_width(), 432.0f}, frame.base);
    const auto outline = overlays::minimap_outline(camera(), view_width(), frame.base, focus.z);
    // World units become cells at 100 to one: a focus at 12850 is 128.5 on the minimap.
    interface.minimap.render(frame, outline, view_width(), focus.x / 100.0f, focus.y / 100.0f);
}

}  // namespace vorn_3d::scenes::world
