/*
 * Gives the table readers their common steps: fetch a file, undo the XOR record by record, then
 * take text or numbers out of the plain bytes. `read_records` joins the first two for tables kept
 * as bytes, while other readers call the steps themselves. The number reads build on one another,
 * from `u16_at` to `i16_at` and from `i32_at` to `f32_at`, and do no bounds checks.
 */
#include "tables/records.hpp"

#include <vorn_client/text/gbk.hpp>

#include <algorithm>
#include <bit>

namespace vorn_3d::records {

void record_step(std::span<std::uint8_t> bytes, const data::TableKey& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key.key[i % 3];
}

void records_step(std::span<std::uint8_t> bytes, std::size_t record_length,
                  const data::TableKey& key) {
    // A length of 0 would divide by zero below.
    if (record_length == 0)
        return;
    const std::size_t whole = bytes.size() / record_length;
    // The subspan restarts the key at the record's first byte. With 20-byte records a continuous
    // run would begin the second one at key[20 % 3], which is key[2].
    for (std::size_t r = 0; r < whole; ++r)
        record_step(bytes.subspan(r * record_length, record_length), key);
}

std::span<const std::uint8_t> cut_at_zero(std::span<const std::uint8_t> field) {
    const auto zero = std::find(field.begin(), field.end(), std::uint8_t{0});
    // The result is a view into the caller's bytes and must not outlive them.
    return field.first(static_cast<std::size_t>(zero - field.begin()));
}

std::string text_field(std::span<const std::uint8_t> field) {
    return vorn_client::text::gbk::decode_sniffed(cut_at_zero(field));
}

std::vector<std::uint8_t> read_or_empty(const data::DataDir& data, std::string_view name) {
    auto bytes = data.read(name);
    if (!bytes)
        return {};
    return std::move(*bytes);
}

std::vector<std::uint8_t> read_records(const data::DataDir& data, std::string_view name,
                                       std::size_t record_length, const data::TableKey& key) {
    auto bytes = read_or_empty(data, name);
    records_step(bytes, record_length, key);
    return bytes;
}

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int16_t i16_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Reinterprets the same 16 bits: FF FF reads as 65535 and becomes -1.
    return static_cast<std::int16_t>(u16_at(b, at));
}

std::int32_t i32_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Widened to unsigned before shifting, so a top byte of 0x80 or more does not shift into the
    // sign bit of an int.
    const std::uint32_t v = static_cast<std::uint32_t>(b[at]) |
                            (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                            (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                            (static_cast<std::uint32_t>(b[at + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

float f32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(i32_at(b, at)));
}

}  // namespace vorn_3d::records
