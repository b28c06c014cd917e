#pragma once
// What the item-window tests share: an item table built from chosen sizes and bytes, items and
// grid records made in one line, and the interface test helpers.

#include "../ui/fixture.hpp"

#include "items/table.hpp"
#include "ui/interface/grid.hpp"

#include <map>
#include <utility>
#include <vector>

namespace inv_test {

using namespace ui_test;
using vorn_client::items::Item;
namespace grid = vorn_3d::ui::interface::grid;

// One item kind's record fields: size, worn slot, two-handedness, and the class bytes.
struct ItemKind {
    std::uint8_t w = 1;
    std::uint8_t h = 1;
    std::uint8_t worn = 255;
    bool two_handed = false;
    std::array<std::uint8_t, 5> classes{1, 1, 1, 1, 1};
    std::string name;
};

// A table holding the kinds by (group, index); every other record within it is zero.
inline ItemKind sized(std::uint8_t w, std::uint8_t h) {
    ItemKind k;
    k.w = w;
    k.h = h;
    return k;
}

// A wearable kind: its worn slot, the lowest tier per class (0 refused) and two-handedness.
inline ItemKind wearable(std::uint8_t worn, std::array<std::uint8_t, 5> classes = {1, 1, 1, 1, 1},
                         bool two_handed = false) {
    ItemKind k;
    k.worn = worn;
    k.classes = classes;
    k.two_handed = two_handed;
    return k;
}

inline items::ItemTable table_of(std::map<std::pair<std::uint8_t, std::uint8_t>, ItemKind> kinds) {
    std::size_t last = 0;
    for (const auto& [k, _] : kinds)
        last = std::max(last, items::ItemTable::code_of(k.first, k.second));
    std::vector<std::uint8_t> bytes((last + 1) * items::ItemTable::record_length, 0);
    for (const auto& [k, v] : kinds) {
        std::uint8_t* r = bytes.data() +
                          items::ItemTable::offset_of(items::ItemTable::code_of(k.first, k.second));
        std::copy(v.name.begin(), v.name.begin() + std::min<std::size_t>(v.name.size(), 29), r);
        r[30] = v.two_handed ? 1 : 0;
        r[31] = v.worn;
        r[36] = v.w;
        r[37] = v.h;
        for (std::size_t c = 0; c < 5; ++c)
            r[69 + c] = v.classes[c];
    }
    return items::ItemTable(std::move(bytes));
}

inline Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0) {
    Item it;
    it.group = group;
    it.index = index;
    it.level = level;
    it.wire[1] = static_cast<std::uint8_t>(level << 3);
    return it;
}

inline grid::Record rec(std::uint8_t slot, Item it) {
    return {slot, it};
}

}  // namespace inv_test
