/*
 * Draws the character window from the stats and derived pairs it is handed, changing neither. The
 * back picture and the row boxes go down first, then the texts over them, then the plus buttons
 * and the close button with its tip. Positions are in layout units, and x is offset from the
 * window's left edge `wx`, so the window moves as a whole when `wx` changes.
 */
#include "ui/interface/character_window.hpp"

#include "tables/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn_3d::ui::interface::character_window {

namespace {

constexpr glm::vec4 VALUE{0.9019608f, 0.9019608f, 0.9019608f, 1.0f};
constexpr glm::vec4 LINE_BACK{0.0f, 0.0f, 0.0f, 0.5f};
constexpr glm::vec4 NONE{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Tier 3 looks the number up in a table, since its texts do not follow class order (class 0 is
// 1669, class 1 is 1668), and classes past 4 use the last entry. Tier 2 has its own texts just for
// classes 0 to 2, so class 1 gives 26 while class 3 falls through to 23, the same as in tier 1.
std::size_t class_text(std::uint8_t class_, std::uint8_t tier) {
    static constexpr std::array<std::size_t, 5> third{1669, 1668, 1670, 1671, 1672};
    if (tier == 3)
        return third[std::min<std::uint8_t>(class_, 4)];
    if (tier == 2 && class_ <= 2)
        return 25u + class_;
    return 20u + class_;
}

CharacterWindow CharacterWindow::load(Ctx& ctx) {
    const std::array<std::string_view, 4> names{"exit_01", "Level_box", "level_01", "level_02"};
    // The pictures are passed on by position, so the order of the names has to match the order of
    // the struct's four fields.
    const auto p = inventory::load_pics(ctx, names);
    return {p[0], p[1], p[2], p[3]};
}

void CharacterWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                             const inventory::FramePics& back, bool pressed, const Stats& s,
                             std::string_view own_name, float wx, float mx, float my, float t,
                             const Derived& d) const {
    layout_view(frame);
    back.render(frame, false, wx, 0.0f);
    draw::centred_text(writer, frame, own_name, WHITE, {0.0784314f, 0.0784314f, 0.0784314f, 1.0f},
                       true, wx + 35.0f, 12.0f, 120.0f);
    // The clamp at 1 keeps the line opaque for half of each period, while the sine is positive. In
    // the other half it dips: at t = 1571 the sine is about -1 and the alpha about 0.
    const float a = std::min(std::max(std::sin(-0.001f * t) + 1.0f, 0.0f), 1.0f);
    draw::centred_text(writer, frame,
                       fmt::format("({})", game_text(texts, class_text(s.class_, s.tier))),
                       {1.0f, 1.0f, 1.0f, a}, NONE, false, wx + 22.0f, 22.0f, 150.0f);

    const bool lord = s.class_ == 4;
    std::vector<float> rows{56.0f, 116.0f, 176.0f, 236.0f, 296.0f};
    if (lord)
        rows.push_back(356.0f);
    for (float y : rows)
        inventory::pic_at(frame, level_box, wx + 13.0f, y, 75.0f, 21.0f, 0.5859375f, 0.65625f);

    const auto filled = [&](std::size_t n, std::initializer_list<std::uint64_t> values) {
        const std::vector<std::uint64_t> v(values);
        return draw::format(game_text(texts, n), v);
    };
    const auto value = [&](float y, std::size_t n, std::uint64_t v) {
        draw::centred_text(writer, frame, filled(n, {v}), VALUE, NONE, true, wx + 14.0f, y, 70.0f);
    };
    const auto line = [&](float y, std::size_t n, std::initializer_list<std::uint64_t> v,
                          float width = 130.0f) {
        draw::centred_text(writer, frame, filled(n, v), WHITE, LINE_BACK, false, wx + 24.0f, y,
                           width);
    };
    value(63.0f, 200, s.level);
    line(80.0f, 201, {s.exp, s.next_exp}, 145.0f);
    value(123.0f, 202, s.strength);
    line(140.0f, 204, {d.a[0], d.a[1]});
    value(183.0f, 205, s.agility);
    line(200.0f, 208, {d.c[0], d.c[1]});
    line(215.0f, 64, {s.extra});
    value(243.0f, 211, s.vitality);
    line(260.0f, 212, {s.first_pair[0], s.first_pair[1]});
    value(303.0f, 213, s.energy);
    line(320.0f, 214, {s.second_pair[0], s.second_pair[1]});
    if (s.class_ == 0 || s.class_ == 3)
        line(335.0f, 216, {d.b[0], d.b[1]});
    if (lord)
        value(360.0f, 1170, s.command);

    if (s.free_points > 0) {
        draw::centred_text(writer, frame, filled(217, {s.free_points}), {0.0f, 0.0f, 0.0f, 1.0f},
                           {0.1176471f, 0.4313726f, 0.7843137f, 1.0f}, true, wx + 95.0f, 50.0f,
                           80.0f);
        for (std::size_t k = 0; k < (lord ? 5u : 4u); ++k) {
            // Buttons start at the strength row, as the level row at 56 has none. They step by the
            // same 60 units as the boxes, so k = 1 gives 175 beside the agility box at 176. The
            // fifth button belongs to class 4's extra row.
            const float y = 115.0f + 60.0f * static_cast<float>(k);
            const bool on = wx + 125.0f <= mx && mx < wx + 149.0f && y <= my && my < y + 24.0f;
            inventory::pic_at(frame, pressed && on ? plus_pressed : plus, wx + 125.0f, y, 24.0f,
                              24.0f, 0.75f, 0.75f);
        }
    }

    inventory::pic_at(frame, close, wx + 25.0f, 395.0f, 24.0f, 24.0f, 0.75f, 0.75f);
    if (wx + 25.0f <= mx && mx < wx + 49.0f && 395.0f <= my && my < 419.0f)
        draw::tip_text(writer, frame, game_text(texts, 222), wx + 25.0f, 382.0f);
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::character_window
