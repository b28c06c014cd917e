#pragma once
// The friend list's entries, the letters' headers and the friends state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Names are compared ignoring ASCII case. The friend list keeps the order it was given in;
// beside it an index ordered by the case-folded name finds a name without a scan, so the list
// is changed only through the members below.
class Friends {
public:
    std::optional<std::vector<Letter>> letters;  // newest first; absent until asked for
    std::uint8_t unread = 0;
    std::uint8_t following = 0;  // the byte after the count in the friend list message

    // Absent until the friend list arrives.
    const std::optional<std::vector<Friend>>& friends() const { return list_; }
    // Takes the friend list as received, in its order; a name listed twice stays twice.
    void set_friends(std::vector<Friend> list);

    // The first friend of that name.
    const Friend* get(std::string_view name) const;
    // Replaces the first friend of the same name, else appends; creates the list when absent.
    void put(Friend f);
    // Removes every friend with that name; whether the list changed. False while absent.
    bool remove(std::string_view name);
    // Online becomes server != 255 for the first friend of that name; whether anything the
    // list shows changed.
    bool set_state(std::string_view name, std::uint8_t server);
    // Replaces the letter with the same number in place, else puts it first.
    void put_letter(Letter letter);
    // Removes every letter with that number; whether the count changed.
    bool remove_letter(std::uint16_t number);

    bool operator==(const Friends& other) const {
        return list_ == other.list_ && letters == other.letters && unread == other.unread &&
               following == other.following;
    }

private:
    // The positions in `list_` of the entries of `name`, first the earliest.
    std::pair<std::vector<std::uint32_t>::const_iterator,
              std::vector<std::uint32_t>::const_iterator>
    positions_of(std::string_view name) const;
    std::optional<std::size_t> first(std::string_view name) const;

    std::optional<std::vector<Friend>> list_;
    // Every position of `list_`, ordered by the entry's case-folded name, then by position.
    std::vector<std::uint32_t> by_name_;
};

}  // namespace vorn_client::friends
