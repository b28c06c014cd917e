#pragma once
// The line format shared by the library's text tables: lines end at a line feed (a carriage
// return before it is dropped), "//" starts a comment, fields are separated by runs of Unicode
// white space, and a record has a fixed number of fields; other lines are skipped.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::text_table {

// The fields of one line (without its line feed), comment removed.
std::vector<std::string_view> fields(std::string_view line);

// Calls `record(std::span<const std::string_view>)` for every line of `text` with exactly
// `count` fields.
template <class F>
void for_each_record(std::string_view text, std::size_t count, F&& record) {
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto parts = fields(line);
        if (parts.size() == count)
            record(std::span<const std::string_view>(parts));
    }
}

// An unsigned number in `base` (10 or 16, either letter case for 16) with an optional leading
// "+", that fits in `max`; none for anything else (empty, a sign alone, other characters).
std::optional<std::uint64_t> parse_unsigned(std::string_view text, unsigned base,
                                            std::uint64_t max);

// Whether `c` is Unicode white space.
bool is_space(char32_t c);

// Reads a table file `name` inside `folder` as UTF-8 text. A file whose name differs only in
// letter case is taken when the exact name is missing (data folders come in any case). The
// error is a text for the log.
std::expected<std::string, std::string> read_utf8(const std::filesystem::path& folder,
                                                  std::string_view name,
                                                  std::filesystem::path* used = nullptr);

}  // namespace vorn_client::text_table
