/*
 * Lays out the three option pages, draws them and turns a press into an action. The row tables are
 * built at compile time, and drawing and hit testing both read them, so what is shown and what
 * reacts stay aligned. press changes no setting itself: it returns a page change, a close or a
 * changed copy of the values for the caller to apply. Row codes tie the parts together, so a new
 * code needs its place in the tables, label and press, and a choice row also in is_choice,
 * boxes_of and selected_box.
 */
#include "ui/interface/options.hpp"

#include "tables/texts.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string>

namespace vorn_3d::ui::interface::options {

namespace {

constexpr float LEFT = 260.0f;
constexpr float RIGHT = 380.0f;

// Codes whose rows have a second line with boxes. These are the ones that press does not settle in
// its switch.
constexpr bool is_choice(std::uint8_t code) {
    return code == 8 || code == 10 || code == 11 || code == 14;
}

// Rows are stacked from y 30 with gaps of 8: a plain row takes 22 + 8, a choice row 44 + 8. On
// page 1 the tops are 30, 60, 90, 120, 172 and 202, the jump of 52 coming from code 8.
template <std::size_t N>
constexpr std::array<Row, N> layout(std::array<std::uint8_t, N> codes) {
    std::array<Row, N> out{};
    float top = 30.0f;
    for (std::size_t i = 0; i < N; ++i) {
        const bool choice = is_choice(codes[i]);
        out[i] = {codes[i], top, choice ? 44.0f : 22.0f};
        top += choice ? 52.0f : 30.0f;
    }
    return out;
}

constexpr auto PAGE0 = layout<5>({3, 4, 1, 2, 16});
constexpr auto PAGE1 = layout<6>({3, 6, 7, 8, 9, 15});
constexpr auto PAGE2 = layout<7>({3, 10, 11, 12, 13, 14, 15});

// A choice row's boxes: first left edge, width and step (edges inclusive), and the count.
struct Boxes {
    float first, width, step;
    std::size_t count;
};
// The default serves codes 11 and 14. Each set ends by x 368, inside the field that render draws
// behind the boxes.
Boxes boxes_of(std::uint8_t code) {
    switch (code) {
    case 8: return {270, 18, 20, 5};
    case 10: return {270, 12, 14, 7};
    default: return {270, 22, 25, 4};
    }
}

// press indexes these four tables with the box number unchecked, so each needs as many entries as
// boxes_of counts for its code: 5, 7, 4 and 4.
constexpr std::array<std::uint8_t, 5> VOLUMES{2, 4, 6, 8, 10};
constexpr std::array<float, 7> DISTANCES{800, 900, 1000, 1100, 1200, 1300, 1400};
constexpr std::array<std::array<std::uint32_t, 2>, 4> SIZES{{{800, 600}, {1024, 768},
                                                             {1280, 1024}, {1600, 1200}}};
constexpr std::array<float, 4> RANGES{1, 2, 3, 4};

// Gives null in the gaps between rows as well as outside the page. The pointer leads into the
// constant tables and stays valid.
const Row* row_at(std::uint8_t page, float x, float y) {
    if (!(LEFT <= x && x < RIGHT))
        return nullptr;
    for (const Row& r : rows(page))
        if (r.top <= y && y < r.top + r.height)
            return &r;
    return nullptr;
}

// The box under (x, y) on a choice row's second line, edges included.
std::optional<std::size_t> box_at(const Row& r, float x, float y) {
    if (!(r.top + 20.0f <= y && y <= r.top + 38.0f))
        return std::nullopt;
    const Boxes b = boxes_of(r.code);
    // For code 8 the boxes start at 270, 290, 310 and so on, 18 wide: x 300 lies in box 1, while
    // 289 falls between two boxes and gives none.
    for (std::size_t i = 0; i < b.count; ++i) {
        const float left = b.first + b.step * static_cast<float>(i);
        if (left <= x && x <= left + b.width)
            return i;
    }
    return std::nullopt;
}

// A distance of 960 gives index 2, as 1000 is nearer than 900. NaN makes every comparison false
// and gives index 0.
template <std::size_t N>
std::size_t nearest(const std::array<float, N>& table, float v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < N; ++i)  // a tie keeps the smaller
        if (std::fabs(table[i] - v) < std::fabs(table[best] - v))
            best = i;
    return best;
}

std::string on_off(std::string_view label, bool on) {
    return std::string(label) + "  " + (on ? "On" : "Off");
}

std::string number_text(float v) {
    // Rounding NaN, an infinity or a value beyond the integer type has no defined result, so these
    // show as 0.
    if (!std::isfinite(v) || std::fabs(v) > 1.0e15f)
        return "0";
    return std::to_string(static_cast<long long>(std::llround(v)));
}

// Code 3 is the heading, so its text depends on the page; the other codes read the same on each
// page. An unknown code gives an empty label.
std::string label(std::uint8_t page, std::uint8_t code, const Values& v, const texts::Texts& t) {
    const auto n = [&](std::size_t k) { return game_text(t, k); };
    switch (code) {
    case 1: return "声音";
    case 2: return "画面";
    case 3: return page == 0 ? std::string(n(385)) : page == 1 ? "声音" : "画面";
    case 4: return on_off(n(386), v.auto_attack);
    case 6: return on_off("音乐", v.sound.music);
    case 7: return on_off("音效", v.sound.effects);
    case 8: return std::string(n(389)) + "  " + std::to_string(v.sound.volume * 10u) + "%";
    case 9: return on_off(n(388), v.sound.whisper);
    case 10: return "视角距离  " + number_text(v.video.distance);
    case 11:
        return "窗口大小  " + std::to_string(v.video.width) + "x" + std::to_string(v.video.height);
    case 12: return on_off("全屏", v.video.fullscreen);
    case 13: return on_off("视角拖动", v.video.free_view);
    case 14: return fmt::format("视野范围  {}", v.video.view_range);
    case 15: return "返回";
    case 16: return std::string(n(387));
    default: return {};
    }
}

}  // namespace

