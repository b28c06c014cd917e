/*
 * Turns an item's table record and its packed flags into the numbers the game shows and checks.
 * convert looks up the record, unpacks the flags, then works out damage, magic, rate, defence and
 * requirements, and last adds the option lines in a fixed order. Level, excellent bits and set
 * mark feed most of these formulas, which use whole-number division, so the order of the steps
 * affects the rounding. Results that could outgrow their field go through clamp_to.
 */
#include "items/convert.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace vorn_3d::items::convert {

namespace {

template <class T>
T clamp_to(std::uint64_t v) {
    // The comparison is made in 64 bits before the cast, so a large value stops at the type's
    // maximum and does not wrap: 300 becomes 255 in a byte.
    return static_cast<T>(std::min<std::uint64_t>(v, std::numeric_limits<T>::max()));
}

bool in(std::uint32_t d, std::uint32_t lo, std::uint32_t hi) {
    return d >= lo && d <= hi;
}

bool one_of(std::uint32_t d, std::initializer_list<std::uint32_t> list) {
    return std::find(list.begin(), list.end(), d) != list.end();
}

std::uint32_t u16_at(std::span<const std::uint8_t> r, std::size_t at) {
    // Low byte first: 0x34 then 0x12 gives 0x1234. The caller must make sure that at + 1 lies
    // inside the record.
    return static_cast<std::uint32_t>(r[at] | (r[at + 1] << 8));
}

// Items whose excellent bits count for nothing in their values.
bool unmarked_excellent(std::uint32_t d) {
    return one_of(d, {19, 1037, 2066, 2570, 6686}) || in(d, 6147, 6150) || in(d, 6180, 6184);
}

// Items that take no mark lines and no marked level requirement.
bool no_mark(std::uint32_t d) {
    return one_of(d, {22, 23, 1038, 2069, 2572}) || in(d, 3613, 3617) || in(d, 4125, 4129) ||
           in(d, 4637, 4641) || in(d, 5149, 5153) || in(d, 5661, 5665);
}

// Arrows, bolts and their kin: no luck line and no option line.
bool ammunition(std::uint32_t d) {
    return one_of(d, {2055, 2063, 2311, 2319});
}

}  // namespace

std::uint32_t level_bonus(std::uint32_t l) {
    if (l <= 9)
        return 3 * l;
    static constexpr std::uint32_t high[] = {31, 36, 42, 49};
    return l <= 13 ? high[l - 10] : 27;
}

