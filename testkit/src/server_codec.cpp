/*
 * Plays the server's side of the frame protocol, so that a client can be tested against it.
 * Incoming bytes go through the decoder and then have their XOR chain undone; outgoing payloads
 * are framed either plain or enciphered, without chaining. The codec and its decoder share one set
 * of key tables, made from the client's with the two directions replaced.
 */
#include <testkit/server_codec.hpp>

#include <cstring>

namespace testkit {

using frame::FrameKind;
using vorn_client::vorndec::keys::DecVorn;

namespace {

// Starts from the client's tables so that everything but the two key sets, the chain table
// included, stays equal on both sides.
std::shared_ptr<const DecVorn> server_keys(const KeyTables& client, const KeySet& in,
                                           const KeySet& out) {
    KeyTables t = client;
    t.inbound = in;
    t.outbound = out;
    return std::make_shared<const DecVorn>(std::move(t));
}

}  // namespace

// Works in place and leaves the bytes before start as they are. For a C1 payload of three bytes,
// byte 2 is restored with table[4], then byte 1 with table[3], and byte 0 is kept.
void unchain(FrameKind kind, std::span<std::uint8_t> data,
             const std::array<std::uint8_t, 32>& table) {
    // Chained byte i was XORed with chained byte i - 1 and T[(i + offset) % 32]; walking
    // backwards keeps byte i - 1 chained while byte i is restored.
    std::size_t start = 2, offset = 1;
    switch (kind) {
        case FrameKind::C1:
            start = 1, offset = 2;
            break;
        case FrameKind::C2:
            return;
        case FrameKind::C3:
            start = 2, offset = 1;
            break;
        case FrameKind::C4:
            start = 2, offset = 2;
            break;
    }
    // The test sees i before it is lowered, so the last byte handled is start, and a payload no
    // longer than start skips the loop.
    for (std::size_t i = data.size(); i-- > start;) {
        data[i] = static_cast<std::uint8_t>(data[i] ^ data[i - 1] ^ table[(i + offset) % 32]);
    }
}

// decoder_ is built from keys_, so keys_ must stay declared before it in the class.
ServerCodec::ServerCodec(const KeyTables& client, const KeySet& server_inbound,
                         const KeySet& server_outbound)
    : keys_(server_keys(client, server_inbound, server_outbound)), decoder_(keys_) {}

ServerCodec::ServerCodec(const GeneratedKeys& keys)
    : ServerCodec(keys.client, keys.server_inbound, keys.server_outbound) {}

// The directions cross: what the client sends is what the server reads. If either key set has no
// counterpart, no codec is made.
std::optional<ServerCodec> ServerCodec::for_client(const KeyTables& client) {
    auto in = counterpart(client.outbound);
    auto out = counterpart(client.inbound);
    if (!in || !out)
        return std::nullopt;
    return ServerCodec(client, *in, *out);
}

std::optional<frame::Decoder::Result> ServerCodec::next(std::span<const std::uint8_t>& input) {
    auto item = decoder_.next(input);
    // The outer test is for a frame being there, the inner for it having decoded; errors are
    // passed on untouched.
    if (item && *item)
        unchain(item->value().kind, item->value().payload, keys_->chain());
    return item;
}

// Stops at the first error, which is kept as the last entry, or when next yields nothing.
std::vector<frame::Decoder::Result> ServerCodec::read_all(std::span<const std::uint8_t> bytes) {
    std::vector<frame::Decoder::Result> out;
    while (auto item = next(bytes)) {
        out.push_back(std::move(*item));
        if (!out.back())
            break;
    }
    return out;
}

namespace {
std::expected<Bytes, frame::FrameError> plain_frame(FrameKind kind,
                                                    std::span<const std::uint8_t> payload) {
    const std::size_t hs = frame::header_size(kind);
    // The limit counts the whole frame, so a C1 frame with a two-byte header carries 1 to 253
    // payload bytes. An empty payload is refused with the same error.
    const std::size_t max = kind == FrameKind::C1 ? 0xFF : 0xFFFF;
    if (payload.empty() || payload.size() > max - hs) {
        return std::unexpected(frame::TooLong{kind, payload.size() + hs});
    }
    Bytes f(payload.size() + hs);
    f[0] = frame::lead_byte(kind);
    if (hs == 2) {
        f[1] = static_cast<std::uint8_t>(f.size());
    } else {
        // The length is stored high byte first: 300 becomes 0x01, 0x2C.
        f[1] = static_cast<std::uint8_t>(f.size() >> 8);
        f[2] = static_cast<std::uint8_t>(f.size());
    }
    std::memcpy(f.data() + hs, payload.data(), payload.size());
    return f;
}
}  // namespace

std::expected<Bytes, frame::FrameError> ServerCodec::frame_c1(std::span<const std::uint8_t> p) {
    return plain_frame(FrameKind::C1, p);
}

std::expected<Bytes, frame::FrameError> ServerCodec::frame_c2(std::span<const std::uint8_t> p) {
    return plain_frame(FrameKind::C2, p);
}

std::expected<Bytes, frame::FrameError> ServerCodec::encipher(
    FrameKind kind, std::span<const std::uint8_t> body) const {
    const std::size_t hs = frame::header_size(kind);
    const std::size_t max = kind == FrameKind::C3 ? 0xFF : 0xFFFF;
    // Eight plain bytes become eleven enciphered ones. A body of 10 is padded with zeros to 16 and
    // takes 22 bytes; its true length is not stored in the frame.
    const std::size_t padded = (body.size() + 7) / 8 * 8;
    const std::size_t c = padded / 8 * 11;
    if (body.empty() || c > max - hs)
        return std::unexpected(frame::TooLong{kind, c + hs});
    Bytes plain(padded, 0);
    std::memcpy(plain.data(), body.data(), body.size());
    Bytes f(c + hs);
    f[0] = frame::lead_byte(kind);
    if (hs == 2) {
        f[1] = static_cast<std::uint8_t>(f.size());
    } else {
        f[1] = static_cast<std::uint8_t>(f.size() >> 8);
        f[2] = static_cast<std::uint8_t>(f.size());
    }
    // Only the part after the header is enciphered, so the reader can find the frame's kind and
    // length first.
    auto r = keys_->encrypt_into(plain, std::span(f).subspan(hs), keys_->outbound());
    if (!r)
        return std::unexpected(frame::Encrypt{vorn_client::vorndec::debug_form(r.error())});
    return f;
}

std::expected<Bytes, frame::FrameError> ServerCodec::encode_c3(
    std::span<const std::uint8_t> body) const {
    return encipher(FrameKind::C3, body);
}

std::expected<Bytes, frame::FrameError> ServerCodec::encode_c4(
    std::span<const std::uint8_t> body) const {
    return encipher(FrameKind::C4, body);
}

}  // namespace testkit
