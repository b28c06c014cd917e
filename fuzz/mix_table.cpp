// Fuzz target: the mixing table ("Local\Mix.bmd") on hostile files. The reader never fails:
// counts are clamped and only whole records are read.
#include "fuzz.hpp"
#include "support.hpp"

#include "mix/table.hpp"

#include <testkit/mix_writer.hpp>

#include <cstdlib>
#include <span>

using namespace vorn_3d::mix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    const auto table = MixTable::parse(std::span<const std::uint8_t>(data, size));
    std::size_t total = 0;
    // Runs one past the last kind on purpose; that lookup must give an empty list, which is
    // checked again below.
    for (std::size_t kind = 0; kind <= MixTable::kinds; ++kind) {
        for (const Recipe& r : table.recipes(kind)) {
            if (r.tokens.size() > Recipe::max_tokens || r.slots.size() > Recipe::max_slots)
                std::abort();
            ++total;
        }
    }
    // Nothing can be read that the file does not hold whole.
    if (total * Recipe::record_length + (total ? MixTable::header_length : 0) > size)
        std::abort();
    if (!table.recipes(MixTable::kinds).empty())
        std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    Recipe plain;
    plain.name_texts = {100, 0, 0};
    plain.result_code = 7;
    plain.level = 10;
    plain.price_mode = 'A';
    plain.price = 1000;
    plain.tokens = {{1, 2.5f}, {3, 0.0f}};
    plain.slots = {Slot{.code_low = 1, .code_high = 9, .fewest = 1, .most = 2, .flags = 1}};
    // Copied before the changes below, so it keeps the first slot and gains a second, while plain
    // keeps its tokens.
    Recipe other = plain;
    other.price_mode = 'C';
    other.tokens.clear();
    other.slots.push_back(Slot{.code_low = 20, .code_high = 20, .level_high = 15, .most = 1});
    std::array<std::vector<Recipe>, MixTable::kinds> lists;
    lists[0] = {plain};
    // Kinds 1 and 2 stay empty between filled ones, and kind 3 holds two recipes of different
    // shape, one without tokens. The other file fills kind 7 alone, so its recipe follows a run of
    // empty kinds.
    lists[3] = {other, plain};
    std::array<std::vector<Recipe>, MixTable::kinds> one;
    one[7] = {other};
    const auto& key = vorn_3d::data::default_table_key();
    return {testkit::mix_file(lists, key), testkit::mix_file(one, key)};
}
