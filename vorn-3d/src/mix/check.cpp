/*
 * Turns the items in the box into a list of merged facts and tries the recipes against it in
 * order. `check` builds the list with `infos`, lets `match` look for the first recipe that accepts
 * the box, and feeds the sums from `variables` to the formula reader for the rate and price. A
 * second pass scores the recipes for the hint, matched or not. Both passes use up the `remaining`
 * counts of the same list, so `reset` must run before a recipe is tried. The formula reader is a
 * recursive descent whose functions share the cursor `pos`.
 */
#include "mix/check.hpp"

#include "base/math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vorn_3d::mix::check {

using vorn_client::items::Item;

namespace {

// Codes of two groups stay apart as long as the index is below 512; group 12, index 15 gives 12 ×
// 512 + 15 = 6159.
constexpr std::uint32_t code_of(std::uint32_t group, std::uint32_t index) {
    return group * 512 + index;
}

constexpr std::uint32_t bonus_code = code_of(14, 53);
constexpr std::uint32_t guardian_code = code_of(12, 15);

// For these codes durability is the number of pieces in the stack, so it sets the count and does
// not keep two stacks from merging.
bool stackable_code(std::uint32_t code) {
    return code == code_of(14, 3) || code == code_of(14, 50) || code == code_of(14, 51) ||
           code == bonus_code;
}

// The five items whose value the mixing machine fixes.
std::optional<std::int64_t> fixed_value(std::uint32_t code) {
    // An empty result sends the caller to the value rule, while 0 is a real fixed value that adds
    // nothing to the sums.
    switch (code) {
        case guardian_code:
            return 40'000;
        case code_of(14, 13):
            return 100'000;
        case code_of(14, 14):
            return 70'000;
        case code_of(14, 16):
            return 0;
        case code_of(14, 22):
            return 450'000;
        default:
            return std::nullopt;
    }
}

// Both ends are inside. The 64-bit parameters keep unsigned facts and signed limits from wrapping:
// a limit of -1 stays below level 0.
bool in_range(std::int64_t low, std::int64_t v, std::int64_t high) {
    return low <= v && v <= high;
}

// The range and flag tests of a slot, without the count tests.
bool passes(const Slot& s, const Info& info) {
    // All bits the slot asks for must be present, and extra bits do not matter: flags 1 takes an
    // item with flags 5, but flags 5 refuses one with flags 1.
    const auto required = static_cast<std::uint32_t>(s.flags);
    return in_range(s.code_low, info.code, s.code_high) &&
           in_range(s.level_low, info.level, s.level_high) &&
           in_range(s.durability_low, info.durability, s.durability_high) &&
           in_range(s.option_low, info.option, s.option_high) &&
           (info.flags & required) == required;
}

void reset(std::vector<Info>& infos) {
    for (Info& info : infos)
        info.remaining = info.count;
}

// Whether the infos' leftovers are allowed: with bonus mode "A" only bonus items may stay.
bool leftovers_allowed(const Recipe& recipe, const std::vector<Info>& infos) {
    // Only counts above zero are leftovers; a count the hint pass has taken below zero passes.
    const bool bonus_may_stay = recipe.bonus_mode == 'A';
    return std::none_of(infos.begin(), infos.end(), [&](const Info& info) {
        return info.remaining > 0 && !(bonus_may_stay && info.bonus);
    });
}

// Matches the infos against one recipe; gives the level of the last info slot 0 took.
std::optional<std::uint32_t> match(const Recipe& recipe, std::vector<Info>& infos) {
    reset(infos);
    std::uint32_t first_level = 0;
    for (std::size_t s = 0; s < recipe.slots.size(); ++s) {
        const Slot& slot = recipe.slots[s];
        std::int64_t total = 0;
        bool took = false;
        for (Info& info : infos) {
            // An info is taken whole or not at all, in list order and without going back. With
            // `most` 10 and counts 6, 5 and 4, the slot takes 6, skips 5 and takes 4; the 5 must
            // then fit a later slot or the recipe fails.
            if (!passes(slot, info) || info.remaining < 1 || total + info.remaining > slot.most)
                continue;
            total += info.remaining;
            info.remaining = 0;
            took = true;
            if (s == 0)
                first_level = info.level;
        }
        // Slot 0 has to take something even when its `fewest` is 0; the other slots may stay empty
        // in that case.
        if (!took && (s == 0 || slot.fewest != 0))
            return std::nullopt;
        if (total < slot.fewest)
            return std::nullopt;
    }
    if (!leftovers_allowed(recipe, infos))
        return std::nullopt;
    return first_level;
}

Variables variables(const Recipe& recipe, const std::vector<Info>& infos,
                    std::uint32_t first_level) {
    // The sums overlap: an excellent sword worth 50'000 counts in the total, the excellent and the
    // gear sum alike.
    std::int64_t total = 0, excellent = 0, gear = 0, low_wings = 0, set = 0;
    bool luck = false;
    for (const Info& info : infos) {
        total += info.value;
        if (info.flags & flag_excellent)
            excellent += info.value;
        if (info.gear)
            gear += info.value;
        if (info.low_wings)
            low_wings += info.value;
        if (info.flags & flag_set)
            set += info.value;
        luck = luck || info.luck;
    }
    return Variables{
        .cap = static_cast<float>(recipe.rate_cap),
        .total = static_cast<float>(total),
        .low_wings = static_cast<float>(low_wings),
        .excellent = static_cast<float>(excellent),
        .gear = static_cast<float>(gear),
        .set = static_cast<float>(set),
        .first_level = static_cast<float>(static_cast<std::int32_t>(first_level)),
        .luck = luck ? 25.0f : 0.0f,
    };
}

// Operators (1 plus, 2 minus, 3 times, 4 divide) and the closing bracket end a factor. Kinds 5 and
// 7 are absent because they open one.
bool is_factor_end(std::int32_t kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 6;
}

// Works off times and divide from left to right before `expression` adds: 2 + 12 / 3 x 2 is 2 + 8
// = 10. It stops at a plus, a minus, a closing bracket or the end.
float term(std::span<const Token> tokens, std::size_t& pos, const Variables& vars) {
    float value = factor(tokens, pos, vars);
    while (pos < tokens.size()) {
        const std::int32_t kind = tokens[pos].kind;
        if (kind == 3) {
            ++pos;
            value *= factor(tokens, pos, vars);
        } else if (kind == 4) {
            ++pos;
            value /= factor(tokens, pos, vars);
        } else {
            break;
        }
    }
    return value;
}

// Declared early because the calls form a ring: expression, term, factor, one_factor, bracket and
// back to expression. Each round uses up at least one token, so the depth is bounded by the
// formula's length.
float one_factor(std::span<const Token> tokens, std::size_t& pos, const Variables& vars);

// Evaluates a bracket's inside from `pos` and steps over its closing bracket.
float bracket(std::span<const Token> tokens, std::size_t& pos, const Variables& vars) {
    const float value = expression(tokens, pos, vars);
    // A bracket still open when the tokens run out simply ends there.
    if (pos < tokens.size() && tokens[pos].kind == 6)
        ++pos;
    return value;
}

}  // namespace

