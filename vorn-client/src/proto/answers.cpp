/*
 * Translates one-byte server codes into the client's answer, countdown and refusal types, mostly
 * through tables indexed by the code. Countdown codes are shared out between two functions that
 * split at 2, so no code is claimed by both.
 */
#include <vorn_client/proto/answers.hpp>

namespace vorn_client::proto::msg {

namespace {

// Server code to variant ordinal; -1 for a code without a variant of its own.
constexpr std::array<std::int8_t, 6> kParty = {0, 1, 2, 3, 4, 5};
// Indexed by code: 0 gives ordinal 1, 1 gives ordinal 0 and 7 gives ordinal 3. The ordinals follow
// the order of the variant's alternatives, so reordering those means changing the table.
constexpr std::array<std::int8_t, 8> kGuild = {1, 0, 2, -1, 4, 5, -1, 3};
constexpr std::array<std::int8_t, 7> kFriend = {1, 0, 2, 3, 4, 5, 6};
constexpr std::array<std::int8_t, 7> kCountdown = {-1, -1, -1, 0, 1, 2, 3};

}  // namespace

PartyAnswer party_answer(std::uint8_t code) {
    return tagged::from_code<PartyAnswer>(code, kParty);
}

GuildAnswer guild_answer(std::uint8_t code) {
    return tagged::from_code<GuildAnswer>(code, kGuild);
}

FriendAnswer friend_answer(std::uint8_t code) {
    return tagged::from_code<FriendAnswer>(code, kFriend);
}

std::optional<CountdownKind> countdown_kind(std::uint8_t code) {
    if (code <= 2)
        return std::nullopt;  // a square countdown
    return tagged::from_code<CountdownKind>(code, kCountdown);
}

std::optional<SquareCountdownKind> square_countdown_kind(std::uint8_t code) {
    if (code > 2)
        return std::nullopt;
    return static_cast<SquareCountdownKind>(code);
}

std::optional<CreateReason> create_reason(std::span<const std::uint8_t> payload) {
    if (payload.size() >= 6 && payload[3] == 1) {
        // The level is little-endian: bytes 0x2C 0x01 give 300. With reason 1 but fewer than six
        // bytes there is no level to read, and the result is nullopt.
        auto level = static_cast<std::uint16_t>(payload[4] | (payload[5] << 8));
        return CreateReason::ClassLocked{level};
    }
    if (payload.size() >= 4 && payload[3] == 2)
        return CreateReason::ClassClosed{};
    return std::nullopt;
}

}  // namespace vorn_client::proto::msg
