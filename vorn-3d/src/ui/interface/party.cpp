/*
 * Draws the party from a span of entries passed in on each call, and turns a press on the full
 * window back into a row index. Places are plain arithmetic in layout units: press and
 * PartyWindow::render share a row pitch of 35, the same button squares and the same leads test, so
 * a change to one has to be made in the other. Names serve as identity, and the first entry's name
 * decides who gets a button on other members' rows. Textures come from PartyWindow::load and are
 * picked by Pic slot.
 */
#include "ui/interface/party.hpp"

#include "tables/texts.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::party {

namespace {

// Scales a colour channel written as 0..255 to the 0..1 range that the colours here use.
constexpr float C = 1.0f / 255.0f;
constexpr glm::vec4 NO_BOX{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 LIGHT{255 * C, 230 * C, 210 * C, 1.0f};
constexpr glm::vec4 SEGMENT{0.98f, 0.039f, 0.0f, 1.0f};
constexpr glm::vec4 LIFE_GROUND{0.196f, 0.039f, 0.0f, 1.0f};

using msg_box::within;

// Takes a size where plain_box takes the opposite corner: x 469 with width 92 ends at 561.
void box(gfx::Frame& frame, float x, float y, float w, float h, glm::vec4 colour) {
    plain_box(frame, x, y, x + w, y + h, colour);
}

// The emptiness test has to come first, since front() on an empty span is undefined.
bool leads(std::span<const Entry> list, std::string_view own) {
    return !list.empty() && list.front().name == own;
}

}  // namespace

// Rows are 24 high on a pitch of 35, so a press in the 11 units between two buttons hits no
// member: row 1 answers from y 90 up to, but not including, 114. A player who does not lead gets
// an answer on their own row alone, which matches the buttons render draws.
std::pair<std::uint8_t, std::size_t> press(std::span<const Entry> list, std::string_view own,
                                           float mx, float my) {
    if (!list.empty() && 590.0f <= mx && mx < 614.0f) {
        const bool leader = leads(list, own);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const float top = 55.0f + 35.0f * static_cast<float>(i);
            if ((leader || list[i].name == own) && top <= my && my < top + 24.0f)
                return {MEMBER, i};
        }
    }
    if (within(mx, my, 475, 395, 499, 419))
        return {CLOSE, list.size()};
    return {ELSEWHERE, list.size()};
}

// The tests run in order and later ones lean on earlier ones: "map <= 17" means 11 to 17 because 0
// to 10 are already taken. Where titles lie in sequence the number is an offset, so map 5 reads
// text 35 and map 38 reads text 2178. Maps 71 and 72 have their titles written here instead of in
// the text table.
std::string map_title(const texts::Texts& texts, std::uint8_t map) {
    std::size_t n = 0;
    if (map <= 9 || (map >= 41 && map <= 44) || (map >= 51 && map <= 70) || map >= 73)
        n = map + 30u;
    else if (map == 10)
        n = 55;
    else if (map <= 17)
        n = 56;
    else if (map <= 23)
        n = 57;
    else if (map <= 29 || map == 36)
        n = 58;
    else if (map == 30)
        n = 669;
    else if (map == 31)
        n = 59;
    else if (map == 32)
        n = 39;
    else if (map == 33)
        n = 1850;
    else if (map == 34)
        n = 1851;
    else if (map == 35)
        n = 65;
    else if (map <= 39)
        n = map + 2140u;
    else if (map == 40)
        n = 2324;
    else if (map <= 50)
        n = 2369;
    else if (map == 71)
        return "琉光泽";
    else
        return "沉砂洼地";
    return std::string(game_text(texts, n));
}

PartyWindow PartyWindow::load(Ctx& ctx) {
    PartyWindow w;
    // The order must follow the Pic enum, because the slots are used as indexes into this array.
    w.pics = {gfx::Pic::load(ctx, "Interface\\exit_01.jpg"),
              gfx::Pic::load(ctx, "Interface\\exit_02.jpg"),
              gfx::Pic::load(ctx, "Interface\\Message_box2.jpg")};
    return w;
}

void PartyWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                         const gfx::Pic& back_upper, const gfx::Pic& back_lower,
                         std::span<const Entry> list, std::string_view own, float mx, float my,
                         bool left_held) const {
    // A picture without a texture is skipped, so the rest of the window still appears.
    const auto pic = [&](const gfx::Pic& p, glm::vec4 rect, glm::vec4 uv) {
        if (p.tex)
            frame.bitmap(*p.tex, state::PICTURE_ALPHA, rect, uv, WHITE);
    };
    layout_view(frame);
    // The cuts are 190/256 and 177/256, the drawn sizes over 256; the lower panel starts at 256,
    // where the upper one ends.
    pic(back_upper, {450, 0, 190, 256}, {0.0f, 0.0f, 0.7421875f, 1.0f});
    pic(back_lower, {450, 256, 190, 177}, {0.0f, 0.0f, 0.7421875f, 0.69140625f});
    draw::centred_text(writer, frame, game_text(texts, 190), {220 * C, 220 * C, 220 * C, 1.0f},
                       {20 * C, 20 * C, 20 * C, 1.0f}, true, 485, 12, 120);
    const bool leader = leads(list, own);
    constexpr glm::vec4 exit_uv{0.0f, 0.0f, 0.75f, 0.75f};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Entry& m = list[i];
        const float row = 35.0f * static_cast<float>(i);
        if (i == 0)
            draw::bold_text(writer, frame, m.name, WHITE, {40 * C, 40 * C, 150 * C, 1.0f}, 470,
                            52 + row);
        else
            draw::bold_text(writer, frame, m.name, {210 * C, 230 * C, 255 * C, 1.0f}, NO_BOX, 470,
                            52 + row);
        draw::text(writer, frame, map_title(texts, m.map), LIGHT, NO_BOX, 470, 60 + row);
        const std::array<std::uint64_t, 2> place{m.x, m.y};
        draw::text(writer, frame, draw::format("%d,%d", place), LIGHT, NO_BOX, 540, 60 + row);
        box(frame, 469, 69 + row, 92, 5, {51 * C, 0.0f, 0.0f, 1.0f});
        // The 90.0 makes the sum a double, so large life values cannot overflow 32 bits. Life
        // above the maximum is held to a full bar, and a maximum of 0 gives an empty bar instead
        // of a division by zero. With 150 of 200 the fill is 67.5 of 90 units, inside a ground
        // that is one unit larger on each side.
        const float fill =
            m.max_life == 0
                ? 0.0f
                : static_cast<float>(90.0 * std::min(m.life, m.max_life) / m.max_life);
        if (fill > 0.0f)
            box(frame, 470, 70 + row, fill, 3, {225 * C, 15 * C, 0.0f, 1.0f});
        const std::array<std::uint64_t, 2> life{m.life, m.max_life};
        draw::text(writer, frame, draw::format("( %d / %d )", life), LIGHT, NO_BOX, 506, 75 + row);
        if (leader || m.name == own) {
            // The held picture goes over the normal one, and only while the mouse is on this
            // square; the label sits 13 units above the button.
            pic(pics[EXIT], {590, 55 + row, 24, 24}, exit_uv);
            if (within(mx, my, 590, 55 + row, 614, 79 + row)) {
                if (left_held)
                    pic(pics[EXIT_HELD], {590, 55 + row, 24, 24}, exit_uv);
                draw::text(writer, frame, game_text(texts, 189), WHITE, {0.0f, 0.0f, 0.0f, 1.0f},
                           590, 42 + row);
            }
        }
    }
    if (list.empty()) {
        // Texts 191 to 197 take the place of the rows; the wider step from 80 to 100 sets the
        // first three lines apart from the last four.
        static constexpr std::array<float, 7> ys{50, 65, 80, 100, 115, 130, 145};
        for (std::size_t k = 0; k < ys.size(); ++k)
            draw::text(writer, frame, game_text(texts, 191 + k), {230 * C, 230 * C, 230 * C, 1.0f},
                       NO_BOX, 470, ys[k]);
    }
    pic(pics[EXIT], {475, 395, 24, 24}, exit_uv);
    if (within(mx, my, 475, 395, 499, 419))
        draw::tip_text(writer, frame, game_text(texts, 221), 475, 382);
    layout_view(frame);
}

