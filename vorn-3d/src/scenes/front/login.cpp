/*
 * Builds and runs a small self-contained 3D scene: one geared figure with a companion and a raven,
 * on terrain with objects and effects. The constructor loads terrain, models and textures, tick
 * advances the simulation by one step, and render records background, 3D passes and overlays in a
 * fixed order. The steps share one generator, one set of effect pools and one pose scratch, so
 * changing their order changes the random sequence and what each step sees. Optional parts such as
 * terrain, logo and pictures are tested before each use, while the figure is always created by the
 * constructor.
 */
#include "scenes/front/login.hpp"

#include "character/hand_points.hpp"
#include "objects/hooks_common.hpp"
#include "scenes/front/common.hpp"

#include <vorn_client/log.hpp>

#include <cmath>
#include <tuple>
#include <utility>

namespace vorn_3d::scenes::login {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::scenes::login");
}

using vorn_3d::character::gear::Worn;

constexpr std::uint8_t MAP = 55;
constexpr glm::vec3 FIGURE_AT{10603.0f, 14112.0f, 580.0f};
constexpr float FIGURE_FACING = 188.0f;
constexpr float FIGURE_SCALE = 1.6f;
constexpr glm::vec3 LOGO_AT{10680.0f, 15550.0f, 1710.0f};
// Rz(36°) · Rx(10°), no translation.
constexpr math::Mat34 LOGO_TURN{{{0.809017f, -0.578856f, 0.102068f, 0.0f},
                                 {0.587785f, 0.796726f, -0.140484f, 0.0f},
                                 {0.0f, 0.173648f, 0.984808f, 0.0f}}};

constexpr gfx::state::State OPAQUE_QUAD{false, false, true, true, gfx::state::BLEND_NONE};
constexpr gfx::state::State ADDITIVE_QUAD{false, false, false, false, gfx::state::BLEND_ADD};

// Pet-slot item codes become model ids with this offset.
constexpr std::int32_t ITEM_MODEL_BASE = 634;

// Whether the terrain marks the cell under a world point as a safe zone; false without terrain
// and off the grid.
bool safe_cell(const terrain::Terrain* ground, const glm::vec3& p) {
    // The comparison is negated so that a NaN coordinate fails it too and is not cast to an index.
    if (!ground || !(p.x >= 0.0f && p.y >= 0.0f))
        return false;
    // A cell is 100 units wide: FIGURE_AT (10603, 14112) falls in cell (106, 141), which is entry
    // 141 * SIDE + 106 of the attributes.
    const float cx = std::trunc(p.x / 100.0f);
    const float cy = std::trunc(p.y / 100.0f);
    if (!(cx < static_cast<float>(terrain::SIDE) && cy < static_cast<float>(terrain::SIDE)))
        return false;
    const std::size_t i =
        static_cast<std::size_t>(cy) * terrain::SIDE + static_cast<std::size_t>(cx);
    return i < ground->attributes.size() && (ground->attributes[i] & terrain::SAFE_ZONE) != 0;
}

// The order the gear's item models are loaded in: helm, armour, pants, gloves, boots, right
// hand, left hand, wings, pet.
constexpr std::array<std::size_t, 9> LOAD_ORDER{2, 3, 4, 5, 6, 0, 1, 7, 8};

}  // namespace

// All nine slots are filled, so the constructor loads nine item models from this set and
// tick_companions finds a pet code in the last slot.
vorn_3d::character::gear::Gear login_gear() {
    vorn_3d::character::gear::Gear g;
    g[0] = Worn{2, 14, 13, 0, 0};
    g[1] = Worn{13, 5, 0, 0, 0};
    g[2] = Worn{7, 28, 7, 0, 0};
    g[3] = Worn{8, 28, 7, 0, 0};
    g[4] = Worn{9, 28, 7, 0, 0};
    g[5] = Worn{10, 28, 7, 0, 0};
    g[6] = Worn{11, 28, 7, 0, 0};
    g[7] = Worn{13, 30, 0, 0, 0};
    g[8] = Worn{13, 4, 0, 0, 0};
    return g;
}

