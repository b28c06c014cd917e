/*
 * Draws the running bars and the countdown of timed events and builds the lines of their result
 * boxes. The bars share one progress block and differ in the phases they accept and the text they
 * count with. Result methods return lines with a position and colour, which box_lines converts for
 * the message box. Texts come by number and pass through fill_text when they hold values. Clocks
 * are in milliseconds, while a run's remaining time is in seconds.
 */
#include "ui/interface/event_bars.hpp"

#include "tables/texts.hpp"

#include <fmt/format.h>

#include <cmath>

namespace vorn_3d::ui::interface {

namespace {

constexpr glm::vec4 rgb(float r, float g, float b, float a = 255.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

constexpr glm::vec4 ORANGE = rgb(255, 150, 0);
constexpr glm::vec4 RED = rgb(255, 32, 32);
constexpr glm::vec4 LIGHT_GREEN{0.5f, 1.0f, 0.5f, 1.0f};
constexpr glm::vec4 NO_BACKGROUND{0.0f, 0.0f, 0.0f, 0.0f};

std::string filled(const texts::Texts& texts, std::size_t n, std::initializer_list<std::string> s) {
    return fill_text(game_text(texts, n), std::span<const std::string>(s.begin(), s.size()));
}

std::string number(std::int64_t v) {
    return std::to_string(v);
}

// The left edge that centres a text of `width` frame units on layout x `cx`.
float centred_left(const gfx::Frame& frame, float width, float cx) {
    // Measured widths are scaled to layout units before halving: a text 101 wide on a 1280 wide
    // frame has a half width of 25.25, rounded down to 25, so centring on 570 gives 545. A frame
    // with no width uses a factor of 1 and avoids the division.
    const float to_layout = frame.base.x > 0.0f ? 640.0f / frame.base.x : 1.0f;
    return cx - std::floor(width * to_layout / 2.0f);
}

// The progress block both events share, centred on x 570.
void progress(const castle_run::EventRun& run, std::size_t counter, Writer& writer,
              gfx::Frame& frame, const texts::Texts& texts, float clock) {
    const float s = draw::small_size(frame.base.x);
    // The width is measured at the small size, so the centring holds as long as bold_text draws at
    // that size.
    const auto bold_line = [&](const std::string& t, float y) {
        draw::bold_text(writer, frame, t, ORANGE, NO_BACKGROUND,
                        centred_left(frame, writer.width(t, s), 570.0f), y);
    };
    float label_y = 345.0f;
    // Without a goal the counter line is left out and the label takes its place at 345. With one,
    // the label moves down to 357, and the time follows 10 units below it in either case.
    if (run.goal != castle_run::EventRun::NO_GOAL) {
        bold_line(filled(texts, counter, {number(run.count), number(run.goal)}), 345.0f);
        label_y = 357.0f;
    }
    bold_line(std::string(game_text(texts, 865)), label_y);
    const TimeText time = time_text(run.seconds, clock);
    const float big = draw::big_size(frame.base.x);
    draw::big_text(writer, frame, time.text, time.colour, NO_BACKGROUND,
                   centred_left(frame, writer.width(time.text, big), 570.0f), label_y + 10.0f);
    layout_view(frame);
}

}  // namespace

std::string fill_text(std::string_view text, std::span<const std::string> strings) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both "%s" and "%d" take the next string in order, so the caller must pass the values in
        // the order the text uses them: "%s: %d" with "A" and "5" gives "A: 5". A mark with no
        // string left is removed, spare strings are ignored, and any other "%" is copied. Inserted
        // strings are not searched for marks, since the loop reads just `text`.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            if (next < strings.size())
                out += strings[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TimeText time_text(std::int32_t seconds, float clock) {
    // 125 seconds split into 2 and 125 - 120 = 5, giving " 02 : 05" before any third part.
    const std::int32_t m = seconds / 60;
    std::string t = fmt::format(" {:02} :", m);
    t += fmt::format(" {:02}", seconds - 60 * m);
    // The third part appears below 15 minutes. A clock of 1234.9 gives 1234 mod 60 = 34. The
    // remainder is taken before the conversion to int, which would be undefined for a value out of
    // range, and a clock that is not finite shows 00.
    if (m <= 14) {
        // The third part runs with the clock: its whole milliseconds modulo 60.
        const double c = std::isfinite(clock) ? std::fmod(std::trunc(double{clock}), 60.0) : 0.0;
        t += fmt::format(": {:02}", static_cast<int>(c));
    }
    // Red starts once fewer than five full minutes remain: 300 seconds is still orange, 299 is
    // red.
    return {std::move(t), m > 4 ? ORANGE : RED};
}

std::vector<msg_box::ResultLine> box_lines(std::span<const ResultLine> lines) {
    std::vector<msg_box::ResultLine> out;
    out.reserve(lines.size());
    for (const auto& l : lines)
        out.push_back({l.text, l.x.has_value(), l.x.value_or(0.0f), l.colour, l.y, l.bold});
    return out;
}

}  // namespace vorn_3d::ui::interface

namespace vorn_3d::ui::interface::castle_run {

void render_bar(const EventRun& run, Writer& writer, gfx::Frame& frame, const texts::Texts& texts,
                float clock) {
    // Phases outside 1, 2 and 5 draw nothing here; 6 to 8 belong to render_chaos_bar, so one run
    // never shows both bars.
    if ((run.phase != 1 && run.phase != 2 && run.phase != 5) || run.seconds <= 0)
        return;
    progress(run, run.phase == 5 ? 866 : 864, writer, frame, texts, clock);
}

std::optional<std::uint8_t> render_chaos_bar(const EventRun& run, Writer& writer, gfx::Frame& frame,
                                             const texts::Texts& texts, float clock) {
    // No value is returned when the bar is not drawn, so a count in range has no effect outside
    // these phases or once the time is up.
    if (run.phase < 6 || run.phase > 8 || run.seconds <= 0)
        return std::nullopt;
    progress(run, 1161, writer, frame, texts, clock);
    // The result depends on the tens of the count, and just for last digits 1 to 6: 43 gives 0, 33
    // gives 1, 23 gives 2, while 37 to 40 give none.
    if (run.count >= 41 && run.count <= 46)
        return 0;
    if (run.count >= 31 && run.count <= 36)
        return 1;
    if (run.count >= 21 && run.count <= 26)
        return 2;
    return std::nullopt;
}

void render_countdown(Countdown& countdown, Writer& writer, gfx::Frame& frame,
                      const texts::Texts& texts, float clock) {
    const std::int32_t kind = countdown.kind;
    if (countdown.active == 0 || kind < 1 || kind > 16)
        return;
    const float elapsed = clock - countdown.start;
    // The countdown ends itself: past 30 seconds it clears `active`, so later calls return early
    // until it is set again. `start` must come from the same clock as `clock`.
    if (elapsed > 30000.0f) {
        countdown.active = 0;
        return;
    }
    const auto k = static_cast<std::size_t>(kind);
    std::size_t text = 0;
    std::vector<std::string> args;
    // Each kind maps to a text number. Kinds 4 to 7 give 824 to 827 and take the name in text
    // 1146; kinds 11 to 14 give 824, 828, 826 and 827 with the name in text 1147. The name is
    // added before the seconds because fill_text fills marks in order.
    if (kind >= 4 && kind <= 7) {
        text = 820 + k;
        args.emplace_back(game_text(texts, 1146));
    } else if (kind == 11 || kind == 12 || kind == 13 || kind == 14) {
        text = kind == 12 ? 828 : 813 + k;
        args.emplace_back(game_text(texts, 1147));
    } else if (kind <= 10) {
        // Reached by kinds 1 to 3 and 8 to 10, as 4 to 7 were taken above: kind 3 gives text 642,
        // kind 8 gives 647.
        text = 639 + k;
    } else {
        text = kind == 15 ? 2384 : 2386;
    }
    // NaN counts as no time elapsed.
    const float gone = elapsed > 0.0f ? elapsed : 0.0f;
    // Whole seconds gone are taken from 30, so 12500 ms shows 18, and 0 appears just at the 30000
    // ms limit. A start later than the clock shows 30.
    args.push_back(number(30 - static_cast<std::int64_t>(std::trunc(gone / 1000.0f))));
    draw::text(writer, frame, fill_text(game_text(texts, text), args), rgb(128, 128, 255),
               rgb(0, 0, 0, 128), 10.0f, 372.0f);
    layout_view(frame);
}

std::vector<ResultLine> CastleResult::lines(const texts::Texts& texts) const {
    std::vector<ResultLine> out;
    out.push_back({std::string(game_text(texts, won ? 857 : 859)), {}, LIGHT_GREEN, 70.0f, false});
    out.push_back({std::string(game_text(texts, won ? 858 : 860)), {}, LIGHT_GREEN, 86.0f, false});
    float y = 106.0f;
    // Each value moves `y` on by 24, so a line left out leaves no gap: the score sits at 154 after
    // a win and at 130 after a loss, where the gold line is missing.
    const auto value = [&](std::size_t n, std::uint32_t v, glm::vec4 colour) {
        out.push_back({filled(texts, n, {number(v)}), {}, colour, y, true});
        y += 24.0f;
    };
    value(861, experience, rgb(210, 255, 210));
    if (won)
        value(862, gold, rgb(255, 210, 210));
    value(863, score, rgb(210, 210, 255));
    return out;
}

std::vector<ResultLine> ChaosResult::lines(const texts::Texts& texts) const {
    const auto pair = [&](std::size_t a, std::size_t b) {
        return fmt::format("{} {}", game_text(texts, a), game_text(texts, b));
    };
    std::vector<ResultLine> out;
    // Win and loss use the same two heights but swap the order: the joined line with text 1152
    // comes second after a win and first after a loss.
    if (won) {
        out.push_back({std::string(game_text(texts, 1151)), {}, LIGHT_GREEN, 80.0f, false});
        out.push_back({pair(1152, 858), {}, LIGHT_GREEN, 96.0f, false});
    } else {
        out.push_back({pair(1152, 860), {}, LIGHT_GREEN, 80.0f, false});
        out.push_back({std::string(game_text(texts, 1153)), {}, LIGHT_GREEN, 96.0f, false});
    }
    const glm::vec4 value = rgb(210, 255, 210);
    out.push_back({filled(texts, 1162, {number(experience)}), {}, value, 126.0f, true});
    out.push_back({filled(texts, 1163, {number(monsters)}), {}, value, 146.0f, true});
    out.push_back({filled(texts, 1164, {number(players)}), {}, value, 166.0f, true});
    return out;
}

}  // namespace vorn_3d::ui::interface::castle_run

namespace vorn_3d::ui::interface::square_run {

namespace {

struct RowColours {
    glm::vec4 rank_and_name, score, second, third;
};

// One score row: rank, name and the three values, each number right-aligned in its width.
void score_row(std::vector<ResultLine>& out, std::uint32_t rank,
               const vorn_client::proto::msg::ScoreEntry& row, float y, const RowColours& c) {
    // The widths pad numbers with spaces on the left: a score of 1234 becomes six spaces and four
    // digits, so each column can keep a fixed left edge.
    out.push_back({fmt::format("{:2}", rank), 219.0f, c.rank_and_name, y, false});
    out.push_back({row.name, 235.0f, c.rank_and_name, y, false});
    out.push_back({fmt::format("{:10}", row.score), 287.0f, c.score, y, false});
    out.push_back({fmt::format("{:6}", row.experience), 345.0f, c.second, y, false});
    out.push_back({fmt::format("{:6}", row.money), 383.0f, c.third, y, false});
}

}  // namespace

std::vector<ResultLine> SquareResult::lines(const texts::Texts& texts,
                                            std::string_view hero) const {
    std::vector<ResultLine> out;
    const std::string name(hero);
    out.push_back({std::string(game_text(texts, 647)), 229.0f, LIGHT_GREEN, 70.0f, false});
    out.push_back({filled(texts, 648, {name}), 229.0f, LIGHT_GREEN, 86.0f, false});
    const glm::vec4 head{0.5f, 0.5f, 1.0f, 1.0f};
    out.push_back({std::string(game_text(texts, 2041)), 219.0f, head, 110.0f, false});
    out.push_back({std::string(game_text(texts, 2047)), 297.0f, head, 110.0f, false});
    out.push_back({std::string(game_text(texts, 2050)), 345.0f, head, 110.0f, false});
    out.push_back({std::string(game_text(texts, 2053)), 383.0f, head, 110.0f, false});
    // The headings are returned even with no rows. Leaving here also guards the reads of rows[0]
    // below.
    if (rows.empty())
        return out;
    const RowColours ranking{WHITE, rgb(210, 210, 255), rgb(210, 255, 210), rgb(255, 210, 210)};
    // rows[0] is kept for the last line, so the ranking starts at rows[1] with rank 1. Ten ranked
    // rows reach y 270, just above the text at 286.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        score_row(out, static_cast<std::uint32_t>(i + 1), rows[i + 1],
                  126.0f + 16.0f * static_cast<float>(i), ranking);
    out.push_back({std::string(game_text(texts, 685)), 219.0f,
                   rows.size() == 1 ? rgb(230, 230, 0) : rgb(230, 189, 0), 286.0f, false});
    const RowColours own{rgb(230, 230, 0), rgb(189, 189, 0), rgb(189, 230, 0), rgb(230, 189, 0)};
    // The own row takes its rank from `own_rank`, because its place in the list says nothing about
    // it.
    score_row(out, own_rank, rows[0], 302.0f, own);
    return out;
}

}  // namespace vorn_3d::ui::interface::square_run
