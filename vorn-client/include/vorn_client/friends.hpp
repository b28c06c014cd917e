#pragma once
// The friend list's entries.

#include <cstdint>
#include <string>

namespace vorn_client::friends {

// A friend as the friend list gives it.
struct Friend {
    std::string name;
    bool online = false;
    std::uint8_t server = 0;  // 0xFF while offline

    bool operator==(const Friend&) const = default;
};

}  // namespace vorn_client::friends
