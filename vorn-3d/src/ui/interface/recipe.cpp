/*
 * Turns the outcome of a mix check into coloured, placed text lines. Checked::of copies the
 * outcome, panel_lines looks up the matched and nearest recipes by index and builds the lines, and
 * render_panel draws them. For each slot of the nearest recipe, slot_entry writes the wording,
 * colour_class picks the colour and split_at_width breaks it to the panel's width. Nothing is kept
 * between calls, and the breaks hold for the window width they were measured with.
 */
#include "ui/interface/recipe.hpp"

#include "tables/texts.hpp"
#include "ui/interface/fill.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vorn_3d::ui::interface::recipe {

namespace {

// Negative numbers stand for no text; the test has to come before the cast, which would turn them
// into huge indexes.
std::string text_of(const texts::Texts& texts, std::int32_t n) {
    return n < 0 ? std::string() : std::string(game_text(texts, static_cast<std::size_t>(n)));
}

std::string item_name(const items::ItemTable& table, std::int32_t code) {
    // Codes outside 16 bits have no name and give an empty string.
    if (code < 0 || code > 0xFFFF)
        return {};
    return table.name(static_cast<std::uint8_t>(code / 512), static_cast<std::uint8_t>(code % 512));
}

// The full span 0 to 255 counts as no limit, both in range_text and when slot_entry decides
// whether a slot is ranged.
bool any_range(std::int32_t low, std::int32_t high) {
    return low == 0 && high == 255;
}

// The name without a trailing " +N" or " +NN" level mark, cut only at a character boundary.
std::string cut_level_mark(std::string name) {
    const std::size_t n = name.size();
    std::size_t cut = 0;
    // The cut takes the plus sign, what follows it and the one byte before it: "Sword +11" loses 4
    // bytes and leaves "Sword". The length tests keep the indexes from going below zero.
    if (n >= 4 && name[n - 3] == '+')
        cut = 4;
    else if (n >= 3 && name[n - 2] == '+')
        cut = 3;
    else if (n >= 2 && name[n - 1] == '+')
        cut = 2;
    if (cut == 0)
        return name;
    const std::size_t keep = n - cut;
    // When the byte before the plus sign is the tail of a multi-byte character, cutting there
    // would leave half a character, so the name stays whole.
    if ((static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        return name;
    name.erase(keep);
    return name;
}

// The byte length of the UTF-8 character starting at `at`.
std::size_t char_length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // A stray continuation byte counts as 1 and a character cut off by the end of the text is
    // shortened to what is left, so a walk by this length moves on and stays in bounds.
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(len, text.size() - at);
}

}  // namespace

Checked Checked::of(const mix::check::Outcome& o) {
    Checked c;
    // The indexes are taken over only when their flags are set; otherwise the optional stays
    // empty, and panel_lines reads that as no recipe.
    if (o.matched)
        c.matched = o.matched_index;
    if (o.shown)
        c.nearest = o.shown_index;
    c.remaining = o.hint;
    c.rate = o.rate;
    c.price = o.price;
    c.empty = o.empty;
    return c;
}

std::int32_t mix_code(const mix::Recipe& r) {
    return r.kept_head[0];
}
// The first three numbers are shown for a matched recipe, the next three, from hint_ids, when
// there is just a nearest one.
std::array<std::int32_t, 3> note_ids(const mix::Recipe& r) {
    return {r.kept_values[0], r.kept_values[1], r.kept_values[2]};
}
std::array<std::int32_t, 3> hint_ids(const mix::Recipe& r) {
    return {r.kept_values[3], r.kept_values[4], r.kept_values[5]};
}
std::uint8_t bonus_letter(const mix::Recipe& r) {
    return r.kept_byte;
}

// The order of the tests matters: 0 to 0 must count as a single value before the test for an open
// lower end. With the prefix "+", 3 to 3 gives "+3", 3 to 7 gives "+3~7", 4 to 255 gives "+4" with
// text 2341, and 0 to 6 gives "+6" with text 2342.
std::optional<std::string> range_text(std::int32_t low, std::int32_t high, std::string_view prefix,
                                      std::string_view suffix, std::string_view joiner,
                                      const texts::Texts& texts) {
    if (any_range(low, high))
        return std::nullopt;
    if (low == high)
        return fmt::format("{}{}{}", prefix, low, suffix);
    if (low != 0 && high == 255)
        return fmt::format("{}{}{}{}{}", prefix, low, suffix, joiner, game_text(texts, 2341));
    if (low == 0)
        return fmt::format("{}{}{}{}{}", prefix, high, suffix, joiner, game_text(texts, 2342));
    return fmt::format("{}{}~{}{}", prefix, low, high, suffix);
}

std::pair<std::string, std::optional<std::string>> split_at_width(const Writer& writer,
                                                                  std::string_view text,
                                                                  float window_width, float limit) {
    if (text.empty() || !(window_width > 0.0f))
        return {std::string(text), std::nullopt};
    const float size = small_size(window_width);
    // The first character is taken unmeasured, so the first part is not empty even under a tiny
    // limit. The break falls between characters, not words, and the rest is not split again.
    std::size_t end = char_length(text, 0);
    while (end < text.size()) {
        const std::size_t next = end + char_length(text, end);
        if (writer.width(text.substr(0, next), size) * 640.0f / window_width > limit)
            break;
        end = next;
    }
    if (end >= text.size())
        return {std::string(text), std::nullopt};
    return {std::string(text.substr(0, end)), std::string(text.substr(end))};
}

std::string recipe_name(const mix::Recipe& r, const texts::Texts& texts) {
    const auto id = [&](std::size_t i) { return std::max(r.name_texts[i], 0); };
    // The first missing part ends the name: a third text is ignored when the second is missing.
    // Negative ids count as 0.
    if (id(1) == 0)
        return text_of(texts, id(0));
    if (id(2) == 0)
        return fmt::format("{} {}", text_of(texts, id(0)), text_of(texts, id(1)));
    return fmt::format("{} {} {}", text_of(texts, id(0)), text_of(texts, id(1)),
                       text_of(texts, id(2)));
}

std::string slot_entry(const mix::Slot& s, const items::ItemTable& table,
                       const texts::Texts& texts) {
    std::string name = item_name(table, s.code_low);
    if (s.level_low != 0)
        name = fmt::format("{} +{}", name, s.level_low);
    // A level or option span of 0 to 255 does not make a slot ranged, since it sets no limit.
    const bool ranged = s.code_low != s.code_high ||
                        (s.level_low != s.level_high && !any_range(s.level_low, s.level_high)) ||
                        (s.option_low != s.option_high && !any_range(s.option_low, s.option_high));
    if (ranged) {
        const auto codes = [&](std::int32_t lo, std::int32_t hi) {
            return s.code_low == lo && s.code_high == hi;
        };
        const auto single = s.code_low == s.code_high;
        // The flag goes before the code spans. A single code gets here only through its level or
        // option range; one without a text of its own keeps its name but loses the level mark,
        // because the range is added below: "X +4" with levels 4 to 9 becomes "X" and then "X
        // +4~9".
        if ((s.flags & 2) != 0)
            name = text_of(texts, 2335);
        else if (codes(6144, 6146))
            name = text_of(texts, 2339);
        else if (codes(6147, 6150))
            name = text_of(texts, 2348);
        else if (codes(3072, 6143))
            name = text_of(texts, 2338);
        else if (codes(0, 3071))
            name = text_of(texts, 2337);
        else if (codes(0, 6143) || codes(0, 7167))
            name = text_of(texts, 2336);
        else if (single && (s.code_low == 1030 || s.code_low == 2054 || s.code_low == 2567))
            name = text_of(texts, 2340);
        else
            name = cut_level_mark(std::move(name));
    }
    if (s.durability_low == s.durability_high)
        name = fmt::format("{}({})", name, s.durability_low);
    if (ranged) {
        if (const auto level = range_text(s.level_low, s.level_high, "+", "", "", texts))
            name = fmt::format("{} {}", name, *level);
        if (const auto option =
                range_text(s.option_low, s.option_high, "+", game_text(texts, 2343), "", texts))
            name = fmt::format("{} {}", name, *option);
    }
    std::string entry;
    if (const auto count = range_text(s.fewest, s.most, "", game_text(texts, 2345), " ", texts))
        entry = fmt::format("{} {}", name, *count);
    else
        entry = fmt::format("{} ({})", name, game_text(texts, 2344));
    if ((s.flags & 1) != 0)
        entry = fmt::format("{} {}", entry, game_text(texts, 620));
    if ((s.flags & 4) != 0)
        entry = fmt::format("{} {}", entry, game_text(texts, 1089));
    if ((s.flags & 8) != 0)
        entry = fmt::format("{} {}", entry, game_text(texts, 2061));
    return entry;
}

// The result indexes the colours in panel_lines: 1 red, 2 light blue, 3 yellow. For a slot of 1 to
// 3 items, r of 0 or 2 gives 3 and r of 3 gives 1; with fewest at 0, r of 3 gives 2 instead.
std::uint8_t colour_class(const mix::Slot& s, std::int32_t r, bool empty) {
    if (empty)
        return s.fewest == 0 ? 2 : 1;
    if (r == 0)
        return 3;
    if (r < s.most)
        return s.fewest < 2 ? 3 : 2;
    return s.fewest == 0 ? 2 : 1;
}

std::vector<PanelLine> panel_lines(const Writer& writer, const texts::Texts& texts,
                                   const items::ItemTable& table, const Checked& c,
                                   std::span<const mix::Recipe> recipes, float window_width) {
    std::vector<PanelLine> out;
    int w = 0;
    const auto y_of = [&] { return 200.0f + 15.0f * static_cast<float>(w); };
    // An index past the end of the recipes is treated as no recipe. The pointers reach into the
    // caller's span and are used within this call only.
    const mix::Recipe* nearest =
        c.nearest && *c.nearest < recipes.size() ? &recipes[*c.nearest] : nullptr;
    const mix::Recipe* matched =
        c.matched && *c.matched < recipes.size() ? &recipes[*c.matched] : nullptr;
    if (nearest) {
        if (!matched) {
            const auto header = fill::first(game_text(texts, 2334), recipe_name(*nearest, texts));
            auto [first, rest] = split_at_width(writer, header, window_width, 150.0f);
            out.push_back({std::move(first), 280.0f, 200.0f, HEADER});
            if (rest) {
                w = 1;
                out.push_back({std::move(*rest), 285.0f, 215.0f, HEADER});
            }
        }
        static constexpr std::array<glm::vec4, 4> colours{RED, RED, LIGHT_BLUE, YELLOW};
        for (std::size_t i = 0; i < nearest->slots.size(); ++i) {
            const mix::Slot& s = nearest->slots[i];
            // A list shorter than the slots reads as 0 for the remainder.
            const auto r = i < c.remaining.size() ? c.remaining[i] : 0;
            const glm::vec4 colour = colours[colour_class(s, r, c.empty)];
            auto [first, rest] =
                split_at_width(writer, slot_entry(s, table, texts), window_width, 156.0f);
            ++w;
            out.push_back({std::move(first), 275.0f, y_of(), colour});
            if (rest) {
                ++w;
                out.push_back({std::move(*rest), 280.0f, y_of(), colour});
            }
        }
        // Leaves one row blank before the notes: with a short header and two short slots at 215
        // and 230, the first note lands at 260.
        ++w;
    } else {
        out.push_back({c.empty ? std::string(game_text(texts, 2346))
                               : fill::first(game_text(texts, 2334), game_text(texts, 601)),
                       280.0f, 200.0f, RED});
        w = 1;
    }
    const auto ids = matched   ? note_ids(*matched)
                     : nearest ? hint_ids(*nearest)
                               : std::array<std::int32_t, 3>{};
    for (std::int32_t id : ids)
        if (id > 0) {
            ++w;
            out.push_back({text_of(texts, id), 280.0f, y_of(), RED});
        }
    return out;
}

// The lines bring their own place and colour; after a change of window width they need building
// again, as their breaks would no longer fit.
void render_panel(gfx::Frame& frame, Writer& writer, std::span<const PanelLine> lines) {
    for (const PanelLine& l : lines)
        draw::bold_text(writer, frame, l.text, l.colour, BACK, l.x, l.y);
}

}  // namespace vorn_3d::ui::interface::recipe
