/*
 * Undoes the byte scrambling of stored terrain data, one pass returning a decoded copy and the
 * other changing bytes in place.
 */
#include "terrain/scramble.hpp"

namespace vorn_3d::terrain {

std::vector<std::uint8_t> unscramble_keyed(std::span<const std::uint8_t> stored, const Scramble& s) {
    std::vector<std::uint8_t> out(stored.size());
    std::uint8_t running = s.start;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        // The cast wraps the difference modulo 256: 0x05 − 0x10 gives 0xF5.
        out[k] = static_cast<std::uint8_t>((stored[k] ^ s.table[k % 16]) - running);
        running = stored[k];
    }
    return out;
}

void unmask(std::span<std::uint8_t> bytes, const Scramble& s) {
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] ^= s.mask[k % 3];
}

}  // namespace vorn_3d::terrain
