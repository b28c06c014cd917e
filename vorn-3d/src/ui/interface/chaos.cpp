/*
 * Runs and draws the mixing window around one `Chaos` state. Choosing a family sets the recipe
 * list, `recheck` stores which recipe the box items match, and `mix_press` tests that result
 * before it opens the confirmation. `answer` then marks the mix as sent and returns its code
 * packed in a word. The drawing functions read the same state, so `recheck` has to follow a change
 * of the items or the family, or the recipe, rate and price shown are out of date.
 */
#include "ui/interface/chaos.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"
#include "ui/interface/fill.hpp"
#include "ui/interface/render_item.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vorn_3d::ui::interface::chaos {

namespace {

// Text numbers of the three family titles, indexed by `Chaos::kind`, so their order must match the
// rows of the choice menu.
constexpr std::array<std::size_t, 3> FAMILY_TITLES{735, 736, 2193};
constexpr glm::vec4 TITLE{220.0f / 255.0f, 220.0f / 255.0f, 220.0f / 255.0f, 1.0f};
constexpr glm::vec4 TITLE_BACK{20.0f / 255.0f, 20.0f / 255.0f, 20.0f / 255.0f, 1.0f};
constexpr glm::vec4 RATE{210.0f / 255.0f, 230.0f / 255.0f, 1.0f, 1.0f};
constexpr glm::vec4 MISSING{1.0f, 48.0f / 255.0f, 48.0f / 255.0f, 1.0f};

// The same rectangle as the button picture in `render`, 44 × 32 at (335, 380); the two must change
// together.
bool on_mix_button(float x, float y) {
    return 335.0f <= x && x < 379.0f && 380.0f <= y && y < 412.0f;
}

// A kind past the last family gives an empty title rather than an index out of range.
std::string family_title(const texts::Texts& texts, std::uint64_t kind) {
    return kind < FAMILY_TITLES.size() ? std::string(game_text(texts, FAMILY_TITLES[kind]))
                                       : std::string();
}

// Advances the caller's state, wrapping at 32 bits, and returns bits 16 to 30, so 0 to 32767. A
// state of 0 becomes 2531011 and gives 38.
std::uint32_t step(std::uint32_t& s) {
    s = s * 214013u + 2531011u;
    return (s >> 16) & 0x7fff;
}

// A quad of half-size h centred on (x, y), turned by `degrees`.
void sparkle(gfx::Frame& frame, const gfx::Pic& pic, float x, float y, float h, float degrees,
             glm::vec4 colour) {
    if (!pic.tex)
        return;
    // Degrees to radians. Sine and cosine are already scaled by h, so the corners can be given as
    // plus or minus 1.
    const float a = degrees * 0.0174533f;
    const float c = std::cos(a) * h, s = std::sin(a) * h;
    const auto corner = [&](float dx, float dy, float u, float v) {
        return gfx::Vertex{{x + dx * c - dy * s, y + dx * s + dy * c, 0.0f}, {u, v}, colour};
    };
    // Two triangles that share the diagonal from (-1, -1) to (1, 1).
    const std::array<gfx::Vertex, 6> quad{corner(-1, -1, 0, 0), corner(-1, 1, 0, 1),
                                          corner(1, 1, 1, 1),   corner(-1, -1, 0, 0),
                                          corner(1, 1, 1, 1),   corner(1, -1, 1, 0)};
    frame.draw(*pic.tex, state::GLOW, quad);
}

}  // namespace

ChaosWindow ChaosWindow::load(Ctx& ctx) {
    ChaosWindow w;
    // The order of the names fixes which picture is the normal button and which the pressed one.
    const std::array<std::string_view, 2> names{"mix_button1", "mix_button2"};
    const auto p = inventory::load_pics(ctx, names);
    w.button = p[0];
    w.button_pressed = p[1];
    w.shiny1 = gfx::Pic::load(ctx, "Effect\\Shiny01.jpg");
    w.shiny2 = gfx::Pic::load(ctx, "Effect\\Shiny02.jpg");
    w.flare = gfx::Pic::load(ctx, "Effect\\flare01.jpg");
    w.mix = mix::MixTable::load(ctx.data);
    return w;
}

