/*
 * Holds the state of a trade between two players, turns clicks and typed digits into actions, and
 * draws the window. follow copies the trade's current state into TradeBox, while press and
 * type_gold return a packed action and leave the offers and acceptance for follow to update. The
 * message, the question and the gold entry are modal: press tests them before anything else. A
 * lock other than 0, set when the player's own offer changes, blocks the accept button and tints
 * it red. TradeWindow only reads this state when drawing.
 */
#include "ui/interface/trade.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::ui::interface::trade {

namespace {

constexpr glm::vec4 TITLE{0.8627451f, 0.8627451f, 0.8627451f, 1.0f};
constexpr glm::vec4 TITLE_BACK{0.0784314f, 0.0784314f, 0.0784314f, 1.0f};
constexpr glm::vec4 TEXT_BACK{0.1568627f, 0.1568627f, 0.1568627f, 0.5f};
constexpr glm::vec4 NAME{0.8235294f, 0.9019608f, 1.0f, 1.0f};
constexpr glm::vec4 BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// The button positions serve both the hit tests in press and the drawing in render, so a moved
// button keeps its click area.
constexpr float BUTTON_Y = 390.0f;
constexpr float MONEY_X = 286.0f;
constexpr float ACCEPT_X = 357.0f;
constexpr float CLOSE_X = 397.0f;

bool on_button(float bx, float mx, float my) {
    // The far edges are excluded: the money button at 286 covers x from 286 up to, but not
    // including, 310.
    return bx <= mx && mx < bx + 24.0f && BUTTON_Y <= my && my < BUTTON_Y + 24.0f;
}

// Brings the trade's lists into the form the cell grids use, which follow can also compare as a
// whole.
std::vector<grid::Record> records_of(const vorn_client::items::WindowList& list) {
    std::vector<grid::Record> out;
    out.reserve(list.size());
    for (const auto& e : list)
        out.push_back({e.slot, e.item});
    return out;
}

}  // namespace

std::pair<bool, bool> TradeBox::follow(const vorn_client::trade::Trade& trade) {
    auto theirs = records_of(trade.theirs);
    // Both comparisons need the old values, so they must come before the assignments below. The
    // result tells whether the partner's items changed and whether the partner's acceptance
    // flipped.
    const bool box_changed = theirs != their_items;
    const bool before = they_accepted;
    partner = trade.partner;
    their_level = trade.partner_level;
    own_items = records_of(trade.ours);
    their_items = std::move(theirs);
    own_gold = trade.our_money;
    their_gold = trade.their_money;
    accepted = trade.our_ok;
    they_accepted = trade.their_ok;
    return {box_changed, they_accepted != before};
}

