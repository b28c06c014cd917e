/*
 * Builds outbound C1, C3 and C4 frames from payloads and cuts an inbound byte stream back into
 * frames. The encoders check the size, write the header and then chain-XOR the body; C3 and C4
 * also encrypt it block by block. Decoder is a state machine that moves from lead byte to length
 * to body and keeps its place between calls, so input may arrive in pieces of any size. Its first
 * error is final: after that it yields no more frames.
 */
#include <vorn_client/proto/frame.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vorn_client::proto::frame {

namespace {

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// Compares before adding, because a + b could wrap to a small number and pass a later size check.
std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a > kMax - b ? kMax : a + b;
}

// The cipher size of a body of `n` plain bytes once padded to whole blocks, saturating.
std::size_t cipher_size(std::size_t n) {
    // Rounds up without computing n + 7, which could wrap. Nine plain bytes need 2 blocks, so 22
    // cipher bytes.
    const std::size_t blocks = n / 8 + (n % 8 != 0);
    return blocks > kMax / 11 ? kMax : blocks * 11;
}

std::string_view stream_text(int code) {
    switch (static_cast<StreamEnd>(code)) {
        case StreamEnd::Ended:
            return "end of stream";
        case StreamEnd::EndedMidFrame:
            return "end of stream in mid-frame";
    }
    // Reached for a code outside the enum, which an error_code can carry since it stores a plain
    // int.
    return "unknown stream error";
}

class StreamCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "vorn_client::proto::frame"; }
    std::string message(int code) const override { return std::string(stream_text(code)); }
};

// Enciphers the body B of an outbound C3 or C4 frame into `out`: B is the payload, led by the
// serial byte 0x00 when `add_serial`, zero-padded to `padded` bytes. From body position 2 on,
// each byte is XORed with the already changed byte before it and with T[(i + offset) % 32],
// the table index being the byte's position in a frame whose length field ends where the
// serial byte stands. Works through a small stack buffer, so nothing is allocated.
std::expected<void, FrameError> encipher_body(const DecVorn& keys, bool add_serial,
                                              std::span<const std::uint8_t> payload,
                                              std::size_t padded, std::size_t offset,
                                              std::span<std::uint8_t> out) {
    const auto& table = keys.chain();
    const std::size_t lead = add_serial ? 1 : 0;
    // The size is a whole number of plain blocks, so each full chunk can be encrypted by itself.
    // The callers pass a `padded` of whole blocks too, which keeps the last, shorter chunk even.
    std::array<std::uint8_t, 23 * vorndec::keys::kPlainBlock> chunk;
    // Kept outside the chunk loop: the XOR chain runs on across chunk borders.
    std::uint8_t prev = 0;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < padded) {
        const std::size_t len = std::min(chunk.size(), padded - i);
        for (std::size_t j = 0; j < len; ++j, ++i) {
            std::uint8_t b = 0;
            // Positions past the payload keep b at 0. That is the padding, and it goes through the
            // chain like real data.
            if (i >= lead && i - lead < payload.size())
                b = payload[i - lead];
            if (i >= 2)
                b = static_cast<std::uint8_t>(b ^ prev ^ table[(i + offset) % 32]);
            chunk[j] = b;
            // Stores the changed byte, since the next position is chained to it and not to the
            // plain one.
            prev = b;
        }
        // Each plain block grows to a cipher block, so the output offset runs ahead of the input
        // offset and is tracked separately in `o`.
        const std::size_t c = len / vorndec::keys::kPlainBlock * vorndec::keys::kCipherBlock;
        auto r =
            keys.encrypt_into(std::span(chunk.data(), len), out.subspan(o, c), keys.outbound());
        if (!r)
            return std::unexpected(Encrypt{vorndec::debug_form(r.error())});
        o += c;
    }
    return {};
}

}  // namespace

std::string_view describe(FrameKind kind) {
    switch (kind) {
        case FrameKind::C1:
            return "C1";
        case FrameKind::C2:
            return "C2";
        case FrameKind::C3:
            return "C3";
        case FrameKind::C4:
            return "C4";
    }
    // Not a default label, so the compiler can still warn when a new kind lacks a case.
    return "C?";
}

std::uint8_t lead_byte(FrameKind kind) {
    // Relies on the enumerators standing in the order C1 to C4 from 0: C3 has value 2 and gives
    // 0xC3. Decoder::next does the reverse subtraction.
    return static_cast<std::uint8_t>(0xC1 + static_cast<int>(kind));
}

