// Fuzz target: the terrain folder's file parsers (attributes of both forms, the tile mapping,
// the height bitmap). Input: a byte choosing the parser, the map number, then the file as stored.
#include "fuzz.hpp"

#include "terrain/terrain.hpp"

#include <testkit/map_writer.hpp>

#include <vorn_client/log.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

// A parser may refuse a file, which counts as a normal result; the run traps only when one accepts
// a file but returns a grid without exactly POINTS entries, or an alpha outside 0 to 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn_3d::terrain;
    static const bool quiet = [] {
        vorn_client::log::set_filter(vorn_client::log::Filter::parse("off"));
        return true;
    }();
    (void)quiet;
    // Both leading bytes must exist before the subtraction below, which would wrap for size 1;
    // size 2 goes on with an empty file.
    if (size < 2)
        return 0;
    const std::span<const std::uint8_t> file(data + 2, size - 2);
    const Scramble scramble = default_scramble();
    // The remainder gives every byte value a parser: 7 % 3 = 1 picks the mapping.
    switch (data[0] % 3) {
        case 0:
            if (auto cells = parse_attributes(file, scramble); cells && cells->size() != POINTS)
                __builtin_trap();
            break;
        case 1:
            if (auto m = parse_mapping(file, scramble)) {
                if (m->layer1.size() != POINTS || m->layer2.size() != POINTS || m->alpha.size() != POINTS)
                    __builtin_trap();
                for (const float a : m->alpha)
                    if (!(a >= 0.0f && a <= 1.0f))
                        __builtin_trap();
            }
            break;
        default:
            // Only this parser takes the map number; the other two ignore data[1].
            if (auto h = parse_heights(file, data[1]); h && h->size() != POINTS)
                __builtin_trap();
            break;
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const auto scramble = vorn_3d::terrain::default_scramble();
    testkit::MapFolder m;
    // 0x0104 has bits in both bytes, so it needs the two-byte form to be held whole.
    m.attributes[5] = 0x0104;
    m.layer1[9] = 3;
    m.alpha[9] = 128;
    m.heights[9] = 200;
    const auto with = [](std::uint8_t parser, std::vector<std::uint8_t> file, std::uint8_t map = 1) {
        file.insert(file.begin(), {parser, map});
        return file;
    };
    std::vector<std::vector<std::uint8_t>> seeds;
    seeds.push_back(with(0, testkit::attribute_file(m, scramble)));
    // Must stay between the two attribute_file calls, or both seeds would have the same form.
    m.two_byte = true;
    seeds.push_back(with(0, testkit::attribute_file(m, scramble)));
    seeds.push_back(with(1, testkit::mapping_file(m, scramble)));
    seeds.push_back(with(2, testkit::height_file(m)));
    seeds.push_back(with(2, testkit::height_file(m), 55));
    return seeds;
}
