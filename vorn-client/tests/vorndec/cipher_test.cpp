/*
 * Exercises the C3 block cipher from the bit copies upward: the copy that defines the block
 * layout, the packing that must agree with it, whole messages through encrypt_c3 and decrypt_c3,
 * and last the rules for key tables. Each 8 plain bytes become an 11-byte block, and a round trip
 * needs two key sets that undo each other, which come from loopback or testkit::counterpart.
 * Random data comes from generators with fixed seeds, so a failure repeats on the next run. The
 * key checks spoil one key of valid tables at a time, so an error can be pinned to that key.
 */
#include <vorn_client/debug.hpp>
#include <vorn_client/vorndec/crypto.hpp>
#include <vorn_client/vorndec/keys.hpp>

#include "vorndec/block.hpp"

#include <testkit/keys.hpp>

#include <gtest/gtest.h>

#include <random>

using namespace vorn_client::vorndec;
using keys::DecVorn;
using keys::KeySet;
using keys::KeyTables;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The generator is taken by reference, so successive calls go on along one sequence. Each draw
// supplies one byte, its lowest.
Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// A key object whose outbound set enciphers and whose inbound set deciphers the same direction,
// so one object can round-trip.
DecVorn loopback(std::uint64_t seed) {
    const auto pair = testkit::generate_key_pair(seed);
    // The generated tables still supply the check byte, length mask and serial. Just the key sets
    // are replaced, since decryption needs a set that inverts the one used to encrypt.
    KeyTables t = testkit::generate_keys(seed).client;
    t.outbound = pair.encrypt;
    t.inbound = pair.decrypt;
    return DecVorn(t);
}

}  // namespace

TEST(HashBuffer, CopiesBitFieldsMostSignificantFirst) {
    // Bits 16 and 17 of a little-endian word sit at bits 22 and 23 of its storage.
    const std::uint8_t word[4] = {0x00, 0x00, 0x03, 0x00};
    std::uint8_t dst[3] = {};
    // Bits count from the top of each byte: destination bit 16 is the top bit of dst[2], so two
    // set bits land there as 0xC0. The returned value is the bit after the copy, 16 + 2 = 18.
    auto next = crypto::HashBuffer::hash_buffer(dst, 16, word, 22, 2);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, 18u);
    EXPECT_EQ(dst[2], 0xC0);
    EXPECT_EQ(dst[0] | dst[1], 0);

    // ORs into the destination, across byte boundaries; source bits past its end read as zero.
    std::uint8_t out[2] = {0x01, 0x00};
    const std::uint8_t src[1] = {0xFF};
    // Four of the eight bits exist in src and fill the low half of out[0]: 0x01 | 0x0F = 0x0F. The
    // other four lie past its end and leave out[1] zero.
    ASSERT_TRUE(crypto::HashBuffer::hash_buffer(out, 4, src, 4, 8));
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0x00);

    // The destination gets no such leniency: the copy would end at bit 10 + 7 = 17, and out has
    // 16.
    auto too_far = crypto::HashBuffer::hash_buffer(out, 10, src, 0, 7);
    ASSERT_FALSE(too_far);
    EXPECT_TRUE(std::holds_alternative<BufferError>(too_far.error()));
}

TEST(Block, FieldLayoutMatchesTheBitFieldCopies) {
    // Word k goes to block bit 18k: 16 bits from its storage bit 0, 2 bits from storage bit 22.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::uint32_t w[4];
        std::uint8_t expected[11] = {};
        for (std::size_t k = 0; k < 4; ++k) {
            // A block word is 18 bits wide; the mask keeps the draw within what its field can hold
            // and unpack can give back.
            w[k] = rng() & 0x3FFFF;
            const std::uint8_t le[4] = {static_cast<std::uint8_t>(w[k]),
                                        static_cast<std::uint8_t>(w[k] >> 8),
                                        static_cast<std::uint8_t>(w[k] >> 16), 0};
            ASSERT_TRUE(crypto::HashBuffer::hash_buffer(expected, 18 * k, le, 0, 16));
            // The top two bits are the lowest of byte 2. Counted from the top of that byte, which
            // starts at storage bit 16, they are at 22 and 23.
            ASSERT_TRUE(crypto::HashBuffer::hash_buffer(expected, 18 * k + 16, le, 22, 2));
        }
        std::uint8_t packed[11] = {};
        block::pack(w, packed);
        // Four words of 18 bits make 72 bits, so 9 bytes are compared. Bytes 9 and 10 of a block
        // are for the length and the check.
        ASSERT_TRUE(std::equal(packed, packed + 9, expected));
        std::uint32_t back[4];
        block::unpack(packed, back);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(back[k], w[k]);
    }
}

