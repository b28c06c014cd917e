// Event, pet and update commands, the update messages, and the step run after every frame in
// the world.

#include <vorn_client/client/session/session.hpp>

namespace vorn_client::client::session {

asio::awaitable<Flow> Session::after_frame() {
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
