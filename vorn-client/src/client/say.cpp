/*
 * Checks what the user wants to say and turns it into bytes to send, or into a SayError that tells
 * why not. encode_say handles the line and check_name_to the recipient of a whisper. describe
 * words an error for people, debug_form names its kind.
 */
#include <vorn_client/client/say.hpp>

#include <vorn_client/client/names.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg/text.hpp>
#include <vorn_client/text/unicode.hpp>

namespace vorn_client::client {

std::string describe(const SayError& e) {
    switch (e.kind) {
        case SayError::Kind::NotInWorld:
            return "not in the world";
        case SayError::Kind::Empty:
            return "nothing to say";
        case SayError::Kind::TooLong:
            return fmt::format("line is {} bytes, at most {}", e.bytes, max_say_bytes);
        case SayError::Kind::IsCommand:
            return "line starts with '/', a server command";
        case SayError::Kind::NotCommand:
            return "a command starts with '/'";
        case SayError::Kind::Unencodable:
            return "line has characters GBK cannot encode";
        case SayError::Kind::BadName:
            return "not a character name to whisper to";
        case SayError::Kind::Stopped:
            return "client stopped";
    }
    // A kind without a case above gives an empty text.
    return "";
}

std::string debug_form(const SayError& e) {
    switch (e.kind) {
        case SayError::Kind::NotInWorld:
            return "NotInWorld";
        case SayError::Kind::Empty:
            return "Empty";
        case SayError::Kind::TooLong:
            return debug::record("TooLong", {{"bytes", debug::form(e.bytes)}});
        case SayError::Kind::IsCommand:
            return "IsCommand";
        case SayError::Kind::NotCommand:
            return "NotCommand";
        case SayError::Kind::Unencodable:
            return "Unencodable";
        case SayError::Kind::BadName:
            return "BadName";
        case SayError::Kind::Stopped:
            return "Stopped";
    }
    return "";
}

std::expected<std::vector<std::uint8_t>, SayError> encode_say(std::string_view line, bool command) {
    using Kind = SayError::Kind;
    // This test also protects front() below, which needs a line that is not empty.
    if (text::trim_white_space(line).empty())
        return std::unexpected(SayError{Kind::Empty});
    // The first byte is tested without trimming: " /x" starts with a space, so it counts as speech
    // and not as a command.
    bool slash = line.front() == '/';
    if (slash && !command)
        return std::unexpected(SayError{Kind::IsCommand});
    if (!slash && command)
        return std::unexpected(SayError{Kind::NotCommand});
    auto bytes = proto::msg::encode_text(line);
    if (!bytes)
        return std::unexpected(SayError{Kind::Unencodable});
    // The limit applies to the encoded bytes, not to characters: a Chinese character takes two
    // bytes in GBK. A line of exactly max_say_bytes passes, and the error carries the encoded
    // size.
    if (bytes->size() > max_say_bytes) {
        return std::unexpected(SayError{Kind::TooLong, bytes->size()});
    }
    return std::move(*bytes);
}

std::expected<std::string, SayError> check_name_to(std::string_view name) {
    std::string_view trimmed = text::trim_white_space(name);
    if (!config::validate_char_name(trimmed))
        return std::unexpected(SayError{SayError::Kind::BadName});
    // `trimmed` points into the caller's text, so the result is a copy that can outlive it.
    return std::string(trimmed);
}

}  // namespace vorn_client::client
