#pragma once
// Writes "Local\Mix.bmd" files for tests: the header of eight counts and the 656-byte recipe
// records, each scrambled on its own.

#include "data/keys.hpp"
#include "mix/table.hpp"

#include <testkit/table_writer.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace testkit {

// The plain record of a recipe; its token and slot counts are the lists' sizes.
Record mix_record(const vorn_3d::mix::Recipe& recipe);

// A header with the given counts followed by the records as given.
std::vector<std::uint8_t> mix_file(const std::array<std::int32_t, 8>& counts,
                                   std::span<const Record> records,
                                   const vorn_3d::data::TableKey& key);

// A whole file of eight recipe lists.
std::vector<std::uint8_t> mix_file(const std::array<std::vector<vorn_3d::mix::Recipe>, 8>& lists,
                                   const vorn_3d::data::TableKey& key);

}  // namespace testkit
