/*
 * Parses the texts that put dressed players and drops into the offline scenario. Both parsers
 * split the text at its separators, read tile coordinates as bytes and share `read_item` for the
 * item notation; a number that does not read fails the whole text, and the error quotes it with
 * the expected form. A dressed player's items then go to slots through `named_slot`, while a
 * dropped item also gets its seven wire bytes.
 */
#include "app/offline.hpp"

#include "base/value_read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace vorn_3d::app {

namespace vr = value_read;

namespace {

// `category-number[+level]` followed by any run of the letters e (excellent) and s (set).
struct ItemText {
    std::uint8_t category = 0;
    std::uint8_t number = 0;
    std::uint8_t level = 0;
    bool excellent = false;
    bool set = false;
};

// `piece` as written: the trailing letters are stripped before any trimming, so a piece that
// ends in white space keeps them and fails.
std::optional<ItemText> read_item(std::string_view piece) {
    ItemText item;
    // Works from the end, so order and repeats do not matter: `7-2+5es` sets both flags and leaves
    // `7-2+5`.
    while (!piece.empty() && (piece.back() == 'e' || piece.back() == 's')) {
        (piece.back() == 'e' ? item.excellent : item.set) = true;
        piece.remove_suffix(1);
    }
    // The level comes off first, since the number is read from what remains after the dash;
    // without a plus it stays 0.
    if (const auto plus = vr::split_first(piece, '+')) {
        const auto level = vr::read_u8(vr::trim(plus->second));
        if (!level)
            return std::nullopt;
        item.level = *level;
        piece = plus->first;
    }
    const auto dash = vr::split_first(piece, '-');
    if (!dash)
        return std::nullopt;
    const auto category = vr::read_u8(vr::trim(dash->first));
    const auto number = vr::read_u8(vr::trim(dash->second));
    if (!category || !number)
        return std::nullopt;
    item.category = *category;
    item.number = *number;
    return item;
}

// The slot that an item's category (and number) names, if any.
std::optional<std::size_t> named_slot(std::uint8_t category, std::uint8_t number) {
    // Whatever is not listed here, such as categories 0 to 3, names no slot. That is not an error:
    // the caller then picks a hand.
    switch (category) {
        case 4:
            if (number <= 7 || number == 17 || (number >= 20 && number <= 22))
                return Dressed::kLeftHand;
            return std::nullopt;
        case 6:
            return Dressed::kLeftHand;
        case 7:
            return Dressed::kHelm;
        case 8:
            return Dressed::kArmour;
        case 9:
            return Dressed::kPants;
        case 10:
            return Dressed::kGloves;
        case 11:
            return Dressed::kBoots;
        case 12:
            return Dressed::kWings;
        case 13:
            if (number == 5)
                return Dressed::kLeftHand;
            if (number == 30)
                return Dressed::kWings;
            if (number <= 4)
                return Dressed::kCompanion;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::expected<Dressed, std::string> Dressed::from_str(std::string_view text) {
    const auto fail = [&] {
        return std::unexpected(fmt::format("`{}`: expected class@x,y,dir=c-n,c-n,...", text));
    };
    std::string_view head = text;
    std::string_view items;
    if (const auto eq = vr::split_first(text, '=')) {
        head = eq->first;
        items = eq->second;
    }
    const auto at = vr::split_first(head, '@');
    if (!at)
        return fail();
    const auto place = vr::first_pieces<3>(at->second, ',');
    if (!place)
        return fail();
    const auto x = vr::read_u8(vr::trim((*place)[0]));
    const auto y = vr::read_u8(vr::trim((*place)[1]));
    const auto dir = vr::read_u8(vr::trim((*place)[2]));
    const auto class_ = vr::read_u8(vr::trim(at->first));
    if (!x || !y || !dir || !class_)
        return fail();

    Dressed dressed;
    // Clamped before the shift so the result fits a byte: class 2 gives 64, and 4 or anything
    // above gives 128.
    dressed.class_ = static_cast<std::uint8_t>(std::min<std::uint8_t>(*class_, 4) << 5);
    dressed.x = *x;
    dressed.y = *y;
    dressed.dir = *dir;
    if (items.empty())
        return dressed;

    while (true) {
        const auto comma = items.find(',');
        const std::string_view piece = items.substr(0, comma);
        // Blank pieces are skipped, so a doubled or trailing comma is accepted.
        if (!vr::trim(piece).empty()) {
            const auto item = read_item(piece);
            if (!item)
                return fail();
            // An item without a slot of its own takes the right hand, then the left. The last one
            // wins a taken slot: with `0-1,0-2,0-3` the third replaces the second in the left
            // hand.
            std::size_t slot =
                named_slot(item->category, item->number)
                    .value_or(dressed.slots[kRightHand].present ? kLeftHand : kRightHand);
            dressed.slots[slot] = Slot{true,
                                       item->category,
                                       item->number,
                                       item->level,
                                       static_cast<std::uint8_t>(item->excellent),
                                       static_cast<std::uint8_t>(item->set)};
        }
        if (comma == std::string_view::npos)
            break;
        items.remove_prefix(comma + 1);
    }
    return dressed;
}

std::expected<Dropped, std::string> Dropped::from_str(std::string_view text) {
    const auto fail = [&] {
        return std::unexpected(
            fmt::format("`{}`: expected c-n[+level]@x,y or gold=amount@x,y", text));
    };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    const auto tile = vr::split_first(at->second, ',');
    if (!tile)
        return fail();
    const auto x = vr::read_u8(vr::trim(tile->first));
    const auto y = vr::read_u8(vr::trim(tile->second));
    if (!x || !y)
        return fail();

    const std::string_view what = vr::trim(at->first);
    // Settled before the item form is tried, so a bad amount fails at once instead of being read
    // as an item.
    if (what.size() > 4 && what.starts_with("gold=")) {
        const auto amount = vr::read_u32(vr::trim(what.substr(5)));
        if (!amount)
            return fail();
        return Dropped{Gold{*amount}, *x, *y};
    }
    // The untrimmed text goes in, so `0-1e @3,4` fails on the space after the letter.
    const auto item = read_item(at->first);
    if (!item)
        return fail();
    DropItem drop;
    // The group wraps while the level below is clamped: category 17 becomes group 1, level 20
    // becomes 15. Both then fit their wire bytes, at most 240 and 120.
    drop.group = item->category % 16;
    drop.index = item->number;
    drop.level = std::min<std::uint8_t>(item->level, 15);
    drop.durability = 20;
    drop.excellent = item->excellent ? 1 : 0;
    drop.set = item->set ? 1 : 0;
    // For `7-2+5` these are 2, 40, 20, 0, 0, 112, 0. They repeat the fields above, so a change to
    // one must reach the other.
    drop.bytes = {drop.index,
                  static_cast<std::uint8_t>(drop.level * 8),
                  drop.durability,
                  drop.excellent,
                  drop.set,
                  static_cast<std::uint8_t>(drop.group * 16),
                  0};
    return Dropped{Item{drop}, *x, *y};
}

}  // namespace vorn_3d::app
