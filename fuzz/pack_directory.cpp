// Fuzz target: the end-record search and the central directory reader of the packed data file.
// Input: two bytes of entry count, four of directory offset, then the deciphered bytes, which
// serve both as the file's tail and as the directory.
#include "fuzz.hpp"

#include "data/pack.hpp"

#include <testkit/pack_writer.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn_3d::data::pack;
    if (size < 6)
        return 0;
    const auto entries = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::uint32_t offset = static_cast<std::uint32_t>(data[2]) | (data[3] << 8) |
                                 (data[4] << 16) | (static_cast<std::uint32_t>(data[5]) << 24);
    const std::span<const std::uint8_t> rest(data + 6, size - 6);
    (void)locate_directory(rest, rest.size());
    auto members = read_directory(rest, entries, offset);
    if (members) {
        for (const auto& [name, entry] : *members) {
            if (entry.offset + entry.compressed_size > offset)
                __builtin_trap();
        }
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int members = 1; members <= 3; ++members) {
        testkit::ZipWriter zip;
        for (int i = 0; i < members; ++i) {
            zip.add("Data\\Local\\m" + std::to_string(i) + ".txt", std::string(20 + i * 7, 'a' + i),
                    i % 2 ? testkit::ZipMethod::Stored : testkit::ZipMethod::Deflated);
        }
        auto layout = zip.finish();
        auto off = static_cast<std::uint32_t>(layout.directory_offset);
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(members), 0,
                                        static_cast<std::uint8_t>(off), static_cast<std::uint8_t>(off >> 8),
                                        static_cast<std::uint8_t>(off >> 16), static_cast<std::uint8_t>(off >> 24)};
        input.insert(input.end(), layout.bytes.begin(), layout.bytes.end());
        seeds.push_back(std::move(input));
    }
    return seeds;
}
