/*
 * Chooses the action number for an attack from the gear in both hands, and tells from the action,
 * a timer and the current frame whether the attack lands. Apart from the random state that
 * attack_action may step, nothing is changed or remembered.
 */
#include "character/attack.hpp"

#include "base/game_random.hpp"
#include "character/player_models.hpp"

namespace vorn_3d::character::attack {

std::uint32_t attack_action(const gear::Gear& gear, std::uint8_t swings, const PlayerModels& models,
                            std::uint32_t& random) {
    const auto& R = gear[gear::RIGHT];
    const auto& L = gear[gear::LEFT];
    if (!R && !L)
        return 34;
    const bool left_blade = L && L->code() < 1536;
    if (R && R->code() < 1536) {
        const std::uint16_t code = R->code();
        if (gear::two_handed(models.item_table, code))
            return (code == 21 || code == 23 || code == 25 || code == 31) ? 141 : 39 + swings % 3;
        if (left_blade) {
            constexpr std::uint32_t DUAL[4] = {35, 37, 36, 38};
            // Swings 0 to 3 give 35, 37, 36, 38, and 4 starts over.
            return DUAL[swings % 4];
        }
        return 35 + swings % 2;
    }
    // Reached only when the right hand holds no blade. This branch and the next draw from the
    // scene's random state; adding or dropping a draw would shift every later one.
    if (left_blade)
        return 37 + static_cast<std::uint32_t>(draw(random) & 1);
    if (R && R->code() >= 2560 && R->code() <= 3071) {
        const std::uint32_t base = gear::two_handed(models.item_table, R->code()) ? 144 : 35;
        return base + static_cast<std::uint32_t>(draw(random) & 1);
    }
    if (R && (R->code() == 1537 || R->code() == 1538))
        return 42;
    if (R && R->group == 3)
        return 43 + swings % 3;
    const bool wings = gear[gear::WINGS].has_value();
    if (gear.has_bow())
        return wings ? 48 : 46;
    if (gear.has_crossbow())
        return wings ? 49 : 47;
    return 34;
}

// Answers true again on each later call that still matches, since no hit is recorded here.
bool lands_now(std::uint8_t kind, std::uint32_t action, std::uint8_t timer, float frame) {
    switch (kind) {
        case 40:
            return action == 69 && frame >= 14.0f;
        case 43:
            return timer > 11;
        case 48:
            return action == 63 && timer > 9;
        case 52:
            // Timer values 0 to 3 and 255 do not land.
            return timer >= 4 && timer <= 254;
        case 55:
            return action == 61 && frame >= 3.0f;
        case 56:
            return action == 141;
        case 60:
        case 61:
            return (action == 76 || action == 78 || action == 88) && frame >= 3.0f;
        case 65:
            return (action == 81 || action == 91 || action == 148) && frame >= 5.5f;
        case 44:
        case 47:
        case 49:
        case 53:
        case 57:
        case 62:
        case 63:
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 72:
        case 73:
        case 74:
            return false;
        default:
            // Action 62 also lies in 34 to 151, so its own test only lets it land earlier, from
            // frame 1 instead of 5.
            return (action == 62 && frame >= 1.0f) ||
                   (action >= 34 && action <= 151 && frame >= 5.0f);
    }
}

}  // namespace vorn_3d::character::attack
