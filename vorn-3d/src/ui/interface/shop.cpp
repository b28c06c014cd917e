#include "ui/interface/shop.hpp"

#include "assets/ctx.hpp"
#include "items/value.hpp"
#include "tables/texts.hpp"

#include <algorithm>
#include <array>

namespace vorn_3d::ui::interface::shop {

namespace {

constexpr glm::vec4 TITLE{0.8627451f, 0.8627451f, 0.8627451f, 1.0f};
constexpr glm::vec4 TITLE_BACK{0.0784314f, 0.0784314f, 0.0784314f, 1.0f};
constexpr glm::vec4 MONEY_BACK{0.1568627f, 0.1568627f, 0.1568627f, 1.0f};
constexpr glm::vec4 REPAIR_TINT{0.5f, 0.7f, 1.0f, 1.0f};

constexpr std::uint16_t code_of(unsigned group, unsigned index) {
    return static_cast<std::uint16_t>(group * 512 + index);
}

// Items a merchant always asks about before buying them back.
bool always_asks(std::uint16_t code) {
    static constexpr std::array<std::uint16_t, 30> singles{
        code_of(13, 3),  code_of(13, 4),  code_of(13, 5),  code_of(14, 13), code_of(14, 14),
        code_of(14, 16), code_of(14, 22), code_of(14, 31), code_of(12, 15), code_of(12, 30),
        code_of(12, 31), code_of(13, 30), code_of(0, 19),  code_of(2, 13),  code_of(4, 18),
        code_of(5, 10),  code_of(13, 14), code_of(13, 15), code_of(13, 19), code_of(13, 31),
        code_of(13, 34), code_of(13, 35), code_of(13, 36), code_of(13, 37), code_of(13, 52),
        code_of(13, 53), code_of(14, 41), code_of(14, 42), code_of(14, 43), code_of(14, 44)};
    return std::find(singles.begin(), singles.end(), code) != singles.end() ||
           (code >= code_of(12, 0) && code <= code_of(12, 6)) ||
           (code >= code_of(12, 36) && code <= code_of(12, 40));
}

bool in_button(float bx, float mx, float my) {
    return bx <= mx && mx < bx + 24.0f && 365.0f <= my && my < 389.0f;
}

}  // namespace

bool sells_at_once(const vorn_client::items::Item& item) {
    const auto set = item.wire[4] & 3;
    return !always_asks(item.code()) && set != 1 && set != 2 &&
           (item.group >= 12 || item.level <= 6) && (item.wire[3] & 0x3F) == 0;
}

ShopWindow ShopWindow::load(Ctx& ctx) {
    const std::array<std::string_view, 7> names{"buy_01",    "buy_02",    "sell_01",   "sell_02",
                                                "repair_01", "repair_02", "Item_Money"};
    const auto p = inventory::load_pics(ctx, names);
    return {p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
}

ItemAction press(Shop& shop, bool& repair_mode, carry::Carried& carried,
                 const items::ItemTable& table, notice::Notices& notices, const texts::Texts& texts,
                 float mx, float my) {
    const auto handled = action::pack(action::NONE);
    const auto not_on = action::pack(action::NOT_ON);
    if (shop.asking) {
        const bool row = 190.0f <= my && my <= 211.0f;
        if (!carried.carrying()) {
            shop.asking = false;
            return handled;
        }
        if (row && 234.0f <= mx && mx <= 304.0f) {
            shop.asking = false;
            const auto slot = carried.slot;
            carried.drop();
            return action::pack(action::SELL, slot);
        }
        if (row && 333.0f <= mx && mx <= 403.0f) {
            shop.asking = false;
            carried.drop();
        }
        return handled;
    }
    if (shop.repairs && 365.0f <= my && my < 389.0f) {
        if (285.0f <= mx && mx < 309.0f) {
            if (shop.mode != 0) {
                shop.mode = 0;
                repair_mode = false;
            } else {
                shop.mode = 2;
                repair_mode = true;
            }
            return handled;
        }
        if (345.0f <= mx && mx < 369.0f) {
            repair_mode = !repair_mode;
            shop.mode = repair_mode ? 2 : 0;
            return handled;
        }
        if (375.0f <= mx && mx < 399.0f)
            return action::pack(action::REPAIR);
    }
    if (!carried.carrying()) {
        if (shop.buying || repair_mode)
            return not_on;
        const auto h = GOODS.hovered(shop.goods, table, mx, my);
        if (!h)
            return not_on;
        shop.buying = true;
        return action::pack(action::BUY, h->slot);
    }
    const bool sell_area = 275.0f <= mx && mx < 455.0f && 50.0f <= my && my < 370.0f;
    if (!sell_area) {
        const bool window = 260.0f <= mx && mx < 450.0f && 0.0f <= my && my < 433.0f;
        return window ? handled : not_on;
    }
    if (!items::value::sellable(carried.item)) {
        notices.push(std::string(game_text(texts, 668)), 1);
        return handled;
    }
    if (!sells_at_once(carried.item)) {
        shop.asking = true;
        return handled;
    }
    const auto slot = carried.slot;
    carried.drop();
    return action::pack(action::SELL, slot);
}

void ShopWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                        const inventory::FramePics& back, const grid::CellPics& cells,
                        const Shop& shop, const items::ItemTable& table, float mx, float my,
                        bool hover_on, bool repair_mode, std::uint32_t repair_total,
                        bool repair_all) const {
    layout_view(frame);
    back.render(frame, false, 260.0f, 0.0f);
    GOODS.render_cells(frame, cells, shop.goods, table, hover_on, std::nullopt, mx, my);

    draw::centred_text(writer, frame, game_text(texts, 230), TITLE, TITLE_BACK, true, 295.0f, 8.0f,
                       120.0f);
    const std::uint64_t value = static_cast<std::uint64_t>(std::max(shop.title_value, 0));
    draw::centred_text(writer, frame, draw::format(game_text(texts, 1623), std::span(&value, 1)),
                       TITLE, TITLE_BACK, true, 295.0f, 20.0f, 120.0f);

    inventory::pic_at(frame, shop.mode == 0 ? buy_lit : buy, 285.0f, 365.0f, 24.0f, 24.0f, 0.75f,
                      0.75f);
    inventory::pic_at(frame, shop.mode == 1 ? sell_lit : sell, 315.0f, 365.0f, 24.0f, 24.0f, 0.75f,
                      0.75f);
    if (in_button(285.0f, mx, my))
        draw::tip_text(writer, frame, game_text(texts, 231), 285.0f, 353.0f);
    else if (in_button(315.0f, mx, my))
        draw::tip_text(writer, frame, game_text(texts, 232), 315.0f, 353.0f);

    if (!shop.repairs)
        return;
    inventory::pic_at(frame, repair_mode ? repair_on : repair, 345.0f, 365.0f, 24.0f, 24.0f, 0.75f,
                      0.75f);
    inventory::pic_at(frame, repair, 375.0f, 365.0f, 24.0f, 24.0f, 0.75f, 0.75f, REPAIR_TINT);
    if (in_button(375.0f, mx, my) && repair_all)
        inventory::pic_at(frame, repair_on, 375.0f, 365.0f, 24.0f, 24.0f, 0.75f, 0.75f,
                          REPAIR_TINT);
    if (in_button(345.0f, mx, my))
        draw::tip_text(writer, frame, game_text(texts, 233), 345.0f, 353.0f);
    else if (in_button(375.0f, mx, my))
        draw::tip_text(writer, frame, game_text(texts, 237), 375.0f, 353.0f);
    inventory::pic_at(frame, money, 315.0f, 395.0f, 113.0f, 18.0f, 0.8828125f, 0.5625f);
    draw::text(writer, frame, game_text(texts, 239), inventory::LABEL, MONEY_BACK, 280.0f, 398.0f);
    draw::text(writer, frame, inventory::gold_text(repair_total),
               inventory::gold_colour(repair_total), MONEY_BACK, 325.0f, 398.0f);
}

}  // namespace vorn_3d::ui::interface::shop