std::optional<std::uint32_t> idle_gesture(float clock, std::uint32_t& rng) {
    // The remainder must be below 100: a clock of 4650 leaves 50 and goes on to the draw, while
    // 4700 leaves 100 and returns without touching the generator. At 40 ms a tick, two or three
    // ticks fall in each window.
    const std::int32_t r = front::whole_ms<std::int32_t>(clock) % 2300;
    if (!(static_cast<float>(r) * 0.01f < 1.0f))
        return std::nullopt;
    // Two of the six outcomes start a gesture, so a tick inside the window has about one chance in
    // three.
    switch (front::draw(rng) % 6) {
        case 1:
            return 84u;
        case 2:
            return 85u;
        default:
            return std::nullopt;
    }
}

void start_gesture(model::Anim& anim, std::uint32_t gesture) {
    if (anim.action == gesture)
        return;
    // The shown action and frame have to be saved before they are overwritten, since the blend
    // starts from them.
    anim.prior_action = anim.action;
    anim.prior_frame = anim.frame;
    anim.action = gesture;
    anim.frame = 0.0f;
}

std::array<SandUv, 2> sand_uv(float clock) {
    // The remainder keeps the scroll small enough for float precision. At the wrap after 100 s the
    // offsets have moved 10 and 50 whole texture widths, so the repeating textures show no jump.
    // At clock 25000 the first rectangle runs from 2.5 to 2.8 and the second from 12.5 to 15.5.
    const float s = static_cast<float>(front::whole_ms<std::int64_t>(clock) % 100000);
    const float a1 = s * 0.0001f;
    const float a2 = s * 0.0005f;
    return {SandUv{a1, a1 + 0.3f, 0.3f}, SandUv{a2, a2 + 3.0f, 2.0f}};
}

camera::Camera login_camera() {
    camera::Camera c;
    c.x = 12778.0f;
    c.y = 12678.0f;
    c.z = 579.0f;
    c.angle_x = -96.5f;
    c.angle_y = 0.0f;
    c.angle_z = -36.0f;
    c.fov = 35.0f;
    c.distance = 20400.0f;
    return c;
}

terrain::Frustum2D login_frustum(const glm::mat4& mvp) {
    terrain::Frustum2D f;
    // Only the clip matrix follows the argument. The ground quad is constant, so a change to
    // login_camera does not move it.
    f.clip = mvp;
    f.quad_x = {-1627.81f, 336.16f, 965.29f, 74.07f};
    f.quad_y = {478.11f, 1905.01f, -88.87f, -736.37f};
    return f;
}

