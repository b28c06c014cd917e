#pragma once
// Writes ZIP archives with stored and deflated members, and seals them into packed data files.

#include "data/keys.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

enum class ZipMethod { Stored, Deflated };

// Where the records of a written archive lie, so tests can damage a chosen field.
struct ZipLayout {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> local_offsets;    // per member, in the order added
    std::vector<std::uint64_t> central_offsets;  // per member, absolute
    std::uint64_t directory_offset = 0;
    std::uint64_t end_offset = 0;
};

class ZipWriter {
public:
    ZipWriter& add(std::string name, std::span<const std::uint8_t> data,
                   ZipMethod method = ZipMethod::Deflated);
    ZipWriter& add(std::string name, std::string_view text, ZipMethod method = ZipMethod::Deflated);
    // A folder record (the name should end in "/").
    ZipWriter& add_folder(std::string name);
    ZipWriter& comment(std::string text);

    ZipLayout finish() const;

private:
    struct Member {
        std::string name;
        std::vector<std::uint8_t> plain;
        ZipMethod method;
    };
    std::vector<Member> members_;
    std::string comment_;
};

// Raw deflate (no zlib header) of `data`.
std::vector<std::uint8_t> deflate_raw(std::span<const std::uint8_t> data);

// A key made for tests, different from the built-in one.
vorn_3d::data::PackKey test_pack_key();

// Enciphers a whole archive from offset 0, as a packed data file is made.
std::vector<std::uint8_t> sealed(std::vector<std::uint8_t> bytes,
                                 const vorn_3d::data::PackKey& key);

// Little-endian field patching for damaged variants.
void put_u16(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint16_t v);
void put_u32(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint32_t v);

}  // namespace testkit
