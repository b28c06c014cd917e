#pragma once
// The fortress event's small values, the rules of the fusion kiln's box, and the wall rings of
// the Riven Crag event.

#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn_client::chaos {

// The answer to the fortress event's time question.
struct ChaosTime {
    std::uint16_t time = 0;
    std::uint8_t value = 0;
    bool operator==(const ChaosTime&) const = default;
};

// A ring of the fortress, outermost first (`Outer`, `Middle`, `Inner`, printed by name). Each
// ring level is also a ring of four walls on the event map.
class Ring {
public:
    enum Value : std::uint8_t { Outer, Middle, Inner };

    constexpr Ring(Value value = Outer) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The four wall rectangles of a ring level, each given by two opposite corner cells (both
    // inclusive). Level 0 is a band two cells wide around x 23..44, y 75..108; each further level
    // lies two cells further in. Levels above 5 give level 5, the innermost.
    static std::array<proto::msg::Rect, 4> walls(std::uint8_t level);

private:
    Value value_;
};

std::string debug_form(const Ring& ring);

// The mix kind of the fusion kiln; other kinds are those of an open harmony window.
inline constexpr std::uint8_t kiln_mix = 255;

// Whether the box of the open mixing window takes the item: the kiln takes everything; harmony
// kind 0 only item (14, 41); kind 1 gear (groups 0..11) without a harmony option at level 4 or
// more; kinds 2 and above gear with a harmony option.
bool mix_accepts(std::uint8_t mix_kind, const items::Item& item);

}  // namespace vorn_client::chaos
