#pragma once
// Starting the runner task. Until the connection cycle takes its place, the runner holds the
// command queue, drops every command unanswered (its requester reads the reply as lost) and
// stops on `Quit` or when the last client handle is gone.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/runtime/queue.hpp>

#include <atomic>
#include <memory>

namespace asio {
class io_context;
}

namespace vorn_client::client::runner {

// Spawns the runner on `io`; `done` becomes true when it has ended.
void spawn(asio::io_context& io, std::shared_ptr<Shared> shared,
           runtime::Queue<Command>::Receiver commands, std::shared_ptr<std::atomic<bool>> done);

}  // namespace vorn_client::client::runner
