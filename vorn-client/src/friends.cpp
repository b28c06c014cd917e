#include <vorn_client/friends.hpp>

#include <algorithm>

namespace vorn_client::friends {

namespace {

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names by their bytes with ASCII letters folded to lower case: two names are equal
// exactly when they are the same name ignoring ASCII case.
int fold_compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(fold(a[i]));
        const auto y = static_cast<unsigned char>(fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::uint8_t capped(std::size_t n) {
    return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

}  // namespace

void Friends::set_friends(std::vector<Friend> list) {
    by_name_.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        by_name_[i] = static_cast<std::uint32_t>(i);
    // Stable: entries of one name keep their list order.
    std::ranges::stable_sort(by_name_, [&](std::uint32_t a, std::uint32_t b) {
        return fold_compare(list[a].name, list[b].name) < 0;
    });
    list_ = std::move(list);
}

std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
Friends::positions_of(std::string_view name) const {
    const auto& list = *list_;
    const auto lo = std::ranges::partition_point(
        by_name_, [&](std::uint32_t at) { return fold_compare(list[at].name, name) < 0; });
    const auto hi = std::partition_point(lo, by_name_.cend(), [&](std::uint32_t at) {
        return fold_compare(list[at].name, name) == 0;
    });
    return {lo, hi};
}

std::optional<std::size_t> Friends::first(std::string_view name) const {
    if (!list_)
        return std::nullopt;
    const auto [lo, hi] = positions_of(name);
    return lo == hi ? std::nullopt : std::optional<std::size_t>(*lo);
}

const Friend* Friends::get(std::string_view name) const {
    const auto at = first(name);
    return at ? &(*list_)[*at] : nullptr;
}

void Friends::put(Friend f) {
    if (!list_)
        list_.emplace();
    const auto [lo, hi] = positions_of(f.name);
    if (lo != hi) {
        // The same name folded: the index stays as it is.
        (*list_)[*lo] = std::move(f);
        return;
    }
    // A new name goes where its folded name sorts.
    by_name_.insert(lo, static_cast<std::uint32_t>(list_->size()));
    list_->push_back(std::move(f));
}

bool Friends::remove(std::string_view name) {
    if (!list_)
        return false;
    const auto [lo, hi] = positions_of(name);
    if (lo == hi)
        return false;
    // The positions leaving, in list order (the index keeps them so).
    const std::vector<std::uint32_t> gone(lo, hi);
    by_name_.erase(lo, hi);
    auto& list = *list_;
    std::size_t kept = 0;
    for (std::size_t i = 0, g = 0; i < list.size(); ++i) {
        if (g < gone.size() && gone[g] == i) {
            ++g;
            continue;
        }
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
    // Every later entry moves up by the number of entries removed before it.
    for (auto& at : by_name_)
        at -= static_cast<std::uint32_t>(std::ranges::lower_bound(gone, at) - gone.begin());
    return true;
}

bool Friends::set_state(std::string_view name, std::uint8_t server) {
    const auto at = first(name);
    if (!at)
        return false;
    Friend* f = &(*list_)[*at];
    const bool online = server != 0xFF;
    const bool changed = online ? !(f->online && f->server == server) : f->online;
    f->online = online;
    f->server = server;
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
