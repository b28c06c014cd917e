#pragma once
// The data source: every game data file is read through one shared source, either a folder in
// the game's own layout (names matched case-insensitively, folder listings cached) or the
// packed data file. Callers ask by game name ("Local\Text.bmd", "Object1\Tree01.jpg") and get
// the bytes.

#include "data/keys.hpp"
#include "data/pack.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vorn_3d::data {

// The lookup key of a game name: backslashes become slashes, ASCII lower case, leading
// "data/" prefixes trimmed, texture endings jpg/tga/bmp mapped to ozj/ozt/ozb, empty
// segments dropped.
std::string normalize_name(std::string_view name);

enum class ErrorKind {
    NotFound,
    InvalidData,  // a pack member that cannot be read or decoded; a folder entry not a file
    Os,           // the operating system's error of reading a folder file (in `os_error`)
};

struct ReadError {
    ErrorKind kind;
    std::error_code os_error;
    std::string message;
};

// The opened data.
class Source {
public:
    // A folder, with the cache of its lower-cased listings. A folder key is the lower-cased
    // path below the root with "/" after each segment (the root's key is empty); a listing maps
    // lower-cased entry names to the names on disk.
    struct Folder {
        using Listing = std::unordered_map<std::string, std::string>;
        explicit Folder(std::filesystem::path root_path) : root(std::move(root_path)) {}
        std::filesystem::path root;
        mutable std::mutex lock;
        mutable std::unordered_map<std::string, Listing> listings;
    };
    struct Pack {
        std::unique_ptr<pack::Archive> archive;
    };

    explicit Source(std::filesystem::path root)
        : kind_(std::in_place_type<Folder>, std::move(root)) {}
    explicit Source(std::unique_ptr<pack::Archive> archive)
        : kind_(std::in_place_type<Pack>, Pack{std::move(archive)}) {}

    const Folder* folder() const { return std::get_if<Folder>(&kind_); }
    const Pack* pack() const { return std::get_if<Pack>(&kind_); }

    // Resolves a non-empty normalised name in a folder source to its path on disk, listing each
    // folder on the way the first time it is passed. Gives none for a pack source.
    std::optional<std::filesystem::path> resolve(std::string_view normalized) const;

private:
    std::variant<Folder, Pack> kind_;
};

// The handle every loader holds; copies share one source.
class DataDir {
public:
    // A folder path opens as a folder source (nothing is read); any other path opens as the
    // packed data file, enciphered with `keys.pack`, whose central directory is read at once.
    // The readers of this source read with `keys`.
    static std::expected<DataDir, std::string> open(const std::filesystem::path& path,
                                                    const DataKeys& keys = {});
    // The same with the built-in keys of every other family.
    static std::expected<DataDir, std::string> open(const std::filesystem::path& path,
                                                    const PackKey& key) {
        return open(path, DataKeys{.pack = key});
    }

    std::expected<std::vector<std::uint8_t>, ReadError> read(std::string_view name) const;
    bool exists(std::string_view name) const;

    const Source& source() const { return *source_; }
    // The keys this source's files are read with.
    const DataKeys& keys() const { return *keys_; }

private:
    DataDir(std::shared_ptr<const Source> source, std::shared_ptr<const DataKeys> keys)
        : source_(std::move(source)), keys_(std::move(keys)) {}
    std::shared_ptr<const Source> source_;
    std::shared_ptr<const DataKeys> keys_;
};

}  // namespace vorn_3d::data
