/*
 * Answers presses on the pet trainer's window and draws it, both from the same `Trainer` state.
 * Pages 0 and 1 share one dialog box, and page 2 is the combining panel with its item grid.
 * `press` changes the page itself and otherwise returns a code or a box move, while `render` only
 * reads. Prices and recipes are worked out anew on each call through `restore_price` and `recipe`,
 * so what is drawn and what a press is judged by come from the same rules. The rectangles are
 * written out in both methods and have to be changed together.
 */
#include "ui/interface/trainer.hpp"

#include "items/convert.hpp"
#include "items/value.hpp"
#include "ui/interface/npc_pics.hpp"
#include "ui/interface/tooltip.hpp"

#include <vorn_client/trainer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::trainer {

namespace {

using npc_pics::inside;
using npc_pics::quad;
using npc_pics::rgb;
using tooltip::replace_first;

const glm::vec4 GREY = rgb(200, 200, 200);
const glm::vec4 GOLD = rgb(223, 191, 103);
const glm::vec4 MISSING = rgb(255, 51, 25);
const glm::vec4 PALE = rgb(220, 220, 220);
const glm::vec4 ALARM = rgb(255, 0, 0, 0.784f);
// Alpha 0, for texts that should have no visible box behind them.
constexpr glm::vec4 CLEAR{0.0f, 0.0f, 0.0f, 0.0f};

// The option band of pages 0 and 1: x 259..379.
bool in_band(float mx, float my, float top) {
    return inside(mx, my, 259.0f, top, 120.0f, 22.0f);
}

// A text centred on `cx` at the interface's text size, with a box of `background` behind it.
void centred_on(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
                glm::vec4 background, bool bold, float cx, float y) {
    // The measured width is in screen pixels, while `cx` and `y` are on the 640-wide layout, hence
    // the scaling. With a base width of 1280 and a measured 101.6, 101 pixels become 50.5 units,
    // and the text starts 25 units left of `cx`.
    const float s = draw::small_size(frame.base.x);
    const float width = std::floor(writer.width(text, s)) * 640.0f / frame.base.x;
    const float left = cx - std::floor(std::floor(width) / 2.0f);
    if (bold)
        draw::bold_text(writer, frame, text, colour, background, left, y);
    else
        draw::text(writer, frame, text, colour, background, left, y);
}

// Fills a single "%s" of text `n`. A text with two of them needs another `replace_first`, as the
// price line of the combining panel does.
std::string with_name(const texts::Texts& texts, std::size_t n, std::string_view name) {
    return replace_first(game_text(texts, n), "%s", name);
}

// `press` tests the same 24 × 24 square with its own numbers, so a button moved here has to be
// moved there too.
void close_button(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                  const gfx::Pic& exit, float x, float y, float mx, float my) {
    quad(frame, exit.tex, x, y, 24.0f, 24.0f, 0.75f, 0.75f);
    if (inside(mx, my, x, y, 24.0f, 24.0f))
        draw::tip_text(writer, frame, game_text(texts, 1002), x, y - 13.0f);
}

// Counts records, not durability. Without `level` an item of any level matches.
std::size_t count(std::span<const grid::Record> items, std::uint8_t group, std::uint8_t index,
                  std::optional<std::uint8_t> level = std::nullopt) {
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const auto& r) {
        return r.item.group == group && r.item.index == index && (!level || r.item.level == *level);
    }));
}

}  // namespace

// The amounts must match exactly: a sixth (14, 13) spoils the steed just as a missing one does.
// Items that are not counted here, such as (14, 53), may lie in the box without changing the
// recipe. The level of the (13, 31), 0 or 1, separates the two pets, and having one of each gives
// no recipe.
Recipe recipe(std::span<const grid::Record> items) {
    if (count(items, 14, 22) != 1 || count(items, 12, 15) != 1)
        return Recipe::None;
    const std::size_t at0 = count(items, 13, 31, 0), at1 = count(items, 13, 31, 1);
    const std::size_t jewels = count(items, 14, 13), stones = count(items, 14, 14);
    if (at0 == 1 && at1 == 0 && jewels == 5 && stones == 5)
        return Recipe::Steed;
    if (at0 == 0 && at1 == 1 && jewels == 2 && stones == 2)
        return Recipe::Raven;
    return Recipe::None;
}

// For example, a full recipe with two (14, 53) of durability 10 and 5 gives 60 + 10 + 5 = 75. The
// sum is not capped here.
std::uint32_t rate(std::span<const grid::Record> items) {
    if (recipe(items) == Recipe::None)
        return 0;
    std::uint32_t r = 60;
    for (const grid::Record& rec : items)
        if (rec.item.group == 14 && rec.item.index == 53)
            r += rec.item.durability;
    return r;
}