std::uint32_t options_word(const Item& item) {
    return std::uint32_t{item.wire[1]} | (std::uint32_t{item.wire[3]} << 8) |
           (std::uint32_t{item.wire[4]} << 16);
}

Info Info::of(const Tables& tables, const Item& item, std::int64_t value) {
    Info info;
    info.code = code_of(item.group, item.index);
    // The level is bits 3 to 6 of the byte: 0x5B >> 3 is 11, so level 11.
    info.level = (item.wire[1] >> 3) & 0x0F;
    info.durability = item.durability;
    const ItemFacts facts =
        tables.rules.convert
            ? tables.rules.convert(tables.items, item.group, item.index, options_word(item))
            : ItemFacts{};
    // Where several lines set the option, the last one wins. A 'U' line counts fourfold, so a
    // value of 3 becomes option 12.
    for (const auto& [kind, v] : facts.options) {
        if (kind == 'T')
            info.luck = true;
        else if (kind == 'P' || kind == 'Q' || kind == 'R' || kind == 'S')
            info.option = v;
        else if (kind == 'U')
            info.option = 4u * v;
    }
    if (item.wire[3] & 0x3F)
        info.flags |= flag_excellent;
    if (facts.level_figure >= 380)
        info.flags |= flag_high_level;
    // Only 1 and 2 in the low two bits mark a set item; 3 does not.
    const std::uint8_t set_mark = item.wire[4] & 3;
    if (set_mark == 1 || set_mark == 2)
        info.flags |= flag_set;
    info.stackable = stackable_code(info.code);
    // A stack with durability 0 has count 0: no slot takes it, and it is no leftover either.
    info.count = info.stackable ? item.durability : 1;
    info.remaining = info.count;
    info.value = value;
    info.gear = item.group < 12;
    info.low_wings = item.group == 12 && item.index <= 2 && info.code < 6147;
    info.bonus = info.code == bonus_code;
    return info;
}