// The stored index counts within the list of the current `kind`. The bounds test covers a family
// with a shorter list chosen since the last check; the pointer is borrowed, not owned.
const mix::Recipe* Chaos::matched(const ChaosWindow& w) const {
    const auto list = recipes(w);
    return result.matched && *result.matched < list.size() ? &list[*result.matched] : nullptr;
}

// Hands over a copy of the box contents with their slots and replaces the whole earlier result.
void Chaos::recheck(const ChaosWindow& w, const mix::check::Tables& tables) {
    std::vector<mix::check::BoxItem> box;
    box.reserve(items.size());
    for (const grid::Record& r : items)
        box.push_back({r.slot, r.item});
    result = recipe::Checked::of(mix::check::check(recipes(w), tables, box));
}

// The tests run in a fixed order and the first failure decides the message: gold, a matched
// recipe, hero level, then bag room. Only when all pass can the confirmation open, and nothing is
// sent from here.
MixPress Chaos::mix_press(const ChaosWindow& w, const texts::Texts& texts,
                          const items::ItemTable& table, const inventory::Belongings& belongings,
                          std::uint16_t hero_level, bool carrying, float x, float y) {
    if (mixing != 0 || !on_mix_button(x, y))
        return {};
    // A negative price becomes the largest 64-bit value, so it ends in the not enough gold message
    // instead of passing as a cheap mix.
    const std::uint64_t price = result.price < 0 ? std::numeric_limits<std::uint64_t>::max()
                                                 : static_cast<std::uint64_t>(result.price);
    if (price > belongings.gold)
        return {MixPress::Kind::Message, std::string(game_text(texts, 596)), false};
    if (const mix::Recipe* r = matched(w)) {
        if (hero_level < r->level) {
            // The needed level is formatted as an unsigned number, so it is first raised to at
            // least 0. The recipe name is filled in before the number.
            const std::uint64_t level = static_cast<std::uint64_t>(std::max(r->level, 0));
            const auto text =
                draw::format(fill::first(game_text(texts, 2347), recipe::recipe_name(*r, texts)),
                             std::span(&level, 1));
            return {MixPress::Kind::Message, text, true};
        }
        // The result code is group × 512 + index: 7181 is group 14, index 13. A code outside 0 to
        // 65535 names no item to measure, so the room test is skipped.
        if (r->result_code != -1 && r->result_code >= 0 && r->result_code <= 0xFFFF) {
            const auto s = grid::size_of(table, static_cast<std::uint8_t>(r->result_code / 512),
                                         static_cast<std::uint8_t>(r->result_code % 512));
            if (!belongings.room_for(table, s.w, s.h))
                return {MixPress::Kind::Message, std::string(game_text(texts, 581)), true};
        }
        // With an item in the hand the press still counts and clicks, but the question does not
        // open.
        if (!carrying)
            confirming = true;
        return {MixPress::Kind::Handled, {}, true};
    }
    return {MixPress::Kind::Message, fill::first(game_text(texts, 580), game_text(texts, 591)),
            true};
}

