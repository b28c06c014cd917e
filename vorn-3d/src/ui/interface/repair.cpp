#include "ui/interface/repair.hpp"

#include "items/convert.hpp"
#include "items/value.hpp"
#include "ui/interface/codes.hpp"
#include "ui/interface/inventory.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::ui::interface::repair {

namespace {

using vorn_client::items::Item;

using codes::in;
using codes::one_of;

// Items the total leaves out wherever they are.
bool never_in_total(std::uint32_t d) {
    return one_of(d, {2055, 2063, 6666, 6687, 6693, 6694}) || in(d, 6151, 6163) ||
           in(d, 6656, 6661) || in(d, 6670, 6676);
}

// Items the total leaves out when carried in the bag rather than worn.
bool worn_only_in_total(std::uint32_t d) {
    return in(d, 6699, 6704) || in(d, 6710, 6717);
}

bool no_box(std::uint32_t d) {
    return excluded(d) || one_of(d, {6660, 6661, 6663, 6667, 6685, 6696}) || in(d, 6688, 6694) ||
           in(d, 6705, 7167);
}

std::uint32_t to_u32(double r) {
    if (!(r > 0.0))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

}  // namespace

double raw_price(std::uint64_t value, std::uint8_t durability, std::uint32_t max) {
    if (max == 0)
        return 0.0;
    const auto g = static_cast<float>(1.0 - static_cast<double>(durability) / max);
    if (!(g > 0.0f))
        return 0.0;
    const double v = static_cast<double>(std::min<std::uint64_t>(value, 400'000'000));
    double r = 3.0 * (std::sqrt(v) * std::sqrt(std::sqrt(v))) * static_cast<double>(g) + 1.0;
    if (durability == 0)
        r *= 1.4;
    return r;
}

Price price(const items::ItemTable& table, const Item& item, std::uint8_t step) {
    const std::uint32_t flags = items::value::flags_of(item);
    const auto conv = items::convert::convert(table, item.group, item.index, flags, 0);
    const std::uint32_t max = items::value::max_durability(conv.durability, item.code(), flags);
    const double r = raw_price(items::value::price(table, item, 2), item.durability, max);
    const std::uint32_t surcharged = to_u32(r + r * step * 0.05);
    return {static_cast<std::uint32_t>(items::value::round_price(surcharged)), item.durability,
            static_cast<std::uint16_t>(std::min<std::uint32_t>(max, 0xFFFF))};
}

bool excluded(std::uint32_t d) {
    return one_of(d, {2055, 2063, 6666, 7221}) || in(d, 6151, 6163) || in(d, 6656, 6660) ||
           in(d, 6670, 6676) || in(d, 6696, 6704) || in(d, 6710, 6717) || in(d, 7226, 7230) ||
           d >= 7168;
}

std::uint32_t total(const items::ItemTable& table, std::span<const Entry> entries,
                    std::uint8_t step) {
    std::uint32_t sum = 0;
    for (const auto& [slot, item] : entries) {
        const std::uint32_t d = item.code();
        if (item.group >= 14 || never_in_total(d) || (slot > 11 && worn_only_in_total(d)))
            continue;
        const Price p = price(table, item, step);
        if (p.durability < p.max_durability)
            sum += p.price;
    }
    return sum;
}

std::optional<Tooltip> tooltip(const items::ItemTable& table, const texts::Texts& texts,
                               const Item& item, std::uint8_t step) {
    const std::uint32_t d = item.code();
    if (no_box(d))
        return std::nullopt;
    const std::uint32_t flags = items::value::flags_of(item);
    const std::uint32_t level = (flags >> 3) & 15;
    const bool excellent = ((flags >> 8) & 0x3F) != 0;
    const auto conv = items::convert::convert(table, item.group, item.index, flags, 0);
    const std::uint8_t plain = tooltip::plain_colour(level, !conv.options.empty());
    const bool plain_kind = in(d, 6147, 6150) || in(d, 6180, 6184) || d >= 6686;
    std::uint8_t c = plain;
    if (!plain_kind) {
        if (one_of(d, {19, 1037, 2066, 2570}))
            c = 6;
        else if (excellent && !conv.options.empty())
            c = 4;
    }

    const Price p = price(table, item, step);
    const bool damaged = p.durability < p.max_durability;
    const std::string money = damaged ? inventory::gold_text(p.price) : std::string("0");

    std::string name = table.name(item.group, item.index);
    if (excellent && d < 6686 && !in(d, 6147, 6150) && !in(d, 6180, 6184))
        name = fmt::format("{} {}", game_text(texts, 620), name);
    if (level != 0)
        name = fmt::format("{} +{}", name, level);
    const std::string wear = tooltip::replace_first(
        tooltip::replace_first(game_text(texts, 71), "%d", fmt::format("{}", p.durability)), "%d",
        fmt::format("{}", p.max_durability));

    const tooltip::Line blank{std::string(tooltip::BLANK), false, 0};
    Tooltip out;
    out.damaged = damaged;
    out.lines = {blank, {replace_all(game_text(texts, 238), 's', money), true, c},
                 blank, {std::move(name), true, c},
                 blank, {wear, false, 0},
                 blank};
    return out;
}

}  // namespace vorn_3d::ui::interface::repair
