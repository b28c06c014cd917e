/*
 * Bytes made by the server codec go into the client's Decoder in pieces of various sizes, and the
 * frames or errors that come out are compared with the expected ones. next() takes a span by
 * reference, moves its start past what it has read, and returns one result, or nothing when it
 * needs more input. The decoder itself holds a half-read frame between calls, so the tests take a
 * fresh one for a separate stream. After an error such as an unknown lead byte, failed() turns
 * true and a further call reads nothing.
 */
#include "codec_fixture.hpp"

#include <gtest/gtest.h>

using namespace vorn_client::proto::frame;
using namespace codec_test;

namespace {

// A server stream of every kind, with the frames the client must read from it.
struct Stream {
    Bytes bytes;
    std::vector<Frame> frames;
};

// Wire bytes and expected frames grow together through add, so their order cannot drift apart. The
// frames take 3, 42, 303, 35 and 553 bytes, 936 in total, since a C3 or C4 body spends 11 bytes on
// each 8 of payload.
Stream mixed_stream(const testkit::ServerCodec& server, std::mt19937& rng) {
    Stream s;
    auto add = [&](FrameKind kind, Bytes wire, Bytes payload) {
        s.bytes.insert(s.bytes.end(), wire.begin(), wire.end());
        s.frames.push_back(Frame{kind, std::move(payload)});
    };
    const Bytes one = {0x0F};
    add(FrameKind::C1, testkit::ServerCodec::frame_c1(one).value(), one);
    const Bytes c1 = random_bytes(rng, 40);
    add(FrameKind::C1, testkit::ServerCodec::frame_c1(c1).value(), c1);
    const Bytes c2 = random_bytes(rng, 300);
    add(FrameKind::C2, testkit::ServerCodec::frame_c2(c2).value(), c2);
    Bytes c3 = random_bytes(rng, 21);
    Bytes w3 = server.encode_c3(c3).value();
    // Padded only after encoding: the client cannot tell padding from payload, so 21 bytes sent
    // come back as 24 with three zeros at the end. The 400 bytes of the C4 frame fill 50 blocks
    // exactly and need none.
    c3.resize(24, 0);
    add(FrameKind::C3, w3, c3);
    Bytes c4 = random_bytes(rng, 400);
    add(FrameKind::C4, server.encode_c4(c4).value(), c4);
    return s;
}

// Feeds the chunks in order, collecting every result.
std::vector<Decoder::Result> feed(Decoder& d,
                                  std::initializer_list<std::span<const std::uint8_t>> chunks) {
    std::vector<Decoder::Result> out;
    for (auto chunk : chunks) {
        // One chunk may complete several frames, so next() is called until it has nothing more to
        // give.
        while (auto item = d.next(chunk))
            out.push_back(std::move(*item));
        // Bytes of an unfinished frame must also be taken out of the chunk, because the caller
        // does not offer them again; only a failed decoder may leave some unread.
        EXPECT_TRUE(chunk.empty() || d.failed());
    }
    return out;
}

std::vector<Decoder::Result> frames_of(const std::vector<Frame>& frames) {
    return {frames.begin(), frames.end()};
}

}  // namespace

TEST(Decoder, InputSplitAtEveryByte) {
    Peers p;
    std::mt19937 rng(1);
    const Stream s = mixed_stream(p.server, rng);
    const std::span<const std::uint8_t> all(s.bytes);
    {
        Decoder d(p.client);
        EXPECT_EQ(feed(d, {all}), frames_of(s.frames));
    }
    // Both ends are included, so an empty first or second chunk must change nothing.
    for (std::size_t cut = 0; cut <= s.bytes.size(); ++cut) {
        Decoder d(p.client);
        ASSERT_EQ(feed(d, {all.first(cut), all.subspan(cut)}), frames_of(s.frames))
            << "cut " << cut;
        EXPECT_FALSE(d.mid_frame());
    }
    Decoder d(p.client);
    std::vector<Decoder::Result> got;
    // The same decoder serves the whole loop here, so headers, length fields and cipher blocks are
    // all put together from single bytes.
    for (std::size_t i = 0; i < s.bytes.size(); ++i) {
        auto r = feed(d, {all.subspan(i, 1)});
        got.insert(got.end(), r.begin(), r.end());
    }
    EXPECT_EQ(got, frames_of(s.frames));
}

TEST(Decoder, EndOfInputInsideAFrame) {
    Peers p;
    const Bytes frame = p.server.encode_c4(Bytes(30, 5)).value();
    // Thirty payload bytes fill four blocks, so the frame has 3 + 44 = 47 bytes. Cuts 1 to 46 end
    // inside it; cut 0 and cut 47 end between frames. finish() returns an error either way, and
    // only its code tells a clean end from a broken one.
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        Decoder d(p.client);
        std::span<const std::uint8_t> in(frame.data(), cut);
        const auto item = d.next(in);
        EXPECT_EQ(item.has_value(), cut == frame.size());
        const bool inside = cut > 0 && cut < frame.size();
        EXPECT_EQ(d.mid_frame(), inside);
        EXPECT_EQ(
            d.finish(),
            FrameError(Io{make_error_code(inside ? StreamEnd::EndedMidFrame : StreamEnd::Ended)}));
    }
}