TEST(Cipher, ZeroBlocksCarryCheckAndLengthBytes) {
    for (const KeyTables& t : {keys::default_tables(), testkit::generate_keys(3).client}) {
        const DecVorn keys(t);
        auto out = keys.encrypt_c3(Bytes(16, 0), keys.outbound());
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), 22u);
        // Zero data leaves the check byte at the tables' own value. The length byte is that check
        // XORed with the mask and with 8, the plain bytes in a block.
        const auto c = t.check;
        const auto len = static_cast<std::uint8_t>(t.check ^ t.length_mask ^ 8);
        EXPECT_EQ((*out)[10], c);
        EXPECT_EQ((*out)[21], c);
        EXPECT_EQ((*out)[9], len);
        EXPECT_EQ((*out)[20], len);
    }
}

TEST(Cipher, RoundTripsWithMatchedKeySets) {
    std::mt19937 rng(11);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const DecVorn keys = loopback(seed);
        // Each size is a multiple of 8, as encrypt_c3 demands. Zero must give an empty result and
        // no error; 184 bytes become 184 / 8 * 11 = 253.
        for (std::size_t n : {0u, 8u, 16u, 184u, 800u}) {
            const Bytes plain = random_bytes(rng, n);
            auto cipher = keys.encrypt_c3(plain, keys.outbound());
            ASSERT_TRUE(cipher);
            ASSERT_EQ(cipher->size(), n / 8 * 11);
            auto back = keys.decrypt_c3(*cipher, keys.inbound());
            ASSERT_TRUE(back) << debug_form(back.error());
            EXPECT_EQ(*back, plain) << "seed " << seed << " size " << n;
        }
    }
}

