/*
 * Derives attack and magic speed from class, agility and worn gear, and turns them into the time a
 * swing or skill motion takes. The item speed table has to be filled before speeds are computed,
 * since an item missing from it adds nothing. Agility is divided by a class-dependent number and
 * the gear bonus is added on top. A motion is chosen separately, from the skill, class and gear,
 * and its duration combines its own base rate with those two speeds. Durations are counted in
 * whole ticks, always rounded up.
 */
#include <vorn_client/items/inventory.hpp>
#include <vorn_client/speed.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_client::speed {

using items::Inventory;

void ItemSpeeds::set(std::uint8_t group, std::uint8_t index, std::uint8_t speed) {
    // The group is the high byte of the key: group 13, index 20 becomes 3348. Setting the same
    // item again replaces its speed.
    speeds_[static_cast<std::uint16_t>(group << 8 | index)] = speed;
}

std::uint8_t ItemSpeeds::get(std::uint8_t group, std::uint8_t index) const {
    auto it = speeds_.find(static_cast<std::uint16_t>(group << 8 | index));
    return it == speeds_.end() ? 0 : it->second;
}

namespace {

constexpr std::uint8_t kRight = 0;
constexpr std::uint8_t kLeft = 1;
constexpr std::uint8_t kGloves = 5;
constexpr std::uint8_t kPet = 8;
constexpr std::uint8_t kPendant = 9;
constexpr std::uint8_t kRing1 = 10;
constexpr std::uint8_t kRing2 = 11;

// The pointer refers into the inventory, so it must not be kept past a change to that slot. An
// empty slot gives null, which `is` and `counts_as_excellent` accept.
const items::Item* in_slot(const Inventory& inventory, std::uint8_t slot) {
    auto it = inventory.slots().find(slot);
    return it == inventory.slots().end() ? nullptr : &it->second;
}

bool is(const items::Item* item, std::uint8_t group, std::uint8_t index) {
    return item && item->group == group && item->index == index;
}

bool speed_excellent(const items::Item& item) {
    return (item.wire[3] & 0x04) != 0;
}

// The item's speed from the table while it is not broken.
unsigned item_speed(const items::Item& item, const ItemSpeeds& speeds) {
    if (item.durability == 0)
        return 0;
    return speeds.get(item.group, item.index);
}

// A held item that `is_weapon` rejects is treated like an empty hand.
const items::Item* weapon_in(const Inventory& inventory, std::uint8_t slot) {
    const auto* item = in_slot(inventory, slot);
    return item && is_weapon(*item) ? item : nullptr;
}

bool speed_ring(const items::Item* item) {
    return is(item, 13, 20) && (item->level == 0 || item->level == 3) && item->durability > 0;
}

// Weapons and the jewellery of group 13 that may carry the speed option.
bool counts_as_excellent(const items::Item* item) {
    if (!item || item->durability == 0 || !speed_excellent(*item))
        return false;
    if (item->group <= 5)
        return true;
    if (item->group != 13)
        return false;
    switch (item->index) {
        case 12:
        case 13:
        case 25:
        case 26:
        case 27:
        case 28:
            return true;
        default:
            return false;
    }
}

unsigned gear_bonus(const Inventory& inventory, const ItemSpeeds& speeds) {
    const auto* right = weapon_in(inventory, kRight);
    const auto* left = weapon_in(inventory, kLeft);
    unsigned weapons = 0;
    // Two weapons count as their average, rounded down: 30 and 25 give 27. A single weapon counts
    // in full, in either hand.
    if (right && left)
        weapons = (item_speed(*right, speeds) + item_speed(*left, speeds)) / 2;
    else if (right)
        weapons = item_speed(*right, speeds);
    else if (left)
        weapons = item_speed(*left, speeds);

    // Two speed rings add no more than one.
    unsigned rings =
        speed_ring(in_slot(inventory, kRing1)) || speed_ring(in_slot(inventory, kRing2)) ? 10 : 0;

    unsigned gloves = 0;
    if (const auto* g = in_slot(inventory, kGloves))
        gloves = item_speed(*g, speeds);

    unsigned excellent = 0;
    for (auto slot : {kRight, kLeft, kPendant}) {
        if (counts_as_excellent(in_slot(inventory, slot)))
            ++excellent;
    }

    // Weapon speed 27, a speed ring, gloves of 5 and one excellent item give 27 + 10 + 5 + 7 = 49.
    // The three slots checked above can add at most 21.
    unsigned bonus = weapons + rings + gloves + 7 * excellent;
    const auto* pet = in_slot(inventory, kPet);
    if (is(pet, 13, 3) && pet->durability > 0 && speed_excellent(*pet))
        bonus += 5;
    return bonus;
}

struct Divisors {
    unsigned attack;
    unsigned magic;
};

// The class is the top three bits: 0x40 gives 2. A smaller divisor yields more speed from the same
// agility, and none may be zero because `Speeds::of` divides by them.
Divisors divisors_of(std::uint8_t class_byte) {
    switch (class_byte >> 5) {
        case 1:
            return {15, 20};
        case 2:
            return {50, 50};
        case 3:
            return {15, 20};
        case 4:
            return {10, 10};
        default:
            return {20, 10};
    }
}

// Caps at 65535, where a plain cast would wrap a high speed round to a low one.
std::uint16_t saturate(unsigned v) {
    return static_cast<std::uint16_t>(std::min<unsigned>(v, 0xFFFF));
}

bool is_class_2(std::uint8_t class_byte) {
    return (class_byte & 0xE0) == 0x40;
}

// The right hand decides when both hold a weapon. Bare hands have the highest rate and so the
// shortest swing.
float swing_speed(const Inventory& inventory) {
    const auto* weapon = weapon_in(inventory, kRight);
    if (!weapon)
        weapon = weapon_in(inventory, kLeft);
    if (!weapon)
        return 0.6f;
    return weapon->group == 4 ? 0.3f : 0.25f;
}

Motion single(float base_speed, std::uint8_t speed_kind, std::uint8_t frames) {
    return Motion{false, 0, 0.0f, base_speed, speed_kind, frames};
}

// Whole ticks for a count of frames at a rate; a rate that is not positive (never one of ours)
// would never finish and counts as the longest wait.
std::uint64_t ticks_for(float frames, float rate) {
    constexpr float kMax = 1e9f;
    if (frames <= 0.0f)
        return 0;
    // A zero rate gives infinity or NaN here, so the result is tested before the cast, which would
    // be undefined for such values. The negated comparisons catch NaN as well.
    float t = std::ceil(frames / rate);
    if (!(rate > 0.0f) || !(t < kMax))
        return static_cast<std::uint64_t>(kMax);
    return static_cast<std::uint64_t>(t);
}

}  // namespace