// Both buttons share one band of y and include their edges. 0 means neither was hit, and the
// question then stays open.
std::uint32_t Chaos::answer(const ChaosWindow& w, float x, float y) {
    if (!(190.0f <= y && y <= 211.0f))
        return 0;
    if (234.0f <= x && x <= 304.0f) {
        confirming = false;
        // The recipe is looked up again instead of being kept from `mix_press`, so the code sent
        // fits the latest check.
        const mix::Recipe* r = matched(w);
        if (r != nullptr && recipe::mix_code(*r) >= 0 && recipe::mix_code(*r) <= 255) {
            // Setting this blocks `mix_press` until the state is back at 0.
            mixing = 1;
            // Code 5 gives 0x50101: bit 0 for the button, bit 8 for the mix and the code from bit
            // 16, where `answer_action` reads it. The range test above keeps the code within its
            // eight bits.
            return 0x101u | static_cast<std::uint32_t>(recipe::mix_code(*r)) << 16;
        }
        // Nothing is sent: say so, so that a recipe the server cannot mix is not silent.
        if (r == nullptr)
            vorn_client::log::logger("vorn_3d::ui::interface::chaos")
                .warn("mix confirmed with no matched recipe: nothing sent");
        else
            vorn_client::log::logger("vorn_3d::ui::interface::chaos")
                .warn("mix code {} of the matched recipe is not sendable: nothing sent",
                      recipe::mix_code(*r));
        // Still a button press, but without bit 8, so `answer_action` yields no action.
        return 1;
    }
    if (333.0f <= x && x <= 403.0f) {
        confirming = false;
        return 1;
    }
    return 0;
}

// A press at y 210 falls in the band from 205 to 240 and picks kind 1. Between the bands nothing
// changes and the menu stays open.
bool choose_family(Chaos& state, float x, float y) {
    if (!(245.0f <= x && x <= 395.0f))
        return false;
    for (std::uint64_t i = 0; i < 3; ++i) {
        const float top = 120.0f + 85.0f * static_cast<float>(i);
        if (top <= y && y <= top + 35.0f) {
            state.kind = i;
            state.choosing = false;
            return true;
        }
    }
    return false;
}

ItemAction press(Chaos& state, carry::Carried& carried, const items::ItemTable& table, float x,
                 float y) {
    // Outside the window the press is reported as not taken, which differs from NONE, a press on
    // the window that asks for nothing.
    if (!(260.0f <= x && x < 450.0f && 0.0f <= y && y < 433.0f))
        return action::pack(action::NOT_ON);
    // Nothing can be dropped into the box from the moment a mix is sent until the state returns to
    // 0. An empty hand passes this test.
    if (state.mixing != 0 && carried.carrying())
        return action::pack(action::NONE);
    // An item from the inventory becomes a put and one from this box a shift; picking up, or an
    // item from any other source, ends as NONE.
    return carry::box_action(
        carry::grid_press(BOX, state.items, carry::Source::KILN, carried, table, x, y),
        action::KILN_PUT, action::KILN_SHIFT);
}

// Without a matched recipe the name line is left out and the question itself keeps its place at y
// 159.
std::vector<boxes::QuestionLine> question_lines(const ChaosWindow& w, const texts::Texts& texts,
                                                const Chaos& state) {
    std::vector<boxes::QuestionLine> lines;
    if (const mix::Recipe* r = state.matched(w))
        lines.push_back({recipe::recipe_name(*r, texts), {1.0f, 1.0f, 0.0f, 1.0f}, 320.0f, 125.0f});
    lines.push_back({std::string(game_text(texts, 539)), {0.9f, 0.9f, 1.0f, 1.0f}, 320.0f, 159.0f});
    return lines;
}

