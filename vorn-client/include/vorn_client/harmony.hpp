#pragma once
// The harmony window an NPC opened.

#include <vorn_client/client/errors.hpp>

#include <array>
#include <cstdint>

namespace vorn_client::harmony {

// The window's kind (0 to 2, `WindowKind`'s ordinal) and its six further bytes as received.
struct Window {
    std::uint8_t kind = 0;
    std::array<std::uint8_t, 6> bytes{};
    bool operator==(const Window&) const = default;
};

}  // namespace vorn_client::harmony
