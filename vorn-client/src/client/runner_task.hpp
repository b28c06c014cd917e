#pragma once
// Starting the runner task: the life of one client, from the first connection attempt through
// every reconnection to the stop.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/runtime/queue.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace asio {
class io_context;
}

namespace vorn_client::client::runner {

// A name lookup: host and port in, numeric addresses (or an error) out through `done`, called
// at most once from any thread.
using LookupDone = std::function<void(std::error_code, std::vector<std::string>)>;
using Lookup = std::function<void(const std::string& host, const std::string& port, LookupDone done)>;

// Replaces the system's name lookup for the connections made from now on; an empty function
// restores it. Tests use it for lookups that answer late or never.
void set_lookup(Lookup lookup);

// Spawns the runner on a strand of `io`; `done` becomes true when it has ended.
void spawn(asio::io_context& io, std::shared_ptr<Shared> shared,
           runtime::Queue<Command>::Receiver commands, std::shared_ptr<std::atomic<bool>> done);

}  // namespace vorn_client::client::runner