// An unknown page has no rows; page_end then equals the top edge, mouse_on is false and press
// gives Missed.
std::span<const Row> rows(std::uint8_t page) {
    switch (page) {
    case 0: return PAGE0;
    case 1: return PAGE1;
    case 2: return PAGE2;
    default: return {};
    }
}

float page_end(std::uint8_t page) {
    const auto r = rows(page);
    return r.empty() ? 30.0f : r.back().top + r.back().height;
}

// Unlike row_at this includes the gaps between rows, so the mouse counts as on the page there too.
bool mouse_on(std::uint8_t page, float x, float y) {
    return LEFT <= x && x < RIGHT && 30.0f <= y && y < page_end(page);
}

std::optional<std::size_t> selected_box(std::uint8_t code, const Values& v) {
    switch (code) {
    case 8: {
        const std::uint8_t vol = v.sound.volume;
        if (vol < 2)
            return std::nullopt;
        // Values between two steps take the lower one: 5 selects box 1, which stands for 4. Below
        // 2 no box is selected.
        return vol < 4 ? 0 : vol < 6 ? 1 : vol < 8 ? 2 : vol < 10 ? 3 : 4;
    }
    case 10: return nearest(DISTANCES, v.video.distance);
    case 14: return nearest(RANGES, v.video.view_range);
    // Picks the largest listed size that fits in both directions: 1600 × 900 gives 1, for 1024 ×
    // 768. Less than 1024 wide gives 0 whatever the height.
    case 11: {
        const std::uint32_t w = v.video.width, h = v.video.height;
        if (w >= 1600)
            return h > 1199 ? 3 : h > 1023 ? 2 : h > 767 ? 1 : 0;
        if (w >= 1280)
            return h > 1023 ? 2 : h > 767 ? 1 : 0;
        if (w >= 1024)
            return h > 767 ? 1 : 0;
        return 0;
    }
    default: return std::nullopt;
    }
}

