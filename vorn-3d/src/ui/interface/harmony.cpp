#include "ui/interface/harmony.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"
#include "ui/interface/fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::ui::interface::harmony {

namespace {

constexpr std::array<std::size_t, 3> HOUSE_NAMES{2063, 2061, 2062};
constexpr glm::vec4 ORANGE{1.0f, 176.0f / 255.0f, 73.0f / 255.0f, 1.0f};
constexpr glm::vec4 RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 GREEN{145.0f / 255.0f, 1.0f, 97.0f / 255.0f, 1.0f};
constexpr glm::vec4 CLEAR{0.0f, 0.0f, 0.0f, 0.0f};

std::uint8_t harmony_byte(const vorn_client::items::Item& item) {
    return item.wire[6];
}

const grid::Record* lowest_cell(const std::vector<grid::Record>& items) {
    const auto it = std::min_element(
        items.begin(), items.end(),
        [](const grid::Record& a, const grid::Record& b) { return a.slot < b.slot; });
    return it == items.end() ? nullptr : &*it;
}

// The harmony box's own measure of an item: a zero width or a missing record is 1 × 1, a
// height below 2 counts as 1, and a zero height makes the width 1 too.
grid::Size box_size(const items::ItemTable& table, const vorn_client::items::Item& item) {
    const auto rec = table.record(items::ItemTable::code_of(item.group, item.index));
    if (rec.size() < items::ItemTable::record_length || rec[36] == 0)
        return {1, 1};
    const std::uint8_t h = rec[37] < 2 ? 1 : rec[37];
    const std::uint8_t w = rec[37] == 0 ? 1 : rec[36];
    return {w, h};
}

}  // namespace

bool set_item(const vorn_client::items::Item& item) {
    return ((static_cast<int>(item.wire[4]) - 1) & 2) == 0;
}

bool house_takes(std::uint8_t house, const vorn_client::items::Item& item) {
    switch (house) {
        case 0:
            return item.group == 14 && item.index == 41;
        case 1:
            return harmony_byte(item) < 16 || item.group > 11;
        default:
            return harmony_byte(item) > 15 && item.group <= 11;
    }
}

std::string Harmony::house_name(const texts::Texts& texts) const {
    return std::string(game_text(texts, HOUSE_NAMES[std::min<std::uint8_t>(house, 2)]));
}

std::string Harmony::status_text(const texts::Texts& texts) const {
    if (message)
        return *message;
    switch (state) {
        case 0:
            return fill::first(game_text(texts, 2075), house_name(texts));
        case 1:
            return std::string(game_text(texts, 2089));
        case 2:
            return fill::first(game_text(texts, 2091), game_text(texts, 2083));
        case 3:
            return fill::first(game_text(texts, 2090), game_text(texts, 2083));
        case 4:
            return std::string(game_text(texts, 2218));
        default:
            return std::string(game_text(texts, 2092));
    }
}

void Harmony::change_state(std::uint8_t to, float clock) {
    if (to == state)
        return;
    state = to;
    since = clock;
    message.reset();
}

bool Harmony::accepts(const vorn_client::items::Item& item, float clock) {
    if (busy || set_item(item))
        return false;
    if (!items.empty()) {
        change_state(State::FULL, clock);
        return false;
    }
    if (!house_takes(house, item)) {
        change_state(static_cast<std::uint8_t>(State::REFUSED_0 + std::min<std::uint8_t>(house, 2)),
                     clock);
        return false;
    }
    state = State::NORMAL;
    since = 0.0f;
    message.reset();
    return true;
}

ButtonPress Harmony::press_button(const texts::Texts& texts, float clock) {
    if (busy)
        return {};
    std::uint8_t next = State::NORMAL;
    if (items.empty()) {
        next = State::EMPTY;
    } else {
        const auto refused = std::find_if(items.begin(), items.end(), [&](const grid::Record& r) {
            return !house_takes(house, r.item);
        });
        if (refused == items.end()) {
            busy = true;
            return {ButtonPress::Kind::Mix, static_cast<std::uint8_t>(33 + house), {}};
        }
        next = static_cast<std::uint8_t>(State::REFUSED_0 + std::min<std::uint8_t>(house, 2));
    }
    change_state(next, clock);
    return {ButtonPress::Kind::Text, 0, status_text(texts)};
}

void Harmony::update(float clock) {
    if (const grid::Record* first = lowest_cell(items)) {
        const auto& it = first->item;
        shown_rate = (it.group == 13 && it.index == 37) ? normal_rate
                     : (it.wire[3] & 0x3F) != 0         ? excellent_rate
                                                        : normal_rate;
        if (state == State::EMPTY) {
            state = State::NORMAL;
            since = 0.0f;
            message.reset();
        }
        if (succeeded)
            return;
    } else {
        succeeded = false;
    }
    if (state != State::EMPTY && clock - since > REVERT_MS) {
        state = items.empty() ? State::EMPTY : State::NORMAL;
        since = 0.0f;
        message.reset();
    }
}

