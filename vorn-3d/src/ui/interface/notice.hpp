#pragma once
// The notice lines in the middle of the world screen: at most six, oldest first; heard notices
// blink, and an idle countdown pushes empty lines so that old notices scroll away.

#include "ui/draw.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vorn_3d::ui::interface::notice {

struct Notice {
    std::string text;
    std::uint8_t kind = 0;  // 0 a heard notice (blinking), else steady

    friend bool operator==(const Notice&, const Notice&) = default;
};

inline constexpr std::size_t MAX_LINES = 6;
inline constexpr std::uint32_t IDLE_TICKS = 300;
inline constexpr float SPLIT_WIDTH = 256.0f;

// The byte length of the longest prefix of whole characters, at least one, narrower than 256
// frame units at `size`; none when the first character alone is that wide.
std::optional<std::size_t> split_notice(std::string_view text, const Writer& writer, float size);

struct Notices {
    std::deque<Notice> lines;
    std::uint32_t countdown = IDLE_TICKS;
    std::uint32_t blink = 0;

    // Appends a line, dropping the oldest when six are held.
    void push(std::string text, std::uint8_t kind);
    // A notice heard from the server: a wide one as two lines; the countdown starts again.
    void hear(std::string_view text, const Writer& writer, float size);
    // One 40 ms tick: the blink counter runs, and an idle countdown that ran out pushes an
    // empty line.
    void tick();
    void render(Writer& writer, gfx::Frame& frame) const;
};

}  // namespace vorn_3d::ui::interface::notice