void PartyWindow::render_list(gfx::Frame& frame, Writer& writer, std::span<const Entry> list,
                              float right, float mx, float my) const {
    if (list.empty())
        return;
    layout_view(frame);
    // The row boxes run from L - 3 to L + 47, which leaves 3 units free before `right`.
    const float L = right - 50.0f;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Entry& m = list[i];
        // Rows follow each other every 19 units without a gap. As the hover test includes both
        // ends, a mouse at y 24 lights rows 0 and 1 together.
        const float t = 5.0f + 19.0f * static_cast<float>(i);
        if (m.shown) {
            // Both ends included: the mouse on the right edge still lights the box.
            const bool lit = L - 3.0f <= mx && mx <= right && t <= my && my <= t + 19.0f;
            box(frame, L - 3.0f, t, 50, 19,
                lit ? glm::vec4{0.5f, 0.5f, 0.5f, 0.8f} : glm::vec4{0.1f, 0.1f, 0.1f, 0.7f});
        }
        box(frame, L - 2.0f, t + 12.0f, 43, 4, LIFE_GROUND);
        // The cap keeps a larger value inside the ground. Ten segments of width 3 on a pitch of 4
        // cover 39 units, which leaves 2 of the 43 free on each side.
        const int segments = std::min<int>(m.tenths, 10);
        for (int k = 0; k < segments; ++k)
            box(frame, L + 4.0f * static_cast<float>(k), t + 13.0f, 3, 2, SEGMENT);
        // Drawn after the life bar and before the name, so the red tint dims the bar of a member
        // out of sight but leaves the name clear.
        if (!m.shown)
            box(frame, L - 3.0f, t, 50, 19, {0.3f, 0.0f, 0.0f, 0.5f});
        // Whole units keep the name from landing between layout positions when `right` has a
        // fraction.
        draw::text(writer, frame, m.name, WHITE, NO_BOX, std::trunc(L), std::trunc(t) + 2.0f);
    }
    const float n = static_cast<float>(list.size());
    if (pics[STRIP].tex) {
        constexpr glm::vec4 uv{0.0f, 0.0f, 0.83203125f, 0.625f};
        frame.bitmap(*pics[STRIP].tex, state::PICTURE_ALPHA, {L - 5.0f, 2, 54, 3}, uv, WHITE);
        // The lower strip moves with the list: for three members it lies at 62, right under the
        // last row.
        frame.bitmap(*pics[STRIP].tex, state::PICTURE_ALPHA, {L - 5.0f, 5.0f + 19.0f * n, 54, 3}, uv,
                     WHITE);
    }
    constexpr glm::vec4 edge{0.722f, 0.592f, 0.38f, 0.5f};
    box(frame, L - 4.0f, 5, 1, 19.0f * n, edge);
    box(frame, L + 47.0f, 5, 1, 19.0f * n, edge);
    layout_view(frame);
}

void render_head_bar(gfx::Frame& frame, Writer& writer, float x, float y, std::uint8_t tenths,
                     float mx, float my) {
    const float f = x - 19.0f;
    layout_view(frame);
    if (f <= mx && mx < f + 38.0f && y - 2.0f <= my && my < y + 6.0f) {
        // The format adds a zero after the number, so 7 reads as 70% and 0 as 00%.
        const std::array<std::uint64_t, 1> v{tenths};
        draw::text(writer, frame, draw::format("HP : %d0%%", v), LIGHT, NO_BOX, f, y - 6.0f);
    }
    // The shadow lies one unit right and down and has to be drawn before the bar that covers it.
    frame.bitmap(gfx::WHITE, state::PICTURE_ALPHA, {f + 1.0f, y + 1.0f, 42, 5},
                 {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.5f});
    const auto glow = [&](float bx, float by, float w, float h, glm::vec4 colour) {
        frame.bitmap(gfx::WHITE, state::GLOW, {bx, by, w, h}, {0.0f, 0.0f, 0.0f, 0.0f}, colour);
    };
    glow(f, y, 42, 5, {0.2f, 0.0f, 0.0f, 1.0f});
    glow(f + 2.0f, y + 2.0f, 38, 1, LIFE_GROUND);
    const int segments = std::min<int>(tenths, 10);
    for (int k = 0; k < segments; ++k)
        glow(f + 2.0f + 4.0f * static_cast<float>(k), y + 2.0f, 3, 2, SEGMENT);
}

void render_request(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                    const msg_box::MessageBox& boxes, std::string_view asker, float mx, float my) {
    // Only the first "%s" takes the name; the name itself is never read as a template.
    std::string first(game_text(texts, 418));
    // A text without the marker is shown as it stands, without the name.
    if (const auto at = first.find("%s"); at != std::string::npos)
        first.replace(at, 2, asker);
    const std::array<msg_box::SmallLine, 2> lines{
        msg_box::SmallLine{std::move(first), 69.0f, false},
        msg_box::SmallLine{std::string(game_text(texts, 425)), 81.0f, false}};
    boxes.render_small(frame, writer, lines, 2, mx, my);
}

}  // namespace vorn_3d::ui::interface::party
