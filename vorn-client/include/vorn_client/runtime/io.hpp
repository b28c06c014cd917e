#pragma once
// How the runtime's io_context is made and run: the program's runtime, the benchmarks and the
// tests that stand in for it all build theirs from these, so what is measured is what runs.
//
// The io_context is run by two worker threads and made with a concurrency hint of one: it stays
// thread-safe and both workers run it, but a handler posted from a worker is queued on that
// worker, to run after the handler that posted it returns, and no other worker is woken for it
// nor handed the reactor. A frame that arrives alone is then read, queued and served on the
// thread that took it from the socket, without waking the second worker at every step.
//
// What this asks of handlers: none may block waiting for another handler, since the one it
// waits for may be queued behind it on the same worker. Blocking waits (`Request::wait`, a
// queue's blocking `send`) belong on the application's own threads.

#include <cstddef>

namespace vorn_client::runtime {

inline constexpr std::size_t worker_threads = 2;
inline constexpr int io_concurrency_hint = 1;

}  // namespace vorn_client::runtime
