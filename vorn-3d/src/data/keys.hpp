#pragma once
// Built-in key values of the data readers. Each is a plain record so that the application can
// replace it from keys.toml; the readers take them as arguments. Never log these.

#include "terrain/scramble.hpp"

#include <array>
#include <cstdint>

namespace vorn_3d::data {

// The packed data file's ChaCha20 key and 64-bit stream id (state words 14 and 15).
struct PackKey {
    std::array<std::uint8_t, 32> key{};
    std::uint32_t stream_low = 0;
    std::uint32_t stream_high = 0;

    friend bool operator==(const PackKey&, const PackKey&) = default;
};

// The running-byte step of enciphered model (and terrain) files: a 16-byte table, the start
// value of the running byte and the addend that advances it.
struct FileCipher {
    std::array<std::uint8_t, 16> table{};
    std::uint8_t start = 0;
    std::uint8_t addend = 0;

    friend bool operator==(const FileCipher&, const FileCipher&) = default;
};

// The 3-byte key of the record step that scrambles the record tables of the Local folder: byte i
// of a record is XORed with key[i % 3].
struct TableKey {
    std::array<std::uint8_t, 3> key{};

    friend bool operator==(const TableKey&, const TableKey&) = default;
};

PackKey default_pack_key();
FileCipher default_file_cipher();
TableKey default_table_key();

// Every key the data readers read with. A `DataDir` carries the set it was opened with, and each
// reader that reads through it takes its family from there (start-up fills it from keys.toml).
struct DataKeys {
    PackKey pack = default_pack_key();
    FileCipher model = default_file_cipher();
    TableKey table = default_table_key();
    terrain::Scramble terrain = terrain::default_scramble();

    friend bool operator==(const DataKeys&, const DataKeys&) = default;
};

}  // namespace vorn_3d::data
