#pragma once
// The pet trainer's window: a dialog choosing between restoring the player's steed or raven and
// combining a new pet, the restore page with its prices, and the combining panel with its item
// box and recipes. `Trainer::press` turns a press into an interface code or an item action.

#include "items/table.hpp"
#include "tables/texts.hpp"
#include "ui/draw.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface::trainer {

// The interface codes a press answers with, beside the box moves.
inline constexpr std::uint8_t TAKEN = 29;      // handled, nothing to send
inline constexpr std::uint8_t PAGE = 30;       // argument: the page chosen
inline constexpr std::uint8_t RESTORE = 31;    // argument: 0 the steed, 1 the raven
inline constexpr std::uint8_t COMBINE = 32;    // argument: 13 a steed, 14 a raven
inline constexpr std::uint8_t CLOSE_ASK = 33;  // the close button
inline constexpr std::uint8_t PET_PUT = 13;
inline constexpr std::uint8_t PET_SHIFT = 15;

inline constexpr std::uint8_t STEED = 0;
inline constexpr std::uint8_t RAVEN = 1;

// The trainer's item box: 8 × 4 cells from (275, 110).
inline constexpr grid::Grid GRID{275.0f, 110.0f, 8, 4};

enum class Recipe : std::uint8_t { None, Steed, Raven };

// Which pet the box's items combine into.
Recipe recipe(std::span<const grid::Record> items);
// The combining rate shown: 0 without a recipe, else 60 plus the durability of every (14, 53).
std::uint32_t rate(std::span<const grid::Record> items);

struct RestorePrice {
    bool found = false;
    std::uint32_t price = 0;
    friend bool operator==(const RestorePrice&, const RestorePrice&) = default;
};

// The NPC window's state; the world scene rewrites all but the page every frame.
struct Trainer {
    std::vector<grid::Record> items;
    std::uint8_t raven_present = 0;
    std::uint8_t raven_level = 0;
    std::uint8_t steed_present = 0;
    std::uint8_t steed_level = 0;
    std::uint16_t answer = 0;  // came with the answer that opened the window; not read here
    std::uint8_t page = 0;     // 0 choice, 1 restore, 2 combine

    RestorePrice restore_price(std::uint8_t pet, const inventory::Belongings& belongings,
                               const items::ItemTable& table) const;
    ItemAction press(carry::Carried& carried, const inventory::Belongings& belongings,
                     const items::ItemTable& table, float mx, float my);
};

// The message-box textures the dialog frame is built of: "Message_box", "Message_box1" and
// "Message_box2".
struct BoxPieces {
    std::optional<gfx::TexId> band;
    std::optional<gfx::TexId> middle;
    std::optional<gfx::TexId> edge;
};

// The dialog box of pages 0 and 1, its first option band's top at `t`.
void render_frame(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                  const BoxPieces& box, float t);

struct TrainerWindow {
    gfx::Pic exit;
    gfx::Pic line;
    gfx::Pic mix;
    gfx::Pic mix_pressed;

    static TrainerWindow load(Ctx& ctx);

    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const BoxPieces& box,
                const inventory::FramePics& back, const inventory::InventoryWindow& inventory,
                const items::ItemTable& table, const Trainer& trainer, float mx, float my,
                bool left_held, const inventory::Belongings& belongings,
                const carry::Carried& carried, std::string_view player_name) const;
};

}  // namespace vorn_3d::ui::interface::trainer
