/*
 * Draws item models into the flat slots of the interface. The grid and the inventory turn slot
 * numbers into layout rectangles, and `render_item` turns each rectangle into a position in front
 * of a narrow camera, poses the model and draws it. `SlotRenderer` carries what the calls share:
 * pointer, spin, last angles and the pose buffers. Before drawing, the caller must advance the
 * spin, set the pointer and activate `item_camera`.
 */
#include "ui/interface/render_item.hpp"

#include "character/player_models.hpp"
#include "items/attribute.hpp"
#include "items/look.hpp"
#include "model/model.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "view/camera.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::item3d {

namespace {

constexpr double K = 0.008726868;  // the tangent of half a degree

}  // namespace

// Returns where and how the model was placed, or nothing when it was not drawn.
std::optional<Placed> render_item(SlotRenderer& r, gfx::Frame& frame, glm::vec4 rect,
                                  const vorn_client::items::Item& item, bool carried) {
    const auto look = look_in(r.looks, item.code(), item.level);
    if (!look)
        return std::nullopt;
    // A minimised window has no pixels to place the model by.
    const std::int64_t W = frame.size.x, H = frame.size.y;
    // Below two pixels the integer halves `hw` and `hh` would be 0 and the divisions further down
    // would fail.
    if (W < 2 || H < 2)
        return std::nullopt;

    const float x = rect.x, y = rect.y, w = rect.z, h = rect.w;
    // Casting a NaN or a huge float to an integer is undefined, so such rectangles are turned away
    // before the anchor is truncated.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
        std::fabs(x) > 1e6f || std::fabs(y) > 1e6f || std::fabs(w) > 1e6f || std::fabs(h) > 1e6f)
        return std::nullopt;
    bool hovered = false;
    double f = 0.1;
    // `f` scales the depth and the sideways shift together, so a carried item keeps its screen
    // place but sits at 140 instead of 200 units, nearer and therefore larger.
    if (!(r.hover_off && !carried)) {
        hovered = x <= r.mouse_x && r.mouse_x < x + w && y <= r.mouse_y && r.mouse_y < y + h;
        f = carried ? 0.07 : 0.1;
    }

    const auto ax = static_cast<std::int64_t>(std::trunc(x + w * look->anchor.x));
    const auto ay = static_cast<std::int64_t>(std::trunc(y + h * look->anchor.y));
    const std::int64_t px = W * ax / 640, py = H * ay / 480, hw = W / 2, hh = H / 2;
    // The pixel's distance from the centre becomes a shift at the model's depth. On a 1280 by 960
    // frame, a slot item at px 1280 moves 200 * K * 4/3, about 2.33, to the right edge; px 640
    // gives no shift.
    const glm::vec3 position{
        static_cast<float>(look->offsets.x + f * (K / static_cast<double>(hw)) *
                                                 (static_cast<double>(W) / static_cast<double>(H)) *
                                                 static_cast<double>((px - hw) * 2000)),
        static_cast<float>(look->offsets.y - f * (K / static_cast<double>(hh)) *
                                                 static_cast<double>((py - hh) * 2000)),
        static_cast<float>(look->offsets.z - f * 2000.0)};

    // A look without its own angles inherits those of the item drawn before it, so drawing order
    // matters. They are stored before the hover turn is applied, which keeps the spin from
    // spreading to the next item.
    glm::vec3 angles = (look->own_angles & 1) != 0 ? look->angles : r.angles;
    r.angles = angles;
    // 800 spin units make one full turn of 360 degrees; a spin of 400 gives 180.
    if (hovered)
        angles.y = static_cast<float>(std::fmod(r.spin, 800.0)) * 0.45f;

    if (look->model < ITEM_MODELS)
        return std::nullopt;
    const std::uint32_t key = look->model - ITEM_MODELS;
    // A group spans 512 models: key 1541 is group 3, index 5. Indices above 255 would not survive
    // the cast to a byte.
    if (key / 512 >= 17 || key % 512 > 255)
        return std::nullopt;
    const auto group = static_cast<std::uint8_t>(key / 512);
    const auto index = static_cast<std::uint8_t>(key % 512);
    const model::Model* m = r.models.item(group, index);
    if (m == nullptr)
        return std::nullopt;
    const model::Model* skeleton = m;
    if (look->skeleton == BODY_SKELETON)
        skeleton = r.models.player ? &*r.models.player : nullptr;
    if (skeleton == nullptr)
        return std::nullopt;

    // Bones may come from the player's body while the mesh is the item's. `r.posed` is reused for
    // each item, so posing, transforming and drawing must stay in this order.
    skeleton->pose(r.posed.bones, model::Anim{}, model::rotation_of(angles), {0.0f, 0.0f},
                   look->pose);
    const auto attr =
        items::attribute::object_attribute(look->model, r.rng, static_cast<float>(r.spin));
    m->transform_inflated(r.posed, position, false, 1.0f, look->scale);

    model::Draw d;
    d.flags = model::DrawFlags::TEXTURED;
    d.alpha = 1.0f;
    d.blend_mesh = attr.blend_mesh;
    d.blend_light = attr.blend_light;
    d.blend_u = attr.blend_u;
    d.blend_v = attr.blend_v;
    d.hidden_mesh = attr.hidden_mesh;
    d.light = glm::vec3(1.0f);
    d.time = static_cast<float>(r.spin);
    // Level in the low byte, then two wire bytes: level 7 with bytes 1 and 0 gives 263.
    const std::uint32_t word = std::uint32_t{item.level} | std::uint32_t{item.wire[3]} << 8 |
                               std::uint32_t{item.wire[4]} << 16;
    items::look::render_by_level(*m, look->model, frame, r.posed, d, word, r.models.item_maps,
                                 nullptr);
    return Placed{look->model, position, angles, hovered};
}

