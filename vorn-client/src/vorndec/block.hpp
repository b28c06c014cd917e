#pragma once
// One cipher block: 8 plain bytes <-> 11 cipher bytes. Private to the library; the public
// operations in keys.hpp loop over these.
//
// Each of the four words goes out as an 18-bit field at block bit 18k (bits numbered from the
// most significant bit of byte 0): the word's low byte, its second byte, then its bits 17 and
// 16. That is the layout two bit-field copies (16 bits from bit 0 and 2 bits from bit 22 of the
// word's little-endian storage) produce; here the four fields are packed with shifts instead.

#include <vorn_client/vorndec/keys.hpp>

#include <array>
#include <cstdint>

namespace vorn_client::vorndec::block {

using keys::KeySet;

inline std::uint32_t low16(std::uint32_t v) {
    return v & 0xFFFFu;
}

inline std::uint32_t word_to_field(std::uint32_t w) {
    return ((w & 0xFFu) << 10) | (((w >> 8) & 0xFFu) << 2) | ((w >> 16) & 0x3u);
}

inline std::uint32_t field_to_word(std::uint32_t f) {
    return ((f >> 10) & 0xFFu) | (((f >> 2) & 0xFFu) << 8) | ((f & 0x3u) << 16);
}

// Writes the four 18-bit fields into bytes 0..8 of `out`.
inline void pack(const std::uint32_t (&w)[4], std::uint8_t* out) {
    const std::uint64_t f3 = word_to_field(w[3]);
    const std::uint64_t v = (std::uint64_t{word_to_field(w[0])} << 46) |
                            (std::uint64_t{word_to_field(w[1])} << 28) |
                            (std::uint64_t{word_to_field(w[2])} << 10) | (f3 >> 8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
    out[8] = static_cast<std::uint8_t>(f3);
}

inline void unpack(const std::uint8_t* in, std::uint32_t (&w)[4]) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | in[i];
    w[0] = field_to_word(static_cast<std::uint32_t>(v >> 46) & 0x3FFFFu);
    w[1] = field_to_word(static_cast<std::uint32_t>(v >> 28) & 0x3FFFFu);
    w[2] = field_to_word(static_cast<std::uint32_t>(v >> 10) & 0x3FFFFu);
    w[3] = field_to_word((static_cast<std::uint32_t>(v & 0x3FFu) << 8) | in[8]);
}

inline std::uint8_t xor8(const std::uint8_t* b) {
    return static_cast<std::uint8_t>(b[0] ^ b[1] ^ b[2] ^ b[3] ^ b[4] ^ b[5] ^ b[6] ^ b[7]);
}

// Remainders by a fixed modulus without a division. With magic = floor((2^64 - 1) / m) + 1,
// the remainder of a 32-bit n is the high 64 bits of (magic × n mod 2^64) × m: exact for every
// 32-bit n and every modulus below 2^32. A zero modulus gets no magic (the operations refuse
// such a set before they reach a block).
inline std::uint64_t magic_of(std::uint32_t m) {
    return m == 0 ? 0 : UINT64_MAX / m + 1;
}

using Magic = std::array<std::uint64_t, 4>;

inline Magic magic_of(const KeySet& ks) {
    return {magic_of(ks.modulus[0]), magic_of(ks.modulus[1]), magic_of(ks.modulus[2]),
            magic_of(ks.modulus[3])};
}

inline std::uint32_t fast_mod(std::uint32_t n, std::uint64_t magic, std::uint32_t m) {
    __extension__ using Wide = unsigned __int128;  // one 64 × 64 -> 128 multiply
    const std::uint64_t low = magic * n;
    return static_cast<std::uint32_t>((static_cast<Wide>(low) * m) >> 64);
}

// Word arithmetic is unsigned 32-bit: the product wraps, then the remainder is taken.
inline std::uint32_t mulmod(std::uint32_t a, std::uint32_t k, std::uint32_t m, std::uint64_t magic) {
    return fast_mod(static_cast<std::uint32_t>(a * k), magic, m);
}

inline void encrypt(const KeySet& ks, const Magic& q, std::uint8_t check, std::uint8_t length_mask,
                    const std::uint8_t* in, std::uint8_t* out) {
    const auto& m = ks.modulus;
    const auto& k = ks.multiplier;
    const auto& x = ks.xor_word;
    const std::uint32_t s0 = in[0] | (std::uint32_t{in[1]} << 8);
    const std::uint32_t s1 = in[2] | (std::uint32_t{in[3]} << 8);
    const std::uint32_t s2 = in[4] | (std::uint32_t{in[5]} << 8);
    const std::uint32_t s3 = in[6] | (std::uint32_t{in[7]} << 8);
    const std::uint32_t e0 = mulmod(s0 ^ x[0], k[0], m[0], q[0]);
    const std::uint32_t e1 = mulmod(s1 ^ x[1] ^ low16(e0), k[1], m[1], q[1]);
    const std::uint32_t e2 = mulmod(s2 ^ x[2] ^ low16(e1), k[2], m[2], q[2]);
    const std::uint32_t e3 = mulmod(s3 ^ x[3] ^ low16(e2), k[3], m[3], q[3]);
    const std::uint32_t w[4] = {e0 ^ x[0] ^ low16(e1), e1 ^ x[1] ^ low16(e2), e2 ^ x[2] ^ low16(e3),
                                e3};
    pack(w, out);
    const auto c = static_cast<std::uint8_t>(check ^ xor8(in));
    out[9] = static_cast<std::uint8_t>(c ^ length_mask ^ keys::kPlainBlock);
    out[10] = c;
}

// False when the block's check byte does not match.
inline bool decrypt(const KeySet& ks, const Magic& q, std::uint8_t check, const std::uint8_t* in,
                    std::uint8_t* out) {
    const auto& m = ks.modulus;
    const auto& k = ks.multiplier;
    const auto& x = ks.xor_word;
    std::uint32_t w[4];
    unpack(in, w);
    const std::uint32_t y2 = w[2] ^ low16(w[3]) ^ x[2];
    const std::uint32_t y1 = w[1] ^ x[1] ^ low16(y2);
    const std::uint32_t y0 = w[0] ^ x[0] ^ low16(y1);
    const std::uint32_t p[4] = {
        low16(mulmod(y0, k[0], m[0], q[0]) ^ x[0]), low16(x[1] ^ y0 ^ mulmod(y1, k[1], m[1], q[1])),
        low16(x[2] ^ y1 ^ mulmod(y2, k[2], m[2], q[2])), low16(x[3] ^ y2 ^ mulmod(w[3], k[3], m[3], q[3]))};
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(p[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(p[i] >> 8);
    }
    return static_cast<std::uint8_t>(in[10] ^ xor8(out)) == check;
}

}  // namespace vorn_client::vorndec::block