std::vector<Info> infos(const Tables& tables, std::span<const BoxItem> box) {
    std::vector<BoxItem> sorted(box.begin(), box.end());
    // Order matters later: slots take infos in list order, and the last one slot 0 takes gives the
    // formula its level.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BoxItem& a, const BoxItem& b) { return a.slot < b.slot; });
    std::vector<Info> out;
    for (const BoxItem& entry : sorted) {
        const Item& item = entry.item;
        const auto fixed = fixed_value(code_of(item.group, item.index));
        const std::int64_t value =
            fixed ? *fixed : (tables.rules.value ? tables.rules.value(tables.items, item) : 0);
        Info info = Info::of(tables, item, value);
        // A merged info keeps the place and durability of its first item. Stacks of 3 and 5 become
        // count 8 with durability 3, and the slot's durability range is tested against that 3.
        const auto same = std::find_if(out.begin(), out.end(), [&](const Info& o) {
            return o.code == info.code && o.level == info.level && o.option == info.option &&
                   o.flags == info.flags && (info.stackable || o.durability == info.durability);
        });
        if (same == out.end()) {
            out.push_back(info);
            continue;
        }
        same->value += info.value;
        same->count += info.stackable ? item.durability : 1;
        same->remaining = same->count;
    }
    return out;
}

float factor(std::span<const Token> tokens, std::size_t& pos, const Variables& vars) {
    // A factor directly followed by another is replaced by it: of 3 x 4 5 the product is 3 x 5.
    float value = one_factor(tokens, pos, vars);
    while (pos < tokens.size() && !is_factor_end(tokens[pos].kind))
        value = one_factor(tokens, pos, vars);
    return value;
}

namespace {

// One token's factor (a bracket or a truncation with all it holds).
float one_factor(std::span<const Token> tokens, std::size_t& pos, const Variables& vars) {
    // Missing tokens count as 0: "5 +" gives 5 and "5 x" gives 0.
    if (pos >= tokens.size())
        return 0;
    const Token& token = tokens[pos];
    switch (token.kind) {
        case 6:
            // Left for the bracket (or the whole formula) it closes.
            return 0;
        case 5:
            ++pos;
            return bracket(tokens, pos, vars);
        case 7:
            // The token after the truncation is skipped unseen: the recipes put an opening bracket
            // there.
            pos += 2;
            return std::trunc(bracket(tokens, pos, vars));
        default:
            break;
    }
    // Stepping on before the kind is looked at keeps the callers' loops moving, even for an
    // unknown kind, which counts as 0.
    ++pos;
    switch (token.kind) {
        case 0:
            return token.value;
        case 32:
            return vars.cap;
        case 33:
            return vars.total;
        case 34:
            return vars.low_wings;
        case 35:
            return vars.excellent;
        case 36:
            return vars.gear;
        case 37:
            return vars.set;
        case 38:
            return vars.first_level;
        case 64:
            return vars.luck;
        default:
            return 0;
    }
}

}  // namespace

float expression(std::span<const Token> tokens, std::size_t& pos, const Variables& vars) {
    float sum = 0;
    while (pos < tokens.size()) {
        const std::int32_t kind = tokens[pos].kind;
        if (kind == 6)
            break;
        if (kind == 1) {
            ++pos;
            sum += term(tokens, pos, vars);
        } else if (kind == 2) {
            ++pos;
            sum -= term(tokens, pos, vars);
        } else {
            // Reached only by the first term, since a term stops at a plus, a minus, a closing
            // bracket or the end. A leading minus works too, as it subtracts from 0.
            sum = term(tokens, pos, vars);
        }
    }
    return sum;
}

