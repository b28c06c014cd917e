#pragma once
// Starting the runner task: the life of one client, from the first connection attempt through
// every reconnection to the stop.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/runtime/queue.hpp>

#include <atomic>
#include <memory>

namespace asio {
class io_context;
}

namespace vorn_client::client::runner {

// Spawns the runner on a strand of `io`; `done` becomes true when it has ended.
void spawn(asio::io_context& io, std::shared_ptr<Shared> shared,
           runtime::Queue<Command>::Receiver commands, std::shared_ptr<std::atomic<bool>> done);

}  // namespace vorn_client::client::runner
