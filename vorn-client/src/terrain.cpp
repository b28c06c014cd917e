/*
 * Loads the terrain grid of a map from a folder or a reader callback, caches it and applies
 * rectangle changes to it. A lookup that misses the cache turns the map into a file number,
 * fetches the bytes, checks their length and builds the grid from the part behind the header.
 * Grids handed out are immutable: a change puts an altered copy in the cache, and handles taken
 * earlier keep showing the old cells. The cache is used without a lock, so calls that touch it
 * must not overlap.
 */
#include <vorn_client/terrain.hpp>

#include <vorn_client/log.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <expected>
#include <string>

namespace vorn_client::terrain {

namespace {

spdlog::logger& logger() {
    return log::logger("vorn_client::terrain");
}

// Changes ASCII letters alone and ignores the locale, so the bytes of other characters stay as
// they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Data files come in any letter case: an exact match first, else the first entry of the
// folder whose name matches ignoring ASCII case.
std::filesystem::path find_ci(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    auto exact = dir / name;
    if (std::filesystem::exists(exact, ec))
        return exact;
    const auto want = lower(name);
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (lower(it->path().filename().string()) == want)
            return it->path();
    }
    // Nothing matched: the exact path is returned so that opening it fails and supplies the reason
    // for the log.
    return exact;
}

// Reads the bytes the grid needs (the header and the cells); the rest of the file is ignored.
std::expected<std::vector<std::uint8_t>, std::string> read_head(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::unexpected(std::string(std::strerror(errno)));
    std::vector<std::uint8_t> bytes(file_header + grid_cells + 1);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    // Saved before `fclose`, which may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (failed)
        return std::unexpected(std::string(std::strerror(err)));
    // A short file is no error here; `load` notices it by the size.
    bytes.resize(n);
    return bytes;
}

}  // namespace

Grid::Grid(std::span<const std::uint8_t, grid_cells> cells) {
    std::ranges::copy(cells, cells_.begin());
}

std::shared_ptr<const Grid> Grid::changed(std::uint8_t bits, bool clear,
                                          std::span<const proto::msg::Rect> rects) const {
    auto out = std::make_shared<Grid>(*this);
    for (const auto& r : rects) {
        // The corners may come in either order, and both edges belong to the rectangle.
        const auto [x_lo, x_hi] = std::minmax(r.x1, r.x2);
        const auto [y_lo, y_hi] = std::minmax(r.y1, r.y2);
        // The counters are wider than a byte, so a rectangle that reaches 255 still ends the loop.
        for (unsigned y = y_lo; y <= y_hi; ++y) {
            for (unsigned x = x_lo; x <= x_hi; ++x) {
                auto& cell = out->cells_[y * grid_side + x];
                // With bits 0x04, clearing turns 0x05 into 0x01, and setting turns 0x01 into 0x05.
                cell = clear ? static_cast<std::uint8_t>(cell & ~bits)
                             : static_cast<std::uint8_t>(cell | bits);
            }
        }
    }
    return out;
}

// Mostly the map number plus one, but 6 keeps its own number and some ranges share a file: 11 to
// 17 all use 12. Maps without a file, such as 5 and 31, give nothing.
std::optional<std::uint8_t> terrain_file_number(std::uint8_t map) {
    auto plus_one = [&] { return static_cast<std::uint8_t>(map + 1); };
    if (map <= 4)
        return plus_one();
    if (map == 6)
        return 6;
    if (map >= 7 && map <= 10)
        return plus_one();
    if (map >= 11 && map <= 17)
        return 12;
    if (map >= 18 && map <= 23)
        return 19;
    if (map >= 24 && map <= 29)
        return 25;
    if (map == 30)
        return 31;
    if (map >= 32 && map <= 41)
        return plus_one();
    if (map == 44)
        return 45;
    if (map >= 51 && map <= 53)
        return plus_one();
    if (map == 71 || map == 72)
        return plus_one();
    return std::nullopt;
}

Terrain::Terrain(std::filesystem::path folder) : source_(std::move(folder)) {}
Terrain::Terrain(Reader reader) : source_(std::move(reader)) {}

GridHandle Terrain::load(std::uint8_t map) const {
    auto number = terrain_file_number(map);
    if (!number) {
        logger().warn("no terrain file known for map {}", map);
        return nullptr;
    }
    const std::string name = fmt::format("Terrain{}.att", *number);
    std::vector<std::uint8_t> bytes;
    if (const auto* folder = std::get_if<std::filesystem::path>(&source_)) {
        auto read = read_head(find_ci(*folder, name));
        if (!read) {
            logger().warn("cannot read terrain file {}: {}", (*folder / name).string(),
                          read.error());
            return nullptr;
        }
        bytes = std::move(*read);
    } else {
        const auto& reader = std::get<Reader>(source_);
        // An empty reader counts as having no file and is not called.
        auto got = reader ? reader(*number) : std::nullopt;
        if (!got) {
            logger().warn("terrain file {} is not built in", name);
            return nullptr;
        }
        bytes = std::move(*got);
    }
    // Must precede the span below, which takes its fixed length on trust.
    if (bytes.size() < file_header + grid_cells) {
        logger().warn("terrain file {} is too short", name);
        return nullptr;
    }
    auto cells = std::span<std::uint8_t, grid_cells>(bytes.data() + file_header, grid_cells);
    // The bit is removed from the local bytes before the grid is built, since the grid is const
    // afterwards.
    if (castle_map(map)) {
        for (auto& c : cells)
            c = static_cast<std::uint8_t>(c & ~0x20);
    }
    auto grid = std::make_shared<const Grid>(std::span<const std::uint8_t, grid_cells>(cells));
    return grid;
}

GridHandle Terrain::get(std::uint8_t map) {
    if (auto it = cache_.find(map); it != cache_.end())
        return it->second;
    auto grid = load(map);
    // A failed load is cached as null too, so a missing file is not read and warned about at every
    // lookup.
    cache_.emplace(map, grid);
    return grid;
}

void Terrain::change(std::uint8_t map, std::uint8_t bits, bool clear,
                     std::span<const proto::msg::Rect> rects) {
    // Loads the map first if needed, so the change applies to the file's cells plus earlier
    // changes. A map without a grid is skipped.
    auto grid = get(map);
    if (!grid)
        return;
    cache_[map] = grid->changed(bits, clear, rects);
}

// For maps 11 to 23 the next lookup reads the terrain afresh, without the changes made so far.
// Other maps keep their cached grid and its changes.
void Terrain::forget(std::uint8_t map) {
    if (map >= 11 && map <= 23)
        cache_.erase(map);
}

}  // namespace vorn_client::terrain
