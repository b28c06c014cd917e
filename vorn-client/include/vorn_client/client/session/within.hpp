#pragma once
// The reach test of the walking, teleport and attack checks.

#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>

namespace vorn_client::client::session {

// Both on the same map and (x1 − x2)² + (y1 − y2)² ≤ r².
constexpr bool within(const proto::msg::Pos& a, const proto::msg::Pos& b, std::uint8_t r) {
    if (a.map != b.map)
        return false;
    const int dx = int(a.x) - int(b.x);
    const int dy = int(a.y) - int(b.y);
    return dx * dx + dy * dy <= int(r) * int(r);
}

}  // namespace vorn_client::client::session
