/*
 * Keeps the requests for update information that wait for the server: one version check and a list
 * of file chunks, each with its reply and a deadline. `check` and `chunk` register a wait and
 * return the packet to write; the take functions and `answer_chunk` remove it when the answer
 * comes. `due` gives the loop its next wake-up and `expire` then fails what is overdue. A wait is
 * taken out before its reply is sent, so it is answered at most once.
 */
#include <vorn_client/client/session/updates.hpp>

#include <vorn_client/proto/msg/build.hpp>

#include <algorithm>
#include <chrono>
#include <span>

namespace vorn_client::client::session {

using update::UpdateError;

// Turns the status of a chunk message into data or an error. Success without any bytes counts as a
// failure, as does an unknown status.
std::expected<std::vector<std::uint8_t>, UpdateError> chunk_answer(std::uint8_t status,
                                                                   std::vector<std::uint8_t> data) {
    switch (status) {
        case 0:
            if (data.empty())
                return std::unexpected(UpdateError::Failed{});
            return data;
        case 1:
            return std::unexpected(UpdateError::Denied{});
        case 2:
            // The wait is two bytes, high byte first, in milliseconds: 0x03 0xE8 gives 1000.
            // Shorter data holds no time and becomes a plain failure.
            if (data.size() >= 2)
                return std::unexpected(
                    UpdateError::Wait{std::chrono::milliseconds(data[0] << 8 | data[1])});
            return std::unexpected(UpdateError::Failed{});
        default:
            return std::unexpected(UpdateError::Failed{});
    }
}

std::expected<void, UpdateError> may_update(const Phase& phase) {
    if (std::holds_alternative<AwaitGreeting>(phase) || std::holds_alternative<AwaitAuth>(phase))
        return std::unexpected(UpdateError::NotLoggedIn{});
    return {};
}

plan::Write UpdateWaits::check(UpdateCheckReply reply, const update::Version& version,
                               std::string_view name, runtime::Instant now) {
    // Only one check waits at a time, so a new one drops the earlier reply without sending on it.
    check_.reset();
    check_.emplace(Check{std::move(reply), now + update_timeout});
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(name.data()),
                                              name.size());
    return plan::c1(proto::msg::update_check(version[0], version[1], version[2], bytes));
}

plan::Write UpdateWaits::chunk(UpdateChunkReply reply, std::uint32_t file_id, std::uint32_t offset,
                               runtime::Instant now) {
    // Chunks whose requester has gone are cleared out here, so abandoned requests do not pile up
    // until their deadline.
    std::erase_if(chunks_, [](const UpdateChunkWait& w) { return w.reply.receiver_gone(); });
    chunks_.push_back(UpdateChunkWait{std::move(reply), file_id, offset, now + update_timeout});
    return plan::c1(proto::msg::update_chunk(file_id, offset));
}

std::optional<UpdateCheckReply> UpdateWaits::take_check() {
    if (!check_)
        return std::nullopt;
    auto out = std::move(check_->reply);
    check_.reset();
    return out;
}

std::optional<UpdateChunkReply> UpdateWaits::take_chunk(std::uint32_t file_id,
                                                        std::uint32_t offset) {
    auto it = std::ranges::find_if(chunks_, [&](const UpdateChunkWait& w) {
        return w.file_id == file_id && w.offset == offset;
    });
    if (it == chunks_.end())
        return std::nullopt;
    auto out = std::move(it->reply);
    // The last entry fills the gap, which avoids shifting the rest. If the match is itself the
    // last, it must not be moved onto itself.
    if (it != chunks_.end() - 1)
        *it = std::move(chunks_.back());
    chunks_.pop_back();
    return out;
}

bool UpdateWaits::answer_chunk(proto::msg::inbound::UpdateChunk chunk) {
    auto reply = take_chunk(chunk.file, chunk.offset);
    if (!reply)
        return false;
    reply->send(chunk_answer(chunk.status, std::move(chunk.data)));
    return true;
}

std::optional<runtime::Instant> UpdateWaits::due() const {
    std::optional<runtime::Instant> first;
    if (check_)
        first = check_->deadline;
    for (const auto& w : chunks_) {
        if (!first || w.deadline < *first)
            first = w.deadline;
    }
    return first;
}

void UpdateWaits::expire(runtime::Instant now) {
    // A deadline equal to `now` is already over, so waking exactly at the time from `due` clears
    // the wait.
    if (check_ && check_->deadline <= now) {
        auto reply = std::move(check_->reply);
        check_.reset();
        reply.send(std::unexpected(UpdateError::Failed{}));
    }
    // Answered after they are out of the list, in request order.
    std::vector<UpdateChunkReply> failed;
    std::erase_if(chunks_, [&](UpdateChunkWait& w) {
        if (w.deadline > now)
            return false;
        failed.push_back(std::move(w.reply));
        return true;
    });
    for (auto& reply : failed)
        reply.send(std::unexpected(UpdateError::Failed{}));
}

}  // namespace vorn_client::client::session
