// Fuzz target: the inbound message decoder on hostile payloads, alone and behind the frame
// decoder. The first byte picks the road: below 0x80 its low two bits are the frame kind and
// the rest is one payload; from 0x80 on the rest is a byte stream whose frames are decoded and
// each parsed. Payloads sit in buffers of their exact size, so any read past the end faults.

#include "fuzz.hpp"

#include <testkit/keys.hpp>
#include <testkit/server_codec.hpp>
#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/parse.hpp>

#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

using namespace vorn_client::proto;
using frame::FrameKind;

namespace {

// Builds the default key tables on the first call and keeps them for the life of the process.
// Later runs share the one immutable object, so an input pays only for its own decoding.
std::shared_ptr<const frame::DecVorn> keys() {
    static auto k =
        std::make_shared<const frame::DecVorn>(vorn_client::vorndec::keys::default_tables());
    return k;
}

// Parses one frame and compares the result with the frame itself. A parsed message of a known type
// is not looked at further: for those the test is that parse reads within the payload and returns.
void check(const frame::Frame& f) {
    msg::Msg m = msg::parse(f);
    // An unknown frame reports the opcode it carries, or 0 when it holds none.
    if (const auto* u = std::get_if<msg::Msg::Unknown>(&m)) {
        // A C3 or C4 payload starts with a serial byte, so its opcode sits at index 1, while C1
        // and C2 have it at index 0. The size test keeps the read in bounds: a C3 payload {0x00,
        // 0x22} gives 0x22, but {0x00} alone has size 1, which is not above 1, and gives 0.
        std::size_t at = f.kind == FrameKind::C3 || f.kind == FrameKind::C4 ? 1 : 0;
        std::uint8_t opcode = f.payload.size() > at ? f.payload[at] : 0;
        if (u->kind != f.kind || u->opcode != opcode)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The size is at least 1 here, so a one-byte input leaves an empty span, and an empty payload
    // reaches the parser too.
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] < 0x80) {
        // The mask drops the other bits, so first bytes 0x01 and 0x05 pick the same kind. The
        // seeds below write the kind by the reverse cast.
        check(frame::Frame{static_cast<FrameKind>(data[0] & 3),
                           std::vector<std::uint8_t>(rest.begin(), rest.end())});
        return 0;
    }
    // A new decoder for each input keeps state from one stream out of the next, so a failing input
    // fails again when run alone.
    frame::Decoder decoder(keys());
    // An empty result ends the loop. A result that holds an error ends it as well, so nothing
    // after a bad frame is parsed, though the frames before it have been checked.
    while (auto r = decoder.next(rest)) {
        if (!*r)
            break;
        // A fresh vector of the exact size, whatever capacity the decoder's had.
        const auto& p = (*r)->payload;
        check(frame::Frame{(*r)->kind, std::vector<std::uint8_t>(p.begin(), p.end())});
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    // One payload per rule head at (about) its least length, the rest filled with 0x01.
    struct Head {
        FrameKind kind;
        std::vector<std::uint8_t> head;
        // Counts the whole payload, head included, but not the leading kind byte of the seed.
        std::size_t size;
    };
    const auto C1 = FrameKind::C1, C2 = FrameKind::C2, C3 = FrameKind::C3, C4 = FrameKind::C4;
    // An opcode appears more than once where a later byte or the kind goes with another length, as
    // 0x93 0x01 does with 27 and 75 bytes. C3 and C4 heads begin with 0x00 in the serial place.
    const std::vector<Head> heads = {
        {C1, {0x00}, 11},
        {C1, {0x0D}, 11},
        {C1, {0x0D, 0x0A, 0x01}, 13},
        {C1, {0x0E}, 5},
        {C1, {0x14, 0x02}, 6},
        {C1, {0x17}, 3},
        {C1, {0x18}, 7},
        {C1, {0x1B}, 4},
        {C1, {0x25}, 10},
        {C1, {0x26, 0xFF}, 4},
        {C1, {0x27, 0xFE}, 4},
        {C1, {0x29}, 4},
        {C1, {0x2A}, 3},
        {C1, {0x32, 0xFF}, 2},
        {C1, {0x32}, 9},
        {C1, {0x33, 0x01}, 6},
        {C1, {0x34}, 6},
        {C1, {0x37, 0x01}, 14},
        {C1, {0x37, 0x00}, 12},
        {C1, {0x39}, 9},
        {C1, {0x3A, 0x01}, 2},
        {C1, {0x3B}, 6},
        {C1, {0x41}, 2},
        {C1, {0x42, 0x00, 0x02}, 51},
        {C1, {0x43}, 1},
        {C1, {0x44, 0x02}, 6},
        {C1, {0x46, 0x00, 0x08, 0x01, 0x02}, 13},
        {C1, {0x46, 0x01, 0x08, 0x01, 0x02}, 9},
        {C1, {0x48}, 4},
        {C1, {0x51}, 2},
        {C1, {0x5D}, 3},
        {C1, {0x66}, 55},
        {C1, {0x81, 0x01}, 10},
        {C1, {0x86, 0x01}, 9},
        {C1, {0x91, 0x04}, 5},
        {C1, {0x91}, 3},
        {C1, {0x92, 0x03}, 2},
        {C1, {0x93, 0x01, 0xFF}, 27},
        {C1, {0x93, 0x01, 0xFE}, 27},
        {C1, {0x93, 0x01, 0x03}, 75},
        {C1, {0x9B, 0x00}, 11},
        {C1, {0x9B, 0x05}, 8},
        {C1, {0xA7, 0x00, 0x03}, 5},
        {C1, {0xA8, 0x00}, 7},
        {C1, {0xA9, 0x00}, 11},
        {C1, {0xAF, 0x01}, 3},
        {C1, {0xBA}, 5},
        {C1, {0xC1}, 13},
        {C1, {0xC2}, 11},
        {C1, {0xC3}, 12},
        {C1, {0xC4}, 12},
        {C1, {0xC5}, 6},
        {C1, {0xC6}, 77},
        {C1, {0xC8}, 4},
        {C1, {0xD7}, 6},
        {C1, {0xD9}, 6},
        {C1, {0xF1, 0x00}, 5},
        {C1, {0xF1, 0x01}, 3},
        {C1, {0xF3, 0x00, 0x00, 0x00, 0x01}, 39},
        {C1, {0xF3, 0x01, 0x01}, 17},
        {C1, {0xF3, 0x01, 0x02, 0x01}, 6},
        {C1, {0xF3, 0x05}, 10},
        {C1, {0xF3, 0x06, 0x12}, 6},
        {C1, {0xF3, 0x08}, 5},
        {C1, {0xF3, 0x11, 0x01}, 7},
        {C1, {0xF3, 0x11, 0xFE}, 6},
        {C1, {0xF3, 0x14}, 10},
        {C1, {0xF3, 0x30}, 12},
        {C1, {0xF3, 0x40}, 4},
        {C1, {0xFB, 0x01}, 16},
        {C1, {0xFB, 0x02}, 10},
        {C2, {0xFA, 0x01, 0x01}, 151},
        {C2, {0xFA, 0x01, 0x00}, 9},
        {C2, {0xFA, 0x02}, 20},
        {C2, {0x12, 0x01}, 46},
        {C2, {0x13, 0x01}, 18},
        {C2, {0x1F, 0x01}, 26},
        {C2, {0x20, 0x01}, 13},
        {C2, {0x21, 0x01}, 4},
        {C2, {0x31, 0x00}, 11},
        {C2, {0x31, 0x03}, 11},
        {C2, {0x52, 0x00}, 34},
        {C2, {0x65, 0x01}, 14},
        {C2, {0xC0, 0x00, 0x00}, 15},
        {C2, {0xC7, 0x00, 0x00, 0x05, 0x00}, 30},
        {C3, {0x00, 0xF3, 0x03}, 56},
        {C3, {0x00, 0xF3, 0x04}, 24},
        {C3, {0x00, 0xF1, 0x02, 0x01}, 8},
        {C3, {0x00, 0x1C}, 8},
        {C3, {0x00, 0x16}, 8},
        {C3, {0x00, 0x1E}, 8},
        {C3, {0x00, 0x19}, 8},
        {C3, {0x00, 0x22, 0xFF}, 8},
        {C3, {0x00, 0x22, 0xFE}, 8},
        {C3, {0x00, 0x22, 0x05}, 16},
        {C3, {0x00, 0x24}, 8},
        {C3, {0x00, 0x30, 0x03}, 8},
        {C3, {0x00, 0x30, 0x12}, 8},
        {C3, {0x00, 0x36}, 16},
        {C4, {0x00, 0xF3, 0x10}, 16},
    };
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const auto& h : heads) {
        std::vector<std::uint8_t> s{static_cast<std::uint8_t>(h.kind)};
        s.insert(s.end(), h.head.begin(), h.head.end());
        // The extra 1 is the kind byte. Head {0x0D, 0x0A, 0x01} with size 13 gives 14 bytes: the
        // kind, the three head bytes and ten of 0x01. A size below the head's length would cut the
        // head short, so keep it at least that long.
        s.resize(1 + h.size, 0x01);
        seeds.push_back(std::move(s));
    }

