#pragma once
// The inventory window (twelve worn slots, the 8 × 8 bag, the money and the close, repair and
// personal shop buttons) with the inventory's helpers: finding an item or room in the bag, the
// shared window background, picture lists by name and the money text every item window uses.

#include "items/table.hpp"
#include "ui/draw.hpp"
#include "ui/interface/grid.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface::item3d {
struct SlotRenderer;
}

namespace vorn_3d::ui::interface::inventory {

inline constexpr float BAG_Y = 200.0f;
inline constexpr std::uint8_t FIRST_BAG_SLOT = 12;

// The bag grid of the window at left edge `window_x`.
inline grid::Grid bag_grid(float window_x) {
    return grid::Grid{window_x + 15.0f, BAG_Y, 8, 8};
}

// The own character's items (worn slots 0–11 and bag slots 12–75, in inventory order) and money.
struct Belongings {
    std::vector<grid::Record> items;
    std::uint32_t gold = 0;

    // The bag item of that kind (and level) lying furthest left, then highest.
    std::optional<std::uint8_t> find(std::uint8_t group, std::uint8_t index, bool match_level,
                                     std::uint8_t level) const;
    // The lowest, then rightmost, free place for a width × height item.
    std::optional<std::uint8_t> room_for(const items::ItemTable& table, std::uint8_t width,
                                         std::uint8_t height) const;
    // The first bag record (list order) whose rectangle holds bag cell (column, row).
    const grid::Record* bag_record_at(const items::ItemTable& table, unsigned column,
                                      unsigned row) const;
    // The 8 × 8 occupancy of the bag from every bag record but the one at `skip`.
    std::array<bool, 64> occupancy(const items::ItemTable& table,
                                   std::optional<std::uint8_t> skip = std::nullopt) const;
};

// A picture at (x, y) of size w × h showing texture extents (u, v); nothing when it is absent.
inline void pic_at(gfx::Frame& frame, const gfx::Pic& pic, float x, float y, float w, float h,
                   float u, float v, glm::vec4 colour = WHITE) {
    if (pic.tex)
        frame.bitmap(*pic.tex, state::picture(pic.alpha), {x, y, w, h}, {0.0f, 0.0f, u, v}, colour);
}

// The money text: decimal with "," between groups of three digits.
std::string gold_text(std::uint32_t amount);
// The money colour: red above 9,999,999, orange above 999,999, green above 99,999, else the
// label colour.
glm::vec4 gold_colour(std::uint32_t amount);
inline constexpr glm::vec4 LABEL{1.0f, 0.8627451f, 0.5882353f, 1.0f};

// "Interface\{name}.jpg" for each name; a picture that does not load stays absent.
std::vector<gfx::Pic> load_pics(Ctx& ctx, std::span<const std::string_view> names);

// The two halves of the window background and the divider line.
struct FramePics {
    gfx::Pic top;
    gfx::Pic bottom;
    gfx::Pic line;

    static FramePics load(Ctx& ctx);
    void render(gfx::Frame& frame, bool with_divider, float x, float y) const;
};

// The worn highlight: a worn slot and its tint code.
struct WornHighlight {
    std::uint8_t slot = 0;
    std::uint8_t code = 0;
};

// What the interface hands the window each frame.
struct RenderOptions {
    float window_x = 450.0f;
    std::uint8_t class_byte = 0;
    bool hide_close = false;  // while a trade is open
    bool repair_mode = false;
    std::uint16_t level = 0;
    std::optional<WornHighlight> worn_highlight;
    std::optional<grid::Held> carried;
    float mx = 0.0f;
    float my = 0.0f;
};

struct InventoryWindow {
    // Empty-slot pictures in the order of `SLOT_PICTURES`.
    std::array<gfx::Pic, 11> slots{};
    grid::CellPics cells;
    gfx::Pic money;
    gfx::Pic close;
    gfx::Pic repair;
    gfx::Pic repair_on;
    gfx::Pic shop;

    static constexpr std::array<std::string_view, 11> SLOT_PICTURES{
        "Item_Cap",      "Item_Upper", "Item_Lower", "Item_Weapon01", "Item_Gloves",  "Item_Boots",
        "Item_NeckLace", "Item_Ring",  "Item_Wing",  "Item_Fairy",    "Item_Weapon02"};

    static InventoryWindow load(Ctx& ctx);
    // The empty-slot picture a worn-slot row names; absent for a name not in the list.
    const gfx::Pic& slot_picture(std::string_view name) const;

    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const FramePics& back,
                const Belongings& belongings, const items::ItemTable& table,
                const RenderOptions& options) const;
    static void render_items(item3d::SlotRenderer& renderer, gfx::Frame& frame,
                             const Belongings& belongings, const items::ItemTable& table,
                             float window_x);
    static void render_cells(const grid::CellPics& pics, gfx::Frame& frame, std::uint8_t columns,
                             std::span<const std::uint8_t> covered,
                             std::span<const std::uint8_t> tint, float x, float y) {
        grid::paint_cells(frame, pics, columns, covered, tint, x, y);
    }
    static std::optional<grid::Hovered> hovered(const Belongings& belongings,
                                                const items::ItemTable& table, float window_x,
                                                float mx, float my);
};

}  // namespace vorn_3d::ui::interface::inventory
