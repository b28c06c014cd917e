// Fuzz target: the gate table parser and the way-out scan over what it gives.
#include "fuzz.hpp"

#include "tables/gates.hpp"

#include <testkit/object_writer.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

// The first four bytes are the arguments of the scan and the rest is the gate file, so a shorter
// input is dropped. data[3] serves twice, reduced to 0..4 and whole. A gate the scan returns must
// have kind 1 and be on the map asked for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const auto g = vorn_3d::gates::Gates::parse(std::span<const std::uint8_t>(data + 4, size - 4));
    // Holds for a file of any length, even the three-byte seed.
    if (g.gates.size() != vorn_3d::gates::GATES)
        __builtin_trap();
    if (auto n = g.way_out(data[0], data[1], data[2], data[3] % 5, data[3]); n) {
        const auto& gate = g.gates[*n];
        if (gate.kind != 1 || gate.map != data[0])
            __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const auto key = vorn_3d::data::default_table_key();
    auto with = [](std::vector<std::uint8_t> file) {
        // Asks for map 0 with 25 and 245, which fall within the 20..30 and 240..250 of the first
        // seed's gate.
        file.insert(file.begin(), {0, 25, 245, 3});
        return file;
    };
    std::vector<std::vector<std::uint8_t>> seeds;
    seeds.push_back(with(testkit::gate_file({{1, 0, 20, 240, 30, 250, 1, 10}}, key)));
    std::vector<testkit::GateRecord> r(29);
    r[28] = {1, 0, 0, 0, 255, 255, 0, 90};
    seeds.push_back(with(testkit::gate_file(r, key)));
    seeds.push_back(with({1, 2, 3}));
    return seeds;
}
