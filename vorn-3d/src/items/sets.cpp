/*
 * Decodes the two set tables and decides from them whether the worn gear completes a set. An item
 * code picks a row of the type list, the item's set level picks a set number in that row, and the
 * set number in turn indexes the names and sizes. The lists are filled once by parse() and only
 * read afterwards.
 */
#include "items/sets.hpp"

#include "tables/records.hpp"

#include <algorithm>

namespace vorn_3d::items::sets {

ItemSets ItemSets::load(const data::DataDir& data, const data::TableKey& key) {
    return parse(records::read_or_empty(data, "Local\\ItemSetType.bmd"),
                 records::read_or_empty(data, "Local\\ItemSetOption.bmd"), key);
}

ItemSets ItemSets::parse(std::vector<std::uint8_t> type_bytes,
                         std::vector<std::uint8_t> option_bytes, const data::TableKey& key) {
    // Counting whole records first and cutting the bytes to them means the record step and the
    // loop below see no partial record. The count can only shrink the buffer, never grow it.
    const std::size_t type_count = std::min(type_bytes.size() / type_record_length, max_types);
    type_bytes.resize(type_count * type_record_length);
    records::records_step(type_bytes, type_record_length, key);
    std::vector<Type> types(type_count);
    for (std::size_t i = 0; i < type_count; ++i) {
        const std::uint8_t* r = type_bytes.data() + i * type_record_length;
        // The row number is the item code; the fourth byte of the record is not kept.
        types[i] = {r[0], r[1], r[2]};
    }

    const std::size_t option_count =
        std::min(option_bytes.size() / option_record_length, max_options);
    option_bytes.resize(option_count * option_record_length);
    records::records_step(option_bytes, option_record_length, key);
    std::vector<std::string> names;
    std::vector<std::uint8_t> sizes;
    names.reserve(option_count);
    sizes.reserve(option_count);
    const std::span<const std::uint8_t> options(option_bytes);
    for (std::size_t i = 0; i < option_count; ++i) {
        const auto rec = options.subspan(i * option_record_length, option_record_length);
        // Names and sizes are pushed together so that both stay indexed by set number.
        names.push_back(records::text_field(rec.first(32)));
        sizes.push_back(rec[92]);
    }
    return ItemSets(std::move(types), std::move(names), std::move(sizes));
}

bool ItemSets::whole_set_worn(const WornGear& worn) const {
    struct Tally {
        std::uint8_t set = 0;  // 0: still empty
        int count = 0;
    };
    std::array<Tally, 4> tallies{};
    const auto level_of = [](const Worn& w) { return w.set & 3; };
    const auto same_piece = [&](const Worn& a, const Worn& b) {
        return a.present && a.code == b.code && level_of(a) == level_of(b);
    };

    for (std::size_t slot = 0; slot < worn.size(); ++slot) {
        const Worn& w = worn[slot];
        const int level = level_of(w);
        // Slots 7 and 8 never count towards a set, and set level 0 means the item belongs to none.
        if (!w.present || slot == 7 || slot == 8 || level == 0)
            continue;
        // The same piece in both hands, or the same ring on both fingers, counts once.
        if (slot == 1 && same_piece(worn[0], w))
            continue;
        if (slot == 11 && same_piece(worn[10], w))
            continue;
        if (w.code >= types_.size())
            continue;
        // Levels 1 to 3 map to columns 0 to 2, so level 2 reads the second set number.
        const std::uint8_t set = types_[w.code][static_cast<std::size_t>(level - 1)];
        if (set == 0 || set == 255)
            continue;
        // Tallies fill from the front, so the first match or empty entry is the right one. With
        // four sets already tallied, a piece of a fifth is not counted.
        for (Tally& t : tallies) {
            if (t.set == set || t.set == 0) {
                t.set = set;
                ++t.count;
                break;
            }
        }
    }

    for (const Tally& t : tallies) {
        if (t.set == 0)
            continue;
        // One piece fewer than the size byte is enough: size 5 needs 4 pieces. A set number
        // without a size gets 254, which 12 slots cannot reach.
        const int threshold = t.set < sizes_.size() ? sizes_[t.set] - 1 : 254;
        if (t.count >= 2 && t.count >= threshold)
            return true;
    }
    return false;
}

}  // namespace vorn_3d::items::sets