bool is_weapon(const items::Item& item) {
    // Two items of group 4 are excluded, so they neither add weapon speed nor set the swing rate.
    return item.group <= 5 && !(item.group == 4 && (item.index == 7 || item.index == 15));
}

// A null inventory means no gear bonus. Divisions drop the remainder: class 2 with agility 120 and
// just the buff gets 120 / 50 + 20 = 22 for both speeds.
Speeds Speeds::of(std::uint8_t class_byte, std::uint16_t agility, const Inventory* inventory,
                  const ItemSpeeds& item_speeds, bool speed_buff) {
    unsigned bonus = inventory ? gear_bonus(*inventory, item_speeds) : 0;
    if (speed_buff)
        bonus += 20;
    auto d = divisors_of(class_byte);
    return Speeds{saturate(agility / d.attack + bonus), saturate(agility / d.magic + bonus)};
}

Motion Motion::swing(const Inventory& inventory) {
    return single(swing_speed(inventory), 0, 7);
}

// The class matters in the default case alone, and the inventory for 24, 60 and 61. Numbers
// without a case share the default motion.
Motion Motion::skill(std::uint8_t skill, std::uint8_t class_byte, const Inventory& inventory) {
    switch (skill) {
        case 10:
            return single(0.5f, 1, 18);
        case 12:
        case 65:
            return single(0.4f, 1, 13);
        case 14:
            return single(0.6f, 1, 13);
        case 19:
            return single(0.3f, 0, 8);
        case 20:
        case 22:
            return single(0.3f, 0, 7);
        case 21:
            return single(0.27f, 0, 7);
        case 23:
            return single(0.24f, 0, 7);
        case 24:
            return single(swing_speed(inventory), 0, 7);
        case 40:
            // Speed kind 3 adds nothing in `duration`, so this motion takes 24 ticks at any speed.
            return single(0.3f, 3, 7);
        case 41:
            return single(0.24f, 0, 13);
        case 43:
        case 56:
            return single(0.25f, 0, 7);
        case 55:
            // The first 3 frames run at 0.24 and the rest at 0.54, before the speed bonus.
            return Motion{true, 3, 0.54f, 0.24f, 0, 13};
        case 60:
        case 61: {
            const auto* pet = in_slot(inventory, kPet);
            bool mounted = pet && pet->group == 13 && pet->index >= 2 && pet->index <= 4;
            return mounted ? single(0.2f, 0, 6) : single(0.25f, 0, 7);
        }
        default:
            return is_class_2(class_byte) ? single(0.25f, 2, 6) : single(0.29f, 1, 6);
    }
}

// A swing at 0.25 with attack 100 has a rate of 0.25 + 0.4 = 0.65, so 7 frames take 10.8 ticks,
// rounded up to 11.
std::chrono::milliseconds Motion::duration(std::uint16_t attack, std::uint16_t magic) const {
    float extra = 0.0f;
    switch (speed_kind) {
        case 0:
            extra = static_cast<float>(attack) * 0.004f;
            break;
        case 1:
            extra = static_cast<float>(magic) * 0.002f;
            break;
        case 2:
            extra = static_cast<float>(magic) * 0.004f;
            break;
        default:
            break;
    }
    float rate = base_speed + extra;
    std::uint64_t ticks = 0;
    if (!two_phase) {
        ticks = ticks_for(static_cast<float>(frames), rate);
    } else {
        auto t1 = ticks_for(static_cast<float>(switch_frame), rate);
        // The first phase ends on a whole tick and may overrun the switch frame, so its real
        // progress is subtracted. Skill 55 at attack 0: 13 ticks cover 3.12 frames, the remaining
        // 9.88 take 19 more, 32 in total.
        float left = std::max(static_cast<float>(frames) - rate * static_cast<float>(t1), 0.0f);
        ticks = t1 + ticks_for(left, second_speed + extra);
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(ticks) * tick.count());
}

}  // namespace vorn_client::speed
