#pragma once
// The framed boxes in the middle of the world screen: the notice box with OK, the question box
// with OK and cancel, the event result box and the small box of one or two lines; how a notice
// is wrapped into lines and how the question boxes lay theirs out.

#include "ui/draw.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface::msg_box {

// Whether (x, y) lies in the half-open rectangle [x0, x1) × [y0, y1), as the windows test
// their presses.
inline bool within(float x, float y, float x0, float y0, float x1, float y1) {
    return x0 <= x && x < x1 && y0 <= y && y < y1;
}

// A placed line of a question box: centred on x, its top at y, in the 640 × 480 layout.
struct Line {
    std::string text;
    glm::vec4 colour{1.0f};
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Line&, const Line&) = default;
};

// A line of an event result box: at x when given, else centred on x 320.
struct ResultLine {
    std::string text;
    bool has_x = false;
    float x = 0.0f;
    glm::vec4 colour{1.0f};
    float y = 0.0f;
    bool bold = false;
};

// Which event a result box reports.
enum class ResultKind : std::uint8_t { Castle, Chaos, Square };

// A line of the small box, centred on x 320 at y; large lines use the big text size.
struct SmallLine {
    std::string text;
    float y = 0.0f;
    bool large = false;
};

// Textures by slot.
enum Pic : std::uint8_t { SMALL, MIDDLE, EDGE, OK, OK_LIT, CANCEL, CANCEL_LIT };

struct MessageBox {
    std::array<gfx::Pic, 7> pics{};

    static MessageBox load(Ctx& ctx);

    void render_notice(gfx::Frame& frame, Writer& writer, std::span<const std::string_view> lines,
                       float mouse_x, float mouse_y) const;
    void render_question(gfx::Frame& frame, Writer& writer, std::span<const Line> lines,
                         std::uint8_t rows, float mouse_x, float mouse_y, float offset) const;
    void render_result(gfx::Frame& frame, Writer& writer, ResultKind kind,
                       std::span<const ResultLine> lines, float mouse_x, float mouse_y) const;
    void render_small(gfx::Frame& frame, Writer& writer, std::span<const SmallLine> lines,
                      std::uint8_t buttons, float mouse_x, float mouse_y) const;
    // The big box: top edge, `pieces` middle pieces, bottom edge, and the OK button at (x, y).
    void render_frame(gfx::Frame& frame, std::uint64_t pieces, float ok_x, float ok_y,
                      float mouse_x, float mouse_y) const;
};

// The middle pieces of a notice box of `count` lines.
std::uint64_t notice_pieces(std::size_t count);

// A notice wrapped into at most `most_lines` lines of `width` columns (a character up to
// U+007F counts 1, any other 2), preferring to break after a space that lies close before the
// break; the rest beyond the last line is dropped. Slices of `text`.
std::vector<std::string_view> wrap(std::string_view text, std::uint64_t most_lines,
                                   std::uint64_t width);

// Placed lines of a question box: layout 0 the interface's own question, 1 the fusion kiln's
// (with its title), 2 the trade question.
std::vector<Line> lines(std::uint8_t layout, std::span<const std::string> texts,
                        const std::optional<std::string>& title = std::nullopt);

}  // namespace vorn_3d::ui::interface::msg_box
