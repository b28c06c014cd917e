/*
 * Builds the world scene for one map, puts figures and monsters into it, and runs each drawn
 * frame. A frame first turns the game clock into the world clock and filters the input, then takes
 * in the snapshot or, without one, the offline scenario. Interface input, pointer, drawing, sound,
 * music and overlays follow in that order, with the interface drawn last. The passes hand results
 * to each other mostly through the scene's fields, so their order is part of the contract. Terrain
 * is optional: when it fails to load the scene still stands, and callees here are given a null
 * ground pointer.
 */
#include "scenes/world/scene.hpp"

#include "app/game.hpp"

#include "monster/table.hpp"
#include "scenes/world/cursor.hpp"
#include "scenes/world/frame_glue.hpp"

#include <vorn_client/log.hpp>
#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::scenes::world");
}

// The clips of the map and monster sounds, decoded afresh for each map.
constexpr std::uint16_t FIRST_MAP_CLIP = 160;
// Inclusive: the constructor's loop releases ids 160 to 449, which is 290 clips. The looped clips
// 139, 153 and 158 lie below the range, so they need their own stop calls.
constexpr std::uint16_t LAST_MAP_CLIP = 449;
// The looped clips of the event maps.
constexpr std::uint16_t CASTLE_LOOP = 139;
constexpr std::uint16_t RIVEN_LOOPS[] = {153, 158};

// A model effect the map places with its objects.
struct Placement {
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    // The constructor passes this on as the effect's `light`.
    glm::vec3 third{0.0f};
};
constexpr std::uint16_t PLACED_KIND = 338;

// The placements the loaded object list carries. The object reader keeps none yet, so no map
// places any.
std::vector<Placement> effect_placements(const objects::Objects&) {
    return {};
}

// Slot i of the dress becomes slot i of the gear, so both must list their slots in the same order.
// A slot that is not present keeps the gear's default entry.
vorn_3d::character::gear::Gear gear_of(const app::Dressed& dress) {
    vorn_3d::character::gear::Gear g;
    for (std::size_t i = 0; i < dress.slots.size(); ++i) {
        const app::Slot& s = dress.slots[i];
        if (s.present)
            g[i] = vorn_3d::character::gear::Worn{s.category, s.number, s.level, s.excellent, s.set};
    }
    return g;
}

}  // namespace

// Only the low byte of `given` counts. For example 288 is 0x120, whose low byte is 32, so
// `map_given` becomes 32 and `map` becomes 9. Everything loaded below uses `map`, the substituted
// number.
WorldScene::WorldScene(Ctx& ctx, std::uint32_t given)
    : map_given(static_cast<std::uint8_t>(given)) {
    // 1.
    map = (given & 0xFF) == 32 ? 9 : static_cast<std::uint8_t>(given);
    // 2.
    for (std::uint16_t id = FIRST_MAP_CLIP; id <= LAST_MAP_CLIP; ++id)
        ctx.sound.release(id);
    // 3.
    if (!vorn_client::terrain::castle_map(map))
        ctx.sound.stop(CASTLE_LOOP);
    // The loops are stopped only when the new map is not of their kind, so going from one such map
    // to another leaves them playing without a break.
    if (!vorn_client::terrain::fortress_map(map))
        for (const std::uint16_t id : RIVEN_LOOPS)
            ctx.sound.stop(id);
    // 4.
    if (auto loaded = terrain::Terrain::load(ctx, map))
        terrain = std::move(*loaded);
    else
        log().warn("map {} not loaded: {}", map, loaded.error().message);
    // 5.
    objects = objects::Objects::load(ctx, map);
    // Works on the list loaded just above, so it has to come after `Objects::load`; a later reload
    // of the objects would need it again.
    pointing::mark_seats(objects.objects, map);
    player_models = vorn_3d::character::PlayerModels::load(ctx);
    effects = effects::Effects::load(ctx, map);
    model_effects = model_effects::ModelEffects::load(ctx, map);
    // 6.
    rng = 1;
    // Needs the terrain, the model effects and the seeded `rng` from the steps above, since each
    // creation is handed all three.
    for (const Placement& p : effect_placements(objects)) {
        model_effects::Made made;
        made.kind = PLACED_KIND;
        made.position = p.position;
        made.angles = p.angles;
        made.light = p.third;
        model_effects.create(rng, terrain ? &*terrain : nullptr, nullptr, made);
    }
    // 7.
    font_texture = ctx.textures.load(ctx.gfx, ctx.data, "Interface\\FontTest.tga",
                                     gfx::Filter::Linear, gfx::Wrap::Clamp);
    // 8. The damage numbers are written with the numeral sheet.
    points.points.assign(100, points::Point{});
    // Has to follow step 7: taken earlier, the texture would still be the empty optional.
    points.texture = font_texture;
    // 9.
    interface = ui::interface::Interface::load(ctx);
    // 10.
    gates = gates::Gates::load(ctx.data);
    // 11.
    if (terrain)
        interface.minimap.make(ctx, map, terrain->attributes, gates.gates);
    // 12 to 15: every other field starts at its declared value; the ground items fill their
    // angle table from their own seed when made.
}