// Looks only at the slot the pet is worn in, 1 for the raven and 8 for the steed; a pet lying
// elsewhere is not found. `found` false means no such pet there, while found with price 0 means
// its durability is already full.
RestorePrice Trainer::restore_price(std::uint8_t pet, const inventory::Belongings& belongings,
                                    const items::ItemTable& table) const {
    const bool raven = pet == RAVEN;
    const std::uint8_t slot = raven ? 1 : 8;
    const auto at = std::find_if(belongings.items.begin(), belongings.items.end(),
                                 [&](const grid::Record& r) { return r.slot == slot; });
    if (at == belongings.items.end())
        return {};
    const vorn_client::items::Item& item = at->item;
    if (raven ? !item.is_raven() : !item.is_steed())
        return {};

    // The full durability depends on the item's flags as well as on its table row, so both go into
    // the maximum.
    const std::uint32_t o = items::value::flags_of(item);
    const auto conv = items::convert::convert(table, item.group, item.index, o, 0);
    const std::uint32_t max = items::value::max_durability(conv.durability, item.code(), o);
    const std::uint32_t d = item.durability;
    // This also catches a maximum of 0, which would otherwise be the divisor below.
    if (d >= max)
        return {true, 0};

    // A pet whose presence byte is 0 counts as level 0. The base `n` is then 0 and the price comes
    // down to 1, or 2 at durability 0.
    const std::uint64_t level =
        raven ? (raven_present != 0 ? raven_level : 0) : (steed_present != 0 ? steed_level : 0);
    // The product is formed in 64 bits and capped at 400,000,000, which a steed reaches at level
    // 200. A raven's level fits in a byte, so its product stays below the cap.
    const double n = static_cast<double>(
        std::min<std::uint64_t>(level * (raven ? 1'000'000u : 2'000'000u), 400'000'000u));
    const double left = static_cast<double>(d) / static_cast<double>(max);
    const auto h = static_cast<float>(1.0 - left);
    double p = 0.0;
    if (h > 0.0f) {
        // Three times `n` to the power 3/4, times the share of durability lost, plus 1. A steed of
        // level 50 has n = 100,000,000, so the full loss costs 3,000,001 and half of it 1,500,001.
        p = 3.0 * std::sqrt(n) * std::sqrt(std::sqrt(n)) * static_cast<double>(h) + 1.0;
        if (d == 0)
            p *= 1.3999999761581421;
    }
    // Up to 5 percent is added in proportion to the durability left. The half-worn steed of level
    // 50 comes to 1,537,501, which is cut to 1,537,500 below.
    auto price = static_cast<std::uint32_t>(p + p * left * 0.05000000074505806);
    // Rounds down, to hundreds from 1,000 and to tens from 100: 1,234 becomes 1,200 and 567
    // becomes 560.
    if (price > 999)
        price = price / 100 * 100;
    else if (price >= 100)
        price = price / 10 * 10;
    // Doubling comes after the rounding, on top of the factor of about 1.4 above. The steed of
    // level 50 at durability 0 goes from 4,200,001 to 4,200,000 and then to 8,400,000.
    if (d == 0)
        price *= 2;
    return {true, price};
}

// Tests the buttons before the area they lie in, since the area would swallow their presses.
// `TAKEN` keeps a press on the window without an effect, and `action::NONE` says it was not on the
// window.
ItemAction Trainer::press(carry::Carried& carried, const inventory::Belongings& belongings,
                          const items::ItemTable& table, float mx, float my) {
    if (page == 0 || page == 1) {
        if (mx >= 259.0f && mx < 379.0f) {
            if (page == 0) {
                if (in_band(mx, my, 180.0f)) {
                    page = 1;
                    return action::pack(PAGE, 1);
                }
                if (in_band(mx, my, 210.0f)) {
                    page = 2;
                    return action::pack(PAGE, 2);
                }
                if (in_band(mx, my, 240.0f))
                    return TAKEN;
            } else {
                // Page 1 has its first band at 150, not at 180 as page 0 does; the second stays at
                // 210 on both.
                const std::optional<std::uint8_t> pet =
                    in_band(mx, my, 150.0f)   ? std::optional<std::uint8_t>(STEED)
                    : in_band(mx, my, 210.0f) ? std::optional<std::uint8_t>(RAVEN)
                                              : std::nullopt;
                if (pet) {
                    const RestorePrice p = restore_price(*pet, belongings, table);
                    // Restoring is asked for only when the pet is worn and the gold covers the
                    // price; otherwise the press is just consumed.
                    return p.found && belongings.gold >= p.price ? action::pack(RESTORE, *pet)
                                                                 : TAKEN;
                }
            }
        }
        if (inside(mx, my, 394.0f, 265.0f, 24.0f, 24.0f))
            return CLOSE_ASK;
        return inside(mx, my, 213.0f, 90.0f, 213.0f, 200.0f) ? TAKEN : action::NONE;
    }

    // The contents are judged at the moment of the press. Without a recipe the button does
    // nothing.
    if (inside(mx, my, 335.0f, 300.0f, 44.0f, 32.0f)) {
        switch (recipe(items)) {
            case Recipe::Steed:
                return action::pack(COMBINE, 13);
            case Recipe::Raven:
                return action::pack(COMBINE, 14);
            case Recipe::None:
                return TAKEN;
        }
    }
    if (inside(mx, my, 280.0f, 395.0f, 24.0f, 24.0f))
        return CLOSE_ASK;
    if (!inside(mx, my, 260.0f, 0.0f, 190.0f, 433.0f))
        return action::NONE;
    // An item brought from the inventory must be one the trainer accepts. One picked up in this
    // box was let in before and is not tested again, so it can always be put back.
    if (carried.source == carry::Source::INVENTORY && !vorn_client::trainer::accepts(carried.item))
        return TAKEN;
    const carry::GridPress p =
        carry::grid_press(GRID, items, carry::Source::TRAINER, carried, table, mx, my);
    // Kind 0 is sent as `PET_PUT` and kind 1 as `PET_SHIFT`, with the cells it came from and goes
    // to. Any other kind needs no message, but the press still belongs to the panel.
    if (p.kind == 0)
        return action::pack(PET_PUT, p.from, p.to);
    if (p.kind == 1)
        return action::pack(PET_SHIFT, p.from, p.to);
    return TAKEN;
}

