#pragma once
// The keepalive's round trip, written by the session and read by the application.

#include <vorn_client/runtime/clock.hpp>

#include <cstdint>
#include <optional>

namespace vorn_client::client {

struct PingLog {
    std::optional<std::uint32_t> round_trip;  // milliseconds, the last one measured
    std::optional<runtime::Instant> stamp;    // the first ping of a connection, or the last echo
};

}  // namespace vorn_client::client