std::pair<ItemAction, Reply> TradeBox::press(carry::Carried& carried, const items::ItemTable& table,
                                             float mx, float my) {
    const ItemAction none = action::pack(action::NONE);
    // While a message is up every press is consumed; only its button closes it, and nothing
    // beneath it can react.
    if (message) {
        if (284.0f <= mx && mx <= 354.0f && 98.0f <= my && my <= 119.0f) {
            message.reset();
            return {none, Reply::Click};
        }
        return {none, Reply::Handled};
    }
    if (asking) {
        if (190.0f <= my && my <= 211.0f) {
            if (234.0f <= mx && mx <= 304.0f) {
                // Answering yes sends the confirmation that the accept button held back. Answering
                // no only closes the question and leaves warned set, so the next attempt to accept
                // asks again.
                warned = true;
                asking = false;
                return {action::pack(action::TRADE_CONFIRM, accepted ? 0 : 1), Reply::Click};
            }
            if (333.0f <= mx && mx <= 403.0f) {
                asking = false;
                return {none, Reply::Click};
            }
        }
        return {none, Reply::Handled};
    }
    if (entry)
        return {none, Reply::Handled};
    if (on_button(MONEY_X, mx, my)) {
        entry.emplace();
        return {none, Reply::Click};
    }
    // A press on the accept button while locked or carrying an item falls through to the window
    // test below and is consumed without effect.
    if (on_button(ACCEPT_X, mx, my) && lock == 0 && !carried.carrying()) {
        // The first acceptance goes out at once and sets warned; accepting again after that opens
        // the question first. Withdrawing an acceptance never asks. The action carries 1 to accept
        // and 0 to withdraw.
        if (warned && !accepted) {
            asking = true;
            return {none, Reply::Click};
        }
        warned = true;
        return {action::pack(action::TRADE_CONFIRM, accepted ? 0 : 1), Reply::Click};
    }
    if (on_button(CLOSE_X, mx, my)) {
        // closing keeps a second press from sending the close action again, and a carried item has
        // to be put down first. Both cases still answer with a click.
        if (carried.carrying() || closing)
            return {none, Reply::Click};
        warned = false;
        closing = true;
        return {action::pack(action::CLOSE, 5), Reply::Click};
    }
    // A press outside the window is reported as not on it, whereas one on an empty part of the
    // window counts as handled.
    if (!(260.0f <= mx && mx < 450.0f && 0.0f <= my && my < 433.0f))
        return {none, Reply::NotOn};
    if (275.0f <= mx && mx < 435.0f && 270.0f <= my && my < 350.0f) {
        // Read before grid_press, which may change what is carried; comparing the two states below
        // shows whether this press picked an item up.
        const bool held_before = carried.carrying();
        const auto r =
            carry::grid_press(OWN_BOX, own_items, carry::Source::TRADE, carried, table, mx, my);
        if (r.kind == 0) {
            if (!accepted)
                lock = LOCK_TICKS;
            return {action::pack(action::TRADE_PUT, r.from, r.to), Reply::Handled};
        }
        // Picking up an item after accepting withdraws the acceptance. Without an acceptance it
        // starts the lock instead, as putting an item in does.
        if (r.kind == 2 && !held_before && carried.carrying()) {
            if (accepted)
                return {action::pack(action::TRADE_CONFIRM, 0), Reply::Handled};
            lock = LOCK_TICKS;
        }
        return {none, Reply::Handled};
    }
    return {none, Reply::Handled};
}

ItemAction TradeBox::type_gold(std::string_view typed, std::span<const input::Key> keys,
                               std::uint32_t own_money) {
    const ItemAction none = action::pack(action::NONE);
    if (!entry)
        return none;
    // Characters other than digits, and digits beyond ENTRY_DIGITS, are dropped silently. Digits
    // are taken before the keys, so those arriving in the same call as Enter still count.
    for (char c : typed)
        if (c >= '0' && c <= '9' && entry->size() < ENTRY_DIGITS)
            *entry += c;
    const auto has = [&](input::Key::Kind k) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const input::Key& key) { return key.kind == k; });
    };
    // One call removes at most one digit, however many Backspace keys it holds.
    if (has(input::Key::Kind::Backspace) && !entry->empty())
        entry->pop_back();
    // Escape is tested before Enter, so when both arrive together the entry is cancelled.
    if (has(input::Key::Kind::Escape)) {
        entry.reset();
        return none;
    }
    if (!has(input::Key::Kind::Enter))
        return none;
    std::uint64_t amount = 0;  // at most nine digits
    for (char c : *entry)
        amount = amount * 10 + static_cast<std::uint64_t>(c - '0');
    // The entry closes before the checks, so a refused amount leaves just the message on screen.
    // Enter on an empty entry gives an amount of 0, which passes both checks and is sent.
    entry.reset();
    // Summed in 64 bits: a wrapped sum must not refuse an amount the player can pay.
    const std::uint64_t available = std::uint64_t{own_gold} + own_money;
    // The fixed limit is tested first, so an amount that breaks both rules shows message 424. The
    // gold already offered counts as available: with 500 offered and 300 left, 700 is accepted.
    if (amount > MOST_GOLD) {
        message = 424;
        return none;
    }
    if (amount > available) {
        message = 423;
        return none;
    }
    // Only replacing an earlier offer starts the lock; a first offer of gold does not.
    if (own_gold != 0)
        lock = LOCK_TICKS;
    return action::pack(action::TRADE_MONEY, 0, 0, false, static_cast<std::uint32_t>(amount));
}

