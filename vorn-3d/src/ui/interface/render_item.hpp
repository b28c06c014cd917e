#pragma once
// An item in an interface slot drawn as its real 3D model: placed in front of the interface's
// item camera at the slot's anchor, turned by its look's angles (or spun while hovered), posed,
// and drawn with its level glow and excellent or set looks.

#include "gfx/frame.hpp"
#include "items/item3d.hpp"
#include "model/draw.hpp"

#include <vorn_client/items.hpp>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace vorn_3d::character {
struct PlayerModels;
}

namespace vorn_3d::ui::interface::item3d {

// What the interface root builds once a frame to draw slot items with.
struct SlotRenderer {
    const character::PlayerModels& models;
    model::Posed posed;     // the bones and skinned buffers every slot item reuses
    std::uint32_t rng = 0;  // the random state the item attributes may draw from
    float mouse_x = 0.0f;   // interface units
    float mouse_y = 0.0f;
    double spin = 0.0;       // advanced by the interface over time (`turn`)
    double turned_at = 0.0;  // the interface clock (ms) of the last `turn`
    glm::vec3 angles{0.0f};  // the last angles used; an item without its own takes them
    bool hover_off = false;  // items do not react to the mouse (the carried one still does)
    std::span<const Look> looks = table();

    explicit SlotRenderer(const character::PlayerModels& m) : models(m) {}

    // Advances `spin` to the interface clock (`advance_spin` over the time since the last turn).
    void turn(double clock_ms);
};

// Where and how an item was drawn.
struct Placed {
    std::uint32_t model = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    bool hovered = false;
};

// How fast `spin` goes: 0.4 a millisecond of the interface clock, so that a hovered item (spin
// × 0.45 degrees) turns half a turn a second and the level glows pulse at 0.4 times the pace
// they have on the ground.
inline constexpr float SPIN_PER_MS = 0.4f;
// Where the spin starts again: a whole period of everything that reads it, so nothing jumps
// there. The hovered turn (800), the sheens' and looks' whole-millisecond cycles (2000, 4000,
// 5000, 10000), the sheen's drift (50000 / 3) divide 71 × 100,000; and the sines, whose rates are
// whole multiples of 1e-4, turn 113 × 2π × 10^4 in it to 0.6 (0.006 radians at the fastest).
inline constexpr double SPIN_WRAP = 7'100'000.0;
// The spin after `elapsed_ms` of the interface clock. A step counts at most 100 ms and a clock
// going back counts nothing, so a pause or a new scene does not make the items jump.
double advance_spin(double spin, float elapsed_ms);

// Draws the item's model into the slot rectangle (x, y, width, height in interface units).
// Nothing is drawn (and none returned) without a look, without the model, or on a frame less
// than 2 pixels wide or high.
std::optional<Placed> render_item(SlotRenderer& renderer, gfx::Frame& frame, glm::vec4 rect,
                                  const vorn_client::items::Item& item, bool carried);

// The item camera the placement assumes: the eye at the origin looking down −z with a vertical
// field of view of 1 degree, over the whole frame.
void item_camera(gfx::Frame& frame);

}  // namespace vorn_3d::ui::interface::item3d
