#pragma once
// The vault window: the player's storage at the vault NPC, a 190 × 433 panel left of the
// inventory with an 8 × 15 item grid, the stored money, the vault's charge and three buttons.
// Items move in and out by carrying them; `press` turns a press on the grid into an item action.

#include "items/table.hpp"
#include "tables/texts.hpp"
#include "ui/draw.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn_3d::ui::interface::warehouse {

inline constexpr std::uint8_t STORE = 6;
inline constexpr std::uint8_t SHIFT = 8;

// The vault's item grid: 8 × 15 cells from (275, 50).
inline constexpr grid::Grid GRID{275.0f, 50.0f, 8, 15};

// The vault window's state while it is the open NPC window.
struct Vault {
    std::vector<grid::Record> items;
    std::uint32_t money = 0;
    std::uint16_t answer = 0;  // came with the answer that opened the window; not read here
    std::uint8_t lock = 0;     // 0 when the window opens; nothing sets it yet
};

// What keeping items costs at `level`: level² × 0.04 (as a float constant) plus 2 × level for
// a locked vault, at least 1, then cut to tens from 100 and to hundreds from 1,000.
std::uint32_t charge(std::uint16_t level, std::uint8_t lock);

// A left press while the vault is open: NOT_ON outside the panel, NONE when nothing is to be
// sent, else a store (from the inventory) or a shift (within the vault).
ItemAction press(const Vault& vault, carry::Carried& carried, const items::ItemTable& table,
                 float mx, float my);

struct VaultWindow {
    // Item_Money, Money_01, Money_02, lock_01, lock_02, lock_03, lock_04.
    static constexpr std::array<std::string_view, 7> NAMES{
        "Item_Money", "Money_01", "Money_02", "lock_01", "lock_02", "lock_03", "lock_04"};
    std::array<gfx::Pic, 7> pics{};

    static VaultWindow load(Ctx& ctx);

    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const inventory::FramePics& back, const inventory::InventoryWindow& inventory,
                const items::ItemTable& table, const Vault& vault, bool left_held, float mx,
                float my, const carry::Carried& carried, std::uint16_t level) const;
};

}  // namespace vorn_3d::ui::interface::warehouse
