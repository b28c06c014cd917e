#pragma once
// The GBK text codec shared by the whole system: the wire's names and texts, the data files'
// text tables and the interface's input.
//
// GBK here is the WHATWG Encoding Standard's "GBK": its decoder is the gb18030 decoder (one-,
// two- and four-byte sequences, 0x80 is the euro sign), its encoder writes only one- and
// two-byte sequences (the euro sign as 0x80). The tables come from glibc's iconv; the places
// where glibc differs from that definition are mended in gbk.cpp.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::text::gbk {

// Lossy GBK → UTF-8: malformed sequences become U+FFFD. Never fails.
std::string decode(std::span<const std::uint8_t> bytes);

// The byte-order mark a text starts with.
enum class Bom : std::uint8_t { None, Utf8, Utf16Le, Utf16Be };

struct Sniffed {
    Bom bom;
    std::size_t length;  // bytes of the mark: 0, 2 or 3
};

// EF BB BF is UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian; anything else has
// no mark.
Sniffed sniff(std::span<const std::uint8_t> bytes);

// Lossy decoding of a text that may start with a byte-order mark: the mark chooses UTF-8 or
// UTF-16 and is dropped; without one the text is GBK.
std::string decode_sniffed(std::span<const std::uint8_t> bytes);

// The first character of a text that GBK cannot encode. A malformed UTF-8 sequence counts as
// U+FFFD, which GBK cannot encode either.
struct Unencodable {
    char32_t code_point;
    std::size_t offset;  // byte offset of the character in the UTF-8 text
    bool operator==(const Unencodable&) const = default;
};

// "U+00E9 at byte 3 has no GBK form"
std::string describe(const Unencodable& error);

// UTF-8 → GBK, or the first character that has no GBK form.
std::expected<std::vector<std::uint8_t>, Unencodable> encode(std::string_view text);

// UTF-8 → GBK where every character without a GBK form becomes a decimal numeric character
// reference ("&#233;"), the form the wire's name fields use. Never fails.
std::vector<std::uint8_t> encode_with_references(std::string_view text);

}  // namespace vorn_client::text::gbk
