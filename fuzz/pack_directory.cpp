// Fuzz target: the end-record search and the central directory reader of the packed data file.
// Input: two bytes of entry count, four of directory offset, then the deciphered bytes, which
// serve both as the file's tail and as the directory.
#include "data/pack.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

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