std::size_t header_size(FrameKind kind) {
    // One lead byte plus a length of one byte for C1 and C3, or two bytes for C2 and C4.
    return kind == FrameKind::C1 || kind == FrameKind::C3 ? 2 : 3;
}

std::string describe(const FrameError& error) {
    struct Text {
        std::string operator()(const Io& e) const {
            return fmt::format("io: {}", e.error.message());
        }
        std::string operator()(const UnknownLead& e) const {
            return fmt::format("unknown frame lead byte 0x{:02X}", e.lead);
        }
        std::string operator()(const BadSize& e) const {
            return fmt::format("{} frame with bad size {}", e.kind, e.length);
        }
        std::string operator()(const Decrypt& e) const {
            return fmt::format("decrypt failed: {}", e.text);
        }
        std::string operator()(const Encrypt& e) const {
            return fmt::format("encrypt failed: {}", e.text);
        }
        std::string operator()(const TooLong& e) const {
            return fmt::format("{} frame too long: {} bytes", e.kind, e.length);
        }
    };
    // std::visit needs an overload for every alternative, so a new error type without one fails to
    // compile.
    return std::visit(Text{}, error);
}

const std::error_category& stream_category() {
    // Error categories are compared by address, so all codes must share this single instance.
    static const StreamCategory category;
    return category;
}

std::error_code make_error_code(StreamEnd e) {
    return {static_cast<int>(e), stream_category()};
}

std::expected<Bytes, FrameError> encode_c1(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload) {
    const std::size_t n = payload.size();
    // The length byte counts the whole frame, header included, so 253 payload bytes give the
    // largest value, 255. An empty payload is refused through the same error, with length 2.
    if (n < 1 || n > 253)
        return std::unexpected(TooLong{FrameKind::C1, saturating_add(n, 2)});
    Bytes f(n + 2);
    f[0] = 0xC1;
    f[1] = static_cast<std::uint8_t>(n + 2);
    std::memcpy(f.data() + 2, payload.data(), n);
    const auto& table = keys.chain();
    // Starts at 3, which leaves the header and the first payload byte readable. Going upwards
    // matters: f[i - 1] must already be changed. A 3-byte payload gives a 5-byte frame in which
    // only f[3] and f[4] are altered.
    for (std::size_t i = 3; i < f.size(); ++i) {
        f[i] = static_cast<std::uint8_t>(f[i] ^ f[i - 1] ^ table[i % 32]);
    }
    return f;
}

std::expected<Bytes, FrameError> encode_c3(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload) {
    const std::size_t n = payload.size();
    if (n == 0)
        return std::unexpected(TooLong{FrameKind::C3, 0});
    const std::size_t c = cipher_size(n);
    // Cipher sizes are multiples of 11, so the largest accepted is 253: 23 blocks, or 184 plain
    // bytes. With the header that makes 255, the most a length byte can hold.
    if (c >= 254)
        return std::unexpected(TooLong{FrameKind::C3, saturating_add(c, 2)});
    Bytes f(c + 2);
    f[0] = 0xC3;
    f[1] = static_cast<std::uint8_t>(c + 2);
    // Turns the cipher size back into the padded plain size: 10 payload bytes give c = 22 and
    // padded = 16.
    const std::size_t padded = c / 11 * 8;
    // The payload brings its own serial byte here. Offset 1 makes body position 2 use table entry
    // 3, the same entry that encode_c1 uses for the byte after the message code.
    if (auto r = encipher_body(keys, false, payload, padded, 1, std::span(f).subspan(2)); !r) {
        return std::unexpected(r.error());
    }
    return f;
}

std::expected<Bytes, FrameError> encode_c4(const DecVorn& keys,
                                           std::span<const std::uint8_t> payload) {
    const std::size_t n = payload.size();
    if (n == 0)
        return std::unexpected(TooLong{FrameKind::C4, 0});
    // The extra byte is the serial that encipher_body puts in front; the caller's payload must not
    // contain one.
    const std::size_t c = cipher_size(saturating_add(n, 1));
    // The largest multiple of 11 below this limit is 65527, or 5957 blocks. That leaves room for
    // 47655 payload bytes after the serial.
    if (c >= 0xFFFD)
        return std::unexpected(TooLong{FrameKind::C4, saturating_add(c, 3)});
    Bytes f(c + 3);
    f[0] = 0xC4;
    // The length is written high byte first and counts the three header bytes.
    f[1] = static_cast<std::uint8_t>((c + 3) >> 8);
    f[2] = static_cast<std::uint8_t>(c + 3);
    const std::size_t padded = c / 11 * 8;
    if (auto r = encipher_body(keys, true, payload, padded, 2, std::span(f).subspan(3)); !r) {
        return std::unexpected(r.error());
    }
    return f;
}

