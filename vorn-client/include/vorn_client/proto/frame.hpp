#pragma once
// Wire frames: the four frame kinds, the decoded frame, the frame error, the encoders of the
// outbound kinds and the incremental decoder of an inbound byte stream.
//
// Layouts (lengths count the whole frame; u16 lengths are big-endian):
//   C1: C1 len8  opcode data...            C3: C3 len8  cipher blocks...
//   C2: C2 len16 opcode data...            C4: C4 len16 cipher blocks...

#include <vorn_client/vorndec/keys.hpp>

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace vorn_client::proto::frame {

enum class FrameKind : std::uint8_t { C1, C2, C3, C4 };

// "C1" .. "C4"; also the kind's debug form.
std::string_view describe(FrameKind kind);
inline std::string_view debug_name(FrameKind kind) {
    return describe(kind);
}

// The lead byte of a kind, and its header size (lead byte plus length field).
std::uint8_t lead_byte(FrameKind kind);
std::size_t header_size(FrameKind kind);

// One received frame. C1/C2: the bytes after the header (opcode first). C3/C4: the whole
// deciphered body (serial byte, opcode, data, the sender's zero padding).
struct Frame {
    FrameKind kind = FrameKind::C1;
    std::vector<std::uint8_t> payload;
    bool operator==(const Frame&) const = default;
};

// The failures of reading or writing one frame, in this order.
struct Io {
    std::error_code error;
    bool operator==(const Io&) const = default;
};
struct UnknownLead {
    std::uint8_t lead = 0;
    bool operator==(const UnknownLead&) const = default;
};
struct BadSize {
    FrameKind kind = FrameKind::C1;
    std::size_t length = 0;
    bool operator==(const BadSize&) const = default;
};
// The text is the cipher error's debug form.
struct Decrypt {
    std::string text;
    bool operator==(const Decrypt&) const = default;
};
struct Encrypt {
    std::string text;
    bool operator==(const Encrypt&) const = default;
};
struct TooLong {
    FrameKind kind = FrameKind::C1;
    std::size_t length = 0;
    bool operator==(const TooLong&) const = default;
};
using FrameError = std::variant<Io, UnknownLead, BadSize, Decrypt, Encrypt, TooLong>;

// The display text: "io: {}", "unknown frame lead byte 0x{:02X}", "{} frame with bad size {}",
// "decrypt failed: {}", "encrypt failed: {}", "{} frame too long: {} bytes".
std::string describe(const FrameError& error);

// How an input stream ended, as carried by `Io`.
enum class StreamEnd { Ended = 1, EndedMidFrame = 2 };
const std::error_category& stream_category();
std::error_code make_error_code(StreamEnd e);

using Bytes = std::vector<std::uint8_t>;
using vorndec::keys::DecVorn;

// The C1 frame of a payload (opcode first, 1 to 253 bytes) with the chaining step applied:
// from the fourth byte on, every byte is XORed with the already changed byte before it and
// with the chaining table at its frame position. `TooLong` (C1, n + 2) for other sizes.
std::expected<Bytes, FrameError> encode_c1(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload);

// The C3 frame of a payload that begins with its serial byte and opcode: zero-padded to a
// multiple of 8, chained, enciphered with the outbound key set. At most 184 bytes fit.
std::expected<Bytes, FrameError> encode_c3(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload);

// The C4 frame of a payload that begins with its opcode; the serial byte 0x00 is added here.
std::expected<Bytes, FrameError> encode_c4(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload);

// Splits a byte stream into frames. Input may arrive split at any byte: `next` takes what it
// needs from the front of `input` and gives a result once a frame (or an error) is complete,
// or nothing when the input ran out first. Enciphered bodies are deciphered with the inbound
// key set. The first error is the last result: afterwards `next` takes no more input.
//
// It never reads past its input, and never holds more than the body a frame's length declares
// (at most 65532 bytes).
class Decoder {
public:
    using Result = std::expected<Frame, FrameError>;

    explicit Decoder(std::shared_ptr<const DecVorn> keys);

    std::optional<Result> next(std::span<const std::uint8_t>& input);

    // Inside a frame: its lead byte has been read but not yet its whole body.
    bool mid_frame() const { return state_ != State::Lead && state_ != State::Failed; }
    bool failed() const { return state_ == State::Failed; }

    // The error to report when the input has ended: `Io` with "end of stream" between frames
    // and "end of stream in mid-frame" inside one.
    FrameError finish() const;

private:
    enum class State { Lead, Length, Body, Failed };

    Result fail(FrameError error);
    Result complete(std::span<const std::uint8_t> body);

    std::shared_ptr<const DecVorn> keys_;
    State state_ = State::Lead;
    FrameKind kind_ = FrameKind::C1;
    std::size_t length_bytes_ = 0;  // length-field bytes read so far
    std::size_t length_ = 0;
    std::size_t filled_ = 0;  // body bytes read so far
    Bytes body_;
};

}  // namespace vorn_client::proto::frame

template <>
struct std::is_error_code_enum<vorn_client::proto::frame::StreamEnd> : std::true_type {};

template <>
struct fmt::formatter<vorn_client::proto::frame::FrameKind> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(vorn_client::proto::frame::FrameKind kind, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(describe(kind), ctx);
    }
};
