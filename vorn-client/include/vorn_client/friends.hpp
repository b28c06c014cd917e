#pragma once
// The friend list's entries and the letters' headers.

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

// A letter's header as the server announces it; the text comes on its own when asked for.
struct Letter {
    std::string from;
    std::string date;  // the two texts between sender and subject, kept as received
    std::string time;
    std::string subject;
    std::uint16_t number = 0;  // the letter's key
    bool is_new = false;       // the state byte is 1
    bool read = false;         // the state byte is 2; also set once the text has arrived

    bool operator==(const Letter&) const = default;
};

}  // namespace vorn_client::friends