void render(const ChaosWindow& w, gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const inventory::FramePics& back, const grid::CellPics& cells, const Chaos& s,
            bool pressed, float mx, float my, const items::ItemTable& table,
            const std::optional<grid::Held>& carried) {
    layout_view(frame);
    back.render(frame, false, 260.0f, 0.0f);
    // Works on a copy, so marking the held item as blocked during a mix does not touch the
    // caller's value.
    std::optional<grid::Held> held = carried;
    if (held)
        held->blocked = held->blocked || s.mixing != 0;
    BOX.render_cells(frame, cells, s.items, table, !carried.has_value(), held, mx, my);

    draw::centred_text(writer, frame, family_title(texts, s.kind), TITLE, TITLE_BACK, true, 295.0f,
                       8.0f, 120.0f);
    const std::uint64_t zero = 0;
    draw::centred_text(writer, frame, draw::format(game_text(texts, 1623), std::span(&zero, 1)),
                       TITLE, TITLE_BACK, true, 295.0f, 20.0f, 120.0f);
    // Once the mix is answered only the frame, cells and titles are drawn; the recipe, rate,
    // price, panel and button are left out.
    if (s.mixing > 1) {
        layout_view(frame);
        return;
    }

    const mix::Recipe* r = s.matched(w);
    if (r)
        draw::bold_text(writer, frame, recipe::recipe_name(*r, texts), recipe::YELLOW, recipe::BACK,
                        280.0f, 50.0f);
    else
        draw::bold_text(writer, frame, game_text(texts, 601), MISSING, recipe::BACK, 280.0f, 50.0f);
    // The rate is printed as an unsigned number, so a negative one is shown as 0.
    const std::uint64_t rate = static_cast<std::uint64_t>(std::max(s.result.rate, 0));
    const auto rate_line = draw::format(fill::first(game_text(texts, 584), game_text(texts, 591)),
                                        std::span(&rate, 1));
    // The bonus is shown only for a matched recipe with bonus letter F, as a suffix: a bonus of 5
    // adds " + 5%" to the rate line.
    if (r && s.bonus != 0 && recipe::bonus_letter(*r) == 'F')
        draw::bold_text(writer, frame, fmt::format("{} + {}%", rate_line, s.bonus),
                        {1.0f, 1.0f, 0.0f, 1.0f}, recipe::BACK, 280.0f, 70.0f);
    else
        draw::bold_text(writer, frame, rate_line, RATE, recipe::BACK, 280.0f, 70.0f);
    // Only the display is clamped to 32 bits: a negative price shows as 0 here, while `mix_press`
    // refuses it.
    const auto gold = inventory::gold_text(
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(s.result.price, 0, 0xFFFFFFFF)));
    const std::size_t price_text = r && r->price_mode == 'C' ? 1636 : 1622;
    draw::bold_text(writer, frame,
                    fill::first(fill::first(game_text(texts, price_text), gold), gold), RATE,
                    recipe::BACK, 280.0f, 90.0f);

    const auto lines =
        recipe::panel_lines(writer, texts, table, s.result, s.recipes(w), frame.base.x);
    recipe::render_panel(frame, writer, lines);

    // The extents are 44 / 64 = 0.6875 and 32 / 32 = 1. The pressed picture is drawn over the
    // normal one, and only while the mouse is on the button.
    inventory::pic_at(frame, w.button, 335.0f, 380.0f, 44.0f, 32.0f, 0.6875f, 1.0f);
    if (on_mix_button(mx, my)) {
        if (pressed)
            inventory::pic_at(frame, w.button_pressed, 335.0f, 380.0f, 44.0f, 32.0f, 0.6875f, 1.0f);
        draw::tip_text(writer, frame, game_text(texts, 591), 335.0f, 367.0f);
    }
    layout_view(frame);
}

