#pragma once
// Rules of the fusion kiln's box and the wall rings of the Riven Crag event.

#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <array>
#include <cstdint>

namespace vorn_client::chaos {

// The mix kind of the fusion kiln; other kinds are those of an open harmony window.
inline constexpr std::uint8_t kiln_mix = 255;

// Whether the box of the open mixing window takes the item: the kiln takes everything; harmony
// kind 0 only item (14, 41); kind 1 gear (groups 0..11) without a harmony option at level 4 or
// more; kinds 2 and above gear with a harmony option.
bool mix_accepts(std::uint8_t mix_kind, const items::Item& item);

// The shrinking ring of walls of the Riven Crag event.
struct Ring {
    // The four wall rectangles of a ring, each given by two opposite corner cells (both
    // inclusive). Ring 0 is a band two cells wide around x 23..44, y 75..108; each further level
    // lies two cells further in. Levels above 5 give ring 5, the innermost.
    static std::array<proto::msg::Rect, 4> walls(std::uint8_t level);
};

}  // namespace vorn_client::chaos
