#pragma once
// The merchant's shop window beside the inventory: the goods on an 8 × 15 grid, the buy and
// sell buttons and, where the merchant repairs, the repair-mode and repair-all buttons with the
// repair total. A press buys a good, sells the carried item (valuable ones after a
// confirmation) or asks for repairs.

#include "items/table.hpp"
#include "ui/draw.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"
#include "ui/interface/notice.hpp"

#include <cstdint>
#include <vector>

namespace vorn_3d::ui::interface::shop {

inline constexpr grid::Grid GOODS{275.0f, 50.0f, 8, 15};

struct Shop {
    std::vector<grid::Record> goods;
    std::int32_t title_value = 0;
    bool repairs = false;
    bool buying = false;    // a buy waits for its answer
    bool asking = false;    // the sell confirmation is shown
    std::uint8_t mode = 0;  // the lit button: 0 buy, 1 sell, 2 repair
};

struct ShopWindow {
    gfx::Pic buy, buy_lit, sell, sell_lit, repair, repair_on, money;

    static ShopWindow load(Ctx& ctx);
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const inventory::FramePics& back, const grid::CellPics& cells, const Shop& shop,
                const items::ItemTable& table, float mx, float my, bool hover_on, bool repair_mode,
                std::uint32_t repair_total, bool repair_all) const;
};

// Whether a sellable item may be sold without the confirmation box.
bool sells_at_once(const vorn_client::items::Item& item);

// 254 not on the window, 255 handled; else buy (tag 4), sell (5) or repair all (18). A refused
// sale pushes text 668 onto the notices.
ItemAction press(Shop& shop, bool& repair_mode, carry::Carried& carried,
                 const items::ItemTable& table, notice::Notices& notices, const texts::Texts& texts,
                 float mx, float my);

}  // namespace vorn_3d::ui::interface::shop
