#pragma once
// Generated key material for tests: matched key sets of the cipher's form and whole client
// key tables with the server's counterparts.

#include <vorn_client/vorndec/keys.hpp>

#include <cstdint>
#include <optional>

namespace testkit {

using vorn_client::vorndec::keys::KeySet;
using vorn_client::vorndec::keys::KeyTables;

// An enciphering set and the deciphering set that undoes it: the same moduli and XOR words,
// multipliers inverse to each other modulo each modulus. Moduli lie just above 2^16, every
// multiplier times its modulus stays below 2^32.
struct KeyPair {
    KeySet encrypt;
    KeySet decrypt;
};

// The same seed gives the same pair.
KeyPair generate_key_pair(std::uint64_t seed);

// The set that undoes `set` (inverse multipliers), or nothing when a multiplier has no inverse
// or its inverse breaks the form (inverse times modulus not below 2^32).
std::optional<KeySet> counterpart(const KeySet& set);

// Client tables (random chaining table, constants, login mask and serial; key sets from two
// generated pairs) and the sets the server uses against them.
struct GeneratedKeys {
    KeyTables client;
    KeySet server_inbound;   // deciphers what the client sends (undoes client.outbound)
    KeySet server_outbound;  // enciphers what the server sends (client.inbound undoes it)
};

GeneratedKeys generate_keys(std::uint64_t seed);

}  // namespace testkit