// A step counts as 0 to 100 ms, so a long pause adds only 100 and a clock running backwards adds
// nothing.
double advance_spin(double spin, float elapsed_ms) {
    const float step = std::isfinite(elapsed_ms) ? std::clamp(elapsed_ms, 0.0f, 100.0f) : 0.0f;
    const double next = spin + static_cast<double>(step * SPIN_PER_MS);
    return next >= SPIN_WRAP ? std::fmod(next, SPIN_WRAP) : next;
}

void SlotRenderer::turn(double clock_ms) {
    // Subtracts in double before narrowing, since a large clock value in float would lose the
    // small step.
    spin = advance_spin(spin, static_cast<float>(clock_ms - turned_at));
    turned_at = clock_ms;
}

void item_camera(gfx::Frame& frame) {
    camera::Camera cam;
    // This field of view belongs with `K`, which `render_item` uses to undo the projection; change
    // them together.
    cam.fov = 1.0f;
    cam.distance = 2000.0f / camera::FAR_FACTOR;  // the far plane at 2000
    const float aspect = frame.size.y > 0
                             ? static_cast<float>(frame.size.x) / static_cast<float>(frame.size.y)
                             : 1.0f;
    frame.view({0.0f, 0.0f, static_cast<float>(frame.size.x), static_cast<float>(frame.size.y)},
               cam.mvp(aspect));
}

}  // namespace vorn_3d::ui::interface::item3d

namespace vorn_3d::ui::interface {

void grid::Grid::render_items(item3d::SlotRenderer& renderer, gfx::Frame& frame,
                              std::span<const Record> items, const items::ItemTable& table) const {
    // Without columns, the remainder and division below would divide by zero.
    if (columns == 0)
        return;
    for (const Record& r : items) {
        const Size s = size_of(table, r.item);
        item3d::render_item(
            renderer, frame,
            {x + CELL * static_cast<float>(r.slot % columns),
             y + CELL * static_cast<float>(r.slot / columns), CELL * s.w, CELL * s.h},
            r.item, false);
    }
}

void inventory::InventoryWindow::render_items(item3d::SlotRenderer& renderer, gfx::Frame& frame,
                                              const Belongings& belongings,
                                              const items::ItemTable& table, float wx) {
    // Worn items go first, in the table's order, and the first record found for a slot is the one
    // drawn.
    for (const carry::WornRow& row : carry::WORN)
        for (const grid::Record& r : belongings.items)
            if (r.slot == row.slot) {
                item3d::render_item(renderer, frame, {wx + row.x, row.y, row.w, row.h}, r.item,
                                    false);
                break;
            }
    bag_grid(wx).render_items(renderer, frame, carry::bag_items(belongings.items), table);
}

}  // namespace vorn_3d::ui::interface
