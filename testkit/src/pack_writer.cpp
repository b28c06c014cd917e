/*
 * Builds zip archives in memory, field by field, and seals byte buffers with a repeatable key.
 * ZipWriter gathers members and an archive comment through chained calls and encodes nothing until
 * finish(), which writes the local headers with their data, then the central directory, then the
 * end record. finish() also returns where each of these parts starts, and put_u16() and put_u32()
 * can overwrite single fields at such offsets.
 */
#include "testkit/pack_writer.hpp"

#include "data/pack.hpp"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace testkit {

namespace {

// Low byte first whatever the host's byte order, as zip fields require: 0x1234 is written as 34
// 12.
void le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append(std::vector<std::uint8_t>& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

// Negative window bits make zlib leave out its own header and checksum, which a zip member must
// not contain.
std::vector<std::uint8_t> deflate_raw(std::span<const std::uint8_t> data) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The bound covers the worst case, so a single Z_FINISH call can reach Z_STREAM_END and any
    // other result counts as a failure.
    std::vector<std::uint8_t> out(deflateBound(&zs, data.size()));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        deflateEnd(&zs);
        throw std::runtime_error("deflate failed");
    }
    // Cut to the bytes really produced; finish() takes the member's compressed size from this
    // length.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The data is copied, so the caller's buffer may go before finish() runs. Members keep the order
// they were added in, and equal names are not merged.
ZipWriter& ZipWriter::add(std::string name, std::span<const std::uint8_t> data, ZipMethod method) {
    members_.push_back({std::move(name), {data.begin(), data.end()}, method});
    return *this;
}

ZipWriter& ZipWriter::add(std::string name, std::string_view text, ZipMethod method) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return add(std::move(name), std::span<const std::uint8_t>(p, text.size()), method);
}

// The name is written as given, so the trailing slash that marks a folder in a zip has to come
// from the caller.
ZipWriter& ZipWriter::add_folder(std::string name) {
    members_.push_back({std::move(name), {}, ZipMethod::Stored});
    return *this;
}

ZipWriter& ZipWriter::comment(std::string text) {
    comment_ = std::move(text);
    return *this;
}

// Changes nothing in the writer, so it can be called again, also after adding more members; each
// call encodes everything anew.
ZipLayout ZipWriter::finish() const {
    ZipLayout z;
    struct Written {
        std::uint32_t crc, csize, psize;
        std::uint16_t method;
    };
    std::vector<Written> written;
    for (const Member& m : members_) {
        const bool deflated = m.method == ZipMethod::Deflated;
        const std::vector<std::uint8_t> data = deflated ? deflate_raw(m.plain) : m.plain;
        // The checksum and psize describe the plain bytes even for a deflated member, while csize
        // counts the bytes that follow the header.
        const Written w{static_cast<std::uint32_t>(crc32_z(0, m.plain.data(), m.plain.size())),
                        static_cast<std::uint32_t>(data.size()),
                        static_cast<std::uint32_t>(m.plain.size()),
                        static_cast<std::uint16_t>(deflated ? 8 : 0)};
        // Kept because the central directory repeats these values after all data is out.
        written.push_back(w);
        // Taken before the header is appended, since the directory entry must point at the
        // header's first byte.
        z.local_offsets.push_back(z.bytes.size());
        auto& o = z.bytes;
        le32(o, 0x04034B50);
        le16(o, 20);  // version needed
        le16(o, 0);   // flags
        le16(o, w.method);
        le16(o, 0);  // time
        le16(o, 0);  // date
        le32(o, w.crc);
        le32(o, w.csize);
        le32(o, w.psize);
        le16(o, static_cast<std::uint16_t>(m.name.size()));
        le16(o, 0);  // extra
        append(o, m.name);
        o.insert(o.end(), data.begin(), data.end());
    }
    z.directory_offset = z.bytes.size();
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        const Written& w = written[i];
        z.central_offsets.push_back(z.bytes.size());
        auto& o = z.bytes;
        le32(o, 0x02014B50);
        le16(o, 20);  // version made by
        le16(o, 20);  // version needed
        le16(o, 0);   // flags
        le16(o, w.method);
        le16(o, 0);
        le16(o, 0);
        le32(o, w.crc);
        le32(o, w.csize);
        le32(o, w.psize);
        le16(o, static_cast<std::uint16_t>(m.name.size()));
        le16(o, 0);  // extra
        le16(o, 0);  // comment
        le16(o, 0);  // disk
        le16(o, 0);  // internal attributes
        le32(o, 0);  // external attributes
        le32(o, static_cast<std::uint32_t>(z.local_offsets[i]));
        append(o, m.name);
    }
    // For one stored member "a" of 3 bytes, the directory starts at 30 + 1 + 3 = 34 and its entry
    // takes 46 + 1 = 47 bytes, so the end record starts at 81 and gives a directory size of 47.
    z.end_offset = z.bytes.size();
    const auto entries = static_cast<std::uint16_t>(members_.size());
    auto& o = z.bytes;
    le32(o, 0x06054B50);
    le16(o, 0);
    le16(o, 0);
    le16(o, entries);
    le16(o, entries);
    le32(o, static_cast<std::uint32_t>(z.end_offset - z.directory_offset));
    le32(o, static_cast<std::uint32_t>(z.directory_offset));
    le16(o, static_cast<std::uint16_t>(comment_.size()));
    append(o, comment_);
    return z;
}

// The standard fixes the output of mt19937 for a given seed, so each run gets the same key. The
// order of the draws is part of that: key bytes first, then stream_low, then stream_high.
vorn_3d::data::PackKey test_pack_key() {
    std::mt19937 gen(20240611);
    vorn_3d::data::PackKey key;
    for (auto& b : key.key)
        b = static_cast<std::uint8_t>(gen());
    key.stream_low = static_cast<std::uint32_t>(gen());
    key.stream_high = static_cast<std::uint32_t>(gen());
    return key;
}

std::vector<std::uint8_t> sealed(std::vector<std::uint8_t> bytes,
                                 const vorn_3d::data::PackKey& key) {
    vorn_3d::data::pack::seal(bytes, 0, key);
    return bytes;
}

// Overwrites in place and never grows the buffer; at() throws std::out_of_range for a position
// past the end.
void put_u16(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint16_t v) {
    bytes.at(at) = static_cast<std::uint8_t>(v);
    bytes.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace testkit
