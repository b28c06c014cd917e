/*
 * Assembles the payloads a scripted server sends and compares the client's frames with expected
 * bytes. The message builders return a payload that begins at its opcode, with no frame header, so
 * the caller must send it under the kind named above the builder. The small helpers serve both
 * sides: tests also use them to spell out the bytes they expect. Checking with wrote consumes
 * frames in arrival order, so expectations must follow the order in which the client writes.
 */
#pragma once
// Frames of the fake server for the social tests, and reading what the client wrote.

#include <testkit/fake_server.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace social_session_test {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        append(out, p);
    return out;
}

// A text in a zero-padded field of `size` bytes (ASCII only).
inline Bytes field(std::string_view text, std::size_t size = 10) {
    // A longer text is cut at `size`, and one that fills the field gets no closing zero.
    // field("Bob") gives three letters and seven zeros.
    Bytes out(size, 0);
    for (std::size_t k = 0; k < text.size() && k < size; ++k)
        out[k] = static_cast<std::uint8_t>(text[k]);
    return out;
}

inline Bytes u16le(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
inline Bytes u32le(std::uint32_t v) {
    // Low byte first: 100000 is 0x000186A0 and gives A0 86 01 00.
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// C2 12: players coming into sight, each (id, name).
inline Bytes players_in_sight(
    std::initializer_list<std::pair<std::uint16_t, std::string_view>> ps) {
    Bytes out{0x12, static_cast<std::uint8_t>(ps.size())};
    for (const auto& [id, name] : ps) {
        Bytes r(44, 0);
        // The id goes high byte first, unlike u16le: id 7 gives 00 07.
        r[0] = static_cast<std::uint8_t>(id >> 8);
        r[1] = static_cast<std::uint8_t>(id);
        for (std::size_t k = 5; k < 24; ++k)
            r[k] = 0xFF;  // nothing worn
        const auto n = field(name);
        std::copy(n.begin(), n.end(), r.begin() + 28);
        r[38] = 131;
        r[39] = 46;
        append(out, r);
    }
    return out;
}

struct Assign {
    std::uint16_t player;
    std::uint32_t guild;
    bool master;
};
// C2 65: guild assignments of players.
inline Bytes guild_assign(std::initializer_list<Assign> as) {
    Bytes out{0x65, static_cast<std::uint8_t>(as.size())};
    for (const auto& a : as) {
        // Twelve bytes a record. The guild number is little-endian, but the player id is
        // big-endian with its top bit set. Player 0x1234 mastering guild 77 gives 4D 00 00 00 80
        // 00 00 92 34 00 00 00.
        Bytes r = cat({u32le(a.guild),
                       {static_cast<std::uint8_t>(a.master ? 0x80 : 0), 0, 0},
                       {static_cast<std::uint8_t>(a.player >> 8 | 0x80),
                        static_cast<std::uint8_t>(a.player), 0, 0, 0}});
        append(out, r);
    }
    return out;
}

// C1 42: the party, each (name, life, max life).
inline Bytes party_list(
    std::initializer_list<std::tuple<std::string_view, std::uint32_t, std::uint32_t>> ms) {
    // Member order matters: the tests treat the first as leader and expect a kick to carry the
    // member's position, counted from 0.
    Bytes out{0x42, 0x01, static_cast<std::uint8_t>(ms.size())};
    for (const auto& [name, life, max] : ms)
        append(out, cat({field(name), {0, 0, 130, 45, 0, 0}, u32le(life), u32le(max)}));
    return out;
}

// C1 C6: a letter announced.
inline Bytes letter_arrived(std::uint16_t number, std::string_view from, std::string_view subject,
                            bool is_new) {
    Bytes out(77, 0);
    out[0] = 0xC6;
    out[2] = static_cast<std::uint8_t>(number);
    out[3] = static_cast<std::uint8_t>(number >> 8);
    const auto f = field(from);
    std::copy(f.begin(), f.end(), out.begin() + 4);
    const auto s = field(subject, 32);
    // The 10-byte sender ends at offset 13 and 14 to 43 stay zero; the subject fills 44 to 75,
    // right before the flag.
    std::copy(s.begin(), s.end(), out.begin() + 44);
    out[76] = is_new ? 1 : 0;
    return out;
}

// C2 C7: a letter's text.
inline Bytes letter_text(std::uint16_t number, std::string_view text) {
    Bytes out = cat({{0xC7}, u16le(number), u16le(static_cast<std::uint16_t>(text.size()))});
    // The text must start at offset 25, so the 5 bytes written so far are padded. "hello" makes 30
    // bytes with no closing zero.
    out.resize(25, 0);
    append(out, field(text, text.size()));
    return out;
}

// The next frame the client wrote, pings skipped. C3 and C4 bodies come zero-padded to whole
// blocks: their padding is cut to the length expected.
inline ::testing::AssertionResult wrote(testkit::FakeConn& conn,
                                        vorn_client::proto::frame::FrameKind kind,
                                        const Bytes& want) {
    using vorn_client::proto::frame::FrameKind;
    for (;;) {
        auto got = conn.recv();
        if (!got)
            return ::testing::AssertionFailure() << "nothing written: " << got.error();
        Bytes p = got->payload;
        if (got->kind == FrameKind::C3 && p.size() > 1 && p[1] == 0x0E)
            continue;  // a ping
        if (got->kind != kind)
            return ::testing::AssertionFailure()
                   << "a frame of another kind, opcode " << ::testing::PrintToString(p);
        // The size test comes first because begin() + want.size() would otherwise pass the end.
        // Bytes beyond the expected length must be zero, so unexpected data there still fails.
        // Other kinds are compared whole, trailing zeros included.
        if (kind == FrameKind::C3 || kind == FrameKind::C4) {
            if (p.size() < want.size() ||
                std::any_of(p.begin() + static_cast<std::ptrdiff_t>(want.size()), p.end(),
                            [](std::uint8_t b) { return b != 0; }))
                return ::testing::AssertionFailure() << "body " << ::testing::PrintToString(p);
            p.resize(want.size());
        }
        if (p != want)
            return ::testing::AssertionFailure() << "wrote " << ::testing::PrintToString(p)
                                                 << ", not " << ::testing::PrintToString(want);
        return ::testing::AssertionSuccess();
    }
}

}  // namespace social_session_test
