#pragma once
// The connection's key object: the chaining table, the two key sets of the block cipher, the
// cipher's check constant and length mask, the login mask and the client serial.
//
// Every value is shared with the server. The built-in tables are only defaults; the
// application may hand in others. Nothing here is ever logged: no type of this header has a
// debug form or a formatter.

#include <vorn_client/vorndec/error.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vorn_client::vorndec::keys {

// Twelve words: moduli M0..M3, multipliers K0..K3, XOR words X0..X3. An enciphering set and
// the deciphering set of the same direction share M and X; their multipliers are inverse to
// each other modulo each modulus.
struct KeySet {
    std::array<std::uint32_t, 4> modulus{};
    std::array<std::uint32_t, 4> multiplier{};
    std::array<std::uint32_t, 4> xor_word{};
    bool operator==(const KeySet&) const = default;
};

// Plain bytes per cipher block, and the bytes they encipher to.
inline constexpr std::size_t kPlainBlock = 8;
inline constexpr std::size_t kCipherBlock = 11;
inline constexpr std::size_t kSerialLength = 16;

// Every constant the connection needs, as handed to `DecVorn`.
struct KeyTables {
    std::array<std::uint8_t, 32> chain{};  // the byte-chaining table T
    KeySet inbound;                        // deciphers frames from the server
    KeySet outbound;                       // enciphers frames to the server
    std::uint8_t check = 0;                // check constant C
    std::uint8_t length_mask = 0;          // length mask L
    std::array<std::uint8_t, 3> login_mask{};
    std::string serial;  // the client serial: 16 printable ASCII characters
    bool operator==(const KeyTables&) const = default;
};

// The built-in tables.
const KeyTables& default_tables();

// Checks the form of a key set: every modulus in (2^16, 2^18], every XOR word below 2^16,
// every product of a multiplier and its modulus below 2^32, every multiplier invertible modulo
// its modulus. `name` leads the message.
std::expected<void, std::string> check(const KeySet& set, std::string_view name);

// Checks both key sets and the serial. The message names the bad key (never its value).
std::expected<void, std::string> check(const KeyTables& tables);

class DecVorn {
public:
    // The tables should have passed `check`; the cipher operations still refuse a key set with
    // a zero modulus (`InvalidKey`) instead of dividing by it.
    explicit DecVorn(KeyTables tables);

    const std::array<std::uint8_t, 32>& chain() const { return tables_.chain; }
    const KeySet& inbound() const { return tables_.inbound; }
    const KeySet& outbound() const { return tables_.outbound; }
    const std::array<std::uint8_t, 3>& login_mask() const { return tables_.login_mask; }
    const std::string& serial() const { return tables_.serial; }
    std::uint8_t check_constant() const { return tables_.check; }
    std::uint8_t length_mask() const { return tables_.length_mask; }

    // Deciphers a whole body of 11-byte blocks into 8 bytes each. `InvalidLength` when the body
    // does not end on a block, `DecryptionFailed` when a block's check byte does not match.
    std::expected<std::vector<std::uint8_t>, CipherError> decrypt_c3(
        std::span<const std::uint8_t> body, const KeySet& set) const;

    // Enciphers a multiple of 8 bytes into 11 bytes per block; another length gives
    // `InvalidLength` with expected 8.
    std::expected<std::vector<std::uint8_t>, CipherError> encrypt_c3(
        std::span<const std::uint8_t> plain, const KeySet& set) const;

    // The same into a caller's buffer, which must hold exactly the result (`BufferError`
    // otherwise). They give the number of bytes written.
    std::expected<std::size_t, CipherError> decrypt_into(std::span<const std::uint8_t> body,
                                                         std::span<std::uint8_t> out,
                                                         const KeySet& set) const;
    std::expected<std::size_t, CipherError> encrypt_into(std::span<const std::uint8_t> plain,
                                                         std::span<std::uint8_t> out,
                                                         const KeySet& set) const;

private:
    // The division-free remainder constants of a key set: the tables' own sets are worked out
    // once, any other set at each call.
    std::array<std::uint64_t, 4> magic(const KeySet& set) const;

    KeyTables tables_;
    std::array<std::uint64_t, 4> inbound_magic_{};
    std::array<std::uint64_t, 4> outbound_magic_{};
};

}  // namespace vorn_client::vorndec::keys
