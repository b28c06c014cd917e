#pragma once
// Writes the scrambled record tables of the Local folder (texts, items, skills, item sets,
// word lists) for tests.

#include "data/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace testkit {

// A table key made for tests, different from the built-in one.
vorn_3d::data::TableKey test_table_key();

// One plain record of fixed length, built field by field (little-endian).
class Record {
public:
    explicit Record(std::size_t length) : bytes_(length, 0) {}

    // Copies `text`'s bytes at `at`, cut at the record's end.
    Record& text(std::size_t at, std::string_view text);
    Record& u8(std::size_t at, std::uint8_t v);
    Record& u16(std::size_t at, std::uint16_t v);
    Record& i32(std::size_t at, std::int32_t v);
    Record& f32(std::size_t at, float v);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The table record step: XOR byte i of `bytes` with key[i % 3] (its own inverse).
void scramble(std::span<std::uint8_t> bytes, const vorn_3d::data::TableKey& key);

// The records one after another, each scrambled on its own.
std::vector<std::uint8_t> table_file(std::span<const Record> records,
                                     const vorn_3d::data::TableKey& key);

// "Local\Text.bmd": one 300-byte record per text (raw bytes, cut at 299 so a zero follows).
std::vector<std::uint8_t> text_file(std::span<const std::string_view> texts,
                                    const vorn_3d::data::TableKey& key);

// A table of records placed by number (item code, skill number); the numbers in between are
// zero records, and the file ends with the highest numbered record.
std::vector<std::uint8_t> numbered_file(const std::map<std::size_t, Record>& records,
                                        std::size_t record_length,
                                        const vorn_3d::data::TableKey& key);

// A word list file: one 20-byte record per word.
std::vector<std::uint8_t> word_file(std::span<const std::string_view> words,
                                    const vorn_3d::data::TableKey& key);

}  // namespace testkit
