/*
 * Implements the small value types of the message layer: directions and angles between map
 * positions, poses, stats, and the look packed into wear bytes. A Dir value is an index into the
 * steps table, which of_step searches and step reads, so reordering the table would change what
 * dir_to returns. Look::from_wear unpacks gear from bit fields and turns three-bit codes into
 * levels through level_of_code.
 */
#include <vorn_client/proto/msg/types.hpp>

#include <vorn_client/debug.hpp>

#include <cmath>
#include <cstdlib>

namespace vorn_client::proto::msg {

namespace {

constexpr std::array<std::pair<int, int>, 8> steps{{
    {-1, -1},
    {0, -1},
    {1, -1},
    {1, 0},
    {1, 1},
    {0, 1},
    {-1, 1},
    {-1, 0},
}};

int sign(int v) {
    return (v > 0) - (v < 0);
}

bool bit(std::uint8_t byte, int k) {
    return (byte >> k) & 1;
}

}  // namespace

std::optional<Dir> Dir::of_step(int dx, int dy) {
    for (std::size_t d = 0; d < steps.size(); ++d) {
        if (steps[d] == std::pair{dx, dy})
            return Dir{static_cast<std::uint8_t>(d)};
    }
    return std::nullopt;
}

std::pair<int, int> Dir::step() const {
    // The mask keeps the index inside the eight entries whatever the value holds.
    return steps[value & 7];
}

std::string debug_form(Dir dir) {
    return debug::form(dir.value);
}

std::optional<Dir> Pos::dir_to(const Pos& other) const {
    if (map != other.map || *this == other)
        return std::nullopt;
    int dx = int{other.x} - int{x};
    int dy = int{other.y} - int{y};
    // An axis is dropped when its distance is under two fifths of the other's: dx = 10, dy = 3
    // compares 15 < 20 and steps straight, while dy = 4 compares 20 < 20 and steps diagonally.
    // Both axes can't drop at once, so a step is found.
    int sx = 5 * std::abs(dx) < 2 * std::abs(dy) ? 0 : sign(dx);
    int sy = 5 * std::abs(dy) < 2 * std::abs(dx) ? 0 : sign(dy);
    return Dir::of_step(sx, sy);
}

std::optional<std::uint8_t> Pos::angle_to(const Pos& other) const {
    if (map != other.map || *this == other)
        return std::nullopt;
    float dx = static_cast<float>(int{other.x} - int{x});
    float dy = static_cast<float>(int{other.y} - int{y});
    // Zero points to decreasing y and the angle grows towards increasing x, so dx = 1, dy = 0
    // gives 90 degrees, which becomes 64.
    float degrees = std::atan2(dx, -dy) * 57.29578f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    long turns = std::lround(degrees * 256.0f / 360.0f);
    // Angles just under 360 round to 256, which the mask wraps to 0.
    return static_cast<std::uint8_t>(turns & 0xFF);
}

std::string debug_form(const Pos& p) {
    return debug::record(
        "Pos", {{"map", debug::form(p.map)}, {"x", debug::form(p.x)}, {"y", debug::form(p.y)}});
}

std::string_view debug_name(Pose pose) {
    switch (pose) {
        case Pose::Sit:
            return "Sit";
        case Pose::Lean:
            return "Lean";
        case Pose::Heal:
            return "Heal";
    }
    return "?";
}

// Only the low nibble counts, so 0x83 and 0x03 both give Lean.
std::optional<Pose> pose_of_class(std::uint8_t class_byte) {
    switch (class_byte & 0x0F) {
        case 2:
            return Pose::Sit;
        case 3:
            return Pose::Lean;
        case 4:
            return Pose::Heal;
        default:
            return std::nullopt;
    }
}

std::uint8_t pose_byte(std::optional<Pose> pose) {
    return pose ? static_cast<std::uint8_t>(*pose) : std::uint8_t{255};
}

std::string_view debug_name(Stat stat) {
    switch (stat) {
        case Stat::Strength:
            return "Strength";
        case Stat::Agility:
            return "Agility";
        case Stat::Vitality:
            return "Vitality";
        case Stat::Energy:
            return "Energy";
        case Stat::Command:
            return "Command";
    }
    return "?";
}

std::string_view describe(Stat stat) {
    switch (stat) {
        case Stat::Strength:
            return "str";
        case Stat::Agility:
            return "agi";
        case Stat::Vitality:
            return "vit";
        case Stat::Energy:
            return "ene";
        case Stat::Command:
            return "cmd";
    }
    return "?";
}

// Code 5 gives level 11; codes past the table give 0.
std::uint8_t level_of_code(std::uint8_t code) {
    static constexpr std::array<std::uint8_t, 8> levels{0, 3, 5, 7, 9, 11, 12, 13};
    return code < levels.size() ? levels[code] : 0;
}

std::string debug_form(const ItemId& id) {
    return debug::record("ItemId",
                         {{"group", debug::form(id.group)}, {"index", debug::form(id.index)}});
}

// Shared by read_player and Look::from_wear so both report the same group. It is the top three
// bits of w12, except that index 5 in group 5 becomes group 13 for class bytes 0x80 to 0x9F.
std::uint8_t left_hand_group(std::uint8_t class_byte, const Wear& w) {
    std::uint8_t group = w[12] >> 5;
    if (w[1] == 5 && group == 5 && class_byte >= 0x80 && class_byte <= 0x9F)
        return 13;
    return group;
}

Look Look::from_wear(std::uint8_t class_byte, const Wear& w) {
    Look look;
    look.extra = bit(w[10], 0);
    auto u8 = [](int v) { return static_cast<std::uint8_t>(v); };
    if (w[11] < 0xF0) {
        look.right_hand =
            Gear{bit(w[9], 2), bit(w[10], 2), u8(w[11] >> 5), w[0], level_of_code(w[7] & 7)};
    }
    if (w[12] < 0xF0) {
        look.left_hand = Gear{bit(w[9], 1), bit(w[10], 1), left_hand_group(class_byte, w), w[1],
                              level_of_code((w[7] >> 3) & 7)};
    }
    // The armour pieces: their index is four low bits, a fifth bit from w8 and three high bits.
    auto piece = [&](std::uint8_t group, int flag, int low, int b8, int high, std::uint8_t code) {
        // For the index, low 5, the w8 bit set and high 1 give 5 + 16 + 32 = 53.
        return Gear{bit(w[9], flag), bit(w[10], flag), group,
                    u8(low | bit(w[8], b8) << 4 | high << 5), level_of_code(code)};
    };
    // Bit 3 set means no helm; the top bits of the same byte belong to the left hand. The level
    // code spans two bytes: w6 = 1 and w7 = 0x40 give 4 + 1 = 5, so level 11.
    if (!bit(w[12], 3)) {
        look.helm = piece(7, 7, w[2] >> 4, 7, w[12] & 7, u8((w[6] & 1) << 2 | w[7] >> 6));
    }
    if (!bit(w[13], 7)) {
        look.armour = piece(8, 6, w[2] & 0x0F, 6, (w[13] >> 4) & 7, u8((w[6] >> 1) & 7));
    }
    if (!bit(w[13], 3)) {
        look.pants = piece(9, 5, w[3] >> 4, 5, w[13] & 7, u8((w[6] >> 4) & 7));
    }
    if (!bit(w[14], 7)) {
        // This code crosses bytes too: the low two bits of w5 sit above the top bit of w6.
        look.gloves =
            piece(10, 4, w[3] & 0x0F, 4, (w[14] >> 4) & 7, u8((w[5] & 3) << 1 | w[6] >> 7));
    }
    if (!bit(w[14], 3)) {
        look.boots = piece(11, 3, w[4] >> 4, 3, w[14] & 7, u8((w[5] >> 2) & 7));
    }
    return look;
}

std::string debug_form(const CharEntry& e) {
    return debug::record("CharEntry", {{"name", debug::form(e.name)},
                                       {"level", debug::form(e.level)},
                                       {"slot", debug::form(e.slot)},
                                       {"class", debug::form(e.class_)}});
}

std::string debug_form(const Pickup& p) {
    if (auto* g = std::get_if<PickupGold>(&p)) {
        return debug::record("Gold", {{"amount", debug::form(g->amount)}});
    }
    if (auto* i = std::get_if<PickupItem>(&p)) {
        return debug::record("Item",
                             {{"slot", debug::form(i->slot)}, {"item", debug::form(i->item)}});
    }
    // Whatever is neither gold nor an item prints as refused.
    return "Refused";
}

}  // namespace vorn_client::proto::msg