Converted convert(const ItemTable& table, std::uint8_t group, std::uint8_t index,
                  std::uint32_t flags, std::uint16_t c) {
    Converted out;
    const auto d = static_cast<std::uint32_t>(ItemTable::code_of(group, index));
    const auto r = table.record(d);
    // The reads below rely on this check and go as far as byte 77 of the record.
    if (r.size() < ItemTable::record_length)
        return out;

    // The level byte holds the option in bits 0 and 1, luck in bit 2, the level in bits 3 to 6 and
    // one more line in bit 7. For example, 0x5D is level 11 with luck and option 1.
    const std::uint32_t level_byte = flags & 0xFF;
    const std::uint32_t excellent = (flags >> 8) & 0xFF;
    const std::uint32_t set_mark = (flags >> 16) & 3;
    const std::uint32_t l = (level_byte >> 3) & 15;
    // Bit 6 of the excellent byte adds 4, so the option runs from 0 to 7.
    const std::uint32_t option = (level_byte & 3) + 4 * ((excellent >> 6) & 1);
    const std::uint32_t x = unmarked_excellent(d) ? 0 : excellent & 0x3F;
    // A mark of 3 counts as no set.
    const bool set = set_mark == 1 || set_mark == 2;
    const bool marked = x != 0 || set;
    const std::uint32_t g = u16_at(r, 32);
    const std::uint32_t t = level_bonus(l);
    // Tests the raw byte, not x, so an item that unmarked_excellent names can still get lines for
    // its bits.
    const auto bit = [&](unsigned b) { return ((excellent >> b) & 1) != 0; };

    const auto marked_bonus = [&](std::uint32_t v) -> std::uint32_t {
        if (!marked)
            return 0;
        if (d == 2567)
            return 25;
        if (d == 2054)
            return 30;
        if (d == 1030)
            return 15;
        // With v = 40 and g = 50 this gives 20 + 5 = 25. A g of 0 gives no bonus, which also
        // avoids dividing by zero.
        return g != 0 ? v * 25 / g + 5 : 0;
    };

    const std::uint32_t a = r[38];
    const std::uint32_t set_damage = set ? (g + 30) / 40 + 5 : 0;
    if (a != 0)
        out.damage_min = clamp_to<std::uint16_t>(a + marked_bonus(a) + set_damage + t);
    // The bonus is taken from the minimum here too, so both ends rise by the same amount: 40 to 60
    // with g = 50, an excellent bit and level 10 becomes 96 to 116.
    if (r[39] != 0)
        out.damage_max = clamp_to<std::uint16_t>(r[39] + marked_bonus(a) + set_damage + t);

    if (const std::uint32_t m = r[47]; m != 0) {
        const std::uint32_t m2 = m + marked_bonus(m) + (set ? (g + 30) / 60 + 2 : 0);
        // Halved and cut to seven bits before the level part is added: 60 at level 10, unmarked,
        // gives (31 + 60) / 2 = 45, then 65.
        std::uint32_t magic = ((t + m2) / 2) & 0x7F;
        if (!in(d, 1032, 1039))
            magic += 2 * l;
        out.magic = clamp_to<std::uint8_t>(magic);
    }

    if (const std::uint32_t rate = r[40]; rate != 0)
        out.rate = clamp_to<std::uint8_t>(rate + (marked && g != 0 ? rate * 25 / g + 5 : 0) + t);

    if (const std::uint32_t f = r[41]; f != 0) {
        std::uint32_t def;
        if (group == 6) {
            def = f + l;
            if (set)
                def += def * 20 / (g + 30) + 2;
        } else {
            def = f + (marked && g != 0 ? f * 12 / g + g / 5 + 4 : 0);
            // def on the right already holds the marked bonus. With f = 20 and g = 50 a set item
            // has 38 here and gains 2 + 1 + 2, giving 43.
            if (set)
                def += (g + 30) / 30 + def * 3 / (g + 30) + 2;
            const bool wing = in(d, 6180, 6184);
            const std::uint32_t k = (in(d, 6147, 6150) || d == 6686) ? 2 : wing ? 4 : 3;
            // Levels up to 9 count k each, and 10 to 13 add a table value on top: at level 11 with
            // k = 3 that is 27 + 9. Levels 14 and 15 get only the first part.
            def += k * std::min<std::uint32_t>(l, 9);
            static constexpr std::uint32_t high[] = {4, 9, 15, 22};
            static constexpr std::uint32_t high_wing[] = {5, 11, 18, 26};
            if (l >= 10 && l <= 13)
                def += wing ? high_wing[l - 10] : high[l - 10];
        }
        out.defence = clamp_to<std::uint16_t>(def);
    }

    if (r[42] != 0)
        out.defence_42 = clamp_to<std::uint16_t>(t + r[42]);

    // Stat requirements grow with the rank, the level and the marks.
    const std::uint64_t rank = std::uint64_t{g} + (x != 0 ? 25 : set ? 30 : 0) + 3 * l;
    const auto need = [&](std::size_t at, std::uint64_t per) -> std::uint16_t {
        const std::uint64_t base = u16_at(r, at);
        // A base of 0 means no requirement, so the fixed 20 is not added. A base of 80 with per 3
        // and a rank of 105 gives 252 + 20 = 272.
        return base == 0 ? 0 : clamp_to<std::uint16_t>(base * rank * per / 100 + 20);
    };
    out.need_48 = need(48, 3);
    out.need_50 = need(50, 3);
    out.need_52 = need(52, 4);
    out.need_54 = need(54, 3);
    out.need_56 = static_cast<std::uint16_t>(u16_at(r, 56));

    std::uint32_t need_level = u16_at(r, 58);
    if (need_level != 0 && group >= 12 && d != 6693 && !in(d, 6151, 6656))
        need_level += (in(d, 6147, 6150) ? 5 : 4) * l;
    // Replaces the value worked out so far but comes before the marked step, so a marked 6666
    // below level 3 needs 40.
    if (d == 6666)
        need_level = l < 3 ? 20 : 50;
    if (marked && need_level != 0 && d != 6693 && !no_mark(d))
        need_level += 20;
    out.need_level = clamp_to<std::uint16_t>(need_level);

    // The option lines.
    auto& lines = out.options;
    const auto line = [&](std::uint32_t code, std::uint32_t value) {
        lines.emplace_back(static_cast<std::uint8_t>(code), clamp_to<std::uint8_t>(value));
    };
    if (!no_mark(d) && in(d, 6147, 6150)) {
        const std::uint32_t w = 5 * l + 50;
        if (bit(0))
            line(100, w);
        if (bit(1))
            line(101, w);
        if (bit(2))
            line(102, 3);
        if (bit(3))
            line(103, 50);
        if (bit(4))
            line(97, 5);
    }
    if ((level_byte & 0x80) != 0 && r[35] != 0)
        line(r[35], 0);
    if ((level_byte & 4) != 0) {
        const bool luck =
            group < 12 ? !ammunition(d) : (d <= 6150 || in(d, 6180, 6184) || d == 6686);
        if (luck)
            line(84, 0);
    }
    if (option > 0) {
        const std::uint32_t o = option;
        bool gear = true;
        // Ammunition fails this test and falls through to gear = false, so it gets neither an
        // option line nor the higher need_48.
        if (group <= 4 && !ammunition(d))
            line(80, 4 * o);
        else if (group == 5)
            line(81, 4 * o);
        else if (group == 6)
            line(82, 5 * o);
        else if (group >= 7 && group <= 11)
            line(83, 4 * o);
        else
            gear = false;
        // Added after the scaling: option 3 raises need_48 by 15, even where it was 0.
        if (gear)
            out.need_48 = clamp_to<std::uint16_t>(std::uint64_t{out.need_48} + 5 * o);
        else if (group >= 12) {
            // For 6147 to 6150 bit 5 of the excellent byte chooses between two lines: 6147 with
            // option 2 gives code 85 with 2 when it is set, and code 80 with 8 when it is clear.
            if (d == 6680)
                line(176, o);
            else if (d == 6684)
                line(177, o);
            else if (d >= 6664 && group < 14) {
                if (d != 6686)
                    line(85, o);
            } else if (d == 6144)
                line(85, o);
            else if (d == 6145)
                line(81, 4 * o);
            else if (d == 6146)
                line(80, 4 * o);
            else if (d == 6147)
                bit(5) ? line(85, o) : line(80, 4 * o);
            else if (d == 6148)
                bit(5) ? line(81, 4 * o) : line(85, o);
            else if (d == 6149)
                bit(5) ? line(80, 4 * o) : line(85, o);
            else if (d == 6150)
                bit(5) ? line(80, 4 * o) : line(81, 4 * o);
        }
    }
    const bool defensive =
        one_of(d, {6664, 6665, 6920, 6921}) || in(d, 6677, 6680) || (group >= 6 && group <= 11);
    const bool offensive = one_of(d, {6668, 6669, 6924, 6925}) || in(d, 6681, 6684) || group <= 5;
    if (defensive) {
        // Runs from bit 5 down to bit 0, so the codes come out rising from 86 to 91.
        for (unsigned b = 6; b-- > 0;)
            if (bit(b))
                line(91 - b, 0);
    } else if (offensive) {
        const bool magic_kind = group == 5 || one_of(d, {6668, 6681, 6683});
        // Bits 4 and 3 use codes 95 and 96 for the magic kind and 93 and 94 for the rest; the
        // other bits share their codes.
        const std::uint32_t first = magic_kind ? 95 : 93;
        if (bit(5))
            line(92, 0);
        if (bit(4))
            line(first, c / 20u);
        if (bit(3))
            line(first + 1, 2);
        if (bit(2))
            line(97, 7);
        if (bit(1))
            line(98, 0);
        if (bit(0))
            line(99, 0);
    }

    out.two_handed = r[30] != 0;
    std::copy_n(r.begin() + 69, 4, out.bytes_69.begin());
    out.byte_73 = r[73];
    std::copy_n(r.begin() + 74, 4, out.bytes_74.begin());
    out.durability = group == 5 ? r[46] : r[45];
    return out;
}

}  // namespace vorn_3d::items::convert
