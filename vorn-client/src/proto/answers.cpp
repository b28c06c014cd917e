#include <vorn_client/proto/answers.hpp>

namespace vorn_client::proto::msg {

PartyAnswer party_answer(std::uint8_t code) {
    using A = PartyAnswer;
    switch (code) {
        case 0: return A::Failed{};
        case 1: return A::Declined{};
        case 2: return A::Full{};
        case 3: return A::Gone{};
        case 4: return A::InOtherParty{};
        case 5: return A::LevelGap{};
        default: return A::Other{code};
    }
}

GuildAnswer guild_answer(std::uint8_t code) {
    using A = GuildAnswer;
    switch (code) {
        case 0: return A::No{};
        case 1: return A::Yes{};
        case 2: return A::Full{};
        case 4: return A::NotMaster{};
        case 5: return A::InGuild{};
        case 7: return A::Level{};
        default: return A::Other{code};  // 3 and 6 have no name of their own
    }
}

FriendAnswer friend_answer(std::uint8_t code) {
    using A = FriendAnswer;
    switch (code) {
        case 0: return A::NoSuchCharacter{};
        case 1: return A::Yes{};
        case 2: return A::Silent{};
        case 3: return A::ListFull{};
        case 4: return A::Already{};
        case 5: return A::Myself{};
        case 6: return A::TooLow{};
        default: return A::Other{code};
    }
}

std::optional<CountdownKind> countdown_kind(std::uint8_t code) {
    using K = CountdownKind;
    switch (code) {
        case 0:
        case 1:
        case 2: return std::nullopt;
        case 3: return K::EntryCloses{};
        case 4: return K::Starts{};
        case 5: return K::Ends{};
        case 6: return K::Closes{};
        default: return K::Other{code};
    }
}

std::optional<SquareCountdownKind> square_countdown_kind(std::uint8_t code) {
    if (code > 2) return std::nullopt;
    return static_cast<SquareCountdownKind>(code);
}

std::optional<CreateReason> create_reason(std::span<const std::uint8_t> payload) {
    if (payload.size() >= 6 && payload[3] == 1) {
        auto level = static_cast<std::uint16_t>(payload[4] | (payload[5] << 8));
        return CreateReason::ClassLocked{level};
    }
    if (payload.size() >= 4 && payload[3] == 2) return CreateReason::ClassClosed{};
    return std::nullopt;
}

}  // namespace vorn_client::proto::msg