LoginScene::LoginScene(Ctx& ctx)
    : objects(objects::Objects::load(ctx, MAP)),
      effects(effects::Effects::load(ctx, MAP)),
      model_effects(model_effects::ModelEffects::without_models()),
      player_models(vorn_3d::character::PlayerModels::load(ctx)) {
    // A failed load leaves the optional empty and the scene goes on without ground; the later
    // steps pass a null pointer or skip their terrain pass.
    if (auto t = terrain::Terrain::load(ctx, MAP))
        terrain = std::move(*t);
    else
        log().warn("login terrain not loaded: {}", t.error().message);
    ctx.sound.play_music("data\\music\\main_theme.mp3", false);
    if (auto m = model::Model::load_textured(ctx, "Logo\\", "Logo03.bmd", "Logo\\", 1, 0))
        logo = std::move(*m);
    else
        log().warn("{}", m.error());
    // The gear's models are loaded before set_gear dresses the figure from the same model store.
    const auto gear = login_gear();
    for (std::size_t slot : LOAD_ORDER)
        if (const auto& w = gear[slot])
            player_models.load_item(ctx, w->group, w->index);
    // The pointer refers to the terrain member itself, so it is taken only after the load above
    // has filled that member.
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    // 106 and 141 are the cell of FIGURE_AT at 100 units a cell; the exact position within it is
    // set on the walker below.
    figure.emplace(std::uint8_t{128}, std::uint8_t{106}, std::uint8_t{141}, std::uint8_t{0}, MAP,
                   ground);
    figure->set_gear(gear, player_models);
    figure->walker.position = FIGURE_AT;
    figure->walker.facing = FIGURE_FACING;
    figure->scale = FIGURE_SCALE;
    // The pets' models are chosen by the figure's gear.
    companions.load_models(ctx, *figure);
    ravens.load_model(ctx, *figure);
    auto load = [&](const char* name, gfx::Filter filter, gfx::Wrap wrap) {
        return ctx.textures.load(ctx.gfx, ctx.data, name, filter, wrap);
    };
    // The two pictures are drawn with coordinates from 0 to 1 and are clamped, whereas the sand
    // scrolls far past 1 and needs Repeat.
    backgrounds[0] = load("Logo\\Login_Back01.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp);
    backgrounds[1] = load("Logo\\Login_Back02.jpg", gfx::Filter::Nearest, gfx::Wrap::Clamp);
    sand[0] = load("Object9\\sand01.jpg", gfx::Filter::Linear, gfx::Wrap::Repeat);
    sand[1] = load("Object9\\sand02.jpg", gfx::Filter::Linear, gfx::Wrap::Repeat);
}

// The order matters. The gesture is chosen before the figure advances, so a new action already
// moves in this tick. The companion reads the figure before that advance and the raven after it.
void LoginScene::tick(float clock) {
    // 1. The idle gesture.
    if (auto gesture = idle_gesture(clock, rng))
        start_gesture(figure->anim, *gesture);
    // 2. The objects tick without ground.
    float shake = 0.0f;
    objects.tick({0.0f, 0.0f, 0.0f}, nullptr, 0, rng, nullptr, effects, nullptr, clock, shake);
    // 3. The companion.
    tick_companions(clock);
    // 4. The figure.
    terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    (void)figure->tick(player_models, ground, false, 0, rng);
    // 5. The raven.
    tick_ravens(clock);
    // 6.
    ++ticks;
    ++frame_ticks;
    // Taken after the figure has ticked, so model effects, joints and particles all see the same
    // final pose of this step.
    const front::Posed posed{0, figure->walker.position, figure->walker.facing,
                             figure->anim.action};
    // 7. Model effects: every id is the figure.
    float made_shake = 0.0f;
    // The shake written here is read by nobody, so the login view stays still.
    model_effects::TickEnv env{rng, effects, made_shake};
    // The callback ignores the id and captures posed by reference, which is enough because it is
    // used within this tick.
    env.actor_at = [&](std::uint16_t) {
        return std::optional<glm::vec4>(glm::vec4(posed.position, posed.facing));
    };
    env.clock = clock;
    env.map = 0;
    model_effects.tick(env);
    // 8. Joints.
    {
        front::FigureWorld world(rng, nullptr, clock, static_cast<std::int32_t>(ticks), {posed},
                                 true);
        (void)effects.move_joints(world);
    }
    // Nothing here applies the joints' carried-effect updates: they are dropped each tick.
    effects.carried.clear();
    // 9. Particles.
    std::optional<objects::hooks::TerrainGround> lit;
    // The ground adapter exists only with terrain; without it the particles are given a null
    // ground.
    if (terrain)
        lit.emplace(*terrain);
    effects.move_particles(
        rng, lit ? &*lit : nullptr,
        [&](std::uint16_t) { return std::optional<std::uint64_t>(posed.action); }, nullptr, clock);
}

// The figure is the one owner, the hero's kind with no id.
void LoginScene::tick_companions(float clock) {
    companions::CompanionOwner owner;
    owner.action = figure->anim.action;
    owner.head = figure->head;
    owner.position = figure->walker.position;
    owner.facing = figure->walker.facing;
    // An empty pet slot leaves the owner's code at its default. Otherwise the item code is moved
    // into model numbering by adding 634.
    if (const auto& pet = figure->gear[vorn_3d::character::gear::PET])
        owner.code = static_cast<std::int32_t>(pet->code()) + ITEM_MODEL_BASE;
    // The companion's safe flag is worked out anew from the terrain under the figure, while the
    // raven takes the figure's own flag.
    owner.safe = safe_cell(terrain ? &*terrain : nullptr, figure->walker.position);
    const std::array owners{owner};
    companions.follow(owners, MAP, rng);
    companions.tick(player_models, owners, MAP, effects, rng, clock);
}

void LoginScene::tick_ravens(float clock) {
    raven::RavenOwner owner;
    // The hand points are computed in the shared scratch, so bones left there by an earlier pose
    // do not survive this call.
    std::tie(owner.hand_a, owner.hand_b) =
        vorn_3d::character::hand_points(*figure, player_models, pose_scratch.bones);
    owner.position = figure->walker.position;
    owner.facing = figure->walker.facing;
    owner.safe = figure->safe;
    const std::array owners{owner};
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    ravens.follow(owners, MAP, ground);
    const raven::NoLookup nobody;
    ravens.tick(owners, MAP, nobody, effects, rng, clock, static_cast<std::int32_t>(ticks));
}

void LoginScene::render(sound::Sound& sound, gfx::Frame& frame, float clock) {
    // 1. Only the raven's clips are heard; the effects' own queue is emptied unplayed so that
    // it stays bounded while the login front is open.
    for (const std::uint16_t id : std::exchange(ravens.sounds, {}))
        sound.play(id, false);
    effects.sound_queue.clear();
    const float W = static_cast<float>(frame.size.x);
    const float H = static_cast<float>(frame.size.y);
    // 2, 3.
    frame.screen_view();
    if (backgrounds[0])
        front::quad(frame, *backgrounds[0], OPAQUE_QUAD, 0, 25, 320, 345, {0, 0}, {1, 1},
                    glm::vec4(1.0f));
    if (backgrounds[1])
        front::quad(frame, *backgrounds[1], OPAQUE_QUAD, 320, 25, 640, 345, {0, 0}, {1, 1},
                    glm::vec4(1.0f));
    // 4.
    const float view_h = 430.0f * H / 480.0f;
    const glm::mat4 mvp = camera.mvp(view_h > 0.0f ? W / view_h : 1.0f);
    frame.view({0.0f, 25.0f * H / 480.0f, W, view_h}, mvp);
    const terrain::Frustum2D frustum = login_frustum(mvp);
    // 5.
    const std::uint32_t n = std::exchange(frame_ticks, 0u);
    // n counts the ticks since the last render and is reset by that read: it is 0 when a frame
    // follows without a tick and 2 or more when ticks were caught up.
    vorn_3d::character::FigureEffects fx{effects, model_effects, rng, clock, n, ticks, {1, 0}};
    // 6.
    if (terrain)
        terrain->render(frame, frustum, clock);
    // 7.
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    vorn_3d::character::render_figure(player_models, pose_scratch, frame, ground, MAP, false,
                                      front::figure_view(*figure, clock), &fx);
    // 8, 9. The raven, then the companion at the figure's scale.
    ravens.render(0, 0, pose_scratch, frame, ground, frustum, MAP, clock, player_models.sheens,
                  effects, &model_effects, rng);
    companions.render(player_models, pose_scratch, frame, ground, frustum, effects, rng,
                      FIGURE_SCALE);
    // 10.
    if (terrain)
        objects.render(frame, *terrain, frustum, rng, effects, nullptr, 1, clock);
    // 11.
    const glm::mat4 view = camera.view();
    effects.render_joints(frame, clock);
    effects.render_sprites(frame, view);
    effects.render_particles_pass(frame, view, 0, clock);
    // 12.
    if (logo) {
        // A default Anim holds the logo in one fixed pose. It overwrites the shared scratch, which
        // is possible here because the figure, raven and companion have already been rendered.
        logo->pose(pose_scratch.bones, model::Anim{}, LOGO_TURN, {0.0f, 0.0f}, 0.0f);
        logo->transform_inflated(pose_scratch, LOGO_AT, false, 2.2f, 1.0f);
        model::Draw draw;
        draw.alpha = 1.0f;
        draw.time = clock;
        glm::vec3 light{1.0f};
        logo->render_body_lit(frame, pose_scratch, draw, light);
    }
    // 13, 14.
    frame.screen_view();
    const auto uv = sand_uv(clock);
    const glm::vec4 tint{0.25f, 0.1f, 0.1f, 1.0f};
    // The overlays cover rows 25 to 455, the same band as the 3D view, and add their dark red tint
    // on top of it.
    for (std::size_t i = 0; i < 2; ++i)
        if (sand[i])
            front::quad(frame, *sand[i], ADDITIVE_QUAD, 0, 25, 640, 455, {uv[i].a, 0.0f},
                        {uv[i].b, uv[i].h}, tint);
}

}  // namespace vorn_3d::scenes::login
