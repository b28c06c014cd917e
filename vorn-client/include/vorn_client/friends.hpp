#pragma once
// The friend list and the letters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::friends {

// A friend as the friend list gives it.
struct Friend {
    std::string name;
    bool online = false;
    std::uint8_t server = 0;  // 0xFF while offline

    bool operator==(const Friend&) const = default;
};

// A letter header as the server announces it.
struct Letter {
    std::uint16_t number = 0;  // the letter's key
    std::string from;
    std::string second;  // two texts passed on as received
    std::string third;
    std::string subject;
    bool flag_one = false;  // the header's state byte is 1
    bool flag_two = false;  // the header's state byte is 2
    bool read = false;      // set once the letter's text arrived

    bool operator==(const Letter&) const = default;
};

// Names are compared ignoring ASCII case.
struct Friends {
    std::optional<std::vector<Friend>> friends;  // absent until the friend list arrives
    std::optional<std::vector<Letter>> letters;  // newest first; absent until asked for
    std::uint8_t unread = 0;
    std::uint8_t following = 0;  // the byte after the count in the friend list message

    const Friend* get(std::string_view name) const;
    // Replaces a friend of the same name, else appends; creates the list when absent.
    void put(Friend f);
    // Online becomes server != 255; whether anything the list shows changed.
    bool set_state(std::string_view name, std::uint8_t server);
    // Replaces the letter with the same number in place, else puts it first.
    void put_letter(Letter letter);
    // Removes every letter with that number; whether the count changed.
    bool remove_letter(std::uint16_t number);

    bool operator==(const Friends&) const = default;
};

}  // namespace vorn_client::friends
