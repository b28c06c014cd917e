#pragma once
// Bit-field copying used to pack the cipher's 18-bit fields.

#include <vorn_client/vorndec/error.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

namespace vorn_client::vorndec::crypto {

struct HashBuffer {
    // Copies `nbits` bits of `src`, starting at bit `src_bit`, into `dst` starting at bit
    // `dst_bit`. Bits are numbered from the most significant bit of byte 0 (bit i is bit
    // 7 - i % 8 of byte i / 8). Bits are ORed into `dst`, so the caller clears it first; source
    // bits past the end of `src` read as zero. Gives the next destination bit position
    // (`dst_bit + nbits`), or `BufferError` when the bits would not fit into `dst`.
    static std::expected<std::size_t, CipherError> hash_buffer(std::span<std::uint8_t> dst,
                                                               std::size_t dst_bit,
                                                               std::span<const std::uint8_t> src,
                                                               std::size_t src_bit,
                                                               std::size_t nbits);
};

}  // namespace vorn_client::vorndec::crypto
