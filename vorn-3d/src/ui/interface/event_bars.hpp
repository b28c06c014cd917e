#pragma once
// What a timed event shows while it runs and when it ends: the progress block on the right of
// the screen (a counter against its goal, a label and a large clock), the countdown line at the
// bottom left before an event starts, and the lines of the result boxes. The event records are
// the world scene's; the result box is the interface root's.

#include "ui/draw.hpp"
#include "ui/interface/msg_box.hpp"

#include <vorn_client/proto/msg/records.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface {

// Fills `text`: each "%s" or "%d" takes the next string, or nothing once they are used up; any
// other '%' is copied. Strings left over are ignored.
std::string fill_text(std::string_view text, std::span<const std::string> strings);

struct TimeText {
    std::string text;
    glm::vec4 colour{1.0f};
};
// The clock of an event: " mm :", " ss" and, below 15 minutes, ": cc" from the clock's
// milliseconds; orange from 5 minutes up, else red.
TimeText time_text(std::int32_t seconds, float clock);
// The bars take the clock only for the ": cc" part, which repeats in this many milliseconds.
inline constexpr double TIME_TEXT_PERIOD_MS = 60.0;

// One line of a result box; no x means centred on x 320.
struct ResultLine {
    std::string text;
    std::optional<float> x;
    glm::vec4 colour{1.0f};
    float y = 0.0f;
    bool bold = false;

    friend bool operator==(const ResultLine&, const ResultLine&) = default;
};

// Result lines as the message box draws them.
std::vector<msg_box::ResultLine> box_lines(std::span<const ResultLine> lines);

}  // namespace vorn_3d::ui::interface

namespace vorn_3d::ui::interface::castle_run {

// A running event as the server reports it (one for Vesper Spire, one for Riven Crag).
struct EventRun {
    static constexpr std::int32_t NO_GOAL = 0xffff;
    std::int32_t seconds = 0;  // left; nothing is drawn unless above 0
    std::int32_t goal = NO_GOAL;
    std::int32_t count = 0;
    std::uint8_t phase = 0;
};

// The countdown before an event starts.
struct Countdown {
    std::int32_t active = 0;  // 0 off
    std::int32_t kind = 0;    // 1..16
    float start = 0.0f;       // clock in milliseconds when it began
};

// The Vesper Spire block, in phases 1, 2 and 5.
void render_bar(const EventRun& run, Writer& writer, gfx::Frame& frame, const texts::Texts& texts,
                float clock);
// The Riven Crag block, in phases 6, 7 and 8; gives the ring stage of the count while drawn:
// 0 for 41..46, 1 for 31..36, 2 for 21..26.
std::optional<std::uint8_t> render_chaos_bar(const EventRun& run, Writer& writer, gfx::Frame& frame,
                                             const texts::Texts& texts, float clock);
// The countdown line; switches the record off 30 s after its start.
void render_countdown(Countdown& countdown, Writer& writer, gfx::Frame& frame,
                      const texts::Texts& texts, float clock);

struct CastleResult {
    std::uint32_t score = 0;
    std::uint32_t experience = 0;
    std::uint32_t gold = 0;
    bool won = false;
    std::vector<ResultLine> lines(const texts::Texts& texts) const;
};

struct ChaosResult {
    std::uint32_t monsters = 0;
    std::uint32_t experience = 0;
    std::uint32_t players = 0;
    bool won = false;
    std::vector<ResultLine> lines(const texts::Texts& texts) const;
};

}  // namespace vorn_3d::ui::interface::castle_run

namespace vorn_3d::ui::interface::square_run {

// Row 0 is the hero's own row, rows 1.. the ranking; a row's values are its score,
// experience and money.
struct SquareResult {
    std::vector<vorn_client::proto::msg::ScoreEntry> rows;
    std::uint8_t own_rank = 0;
    std::vector<ResultLine> lines(const texts::Texts& texts, std::string_view hero) const;
};

}  // namespace vorn_3d::ui::interface::square_run
