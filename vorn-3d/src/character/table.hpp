#pragma once
// The item model name table: which model file draws an item (group, index). Built in; a table of
// rows sorted by (group, index) is looked up by bisection.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorn_3d::character::table {

struct Row {
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    std::string_view name;  // file stem, possibly after "partCharge2\"
};

// The built-in rows, sorted by (group, index).
std::span<const Row> rows();

// The name of (group, index) in `rows` (sorted by (group, index)); none without a row.
std::optional<std::string_view> name_in(std::span<const Row> rows, std::uint8_t group,
                                        std::uint8_t index);
// The same in the built-in rows.
std::optional<std::string_view> name_of(std::uint8_t group, std::uint8_t index);

}  // namespace vorn_3d::character::table