    // A stream of framed messages, the enciphered kinds included.
    auto codec = testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables());
    // The first byte must be 0x80 or above to pick the stream road; the frames follow it directly.
    std::vector<std::uint8_t> stream{0x80};
    // A frame that could not be built is left out, and the stream goes on with the next.
    auto add = [&](std::expected<std::vector<std::uint8_t>, frame::FrameError> f) {
        if (f)
            stream.insert(stream.end(), f->begin(), f->end());
    };
    using B = std::vector<std::uint8_t>;
    add(testkit::ServerCodec::frame_c1(B{0xF1, 0x00, 0x01, 0x12, 0x34}));
    add(testkit::ServerCodec::frame_c1(B{0xD9, 0x00, 0x05, 0x00, 0x0A, 0x39}));
    add(testkit::ServerCodec::frame_c2(
        B{0x13, 0x01, 0x81, 0x23, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x0A, 0x0B, 0, 0, 0, 0}));
    // Without a codec the stream is still a seed, made of the plain frames only. The codec starts
    // from the same default tables that keys() hands to the decoder.
    if (codec) {
        add(codec->encode_c3(B{0x00, 0x22, 0xFE, 0x00, 0x01, 0x86, 0xA0}));
        add(codec->encode_c4(B{0x00, 0xF3, 0x10, 0x01, 0x0C, 5, 0x18, 0x1E, 0, 0, 0x30, 0}));
    }
    seeds.push_back(std::move(stream));
    return seeds;
}
