// The connection's two directions: the frame reader that fills the frame queue, and the write
// path of the session (C1 with its chaining step, C3, the ping).
#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/hex.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/runtime/await.hpp>

#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <mutex>

namespace vorn_client::client::session {

using proto::frame::FrameError;
using proto::frame::FrameKind;

namespace {

spdlog::logger& session_log() {
    return log::logger("vorn_client::client::session");
}

// One item on its way into the frame queue; a source for `runtime::ready` while the queue is
// full.
class Delivery {
public:
    Delivery(FrameQueue::Sender& frames, FrameItem item) {
        frames.send_async(std::move(item), [state = state_](bool queued) {
            runtime::Notify fn;
            {
                std::lock_guard lock(state->mutex);
                state->queued = queued;
                fn = std::move(state->waiter);
            }
            if (fn)
                fn();
        });
    }
    std::optional<bool> queued() const {
        std::lock_guard lock(state_->mutex);
        return state_->queued;
    }
    void on_ready(runtime::Notify fn) {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->queued) {
                state_->waiter = std::move(fn);
                return;
            }
        }
        fn();
    }

private:
    struct State {
        std::mutex mutex;
        std::optional<bool> queued;
        runtime::Notify waiter;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Queues one item, waiting while all slots are taken; false when the receiver has gone.
asio::awaitable<bool> deliver(FrameQueue::Sender& frames, FrameItem item) {
    Delivery d(frames, std::move(item));
    if (auto q = d.queued())
        co_return *q;
    co_await runtime::ready(d);
    co_return d.queued().value_or(false);
}

}  // namespace

asio::awaitable<void> read_frames(std::shared_ptr<Socket> socket,
                                  std::shared_ptr<const vorndec::keys::DecVorn> keys,
                                  FrameQueue::Sender frames) {
    proto::frame::Decoder decoder(std::move(keys));
    std::vector<std::uint8_t> buffer(16 * 1024);
    std::vector<FrameItem> decoded;  // the frames one read completed, bounded by its size
    for (;;) {
        std::error_code ec;
        const std::size_t n = co_await socket->async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // A socket closed by the runner: the session is over and nobody reads the queue.
            if (ec == asio::error::operation_aborted || !socket->is_open())
                co_return;
            FrameError error =
                ec == asio::error::eof ? decoder.finish() : FrameError(proto::frame::Io{ec});
            co_await deliver(frames, std::unexpected(std::move(error)));
            co_return;
        }
        // The frames of one read go into the queue together: one lock and one wake-up of the
        // session for them all, and a wait only for those that find no free slot.
        std::span<const std::uint8_t> input(buffer.data(), n);
        decoded.clear();
        bool failed = false;
        while (!failed) {
            auto result = decoder.next(input);
            if (!result)
                break;
            failed = !result->has_value();  // nothing after a broken stream
            decoded.push_back(std::move(*result));
        }
        const auto taken = frames.try_send_some(decoded);
        if (!taken)
            co_return;
        for (std::size_t i = *taken; i < decoded.size(); ++i)
            if (!co_await deliver(frames, std::move(decoded[i])))
                co_return;
        if (failed)
            co_return;
    }
}

asio::awaitable<Sent> Session::write(std::span<const std::uint8_t> frame, std::size_t shown) {
    auto& logger = session_log();
    if (shared_.config.log_frames && logger.should_log(spdlog::level::trace)) {
        if (shown >= frame.size()) {
            logger.trace("-> {}", hex(frame));
        } else {
            std::string text = hex(frame.first(shown));
            for (std::size_t i = shown; i < frame.size(); ++i)
                text += text.empty() ? "**" : " **";
            logger.trace("-> {}", text);
        }
    }
    std::error_code ec;
    co_await asio::async_write(*socket_, asio::buffer(frame.data(), frame.size()),
                               asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        co_return std::unexpected(end::SessionEnd(
            end::Reconnect{end::EndReason::other(fmt::format("write: {}", ec.message())), {}}));
    }
    last_write_ = now();
    co_return Sent{};
}

asio::awaitable<Sent> Session::write_encoded(
    std::expected<std::vector<std::uint8_t>, proto::frame::FrameError> frame,
    std::string_view kind) {
    // A payload the encoder refuses is a fault of its builder: reconnecting would not mend it.
    if (!frame) {
        co_return std::unexpected(end::SessionEnd(end::SessionEnd::GiveUp{end::EndReason::other(
            fmt::format("encoding {}: {}", kind, proto::frame::describe(frame.error())))}));
    }
    co_return co_await write(*frame);
}

asio::awaitable<Sent> Session::send_c1(std::span<const std::uint8_t> payload) {
    co_return co_await write_encoded(proto::frame::encode_c1(*shared_.keys, payload), "C1");
}

asio::awaitable<Sent> Session::send_c3(std::span<const std::uint8_t> payload) {
    co_return co_await write_encoded(proto::frame::encode_c3(*shared_.keys, payload), "C3");
}

asio::awaitable<Sent> Session::send_c4(std::span<const std::uint8_t> payload) {
    co_return co_await write_encoded(proto::frame::encode_c4(*shared_.keys, payload), "C4");
}

std::uint32_t Session::tick_ms() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started_);
    return static_cast<std::uint32_t>(ms.count());
}

asio::awaitable<Sent> Session::send_ping() {
    session_log().trace("ping");
    const auto at = now();
    shared_.ping_log->with([&](PingLog& p) {
        if (!p.stamp)
            p.stamp = at;
    });
    co_return co_await send_c3(proto::msg::ping(tick_ms()));
}

void Session::on_ping_echo(std::uint32_t tick) {
    const std::uint32_t rtt = tick_ms() - tick;
    if (rtt > 60000) {
        session_log().debug("ping echo {} is {} ms old; dropped", tick, rtt);
        return;
    }
    session_log().trace("ping {} ms", rtt);
    const auto at = now();
    shared_.ping_log->with([&](PingLog& p) {
        p.round_trip = rtt;
        p.stamp = at;
    });
}

}  // namespace vorn_client::client::session
