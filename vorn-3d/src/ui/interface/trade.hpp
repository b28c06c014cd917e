#pragma once
// The trade window: the partner's box and money above, the own box and money below, both
// sides' acceptance, the money entry and its message box, the confirmation question, and the
// question that asks whether to trade with a player who requested it. The session keeps the
// trade; `TradeBox` is the window's copy of it plus the window's own state.

#include "base/input.hpp"
#include "items/table.hpp"
#include "ui/draw.hpp"
#include "ui/interface/boxes.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/fill.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"

#include <vorn_client/trade.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d::ui::interface::trade {

inline constexpr grid::Grid THEIR_BOX{275.0f, 70.0f, 8, 4};
inline constexpr grid::Grid OWN_BOX{275.0f, 270.0f, 8, 4};
inline constexpr std::uint32_t LOCK_TICKS = 150;
inline constexpr std::uint32_t MOST_GOLD = 100'000'000;
inline constexpr std::size_t ENTRY_DIGITS = 9;
inline constexpr std::uint8_t QUESTION_LAYOUT = 2;

// The reply of a press: handled, handled with the click sound, not on this window.
enum class Reply : std::uint8_t { Handled = 0, Click = 1, NotOn = 2 };

struct TradeBox {
    std::optional<std::uint64_t> message;  // a text number shown in a message box
    std::string partner;
    std::vector<grid::Record> own_items;
    std::vector<grid::Record> their_items;
    std::optional<std::string> entry;  // the money entry's digits while it is open
    std::uint32_t own_gold = 0;
    std::uint32_t their_gold = 0;
    std::uint32_t lock = 0;  // the accept button does nothing until the world tick counts it down
    std::uint16_t their_level = 0;
    bool accepted = false;
    bool they_accepted = false;
    bool warned = false;
    bool asking = false;
    bool closing = false;

    // Copies the session's trade; gives (their box changed, their acceptance changed).
    std::pair<bool, bool> follow(const vorn_client::trade::Trade& trade);
    std::pair<ItemAction, Reply> press(carry::Carried& carried, const items::ItemTable& table,
                                       float mx, float my);
    // The money entry, each frame while it is open; `own_money` is the money carried.
    ItemAction type_gold(std::string_view typed, std::span<const input::Key> keys,
                         std::uint32_t own_money);
    // The confirmation question's texts (371 to 374), laid out by the question layout 2.
    static std::vector<std::string> question_lines(const texts::Texts& texts);
};

// Text 370 blinks with sin(0.005 t), t the interface clock in milliseconds: once in this many
// milliseconds.
inline constexpr double WARNING_BLINK_PERIOD_MS = 400.0 * 3.14159265358979323846;

struct TradeWindow {
    gfx::Pic money, money_pressed, accept_off, accept_on, money_box, close;

    static TradeWindow load(Ctx& ctx);
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const inventory::FramePics& back, const grid::CellPics& cells, const TradeBox& box,
                bool pressed, float mx, float my, float t, const items::ItemTable& table,
                const std::optional<grid::Held>& carried, std::string_view own_name) const;
    static void render_boxes(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                             boxes::Painter& painter, const TradeBox& box, float mx, float my);
};

// The question whether to trade with `name`, who asked for it.
void render_request(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                    boxes::Painter& painter, std::string_view name, float mx, float my);

}  // namespace vorn_3d::ui::interface::trade
