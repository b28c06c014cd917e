/*
 * Works out what an item costs to buy or brings when sold, and whether it may be sold at all.
 * price() takes the first source that applies: the fixed price in the record, a special price by
 * item code, the record's value byte 60, and last the base_value() formula. Selling then usually
 * takes a third and subtracts wear, measured against max_durability(), before the result is
 * rounded. sellable() is a separate test that price() does not consult. Nothing here keeps state,
 * so the same item, table and selling flag give the same price.
 */
#include "items/value.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace vorn_3d::items::value {

namespace {

using convert::Option;

// Intermediate values of the formula saturate here, far above the cap, so that the result is
// min(exact value, cap) for every item short of absurd table values.
constexpr std::uint64_t CEILING = std::uint64_t{1} << 62;

// Both operands are held to 2^62 before adding, so the sum is at most 2^63 and cannot wrap.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return std::min(CEILING, std::min(a, CEILING) + std::min(b, CEILING));
}

// Dividing the ceiling by b tests for overflow before the product is formed; the zero test above
// it also keeps that division valid.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0)
        return 0;
    return a > CEILING / b ? CEILING : a * b;
}

// A non-negative double cut toward zero, saturated at `limit`; NaN gives 0.
std::uint64_t cut(double x, std::uint64_t limit = CEILING) {
    // Written as a negated comparison so that NaN takes this branch too. The limit is tested next,
    // while x is still a double, because converting a value out of range to an integer is
    // undefined.
    if (!(x > 0.0))
        return 0;
    if (x >= static_cast<double>(limit))
        return limit;
    return std::min(limit, static_cast<std::uint64_t>(x));
}

bool in(std::uint32_t d, std::uint32_t lo, std::uint32_t hi) {
    return d >= lo && d <= hi;
}

bool one_of(std::uint32_t d, std::initializer_list<std::uint32_t> list) {
    return std::find(list.begin(), list.end(), d) != list.end();
}

// The share a numbered option adds: (6, 14, 28, 56) tenths for steps 1 to 4 of `step`.
std::uint64_t step_share(std::uint32_t f, std::uint32_t step, std::uint64_t y) {
    static constexpr double tenths[] = {6, 14, 28, 56};
    // Values that are not a multiple of the step, or lie beyond its fourth multiple, add nothing.
    // With step 4, a value of 8 is step 2 and adds 14 tenths, or 1.4 times y.
    if (f == 0 || f % step != 0 || f / step > 4)
        return 0;
    return cut(tenths[f / step - 1] * static_cast<double>(y) / 10.0);
}

// A special price: H prices go through the H ending, W prices through the W ending.
struct Special {
    // price() looks at the kind only for codes 6688 to 6693; for other codes both kinds are
    // handled alike.
    enum Kind { H, W } kind;
    std::uint64_t gold;
};

