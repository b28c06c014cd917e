/*
 * Builds the table of item looks and searches it. The macros turn each line of the included data
 * into an `Entry`, `expand` unrolls those into one `Look` per record or per code of a run and
 * sorts them by code, and `table` keeps the result for the life of the program. `look` passes that
 * table to `look_in`, whose binary search depends on the sort.
 */
#include "items/item3d.hpp"

#include <algorithm>
#include <vector>

namespace vorn_3d::ui::interface::item3d {

namespace {

// One entry of the data file: a record, or a run of stand-in records.
struct Entry {
    // Chooses which fields count: a single record uses `look` alone, a run uses `first` to `last`
    // and takes at most the scale and anchor from `look`.
    bool run = false;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    Look look;
};

// The default look of a code without a record of its own: the item's own model, posed on its own
// skeleton.
Look stand_in(std::uint16_t code) {
    Look l;
    l.own_angles = 1;
    l.angles = {270.0f, -10.0f, 0.0f};
    l.anchor = {0.5f, 0.9f};
    l.model = ITEM_MODELS + code;
    l.scale = 0.0025f;
    l.skeleton = l.model;
    l.code = code;
    return l;
}

// The initialisers are positional, so they must follow the order of the members of `Look`; the
// macro's arguments come in another order, with the code first.
#define LOOK(code, specific, level, own, ax, ay, az, anx, any, model, ox, oy, oz, scale, pose, \
             skeleton)                                                                         \
    Entry{false, 0, 0,                                                                         \
          Look{own,                                                                            \
               {ax, ay, az},                                                                   \
               {anx, any},                                                                     \
               model,                                                                          \
               {ox, oy, oz},                                                                   \
               scale,                                                                          \
               pose,                                                                           \
               skeleton,                                                                       \
               specific,                                                                       \
               level,                                                                          \
               code}},
#define LOOK_DEFAULTS(first, last) Entry{true, first, last, Look{}},
#define LOOK_SLOT(first, last, slot_scale, anchor_y) \
    Entry{true, first, last, Look{.anchor = {0.5f, anchor_y}, .scale = slot_scale}},

constexpr Entry ENTRIES[] = {
#include "items/item3d_looks.inc"
};

#undef LOOK
#undef LOOK_DEFAULTS
#undef LOOK_SLOT

std::vector<Look> expand() {
    std::vector<Look> rows;
    for (const Entry& e : ENTRIES) {
        if (!e.run) {
            rows.push_back(e.look);
            continue;
        }
        // The counter is wider than the codes, so a run ending at 65535 still ends; a 16-bit
        // counter would wrap to 0.
        for (std::uint32_t c = e.first; c <= e.last; ++c) {
            Look l = stand_in(static_cast<std::uint16_t>(c));
            if (e.look.scale > 0.0f) {  // a run of its own scale and anchor
                l.scale = e.look.scale;
                l.anchor = e.look.anchor;
            }
            rows.push_back(l);
        }
    }
    // The search needs the order by code; a stable sort keeps a code's records in file order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Look& a, const Look& b) { return a.code < b.code; });
    return rows;
}

}  // namespace

std::span<const Look> table() {
    // Built on the first call and not changed afterwards, so spans handed out earlier stay valid.
    static const std::vector<Look> rows = expand();
    return rows;
}

std::optional<Look> look_in(std::span<const Look> rows, std::uint16_t code, std::uint8_t level) {
    auto it = std::lower_bound(rows.begin(), rows.end(), code,
                               [](const Look& l, std::uint16_t c) { return l.code < c; });
    std::optional<Look> candidate;
    // Later general records replace earlier ones, but the first record for the exact level returns
    // at once. With records general A, level 3, general B, level 3 gets the second and level 5
    // gets B.
    for (; it != rows.end() && it->code == code; ++it) {
        if ((it->level_specific & 1) == 0)
            candidate = *it;
        else if (it->level == level)
            return *it;
    }
    return candidate;
}

std::optional<Look> look(std::uint16_t code, std::uint8_t level) {
    return look_in(table(), code, level);
}

}  // namespace vorn_3d::ui::interface::item3d
