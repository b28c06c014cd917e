#pragma once
// The chat line at the bottom of the world screen (a message box and a whisper-name box, the
// whisper-name history and the ring of names that whispered the hero) and the chat log that
// every chat line is added to.

#include "base/input.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace vorn_3d::ui::interface::chat {

// The colour kind of a chat log line: 0 a whisper, 1 a system line, 2 an interface message,
// 3 ordinary chat, 4 to 6 chat marked by its sender.
using Kind = std::uint8_t;

struct Line {
    std::string name;
    std::string text;
    Kind kind = 0;

    friend bool operator==(const Line&, const Line&) = default;
};

// A kind's text colour and the colour of the box behind it.
struct KindColours {
    glm::vec4 text;
    glm::vec4 background;
};
// Kinds past 6 show as ordinary chat.
KindColours colours(Kind kind);

// The lines of chat, oldest first. Only the newest `MAX_LINES` are kept.
struct ChatLog {
    static constexpr std::size_t MAX_LINES = 150;
    static constexpr std::size_t SHOWN = 6;
    std::deque<Line> lines;

    // Appends a line, dropping the oldest when the log is full.
    void push(std::string name, std::string text, Kind kind);
    // The six newest lines at the left, the newest lowest ("name: text", or the text alone).
    void render(Writer& writer, gfx::Frame& frame) const;
    // One line, or two when it is long: the text's longest prefix no wider than `limit` layout
    // units (at least one character), then the rest with no name. The rest is not split again.
    void push_wrapped(std::string_view name, std::string_view text, Kind kind,
                      const Writer& writer, float size, float frame_width, float limit);
};

// A heard chat line's sender mark: "~" gives kind 4, "@@" kind 6, "@" kind 5, each taken off
// the text; any other line (an empty one too) is ordinary chat, kind 3. A line starting with
// "#" is not shown: none.
std::optional<std::pair<std::string_view, Kind>> marked(std::string_view text);

// What Enter yields.
struct Request {
    enum class Kind : std::uint8_t { None, Say, Slash, Whisper };
    Kind kind = Kind::None;
    std::string name;  // the addressee of a whisper
    std::string text;

    friend bool operator==(const Request&, const Request&) = default;
};

inline constexpr std::size_t MESSAGE_COLUMNS = 59;
inline constexpr std::size_t NAME_COLUMNS = 10;

struct ChatLine {
    std::string text;
    std::string name;
    std::array<std::string, 5> history{};
    std::array<std::string, 10> whisperers{};
    // The message box, the name box, the whisper-mode marker.
    std::array<gfx::Pic, 3> pics{};
    std::uint64_t history_index = 0;
    std::uint64_t ring_index = 0;
    bool open = false;
    std::uint8_t focus = 0;  // 0 the message box, 1 the name box
    bool whisper_mode = true;
    bool block_whispers = false;

    static ChatLine load(Ctx& ctx);

    Request update(const input::FrameInput& input, Player& sound);
    // `time`: the interface clock in milliseconds; the caret shows for the first 500 ms of every
    // CARET_PERIOD_MS.
    void render(Writer& writer, gfx::Frame& frame, float time) const;
    static constexpr double CARET_PERIOD_MS = 1000.0;
    // Addresses a whisper to `to` while the line is open.
    bool whisper_to(std::string_view to, Player& sound);
    // Whether a hero of `level` may whisper to `to`: from level 6 on anyone, below only a name
    // that whispered first.
    bool may_whisper(std::string_view to, std::uint16_t level) const;
    // Records a whisperer while the hero is below level 10.
    void whispered_by(std::string_view from, std::uint16_t level);
    // Keeps the name box in the current history slot and takes the name of `slot`.
    void recall(std::uint64_t slot, Player& sound);

private:
    void type(std::string_view typed);
};

}  // namespace vorn_3d::ui::interface::chat