// The item code d selects the rule, l is the level, e the durability, V the record's byte 60 and r
// the whole record. An empty result sends price() on to the general formulas, while a price of 0
// is a final answer and stops the search.
std::optional<Special> special(std::uint32_t d, std::uint32_t l, std::uint64_t e, std::uint32_t V,
                               std::span<const std::uint8_t> r, std::span<const Option> lines) {
    const auto H = [](std::uint64_t g) { return Special{Special::H, g}; };
    const auto W = [](std::uint64_t g) { return Special{Special::W, g}; };
    // Only levels 0 and 1 have a price here; a higher level is worth 0.
    const auto by_level = [&](std::uint64_t at0, std::uint64_t at1) {
        return H(l == 0 ? at0 : l == 1 ? at1 : 0);
    };
    switch (d) {
        case 2055:
        case 2063: {
            static constexpr std::array<std::uint64_t, 3> arrows{70, 1200, 2000};
            static constexpr std::array<std::uint64_t, 3> bolts{100, 1400, 2200};
            const auto& per = d == 2055 ? arrows : bolts;
            const std::uint64_t D = r[45];
            // The price is per full stack of D and scales with the durability: 100 left of 255 at
            // level 1 gives 100 × 1200 / 255 = 470 for code 2055. The level test also keeps the
            // index inside the three entries.
            return H(D == 0 || l >= 3 ? 0 : e * per[l] / D);
        }
        case 6159:
            return H(810'000);
        case 6174:
            return H((l + 1) * std::uint64_t{90'000'000});
        case 6175:
            return H((l + 1) * std::uint64_t{60'000'000});
        case 6659: {
            // Each option line with one of these codes adds 300,000 to the base, so two of them
            // give 1,560,000.
            const auto k = std::count_if(lines.begin(), lines.end(), [](const Option& o) {
                return o.first == 97 || o.first == 103 || o.first == 104;
            });
            return W(300'000 * static_cast<std::uint64_t>(k) + 960'000);
        }
        case 6663:
            return by_level(1'500'000, 1'200'000);
        case 6667:
            return by_level(100'000, 2'400'000);
        case 6670:
            return by_level(180'000, 7'500'000);
        case 6671:
            return H(33'000'000);
        case 6672:
        case 6673: {
            static constexpr std::uint64_t per[] = {15'000, 21'000, 30'000, 39'000,
                                                    48'000, 60'000, 75'000};
            return W(l >= 1 && l <= 7 ? per[l - 1] : 0);
        }
        case 6674:
            return H(l == 1 ? 150'000 : 540'000 + 60'000 * std::uint64_t{l});
        case 6676:
            // The fixed amount holds only while byte 60 is zero; otherwise that byte prices the
            // item in price(). Codes 6687, 6708 and 6709 follow the same rule.
            if (V == 0)
                return H(l == 0 ? 30'000 : 0);
            return std::nullopt;
        case 6685:
            return H(5000);
        case 6687:
            if (V == 0)
                return by_level(30'000'000, 15'000'000);
            return std::nullopt;
        case 6708:
        case 6709:
            if (V == 0)
                return W(3'000'000);
            return std::nullopt;
        case 7175:
            return by_level(900'000 * e, 450'000 * e);
        case 7177:
            if (l == 1)
                return H(1000);
            return std::nullopt;
        case 7178:
            return H(750);
        case 7181:
            return H(9'000'000);
        case 7182:
            return H(6'000'000);
        case 7184:
            return H(45'000'000);
        case 7185:
        case 7186: {
            static constexpr std::uint64_t per[] = {30'000, 15'000, 21'000, 30'000,
                                                    45'000, 60'000, 75'000};
            // Levels above 6 share the last entry, which also keeps the index in range; code 7187
            // does the same from level 4.
            return W(per[std::min<std::uint32_t>(l, 6)]);
        }
        case 7187: {
            static constexpr std::uint64_t per[] = {120'000, 60'000, 84'000, 120'000, 180'000};
            return H(per[std::min<std::uint32_t>(l, 4)]);
        }
        case 7188:
            return H(900);
        case 7189:
            if (l == 3)
                return H(3900 * e);
            if (l == 2)
                return H(0);
            if (l <= 1)
                return W(9000);
            return std::nullopt;
        case 7190:
            return H(36'000'000);
        case 7191:
        case 7192:
        case 7193:
        case 7194:
        case 7233:
        case 7234:
        case 7235:
            return W(9000);
        case 7196:
            return H(600'000);
        case 7197:
            return H(30'000 * e);
        case 7199:
            return H(60'000'000);
        case 7203:
        case 7204:
        case 7205:
        case 7206:
        case 7207:
        case 7208: {
            static constexpr std::uint64_t per[] = {2000, 4000, 6000, 2500, 5000, 7500};
            return H(e * per[d - 7203]);
        }
        case 7219:
        case 7231:
            return W(200'000);
        case 7220:
            return H(99);
        default:
            return std::nullopt;
    }
}

}  // namespace

// Packs three wire bytes into one word: the level sits in bits 3 to 6, the excellent bits in 8 to
// 13 and the set mark in 16 and 17. A first byte of 0x28 therefore means level 5.
std::uint32_t flags_of(const vorn_client::items::Item& item) {
    return std::uint32_t{item.wire[1]} | (std::uint32_t{item.wire[3]} << 8) |
           (std::uint32_t{item.wire[4]} << 16);
}

// Rounds down to two zeros from 1000 up and to one zero from 100 up: 4115 becomes 4100 and 415
// becomes 410.
std::uint64_t round_price(std::uint64_t gold) {
    if (gold >= 1000)
        return gold / 100 * 100;
    if (gold >= 100)
        return gold / 10 * 10;
    return gold;
}

std::uint64_t price(const ItemTable& table, const vorn_client::items::Item& item,
                    std::uint8_t selling) {
    const auto d = static_cast<std::uint32_t>(ItemTable::code_of(item.group, item.index));
    const auto r = table.record(d);
    // A missing or cut record prices the item at 0. Past this point every fixed byte offset into
    // the record, here and in special(), is in bounds.
    if (r.size() < ItemTable::record_length)
        return 0;
    const bool sell = selling != 0;

    // A fixed price; a negative one in the table counts as nothing to pay.
    const std::int32_t fixed = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(r[64]) | (static_cast<std::uint32_t>(r[65]) << 8) |
        (static_cast<std::uint32_t>(r[66]) << 16) | (static_cast<std::uint32_t>(r[67]) << 24));
    // A fixed price ends the calculation here, so level, options and wear have no influence on it.
    if (fixed != 0) {
        const std::uint64_t p = fixed > 0 ? static_cast<std::uint64_t>(fixed) : 0;
        return round_price(sell ? p / 3 : p);
    }

    const std::uint32_t flags = flags_of(item);
    const std::uint32_t l = (flags >> 3) & 15;
    const convert::Converted conv = convert::convert(table, item.group, item.index, flags, 0);
    const bool excellent_lines =
        std::any_of(conv.options.begin(), conv.options.end(),
                    [](const Option& o) { return o.first >= 86 && o.first <= 99; });
    const std::uint32_t g = static_cast<std::uint32_t>(r[32] | (r[33] << 8));
    // The value level grows by 3 per item level and once by 25, however many lines have codes 86
    // to 99. Base 40 at level 5 with such a line gives 80.
    const std::uint32_t v = g + 3 * l + (excellent_lines ? 25 : 0);
    const std::uint64_t e = item.durability;
    const std::uint32_t V = r[60];
    std::uint64_t q = e * 50;

    // The cap comes before the division, so a sale brings at most a third of the cap. Codes 6656
    // and 6657 keep their full value when sold.
    const auto divided = [&](std::uint64_t x) {
        const std::uint64_t a = std::min(x, VALUE_CAP);
        return sell && d != 6656 && d != 6657 ? a / 3 : a;
    };

    std::optional<Special> found = special(d, l, e, V, r, conv.options);
    if (!found) {
        if (V != 0) {
            // A value byte of 30 gives 900 × 10 / 12 = 750. Three potions at level 2 then cost 9 ×
            // 3 × 750 = 20,250, or bring 6,750 when sold.
            const std::uint64_t w = std::uint64_t{V} * V * 10 / 12;
            if (in(d, 7168, 7176)) {
                // Potions: k × e × W with k = 3 to the level, taken in floating point; the
                // product runs far past 32 bits at high levels, so it is capped before it is
                // cut to an integer.
                const double k = l == 0 ? 1.0 : std::pow(3.0, static_cast<double>(l));
                const double kew = std::min(k * static_cast<double>(e) * static_cast<double>(w),
                                            static_cast<double>(VALUE_CAP));
                const std::uint64_t n = cut(sell ? kew / 3.0 : kew, VALUE_CAP);
                // Potions leave here with their own rounding to tens, past the wear step and
                // round_price().
                return n / 10 * 10;
            }
            found = Special{Special::W, w};
        } else {
            found = Special{Special::W, base_value(d, item.group, v, l, r[30], conv.options)};
        }
    }

    const std::uint64_t a = divided(found->gold);
    bool worn = true;
    // These codes ignore the value found above and price by durability or a flat sum, the same for
    // buying and selling: 10 of code 6690 give 10,000.
    if (found->kind == Special::W && in(d, 6688, 6693)) {
        static constexpr std::uint64_t per[] = {50, 100, 1000, 10'000};
        q = d <= 6691 ? e * per[d - 6688] : d == 6692 ? 30'000 : 50'000;
    } else {
        if (d == 6660 || d == 6661)
            q = 0;
        else if (in(d, 7213, 7218))
            q = e * 50;
        else if (in(d, 6705, 6707))
            q = 3000;
        else
            q = a;
        // No wear is taken from these codes. For 2055 and 2063 the special price already scales
        // with the durability, so wear would count it twice.
        worn = !one_of(d, {6666, 6676, 6685, 2055, 2063});
    }

    if (worn && sell && item.group < 14 && !in(d, 6670, 6675) && !in(d, 6151, 6163) && d != 6663 &&
        d != 6667 && !in(d, 6688, 6693)) {
        const std::uint32_t K = max_durability(conv.durability, d, flags);
        if (d != 6687 && K != 0) {
            // A durability above the full one is no reason to pay more: no wear then.
            const double gone = std::max(0.0, 1.0 - static_cast<double>(e) / K);
            // The worn share passes through a float before it is applied, which can shift the last
            // digits of large prices. At half durability a price of 10,000 drops by about 30% to
            // 7,000, and at zero durability 40% remains. Limiting the cut to q keeps the unsigned
            // subtraction from wrapping.
            const auto f = static_cast<float>(gone);
            q -= cut(static_cast<double>(f) * 0.6 * static_cast<double>(q), q);
        }
    }
    return round_price(q);
}

// Prices an item from its value level v, item level l and option lines when the record gives no
// value of its own. There are two curves, a plain cube and a steeper one with level steps, and
// both end at VALUE_CAP.
std::uint64_t base_value(std::uint32_t d, std::uint8_t group, std::uint32_t v, std::uint32_t l,
                         std::uint8_t two_handed, std::span<const Option> lines) {
    std::uint64_t x;
    const bool cubic =
        group == 13 || group == 15 || (group == 12 && d > 6150 && !in(d, 6180, 6184));
    if (cubic) {
        // A value level of 30 gives 27,000 + 100 = 27,100. On this curve only lines with code 85
        // matter, each multiplying by one more than its value, so a value of 2 triples the price.
        x = sat_add(sat_mul(sat_mul(v, v), v), 100);
        for (const Option& o : lines)
            if (o.first == 85)
                x = sat_mul(x, 1 + std::uint64_t{o.second});
        return std::min(x, VALUE_CAP);
    }
    std::uint64_t w = v;
    // These steps come on top of the 3 per level that the caller already put into v; level 9 adds
    // 65.
    if (l >= 5 && l <= 13) {
        static constexpr std::uint32_t steps[] = {4, 10, 25, 45, 65, 95, 135, 185, 245};
        w += steps[l - 5];
    }
    const std::uint64_t p = sat_mul(sat_mul(w, w), w + 40);
    const bool dear = (group == 12 && d <= 6150) || in(d, 6180, 6184) || d == 6686;
    // For v = 20 at level 0, p is 20 × 20 × 60 = 24,000, which gives 3,100 on the ordinary branch
    // and 40,264,000 on the dear one.
    x = dear ? sat_add(sat_mul(p, 11), 40'000'000) : sat_add(p / 8, 100);
    // A zero two-handed byte in groups 0 to 6 takes off a fifth: 3,100 becomes 2,480.
    if (two_handed == 0 && group < 7)
        x = x / 25 * 20 + x % 25 * 20 / 25;  // x × 20 / 25 without overflow

    const bool wide_85 = in(d, 6144, 6150) || in(d, 6180, 6184);
    // Each share is taken from the running price, so the lines compound: two lines that each add
    // the whole price make it four times as high, not three.
    for (const Option& o : lines) {
        const std::uint64_t y = x;
        const std::uint32_t code = o.first, value = o.second;
        std::uint64_t add = 0;
        if ((code >= 18 && code <= 24) || code == 56)
            add = cut(static_cast<double>(y) * 1.5);
        else if (code == 80 || code == 81 || code == 83)
            add = step_share(value, 4, y);
        else if (code == 85)
            add = step_share(wide_85 ? 4 * value : value, 4, y);
        else if (code == 82)
            add = step_share(value, 5, y);
        else if (code == 84 || (code >= 100 && code <= 107))
            add = cut(static_cast<double>(y) * 25.0 / 100.0);
        else if (code == 110 || (code >= 86 && code <= 99))
            add = y;
        x = sat_add(x, add);
    }
    return std::min(x, VALUE_CAP);
}

// Returns the full durability for a base value and the item's flags: a gain by level, then a bonus
// of 20 for a set mark or otherwise 15 for excellent bits.
std::uint32_t max_durability(std::uint8_t base, std::uint32_t d, std::uint32_t flags) {
    std::uint32_t r = base;
    const std::uint32_t l = (flags >> 3) & 15;
    if (d < 6707) {
        if (l <= 4) {
            r += l;
        } else {
            r += 4;
            // Levels 5 to 9 add 2 each, levels 10 to 12 add 3, 4 and 5, and each later level adds
            // 6. Level 9 thus gains 14 in all, level 12 gains 26 and level 13 gains 32.
            for (std::uint32_t k = 4; k < l; ++k)
                r += k <= 8 ? 2 : k <= 11 ? k - 6 : 6;
        }
    }
    const std::uint32_t set_mark = (flags >> 16) & 3;
    // Returning here means a set item does not get the excellent bonus as well.
    if (set_mark == 1 || set_mark == 2)
        return r + 20;
    const bool unmarked =
        one_of(d, {19, 1037, 2066, 2570, 6686}) || in(d, 6147, 6150) || in(d, 6180, 6184);
    if (((flags >> 8) & 0x3F) != 0 && !unmarked)
        r += 15;
    return r;
}

bool sellable(const vorn_client::items::Item& item) {
    const auto d = static_cast<std::uint32_t>(ItemTable::code_of(item.group, item.index));
    if (in(d, 7238, 7250))
        return false;
    // The index is tested within group 13, whose codes start at 6656, so the refused codes are
    // 6675, 6689, 6690 and 6714 to 6717.
    if (in(d, 6675, 6717) &&
        (item.index == 19 || item.index == 33 || item.index == 34 || in(item.index, 58, 61)))
        return false;
    if (in(d, 7179, 7230)) {
        if (d == 7179 || d == 7221 || d == 7222 || in(d, 7226, 7230))
            return false;
        // The level comes from the same bits of the first flag byte that price() uses. Code 7188
        // is refused at levels 1 to 5 only.
        const std::uint32_t l = (item.wire[1] >> 3) & 15;
        if (d == 7188 && l >= 1 && l <= 5)
            return false;
    }
    return true;
}

}  // namespace vorn_3d::items::value
