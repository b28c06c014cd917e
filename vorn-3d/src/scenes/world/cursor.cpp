/*
 * Picks the cursor by testing the facts in order of priority and returning at the first match.
 */
#include "scenes/world/cursor.hpp"


namespace vorn_3d::scenes::world::cursor {

std::optional<std::uint32_t> lean_kind(std::uint8_t map) {
    switch (map) {
        case 0: return 133;
        case 1: return 60;
        case 2: return 91;
        case 3: return 38;
        default: return std::nullopt;
    }
}

std::uint8_t kind(const Facts& f) {
    if (f.item_pointed)
        return GET;
    if (f.npc_pointed)
        return TALK;
    if (f.seat_kind) {
        const auto lean = lean_kind(f.map);
        // The lean kind depends on the map: seat kind 91 gives LEAN on map 2 and SIT on the
        // others.
        return lean && *lean == *f.seat_kind ? LEAN : SIT;
    }
    if (!f.hero_in_safe_zone && f.pointed) {
        if (f.pointed->kind != select::MONSTER || !f.pointed_class)
            return ARROW;
        const std::uint16_t c = *f.pointed_class;
        // These class ranges never show the attack cursor: 259 gives ARROW, 260 gives ATTACK.
        // Returning here also keeps the repair cursors from showing over an actor.
        if ((c >= 100 && c <= 110) || (c >= 201 && c <= 259))
            return ARROW;
        return ATTACK;
    }
    if (f.repair_mode == 1)
        return REPAIR;
    if (f.repair_mode >= 2)
        return REPAIR_SWINGING;
    if (f.left_held)
        return f.walk_blocked ? DONT_MOVE : PUSH;
    return ARROW;
}

}  // namespace vorn_3d::scenes::world::cursor
