// Fuzz target: the object list parser, on the bytes after the keyed descrambling.
#include "fuzz.hpp"

#include "objects/objects.hpp"

#include <testkit/map_writer.hpp>
#include <testkit/object_writer.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto plain = vorn_3d::terrain::unscramble_keyed(std::span<const std::uint8_t>(data, size),
                                                          vorn_3d::terrain::default_scramble());
    const auto records = vorn_3d::objects::parse_records(plain);
    // The first 4 bytes are not counted as record space, and the division rounds down, so a
    // partial record at the end earns no place. Below 4 bytes the test is skipped, since the
    // unsigned size - 4 would wrap to a huge bound.
    if (size >= 4 && records.size() > (size - 4) / vorn_3d::objects::RECORD_SIZE)
        __builtin_trap();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    // The seeds are written with the scramble the target reads with; another one would leave the
    // parser only noise.
    const auto s = vorn_3d::terrain::default_scramble();
    std::vector<std::vector<std::uint8_t>> seeds;
    seeds.push_back(testkit::object_list_file({{1, {100, 200, 0}, {0, 0, 90}, 1.0f}, {160}}, s));
    seeds.push_back(testkit::object_list_file({{2}, {3}}, s, 9));
    seeds.push_back(testkit::object_list_file({{2}}, s, -5));
    return seeds;
}
