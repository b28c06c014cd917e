// The frame decoder on hostile bytes: any input, split anywhere, gives frames or one error and
// never reads past its input. The first byte picks where the input is split.
#include "fuzz.hpp"

#include <testkit/keys.hpp>
#include <testkit/server_codec.hpp>
#include <vorn_client/proto/frame.hpp>

#include <cstdlib>

using namespace vorn_client::proto::frame;

namespace {
std::shared_ptr<const DecVorn> keys() {
    static auto k = std::make_shared<const DecVorn>(vorn_client::vorndec::keys::default_tables());
    return k;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t chunk = 1 + data[0] % 37;
    Decoder whole(keys()), split(keys());
    std::span<const std::uint8_t> all(data + 1, size - 1);
    std::vector<Decoder::Result> a, b;
    while (auto r = whole.next(all)) a.push_back(std::move(*r));
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    while (!rest.empty()) {
        auto piece = rest.first(std::min(chunk, rest.size()));
        rest = rest.subspan(piece.size());
        while (auto r = split.next(piece)) b.push_back(std::move(*r));
        if (split.failed()) break;
    }
    // Splitting the input must not change what is decoded.
    if (a != b) std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    auto codec = testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables());
    std::vector<std::uint8_t> stream{7};
    auto add = [&](std::expected<std::vector<std::uint8_t>, FrameError> f) {
        if (f) stream.insert(stream.end(), f->begin(), f->end());
    };
    using B = std::vector<std::uint8_t>;
    add(testkit::ServerCodec::frame_c1(B{0xF1, 0x00, 0x01, 0x12, 0x34}));
    add(testkit::ServerCodec::frame_c2(B{0xF3, 0x00, 0x02}));
    add(codec->encode_c3(B{0x00, 0xF1, 0x01, 0x01}));
    add(codec->encode_c4(B{0x00, 0xF3, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    return {stream, {3, 0xC1, 0x03, 0xF4}, {5, 0xC5}};
}
