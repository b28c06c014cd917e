#pragma once
// The world scene's pure view rules: the camera for a focus and the camera settings, the zoom
// rows, the width of the 3D view beside the open windows, the ground trapezoid used for
// culling, the actor visibility test and the pick boxes. No state and no drawing here, so
// every rule can be checked on its own.

#include "scenes/world/select.hpp"
#include "terrain/frustum.hpp"
#include "view/camera.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <optional>

namespace vorn_3d::scenes::world::view {

// The interface windows whose panels narrow the 3D view.
struct WindowFlags {
    bool character = false;
    bool inventory = false;
    bool npc_panel = false;
    bool party = false;
    bool guild = false;
    bool npc_panel2 = false;
    friend bool operator==(const WindowFlags&, const WindowFlags&) = default;
};

// The layout width (of 640) the 3D view takes: 260 with the inventory beside the character
// window or the NPC panel, 450 with any one side panel, else 640.
float view_width(const WindowFlags& windows);

// The 3D view's height in the 640 × 480 layout.
inline constexpr float VIEW_HEIGHT = 432.0f;

// What the camera is made from.
struct CameraState {
    std::uint8_t map = 0;
    glm::vec3 focus{0.0f};
    float distance = 1000.0f;       // the eased distance
    float distance_goal = 1000.0f;  // the chosen one: picks the zoom row
    float view_range = 2.0f;
    float yaw = 0.0f;
    std::optional<float> pitch;
    bool free_camera = false;
    float shake = 0.0f;
};

// One zoom row: the camera's view distance and the ground trapezoid's depth, far and near
// half-widths and width addend.
struct ZoomRow {
    float goal = 0.0f;
    float view_distance = 0.0f;
    float depth = 0.0f;
    float far_half = 0.0f;
    float near_half = 0.0f;
    float width_addend = 0.0f;
};
inline constexpr std::array<ZoomRow, 5> ZOOM_ROWS{{
    {1000, 2000, 2400, 1190, 540, 0.0f},
    {1100, 2500, 2700, 1200, 540, 0.1f},
    {1200, 2600, 3000, 1300, 540, 0.1f},
    {1300, 2950, 3300, 1500, 580, 0.1f},
    {1400, 3200, 3400, 1600, 660, 0.1f},
}};
// Row A (index 0) up to a goal of 1000, B to 1100, C to 1200, D to 1300, else E.
std::size_t zoom_row(float distance_goal);

// Whether the camera has been turned away from its default (the free camera with a yaw or a
// pitch), which widens the view and culls by the camera's own view instead of the trapezoid.
bool camera_turned(const CameraState& state);

// The camera of the scene for that state.
camera::Camera scene_camera(const CameraState& state);

// The aspect of the 3D view and its viewport in pixels, for a frame of `size` pixels.
float view_aspect(float view_width, glm::vec2 size);
glm::vec4 view_viewport(float view_width, glm::vec2 size);

// The culling state for the camera: the mvp and the ground trapezoid in cells (far-left,
// far-right, near-right, near-left).
terrain::Frustum2D scene_frustum(const CameraState& state, const camera::Camera& camera,
                                 float view_width, glm::vec2 size);

// Whether an actor at the world point (x, y) is inside the trapezoid, with 20 cells² to spare.
bool actor_inside(const terrain::Frustum2D& frustum, float x, float y);

// The pick box of a monster by its model id (626 for a monster drawn as a player figure), as
// offsets from its position: low (x, y, 0) and high (x, y, height).
struct PickBox {
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
};
PickBox monster_box(std::uint16_t model);
// Players and the hero.
inline constexpr PickBox PLAYER_BOX{{-60.0f, -60.0f, 0.0f}, {40.0f, 40.0f, 120.0f}};

}  // namespace vorn_3d::scenes::world::view
