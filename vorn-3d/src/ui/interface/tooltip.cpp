/*
 * Turns an item into a list of coloured text lines and draws that list as a centred box.
 * item_lines decodes the item's flags, converts its table record for the player's level and
 * appends lines in display order, with the small helpers above it choosing texts and colours. The
 * caller then passes the same list to place for the top edge and to render for drawing. Positions
 * and widths are in a 640 by 480 layout space, while text is measured and drawn in pixels, so
 * box_width and render convert between the two.
 */
#include "ui/interface/tooltip.hpp"

#include "items/convert.hpp"
#include "items/value.hpp"
#include "ui/interface/codes.hpp"
#include "ui/interface/inventory.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vorn_3d::ui::interface::tooltip {

namespace {

using vorn_client::items::Item;

using codes::in;
using codes::one_of;

// The money text of a price, which the 64-bit price rules can take past 32 bits.
std::string gold(std::uint64_t amount) {
    // The clamp has to come before the cast: a bare cast would wrap, so a price of 4294967296
    // would read as 0 instead of 4294967295.
    return inventory::gold_text(static_cast<std::uint32_t>(
        std::min<std::uint64_t>(amount, std::numeric_limits<std::uint32_t>::max())));
}

Line blank() {
    return Line{std::string(BLANK), false, 0};
}

std::string text_of(const texts::Texts& texts, std::size_t n) {
    return std::string(game_text(texts, n));
}

std::string with_numbers(const texts::Texts& texts, std::size_t n,
                         std::initializer_list<std::uint64_t> numbers) {
    return formatted(texts, n, std::span<const std::uint64_t>(numbers.begin(), numbers.size()));
}

// Codes whose class-stage lines are left out, and which skip the group 5, 10 and 11 notes.
bool without_classes(std::uint32_t d) {
    // Being listed here removes the class lines and the three group notes in item_lines, but not
    // the notes chosen by code, such as the two-handed sword one.
    return one_of(d, {6666, 6675, 6685, 6693, 6170, 6174, 6175, 7221, 7222}) || in(d, 6695, 6704) ||
           in(d, 6710, 6717) || in(d, 7226, 7230) || in(d, 7238, 7250);
}

// The text of class k at stage v, 0 when there is none.
std::size_t class_text(std::uint32_t k, std::uint32_t v) {
    // Rows are class numbers and columns are stages 1 to 3. A 0 entry, as for classes 3 and 4 at
    // stage 2, makes item_lines skip the line.
    static constexpr std::array<std::array<std::size_t, 3>, 5> table{{
        {20, 25, 1669},
        {21, 26, 1668},
        {22, 27, 1670},
        {23, 0, 1671},
        {24, 0, 1672},
    }};
    // Stage 0 must be stopped here, because v - 1 is unsigned and would index far outside the row.
    if (k >= table.size() || v < 1 || v > 3)
        return 0;
    return table[k][v - 1];
}

// One option's main text and whether its number is the skill value, the option's value or none.
struct OptionText {
    enum Number { Skill, Value, None } number;
    std::size_t text;
};

std::optional<OptionText> option_text(std::uint32_t kind) {
    using O = OptionText;
    // Runs of kinds have their texts in the same order, so a fixed offset finds them: kind 20
    // gives text 82. The later ranges work alike, with kind 81 giving 89, 90 giving 626, 102
    // giving 742 and 106 giving 1674.
    if (in(kind, 18, 24))
        return O{O::Skill, kind + 62};
    switch (kind) {
        case 49:
            return O{O::Skill, 745};
        case 54:
            return O{O::Skill, 920};
        case 56:
            return O{O::Skill, 98};
        case 60:
            return O{O::Skill, 1210};
        case 62:
            return O{O::Skill, 1189};
        case 66:
            return O{O::Skill, 1186};
        case 76:
            return O{O::Skill, 1928};
        case 84:
            return O{O::None, 87};
        case 85:
            return O{O::Value, 92};
        case 110:
            return O{O::None, 746};
        case 140:
            return O{O::Value, 985};
        case 141:
            return O{O::Value, 986};
        case 142:
            return O{O::Value, 988};
        case 143:
            return O{O::Value, 987};
        case 144:
            return O{O::Value, 954};
        case 148:
            return O{O::Value, 577};
        case 150:
            return O{O::Value, 959};
        case 176:
            return O{O::Value, 1087};
        case 177:
            return O{O::Value, 1088};
        default:
            break;
    }
    if (in(kind, 80, 83))
        return O{O::Value, kind + 8};
    if (in(kind, 86, 99))
        return O{O::Value, kind + 536};
    if (in(kind, 100, 104))
        return O{O::Value, kind + 640};
    if (in(kind, 105, 107))
        return O{O::Value, kind + 1568};
    // A kind with no text yields nothing, and item_lines then leaves that option out instead of
    // showing an empty line.
    return std::nullopt;
}

bool two_handed_sword(std::uint32_t d) {
    return one_of(d, {21, 23, 25, 31});
}

void requirement(std::vector<Line>& out, const texts::Texts& texts, std::size_t n,
                 std::uint32_t required, std::uint32_t have) {
    // A requirement of 0 means the item does not ask for this value, so no line is added.
    if (required == 0)
        return;
    if (have >= required) {
        out.push_back({with_numbers(texts, n, {required}), false, 0});
        return;
    }
    out.push_back({with_numbers(texts, n, {required}), false, 2});
    // The shortfall gets a line of its own: with 100 required and 80 at hand it shows 20. The
    // subtraction cannot wrap, since the case have >= required has already returned.
    out.push_back({with_numbers(texts, 74, {required - have}), false, 2});
}

}  // namespace