std::vector<Message> Harmony::mixed(std::uint8_t answer, const texts::Texts& texts) {
    if (answer == 2)
        return {};
    if (answer == 0)
        return {{fill::first(game_text(texts, house == 0 ? 2112 : 2105), house_name(texts)), 2}};
    auto text = fill::first(game_text(texts, house == 0 ? 2113 : 2106), house_name(texts));
    succeeded = true;
    message = text;
    return {{std::move(text), 1}, {std::string(game_text(texts, 2107)), 1}};
}

ItemAction press(Harmony& state, carry::Carried& carried, const items::ItemTable& table, float x,
                 float y, float clock) {
    if (!(260.0f <= x && x < 450.0f && 0.0f <= y && y < 433.0f))
        return action::pack(action::NOT_ON);
    if (carried.source == carry::Source::INVENTORY) {
        const grid::Size s = box_size(table, carried.item);
        const auto [column, row] = grid::drop_at(x, y, 275.0f, 112.0f, s);
        if (column >= 0 && row >= 0 && column + s.w < 9 && row + s.h < 5 &&
            !state.accepts(carried.item, clock))
            return action::pack(action::NONE);
    }
    if (carried.carrying() && state.busy)
        return action::pack(action::NONE);
    return carry::box_action(
        carry::grid_press(BOX, state.items, carry::Source::KILN, carried, table, x, y),
        action::KILN_PUT, action::KILN_SHIFT);
}

HarmonyWindow HarmonyWindow::load(Ctx& ctx) {
    HarmonyWindow w;
    w.button = gfx::Pic::load(ctx, "Interface\\win_button.tga");
    return w;
}

void HarmonyWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                           const inventory::FramePics& back, const grid::CellPics& cells,
                           const Harmony& s, bool pressed, float mx, float my,
                           const items::ItemTable& table,
                           const std::optional<grid::Held>& carried) const {
    layout_view(frame);
    back.render(frame, false, 260.0f, 0.0f);
    const std::string name = s.house_name(texts);
    draw::text(writer, frame, fill::first(game_text(texts, 2065), name), WHITE, CLEAR, 275.0f,
               12.0f);
    if (!s.busy) {
        draw::text(writer, frame, fill::first(game_text(texts, 2078), name), ORANGE, CLEAR, 275.0f,
                   62.0f);
        std::string second;
        if (s.house == 2) {
            std::uint64_t cost = 0;
            const grid::Record* gear = nullptr;
            for (const grid::Record& r : s.items)
                if (r.item.group <= 11 && harmony_byte(r.item) > 15 &&
                    (gear == nullptr || r.slot < gear->slot))
                    gear = &r;
            if (gear != nullptr)
                cost = options.restore_cost(gear->item);
            second = draw::format(game_text(texts, 2094), std::span(&cost, 1));
        } else {
            const std::uint64_t rate = s.house == 0 ? s.normal_rate : s.shown_rate;
            second = draw::format(
                fill::first(fill::first(game_text(texts, 2080), name), game_text(texts, 2093)),
                std::span(&rate, 1));
        }
        draw::text(writer, frame, second, ORANGE, CLEAR, 275.0f, 77.0f);
        draw::text(writer, frame, s.status_text(texts), s.state == 1 ? RED : GREEN, CLEAR, 275.0f,
                   210.0f);

        std::vector<std::pair<std::string, glm::vec4>> help;
        const auto plain = [&](std::size_t n) {
            help.emplace_back(std::string(game_text(texts, n)), WHITE);
        };
        if (s.house == 0) {
            for (std::size_t n : {2071, 2095, 2096})
                plain(n);
        } else if (s.house == 1) {
            plain(2220);
            plain(2221);
            help.emplace_back(
                fill::first(fill::first(game_text(texts, 2084), name), game_text(texts, 2082)),
                WHITE);
            plain(2098);
            help.emplace_back(std::string(game_text(texts, 2222)), RED);
        } else {
            for (std::size_t n : {2102, 2103, 2104, 2088, 2100, 2101})
                plain(n);
        }
        for (std::size_t k = 0; k < help.size(); ++k)
            draw::text(writer, frame, help[k].first, help[k].second, CLEAR, 275.0f,
                       240.0f + 10.0f * static_cast<float>(k));
    }
    layout_view(frame);
    std::optional<grid::Held> held = carried;
    if (held)
        held->blocked = held->blocked || s.busy;
    BOX.render_cells(frame, cells, s.items, table, !carried.has_value(), held, mx, my);
    if (!s.busy) {
        const bool on = 327.0f <= mx && mx < 376.0f && 320.0f <= my && my < 336.0f;
        draw::label_button(frame, writer, button.tex, {327.0f, 320.0f, 49.0f, 16.0f}, name,
                           on && pressed ? draw::ButtonStyle::Pressed : draw::ButtonStyle::Normal,
                           mx, my);
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::harmony
