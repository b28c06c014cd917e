/*
 * Builds the bytes of scrambled table files in memory, from records of fixed length. Values are
 * placed at byte offsets by setters that return the record, so calls can be chained. The file
 * builders differ in how they lay out records, and all end in table_file, which scrambles and
 * joins them.
 */
#include <testkit/table_writer.hpp>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace testkit {

vorn_3d::data::TableKey test_table_key() {
    return vorn_3d::data::TableKey{.key = {0x4e, 0xb1, 0x17}};
}

// Text running past the record's end is cut silently, unlike the number setters, whose at()
// throws. No terminator is added.
Record& Record::text(std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && at + i < bytes_.size(); ++i)
        bytes_[at + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
}

Record& Record::u8(std::size_t at, std::uint8_t v) {
    bytes_.at(at) = v;
    return *this;
}

// Low byte first: 0x1234 at offset 4 puts 0x34 at 4 and 0x12 at 5.
Record& Record::u16(std::size_t at, std::uint16_t v) {
    bytes_.at(at) = static_cast<std::uint8_t>(v);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    return *this;
}

Record& Record::i32(std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        bytes_.at(at + i) = static_cast<std::uint8_t>(u >> (8 * i));
    return *this;
}

Record& Record::f32(std::size_t at, float v) {
    return i32(at, std::bit_cast<std::int32_t>(v));
}

// XOR undoes itself, so a second call with the same key restores the bytes.
void scramble(std::span<std::uint8_t> bytes, const vorn_3d::data::TableKey& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key.key[i % 3];
}

std::vector<std::uint8_t> table_file(std::span<const Record> records,
                                     const vorn_3d::data::TableKey& key) {
    std::vector<std::uint8_t> out;
    for (const Record& r : records) {
        std::vector<std::uint8_t> bytes = r.bytes();
        // Each record is scrambled alone, so the key restarts at its first byte. With 20-byte
        // records, scrambling the joined file would start the second one at key byte 2 instead.
        scramble(bytes, key);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<std::uint8_t> text_file(std::span<const std::string_view> texts,
                                    const vorn_3d::data::TableKey& key) {
    std::vector<Record> records;
    // Cutting at 299 leaves the last byte as Record(300) made it.
    for (const std::string_view t : texts)
        records.push_back(Record(300).text(0, t.substr(0, 299)));
    return table_file(records, key);
}

std::vector<std::uint8_t> numbered_file(const std::map<std::size_t, Record>& records,
                                        std::size_t record_length,
                                        const vorn_3d::data::TableKey& key) {
    if (records.empty())
        return {};
    // The map is ordered, so its last key sets the count: records 0 and 5 give six, with 1 to 4
    // left blank.
    std::vector<Record> all(records.rbegin()->first + 1, Record(record_length));
    for (const auto& [n, r] : records) {
        // A record of another length would shift all those after it.
        if (r.bytes().size() != record_length)
            throw std::invalid_argument("numbered_file: record of the wrong length");
        all[n] = r;
    }
    return table_file(all, key);
}

std::vector<std::uint8_t> word_file(std::span<const std::string_view> words,
                                    const vorn_3d::data::TableKey& key) {
    std::vector<Record> records;
    for (const std::string_view w : words)
        records.push_back(Record(20).text(0, w));
    return table_file(records, key);
}

}  // namespace testkit
