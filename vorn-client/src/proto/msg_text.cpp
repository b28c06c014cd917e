/*
 * Converts between program strings and the GBK bytes of message fields. Encoding text that GBK
 * can't hold yields no value in encode_text.
 */
#include <vorn_client/proto/msg/text.hpp>

#include <vorn_client/text/gbk.hpp>
#include <vorn_client/text/unicode.hpp>

#include <algorithm>

namespace vorn_client::proto::msg {

std::optional<std::vector<std::uint8_t>> encode_text(std::string_view text) {
    auto bytes = text::gbk::encode(text);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// The text ends at the first zero byte, or at the field's end if there is none, before white space
// is trimmed.
std::string decode_text(std::span<const std::uint8_t> field) {
    auto zero = std::find(field.begin(), field.end(), std::uint8_t{0});
    std::string decoded =
        text::gbk::decode_sniffed(field.first(static_cast<std::size_t>(zero - field.begin())));
    std::string_view trimmed = text::trim_white_space(decoded);
    if (trimmed.size() == decoded.size())
        return decoded;
    // The view points into the local string, so it must be copied.
    return std::string(trimmed);
}

NameField name_field(std::string_view name) {
    NameField out{};
    std::vector<std::uint8_t> bytes = text::gbk::encode_with_references(name);
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

}  // namespace vorn_client::proto::msg
