/*
 * Turns the packed wear bytes of a character into nine optional item slots, then derives from
 * those slots the action numbers and body parts a figure is drawn with. An item's code is its
 * group times 512 plus its index, so the range tests on codes are tests on groups. The two action
 * pickers are ladders of early returns in which the first match wins, so the order of their tests
 * is part of the result. Everything is computed from the arguments and the slots, and no state is
 * kept between calls.
 */
#include "character/gear.hpp"

namespace vorn_3d::character::gear {

namespace {

// The look level of a 3-bit level code.
constexpr std::array<std::uint8_t, 8> LV{0, 3, 5, 7, 9, 11, 12, 13};

constexpr bool bit(std::uint8_t byte, int n) {
    return (byte >> n) & 1;
}

// The two-handed swords with a motion set of their own.
bool special_sword(std::uint16_t code) {
    return code == 21 || code == 23 || code == 25 || code == 31;
}

bool swim_map(std::uint8_t map) {
    return map == 7 || (map >= 24 && map <= 29) || map == 36;
}

// Outside maps 11..23 the safe zone puts every weapon away.
bool open_map(std::uint8_t map) {
    return map < 11 || map > 23;
}

std::uint8_t group_of(std::uint16_t code) {
    return static_cast<std::uint8_t>(code / 512);
}

// A body slot of the wear bytes: the 9-bit index from its low four bits, bit 4 and the high
// nibble; absent when the slot's "empty" bit is set or the index is 511.
std::optional<Worn> body(bool empty, std::uint8_t group, std::uint32_t low4, bool bit4,
                         std::uint32_t high4, std::uint8_t level_code, bool excellent, bool set) {
    // Low four bits 3, bit 4 set and a high nibble of 2 give 3 + 16 + 64 = 83. All nine bits set
    // give 511, the second way of saying the slot is empty.
    const std::uint32_t index = low4 | (std::uint32_t{bit4} << 4) | (high4 << 5);
    if (empty || index == 511)
        return std::nullopt;
    // The mask keeps the lookup inside the eight entries of LV.
    return Worn{group, static_cast<std::uint8_t>(index), LV[level_code & 7],
                static_cast<std::uint8_t>(excellent), static_cast<std::uint8_t>(set)};
}

}  // namespace

bool two_handed(const items::ItemTable& table, std::uint16_t code) {
    const auto rec = table.record(code);
    // The size test comes first, so a short or absent record is never read at byte 30.
    return rec.size() > 30 && rec[30] != 0;
}

bool is_bow(std::uint16_t c) {
    return (c >= 2048 && c <= 2054) || c == 2065 || (c >= 2068 && c <= 2070);
}

// Codes 2068 to 2070 pass is_bow as well. Gear keeps the two apart by hand: has_bow looks only at
// the left slot and has_crossbow only at the right.
bool is_crossbow(std::uint16_t c) {
    return (c >= 2056 && c <= 2062) || c == 2064 || (c >= 2066 && c <= 2559);
}

// The 3-bit level codes lie end to end from the low bit of w[7] through w[6] into w[5], in slot
// order from the right hand to the boots. Two of them straddle a byte: the helm takes two bits of
// w[7] and one of w[6], the gloves one bit of w[6] and two of w[5].
Gear Gear::from_list_wear(std::uint8_t class_byte, std::span<const std::uint8_t, 16> w) {
    Gear g;
    if (!bit(w[11], 4))
        g[RIGHT] =
            Worn{static_cast<std::uint8_t>(w[11] >> 5), w[0], LV[w[7] & 7],
                 static_cast<std::uint8_t>(bit(w[9], 2)), static_cast<std::uint8_t>(bit(w[10], 2))};
    if (!bit(w[12], 4)) {
        std::uint8_t group = static_cast<std::uint8_t>(w[12] >> 5);
        // Regrouping to 13 is what lets the actions recognise it through holds(LEFT, 13, 5).
        if (group == 5 && w[1] == 5 && bit(class_byte, 7))
            group = 13;  // the raven is carried in the left hand
        g[LEFT] = Worn{group, w[1], LV[(w[7] >> 3) & 7], static_cast<std::uint8_t>(bit(w[9], 1)),
                       static_cast<std::uint8_t>(bit(w[10], 1))};
    }
    g[HELM] =
        body(bit(w[12], 3), 7, w[2] >> 4, bit(w[8], 7), w[12] & 15u,
             static_cast<std::uint8_t>((w[7] >> 6) + 4 * (w[6] & 1)), bit(w[9], 7), bit(w[10], 7));
    g[ARMOUR] = body(bit(w[13], 7), 8, w[2] & 15u, bit(w[8], 6), w[13] >> 4,
                     static_cast<std::uint8_t>((w[6] >> 1) & 7), bit(w[9], 6), bit(w[10], 6));
    g[PANTS] = body(bit(w[13], 3), 9, w[3] >> 4, bit(w[8], 5), w[13] & 15u,
                    static_cast<std::uint8_t>((w[6] >> 4) & 7), bit(w[9], 5), bit(w[10], 5));
    g[GLOVES] =
        body(bit(w[14], 7), 10, w[3] & 15u, bit(w[8], 4), w[14] >> 4,
             static_cast<std::uint8_t>((w[6] >> 7) + 2 * (w[5] & 3)), bit(w[9], 4), bit(w[10], 4));
    g[BOOTS] = body(bit(w[14], 3), 11, w[4] >> 4, bit(w[8], 3), w[14] & 15u,
                    static_cast<std::uint8_t>((w[5] >> 2) & 7), bit(w[9], 3), bit(w[10], 3));

    // Three fields compete for the one wings slot, and the first that names something wins: z
    // gives indices 36 to 42, then l gives 0 to 2. Only when z is 0 and l is 3 does r count, and r
    // of 0 then leaves the slot empty.
    const std::uint8_t z = (w[15] >> 2) & 7;
    const std::uint8_t l = (w[4] >> 2) & 3;
    const std::uint8_t r = w[8] & 7;
    if (z != 0)
        g[WINGS] = Worn{12, static_cast<std::uint8_t>(35 + z), 0, 0, 0};
    else if (l < 3)
        g[WINGS] = Worn{12, l, 0, 0, 0};
    else if (r == 5)
        g[WINGS] = Worn{13, 30, 0, 0, 0};
    else if (r != 0)
        g[WINGS] = Worn{12, static_cast<std::uint8_t>(r + 2), 0, 0, 0};
    return g;
}

std::uint32_t Gear::stop_action(bool female, bool safe, bool swim, std::uint8_t map,
                                const items::ItemTable& table) const {
    const auto& R = slots[RIGHT];
    const auto& L = slots[LEFT];
    const std::uint32_t unarmed = female ? 2 : 1;
    if (safe && holds(LEFT, 13, 5))
        return 72;
    if (!safe && pet_is(13, 4))
        return 74;
    if (!safe && riding())
        return (R || L) ? 12 : 11;
    // In the safe zone wings do not lift the figure; only swimming selects these actions there.
    if (safe ? swim : (swim || slots[WINGS].has_value()))
        return has_crossbow() ? 10 : 9;
    // On maps 11 to 23 an armed figure in the safe zone gets past this test and stands with its
    // weapon.
    if ((!R && !L) || (safe && open_map(map)))
        return unarmed;
    if (R) {
        const std::uint16_t code = R->code();
        const bool two = two_handed(table, code);
        // Below 1536 means groups 0 to 2.
        if (code < 1536)
            return !two ? 3 : special_sword(code) ? 138 : 4;
        if (R->is(3, 1) || R->is(3, 2))
            return 5;
        // Other groups in the right hand fall through to the bow and crossbow tests.
        if (R->group == 3 || R->group == 5)
            return two ? 6 : 3;
    }
    if (has_bow())
        return 7;
    if (has_crossbow())
        return 8;
    return unarmed;
}

std::uint32_t Gear::walk_action(bool female, bool safe, std::uint8_t map, bool run,
                                const items::ItemTable& table) const {
    const auto& R = slots[RIGHT];
    const auto& L = slots[LEFT];
    if (safe && holds(LEFT, 13, 5))
        return 73;
    if (!safe && pet_is(13, 4))
        return 75;
    if (!safe && riding())
        return (R || L) ? 33 : 32;
    if (!safe && slots[WINGS])
        return has_crossbow() ? 31 : 30;
    // The map alone decides swimming here, whereas stop_action is told by its caller.
    if (!safe && swim_map(map))
        return run ? 29 : 21;
    const bool bare = (!R && !L) || (safe && open_map(map));
    // Code 0 is also a real item, group 0 index 0, so the tests below check R before trusting the
    // code.
    const std::uint16_t code = R ? R->code() : 0;
    const bool two = R && two_handed(table, code);
    if (run) {
        if (bare)
            return 22;
        if (R && code < 1536) {
            // Weapons of groups 0 to 2 in both hands have a running action of their own, chosen
            // before two-handedness is looked at.
            if (L && L->code() < 1536)
                return 24;
            return two ? (special_sword(code) ? 140 : 25) : 23;
        }
        if (R && group_of(code) == 5)
            return two ? 26 : 23;
        if (R && group_of(code) == 3)
            return 26;
        if (has_bow())
            return 27;
        if (has_crossbow())
            return 28;
        return 22;
    }
    const std::uint32_t unarmed = female ? 14 : 13;
    if (bare)
        return unarmed;
    if (R && code < 1536)
        return two ? (special_sword(code) ? 139 : 16) : 15;
    if (R && group_of(code) == 5)
        return two ? 18 : 15;
    if (R && (R->is(3, 1) || R->is(4, 2)))
        return 17;
    if (R && group_of(code) == 3)
        return 18;
    if (has_bow())
        return 19;
    if (has_crossbow())
        return 20;
    return unarmed;
}

std::array<Part, 6> Gear::parts(std::span<const table::Row> names) const {
    std::array<Part, 6> out{};
    const auto named = [&](const std::optional<Worn>& w) {
        return w && table::name_in(names, w->group, w->index).has_value();
    };
    // k serves as the offset from HELM and as the PartKind, so both enums must keep the same
    // order.
    for (std::size_t k = 0; k < 5; ++k) {
        const auto& w = slots[HELM + k];
        if (named(w))
            out[k + 1] = *w;
        else
            out[k + 1] = BarePart{static_cast<std::uint8_t>(k)};
    }
    // The named test matters: a helm without a model name has already put the bare head in entry
    // 1, and filling entry 0 too would give it twice.
    const auto& helm = slots[HELM];
    if (named(helm) && helm->group == 7 &&
        (helm->index == 0 || helm->index == 2 || (helm->index >= 10 && helm->index <= 13)))
        out[0] = BarePart{HELM_PART};
    return out;
}

items::sets::WornGear Gear::set_items() const {
    items::sets::WornGear worn{};
    // Stops at the boots, so wings and pet do not count towards a set.
    for (std::size_t i = 0; i <= BOOTS; ++i)
        if (slots[i])
            worn[i] = items::sets::Worn{true, slots[i]->code(), slots[i]->set};
    return worn;
}

}  // namespace vorn_3d::character::gear
