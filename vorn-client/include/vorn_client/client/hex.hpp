#pragma once
// Frames as text for the trace log.

#include <cstdint>
#include <span>
#include <string>

namespace vorn_client::client::session {

// Each byte as two upper-case hex digits, separated by single spaces: "C1 04 F3 00".
std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace vorn_client::client::session
