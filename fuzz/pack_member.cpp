// Fuzz target: a packed data file member's decoding (inflate, length and CRC-32 checks) on
// hostile data. Input: one byte whose low bit picks stored (1) or deflated (0), two bytes of
// plain size, four of CRC-32, then the member's raw data. A member decodes to exactly its plain
// size with its CRC, or to a message; the inflater never runs past the plain size plus one.
#include "fuzz.hpp"

#include "data/pack.hpp"

#include <testkit/pack_writer.hpp>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<std::uint8_t> input(bool stored, std::span<const std::uint8_t> plain) {
    const auto size = static_cast<std::uint16_t>(plain.size());
    const std::uint32_t crc = crc_of(plain);
    std::vector<std::uint8_t> in{static_cast<std::uint8_t>(stored ? 1 : 0),
                                 static_cast<std::uint8_t>(size),
                                 static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(crc),
                                 static_cast<std::uint8_t>(crc >> 8),
                                 static_cast<std::uint8_t>(crc >> 16),
                                 static_cast<std::uint8_t>(crc >> 24)};
    const auto data = stored ? std::vector<std::uint8_t>(plain.begin(), plain.end())
                             : testkit::deflate_raw(plain);
    in.insert(in.end(), data.begin(), data.end());
    return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn_3d::data::pack;
    if (size < 7)
        return 0;
    Entry entry;
    entry.method = (data[0] & 1) ? 0 : 8;
    entry.plain_size = static_cast<std::uint32_t>(data[1] | (data[2] << 8));
    entry.crc32 = static_cast<std::uint32_t>(data[3]) | (data[4] << 8) | (data[5] << 16) |
                  (static_cast<std::uint32_t>(data[6]) << 24);
    entry.compressed_size = static_cast<std::uint32_t>(size - 7);
    auto plain = decode_member(entry, std::vector<std::uint8_t>(data + 7, data + size));
    if (plain) {
        if (plain->size() != entry.plain_size || crc_of(*plain) != entry.crc32)
            __builtin_trap();
    } else if (plain.error().empty()) {
        __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    const std::string text = "a text member, a text member, a text member: short and repeated";
    const std::vector<std::uint8_t> plain(text.begin(), text.end());
    std::vector<std::uint8_t> longer;
    for (int i = 0; i < 600; ++i)
        longer.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 3)));
    seeds.push_back(input(false, plain));
    seeds.push_back(input(true, plain));
    seeds.push_back(input(false, longer));
    seeds.push_back(input(false, {}));
    return seeds;
}
