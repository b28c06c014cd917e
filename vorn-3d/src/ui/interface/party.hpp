#pragma once
// The party in four shapes: the party window (each member's name, map, place and life, with a
// button to put a member out or to leave), the compact list at the top of the screen while
// that window is closed, the small life bars over the heads of members in sight, and the
// question box when another player asks the player into a party.

#include "ui/draw.hpp"
#include "ui/interface/msg_box.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vorn_3d::ui::interface::party {

// One member of the party list; the first is the leader.
struct Entry {
    std::string name;
    std::uint32_t life = 0;
    std::uint32_t max_life = 0;
    bool shown = false;  // a character of this name is in the scene
    std::uint8_t map = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t tenths = 0;
};

// What a press on the party window hit.
inline constexpr std::uint8_t MEMBER = 0;
inline constexpr std::uint8_t CLOSE = 1;
inline constexpr std::uint8_t ELSEWHERE = 2;

// (kind, index): a member button with its row, the close square, or anything else (both with
// the member count).
std::pair<std::uint8_t, std::size_t> press(std::span<const Entry> list, std::string_view own,
                                           float mouse_x, float mouse_y);

// The title of a map for the window's map column.
std::string map_title(const texts::Texts& texts, std::uint8_t map);

// Textures by slot.
enum Pic : std::uint8_t { EXIT, EXIT_HELD, STRIP };

struct PartyWindow {
    std::array<gfx::Pic, 3> pics{};

    static PartyWindow load(Ctx& ctx);

    // The full window; `back` are the shared panel backgrounds (upper, lower).
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const gfx::Pic& back_upper, const gfx::Pic& back_lower, std::span<const Entry> list,
                std::string_view own, float mouse_x, float mouse_y, bool left_held) const;
    // The compact list ending at x `right`.
    void render_list(gfx::Frame& frame, Writer& writer, std::span<const Entry> list, float right,
                     float mouse_x, float mouse_y) const;
};

// One life bar over a member's head at (x, y).
void render_head_bar(gfx::Frame& frame, Writer& writer, float x, float y, std::uint8_t tenths,
                     float mouse_x, float mouse_y);

// The party question: text 418 with the asking player's name, text 425, OK and cancel.
void render_request(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                    const msg_box::MessageBox& boxes, std::string_view asker, float mouse_x,
                    float mouse_y);

}  // namespace vorn_3d::ui::interface::party