glm::vec4 text_colour(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return {0.5f, 0.7f, 1.0f, 1.0f};
        case 2:
            return {1.0f, 0.2f, 0.1f, 1.0f};
        case 3:
            return {1.0f, 0.8f, 0.1f, 1.0f};
        case 4:
            return {0.1f, 1.0f, 0.5f, 1.0f};
        case 6:
            return {1.0f, 0.1f, 1.0f, 1.0f};
        case 9:
            return {0.0f, 1.0f, 0.0f, 1.0f};
        case 10:
            return {0.4f, 0.4f, 0.4f, 1.0f};
        case 11:
            return {0.8f, 0.5f, 0.8f, 1.0f};
        default:
            // Kinds 5, 7 and 8 end up here too: their text is white and only the bar behind it
            // carries the colour. Kind 9 has both a green text and a bar.
            return WHITE;
    }
}

bool has_bar(std::uint8_t kind) {
    // Keep this list in step with the cases of bar_colour; a kind named only here would get a
    // fully transparent bar.
    return kind == 5 || kind == 7 || kind == 8 || kind == 9;
}

glm::vec4 bar_colour(std::uint8_t kind) {
    switch (kind) {
        case 5:
            return {160.0f / 255.0f, 0.0f, 0.0f, 1.0f};
        case 7:
            return {0.0f, 0.0f, 160.0f / 255.0f, 1.0f};
        case 8:
            return {160.0f / 255.0f, 0.4f, 0.0f, 1.0f};
        case 9:
            return {60.0f / 255.0f, 60.0f / 255.0f, 200.0f / 255.0f, 1.0f};
        default:
            return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

std::uint8_t plain_colour(std::uint32_t level, bool has_options) {
    return level >= 7 ? 3 : has_options ? 1 : 0;
}

std::uint8_t name_colour(std::uint32_t d, std::uint32_t level, bool has_options, bool excellent,
                         bool set_item) {
    const std::uint8_t plain = plain_colour(level, has_options);
    // For a few codes the special colour falls back to the plain one, so they still show their
    // level and options; the rest of the special items are always kind 3.
    const std::uint8_t special = (in(d, 6180, 6184) || d == 6686) ? plain : 3;
    if (one_of(d, {19, 1037, 2066, 2570}))
        return 6;
    if (one_of(d, {6159, 6672, 6673, 6708, 6709, 7181, 7182, 7184, 7185, 7186, 7187, 7190, 7199,
                   7233, 7234, 7235}))
        return special;
    // Being a set item outranks being excellent, and excellent counts only together with options.
    // An excellent item at level 7 with options is therefore kind 4, not 3.
    const std::uint8_t general = set_item ? 9 : (excellent && has_options) ? 4 : plain;
    if (d < 6147)
        return general;
    // The codes 6147 to 6150 ignore the set and excellent colours; codes above them take the
    // special colour.
    if (d <= 6150)
        return plain;
    return special;
}

std::string formatted(const texts::Texts& texts, std::size_t n,
                      std::span<const std::uint64_t> numbers) {
    return draw::format(game_text(texts, n), numbers);
}

std::string replace_first(std::string_view text, std::string_view token, std::string_view with) {
    // Only the first match is filled, so a text with two equal tokens is completed by two calls in
    // a row, as the buying price does. A text without the token comes back unchanged.
    const std::size_t at = text.find(token);
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += with;
    out += text.substr(at + token.size());
    return out;
}

std::vector<Line> item_lines(const Item& item, const items::ItemTable& table,
                             const items::sets::ItemSets& sets, const texts::Texts& texts,
                             const skills::SkillTable& skills, const Player& player,
                             std::uint32_t mode, std::int32_t surcharge) {
    const std::uint32_t d = item.code();
    const std::uint32_t flags = items::value::flags_of(item);
    // The flags pack the level in bits 3 to 6, the excellent byte in bits 8 to 15 and the tier in
    // bits 16 and 17. Flags of 0x138 give level 7, excellent byte 1 and tier 0.
    const std::uint32_t level = (flags >> 3) & 15;
    const std::uint32_t excellent_byte = (flags >> 8) & 0xFF;
    const std::uint32_t tier = (flags >> 16) & 3;
    // Only the low six bits of the byte make an item excellent; the top two are ignored here.
    const bool excellent = (excellent_byte & 0x3F) != 0;
    const bool set_item = tier == 1 || tier == 2;
    const auto conv = items::convert::convert(table, item.group, item.index, flags, player.level);
    const auto record = table.record(d);
    // Reads past the end of the record give 0, so an item with an empty or short record simply
    // loses the lines that depend on those bytes.
    const auto raw = [&](std::size_t at) -> std::uint8_t {
        return at < record.size() ? record[at] : 0;
    };
    const bool has_options = !conv.options.empty();
    const std::uint8_t colour = name_colour(d, level, has_options, excellent, set_item);

    std::vector<Line> out;
    out.push_back(blank());

    // The price.
    if (mode != NO_PRICE && items::value::sellable(item)) {
        // An odd mode shows one price. An even one shows two: the price with the surcharge and the
        // one without.
        if ((mode & 1) != 0) {
            const auto p = items::value::price(table, item, 1);
            out.push_back({replace_first(game_text(texts, 63), "%s", gold(p)), false, colour});
        } else {
            const std::uint64_t p = items::value::price(table, item, 0);
            const std::int64_t signed_p = static_cast<std::int64_t>(p);
            // The sum is signed so that a negative surcharge lowers the price, and the result is
            // held at 0 before it goes back to unsigned. The division drops fractions: a price of
            // 50 with a surcharge of 3 becomes 51.
            const std::int64_t with = signed_p + signed_p * surcharge / 100;
            const std::string first =
                replace_first(game_text(texts, 1620), "%s",
                              gold(static_cast<std::uint64_t>(std::max<std::int64_t>(with, 0))));
            // The first call used up the first "%s" for the price with the surcharge, so this one
            // fills the second with the base price. Swapping the calls would swap the two amounts.
            out.push_back({replace_first(first, "%s", gold(p)), false, colour});
        }
        out.push_back(blank());
    }

    // The name.
    std::string name = table.name(item.group, item.index);
    // The tier picks the entry in the code's row, and that entry is an index into the set names.
    // The code and the index are both checked against their list sizes, and 0 and 255 give no set
    // name.
    if (tier >= 1 && tier <= 3 && d < sets.types().size()) {
        const std::uint8_t s = sets.types()[d][tier - 1];
        if (s >= 1 && s <= 254 && s < sets.names().size() && !sets.names()[s].empty())
            name = fmt::format("{} {}", sets.names()[s], name);
    }
    // This goes in front of the set name, and the level is appended last, so a full name reads:
    // text 620, set name, item name, "+7".
    if (excellent)
        name = fmt::format("{} {}", game_text(texts, 620), name);
    if (level != 0)
        name = fmt::format("{} +{}", name, level);
    out.push_back({std::move(name), true, colour});
    out.push_back(blank());

    // The values.
    const std::uint8_t when_excellent = excellent ? 1 : 0;
    if (item.group != 15 && conv.damage_min != 0)
        out.push_back({fmt::format("{}: {} ~ {}", game_text(texts, conv.two_handed ? 41 : 40),
                                   conv.damage_min, conv.damage_max),
                       false, when_excellent});
    if (conv.defence != 0)
        out.push_back({with_numbers(texts, 65, {conv.defence}), false,
                       static_cast<std::uint8_t>(excellent && in(item.group, 7, 11) ? 1 : 0)});
    if (conv.defence_42 != 0)
        out.push_back({with_numbers(texts, 66, {conv.defence_42}), false, 0});
    // The raw byte decides whether the line appears, while the number shown is the converted rate.
    if (raw(40) != 0)
        out.push_back({with_numbers(texts, 67, {conv.rate}), false, when_excellent});
    if (raw(43) != 0)
        out.push_back({with_numbers(texts, 64, {raw(43)}), false, 0});
    if (raw(44) != 0)
        out.push_back({with_numbers(texts, 68, {raw(44)}), false, 0});

    // The durability.
    if ((item.group == 14 && item.index <= 8) || in(d, 7203, 7208) || in(d, 7214, 7218) ||
        d == 2055 || d == 2063)
        out.push_back({with_numbers(texts, 69, {item.durability}), false, 0});
    else if (d == 6666)
        out.push_back({with_numbers(texts, 95, {item.durability}), false, 0});
    else if (in(d, 6656, 6663))
        out.push_back({with_numbers(texts, 70, {item.durability}), false, 0});
    else if (conv.durability != 0)
        out.push_back({with_numbers(texts, 71,
                                    {item.durability,
                                     items::value::max_durability(conv.durability, d, flags)}),
                       false, 0});

    if ((d == 2055 || d == 2063) && level > 0) {
        // The number grows by two per level: level 1 shows 3 and level 3 shows 7. Level 0 has
        // neither of these lines.
        out.push_back({with_numbers(texts, 577, {level * 2 + 1}), false, 1});
        out.push_back({with_numbers(texts, 88, {1}), false, 1});
    }

    // The elements.
    for (std::size_t k = 0; k < 7; ++k)
        if (raw(74 + k) != 0) {
            const std::string t =
                replace_first(game_text(texts, 72), "%s", game_text(texts, 48 + k));
            out.push_back({replace_first(t, "%d", fmt::format("{}", level + 1)), false, 0});
        }

    // The requirements.
    if (d != 6670)
        requirement(out, texts, 76, conv.need_level, player.level);
    requirement(out, texts, 73, conv.need_48, player.strength);
    requirement(out, texts, 75, conv.need_50, player.agility);
    requirement(out, texts, 1930, conv.need_54, player.vitality);
    requirement(out, texts, 77, conv.need_52, player.energy);
    requirement(out, texts, 698, conv.need_56, player.command);

    // The classes that may use it.
    const bool classless = without_classes(d);
    if (!classless) {
        out.push_back(blank());
        // Each byte holds the lowest stage at which that class may use the item, and 0 rules the
        // class out. When all five are 1 there is no restriction to show, so only the blank line
        // remains.
        const std::array<std::uint8_t, 5> stages{raw(69), raw(70), raw(71), raw(72), raw(73)};
        const bool everyone =
            std::all_of(stages.begin(), stages.end(), [](std::uint8_t v) { return v == 1; });
        if (!everyone)
            for (std::uint32_t k = 0; k < stages.size(); ++k) {
                const std::size_t t = class_text(k, stages[k]);
                if (t == 0)
                    continue;
                // A line is unmarked only for the player's own class at a sufficient stage. A
                // class 1 player at stage 1 sees a class 1 line for stage 2 with the kind 5 bar.
                const bool mine = player.class_number == k && player.class_stage >= stages[k];
                out.push_back({replace_all(game_text(texts, 61), 's', game_text(texts, t)), false,
                               static_cast<std::uint8_t>(mine ? 0 : 5)});
            }
    }

    // Notes on the item's kind.
    const auto note = [&](std::string text) {
        out.push_back(blank());
        out.push_back({std::move(text), true, 1});
    };
    if (!classless && item.group == 11 && level >= 5)
        note(text_of(texts, 78));
    if (!classless && item.group == 10 && level >= 5)
        note(text_of(texts, 93));
    if ((!classless && item.group == 5) || two_handed_sword(d))
        note(with_numbers(texts, 79, {conv.magic}));
    if (in(d, 1032, 1039))
        note(with_numbers(texts, 1234, {conv.magic}));

    // The options.
    if (has_options) {
        out.push_back(blank());
        for (const auto& [kind, value] : conv.options) {
            const auto o = option_text(kind);
            if (!o)
                continue;
            std::string main;
            // For skill options the kind doubles as the skill number, and the value shown comes
            // from the skill table instead of the option.
            if (o->number == OptionText::Skill)
                main = with_numbers(texts, o->text, {skills.u16(kind, 34)});
            else if (o->number == OptionText::Value)
                main = with_numbers(texts, o->text, {value});
            else
                main = formatted(texts, o->text, {});
            out.push_back({std::move(main), false, 1});
            // These extra lines belong directly under the option just added, which is why they are
            // pushed inside the loop. Kind 80 gets its second line only on the two-handed sword
            // codes.
            if (kind == 49)
                out.push_back({text_of(texts, 179), false, 5});
            else if (kind == 62)
                out.push_back({text_of(texts, 1201), false, 5});
            else if (kind == 80 && two_handed_sword(d))
                out.push_back({with_numbers(texts, 89, {value}), false, 1});
            else if (kind == 84)
                out.push_back({formatted(texts, 94, {}), false, 1});
        }
    }
    // The list opens and closes with a blank line, which gives the box half a line of margin at
    // both ends and means it is never empty.
    out.push_back(blank());
    return out;
}

float line_height(const gfx::Frame& frame) {
    // The entries are 480 times the text sizes 12 to 15, so size 12 on a frame 960 high gives 6
    // layout units. small_size must stay within 12 to 15, as the size is used directly as the
    // table index.
    static constexpr std::array<float, 4> per{5760.0f, 6240.0f, 6720.0f, 7200.0f};
    const float s = small_size(frame.base.x);
    return per[static_cast<std::size_t>(s - 12.0f)] / frame.base.y;
}

float lines_height(std::span<const Line> lines, float lh) {
    const auto b = static_cast<float>(
        std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.blank(); }));
    const auto n = static_cast<float>(lines.size());
    // Ten lines of which four are blank, at a line height of 6, come to 36 + 12 = 48.
    return lh * (n - b) + lh * b * 0.5f;
}

