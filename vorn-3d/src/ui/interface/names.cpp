/*
 * Keeps the balloon of each speaker in a slot and draws it as a label over the actor it belongs
 * to. set_balloon picks the slot and lets balloon_lines fill the two speech lines and their
 * timers. Those timers decide in place which labels exist and how wide they are, and in
 * draw_placed which rows show and how opaque they are. place works in 640 × 480 layout units and
 * hands on pointers into the label vector, so the labels must stay alive and unmoved until
 * draw_placed is done.
 */
#include "ui/interface/names.hpp"

#include "ui/interface/utf8.hpp"
#include "view/pick.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::names {

namespace {

constexpr float C = 1.0f / 255.0f;

glm::vec4 rgb(float r, float g, float b, float a = 255.0f) {
    return {r * C, g * C, b * C, a * C};
}

glm::vec4 name_colour(std::uint8_t index) {
    switch (index) {
    case 0: return rgb(150, 255, 240);
    case 1: return rgb(100, 120, 255);
    case 2: return rgb(140, 180, 255);
    case 3: return rgb(200, 220, 255);
    case 4: return rgb(255, 150, 60);
    case 5: return rgb(255, 80, 30);
    default: return rgb(255, 0, 0);
    }
}

// A line turns about half transparent once fewer than 10 ticks are left.
float line_alpha(std::int32_t timer) {
    return timer < 10 ? 128.0f * C : 1.0f;
}

// Kind 2 matches on the kind alone, so its id may differ between label and drawn actor. The result
// points into `drawn`.
const Drawn* find(const std::vector<Drawn>& drawn, Target t) {
    for (const Drawn& d : drawn)
        if (t.kind == 2 ? d.kind == 2 : d.kind == t.kind && d.id == t.id)
            return &d;
    return nullptr;
}

// The prefix as it stands before the name: a guild line ends in its title, so a blank keeps the
// two apart.
std::string prefix_before_name(const Label& l) {
    std::string p = l.prefix.value_or("");
    // The empty test comes first because back() on an empty string is undefined; an empty prefix
    // gets no blank.
    if (!p.empty() && p.back() != ' ')
        p += ' ';
    return p;
}

}  // namespace

std::pair<std::string, std::string> split_line(std::string_view text) {
    const auto c = static_cast<std::int64_t>(columns(text));
    // Signed, since `near` goes below zero for very short texts. For 20 columns near is 8 and far
    // 12: a space with 8 to 11 columns before it breaks the line, otherwise the first character
    // with 12 or more before it does.
    const std::int64_t far = c / 2 + 2, near = c / 2 - 2;
    std::int64_t so_far = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = interface::utf8::char_len(text, i);
        if (i + n >= text.size())
            break;  // the last character is never tested
        // Tested before this character's columns are added, so so_far counts only what stands
        // before it. The space itself goes to the second part.
        if (so_far >= far || (text[i] == ' ' && so_far >= near))
            return {std::string(text.substr(0, i)), std::string(text.substr(i))};
        so_far += static_cast<std::int64_t>(interface::utf8::char_columns(text, i));
        i += n;
    }
    return {{}, std::string(text)};
}

// timer2 is not asked, so a free slot can still hold an older line2 that has time left.
bool is_free(const Balloon& slot) {
    return slot.name.empty() || (slot.name_timer <= 0 && slot.timer1 <= 0);
}

// Two passes: the speaker's live slot is looked for among all slots before a free one is taken,
// otherwise a free slot lying earlier would give the speaker a second balloon.
Balloon* set_balloon(std::span<Balloon> slots, std::uint16_t kind, std::uint16_t id,
                     std::string_view name, std::uint8_t flag,
                     const std::optional<std::string>& extra, bool extra_flag,
                     const std::optional<Speech>& speech) {
    const bool says = speech && !speech->text.empty();
    for (Balloon& b : slots) {
        if (is_free(b) || b.actor.kind != kind || (kind != 2 && b.actor.id != id))
            continue;
        // Lines and timers are left as they are here, so that balloon_lines can push the line now
        // showing up. Without speech the name time becomes 10, even if more was left.
        b.name = std::string(name);
        b.colour = flag;
        b.prefix = extra;
        b.prefix_flag = extra_flag;
        if (says)
            balloon_lines(b, speech->text, speech->long_life);
        else
            b.name_timer = 10;
        return &b;
    }
    for (Balloon& b : slots) {
        if (!is_free(b))
            continue;
        // The reset clears the previous speaker's lines and timers; a line2 still running would
        // otherwise show under the new name. With speech name_timer stays 0 and timer1 alone keeps
        // the slot busy.
        b = Balloon{};
        b.name = std::string(name);
        b.prefix = extra;
        b.prefix_flag = extra_flag;
        b.actor = {kind, id};
        b.colour = flag;
        if (says)
            balloon_lines(b, speech->text, speech->long_life);
        else
            b.name_timer = 100;
        return &b;
    }
    return nullptr;
}