std::vector<std::string> TradeBox::question_lines(const texts::Texts& texts) {
    std::vector<std::string> lines;
    for (std::size_t n = 371; n <= 374; ++n)
        lines.emplace_back(game_text(texts, n));
    return lines;
}

TradeWindow TradeWindow::load(Ctx& ctx) {
    // The names, the loaded pictures and the braces below are matched purely by position, so a
    // picture must be added at the same place in all of them.
    const std::array<std::string_view, 6> names{"Money_01",     "Money_02",   "accept_box01",
                                                "accept_box02", "Item_Money", "exit_01"};
    const auto p = inventory::load_pics(ctx, names);
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}

void TradeWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                         const inventory::FramePics& back, const grid::CellPics& cells,
                         const TradeBox& box, bool pressed, float mx, float my, float t,
                         const items::ItemTable& table, const std::optional<grid::Held>& carried,
                         std::string_view own_name) const {
    layout_view(frame);
    back.render(frame, true, 260.0f, 0.0f);
    // Hovering over items is off while one is carried. The carried item is passed only to the
    // player's own grid, as press accepts items only there.
    const bool hover = !carried.has_value();
    THEIR_BOX.render_cells(frame, cells, box.their_items, table, hover, std::nullopt, mx, my);
    OWN_BOX.render_cells(frame, cells, box.own_items, table, hover, carried, mx, my);

    draw::centred_text(writer, frame, game_text(texts, 226), TITLE, TITLE_BACK, true, 295.0f, 12.0f,
                       120.0f);
    inventory::pic_at(frame, box.they_accepted ? accept_on : accept_off, 400.0f, 185.0f, 24.0f,
                      24.0f, 0.75f, 0.75f);

    const bool on_money = on_button(MONEY_X, mx, my);
    inventory::pic_at(frame, on_money && pressed ? money_pressed : money, MONEY_X, BUTTON_Y, 24.0f,
                      24.0f, 0.75f, 0.75f);
    if (on_money)
        draw::text(writer, frame, game_text(texts, 227), WHITE, BLACK, MONEY_X, 377.0f);
    inventory::pic_at(frame, box.accepted ? accept_on : accept_off, ACCEPT_X, BUTTON_Y, 24.0f,
                      24.0f, 0.75f, 0.75f,
                      box.lock != 0 ? glm::vec4{1.0f, 0.0f, 0.0f, 1.0f} : WHITE);
    if (on_button(ACCEPT_X, mx, my))
        draw::text(writer, frame, game_text(texts, 228), WHITE, BLACK, ACCEPT_X, 377.0f);
    inventory::pic_at(frame, close, CLOSE_X, BUTTON_Y, 24.0f, 24.0f, 0.75f, 0.75f);
    if (on_button(CLOSE_X, mx, my))
        draw::text(writer, frame, game_text(texts, 229), WHITE, BLACK, CLOSE_X, 377.0f);

    // The same row is drawn twice: the partner's gold at the top and the player's own at the
    // bottom.
    for (const auto& [y, gold] : {std::pair{160.0f, box.their_gold}, {360.0f, box.own_gold}}) {
        inventory::pic_at(frame, money_box, 310.0f, y, 113.0f, 18.0f, 0.8828125f, 0.5625f);
        draw::bold_text(writer, frame, game_text(texts, 224), inventory::LABEL, TEXT_BACK, 280.0f,
                        y + 2.0f);
        draw::bold_text(writer, frame, inventory::gold_text(gold), inventory::gold_colour(gold),
                        TEXT_BACK, 320.0f, y + 2.0f);
    }
    draw::big_text(writer, frame, box.partner, NAME, TEXT_BACK, 280.0f, 45.0f);

    const std::uint16_t l = box.their_level;
    // The partner's level is rounded down to a band, which picks the colour and the number shown:
    // level 250 shows 200. Everything below 50 shows 10, even a level of 3.
    const auto [band, colour] = l >= 300   ? std::pair{300u, glm::vec4{1.0f, 0.6f, 1.0f, 1.0f}}
                                : l >= 200 ? std::pair{200u, NAME}
                                : l >= 100
                                    ? std::pair{100u, glm::vec4{0.0f, 0.7882353f, 0.0941176f, 1.0f}}
                                : l >= 50 ? std::pair{50u, glm::vec4{1.0f, 0.5882353f, 0.0f, 1.0f}}
                                          : std::pair{10u, glm::vec4{1.0f, 0.0f, 0.0f, 1.0f}};
    draw::bold_text(writer, frame, game_text(texts, 368), colour, TEXT_BACK, 400.0f, 45.0f);
    // The format takes a span of 64-bit numbers, so the band is widened into a named variable that
    // outlives the call.
    const std::uint64_t b = band;
    draw::bold_text(writer, frame, draw::format(game_text(texts, 369), std::span(&b, 1)), colour,
                    TEXT_BACK, 400.0f, 55.0f);
    draw::bold_text(writer, frame, own_name, NAME, TEXT_BACK, 280.0f, 250.0f);

    // The warning text pulses. The sine moves the value between 75 and 475, and the cap at 255
    // keeps it solid for over half of each cycle; at its lowest, alpha is 75 / 255, about 0.29, so
    // it never vanishes.
    const float swing = std::min(std::sin(0.005f * t) * 200.0f + 275.0f, 255.0f);
    const float a = std::max(std::trunc(swing), 0.0f) / 255.0f;
    draw::bold_text(writer, frame, game_text(texts, 370), {0.8235294f, 0.0f, 0.0f, a}, TEXT_BACK,
                    280.0f, 185.0f);
    draw::bold_text(writer, frame, game_text(texts, 365), inventory::LABEL, TEXT_BACK, 305.0f,
                    185.0f);
    draw::bold_text(writer, frame, game_text(texts, 366), inventory::LABEL, TEXT_BACK, 280.0f,
                    200.0f);
    draw::bold_text(writer, frame, game_text(texts, 367), inventory::LABEL, TEXT_BACK, 280.0f,
                    215.0f);
    layout_view(frame);
}