Placed place(const gfx::Frame& frame, std::span<const Line> lines, std::uint8_t cells,
             float anchor_x, float anchor_y) {
    // A frame without height (a minimised window) has no line height: the box stays at the
    // anchor.
    if (!(frame.base.y >= 1.0f))
        return {anchor_x, anchor_y};
    const float h = std::floor(lines_height(lines, line_height(frame)));
    float y = std::floor(anchor_y - h);
    // With the anchor at 30 and a height of 50 the top would be -20, so for an item two cells high
    // the box starts at 30 + 40 = 70.
    if (y < 0.0f)
        y = anchor_y + static_cast<float>(cells) * 20.0f;
    return {anchor_x, y};
}

float box_width(const Writer& writer, const gfx::Frame& frame, std::span<const Line> lines) {
    const float s = small_size(frame.base.x);
    float widest = 0.0f;
    for (const Line& l : lines)
        if (!l.blank())
            widest = std::max(widest, writer.width(l.text, s) + (l.bold ? 1.0f : 0.0f));
    // Widths are measured in pixels and brought to layout units before the margin of 4 is added:
    // 200 pixels on a frame 1280 wide give 104. The extra pixel for bold lines leaves room for the
    // shifted copies render may draw. The frame's width must not be 0.
    return widest / (frame.base.x / 640.0f) + 4.0f;
}