// ------------------------------------------------------------------ placing

void WorldScene::put_player(Ctx& ctx, std::uint16_t id, std::uint8_t class_byte, std::uint8_t x,
                            std::uint8_t y, std::uint8_t direction, const app::Dressed& dress) {
    // Null when the map's terrain did not load; the figure is then made and placed without ground.
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    vorn_3d::character::Character c(class_byte, x, y, direction, map, ground);
    // The models of the worn items are requested before `set_gear` and `place`, which both work
    // from `player_models`.
    for (const app::Slot& s : dress.slots)
        if (s.present)
            player_models.load_item(ctx, s.category, s.number);
    const auto gear = gear_of(dress);
    c.full_set = player_models.sets.whole_set_worn(gear.set_items());
    c.set_gear(gear, player_models);
    c.place(x, y, ground, player_models);
    companions.load_models(ctx, c);
    ravens.load_model(ctx, c);
    // A figure already listed under this id is replaced whole, its name included, so `name_player`
    // has to be called after this and not before.
    characters.insert_or_assign(id, std::move(c));
    players_taken.reset();
}

// An id not listed is ignored without a message; the name is not kept for a figure put later.
void WorldScene::name_player(std::uint16_t id, std::string name) {
    if (auto it = characters.find(id); it != characters.end()) {
        it->second.name = std::move(name);
        players_taken.reset();
    }
}

void WorldScene::spawn(Ctx& ctx, std::uint16_t id, std::uint16_t class_, std::uint8_t x,
                       std::uint8_t y, std::string name) {
    const monster::MonsterClass* row = monster::table::class_for_spawn(class_, rng);
    if (!row) {
        // `insert` reports true only the first time, so each undrawn class is logged once per
        // scene however many of its monsters appear.
        if (warned_classes.insert(class_).second)
            log().warn("monster class {} is not drawn yet", class_);
        // The id may still belong to an earlier monster; without this the old figure would stay in
        // sight under the newcomer's id.
        monsters.erase(id);
        return;
    }
    monster_models.load_class(ctx, *row, map);
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    monster::Monster m(*row, x, y, ground);
    m.settle(player_models, map);
    const auto gear = m.gear();
    for (const auto& worn : gear.slots)
        if (worn)
            player_models.load_item(ctx, worn->group, worn->index);
    m.name = std::move(name);
    monsters.insert_or_assign(id, std::move(m));
}

// ------------------------------------------------------------------ shared helpers

std::uint8_t WorldScene::cursor(const input::Input& input) const {
    cursor::Facts f;
    f.item_pointed = pointed_item.has_value();
    f.npc_pointed = pointed_npc.has_value();
    // The index was stored by an earlier pointing, so it is checked against the present list
    // before use; if it no longer fits, `seat_kind` keeps its default.
    if (pointed_object && *pointed_object < objects.objects.size())
        f.seat_kind = objects.objects[*pointed_object].kind;
    f.map = map;
    f.hero_in_safe_zone = hero_in_safe_zone();
    f.pointed = pointed;
    // The pointed monster may have left `monsters` since it was pointed at; the class then stays
    // at its default instead of reading a missing entry.
    if (pointed && pointed->kind == select::MONSTER)
        if (auto it = monsters.find(pointed->id); it != monsters.end())
            f.pointed_class = it->second.row().number;
    f.repair_mode = interface.repair_mode;
    f.left_held = input.left_held;
    f.walk_blocked = walk_blocked;
    return cursor::kind(f);
}