Decoder::Decoder(std::shared_ptr<const DecVorn> keys) : keys_(std::move(keys)) {}

Decoder::Result Decoder::fail(FrameError error) {
    // Nothing leaves this state again: once a lead byte or length is wrong, the start of the next
    // frame is unknown.
    state_ = State::Failed;
    body_ = {};
    return std::unexpected(std::move(error));
}

Decoder::Result Decoder::complete(std::span<const std::uint8_t> body) {
    // Set before the decryption, so that fail can still replace it with Failed.
    state_ = State::Lead;
    if (kind_ == FrameKind::C1 || kind_ == FrameKind::C2) {
        // The body lies either in body_ or in the caller's input. A buffered one is moved out
        // without a copy; the caller's bytes must be copied, because the frame outlives them.
        if (body.data() == body_.data())
            return Frame{kind_, std::move(body_)};
        return Frame{kind_, Bytes(body.begin(), body.end())};
    }
    // The deciphered body is taken whole: the last block's length byte does not shorten it.
    auto plain = keys_->decrypt_c3(body, keys_->inbound());
    // Cleared only after the decryption, since `body` may be a view of this buffer.
    body_ = {};
    if (!plain)
        return fail(Decrypt{vorndec::debug_form(plain.error())});
    return Frame{kind_, std::move(*plain)};
}

// Returns at most one frame or error per call and advances `input` past what it used, so callers
// repeat it until it gives nullopt. They must not wait for `input` to become empty: in the Failed
// state the bytes are left untouched.
std::optional<Decoder::Result> Decoder::next(std::span<const std::uint8_t>& input) {
    while (!input.empty()) {
        switch (state_) {
            case State::Failed:
                return std::nullopt;
            case State::Lead: {
                const std::uint8_t b = input.front();
                input = input.subspan(1);
                if (b < 0xC1 || b > 0xC4)
                    return fail(UnknownLead{b});
                kind_ = static_cast<FrameKind>(b - 0xC1);
                length_bytes_ = 0;
                length_ = 0;
                state_ = State::Length;
                break;
            }
            case State::Length: {
                // Builds the length high byte first: 0x01 then 0x2C gives 300. A C1 or C3 length
                // is complete after one byte.
                length_ = (length_ << 8) | input.front();
                input = input.subspan(1);
                const std::size_t hs = header_size(kind_);
                if (++length_bytes_ < hs - 1)
                    break;
                // A length covering no more than the header is an error, so a finished frame has
                // at least one body byte. It also keeps the subtraction below from wrapping.
                if (length_ <= hs)
                    return fail(BadSize{kind_, length_});
                const std::size_t size = length_ - hs;
                if (input.size() >= size) {
                    // The whole body is at hand: no buffering.
                    auto body = input.first(size);
                    input = input.subspan(size);
                    return complete(body);
                }
                // Sized to the full body at once; filled_ counts how much has arrived, and the
                // buffer's size is the target.
                body_.assign(size, 0);
                filled_ = 0;
                state_ = State::Body;
                break;
            }
            case State::Body: {
                // Takes no more than this body still needs; what follows belongs to the next frame
                // and stays in `input`.
                const std::size_t take = std::min(body_.size() - filled_, input.size());
                std::memcpy(body_.data() + filled_, input.data(), take);
                filled_ += take;
                input = input.subspan(take);
                if (filled_ == body_.size())
                    return complete(body_);
                break;
            }
        }
    }
    return std::nullopt;
}

FrameError Decoder::finish() const {
    // For the caller to use when the stream closes: a close between frames and one inside a frame
    // give different codes.
    return Io{make_error_code(mid_frame() ? StreamEnd::EndedMidFrame : StreamEnd::Ended)};
}

}  // namespace vorn_client::proto::frame
