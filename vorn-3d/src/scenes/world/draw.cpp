// The world frame's drawing pass, in its fixed order, and the sound and music passes after it.

#include "scenes/world/audio.hpp"
#include "scenes/world/scene.hpp"

#include "base/game_random.hpp"
#include "character/figure.hpp"
#include "objects/riven_crag.hpp"
#include "scenes/front/common.hpp"
#include "sound/sound.hpp"

#include <vorn_client/terrain.hpp>

#include <cmath>

namespace vorn_3d::scenes::world {

namespace {

constexpr gfx::state::State ALPHA_BLENDED{true, false, true, false, gfx::state::BLEND_ALPHA};
constexpr gfx::state::State ADDITIVE{false, false, false, false, gfx::state::BLEND_ADD};

// The camera's right and up axes in the first two columns, as the damage numbers take them.
math::Mat34 axes_of(const glm::mat4& view) {
    // Only two columns are filled; the rest of the matrix stays at zero.
    const effects::Basis b = effects::camera_basis(view);
    math::Mat34 m{};
    for (int i = 0; i < 3; ++i) {
        m[i][0] = b.right[i];
        m[i][1] = b.up[i];
    }
    return m;
}

// The cell column or row of a world coordinate, truncated; a value no cell can have (far off
// the map, or not a number) is held to the range the water reads safely.
std::int32_t water_cell(float v) {
    // The test is written as a negation so that not-a-number, which fails every comparison, is
    // caught as well. Such values become cell 0, and what passes is at most a million after the
    // division, so the cast cannot overflow. 1250 gives cell 12.
    if (!(v > -1e8f && v < 1e8f))
        return 0;
    return static_cast<std::int32_t>(v / 100.0f);
}

// The figure points at the character's own set timer, so it must not outlive the character.
// Without a full set the pointer is null.
vorn_3d::character::Figure figure_of(vorn_3d::character::Character& c, game_clock::Time time) {
    vorn_3d::character::Figure f = front::figure_view(c, time);
    f.ambient += c.tint;
    f.set_timer = c.full_set ? &c.set_timer : nullptr;
    return f;
}

// Players share one fixed box, placed around their position, with scale 1 and no dying count.
select::Drawn player_drawn(std::uint16_t kind, std::uint16_t id, const glm::vec3& p) {
    return {kind, id, p, p + view::PLAYER_BOX.low, p + view::PLAYER_BOX.high, 1.0f, 0,
            select::CATEGORY_PLAYER};
}

// Both ranges include their ends, and numbers between them, such as 150, are monsters.
// cursor::kind uses the same two ranges to withhold the attack cursor, so a change here belongs
// there too.
std::uint8_t category_of(std::uint16_t number) {
    if (number >= 201 && number <= 259)
        return select::CATEGORY_NPC;
    if (number >= 100 && number <= 110)
        return select::CATEGORY_TRAP;
    return select::CATEGORY_MONSTER;
}

}  // namespace

// Draws the world in numbered steps whose order matters, because later steps use what earlier ones
// leave behind: the tick count, the pose buffer and the list of drawn actors. Work that belongs to
// game ticks is repeated once per tick passed since the last frame, while the drawing itself
// happens once.
void WorldScene::draw_pass(gfx::Frame& frame, game_clock::Time time) {
    const glm::vec2 size{static_cast<float>(frame.size.x), static_cast<float>(frame.size.y)};
    const float width = view_width();
    // Null when no terrain is loaded. The figure, item and companion passes are still called then
    // and receive the null pointer.
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    // 1.
    camera::Camera cam = camera();
    frame.view(view::view_viewport(width, size), cam.mvp(view::view_aspect(width, size)));
    // This one frustum, taken from the first camera, culls all the later steps, even after the
    // camera is asked for again before the items.
    const terrain::Frustum2D cull = frustum(cam, size);
    // The height and facing the replayed ground effects start from.
    const float actor_z = hero ? hero->walker.position.z : focus.z;
    const float actor_facing = hero ? hero->walker.facing : 0.0f;
    // 2.
    if (terrain && !objects.water && map != 10) {
        // On maps with a water object and on map 10 the whole block is skipped, so the ground
        // effects and pointer marks below are left out along with the terrain.
        terrain->render(frame, cull, time);
        if (map == 34) {
            const auto cells = terrain->water_faces(cull);
            // Rolling once per tick ties the spawn rate to game time and not to the frame rate: a
            // frame with no ticks spawns nothing, one with three ticks rolls three times for each
            // water face.
            for (std::uint32_t t = 0; t < frame_ticks; ++t)
                for (const auto& [x, y] : cells) {
                    // About one roll in fifty passes. The two offsets are drawn only after that,
                    // so a failed roll uses up a single random number.
                    if (vorn_3d::draw(rng) % 50 != 0)
                        continue;
                    const float dx = static_cast<float>(vorn_3d::draw(rng) % 100 + 1);
                    const float dy = static_cast<float>(vorn_3d::draw(rng) % 100 + 1);
                    // The offsets scatter the particle inside its cell of 100 units: cell (12, 7)
                    // with offsets 30 and 100 gives the spot (1230, 800).
                    effects.create_particle(rng, 2213,
                                            {x * 100.0f + dx, y * 100.0f + dy, actor_z + 10.0f},
                                            {0.0f, 0.0f, actor_facing}, {0.3f, 0.4f, 0.2f}, 0,
                                            time, 1.0f);
                }
        }
        if (vorn_client::terrain::fortress_map(map)) {
            const auto cells = terrain->ground_faces(cull);
            for (std::uint32_t t = 0; t < frame_ticks; ++t)
                for (const auto& [x, y] : cells)
                    objects::riven_crag::break_ground(x, y, objects.break_level, rng, effects,
                                                      camera_shake, actor_z, time);
        }
        for (const effects::Pointer& p : effects.pointers) {
            if (!p.live)
                continue;
            const auto bitmap = std::find_if(effects.bitmaps.begin(), effects.bitmaps.end(),
                                             [&](const auto& b) { return b.id == p.bitmap; });
            // A pointer whose bitmap is not in the list is passed over, since there is no texture
            // to draw it with.
            if (bitmap == effects.bitmaps.end())
                continue;
            terrain->render_bitmap(frame, bitmap->tex, bitmap->additive ? ADDITIVE : ALPHA_BLENDED,
                                   p.light, p.position.x, p.position.y, p.scale, p.scale,
                                   -p.rotation, p.alpha, 5.0f);
        }
    }
    // 3: the objects see where the hero stands, how it is turned and who it is.
    const glm::vec3 viewer = hero ? hero->walker.position : focus;
    // The hero's action lets the water maps' floating objects feel its blows.
    const float viewer_action = hero ? static_cast<float>(hero->anim.action) : 0.0f;
    // These fields have to be written before objects.render, or the objects would work with the
    // hero of the previous frame.
    objects.hero_spot = {viewer.x, viewer.y, viewer.z, viewer_action};
    objects.hero_angles = {0.0f, 0.0f, actor_facing};
    // Tells a missing hero apart from a real one of class 0, since the class below is 0 in both
    // cases.
    objects.hero_known = hero ? 1 : 0;
    objects.hero_class = hero ? hero->class_byte : 0;
    objects.hero_level = hero_level;
    // 4.
    if (terrain) {
        objects.render(frame, *terrain, cull, rng, effects, &model_effects, frame_ticks, time);
        model_effects.render_ground(frame, *terrain, cull, effects, time);
    }
    // 5.
    drawn.clear();
    // Takes the ticks once and leaves zero for the next frame to count from. The terrain and
    // object steps above read frame_ticks itself, so this line cannot move above them; the steps
    // below must use n.
    const std::uint32_t n = std::exchange(frame_ticks, 0);
    const auto fx_for = [&](std::uint16_t tag, std::uint16_t id) {
        // These tags are not the raven owner tags: the hero is 2 here but 0 for the ravens, while
        // other players are 1 in both.
        return vorn_3d::character::FigureEffects{effects, model_effects, rng, time, n, ticks, {tag, id}};
    };
    // A raven's owner is (0, any) for the hero and (1, id) for another player. The ravens are
    // looked up by owner once, on the first figure drawn: drawing adds and drops none.
    std::optional<raven::OwnerRavens> by_owner;
    const auto draw_raven = [&](std::uint16_t owner_tag, std::uint16_t id) {
        if (!by_owner)
            by_owner.emplace(ravens.ravens);
        ravens.render_raven(by_owner->of(owner_tag, id), pose_scratch, frame, ground, cull, map,
                            time, player_models.sheens, effects, &model_effects, rng);
    };
    // 6.
    for (auto& [id, c] : characters) {
        // A player outside the view is left out of the drawn list too, not just off the screen,
        // and its raven is skipped with it.
        if (!view::actor_inside(cull, c.walker.position.x, c.walker.position.y))
            continue;
        const bool picked = pointed == select::Target{select::PLAYER, id};
        auto fx = fx_for(1, id);
        vorn_3d::character::render_figure(player_models, pose_scratch, frame, ground, map, picked,
                                 figure_of(c, time), &fx);
        draw_raven(1, id);
        drawn.push_back(player_drawn(select::PLAYER, id, c.walker.position));
    }
    // 7: the lights the dunmere pass hands back are written once every monster is drawn.
    std::vector<std::pair<std::uint16_t, glm::vec3>> lights;
    for (auto& [id, m] : monsters) {
        if (m.gone || !view::actor_inside(cull, m.walker.position.x, m.walker.position.y))
            continue;
        // NPCs are kept among the monsters, so an id can be picked either as the pointed target or
        // as the pointed NPC.
        const bool picked = pointed == select::Target{select::MONSTER, id} || pointed_npc == id;
        monster::SpecialDrawCtx special{.effects = effects,
                                        .made = model_effects,
                                        .random = rng,
                                        .clock = time,
                                        .ticks = static_cast<std::int32_t>(n),
                                        .owner_id = id};
        std::optional<monster::TargetPose> linked;
        // The target's pose is looked up only for models 503 to 508 of kind 0 that have a target;
        // for the others render_tamsel receives none.
        if (m.target && m.kind0() && m.row().model >= 503 && m.row().model <= 508)
            linked = linked_pose(*m.target);
        m.zorvath_dying(special, camera_shake);
        m.render(monster_models, player_models, pose_scratch, frame, ground, map, picked, time,
                 &special);
        // The pose buffer is shared by the figures, so the extra passes for this monster have to
        // run straight after its own render, before the next figure reuses the buffer.
        auto& bones = pose_scratch.bones;
        m.render_ostreva(monster_models, player_models, bones, special,
                         {camera_shake, objects.water, objects.stones,
                          (map >= 24 && map <= 29) || map == 36});
        m.render_tamsel(monster_models, player_models, bones, linked, special);
        if (map == 34)
            m.render_pellgard(monster_models, player_models, bones, special);
        if (const auto light = m.render_dunmere(monster_models, player_models, bones, special))
            lights.emplace_back(id, *light);
        // The box is stored unscaled around the position, with the monster's scale beside it, so a
        // reader of the list has to apply the scale itself.
        const auto box = view::monster_box(m.row().effective_model());
        const glm::vec3& p = m.walker.position;
        drawn.push_back({select::MONSTER, id, p, p + box.low, p + box.high, m.scale, m.dying,
                         category_of(m.row().number)});
    }
    // Each monster is looked up again by its id, and an id that is no longer there is passed over.
    for (const auto& [id, light] : lights)
        if (const auto it = monsters.find(id); it != monsters.end())
            it->second.light = light;
    // 8.
    if (hero) {
        // The hero is drawn after the other actors, is never marked as picked, and goes into the
        // list with id 0 under its own kind.
        auto fx = fx_for(2, 0);
        vorn_3d::character::render_figure(player_models, pose_scratch, frame, ground, map, false,
                                 figure_of(*hero, time), &fx);
        draw_raven(0, 0);
        drawn.push_back(player_drawn(select::HERO, 0, hero->walker.position));
    }
    // 9.
    cam = camera();
    {
        // The picking rectangle is measured in view units, width by VIEW_HEIGHT, and not in the
        // pixels of the frame.
        const ground::Picking picking{cam, {0.0f, 0.0f, width, view::VIEW_HEIGHT}, frame.base};
        const ground::ItemEffects item_fx{effects, model_effects, rng};
        ground_items.render(player_models, pose_scratch, frame, ground, cull, map, picking, time,
                            &item_fx);
    }
    companions.render(player_models, pose_scratch, frame, ground, cull, effects, rng, 1.0f);
    // 10.
    if (!(map == 2 && (focus_tile == 3 || focus_tile >= 10)))
        effects.render_leaves(frame, camera().view());
    // 11.
    if (terrain)
        objects.render_later(frame, *terrain, cull, effects, time);
    effects.render_joints(frame, time);
    {
        // The environment refers to locals and to this scene, so it is built for this one call and
        // must not be kept.
        model_effects::RenderEnv env{.frame = frame,
                                     .pose = pose_scratch,
                                     .terrain = ground,
                                     .frustum = cull,
                                     .effects = effects,
                                     .item_model =
                                         [this](std::uint8_t group, std::uint8_t index) {
                                             return player_models.item(group, index);
                                         },
                                     .clock = time,
                                     .rng = rng,
                                     .ticks = n};
        model_effects.render(env);
    }
    if (terrain)
        objects.render_stones(frame, *terrain, cull, time);
    effects.render_blurs(frame);
    // 12.
    const glm::mat4 view = camera().view();
    effects.render_sprites(frame, view);
    effects.render_particles_pass(frame, view, 0, time);
    // 13.
    if (objects.water) {
        const std::int32_t cx = water_cell(focus.x);
        const std::int32_t cy = water_cell(focus.y);
        // Catches the water up tick by tick, with the last step landing on the present. With ticks
        // at 100 and n at 3 it runs ticks 98, 99 and 100 at time minus 80, minus 40 and minus 0.
        // With n at 0 the water stands still but is still drawn.
        for (std::uint32_t i = 0; i < n; ++i)
            objects.water->update(static_cast<std::int32_t>(ticks - n + 1 + i), cx, cy, rng,
                                  time - 40.0f * static_cast<float>(n - 1 - i));
        objects.water->render(frame, cx, cy);
        // The water has just been drawn over the joints and blurs of the earlier steps, so they
        // are drawn again on top of it. The particles and damage numbers use pass 2 here; without
        // water the numbers use pass 0.
        effects.render_joints(frame, time);
        effects.render_blurs(frame);
        effects.render_particles_pass(frame, view, 2, time);
        points.render_pass(frame, axes_of(view), 2);
    } else {
        points.render_pass(frame, axes_of(view), 0);
    }
    // 14.
    gather_sounds();
}

// Each list is taken and left empty, so a request is carried out once. Stops come first, so a
// sound that is both stopped and requested in the same frame ends up playing.
void WorldScene::sound_pass(sound::Sound& sound) {
    for (const std::uint16_t id : std::exchange(sounds_to_stop, {}))
        sound.stop(id);
    for (const std::uint16_t id : std::exchange(pending_sounds, {}))
        sound.play(id, false);
    for (const std::uint16_t id : std::exchange(looped_sounds, {}))
        sound.play(id, true);
    // The flag is cleared as it is read, so the rain is requested again only if something has set
    // the flag since.
    if (std::exchange(objects.storm_active, false))
        sound.play(audio::RAIN, true);
    const auto a = audio::ambience(map, focus_tile, effects.rain_level());
    // These stops come after the requested loops, so for the same sound the ambience has the last
    // word.
    for (const std::uint16_t id : a.stopped)
        sound.stop(id);
    for (const std::uint16_t id : a.looped)
        sound.play(id, true);
    // The random number is drawn only where the forest sound is possible, so other places do not
    // advance the shared generator. The chance is one in 512 per call, not per tick.
    if (a.forest_chance && vorn_3d::draw(rng) % 512 == 0)
        sound.play(audio::FOREST, false);
}

// Collects where the listener is and lets audio::music choose from that. The restart flag is used
// up here, so it affects a single call.
void WorldScene::music_pass(sound::Sound& sound) {
    audio::MusicPlace place;
    place.map = map;
    place.focus_tile = focus_tile;
    place.restart = std::exchange(music_restart, false);
    std::optional<std::pair<std::uint8_t, std::uint8_t>> cell;
    // Negative values and not-a-number fail the test and become 0, and large ones stop at 255,
    // because casting a float outside the byte's range is undefined. 12.7 gives 12 and 300 gives
    // 255.
    const auto capped = [](float v) {
        return static_cast<std::uint8_t>(v > 0.0f ? std::min(std::trunc(v), 255.0f) : 0.0f);
    };
    // The hero's position is in world units and is divided by 100, while view_cell already counts
    // in cells. With neither, cell (0, 0) is used.
    if (hero)
        cell = std::pair{capped(hero->walker.position.x / 100.0f),
                         capped(hero->walker.position.y / 100.0f)};
    else if (view_cell)
        cell = std::pair{capped(view_cell->first), capped(view_cell->second)};
    const auto [cx, cy] = cell.value_or(std::pair<std::uint8_t, std::uint8_t>{0, 0});
    place.cell_x = cx;
    place.cell_y = cy;
    // Attributes are stored row by row, so cell (3, 2) is entry 2 × SIDE + 3. Without terrain the
    // place counts as not safe.
    place.safe = terrain && (terrain->attributes[static_cast<std::size_t>(cy) * terrain::SIDE + cx] &
                             terrain::SAFE_ZONE) != 0;
    audio::apply_music(sound, audio::music(place));
}

}  // namespace vorn_3d::scenes::world
