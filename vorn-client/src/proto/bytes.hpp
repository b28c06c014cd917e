#pragma once
// Reading fixed-width numbers out of received bytes. Callers have checked that the span holds
// the bytes read.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn_client::proto::bytes {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t u16be(Bytes r, std::size_t at) {
    return static_cast<std::uint16_t>(r[at] << 8 | r[at + 1]);
}
inline std::uint16_t u16le(Bytes r, std::size_t at) {
    return static_cast<std::uint16_t>(r[at + 1] << 8 | r[at]);
}
inline std::uint32_t u32le(Bytes r, std::size_t at) {
    return std::uint32_t{r[at]} | std::uint32_t{r[at + 1]} << 8 | std::uint32_t{r[at + 2]} << 16 |
           std::uint32_t{r[at + 3]} << 24;
}
inline std::uint32_t u32be(Bytes r, std::size_t at) {
    return std::uint32_t{r[at]} << 24 | std::uint32_t{r[at + 1]} << 16 |
           std::uint32_t{r[at + 2]} << 8 | std::uint32_t{r[at + 3]};
}

}  // namespace vorn_client::proto::bytes
