#pragma once
// The moving backdrop behind the login window: a fixed view of map 55 with its ground and
// objects, one dressed figure with its raven and its companion, two background pictures, the
// logo model and two drifting sand overlays, with the main theme playing. It takes no input and
// sends nothing; the game object builds it with the login window, ticks it once per 40 ms tick
// and renders it before the window. Main thread only.

#include "assets/ctx.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/companions.hpp"
#include "followers/raven.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/objects.hpp"
#include "terrain/frustum.hpp"
#include "terrain/terrain.hpp"
#include "view/camera.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace vorn_3d::scenes::login {

// The figure's nine worn slots (right hand, left hand, helm, armour, pants, gloves, boots,
// wings, pet).
vorn_3d::character::gear::Gear login_gear();

// The idle gesture a tick at `clock` may choose: none outside the first 100 ms of every 2300,
// else one draw of `rng` and, by the draw mod 6, action 84 (1), 85 (2) or none.
std::optional<std::uint32_t> idle_gesture(float clock, std::uint32_t& rng);
// Starts `gesture` blending from the action shown; an action already shown is left as it is.
void start_gesture(model::Anim& anim, std::uint32_t gesture);

// The sand overlays' texture rectangles at `clock`: (a, b, h) for sand01 and sand02.
struct SandUv {
    float a = 0.0f;
    float b = 0.0f;
    float h = 0.0f;
};
std::array<SandUv, 2> sand_uv(float clock);

// The fixed camera and the fixed ground quad every 3D pass is culled with.
camera::Camera login_camera();
terrain::Frustum2D login_frustum(const glm::mat4& mvp);

class LoginScene {
public:
    // Loads everything; never fails (what is missing is logged and left out).
    explicit LoginScene(Ctx& ctx);

    // One 40 ms step; every tick of one frame gets the same clock.
    void tick(float clock);
    // Plays the clips the raven queued since the last render and records the whole backdrop
    // into the frame.
    void render(sound::Sound& sound, gfx::Frame& frame, float clock);

    std::optional<terrain::Terrain> terrain;
    objects::Objects objects;
    effects::Effects effects;
    model_effects::ModelEffects model_effects;
    model::Posed pose_scratch;
    vorn_3d::character::PlayerModels player_models;
    std::optional<vorn_3d::character::Character> figure;
    companions::Companions companions;
    raven::Ravens ravens;
    std::optional<model::Model> logo;
    std::array<std::optional<gfx::TexId>, 2> backgrounds{};
    std::array<std::optional<gfx::TexId>, 2> sand{};
    camera::Camera camera = login_camera();
    std::uint32_t rng = 1;
    std::uint32_t ticks = 0;
    std::uint32_t frame_ticks = 0;

private:
    void tick_companions(float clock);
    void tick_ravens(float clock);
};

}  // namespace vorn_3d::scenes::login
