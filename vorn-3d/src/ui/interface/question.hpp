#pragma once
// The pieces of the in-world interface that stand on their own: the question box (a centred
// box of lines with an OK button or a pair of answer buttons), the line breaker of the event
// entry box and its positioned lines, the digit keys of a frame and the counts of the three
// quick slots.

#include "base/input.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"

#include <vorn_client/items.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_3d::ui::interface {

// Breaks a text into at most `max_lines` lines of at most `max_units` width units (1 for a
// character below 128, 2 for any other); what does not fit is dropped.
std::vector<std::string> break_lines(std::string_view text, std::size_t max_lines,
                                     std::size_t max_units);

// The question box's pictures: body, edge and button.
struct BoxPics {
    gfx::Pic body;    // "Interface\Message_box1.jpg"
    gfx::Pic edge;    // "Interface\Message_box2.jpg"
    gfx::Pic button;  // "Interface\win_button.tga"

    static BoxPics load(Ctx& ctx);
};

// The question box's button: id 0 or 1, its rectangle in the 640 × 480 layout.
struct QuestionButton {
    std::uint8_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool hit(glm::vec2 p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }
    friend bool operator==(const QuestionButton&, const QuestionButton&) = default;
};

// Stands for the interface's own action that a question confirms.
struct OwnAction {
    friend bool operator==(const OwnAction&, const OwnAction&) = default;
};
using QuestionCommand = std::variant<std::monostate, std::string, OwnAction>;

struct Question {
    static constexpr std::uint8_t NONE = 2;  // no button held
    static constexpr std::uint8_t OK = 2;    // the answer of the single button
    static constexpr std::uint8_t ESCAPE = 3;
    static constexpr std::uint8_t NOTHING = 255;

    std::vector<std::string> lines;  // one per row; a row may be empty
    QuestionCommand command;
    bool two_buttons = false;
    std::uint8_t pressed = NONE;

    // The top of the box for text size `s`.
    float top(float s) const;
    std::vector<QuestionButton> buttons(float s) const;
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const BoxPics& pics,
                glm::vec2 mouse) const;
    // The answered button (0 or 1 of two, 2 for the single one), 3 for Escape this frame, or
    // 255 for nothing.
    std::uint8_t update(const input::FrameInput& input, Player& sound, glm::vec2 mouse, float s);

    // Texts a..=b in order; an empty range gives none, numbers past the table empty texts.
    static std::vector<std::string> from_texts(std::size_t a, std::size_t b,
                                               const texts::Texts& texts);
};

// One line of the event entry box.
struct EntryLine {
    std::string text;
    glm::vec4 colour{1.0f, 0.7f, 0.0f, 1.0f};
    float x = 320.0f;
    float y = 0.0f;

    friend bool operator==(const EntryLine&, const EntryLine&) = default;
};

// Each paragraph broken into at most 7 lines of 50 units; the lines of all paragraphs placed
// 18 apart from y 115.
std::vector<EntryLine> entry_lines(std::span<const std::string> paragraphs);

// The values of the frame's digit keys, in order.
std::vector<std::uint8_t> digit_keys(std::span<const input::Key> keys);

// A quick slot names an item kind, wherever it lies in the bag.
struct QuickSlot {
    std::uint16_t code = 0;  // group × 512 + index
    std::uint8_t level = 0;
};
// The slots the interface starts with: items (14, 0), (14, 4) and (14, 8).
inline constexpr std::array<QuickSlot, 3> FIRST_QUICK_SLOTS{{{7168, 0}, {7172, 0}, {7176, 0}}};

// The bag items a quick slot stands for (the potion matching), by code and level.
using MatchItems =
    std::function<std::vector<vorn_client::items::Item>(std::uint16_t code, std::uint8_t level)>;

// Per slot, the durability bytes of its matching items added up.
std::array<std::uint32_t, 3> quick_counts(const std::array<QuickSlot, 3>& slots,
                                          const MatchItems& matching);

}  // namespace vorn_3d::ui::interface