// Missed means that no row was hit, Nothing that a row was hit but there is nothing to change. The
// edits go into copies, so `values` keeps the old state for the comparison at the end.
Action press(std::uint8_t page, const Values& values, float x, float y) {
    const Row* r = row_at(page, x, y);
    if (!r)
        return Missed{};
    SoundValues sound = values.sound;
    VideoValues video = values.video;
    switch (r->code) {
    case 3: return Nothing{};
    case 1: return Page{1};
    case 2: return Page{2};
    case 15: return Page{0};
    case 16: return Close{};
    case 4: return Game{!values.auto_attack};
    case 6: sound.music = !sound.music; return Sound{sound};
    case 7: sound.effects = !sound.effects; return Sound{sound};
    case 9: sound.whisper = !sound.whisper; return Sound{sound};
    case 12: video.fullscreen = !video.fullscreen; return Video{video};
    case 13: video.free_view = !video.free_view; return Video{video};
    default: break;
    }
    // Only choice rows get here. A press on their label line or between boxes changes nothing.
    const auto box = box_at(*r, x, y);
    if (!box)
        return Nothing{};
    if (r->code == 8)
        sound.volume = VOLUMES[*box];
    else if (r->code == 10)
        video.distance = DISTANCES[*box];
    else if (r->code == 11) {
        video.width = SIZES[*box][0];
        video.height = SIZES[*box][1];
    } else {
        video.view_range = RANGES[*box];
    }
    // One row changes one group at most, so testing sound first hides no video change. The values
    // are compared, not the boxes: at volume 5 a press on the lit box 1 still sets 4.
    if (!(sound == values.sound))
        return Sound{sound};
    if (video == values.video)
        return Nothing{};
    return Video{video};
}

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const gfx::Pic& window,
            std::uint8_t page, const Values& values, float mx, float my) {
    layout_view(frame);
    const Row* hovered = row_at(page, mx, my);
    const float s = draw::small_size(frame.base.x);
    const auto quad = [&](glm::vec4 rect, gfx::state::State st, glm::vec4 colour) {
        frame.bitmap(gfx::WHITE, st, rect, {0.0f, 0.0f, 0.0f, 0.0f}, colour);
    };
    for (const Row& r : rows(page)) {
        // Without the window texture the row loses its background only; label and boxes are still
        // drawn.
        if (window.tex)
            frame.bitmap(*window.tex, state::OPAQUE, {LEFT, r.top, RIGHT - LEFT, r.height},
                         {0.0f, 0.0f, 0.832f, 1.0f}, WHITE);
        if (hovered && hovered->code == r.code)
            quad({LEFT, r.top, RIGHT - LEFT, r.height}, state::GLOW, {0.8f, 0.6f, 0.4f, 1.0f});
        draw::centred_on(writer, frame, label(page, r.code, values, texts), WHITE, 320.0f,
                         r.top + 5.0f, s);
        if (!is_choice(r.code))
            continue;
        // The black field is drawn over a grey one that is a unit larger on each side, which
        // leaves a thin border.
        quad({268, r.top + 18.0f, 102, 22}, state::OPAQUE, {0.2f, 0.2f, 0.2f, 1.0f});
        quad({269, r.top + 19.0f, 100, 20}, state::OPAQUE, {0.0f, 0.0f, 0.0f, 1.0f});
        const Boxes b = boxes_of(r.code);
        const auto chosen = selected_box(r.code, values);
        const auto pointed = hovered && hovered->code == r.code ? box_at(r, mx, my) : std::nullopt;
        for (std::size_t i = 0; i < b.count; ++i) {
            const glm::vec4 rect{b.first + b.step * static_cast<float>(i), r.top + 20.0f, b.width,
                                 18.0f};
            // All boxes up to the chosen one light up, like a level bar; with none chosen all stay
            // dark.
            const bool lit = chosen && i <= *chosen;
            quad(rect, state::OPAQUE,
                 lit ? glm::vec4{0.8f, 0.6f, 0.3f, 1.0f} : glm::vec4{0.24f, 0.18f, 0.09f, 1.0f});
            // An empty `pointed` equals no index, so nothing glows when the mouse is off the
            // boxes.
            if (pointed == i)
                quad(rect, state::GLOW, {0.3f, 0.25f, 0.2f, 1.0f});
        }
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::options