void TradeWindow::render_boxes(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                               boxes::Painter& painter, const TradeBox& box, float mx, float my) {
    // press and type_gold let only one of these three be open at a time, so the boxes do not cover
    // each other.
    if (box.message) {
        const boxes::BoxLine line{std::string(game_text(texts, *box.message)), 75.0f, false};
        painter.small_box(frame, writer, std::span(&line, 1), 1, 1, mx, my);
    }
    if (box.entry) {
        const boxes::BoxLine line{std::string(game_text(texts, 1267)), 75.0f, false};
        painter.small_box(frame, writer, std::span(&line, 1), 1, 0, mx, my);
        // The typed digits are drawn after the box, so that they lie on top of it.
        draw::text(writer, frame, *box.entry, WHITE, {0.0f, 0.0f, 0.0f, 0.0f}, 278.0f, 98.0f);
    }
    if (box.asking) {
        const auto lines = TradeBox::question_lines(texts);
        painter.question_box(frame, writer, lines, QUESTION_LAYOUT, 3, 90.0f, mx, my);
    }
}

void render_request(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                    boxes::Painter& painter, std::string_view name, float mx, float my) {
    const std::array<boxes::BoxLine, 2> lines{
        boxes::BoxLine{fill::first(game_text(texts, 418), name), 64.0f, true},
        boxes::BoxLine{std::string(game_text(texts, 419)), 86.0f, false}};
    painter.small_box(frame, writer, lines, 2, 2, mx, my);
}

}  // namespace vorn_3d::ui::interface::trade
