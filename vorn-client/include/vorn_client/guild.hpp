#pragma once
// Guild rules the client checks before it asks the server: the guild name and the mark.

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vorn_client::guild {

// A guild mark: 8 × 8 cells, row by row, one colour index 0..15 per cell.
using Badge = std::array<std::uint8_t, 64>;

// A player's guild: its number and whether the player is its master.
struct Membership {
    std::uint32_t number = 0;
    bool master = false;
    bool operator==(const Membership&) const = default;
};

// What the server told of a guild.
struct GuildInfo {
    std::string name;
    Badge mark{};
    bool operator==(const GuildInfo&) const = default;
};

// Why a guild name is refused.
struct GuildNameError {
    enum class Kind : std::uint8_t { Empty, TooLong, Unencodable, Whitespace };
    Kind kind = Kind::Empty;
    std::size_t bytes = 0;  // TooLong: the name's length in GBK bytes

    bool operator==(const GuildNameError&) const = default;
};

// The longest guild name in GBK bytes.
inline constexpr std::size_t max_name_bytes = 8;

// "empty", "10 GBK bytes, at most 8", "has characters GBK cannot encode", "has whitespace".
std::string describe(const GuildNameError& error);

// Empty, TooLong { bytes: 10 }, Unencodable, Whitespace
std::string debug_form(const GuildNameError& error);

// Checks, in order: empty; encodable in GBK; at most 8 GBK bytes; no control or white-space
// character. A name of digits only is a good guild name.
std::expected<void, GuildNameError> check_name(std::string_view name);

// The 32 bytes the server takes for a mark: two cells a byte, the first in the high nibble.
std::array<std::uint8_t, 32> pack_mark(const Badge& badge);

}  // namespace vorn_client::guild

template <>
struct fmt::formatter<vorn_client::guild::GuildNameError> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const vorn_client::guild::GuildNameError& e, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vorn_client::guild::describe(e), ctx);
    }
};
