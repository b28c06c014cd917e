#pragma once
// The key families of keys.toml that belong to the data readers and to the connection: each
// gives the built-in values, replaced key by key where the file has them. Messages name
// "family.key" and never a value.
//
//   [pack]    key (32 bytes), stream_id (u64)                     the packed data file
//   [model]   table (16 bytes), start, addend (0..255)            enciphered model files
//   [table]   key (3 bytes)                                       the Local\\ text tables
//   [packet]  chain (32 bytes), inbound_modulus, inbound_multiplier, inbound_xor,
//             outbound_modulus, outbound_multiplier, outbound_xor (4 × u32 each),
//             check, length_mask (0..255), login_mask (3 bytes), serial (16 characters)
//   [terrain] table (16 bytes), start (0..255), mask (3 bytes)    terrain files, object lists

#include "config/keys.hpp"
#include "data/keys.hpp"
#include "terrain/scramble.hpp"

#include <vorn_client/vorndec/keys.hpp>

#include <expected>
#include <string>

namespace vorn_3d::keys {

std::expected<data::PackKey, std::string> pack_key(const Keys& keys);
std::expected<data::FileCipher, std::string> file_cipher(const Keys& keys);
std::expected<data::TableKey, std::string> table_key(const Keys& keys);
// Also checks the form of the key sets (moduli, multipliers, XOR words) and the serial.
std::expected<vorn_client::vorndec::keys::KeyTables, std::string> packet_tables(const Keys& keys);
std::expected<terrain::Scramble, std::string> terrain_scramble(const Keys& keys);

// The families above that the data readers take, together, for `DataDir::open`.
std::expected<data::DataKeys, std::string> data_keys(const Keys& keys);

// Refuses a table that no family owns (these and [server_ip]).
std::expected<void, std::string> check_tables(const Keys& keys);

}  // namespace vorn_3d::keys
