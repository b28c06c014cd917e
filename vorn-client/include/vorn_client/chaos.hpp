#pragma once
// The fortress event's small values.

#include <vorn_client/tagged.hpp>

#include <cstdint>

namespace vorn_client::chaos {

// The answer to the fortress event's time question.
struct ChaosTime {
    std::uint16_t time = 0;
    std::uint8_t value = 0;
    bool operator==(const ChaosTime&) const = default;
};

// The fortress's rings, outermost first.
VORN_NAMED_ENUM(Ring, Outer, Middle, Inner)

}  // namespace vorn_client::chaos
