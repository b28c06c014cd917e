/*
 * Enciphers and deciphers byte runs block by block with a chosen key set, and checks key tables
 * for values the cipher cannot work with. DecVorn owns its tables and works out the magic words of
 * both sets once, so a call with one of its own sets just looks them up. The vector functions size
 * a buffer and hand over to the span functions, which refuse a zero modulus and a wrong buffer
 * size before they touch the first block. The check functions stand apart: the constructor does
 * not call them, so a caller who wants checked tables must run them first.
 */
#include <vorn_client/vorndec/keys.hpp>

#include "vorndec/block.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace vorn_client::vorndec::keys {

namespace {

// Euclid's algorithm: gcd(12, 8) goes to (8, 4), then (4, 0), and returns 4. With b zero it
// returns a unchanged.
std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

// A zero modulus would divide by zero; the checked tables never hold one.
std::expected<void, CipherError> usable(const KeySet& set) {
    if (std::ranges::find(set.modulus, 0u) != set.modulus.end()) {
        return std::unexpected(InvalidKey{"key set has a zero modulus"});
    }
    return {};
}

}  // namespace

std::expected<void, std::string> check(const KeySet& set, std::string_view name) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint64_t m = set.modulus[i];
        if (m == 0)
            return std::unexpected(fmt::format("{}: modulus {} is zero", name, i));
        if (m <= (1u << 16) || m > (1u << 18)) {
            return std::unexpected(
                fmt::format("{}: modulus {} must lie above 65536 and at most 262144", name, i));
        }
        if (set.xor_word[i] >= (1u << 16)) {
            return std::unexpected(fmt::format("{}: XOR word {} must be below 65536", name, i));
        }
        // m is 64 bits wide, so the product cannot wrap before it is compared. For the smallest
        // modulus, 65537, a multiplier of 65535 gives 4294967295 and passes, while 65536 gives
        // 4295032832 and is refused.
        if (m * set.multiplier[i] >= (std::uint64_t{1} << 32)) {
            return std::unexpected(
                fmt::format("{}: multiplier {} times modulus {} must be below 2^32", name, i, i));
        }
        // Deciphering undoes the multiplication with the inverse multiplier; one that shares a
        // factor with its modulus has none, so no server could hold the matching set.
        if (gcd(set.multiplier[i], m) != 1) {
            // A multiplier of zero also ends here: it passes the product test, but gcd(0, m) is m,
            // which is never 1.
            return std::unexpected(
                fmt::format("{}: multiplier {} has no inverse modulo modulus {}", name, i, i));
        }
    }
    return {};
}

std::expected<void, std::string> check(const KeyTables& tables) {
    if (auto r = check(tables.inbound, "inbound key set"); !r)
        return r;
    if (auto r = check(tables.outbound, "outbound key set"); !r)
        return r;
    if (tables.serial.size() != kSerialLength) {
        return std::unexpected(fmt::format("client serial must be {} characters, not {}",
                                           kSerialLength, tables.serial.size()));
    }
    // Bytes from 0x80 up are refused whether char is signed or not: as signed values they are
    // negative and fall below 0x20, as unsigned ones they exceed 0x7E.
    for (char c : tables.serial) {
        if (c < 0x20 || c > 0x7E) {
            return std::unexpected(std::string("client serial must be printable ASCII"));
        }
    }
    return {};
}

// Both magic words are read from tables_, not from the parameter, which has been moved from by
// then. This needs tables_ to be declared before them in the class.
DecVorn::DecVorn(KeyTables tables)
    : tables_(std::move(tables)),
      inbound_magic_(block::magic_of(tables_.inbound)),
      outbound_magic_(block::magic_of(tables_.outbound)) {}

// The sets are told apart by address, not by value. An equal copy held elsewhere gets the same
// words, but they are worked out anew on each call.
std::array<std::uint64_t, 4> DecVorn::magic(const KeySet& set) const {
    if (&set == &tables_.inbound)
        return inbound_magic_;
    if (&set == &tables_.outbound)
        return outbound_magic_;
    return block::magic_of(set);
}

std::expected<std::size_t, CipherError> DecVorn::decrypt_into(std::span<const std::uint8_t> body,
                                                              std::span<std::uint8_t> out,
                                                              const KeySet& set) const {
    if (auto r = usable(set); !r)
        return std::unexpected(r.error());
    // The division rounds down, so a trailing part of a block adds nothing to the expected size.
    // The loop reports it as InvalidLength when it gets there, after the whole blocks before it
    // have been written to out.
    const std::size_t plain = body.size() / kCipherBlock * kPlainBlock;
    if (out.size() != plain) {
        return std::unexpected(BufferError{fmt::format(
            "{} cipher bytes need {} plain bytes, not {}", body.size(), plain, out.size())});
    }
    // Clears what the caller left in the buffer, so after a failure the blocks not yet reached
    // read as zero.
    std::ranges::fill(out, std::uint8_t{0});
    const auto q = magic(set);
    std::size_t o = 0;
    for (std::size_t i = 0; i < body.size(); i += kCipherBlock, o += kPlainBlock) {
        const std::size_t left = body.size() - i;
        if (left < kCipherBlock) {
            return std::unexpected(InvalidLength{kCipherBlock, left});
        }
        if (!block::decrypt(set, q, tables_.check, body.data() + i, out.data() + o)) {
            return std::unexpected(DecryptionFailed{kValidationFailed});
        }
    }
    return plain;
}

std::expected<std::size_t, CipherError> DecVorn::encrypt_into(std::span<const std::uint8_t> plain,
                                                              std::span<std::uint8_t> out,
                                                              const KeySet& set) const {
    if (auto r = usable(set); !r)
        return std::unexpected(r.error());
    // Unlike decryption, this refuses a partial block before anything is written. Padding is left
    // to the caller.
    if (plain.size() % kPlainBlock != 0) {
        return std::unexpected(InvalidLength{kPlainBlock, plain.size() % kPlainBlock});
    }
    const std::size_t cipher = plain.size() / kPlainBlock * kCipherBlock;
    if (out.size() != cipher) {
        return std::unexpected(BufferError{fmt::format(
            "{} plain bytes need {} cipher bytes, not {}", plain.size(), cipher, out.size())});
    }
    const auto q = magic(set);
    for (std::size_t i = 0, o = 0; i < plain.size(); i += kPlainBlock, o += kCipherBlock) {
        block::encrypt(set, q, tables_.check, tables_.length_mask, plain.data() + i, out.data() + o);
    }
    return cipher;
}

std::expected<std::vector<std::uint8_t>, CipherError> DecVorn::decrypt_c3(
    std::span<const std::uint8_t> body, const KeySet& set) const {
    // Rounds down just as decrypt_into does, so the size test there passes and a partial tail
    // comes back as InvalidLength rather than BufferError. On failure the partly filled vector is
    // dropped.
    std::vector<std::uint8_t> out(body.size() / kCipherBlock * kPlainBlock);
    if (auto r = decrypt_into(body, out, set); !r)
        return std::unexpected(r.error());
    return out;
}

std::expected<std::vector<std::uint8_t>, CipherError> DecVorn::encrypt_c3(
    std::span<const std::uint8_t> plain, const KeySet& set) const {
    std::vector<std::uint8_t> out(plain.size() / kPlainBlock * kCipherBlock);
    if (auto r = encrypt_into(plain, out, set); !r)
        return std::unexpected(r.error());
    return out;
}

}  // namespace vorn_client::vorndec::keys