TEST(Cipher, DefaultTablesRoundTripAgainstTheirCounterparts) {
    const auto& t = keys::default_tables();
    const DecVorn keys(t);
    std::mt19937 rng(5);
    const Bytes plain = random_bytes(rng, 160);
    for (const KeySet* set : {&t.inbound, &t.outbound}) {
        // Each default set deciphers here, and its inverse is computed to encipher. Both are
        // passed as arguments, so the two sets inside keys need not match each other.
        auto other = testkit::counterpart(*set);
        ASSERT_TRUE(other);
        auto cipher = keys.encrypt_c3(plain, *other);
        ASSERT_TRUE(cipher);
        auto back = keys.decrypt_c3(*cipher, *set);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(Cipher, LengthAndCheckByteFailures) {
    const DecVorn keys = loopback(2);
    std::mt19937 rng(3);
    const Bytes plain = random_bytes(rng, 16);
    const Bytes cipher = *keys.encrypt_c3(plain, keys.outbound());

    // InvalidLength reports the block size and the bytes left over, not the total: 10 bytes leave
    // 10, and 22 + 3 = 25 bytes leave 3.
    EXPECT_EQ(keys.decrypt_c3(Bytes(10, 0), keys.inbound()).error(),
              CipherError(InvalidLength{11, 10}));
    Bytes longer = cipher;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(keys.decrypt_c3(longer, keys.inbound()).error(), CipherError(InvalidLength{11, 3}));
    auto empty = keys.decrypt_c3({}, keys.inbound());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // The check byte is checked; the length byte is read but not used.
    Bytes bad_check = cipher;
    // Byte 21 is the check byte of the second block, so one flipped bit there fails the whole call
    // although the first block is intact.
    bad_check[21] ^= 0x01;
    EXPECT_EQ(keys.decrypt_c3(bad_check, keys.inbound()).error(),
              CipherError(DecryptionFailed{"Validation failed during C3 decryption"}));
    Bytes bad_length = cipher;
    bad_length[9] ^= 0xFF;
    bad_length[20] ^= 0x5A;
    EXPECT_EQ(keys.decrypt_c3(bad_length, keys.inbound()).value(), plain);

    // On the plain side the unit is 8, so 12 bytes leave 4. A short last block is refused, not
    // padded.
    EXPECT_EQ(keys.encrypt_c3(Bytes(12, 0), keys.outbound()).error(),
              CipherError(InvalidLength{8, 4}));
    KeySet broken = keys.outbound();
    // No remainder exists for a zero modulus, so both directions must answer with InvalidKey.
    broken.modulus[2] = 0;
    EXPECT_TRUE(std::holds_alternative<InvalidKey>(keys.encrypt_c3(plain, broken).error()));
    EXPECT_TRUE(std::holds_alternative<InvalidKey>(keys.decrypt_c3(cipher, broken).error()));
}

TEST(Cipher, DebugForms) {
    using vorn_client::debug::form;
    EXPECT_EQ(form(CipherError(InvalidLength{11, 10})),
              "InvalidLength { expected: 11, actual: 10 }");
    EXPECT_EQ(form(CipherError(DecryptionFailed{kValidationFailed})),
              "DecryptionFailed { message: \"Validation failed during C3 decryption\" }");
    EXPECT_EQ(form(CipherError(Generic{"x"})), "Generic { message: \"x\" }");
}

TEST(KeyTablesCheck, AcceptsTheirFormAndNamesTheBadKey) {
    EXPECT_TRUE(keys::check(keys::default_tables()));
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        EXPECT_TRUE(keys::check(testkit::generate_keys(seed).client));
    }

    // The lambdas capture nothing, which lets them convert to a plain function pointer. The last
    // field is the part of the message that must identify the spoiled key.
    struct Case {
        const char* what;
        void (*spoil)(KeyTables&);
        const char* names;
    };
    const Case cases[] = {
        {"zero modulus", [](KeyTables& t) { t.inbound.modulus[1] = 0; },
         "inbound key set: modulus 1"},
        {"modulus 2^16", [](KeyTables& t) { t.outbound.modulus[0] = 65536; },
         "outbound key set: modulus 0"},
        {"modulus above 2^18", [](KeyTables& t) { t.outbound.modulus[3] = 262145; },
         "outbound key set: modulus 3"},
        {"wide XOR word", [](KeyTables& t) { t.inbound.xor_word[2] = 65536; },
         "inbound key set: XOR word 2"},
        {"K*M overflows", [](KeyTables& t) { t.inbound.multiplier[0] = 0xFFFFFu; },
         "inbound key set: multiplier 0"},
        // 90119 = 227 × 397: a multiplier sharing a factor with its modulus cannot be undone.
        {"multiplier without inverse",
         [](KeyTables& t) {
             // 681 is 3 × 227, so it shares 227 with the modulus. Their product, 61371039, fits in
             // 32 bits and the modulus is in range, so the missing inverse is the rule that fails.
             t.outbound.modulus[1] = 90119;
             t.outbound.multiplier[1] = 681;
         },
         "outbound key set: multiplier 1 has no inverse"},
        {"zero multiplier", [](KeyTables& t) { t.inbound.multiplier[3] = 0; },
         "inbound key set: multiplier 3 has no inverse"},
        {"short serial", [](KeyTables& t) { t.serial.pop_back(); }, "client serial"},
        {"control character", [](KeyTables& t) { t.serial[3] = '\n'; }, "client serial"},
    };
    for (const auto& c : cases) {
        KeyTables t = keys::default_tables();
        c.spoil(t);
        auto r = keys::check(t);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.names), std::string::npos) << c.what << ": " << r.error();
        // The message names the key but never shows key values.
        EXPECT_EQ(r.error().find("0xFFFFF"), std::string::npos);
        // This is 0xFFFFF in decimal, so neither way of printing the multiplier may appear.
        EXPECT_EQ(r.error().find("1048575"), std::string::npos);
        EXPECT_EQ(r.error().find("681"), std::string::npos);
        EXPECT_EQ(r.error().find("90119"), std::string::npos);
    }
}

TEST(KeyGenerator, PairsHaveTheStatedForm) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        const auto pair = testkit::generate_key_pair(seed);
        EXPECT_TRUE(keys::check(pair.encrypt, "e"));
        EXPECT_TRUE(keys::check(pair.decrypt, "d"));
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint64_t m = pair.encrypt.modulus[i];
            // Generated moduli go up to 0x10400 = 66560, far below the 262144 that the check
            // allows.
            EXPECT_LT(m, 0x10400u + 1);
            // The multipliers are inverses under the modulus, so applying one and then the other
            // gives the value back. The product is taken in 64 bits to keep it exact before the
            // remainder.
            EXPECT_EQ(pair.encrypt.multiplier[i] * std::uint64_t{pair.decrypt.multiplier[i]} % m,
                      1u);
        }
        EXPECT_EQ(testkit::counterpart(pair.encrypt), pair.decrypt);
    }
    // A seed must give the same pair again, so tests that name one are repeatable.
    EXPECT_EQ(testkit::generate_key_pair(9).encrypt, testkit::generate_key_pair(9).encrypt);
    EXPECT_NE(testkit::generate_key_pair(9).encrypt, testkit::generate_key_pair(10).encrypt);
}