void render_items(const ChaosWindow& w, item3d::SlotRenderer& renderer, gfx::Frame& frame,
                  const Chaos& s, const items::ItemTable& table, std::uint32_t& rng, float clock) {
    BOX.render_items(renderer, frame, s.items, table);
    // Both the sent and the answered state, 1 and 2, pass this test, so the sparkles go on after
    // `render` has dropped the recipe lines.
    if (s.mixing < 1 || s.mixing > 50)
        return;
    layout_view(frame);
    // The clock is cut to a whole number because % needs integers. A clock of 12345 leaves 45,
    // hence -900 degrees; the angle jumps back to 0 every 100 ms.
    const float angle =
        -static_cast<float>(static_cast<std::int64_t>(std::trunc(clock)) % 100) * 20.0f;
    // Each item draws five random numbers in a fixed order: green, red, size, x and y. The state
    // is shared with the caller, so adding or reordering draws changes everything that follows.
    for (const grid::Record& item : s.items) {
        // The low two bits with bit 2 set give 4 to 7, so green is 0.4 to 0.7; red below is 0.6 to
        // 1.1.
        const float green = static_cast<float>((step(rng) & 3) | 4) * 0.1f;
        const float red = static_cast<float>(step(rng) % 6 + 6) * 0.1f;
        const float m = static_cast<float>(step(rng) % 10 + 5);
        // The cell's corner plus 0 to 19 units each way, with 275 and 110 repeating the origin of
        // `BOX`. Slot 11 is column 3, row 1, so x runs from 335 to 354 and y from 130 to 149.
        const float x =
            275.0f + static_cast<float>(item.slot % 8) * 20.0f + static_cast<float>(step(rng) % 20);
        const float y =
            110.0f + static_cast<float>(item.slot / 8) * 20.0f + static_cast<float>(step(rng) % 20);
        const glm::vec4 colour{red, green, 0.2f, 1.0f};
        // `sparkle` takes half the side, so m = 10 gives quads 10, 10, 30 and 60 units wide. The
        // second and third turn with the clock; the others stand still.
        sparkle(frame, w.shiny1, x, y, m / 2.0f, 0.0f, colour);
        sparkle(frame, w.shiny1, x, y, m / 2.0f, angle, colour);
        sparkle(frame, w.shiny2, x, y, 1.5f * m, angle, colour);
        sparkle(frame, w.flare, x, y, 3.0f * m, 0.0f, colour);
    }
}

void render_choice(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                   const MenuPics& pics, float mx, float my) {
    layout_view(frame);
    const auto piece = [&](const gfx::Pic& p, float y, float h) {
        if (p.tex)
            frame.bitmap(*p.tex, state::picture(p.alpha), {213.0f, y, 213.0f, h},
                         {0.0f, 0.0f, 1.0f, 1.0f}, WHITE);
    };
    piece(pics.top, 60.0f, 5.0f);
    // Five pieces of 60 units run from 65 to 365, exactly where the bottom edge begins.
    for (int k = 0; k < 5; ++k)
        piece(pics.body, 65.0f + 60.0f * static_cast<float>(k), 60.0f);
    piece(pics.bottom, 365.0f, 5.0f);

    for (std::size_t i = 0; i < 3; ++i) {
        const float y = 130.0f + 85.0f * static_cast<float>(i);
        const bool on = 245.0f <= mx && mx <= 395.0f && y <= my && my <= y + 35.0f;
        // A row is dimmed to 0.7 unless the mouse is on it as drawn.
        const float b = on ? 1.0f : 0.7f;
        if (pics.row.tex)
            frame.bitmap(*pics.row.tex, state::picture(pics.row.alpha), {245.0f, y, 150.0f, 35.0f},
                         {0.0f, 0.0f, 1.0f, 1.0f}, {b, b, b, 1.0f});
        const auto title = game_text(texts, FAMILY_TITLES[i]);
        const float size = small_size(frame.base.x);
        // The text width is measured in pixels and turned into layout units, 640 across: 100
        // pixels on a 1280-wide frame are 50 units, so the title starts at 295 to be centred on
        // 320.
        const float layout_width = std::floor(writer.width(title, size)) * 640.0f / frame.base.x;
        draw::bold_text(writer, frame, title, {200.0f / 255.0f, 240.0f / 255.0f, 1.0f, 1.0f},
                        {0.0f, 0.0f, 0.0f, 0.0f}, 320.0f - std::floor(layout_width / 2.0f),
                        std::floor(y + 12.0f));
    }
    // Pairs of text number and y; each line starts at x 248, just inside the left edge of the
    // rows.
    const std::array<std::pair<std::size_t, float>, 6> lines{{{872, 90.0f},
                                                              {873, 100.0f},
                                                              {1680, 110.0f},
                                                              {870, 180.0f},
                                                              {871, 190.0f},
                                                              {2194, 270.0f}}};
    for (const auto& [n, y] : lines)
        draw::text(writer, frame, game_text(texts, n), WHITE, {0.0f, 0.0f, 0.0f, 0.0f}, 248.0f, y);
}

}  // namespace vorn_3d::ui::interface::chaos
