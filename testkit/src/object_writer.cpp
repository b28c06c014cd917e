/*
 * Writes object lists and gate lists as file bytes for tests. An object list is built plain and
 * then scrambled as a whole, while gate records are masked one by one with a 3-byte key.
 */
#include "testkit/object_writer.hpp"

#include "testkit/map_writer.hpp"

#include <cstring>

namespace testkit {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_f32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t u;
    // Copying the bits and shifting them out gives low byte first on any host.
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> object_list_plain(const std::vector<ObjectRecord>& records,
                                            std::optional<std::int16_t> count) {
    std::vector<std::uint8_t> out{0, 0};
    // A given count replaces the real one, so a test can write a list whose header disagrees with
    // its records.
    put16(out,
          static_cast<std::uint16_t>(count.value_or(static_cast<std::int16_t>(records.size()))));
    for (const ObjectRecord& r : records) {
        // A record is 2 + 12 + 12 + 4 = 30 bytes, so two records after the 4-byte head make 64.
        put16(out, r.kind);
        for (int i = 0; i < 3; ++i)
            put_f32(out, r.position[i]);
        for (int i = 0; i < 3; ++i)
            put_f32(out, r.angles[i]);
        put_f32(out, r.scale);
    }
    return out;
}

std::vector<std::uint8_t> object_list_file(const std::vector<ObjectRecord>& records,
                                           const vorn_3d::terrain::Scramble& s,
                                           std::optional<std::int16_t> count) {
    return scramble_keyed(object_list_plain(records, count), s);
}

std::vector<std::uint8_t> gate_file(const std::vector<GateRecord>& records,
                                    const vorn_3d::data::TableKey& key) {
    std::vector<std::uint8_t> out;
    for (const GateRecord& g : records) {
        const std::uint8_t rec[9] = {g.kind,
                                     g.map,
                                     g.x1,
                                     g.y1,
                                     g.x2,
                                     g.y2,
                                     static_cast<std::uint8_t>(g.target),
                                     static_cast<std::uint8_t>(g.target >> 8),
                                     g.level};
        // The key index restarts with each record, but 9 is a multiple of 3, so it matches an
        // index running over the whole file: byte 9 uses key byte 0 either way.
        for (std::size_t i = 0; i < 9; ++i)
            out.push_back(static_cast<std::uint8_t>(rec[i] ^ key.key[i % 3]));
    }
    return out;
}

}  // namespace testkit