TEST(Decoder, UnknownLeadStopsTheStream) {
    Peers p;
    Decoder d(p.client);
    const Bytes bytes = {0xC5, 0xC1, 0x03, 0x01};
    std::span<const std::uint8_t> in(bytes);
    EXPECT_EQ(d.next(in).value(), Decoder::Result(std::unexpected(UnknownLead{0xC5})));
    EXPECT_EQ(in.size(), 3u);  // nothing more read for it
    EXPECT_TRUE(d.failed());
    // The bytes left would start a C1 frame of length 3, but the decoder does not search for a new
    // start after a bad lead.
    EXPECT_FALSE(d.next(in).has_value());
    EXPECT_EQ(in.size(), 3u);
}

TEST(Decoder, LengthsNoGreaterThanTheHeader) {
    Peers p;
    struct Case {
        Bytes bytes;
        FrameKind kind;
        std::size_t length;
    };
    // The length counts the header too, two bytes for C1 and C3 and three for C2 and C4, whose
    // length is high byte first. A length equal to the header leaves no room for an opcode and is
    // refused like a smaller one.
    const Case cases[] = {
        {{0xC1, 0x00}, FrameKind::C1, 0},       {{0xC1, 0x01}, FrameKind::C1, 1},
        {{0xC1, 0x02}, FrameKind::C1, 2},       {{0xC3, 0x00}, FrameKind::C3, 0},
        {{0xC3, 0x01}, FrameKind::C3, 1},       {{0xC3, 0x02}, FrameKind::C3, 2},
        {{0xC2, 0x00, 0x00}, FrameKind::C2, 0}, {{0xC2, 0x00, 0x01}, FrameKind::C2, 1},
        {{0xC2, 0x00, 0x02}, FrameKind::C2, 2}, {{0xC2, 0x00, 0x03}, FrameKind::C2, 3},
        {{0xC4, 0x00, 0x00}, FrameKind::C4, 0}, {{0xC4, 0x00, 0x01}, FrameKind::C4, 1},
        {{0xC4, 0x00, 0x02}, FrameKind::C4, 2}, {{0xC4, 0x00, 0x03}, FrameKind::C4, 3},
    };
    for (const auto& c : cases) {
        Decoder d(p.client);
        Bytes bytes = c.bytes;
        bytes.push_back(0x77);  // a following byte stays unread
        std::span<const std::uint8_t> in(bytes);
        auto item = d.next(in);
        ASSERT_TRUE(item);
        EXPECT_EQ(*item, Decoder::Result(std::unexpected(BadSize{c.kind, c.length})));
        EXPECT_EQ(in.size(), 1u);
    }
    // The smallest good frames: the opcode alone.
    Decoder d(p.client);
    const Bytes ok = {0xC1, 0x03, 0x42, 0xC2, 0x00, 0x04, 0x43};
    std::span<const std::uint8_t> in(ok);
    EXPECT_EQ(d.next(in).value().value(), (Frame{FrameKind::C1, {0x42}}));
    EXPECT_EQ(d.next(in).value().value(), (Frame{FrameKind::C2, {0x43}}));
}

TEST(Decoder, BadCipherBodies) {
    Peers p;
    // A body that does not end on a whole block.
    {
        Bytes frame = p.server.encode_c3(Bytes(8, 1)).value();
        frame.insert(frame.end(), {9, 9, 9});
        // The length byte must cover the added bytes, or they would be read as the start of
        // another frame. The size is now 2 + 11 + 3 = 16, so the body is one whole block and 3
        // bytes over, the "actual: 3" in the error.
        frame[1] = static_cast<std::uint8_t>(frame.size());
        Decoder d(p.client);
        std::span<const std::uint8_t> in(frame);
        auto item = d.next(in);
        ASSERT_TRUE(item && !*item);
        EXPECT_EQ(describe(item->error()),
                  "decrypt failed: InvalidLength { expected: 11, actual: 3 }");
        EXPECT_TRUE(d.failed());
    }
    // A changed check byte, split so the body is buffered.
    {
        Bytes frame = p.server.encode_c4(Bytes(16, 2)).value();
        // Sixteen bytes make two blocks of 11, so offset 21 of the body is the last byte of the
        // second block. One flipped bit there fails the whole frame: the good first block is not
        // handed out.
        frame[3 + 21] ^= 0x80;
        Decoder d(p.client);
        auto got = feed(d, {std::span(frame).first(10), std::span(frame).subspan(10)});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(
            got[0],
            Decoder::Result(std::unexpected(Decrypt{
                "DecryptionFailed { message: \"Validation failed during C3 decryption\" }"})));
    }
}

TEST(Decoder, LargestFrames) {
    Peers p;
    std::mt19937 rng(8);
    const Bytes c2 = random_bytes(rng, 65532);
    // The C2 frame is 65535 bytes, the most a 16-bit length can say. For C4 the limit falls on a
    // block: 5957 blocks give 65530 bytes, and one more would give 65541.
    const Bytes c4 = random_bytes(rng, 5957 * 8);
    Bytes stream = testkit::ServerCodec::frame_c2(c2).value();
    const Bytes w4 = p.server.encode_c4(c4).value();
    ASSERT_EQ(w4.size(), 3u + 5957u * 11u);
    stream.insert(stream.end(), w4.begin(), w4.end());
    Decoder d(p.client);
    const std::span<const std::uint8_t> all(stream);
    std::vector<Decoder::Result> got;
    // The first frame ends at byte 65535, inside the chunk that starts at 65000, so that chunk
    // must finish one frame and begin the next.
    for (std::size_t i = 0; i < all.size(); i += 1000) {
        auto r = feed(d, {all.subspan(i, std::min<std::size_t>(1000, all.size() - i))});
        got.insert(got.end(), r.begin(), r.end());
    }
    EXPECT_EQ(got, frames_of({Frame{FrameKind::C2, c2}, Frame{FrameKind::C4, c4}}));
}
