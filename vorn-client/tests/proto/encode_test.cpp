/*
 * The client's encoders are checked against exact bytes and size limits, then against the server
 * codec, which must read back what was sent. An encoder takes a payload that starts at the opcode,
 * adds the header, and returns the frame or an error. C1 bodies are chained byte by byte with a
 * key table, while C3 and C4 bodies are enciphered in blocks, 8 bytes becoming 11. What the server
 * reads from those two is therefore zero-padded to a multiple of 8, and a C4 payload also gains a
 * zero byte in front.
 */
#include "codec_fixture.hpp"

#include <vorn_client/client/hex.hpp>
#include <vorn_client/debug.hpp>

#include <gtest/gtest.h>

using namespace vorn_client::proto::frame;
using namespace codec_test;
using vorn_client::client::session::hex;

TEST(Hex, UpperCaseSpaced) {
    EXPECT_EQ(hex(Bytes{0xC1, 0x04, 0xF3, 0x00}), "C1 04 F3 00");
    EXPECT_EQ(hex(Bytes{}), "");
    EXPECT_EQ(hex(Bytes{0x0A}), "0A");
}

TEST(FrameTexts, KindsAndErrors) {
    EXPECT_EQ(fmt::format("{}", FrameKind::C3), "C3");
    EXPECT_EQ(vorn_client::debug::form(FrameKind::C4), "C4");
    // These texts are compared letter by letter, so a change of wording in describe() must be made
    // here too. The connection reset text comes from the platform's own error messages.
    const std::pair<FrameError, const char*> cases[] = {
        {Io{std::make_error_code(std::errc::connection_reset)}, "io: Connection reset by peer"},
        {Io{make_error_code(StreamEnd::EndedMidFrame)}, "io: end of stream in mid-frame"},
        {UnknownLead{0xC5}, "unknown frame lead byte 0xC5"},
        {UnknownLead{0x0A}, "unknown frame lead byte 0x0A"},
        {BadSize{FrameKind::C2, 3}, "C2 frame with bad size 3"},
        {Decrypt{"InvalidLength { expected: 11, actual: 3 }"},
         "decrypt failed: InvalidLength { expected: 11, actual: 3 }"},
        {Encrypt{"InvalidKey { message: \"x\" }"}, "encrypt failed: InvalidKey { message: \"x\" }"},
        {TooLong{FrameKind::C1, 256}, "C1 frame too long: 256 bytes"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(describe(error), text);
}

TEST(EncodeC1, SizesAndChaining) {
    Peers p;
    // The table is indexed by position in the frame, not in the payload: the byte after the opcode
    // is at frame offset 3 and uses t[3].
    const auto& t = p.generated.client.chain;
    EXPECT_EQ(encode_c1(*p.client, Bytes(253, 7)).value().size(), 255u);
    EXPECT_EQ(encode_c1(*p.client, Bytes(254, 7)).error(), FrameError(TooLong{FrameKind::C1, 256}));
    // An empty payload is refused with the same error type as one too long; here the size given is
    // that of the bare header, whereas C3 and C4 report 0.
    EXPECT_EQ(encode_c1(*p.client, Bytes{}).error(), FrameError(TooLong{FrameKind::C1, 2}));
    EXPECT_EQ(describe(encode_c1(*p.client, Bytes(254, 7)).error()),
              "C1 frame too long: 256 bytes");

    // One byte goes out unchanged; with two, only the byte after the opcode changes.
    EXPECT_EQ(encode_c1(*p.client, Bytes{0x0E}).value(), (Bytes{0xC1, 0x03, 0x0E}));
    EXPECT_EQ(encode_c1(*p.client, Bytes{0xD7, 0x22}).value(),
              (Bytes{0xC1, 0x04, 0xD7, static_cast<std::uint8_t>(0x22 ^ 0xD7 ^ t[3])}));
    // Each later byte chains on the byte before it as already changed.
    const Bytes f = encode_c1(*p.client, Bytes{1, 2, 3, 4}).value();
    // Offset 4 holds the payload's third byte, 3, mixed with f[3] as sent and not with the plain
    // 2. The reader must therefore keep the received byte to undo the next one.
    EXPECT_EQ(f[4], 3 ^ f[3] ^ t[4]);
    EXPECT_EQ(f[5], 4 ^ f[4] ^ t[5]);
}

TEST(EncodeC3, SizesAndPadding) {
    Peers p;
    // The limit follows from whole blocks: 184 bytes are 23 blocks, 253 + 2 = 255. One byte more
    // needs a 24th block, giving 264 + 2 = 266, which a one-byte length cannot hold.
    EXPECT_EQ(encode_c3(*p.client, Bytes(184, 1)).value().size(), 255u);
    EXPECT_EQ(encode_c3(*p.client, Bytes(185, 1)).error(), FrameError(TooLong{FrameKind::C3, 266}));
    EXPECT_EQ(encode_c3(*p.client, Bytes{}).error(), FrameError(TooLong{FrameKind::C3, 0}));

    // A 12-byte payload is enciphered as 16 bytes and comes back as 16, padding kept.
    const Bytes payload = {0x00, 0xF3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes frame = encode_c3(*p.client, payload).value();
    EXPECT_EQ(frame.size(), 2u + 22u);
    EXPECT_EQ(frame[0], 0xC3);
    EXPECT_EQ(frame[1], frame.size());
    auto got = p.server.read_all(frame);
    ASSERT_EQ(got.size(), 1u);
    Bytes padded = payload;
    padded.resize(16, 0);
    EXPECT_EQ(got[0].value(), (Frame{FrameKind::C3, padded}));
}

TEST(EncodeC4, LengthFieldAndLimits) {
    Peers p;
    std::mt19937 rng(4);
    for (std::size_t n : {1u, 7u, 8u, 200u, 5000u, 47655u}) {
        const Bytes frame = encode_c4(*p.client, random_bytes(rng, n)).value();
        ASSERT_EQ(frame[0], 0xC4);
        EXPECT_EQ((frame[1] << 8 | frame[2]), static_cast<int>(frame.size()));
        EXPECT_EQ((frame.size() - 3) % 11, 0u);
        // The extra 1 is the zero byte put in front before rounding up. So 7 bytes still fit one
        // block (11), while 8 bytes already need two (22).
        EXPECT_EQ(frame.size() - 3, (n + 1 + 7) / 8 * 11);
    }
    // 47655 + 1 bytes fill 5957 blocks exactly, a frame of 65530. One byte more starts another
    // block and gives 65541, past the 16-bit length.
    EXPECT_EQ(encode_c4(*p.client, Bytes(47656, 0)).error(),
              FrameError(TooLong{FrameKind::C4, 65541}));
    EXPECT_EQ(encode_c4(*p.client, Bytes{}).error(), FrameError(TooLong{FrameKind::C4, 0}));
}

TEST(Encoders, RoundTripThroughTheServerSide) {
    std::mt19937 rng(21);
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Peers p(seed);
        for (int round = 0; round < 30; ++round) {
            // The ranges stop at the largest payload C1 and C3 accept, and well below the C4
            // limit, so value() does not throw for size.
            const std::size_t n1 = 1 + rng() % 253, n3 = 1 + rng() % 184, n4 = 1 + rng() % 3000;
            const Bytes c1 = random_bytes(rng, n1), c3 = random_bytes(rng, n3),
                        c4 = random_bytes(rng, n4);
            Bytes stream = encode_c1(*p.client, c1).value();
            for (const Bytes& f :
                 {encode_c3(*p.client, c3).value(), encode_c4(*p.client, c4).value()}) {
                stream.insert(stream.end(), f.begin(), f.end());
            }
            auto got = p.server.read_all(stream);
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[0].value(), (Frame{FrameKind::C1, c1}));
            Bytes b3 = c3;
            b3.resize((n3 + 7) / 8 * 8, 0);
            EXPECT_EQ(got[1].value(), (Frame{FrameKind::C3, b3}));
            // The server hands over the leading zero as part of the payload, so it counts towards
            // the padding: 8 bytes sent come back as 16.
            Bytes b4 = {0x00};
            b4.insert(b4.end(), c4.begin(), c4.end());
            b4.resize((n4 + 1 + 7) / 8 * 8, 0);
            EXPECT_EQ(got[2].value(), (Frame{FrameKind::C4, b4}));
        }
    }
}

TEST(Encoders, DefaultTablesTalkToTheirCounterparts) {
    auto keys = std::make_shared<const DecVorn>(vorn_client::vorndec::keys::default_tables());
    // The server side is derived from the client's own tables, which can fail, hence the check
    // before use. Both directions are then tried, since each has its own encode and decode step.
    auto server = testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables());
    ASSERT_TRUE(server);
    const Bytes payload = {0x00, 0xF1, 0x02, 0x00};
    auto got = server->read_all(encode_c3(*keys, payload).value());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value().payload, (Bytes{0x00, 0xF1, 0x02, 0x00, 0, 0, 0, 0}));

    Decoder decoder(keys);
    const Bytes frame = server->encode_c3(Bytes{0x00, 0xF4, 0x06}).value();
    std::span<const std::uint8_t> in(frame);
    EXPECT_EQ(decoder.next(in).value().value(),
              (Frame{FrameKind::C3, {0x00, 0xF4, 0x06, 0, 0, 0, 0, 0}}));
}
