#include <vorn_client/friends.hpp>

#include <algorithm>

namespace vorn_client::friends {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::uint8_t capped(std::size_t n) {
    return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

}  // namespace

const Friend* Friends::get(std::string_view name) const {
    if (!friends)
        return nullptr;
    auto it =
        std::ranges::find_if(*friends, [&](const Friend& f) { return same_name(f.name, name); });
    return it == friends->end() ? nullptr : &*it;
}

void Friends::put(Friend f) {
    if (!friends)
        friends.emplace();
    auto it =
        std::ranges::find_if(*friends, [&](const Friend& x) { return same_name(x.name, f.name); });
    if (it != friends->end()) {
        *it = std::move(f);
    } else {
        friends->push_back(std::move(f));
    }
}

bool Friends::remove(std::string_view name) {
    if (!friends)
        return false;
    return std::erase_if(*friends, [&](const Friend& f) { return same_name(f.name, name); }) > 0;
}

bool Friends::set_state(std::string_view name, std::uint8_t server) {
    if (!friends)
        return false;
    auto it =
        std::ranges::find_if(*friends, [&](const Friend& f) { return same_name(f.name, name); });
    if (it == friends->end())
        return false;
    const bool online = server != 0xFF;
    const bool changed = online ? !(it->online && it->server == server) : it->online;
    it->online = online;
    it->server = server;
    return changed;
}

void Friends::put_letter(Letter letter) {
    if (!letters)
        letters.emplace();
    auto it = std::ranges::find(*letters, letter.number, &Letter::number);
    if (it != letters->end()) {
        *it = std::move(letter);
    } else {
        letters->insert(letters->begin(), std::move(letter));
    }
    unread = capped(letters->size());
}

bool Friends::remove_letter(std::uint16_t number) {
    if (!letters)
        return false;
    const auto removed =
        std::erase_if(*letters, [number](const Letter& l) { return l.number == number; });
    unread = capped(letters->size());
    return removed > 0;
}

}  // namespace vorn_client::friends
