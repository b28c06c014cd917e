/*
 * Copies a run of bits between byte buffers at arbitrary bit offsets, counting from the most
 * significant bit of byte 0. Bits are only ever set, so destination bits already at 1 stay 1.
 */
#include <vorn_client/vorndec/crypto.hpp>

#include <fmt/format.h>

namespace vorn_client::vorndec::crypto {

std::expected<std::size_t, CipherError> HashBuffer::hash_buffer(std::span<std::uint8_t> dst,
                                                                std::size_t dst_bit,
                                                                std::span<const std::uint8_t> src,
                                                                std::size_t src_bit,
                                                                std::size_t nbits) {
    const std::size_t dst_bits = dst.size() * 8;
    // Comparing with the space left, rather than adding, keeps huge values from wrapping past the
    // test.
    if (dst_bit > dst_bits || nbits > dst_bits - dst_bit) {
        return std::unexpected(BufferError{
            fmt::format("{} bits at bit {} do not fit into {} bytes", nbits, dst_bit, dst.size())});
    }
    const std::size_t src_bits = src.size() * 8;
    for (std::size_t i = 0; i < nbits; ++i) {
        // Positions past the source (including ones whose sum would wrap) read as zero.
        if (src_bit >= src_bits || i >= src_bits - src_bit)
            break;
        const std::size_t s = src_bit + i;
        if ((src[s / 8] >> (7 - s % 8)) & 1u) {
            const std::size_t d = dst_bit + i;
            // Bit 10 lands in byte 1 under mask 0x20.
            dst[d / 8] = static_cast<std::uint8_t>(dst[d / 8] | (0x80u >> (d % 8)));
        }
    }
    // Advances by the full nbits even if the source ran out early.
    return dst_bit + nbits;
}

}  // namespace vorn_client::vorndec::crypto
