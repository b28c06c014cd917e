/*
 * Checks character names and turns the reasons for rejecting them into text. validate_char_name
 * returns the first rule broken as a NameError, which describe words for a reader and debug_form
 * renders by its kind's name.
 */
#include <vorn_client/client/names.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/proto/msg/text.hpp>
#include <vorn_client/text/unicode.hpp>

#include <algorithm>

namespace vorn_client::client::config {

std::string describe(const NameError& e) {
    switch (e.kind) {
        case NameError::Kind::Empty:
            return "empty";
        case NameError::Kind::TooLong:
            return fmt::format("{} GBK bytes, at most {}", e.bytes, max_name_bytes);
        case NameError::Kind::Unencodable:
            return "has characters GBK cannot encode";
        case NameError::Kind::Whitespace:
            return "has whitespace";
        case NameError::Kind::AllDigits:
            return "is all digits";
    }
    return "";
}

std::string debug_form(const NameError& e) {
    switch (e.kind) {
        case NameError::Kind::Empty:
            return "Empty";
        case NameError::Kind::TooLong:
            // TooLong is the one kind that carries data, the encoded size.
            return debug::record("TooLong", {{"bytes", debug::form(e.bytes)}});
        case NameError::Kind::Unencodable:
            return "Unencodable";
        case NameError::Kind::Whitespace:
            return "Whitespace";
        case NameError::Kind::AllDigits:
            return "AllDigits";
    }
    return "";
}

// Encoding precedes the length test because the limit applies to GBK bytes, not to the input's own
// bytes or its characters: a Chinese character takes two bytes in GBK.
std::expected<void, NameError> validate_char_name(std::string_view name) {
    using Kind = NameError::Kind;
    if (name.empty())
        return std::unexpected(NameError{Kind::Empty});
    auto encoded = proto::msg::encode_text(name);
    if (!encoded)
        return std::unexpected(NameError{Kind::Unencodable});
    if (encoded->size() > max_name_bytes) {
        return std::unexpected(NameError{Kind::TooLong, encoded->size()});
    }
    if (text::has_control_or_white_space(name))
        return std::unexpected(NameError{Kind::Whitespace});
    // Rejects "123" but accepts "12a". all_of is true for an empty range, so the earlier Empty
    // check keeps that case from being reported as AllDigits.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected(NameError{Kind::AllDigits});
    }
    return {};
}

}  // namespace vorn_client::client::config
