/*
 * Validates guild names, words the reasons for refusing them, and packs guild badges into bytes.
 * check_name() produces the GuildNameError that describe() phrases for messages and debug_form()
 * for debugging.
 */
#include <vorn_client/guild.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg/text.hpp>
#include <vorn_client/text/unicode.hpp>

namespace vorn_client::guild {

std::string describe(const GuildNameError& e) {
    switch (e.kind) {
        case GuildNameError::Kind::Empty:
            return "empty";
        case GuildNameError::Kind::TooLong:
            return fmt::format("{} GBK bytes, at most {}", e.bytes, max_name_bytes);
        case GuildNameError::Kind::Unencodable:
            return "has characters GBK cannot encode";
        case GuildNameError::Kind::Whitespace:
            return "has whitespace";
    }
    // Reached only if `kind` holds a value outside the enumerators.
    return "";
}

std::string debug_form(const GuildNameError& e) {
    switch (e.kind) {
        case GuildNameError::Kind::Empty:
            return "Empty";
        case GuildNameError::Kind::TooLong:
            return debug::record("TooLong", {{"bytes", debug::form(e.bytes)}});
        case GuildNameError::Kind::Unencodable:
            return "Unencodable";
        case GuildNameError::Kind::Whitespace:
            return "Whitespace";
    }
    return "";
}

// Reports the first rule broken. The length limit applies to the encoded bytes, not to the UTF-8
// input, so encoding has to succeed before the size can be judged; TooLong alone carries that
// size.
std::expected<void, GuildNameError> check_name(std::string_view name) {
    using Kind = GuildNameError::Kind;
    if (name.empty())
        return std::unexpected(GuildNameError{Kind::Empty});
    auto encoded = proto::msg::encode_text(name);
    if (!encoded)
        return std::unexpected(GuildNameError{Kind::Unencodable});
    if (encoded->size() > max_name_bytes) {
        return std::unexpected(GuildNameError{Kind::TooLong, encoded->size()});
    }
    if (text::has_control_or_white_space(name)) {
        return std::unexpected(GuildNameError{Kind::Whitespace});
    }
    return {};
}

// Packs 64 badge cells into 32 bytes, two per byte with the even cell in the high half. Only the
// low four bits of a cell survive: cells 3 and 10 give 0x3A.
std::array<std::uint8_t, 32> pack_mark(const Badge& badge) {
    std::array<std::uint8_t, 32> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = static_cast<std::uint8_t>((badge[2 * k] & 15) << 4 | (badge[2 * k + 1] & 15));
    }
    return out;
}

}  // namespace vorn_client::guild
