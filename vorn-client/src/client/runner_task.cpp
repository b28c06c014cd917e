#include "client/runner_task.hpp"

#include <vorn_client/log.hpp>
#include <vorn_client/runtime/await.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

namespace vorn_client::client::runner {

namespace {

asio::awaitable<void> run(std::shared_ptr<Shared> shared,
                          runtime::Queue<Command>::Receiver commands,
                          std::shared_ptr<std::atomic<bool>> done) {
    auto& logger = log::logger("vorn_client::client::runner");
    for (;;) {
        auto next = commands.try_receive();
        if (next) {
            if (std::holds_alternative<commands::Quit>(*next)) {
                logger.info("quit requested");
                break;
            }
            continue;  // no session yet: the reply is dropped unanswered
        }
        if (next.error() == runtime::RecvError::Closed)
            break;
        co_await runtime::ready(commands);
    }
    shared->set_state(ClientState::Stopped{std::nullopt});
    shared->emit(events::Stopped{std::nullopt});
    {
        // Closing the queue fails waiting senders and drops what is still queued.
        auto closing = std::move(commands);
    }
    done->store(true, std::memory_order_release);
}

}  // namespace

void spawn(asio::io_context& io, std::shared_ptr<Shared> shared,
           runtime::Queue<Command>::Receiver commands, std::shared_ptr<std::atomic<bool>> done) {
    asio::co_spawn(io, run(std::move(shared), std::move(commands), std::move(done)),
                   asio::detached);
}

}  // namespace vorn_client::client::runner
