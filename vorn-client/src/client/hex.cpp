/*
 * Formats bytes as uppercase hex pairs separated by single spaces, so {0x0A, 0xFF} becomes "0A
 * FF".
 */
#include <vorn_client/client/hex.hpp>

namespace vorn_client::client::session {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    if (bytes.empty())
        return out;
    // Empty input must return earlier: 0 * 3 - 1 would wrap.
    out.resize(bytes.size() * 3 - 1, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[3 * i] = digits[bytes[i] >> 4];
        out[3 * i + 1] = digits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace vorn_client::client::session
