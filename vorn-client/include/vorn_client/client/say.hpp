#pragma once
// Chat lines and whisper targets: the checks a line passes before it is sent, and the refusal
// the say and whisper commands answer with.

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::client {

// Why a line is not said. The one command refusal with a display text.
struct SayError {
    enum class Kind : std::uint8_t {
        NotInWorld,
        Empty,
        TooLong,
        IsCommand,
        NotCommand,
        Unencodable,
        BadName,
        Stopped,
    };
    Kind kind = Kind::NotInWorld;
    std::size_t bytes = 0;  // TooLong: the line's length in GBK bytes

    bool operator==(const SayError&) const = default;
};

// The longest line, in GBK bytes.
inline constexpr std::size_t max_say_bytes = 59;

// "not in the world", "nothing to say", "line is 60 bytes, at most 59", ...
std::string describe(const SayError& error);

// NotInWorld, TooLong { bytes: 60 }, ...
std::string debug_form(const SayError& error);

// The GBK bytes of a chat line (`command` off) or of a server command (`command` on, the line
// starts with '/'). The line is sent as typed: only the emptiness check ignores white space.
std::expected<std::vector<std::uint8_t>, SayError> encode_say(std::string_view line, bool command);

// The whisper target without white space at its ends, when it is a character name.
std::expected<std::string, SayError> check_name_to(std::string_view name);

}  // namespace vorn_client::client

template <>
struct fmt::formatter<vorn_client::client::SayError> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const vorn_client::client::SayError& e, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(vorn_client::client::describe(e), ctx);
    }
};