void render_frame(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                  const BoxPieces& box, float t) {
    layout_view(frame);
    // Five tiles of 40 cover y 90 to 290, the height `press` takes as the dialog.
    for (int k = 0; k < 5; ++k)
        quad(frame, box.middle, 213.0f, 90.0f + 40.0f * static_cast<float>(k), 213.0f, 40.0f,
             0.83203125f, 0.625f);
    quad(frame, box.edge, 213.0f, 90.0f, 213.0f, 5.0f, 0.83203125f, 0.625f);
    quad(frame, box.edge, 213.0f, 290.0f, 213.0f, 5.0f, 0.83203125f, 0.625f);
    quad(frame, box.band, 259.0f, t, 120.0f, 22.0f, 0.83203125f, 1.0f);
    quad(frame, box.band, 259.0f, 210.0f, 120.0f, 22.0f, 0.83203125f, 1.0f);
    draw::centred_text(writer, frame, game_text(texts, 1227), {0.0f, 0.0f, 0.0f, 1.0f},
                       rgb(200, 200, 200, 0.784f), true, 218.0f, 100.0f, 203.0f);
}

TrainerWindow TrainerWindow::load(Ctx& ctx) {
    static constexpr std::string_view NAMES[] = {"exit_01", "Trading_line", "mix_button1",
                                                 "mix_button2"};
    // The pictures come back by position, so the order of `NAMES` has to match the order of the
    // members in `TrainerWindow`.
    const auto pics = inventory::load_pics(ctx, NAMES);
    return {pics[0], pics[1], pics[2], pics[3]};
}

void TrainerWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                           const BoxPieces& box, const inventory::FramePics& back,
                           const inventory::InventoryWindow& inventory,
                           const items::ItemTable& table, const Trainer& trainer, float mx,
                           float my, bool left_held, const inventory::Belongings& belongings,
                           const carry::Carried& carried, std::string_view player_name) const {
    if (trainer.page == 0) {
        render_frame(frame, writer, texts, box, 180.0f);
        centred_on(writer, frame, game_text(texts, 1202), GREY, CLEAR, false, 319.0f, 120.0f);
        centred_on(writer, frame, with_name(texts, 1203, player_name), GREY, CLEAR, false, 319.0f,
                   140.0f);
        // An option turns bold while the mouse is on its band, by the same `in_band` test that
        // `press` uses.
        centred_on(writer, frame, game_text(texts, 1204), GOLD, CLEAR, in_band(mx, my, 180.0f),
                   319.0f, 185.0f);
        centred_on(writer, frame, game_text(texts, 1205), GOLD, CLEAR, in_band(mx, my, 210.0f),
                   319.0f, 215.0f);
        close_button(frame, writer, texts, exit, 394.0f, 265.0f, mx, my);
        layout_view(frame);
        return;
    }
    if (trainer.page == 1) {
        render_frame(frame, writer, texts, box, 150.0f);
        centred_on(writer, frame, game_text(texts, 1228), GREY, CLEAR, false, 319.0f, 120.0f);
        // `row` doubles as the pet number, 0 for `STEED` and 1 for `RAVEN`, and 60 units per row
        // put the bands at 150 and 210.
        for (std::uint8_t row = 0; row < 2; ++row) {
            const float dy = 60.0f * row;
            const RestorePrice p = trainer.restore_price(row, belongings, table);
            const glm::vec4 colour = p.found ? GOLD : MISSING;
            centred_on(writer, frame, game_text(texts, row == STEED ? 1187 : 1214), colour, CLEAR,
                       p.found && in_band(mx, my, 150.0f + dy), 319.0f, 155.0f + dy);
            // The order of these cases matters: by the last one the gold is known to be less than
            // the price, so the subtraction there cannot wrap below zero.
            if (!p.found)
                centred_on(writer, frame, game_text(texts, 1229), WHITE, ALARM, false, 319.0f,
                           180.0f + dy);
            else if (p.price == 0)
                centred_on(writer, frame, game_text(texts, 1230), colour, CLEAR, false, 319.0f,
                           180.0f + dy);
            else if (belongings.gold >= p.price)
                centred_on(writer, frame, with_name(texts, 1232, inventory::gold_text(p.price)),
                           colour, CLEAR, false, 319.0f, 180.0f + dy);
            else  // what is missing is told as a plain number
                centred_on(writer, frame,
                           with_name(texts, 1231, fmt::format("{}", p.price - belongings.gold)),
                           WHITE, ALARM, false, 319.0f, 180.0f + dy);
        }
        close_button(frame, writer, texts, exit, 394.0f, 265.0f, mx, my);
        layout_view(frame);
        return;
    }

    layout_view(frame);
    back.render(frame, false, 260.0f, 0.0f);
    std::optional<grid::Held> held;
    // The flag is true just when `press` would refuse to put the carried item down, so the cells
    // can be drawn accordingly.
    if (carried.carrying())
        held = grid::Held{carried.source == carry::Source::INVENTORY &&
                              !vorn_client::trainer::accepts(carried.item),
                          carried.item};
    GRID.render_cells(frame, inventory.cells, trainer.items, table, true, held, mx, my);
    quad(frame, line.tex, 260.0f, 100.0f, 190.0f, 10.0f, 0.7421875f, 0.625f);
    quad(frame, line.tex, 260.0f, 190.0f, 190.0f, 10.0f, 0.7421875f, 0.625f);
    quad(frame, mix.tex, 335.0f, 300.0f, 44.0f, 32.0f, 0.6875f, 1.0f);
    if (inside(mx, my, 335.0f, 300.0f, 44.0f, 32.0f)) {
        // The pressed picture is laid over the normal one, so it has to be drawn after it.
        if (left_held)
            quad(frame, mix_pressed.tex, 335.0f, 300.0f, 44.0f, 32.0f, 0.6875f, 1.0f);
        draw::tip_text(writer, frame, game_text(texts, 1212), 335.0f, 287.0f);
    }

    draw::centred_text(writer, frame, game_text(texts, 1205), PALE, CLEAR, true, 295.0f, 8.0f,
                       120.0f);
    // A named variable, because `draw::format` is handed a pointer and a count. The number put
    // into text 1623 is 0 whatever the box holds.
    const std::uint64_t zero = 0;
    draw::centred_text(writer, frame, draw::format(game_text(texts, 1623), {&zero, 1}), PALE, CLEAR,
                       true, 295.0f, 20.0f, 120.0f);

    const Recipe r = recipe(trainer.items);
    const std::string_view pet = game_text(texts, 1212);
    if (r != Recipe::None)
        centred_on(writer, frame,
                   fmt::format("{} {}", game_text(texts, r == Recipe::Steed ? 1187 : 1214), pet),
                   rgb(255, 204, 25), CLEAR, true, 355.0f, 50.0f);
    else
        centred_on(writer, frame, with_name(texts, 1213, pet), rgb(255, 48, 48), CLEAR, true,
                   355.0f, 50.0f);
    // The name is filled in first, which leaves just the number for `draw::format`.
    const std::uint64_t shown_rate = rate(trainer.items);
    centred_on(writer, frame, draw::format(with_name(texts, 584, pet), {&shown_rate, 1}), PALE,
               CLEAR, true, 355.0f, 65.0f);
    if (r != Recipe::None) {
        // The price is put in twice, for the two "%s" places of text 1622. It is shown only;
        // `press` does not weigh it against the gold.
        const std::string price = inventory::gold_text(r == Recipe::Steed ? 5'000'000 : 1'000'000);
        centred_on(writer, frame, replace_first(with_name(texts, 1622, price), "%s", price), PALE,
                   CLEAR, true, 355.0f, 80.0f);
    }
    centred_on(writer, frame, with_name(texts, 586, pet), PALE, CLEAR, true, 355.0f, 215.0f);
    centred_on(writer, frame, game_text(texts, 587), PALE, CLEAR, true, 355.0f, 230.0f);
    close_button(frame, writer, texts, exit, 280.0f, 395.0f, mx, my);
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::trainer
