#pragma once
// The guild master's founding dialog: a greeting page, the page where the guild's name is typed
// and its 8 × 8 mark painted from the 16-colour palette, and the confirmation page; the check
// of name and mark, and the note a failed check shows.

#include "base/input.hpp"
#include "tables/filter.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"
#include "ui/interface/guild.hpp"
#include "ui/interface/msg_box.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace vorn_3d::ui::interface::guild_master {

using Mark = std::array<std::uint8_t, 64>;

inline constexpr std::uint8_t NONE = 255;
inline constexpr std::uint8_t BEGIN_BUTTON = 0;
inline constexpr std::uint8_t CONFIRM_BUTTON = 2;
inline constexpr std::uint8_t BACK_BUTTON = 3;
// The most GBK bytes a guild name may take.
inline constexpr std::size_t NAME_BYTES = 8;

// What the dialog's input step answers.
struct Ignored {
    bool operator==(const Ignored&) const = default;
};
struct Taken {
    bool operator==(const Taken&) const = default;
};
struct Begin {
    bool operator==(const Begin&) const = default;
};
struct Close {
    bool operator==(const Close&) const = default;
};
struct Make {
    std::string name;
    Mark mark{};
    bool operator==(const Make&) const = default;
};
using Outcome = std::variant<Ignored, Taken, Begin, Close, Make>;

// Check codes: a forbidden word, a character outside the allowed ranges, too short, an empty
// mark; PASSED otherwise.
inline constexpr std::uint8_t FORBIDDEN = 0;
inline constexpr std::uint8_t BAD_CHARACTER = 1;
inline constexpr std::uint8_t TOO_SHORT = 2;
inline constexpr std::uint8_t EMPTY_MARK = 3;
inline constexpr std::uint8_t PASSED = 255;

std::uint8_t check(std::string_view name, const Mark& cells, const filter::Filters& filter,
                   const texts::Texts& texts);

// The dialog's state while the window is open.
struct GuildMaster {
    std::string name;
    bool keyboard = false;
    std::uint8_t page = 0;
    std::uint8_t button = NONE;
    std::uint8_t note = NONE;

    Outcome update(Mark& mark, std::uint8_t& colour, const input::FrameInput& input,
                   bool keyboard_free, const filter::Filters& filter, const texts::Texts& texts,
                   Player& sound, float mouse_x, float mouse_y);

private:
    void type(std::string_view typed);
};

// Textures by slot.
enum Pic : std::uint8_t { BACK_UPPER, BACK_LOWER, LINE, NAME_BOX, CELL, EXIT, WIN_BUTTON };

// What outlives the dialog: the word filter, the pictures, the mark painted and its colour.
// The name box's caret shows for the first 500 ms of every CARET_PERIOD_MS of the interface
// clock.
inline constexpr double CARET_PERIOD_MS = 1000.0;

struct GuildMasterWindow {
    filter::Filters filter;
    std::array<gfx::Pic, 7> pics{};
    Mark mark{};
    std::uint8_t colour = 0;

    static GuildMasterWindow load(Ctx& ctx);

    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const GuildMaster& state, float mouse_x, float mouse_y, float clock_ms) const;
    // One cell or swatch of colour `c` at (x, y), `size` square.
    void render_cell(gfx::Frame& frame, std::uint8_t c, float x, float y, float size) const;
};

// The failed check's note as a small box with an OK button; nothing for PASSED.
void render_note(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                 const msg_box::MessageBox& boxes, std::uint8_t note, float mouse_x,
                 float mouse_y);

}  // namespace vorn_3d::ui::interface::guild_master
