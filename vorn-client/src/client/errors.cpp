#include <vorn_client/client/errors.hpp>

namespace vorn_client::client {

std::expected<void, CastleRefusal> castle_entry(std::uint8_t code) {
    using R = CastleRefusal;
    switch (code) {
        case 0: return {};
        case 1: return std::unexpected(R(R::NoCloak{}));
        case 2: return std::unexpected(R(R::NotOpen{}));
        case 3: return std::unexpected(R(R::TooHigh{}));
        case 4: return std::unexpected(R(R::TooLow{}));
        case 5: return std::unexpected(R(R::Full{}));
        case 6: return std::unexpected(R(R::Outlaw{}));
        default: return std::unexpected(R(R::Other{code}));
    }
}

std::expected<void, SquareRefusal> square_entry(std::uint8_t code) {
    using R = SquareRefusal;
    switch (code) {
        case 0: return {};
        case 1: return std::unexpected(R(R::NoTicket{}));
        case 2: return std::unexpected(R(R::NotOpen{}));
        case 3: return std::unexpected(R(R::TooHigh{}));
        case 4: return std::unexpected(R(R::TooLow{}));
        case 5: return std::unexpected(R(R::Full{}));
        case 6: return std::unexpected(R(R::Outlaw{}));
        default: return std::unexpected(R(R::Other{code}));
    }
}

std::expected<void, ChaosRefusal> chaos_entry(std::uint8_t code) {
    using R = ChaosRefusal;
    switch (code) {
        case 0: return {};
        case 1: return std::unexpected(R(R::NoArmor{}));
        case 2: return std::unexpected(R(R::NotOpen{}));
        case 3: return std::unexpected(R(R::TooHigh{}));
        case 4: return std::unexpected(R(R::TooLow{}));
        case 5: return std::unexpected(R(R::Full{}));
        case 6: return std::unexpected(R(R::DailyLimit{}));
        case 7: return std::unexpected(R(R::NoGold{}));
        default: return std::unexpected(R(R::Other{code}));
    }
}

std::expected<void, LetterRefusal> letter_sent(std::uint8_t code) {
    using R = LetterRefusal;
    switch (code) {
        case 1: return {};
        case 0: return std::unexpected(R(R::Failed{}));
        case 2: return std::unexpected(R(R::InboxFull{}));
        case 3: return std::unexpected(R(R::NoSuchCharacter{}));
        case 4: return std::unexpected(R(R::ToSelf{}));
        case 6: return std::unexpected(R(R::TooLow{}));
        case 7: return std::unexpected(R(R::Gold{}));
        default: return std::unexpected(R(R::Other{code}));  // 5 has no name of its own
    }
}

}  // namespace vorn_client::client

namespace vorn_client::harmony {

std::optional<WindowKind> window_kind(std::uint8_t byte) {
    if (byte < 0x11 || byte > 0x13) return std::nullopt;
    return static_cast<WindowKind>(byte - 0x11);
}

}  // namespace vorn_client::harmony
