#pragma once
// The character-name rules: what the configuration, the lobby and the application's character
// creation accept as a name. Part of the configuration module (`client::config`).

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vorn_client::client::config {

// Why a character name is refused.
struct NameError {
    enum class Kind : std::uint8_t { Empty, TooLong, Unencodable, Whitespace, AllDigits };
    Kind kind = Kind::Empty;
    std::size_t bytes = 0;  // TooLong: the name's length in GBK bytes

    bool operator==(const NameError&) const = default;
};

// The longest name in GBK bytes: the width of the wire's name field.
inline constexpr std::size_t max_name_bytes = 10;

// "empty", "12 GBK bytes, at most 10", "has characters GBK cannot encode", "has whitespace",
// "is all digits".
std::string describe(const NameError& error);

// Empty, TooLong { bytes: 12 }, ...
std::string debug_form(const NameError& error);

// Checks, in order: empty; every character encodable in GBK; at most 10 GBK bytes; no control
// or white-space character; not all ASCII digits.
std::expected<void, NameError> validate_char_name(std::string_view name);

}  // namespace vorn_client::client::config

template <>
struct fmt::formatter<vorn_client::client::config::NameError> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const vorn_client::client::config::NameError& e, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vorn_client::client::config::describe(e),
                                                        ctx);
    }
};
