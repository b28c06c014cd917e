#pragma once
// The two event entry windows on the right of the screen (x 260..450): Vesper Spire
// (`castle`, seven levels) and Gloam Court (`square`, six levels). Each level is a button open
// to a band of hero levels that depends on the class; a press looks for an entry ticket in the
// bag and answers the entry with the level and the ticket's slot, or a refusal text. The
// windows keep no state: the interface root knows which one is open.

#include "ui/draw.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vorn_3d::ui::interface::event_entry {

// The lowest and highest hero level of an event level; 99999 is an open top.
struct Band {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    bool holds(std::uint32_t level) const { return low <= level && level <= high; }
};

inline constexpr std::uint32_t OPEN_TOP = 99999;

// What a press on an entry window gives.
struct PressResult {
    enum Kind : std::uint8_t { Enter = 0, Refused = 1, Swallowed = 2, NotHandled = 255 };
    std::uint8_t kind = NotHandled;
    std::uint8_t level = 0;  // the event level, 1-based
    std::uint8_t slot = 0;   // the ticket's bag slot
    std::uint64_t text = 0;  // the refusal's game text

    friend bool operator==(const PressResult&, const PressResult&) = default;
};

// How the windows find a ticket: (group, index, level must match, level) → its bag slot. The
// inventory's item search answers it.
using FindItem = std::function<std::optional<std::uint8_t>(std::uint8_t group, std::uint8_t index,
                                                           bool match_level, std::uint8_t level)>;

// The pictures the windows draw: the two halves of the shared window back and the row button.
struct EntryPics {
    const gfx::Pic& upper;  // 190 × 256
    const gfx::Pic& lower;  // 190 × 177
    const gfx::Pic& row;
};

// Classes 3 and 4 have bands of their own.
inline bool own_bands(std::uint8_t hero_class) {
    return hero_class == 3 || hero_class == 4;
}

// The fill of text `n`'s first "%s" with text `with` (Vesper Spire's and Gloam Court's names).
std::string with_name(const texts::Texts& texts, std::size_t n, std::size_t with);

}  // namespace vorn_3d::ui::interface::event_entry

namespace vorn_3d::ui::interface::castle {

using event_entry::PressResult;

inline constexpr std::size_t LEVELS = 7;
// The band of event level `level` (1-based) for a hero of the class.
event_entry::Band band(std::uint8_t hero_class, std::size_t level);

PressResult press(bool carrying, std::uint8_t hero_class, std::uint16_t hero_level,
                  const event_entry::FindItem& find, float x, float y);

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const event_entry::EntryPics& pics, bool carrying, std::uint8_t hero_class,
            std::uint16_t hero_level, float mouse_x, float mouse_y);

// The notice for the server's refusal of an entry (0 NoCloak .. 6 Other with its code byte);
// none for an Other code it has no text for, or an unknown refusal.
std::optional<std::string> refusal_notice(std::uint8_t refusal, std::uint8_t code,
                                          const texts::Texts& texts);

}  // namespace vorn_3d::ui::interface::castle

namespace vorn_3d::ui::interface::square {

using event_entry::PressResult;

inline constexpr std::size_t LEVELS = 6;
event_entry::Band band(std::uint8_t hero_class, std::size_t level);

PressResult press(bool carrying, std::uint8_t hero_class, std::uint16_t hero_level,
                  const event_entry::FindItem& find, float x, float y);

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const event_entry::EntryPics& pics, bool carrying, std::uint8_t hero_class,
            float mouse_x, float mouse_y);

}  // namespace vorn_3d::ui::interface::square
