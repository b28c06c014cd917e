#pragma once
// keys.toml: replaces the program's built-in key values, so the client can work with data files
// and servers that use other values. The file is optional and is found like settings.toml (the
// player folder when there is one; else the working folder, then beside the executable).
//
// Format: one table per key family. A family left out keeps all its built-in values, and so does
// a key left out of a present table. Each family's owner says which keys it takes and of what
// kind; a key it does not take, or a value of the wrong kind or size, rejects the file with a
// message naming "family.key" (values are never shown: keys are never logged).
//
//   [server_ip]
//   mask_key = "Publishing-service-key-25"        # a text of 25 printable ASCII characters
//                                                  #   (16 bytes as below are still taken)
//   mask_multiplier = 0x9d                         # an integer
//   url = "https://example.net/server-ip.txt"      # a short text
//
//   [some_family]
//   key = "00112233445566778899aabbccddeeff"       # bytes: hex text, two digits a byte ...
//   # key = [0, 17, 34, 51, ...]                   # ... or an array of integers 0 to 255
//   table = [1, 2, 3, 4]                           # a list of u32: integers 0 to 4294967295
//   stream_id = 1234                               # u64: an integer, or for values above
//   big_id = "0xfedcba9876543210"                  #   2^63-1, text of "0x" and hex digits
//
// Values of other kinds (floats, booleans, dates, nested tables, arrays of non-integers) and
// top-level entries that are not tables reject the file when it is read; start-up refuses a table
// that no family owns (`check_families`).

#include "config/paths.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_3d::keys {

// One value as the file gives it: a text, an integer or an array of integers.
using Raw = std::variant<std::string, std::int64_t, std::vector<std::int64_t>>;

class Keys {
public:
    // No file: every family keeps its built-in values.
    Keys() = default;

    // Reads a keys file. Messages start with "keys.toml: ".
    static std::expected<Keys, std::string> load(const std::filesystem::path& path);
    static std::expected<Keys, std::string> parse(std::string_view text);

    // Finds the file like settings.toml; none found gives the built-in values. Logs the file
    // used.
    static std::expected<Keys, std::string> load_found(const paths::Places& places);

    bool has_family(std::string_view family) const;

    // Fails, naming the table, when the file has a table not in `known`.
    std::expected<void, std::string> check_families(
        std::initializer_list<std::string_view> known) const;

    // Fails, naming "family.key", when the family's table holds a key not in `known`.
    std::expected<void, std::string> check_keys(
        std::string_view family, std::initializer_list<std::string_view> known) const;

    // A byte string of exactly builtin.size() bytes.
    std::expected<std::vector<std::uint8_t>, std::string> bytes(
        std::string_view family, std::string_view key, std::span<const std::uint8_t> builtin) const;
    template <std::size_t N>
    std::expected<std::array<std::uint8_t, N>, std::string> bytes(
        std::string_view family, std::string_view key,
        const std::array<std::uint8_t, N>& builtin) const {
        auto v = bytes(family, key, std::span<const std::uint8_t>(builtin));
        if (!v)
            return std::unexpected(v.error());
        std::array<std::uint8_t, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = (*v)[i];
        return out;
    }

    // A list of exactly builtin.size() u32 values.
    std::expected<std::vector<std::uint32_t>, std::string> u32_list(
        std::string_view family, std::string_view key,
        std::span<const std::uint32_t> builtin) const;
    template <std::size_t N>
    std::expected<std::array<std::uint32_t, N>, std::string> u32_list(
        std::string_view family, std::string_view key,
        const std::array<std::uint32_t, N>& builtin) const {
        auto v = u32_list(family, key, std::span<const std::uint32_t>(builtin));
        if (!v)
            return std::unexpected(v.error());
        std::array<std::uint32_t, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = (*v)[i];
        return out;
    }

    // An unsigned integer no greater than `max`.
    std::expected<std::uint64_t, std::string> u64(std::string_view family, std::string_view key,
                                                  std::uint64_t builtin,
                                                  std::uint64_t max = UINT64_MAX) const;

    // A text of 1 to `max_len` bytes of UTF-8 without control characters.
    std::expected<std::string, std::string> text(std::string_view family, std::string_view key,
                                                 std::string_view builtin,
                                                 std::size_t max_len = 256) const;

private:
    using Family = std::map<std::string, Raw, std::less<>>;
    const Raw* find(std::string_view family, std::string_view key) const;
    std::map<std::string, Family, std::less<>> families_;
};

}  // namespace vorn_3d::keys