view::WindowFlags WorldScene::windows() const {
    const auto& w = interface.windows;
    return {.character = w.character != 0,
            .inventory = w.inventory != 0,
            .npc_panel = w.npc_panel != 0,
            .party = w.party != 0,
            .guild = w.guild != 0,
            .npc_panel2 = w.npc_panel2 != 0};
}

// `camera` and `frustum` both start from this one copy of the fields, so a new camera field that
// affects the view must be added here to reach either.
view::CameraState WorldScene::camera_state() const {
    view::CameraState s;
    s.map = map;
    s.focus = focus;
    s.distance = camera_distance;
    s.distance_goal = camera_distance_goal;
    s.view_range = view_range;
    s.yaw = camera_yaw;
    s.pitch = camera_pitch;
    s.free_camera = free_camera;
    s.shake = camera_shake;
    return s;
}

camera::Camera WorldScene::camera() const {
    return view::scene_camera(camera_state());
}

terrain::Frustum2D WorldScene::frustum(const camera::Camera& cam, glm::vec2 size) const {
    return view::scene_frustum(camera_state(), cam, view_width(), size);
}

bool WorldScene::hero_in_safe_zone() const {
    return actions::hero_in_safe_zone(hero, terrain ? &*terrain : nullptr);
}

// Sets `engagement` to 2 for the skills picked out below and to 1 for the others. With auto attack
// off, or on a map without it, the earlier value stays.
void WorldScene::engage_after_skill(std::uint8_t class_byte, std::uint8_t skill) {
    if (auto_attack == 0 || !pointing::auto_attack_map(map))
        return;
    // The top bit alone decides group 4, so 0x80 and 0xA0 both give 4; otherwise the top three
    // bits count, as 0x20 gives 1 and 0x40 gives 2.
    const std::uint8_t group = (class_byte & 0x80) ? 4 : static_cast<std::uint8_t>(class_byte >> 5);
    bool free = false;
    switch (group) {
        case 0: free = skill == 40 || skill == 58; break;
        case 1: free = skill == 48; break;
        // This group is listed the other way round: the named skills are the exceptions. Skill 24
        // gives engagement 1 here, while skill 30 gives 2.
        case 2:
            free = !(skill == 24 || skill == 25 || skill == 52 || skill == 54 || skill == 76);
            break;
        case 4: free = skill == 63 || skill == 64; break;
        default: break;
    }
    // These skills count for every group, also those that fall to the default case: skill 70 in
    // group 1 fails the test for 48 but still gives engagement 2.
    if (!free)
        free = (skill >= 67 && skill <= 72) || skill == 75;
    engagement = free ? 2 : 1;
}

std::optional<select::Target> WorldScene::find_by_name(std::string_view name,
                                                       std::string_view own) const {
    // The own name is settled first and never searched among the characters, so without a hero it
    // finds nothing. The hero's target carries id 0, not a session id.
    if (name == own)
        return hero ? std::optional(select::Target{select::HERO, 0}) : std::nullopt;
    // Dying characters are passed over. The map is ordered by id, so of two with the same name the
    // lower id wins.
    for (const auto& [id, c] : characters)
        if (c.name == name && c.dying == 0)
            return select::Target{select::PLAYER, id};
    return std::nullopt;
}

void WorldScene::gather_sounds(bool from_characters) {
    // Emptying the source after copying means a second gathering adds only what was queued since,
    // so no clip is taken twice.
    const auto take = [&](std::vector<std::uint16_t>& from) {
        pending_sounds.insert(pending_sounds.end(), from.begin(), from.end());
        from.clear();
    };
    if (hero)
        take(hero->sounds);
    if (from_characters)
        for (auto& [id, c] : characters)
            take(c.sounds);
    for (auto& [id, m] : monsters)
        take(m.sounds);
    take(effects.sound_queue);
    take(ravens.sounds);
}

void WorldScene::stop_ambience(sound::Sound& sound) {
    for (const std::uint16_t id : {0, 1, 2, 3, 5, 6, 7, 20})
        sound.stop(id);
}

// ------------------------------------------------------------------ tick and frame