float box_left(float x, float w) {
    float x0 = std::max(0.0f, std::trunc(x - w / 2.0f));
    // The right edge is corrected last and so wins over the left one. With x = 600 and w = 100 the
    // box moves from 550 to 539; a box wider than 640 gets a negative left edge.
    if (x0 + w > 640.0f)
        x0 = std::trunc(640.0f - w - 1.0f);
    return x0;
}

void render(Writer& writer, gfx::Frame& frame, std::span<const Line> lines, float x, float top) {
    // Both frame sizes are divisors below. Writing the tests in negated form also turns away a NaN
    // size.
    if (lines.empty() || !(frame.base.x >= 1.0f) || !(frame.base.y >= 1.0f))
        return;
    const float s = small_size(frame.base.x);
    const float sx = frame.base.x / 640.0f;
    const float lh = s * 480.0f / frame.base.y;
    const float w = box_width(writer, frame, lines);
    // The factor 1.1 is the same one used to advance ly below; the two must change together or the
    // lines no longer fit the box.
    const float H = lines_height(lines, lh) * 1.1f;
    const float x0 = box_left(x, w);
    const float y = top;

    layout_view(frame);
    constexpr glm::vec4 black{0.0f, 0.0f, 0.0f, 1.0f};
    const auto strip = [&](float rx, float ry, float rw, float rh, glm::vec4 c) {
        frame.bitmap(gfx::WHITE, state::PICTURE_ALPHA, {rx, ry, rw, rh}, {0.0f, 0.0f, 0.0f, 0.0f},
                     c);
    };
    // Four one-unit strips form the border outside the box, and the see-through background then
    // fills the inside without overlapping them.
    strip(x0 - 1.0f, y - 1.0f, w + 1.0f, 1.0f, black);
    strip(x0 - 1.0f, y - 1.0f, 1.0f, H + 1.0f, black);
    strip(x0 + w, y - 1.0f, 1.0f, H + 2.0f, black);
    strip(x0 - 1.0f, y + H, w + 2.0f, 1.0f, black);
    strip(x0, y, w, H, {0.0f, 0.0f, 0.0f, 0.8f});

    // From here on coordinates are pixels, so every layout value has to be scaled before it is
    // used; ly itself stays in layout units.
    pixel_view(frame);
    const float copies = std::max(1.0f, std::round(writer.scale()));
    const int repeat = static_cast<int>(std::min(copies, 16.0f));
    float ly = y;
    for (const Line& l : lines) {
        if (l.blank()) {
            ly += lh * 0.5f * 1.1f;
            continue;
        }
        const float ox = (x0 + 1.0f) * sx;
        const float oy = ly * frame.base.y / 480.0f;
        const float bar_w = (w - 2.0f) * sx;
        if (has_bar(l.colour))
            plain_box(frame, ox, oy, ox + bar_w, oy + s, bar_colour(l.colour));
        // The text is centred within the bar's width and floored, so that glyphs start on whole
        // pixels.
        const float tx = std::floor(ox + (bar_w - std::floor(writer.width(l.text, s))) / 2.0f);
        const float ty = std::floor(oy);
        const glm::vec4 c = text_colour(l.colour);
        if (!l.bold) {
            writer.draw(frame, l.text, c, false, tx, ty, s);
        } else if (writer.has_bold()) {
            writer.draw(frame, l.text, c, true, tx, ty, s);
        } else {
            // Without a bold face the line is drawn several times, each copy shifted a little to
            // the right. At a scale of 2 the shifts are 0, 0.5 and 1 pixel; the cap of 16 limits
            // the number of draws at large scales.
            for (int i = 0; i <= repeat; ++i)
                writer.draw(frame, l.text, c, false, tx + static_cast<float>(i) / copies, ty, s);
        }
        ly += lh * 1.1f;
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::tooltip
