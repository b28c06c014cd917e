/*
 * Translates result bytes from the server into typed values. The entry and letter functions share
 * refusal, which looks the code up in a table, and window_kind maps a byte range onto an enum.
 */
#include <vorn_client/client/errors.hpp>

namespace vorn_client::client {

namespace {

// Server code to variant ordinal; -1 for success or a code without a variant of its own.
constexpr std::array<std::int8_t, 7> kCastleOrSquare = {-1, 0, 1, 2, 3, 4, 5};
constexpr std::array<std::int8_t, 8> kChaos = {-1, 0, 1, 2, 3, 4, 5, 6};
// Here code 1 is the success, and code 0 is a refusal with ordinal 0.
constexpr std::array<std::int8_t, 8> kLetter = {0, -1, 1, 2, 3, -1, 4, 5};

template <class R, std::size_t N>
std::expected<void, R> refusal(std::uint8_t code, std::uint8_t success,
                               const std::array<std::int8_t, N>& ordinals) {
    // Success is tested first because the table marks it with -1, just like an unknown code.
    if (code == success)
        return {};
    return std::unexpected(tagged::from_code<R>(code, ordinals));
}

}  // namespace

std::expected<void, CastleRefusal> castle_entry(std::uint8_t code) {
    return refusal<CastleRefusal>(code, 0, kCastleOrSquare);
}

std::expected<void, SquareRefusal> square_entry(std::uint8_t code) {
    return refusal<SquareRefusal>(code, 0, kCastleOrSquare);
}

std::expected<void, ChaosRefusal> chaos_entry(std::uint8_t code) {
    return refusal<ChaosRefusal>(code, 0, kChaos);
}

std::expected<void, LetterRefusal> letter_sent(std::uint8_t code) {
    return refusal<LetterRefusal>(code, 1, kLetter);
}

}  // namespace vorn_client::client

namespace vorn_client::harmony {

// Maps 0x11, 0x12 and 0x13 to 0, 1 and 2, so WindowKind must keep its enumerators in that order.
std::optional<WindowKind> window_kind(std::uint8_t byte) {
    if (byte < 0x11 || byte > 0x13)
        return std::nullopt;
    return static_cast<WindowKind>(byte - 0x11);
}

}  // namespace vorn_client::harmony