float draw_monster_name(Writer& writer, gfx::Frame& frame, std::string_view name) {
    const float W = frame.base.x, H = frame.base.y;
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!(W > 0.0f) || !(H > 0.0f))
        return 0.0f;
    const float s = ui::small_size(W);
    const float w = std::floor(writer.width(name, s));
    // Centring is done in whole layout units and then scaled back: 200 points in a frame 1280 wide
    // are 100 units, half is 50, so x is 270 units or 540 points.
    const float half = std::floor(std::trunc(w * 640.0f / W) / 2.0f);
    const float x = (320.0f - half) * W / 640.0f;
    const float y = 10.0f * H / 480.0f;
    pixel_view(frame);
    plain_box(frame, x, y, x + w, y + s, {100.0f / 255.0f, 0.0f, 0.0f, 1.0f});
    writer.draw(frame, name, {1.0f, 230.0f / 255.0f, 200.0f / 255.0f, 1.0f}, false, x, y, s);
    layout_view(frame);
    return w;
}

void balloon_lines(Label& label, std::string_view text, bool long_time) {
    // The shown line moves up with its remaining time. For a long text this has no effect, as both
    // lines are overwritten below.
    if (label.timer1 >= 1) {
        label.line2 = std::move(label.line1);
        label.line1.clear();
        label.timer2 = label.timer1;
    }
    const std::size_t cols = columns(text);
    // 12 columns stay for 12 * 2 + 160 = 184 ticks. The cap on the columns keeps the product
    // within 32 bits.
    const std::int32_t t = long_time ? 1000 : static_cast<std::int32_t>(
                                                  std::min<std::size_t>(cols, 1'000'000) * 2 + 160);
    if (cols >= 20) {
        auto [first, second] = split_line(text);
        // The first half goes to line2 because that is drawn above line1; equal times make both
        // halves end together.
        label.line2 = std::move(first);
        label.line1 = std::move(second);
        label.timer1 = label.timer2 = t;
    } else {
        label.line1 = std::string(text);
        label.timer1 = t;
    }
}

// Gives five text heights, not one: with a text size of 16 in a frame 960 high, 5 * 16 * 480 / 960
// = 40 units, where one text row takes 8.
std::int32_t row_height(const gfx::Frame& frame) {
    const float hf = std::trunc(frame.base.y);
    // The limits rule out division by zero and a cast beyond the integer range; NaN fails the
    // first test.
    if (!(hf >= 1.0f) || hf > 1.0e9f)
        return 0;
    const auto s = static_cast<std::int32_t>(ui::small_size(frame.base.x));
    return 5 * s * 480 / static_cast<std::int32_t>(hf);
}

