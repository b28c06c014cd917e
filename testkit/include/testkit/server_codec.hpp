#pragma once
// The server's side of the frame codec, for fake game servers and codec tests: it reads what
// the client writes (deciphering with the counterpart of the client's outbound set and undoing
// the chaining steps) and writes what the client reads (C1/C2 in the clear, C3/C4 enciphered
// for the client's inbound set, without chaining).

#include <testkit/keys.hpp>

#include <vorn_client/proto/frame.hpp>

#include <memory>
#include <optional>
#include <span>

namespace testkit {

namespace frame = vorn_client::proto::frame;
using frame::Bytes;

class ServerCodec {
public:
    // `client` are the client's tables; the two sets are the server's counterparts.
    ServerCodec(const KeyTables& client, const KeySet& server_inbound,
                const KeySet& server_outbound);
    explicit ServerCodec(const GeneratedKeys& keys);
    // Derives the counterparts of the client's sets; nothing when they do not exist.
    static std::optional<ServerCodec> for_client(const KeyTables& client);

    // The next complete client frame, chaining undone. C1: the payload as the client gave it to
    // `encode_c1`. C3 and C4: the deciphered body (serial byte 0x00, opcode, data, zero
    // padding). Same contract as `frame::Decoder::next`.
    std::optional<frame::Decoder::Result> next(std::span<const std::uint8_t>& input);
    frame::FrameError finish() const { return decoder_.finish(); }

    // Reads every whole frame of `bytes`; stops at the first error.
    std::vector<frame::Decoder::Result> read_all(std::span<const std::uint8_t> bytes);

    // Server frames. C1/C2 take the payload, opcode first; C3/C4 take the whole plain body
    // (serial byte first), which is zero-padded to whole blocks. `TooLong` when the kind
    // cannot carry it.
    static std::expected<Bytes, frame::FrameError> frame_c1(std::span<const std::uint8_t> payload);
    static std::expected<Bytes, frame::FrameError> frame_c2(std::span<const std::uint8_t> payload);
    std::expected<Bytes, frame::FrameError> encode_c3(std::span<const std::uint8_t> body) const;
    std::expected<Bytes, frame::FrameError> encode_c4(std::span<const std::uint8_t> body) const;

    // The server's own key object (inbound: deciphers client frames).
    const vorn_client::vorndec::keys::DecVorn& keys() const { return *keys_; }

private:
    std::expected<Bytes, frame::FrameError> encipher(frame::FrameKind kind,
                                                     std::span<const std::uint8_t> body) const;

    std::shared_ptr<const vorn_client::vorndec::keys::DecVorn> keys_;
    frame::Decoder decoder_;
};

// Undoes the client's chaining step in place. `data` is a C1 payload (opcode first) or a
// deciphered C3/C4 body.
void unchain(frame::FrameKind kind, std::span<std::uint8_t> data,
             const std::array<std::uint8_t, 32>& table);

}  // namespace testkit
