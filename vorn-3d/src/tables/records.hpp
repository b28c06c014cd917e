#pragma once
// What the record tables of the Local folder share: the record step that scrambles and
// unscrambles their records, the decoding of their text fields, and little-endian field reads.
//
// The readers of these tables never fail: a missing file is an empty table, a short file gives
// its whole records, and a trailing piece shorter than a record is never unscrambled.

#include "data/data.hpp"
#include "data/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::records {

// XORs byte i of `bytes` with key[i % 3], counting from the first byte of the span. The same
// step scrambles and unscrambles.
void record_step(std::span<std::uint8_t> bytes, const data::TableKey& key);

// Applies the record step to each whole record of `record_length` bytes on its own (positions
// counted from the record's start); a trailing piece shorter than a record is left as it is.
void records_step(std::span<std::uint8_t> bytes, std::size_t record_length,
                  const data::TableKey& key);

// The bytes up to the first zero byte (all of them when there is none).
std::span<const std::uint8_t> cut_at_zero(std::span<const std::uint8_t> field);

// A text field: cut at its first zero byte, then UTF-8 or UTF-16 after a byte-order mark (the
// mark dropped), else GBK. Malformed sequences become U+FFFD.
std::string text_field(std::span<const std::uint8_t> field);

// The whole file, or nothing when it cannot be read.
std::vector<std::uint8_t> read_or_empty(const data::DataDir& data, std::string_view name);

// A record table kept whole: the file's bytes with the record step applied to every whole record
// (the trailing piece kept as read); empty when the file cannot be read.
std::vector<std::uint8_t> read_records(const data::DataDir& data, std::string_view name,
                                       std::size_t record_length, const data::TableKey& key);

// Little-endian reads at `at`; the caller guarantees that the bytes are there.
std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at);
std::int16_t i16_at(std::span<const std::uint8_t> bytes, std::size_t at);
std::int32_t i32_at(std::span<const std::uint8_t> bytes, std::size_t at);
float f32_at(std::span<const std::uint8_t> bytes, std::size_t at);

// Byte `at`, or 0 beyond the end.
inline std::uint8_t byte_or_zero(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

}  // namespace vorn_3d::records
