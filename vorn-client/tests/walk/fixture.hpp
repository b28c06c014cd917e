#pragma once
// A small in-world state for the walking and attacking rules: the character on map 0 at
// (10, 10), a terrain grid for map 0 whose blocked cells the test chooses, and reply channels.

#include <vorn_client/client/session/world.hpp>
#include <vorn_client/runtime/locked.hpp>
#include <vorn_client/runtime/oneshot.hpp>
#include <vorn_client/terrain.hpp>

#include <testkit/manual_clock.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <utility>
#include <vector>

namespace walk_tests {

using namespace vorn_client;
using namespace vorn_client::client;
using proto::msg::Dir;
using proto::msg::Pos;

// A cell's attribute on the grid of map 0 (terrain file 1); every other cell is 0.
using Cells = std::map<std::pair<int, int>, std::uint8_t>;

// The terrain file `file` as the reader gives it: file 1 holds `cells`, no other exists.
inline std::optional<std::vector<std::uint8_t>> terrain_file(const Cells& cells,
                                                             std::uint8_t file) {
    if (file != 1)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(terrain::file_header + terrain::grid_cells, 0);
    for (const auto& [xy, attr] : cells)
        bytes[terrain::file_header + xy.second * 256 + xy.first] = attr;
    return bytes;
}

inline runtime::Locked<terrain::Terrain> terrain_of(Cells cells) {
    return runtime::Locked<terrain::Terrain>(
        terrain::Terrain([cells](std::uint8_t file) { return terrain_file(cells, file); }));
}

inline terrain::Grid grid_of(const Cells& cells) {
    std::array<std::uint8_t, terrain::grid_cells> raw{};
    for (const auto& [xy, attr] : cells)
        raw[xy.second * 256 + xy.first] = attr;
    return terrain::Grid(raw);
}

inline session::World world_at(std::uint8_t x = 10, std::uint8_t y = 10) {
    session::World w;
    w.name = "hero";
    w.pos = {0, x, y};
    w.alive = true;
    return w;
}

template <class T, class E>
struct Reply {
    Reply() : pair(runtime::OneShot<std::expected<T, E>>::make()) {}
    std::pair<typename runtime::OneShot<std::expected<T, E>>::Sender,
              typename runtime::OneShot<std::expected<T, E>>::Receiver>
        pair;
    typename runtime::OneShot<std::expected<T, E>>::Sender take() { return std::move(pair.first); }
    // The answer, or Pending / Closed.
    std::expected<std::expected<T, E>, runtime::ReplyState> get() { return pair.second.try_get(); }
    // The answer; none while pending or when closed unanswered.
    std::optional<std::expected<T, E>> answer() {
        auto r = get();
        if (!r)
            return std::nullopt;
        return std::move(*r);
    }
};

inline std::vector<Dir> dirs(std::initializer_list<std::uint8_t> values) {
    std::vector<Dir> out;
    for (auto v : values)
        out.push_back(Dir{v});
    return out;
}

}  // namespace walk_tests