// A closing bracket without an opening one ends the formula: "2 ) + 3" gives 2.
float evaluate(std::span<const Token> tokens, const Variables& vars) {
    std::size_t pos = 0;
    return expression(tokens, pos, vars);
}

Outcome check(std::span<const Recipe> recipes, const Tables& tables, std::span<const BoxItem> box) {
    Outcome out;
    std::vector<Info> list = infos(tables, box);
    out.empty = list.empty();

    std::uint32_t first_level = 0;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        // The test is whether there is a level at all, so a match at level 0 counts.
        if (const auto level = match(recipes[i], list)) {
            out.matched = true;
            out.matched_index = i;
            first_level = *level;
            break;
        }
    }

    if (out.matched) {
        const Recipe& recipe = recipes[out.matched_index];
        const Variables vars = variables(recipe, list, first_level);
        // The cap applies before the bonus items and the limit of 100 after them: a formula result
        // of 85 under a cap of 70 with 5 bonus pieces gives 75.
        std::int64_t rate =
            std::min(math::trunc_i32(evaluate(recipe.tokens, vars)), recipe.rate_cap);
        if (recipe.bonus_mode == 'A') {
            for (const Info& info : list)
                if (info.bonus)
                    rate += info.count;
        }
        rate = std::min<std::int64_t>(rate, 100);
        out.rate = static_cast<std::int32_t>(rate);
        switch (recipe.price_mode) {
            case 'A':
            case 'C':
                out.price = recipe.price;
                break;
            case 'B':
                // Uses the final rate, bonus included: a price of 10'000 at rate 75 costs 750'000.
                out.price = std::int64_t{recipe.price} * rate;
                break;
            default:
                out.price = 0;
                break;
        }
    }

    // The hint.
    std::int64_t best = 0;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        const Recipe& recipe = recipes[i];
        std::array<std::int64_t, 8> hint{};
        for (std::size_t s = 0; s < recipe.slots.size() && s < hint.size(); ++s)
            hint[s] = recipe.slots[s].most;
        std::int64_t score = 0;
        if (!list.empty()) {
            reset(list);
            for (std::size_t s = 0; s < recipe.slots.size() && s < hint.size(); ++s) {
                const Slot& slot = recipe.slots[s];
                // Finding the first slot's item says most about which recipe is meant, so it
                // weighs most.
                const std::int64_t weight = s == 0 ? 10 : s == 1 ? 5 : 3;
                for (Info& info : list) {
                    if (!passes(slot, info) || info.remaining <= 0)
                        continue;
                    score +=
                        (info.remaining > slot.most || info.code == guardian_code) ? 1 : weight;
                    // The whole `most` is taken off the info, not just the room left. With `most`
                    // 10 and a stack of 4, the hint falls to 6 and the stack to -6; with `most` 3
                    // and a stack of 5, they become -2 and 2, and those 2 are a leftover unless a
                    // later slot uses them.
                    if (hint[s] > 0) {
                        hint[s] -= info.remaining;
                        info.remaining -= slot.most;
                    }
                }
            }
            if (!leftovers_allowed(recipe, list))
                score = 0;
        }
        // A single weak hit is not enough to choose between several recipes.
        if (score == 1 && recipes.size() != 1)
            score = 0;
        // On equal scores the earlier recipe stays, except that the matched one replaces it. If
        // recipes 0 and 2 both score 10 and 2 matched, 2 is shown.
        const bool take =
            score > best || (score == best && best > 0 && out.matched && out.matched_index == i);
        if (take) {
            best = score;
            out.shown = true;
            out.shown_index = i;
            for (std::size_t s = 0; s < hint.size(); ++s)
                out.hint[s] = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(hint[s], std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
        }
    }
    // An empty box scores 0 everywhere, so the loop shows nothing; a lone recipe is still shown
    // with its full amounts.
    if (list.empty() && recipes.size() == 1) {
        out.shown = true;
        out.shown_index = 0;
        out.hint = {};
        for (std::size_t s = 0; s < recipes[0].slots.size() && s < out.hint.size(); ++s)
            out.hint[s] = recipes[0].slots[s].most;
    }
    return out;
}

}  // namespace vorn_3d::mix::check
