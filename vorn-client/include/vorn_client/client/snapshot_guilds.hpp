#pragma once
// The guilds the server has told us about, by number, as the snapshot shares them. They are
// kept in buckets, each a shared piece: telling of one more guild copies the one bucket it
// falls into (and the bucket table), never the whole book, so a server naming guild after
// guild costs the same for each.

#include <vorn_client/client/snapshot_piece.hpp>
#include <vorn_client/guild.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace vorn_client::client {

class Guilds {
public:
    static constexpr std::size_t bucket_count = 64;

    const guild::GuildInfo* find(std::uint32_t number) const {
        const auto& bucket = *(*table_)[index(number)];
        auto it = bucket.find(number);
        return it == bucket.end() ? nullptr : &it->second;
    }
    bool contains(std::uint32_t number) const { return find(number) != nullptr; }
    const guild::GuildInfo& at(std::uint32_t number) const {
        if (const auto* g = find(number))
            return *g;
        throw std::out_of_range("no such guild");
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Stores the guild; whether anything changed (an equal one leaves every piece shared).
    bool put(std::uint32_t number, guild::GuildInfo info) {
        const auto at = index(number);
        if (const auto* old = find(number)) {
            if (*old == info)
                return false;
        } else {
            ++size_;
        }
        table_.edit()[at].edit()[number] = std::move(info);
        return true;
    }

    // Calls `f(number, info)` for every guild, in no particular order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& bucket : *table_)
            for (const auto& [number, info] : *bucket)
                f(number, info);
    }

    bool operator==(const Guilds& other) const {
        return size_ == other.size_ && table_ == other.table_;
    }

private:
    using Bucket = std::map<std::uint32_t, guild::GuildInfo>;

    // Spreads numbers that differ in any bit over the buckets.
    static std::size_t index(std::uint32_t number) {
        return static_cast<std::size_t>((number * 0x9E3779B1u) >> 26);
    }

    Piece<std::array<Piece<Bucket>, bucket_count>> table_;
    std::size_t size_ = 0;
};

}  // namespace vorn_client::client