std::vector<Placed> place(const std::vector<Label>& labels, const Writer& writer,
                          const gfx::Frame& frame, const std::vector<Drawn>& drawn,
                          const Project& project) {
    std::vector<Placed> out;
    const std::int32_t f = row_height(frame);
    if (f == 0 || !(frame.base.x > 0.0f))
        return out;
    const float s = ui::small_size(frame.base.x);
    for (const Label& l : labels) {
        if (l.name.empty() || (l.name_timer <= 0 && l.timer1 <= 0))
            continue;
        const Drawn* d = find(drawn, l.actor);
        if (!d)
            continue;
        // The anchor lies 60 world units above the actor's height; a point that does not project
        // gives no label.
        const auto p = project({d->x, d->y, d->height + 60.0f});
        if (!p)
            continue;
        // The box is as wide as its widest row, with 3 points to spare after the name. Lines whose
        // time is up do not count.
        float t = std::floor(writer.width(prefix_before_name(l) + l.name, s)) + 3.0f;
        if (l.timer1 > 0)
            t = std::max(t, std::floor(writer.width(l.line1, s)));
        if (l.timer2 > 0)
            t = std::max(t, std::floor(writer.width(l.line2, s)));
        const auto w = static_cast<std::int32_t>(std::trunc(t * 640.0f / frame.base.x));
        // The width is kept twice: in frame points for drawing the boxes, in layout units for the
        // overlap and edge tests.
        out.push_back({&l, p->x - w / 2, p->y - 36, t, w});
    }
    for (std::size_t a = 0; a < out.size(); ++a)
        for (std::size_t b = 0; b < out.size(); ++b) {
            if (a == b)
                continue;
            Placed& A = out[a];
            const Placed& B = out[b];
            // Only A moves, and only vertically. With f 40 and B at 100, an A at 110 goes up to 60
            // and an A at 120 goes down to 140. The comparisons are strict, so a distance of
            // exactly f no longer overlaps.
            if (B.x < A.x + A.w && A.x < B.x + B.w && B.y < A.y + f && A.y < B.y + f)
                A.y = A.y < B.y + f / 2 ? B.y - f : B.y + f;
        }
    return out;
}

void draw_placed(const std::vector<Placed>& placed, Writer& writer, gfx::Frame& frame) {
    const std::int32_t f = row_height(frame);
    if (placed.empty() || f == 0)
        return;
    const float W = frame.base.x, H = frame.base.y;
    const float s = ui::small_size(W);
    pixel_view(frame);
    for (const Placed& p : placed) {
        const Label& l = *p.label;
        // The outer max wins, so a label wider than the layout starts at the left edge and runs
        // out on the right.
        const std::int32_t x = std::max(std::min(p.x, 640 - p.w), 0);
        const std::int32_t y = std::max(std::min(p.y, 480 - f), 0);
        const float X = static_cast<float>(x) * W / 640.0f;
        const float Y = static_cast<float>(y) * H / 480.0f;
        const bool marked = l.prefix && l.prefix_flag;
        plain_box(frame, X, Y, X + p.width, Y + s,
                  marked ? rgb(60, 100, 0, 150) : rgb(20, 50, 80, 150));
        // A running timer2 claims two rows whatever timer1 holds, since line2 is always drawn with
        // line1 below it.
        const int rows = l.timer2 > 0 ? 2 : l.timer1 > 0 ? 1 : 0;
        if (rows > 0)
            plain_box(frame, X, Y + s, X + p.width, Y + s + static_cast<float>(rows) * s,
                      marked ? rgb(30, 50, 0, 150) : rgb(10, 30, 50, 150));
        // The name starts where the prefix ends, moved on by the width that draw returns.
        float nx = X;
        if (l.prefix)
            nx += writer.draw(frame, prefix_before_name(l),
                              l.prefix_flag ? rgb(200, 255, 0) : rgb(220, 200, 255), false, X, Y,
                              s);
        writer.draw(frame, l.name, name_colour(l.colour), false, nx, Y, s);
        glm::vec4 speech = rgb(230, 220, 200);
        if (l.timer2 > 0) {
            speech.a = line_alpha(l.timer2);
            writer.draw(frame, l.line2, speech, false, X, Y + s, s);
            speech.a = line_alpha(l.timer1);
            writer.draw(frame, l.line1, speech, false, X, Y + 2.0f * s, s);
        } else if (l.timer1 > 0) {
            speech.a = line_alpha(l.timer1);
            writer.draw(frame, l.line1, speech, false, X, Y + s, s);
        }
    }
}

void draw_names(const std::vector<Label>& labels, Writer& writer, gfx::Frame& frame,
                const std::vector<Drawn>& drawn, const camera::Camera& camera,
                glm::vec4 viewport, glm::vec2 window) {
    // The captures are references, which is enough because place uses the function only during
    // this call.
    const Project project = [&](glm::vec3 point) {
        return pick::project(camera, viewport, point, window.x, window.y);
    };
    draw_placed(place(labels, writer, frame, drawn, project), writer, frame);
}

}  // namespace vorn_3d::ui::names