game_clock::Time WorldScene::world_clock(double ms) {
    const double origin = game_clock::world_origin(ms);
    // Stamps and clock shift by the same amount, so ages survive the move. With an origin moving
    // from 0 to 1000, a stamp of 900 becomes -100; at game time 1010 the world clock reads 10 and
    // the age is still 110.
    if (origin != clock_origin) {
        move_stamps(static_cast<float>(origin - clock_origin));
        clock_origin = origin;
    }
    return game_clock::world_time(ms, clock_origin);
}

// Every field that keeps a world clock time must be listed here, or its age jumps when the origin
// moves. `frame_clock` holds the unshifted game clock and so is left out. Stamps may turn
// negative.
void WorldScene::move_stamps(float by) {
    const auto move = [by](float& t) { t -= by; };
    const auto move_if = [&](std::optional<float>& t) {
        if (t)
            move(*t);
    };
    move_if(music_mark);
    move_if(vis.command_sent_at);
    move_if(vis.teleport_at);
    for (auto& [id, at] : recent_drops)
        move(at);
    move(objects.ambient_time);
    move(event_state.countdown.start);
    for (auto& slot : model_effects.slots)
        move(slot.stamp);
    for (auto& [id, m] : monsters)
        if (m.trail)
            move(m.trail->first);
    // The offline scenario's happenings still to come.
    move_if(scenario.kill_at);
    move_if(scenario.level_up_at);
    move_if(scenario.swing_at);
    const auto move_all = [&](auto& list) {
        for (auto& e : list)
            move(e.seconds);
    };
    move_all(scenario.stroll);
    move_all(scenario.cast);
    move_all(scenario.act);
    move_all(scenario.monster_cast);
    move_all(scenario.raven);
    move_all(scenario.castle);
}

void WorldScene::frame(Ctx& ctx, const input::Input& input, gfx::Frame& frame, text::Text& text,
                       const texts::Texts& texts, const vorn_client::client::Snapshot* snapshot,
                       const std::vector<vorn_client::client::Event>& events, double precise_clock,
                       app::Game& game) {
    // Comes before every pass, because it may shift the stored stamps that the passes compare with
    // this clock.
    const game_clock::Time clock = world_clock(precise_clock);
    ++frames;
    // The press filter comes first: everything after it reads its input.
    effective_input = input;
    if (free_camera) {
        const camera::Camera cam = camera();
        press::CameraTurn turn{camera_yaw, camera_pitch, camera_returning, cam.eye(), focus};
        effective_input = press::filter(press_state, turn,
                                        {frame.base, view_width(), press_clock->now()}, input);
    }
    // Copies, so that code running after this call can still read them; the snapshot is cleared
    // when none is given, so that an old one is not mistaken for the present.
    last_events = events;
    if (snapshot)
        last_snapshot = *snapshot;
    else
        last_snapshot.reset();
    frame_clock = precise_clock;
    // The hero's facts and the interface's hearing come before the intake.
    hero_facts(snapshot);
    interface_hear(frame, text, texts, events);
    // The snapshot's truth, or the offline scenario in its place.
    if (snapshot) {
        intake(ctx, *snapshot, events, clock);
        event_pass(frame, text, *snapshot, events, texts, clock, &ctx);
    } else {
        offline(ctx, clock);
        glue::offline_castle(ctx, *this, event_state, clock);
        settle_event_state();
    }
    // The interface's input and requests, then the pointer block on the previous frame's
    // pointing.
    {
        // The answers are handed on as spans, so both lists are held in locals that outlive the
        // call.
        requests::SessionBridge port(game.session);
        const auto item_answers = game.session.answers();
        const auto npc_answers = game.session.npc_answers();
        interface_input(frame, texts, snapshot, port, {item_answers, npc_answers}, precise_clock);
    }
    update_marks(ctx, snapshot);
    actions::SessionRequests session_requests(game.session);
    // Without a snapshot the pass gets a null session, even though the bridge object exists.
    pointer_pass(frame, clock, snapshot ? &session_requests : nullptr);
    draw_pass(frame, clock);
    sound_pass(ctx.sound);
    music_pass(ctx.sound);
    // Runs after `draw_pass` and before `overlay_pass`, so the overlay labels what is pointed at
    // in this frame, while `pointer_pass` above still acted on the last one.
    pointing_pass(frame);
    overlay_pass(frame, text, texts);
    // The interface last, over everything, with the models of the items its slots show.
    load_slot_models(ctx);
    interface_render(frame, text, texts);
}

}  // namespace vorn_3d::scenes::world
