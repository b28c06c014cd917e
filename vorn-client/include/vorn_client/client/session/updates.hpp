#pragma once
// The in-protocol update requests the session waits on in every phase: one update check and
// a list of chunk requests. Each waits for the server's answer until its deadline, when it fails
// with `UpdateError::Failed`, or until the session ends (its requester then sees its channel
// closed).

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/phase.hpp>
#include <vorn_client/proto/msg/inbound.hpp>
#include <vorn_client/runtime/clock.hpp>
#include <vorn_client/update.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn_client::client::session {

using UpdateCheckReply = ReplyTo<update::UpdateCheck, update::UpdateError>;
using UpdateChunkReply = ReplyTo<std::vector<std::uint8_t>, update::UpdateError>;

// How long an update check or chunk request waits for its answer.
inline constexpr runtime::Duration update_timeout = std::chrono::seconds(5);

struct UpdateChunkWait {
    UpdateChunkReply reply;
    std::uint32_t file_id = 0;
    std::uint32_t offset = 0;
    runtime::Instant deadline{};
};

// The reply a chunk answer gives: the data (status 0 with data), `Denied` (1), a wait of the
// data's first two bytes as big-endian milliseconds (2 with at least two bytes), else `Failed`.
std::expected<std::vector<std::uint8_t>, update::UpdateError> chunk_answer(
    std::uint8_t status, std::vector<std::uint8_t> data);

// Update requests need a login: `NotLoggedIn` in AwaitGreeting and AwaitAuth.
std::expected<void, update::UpdateError> may_update(const Phase& phase);

class UpdateWaits {
public:
    // The check's reply waits in place of one still pending, which is dropped unanswered.
    // Gives the request to write (the name's first 64 bytes go out).
    plan::Write check(UpdateCheckReply reply, const update::Version& version, std::string_view name,
                      runtime::Instant now);
    // Forgets the waits whose requester has gone, keeping the others in order, then appends
    // this one. Gives the request to write.
    plan::Write chunk(UpdateChunkReply reply, std::uint32_t file_id, std::uint32_t offset,
                      runtime::Instant now);

    // The pending check's reply, taken out; none when no check waits.
    std::optional<UpdateCheckReply> take_check();
    // The first chunk wait for this file and offset, taken out (the last wait takes its place);
    // none when no wait matches.
    std::optional<UpdateChunkReply> take_chunk(std::uint32_t file_id, std::uint32_t offset);

    // Answers the first chunk wait for the answer's file and offset (see `take_chunk`); without
    // one the data is dropped. Whether a wait was answered.
    bool answer_chunk(proto::msg::inbound::UpdateChunk chunk);

    // The earliest deadline; none when nothing waits.
    std::optional<runtime::Instant> due() const;
    // Fails every request whose deadline is not later than `now` with `UpdateError::Failed`.
    void expire(runtime::Instant now);

    bool checking() const { return check_.has_value(); }
    const std::vector<UpdateChunkWait>& chunks() const { return chunks_; }

private:
    struct Check {
        UpdateCheckReply reply;
        runtime::Instant deadline{};
    };
    std::optional<Check> check_;
    std::vector<UpdateChunkWait> chunks_;
};

}  // namespace vorn_client::client::session
