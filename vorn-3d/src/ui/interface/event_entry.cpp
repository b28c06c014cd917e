/*
 * Finds which event level a press means, whether the hero may enter it and with which ticket, and
 * draws the two entry windows. A press goes from the mouse position through Rows to an event
 * level, then through the class's band of hero levels and a ticket search in the bag, and comes
 * back as a PressResult. Drawing reads the same Rows and bands, so the lit button is the one a
 * press would hit. The castle and square halves share the helpers in event_entry but differ in
 * their tickets and in the order of their checks.
 */
#include "ui/interface/event_entry.hpp"

#include "tables/texts.hpp"
#include "ui/interface/question.hpp"

namespace vorn_3d::ui::interface::event_entry {

// What follows the first "%s" is copied untouched, so a number placeholder further on is still
// there for draw::format, which refusal_notice runs on some of the results. A text without "%s"
// comes back whole and the name is dropped.
std::string with_name(const texts::Texts& texts, std::size_t n, std::size_t with) {
    const std::string_view t = game_text(texts, n);
    const std::size_t at = t.find("%s");
    if (at == std::string_view::npos)
        return std::string(t);
    std::string out(t.substr(0, at));
    out += game_text(texts, with);
    out += t.substr(at + 2);
    return out;
}

namespace {

constexpr glm::vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

constexpr glm::vec4 NO_BACKGROUND{0.0f, 0.0f, 0.0f, 0.0f};
constexpr float BUTTON_X = 285.0f;
constexpr float BUTTON_W = 140.0f;
// The share of the row picture's width that is stretched over a button, 213/256.
constexpr float ROW_U = 0.83203125f;

bool on_buttons(float x) {
    return BUTTON_X <= x && x < BUTTON_X + BUTTON_W;
}

// The window back and the title strip both windows share.
void back_and_title(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                    const EntryPics& pics, std::size_t title) {
    layout_view(frame);
    const auto half = [&](const gfx::Pic& pic, float y, float h, float dv) {
        if (pic.tex)
            frame.bitmap(*pic.tex, state::picture(pic.alpha), {260.0f, y, 190.0f, h},
                         {0.0f, 0.0f, 0.7421875f, dv}, WHITE);
    };
    // The halves meet at y 256 and make a window 433 high. The lower one samples 177/256 of its
    // texture's height to match its 177 units. A half without a texture is skipped, and the title
    // is still written.
    half(pics.upper, 0.0f, 256.0f, 1.0f);
    half(pics.lower, 256.0f, 177.0f, 0.69140625f);
    draw::centred_text(writer, frame, game_text(texts, title), rgb(220, 220, 220), rgb(20, 20, 20),
                       true, 295.0f, 12.0f, 120.0f);
}

void row_button(gfx::Frame& frame, const gfx::Pic& pic, float y, float h, glm::vec4 tint) {
    if (pic.tex)
        frame.bitmap(*pic.tex, state::picture(pic.alpha), {BUTTON_X, y, BUTTON_W, h},
                     {0.0f, 0.0f, ROW_U, 1.0f}, tint);
}

// Text `bounded` with (level, lowest, highest), or text `open` with (level, lowest) when the
// band has an open top.
std::string band_label(const texts::Texts& texts, std::size_t level, Band b, std::size_t bounded,
                       std::size_t open) {
    // The bounded bands end at 330 or below and OPEN_TOP is 99999, so this limit parts the two
    // kinds. Square level 1 for class 0 passes 1, 15 and 130; its level 6 passes 6 and 331 with no
    // upper number.
    if (b.high < 10001) {
        const std::uint64_t args[] = {level, b.low, b.high};
        return draw::format(game_text(texts, bounded), args);
    }
    const std::uint64_t args[] = {level, b.low};
    return draw::format(game_text(texts, open), args);
}

// The level buttons of a window: `count` rows `height` high, `step` apart from `first`.
struct Rows {
    float first, step, height;
    std::size_t count;

    // Levels count from 1; a 0 would wrap round in the unsigned subtraction. Castle level 3 starts
    // at 170 + 35 * 2 = 240 and takes y from 240 up to, but not including, 270.
    float top(std::size_t level) const { return first + step * static_cast<float>(level - 1); }
    bool within(std::size_t level, float y) const {
        return top(level) <= y && y < top(level) + height;
    }
    // The step is larger than the height in both windows, so a press can fall between two buttons:
    // y 272 in the castle window lies below level 3 and above level 4 (275) and gives none.
    std::optional<std::size_t> at(float y) const {
        for (std::size_t u = 1; u <= count; ++u)
            if (within(u, y))
                return u;
        return std::nullopt;
    }
};

// The event level of a press on the buttons, if any.
std::optional<std::size_t> pressed_level(const Rows& rows, float x, float y) {
    if (!on_buttons(x))
        return std::nullopt;
    return rows.at(y);
}

}  // namespace

}  // namespace vorn_3d::ui::interface::event_entry

namespace vorn_3d::ui::interface::castle {

using namespace event_entry;

namespace {

// Neighbouring bands meet without gap or overlap, so a hero level from the lowest limit up fits
// exactly one event level. The position in the table is the event level less one.
constexpr std::array<Band, LEVELS> OWN_BANDS{
    {{10, 60}, {61, 110}, {111, 160}, {161, 210}, {211, 260}, {261, 310}, {311, OPEN_TOP}}};
constexpr std::array<Band, LEVELS> BANDS{
    {{15, 80}, {81, 130}, {131, 180}, {181, 230}, {231, 280}, {281, 330}, {331, OPEN_TOP}}};

constexpr Rows ROWS{170.0f, 35.0f, 30.0f, LEVELS};

// The order sets which slot is answered when the bag holds several tickets: (13, 18) of the
// event's own level first, (13, 47) of whatever level last.
std::optional<std::uint8_t> ticket(const FindItem& find, std::size_t level) {
    const auto l = static_cast<std::uint8_t>(level);
    if (auto s = find(13, 18, true, l))
        return s;
    // Event level 7 also takes the item of level 6, but one of level 7 goes first.
    if (level == 7)
        if (auto s = find(13, 18, true, 6))
            return s;
    return find(13, 47, false, 0);
}

}  // namespace

// The level must be 1 to 7; at() throws std::out_of_range for others, including 0, which wraps to
// a huge index.
Band band(std::uint8_t hero_class, std::size_t level) {
    return (own_bands(hero_class) ? OWN_BANDS : BANDS).at(level - 1);
}

PressResult press(bool carrying, std::uint8_t hero_class, std::uint16_t hero_level,
                  const FindItem& find, float x, float y) {
    const auto level = pressed_level(ROWS, x, y);
    // A hero outside the band gets NotHandled, the same answer as a press beside the buttons. A
    // class 0 hero of level 100 pressing at y 210 hits level 2 (205 to 235), whose band 81 to 130
    // holds.
    if (!level || !band(hero_class, *level).holds(hero_level))
        return {};
    const auto l = static_cast<std::uint8_t>(*level);
    // This comes before the ticket search, so a press while carrying can't lead to an entry.
    if (carrying)
        return {PressResult::Swallowed, l, 0, 0};
    if (const auto slot = ticket(find, *level))
        return {PressResult::Enter, l, *slot, 0};
    return {PressResult::Refused, l, 0, 854};
}

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const EntryPics& pics,
            bool carrying, std::uint8_t hero_class, std::uint16_t hero_level, float mouse_x,
            float mouse_y) {
    back_and_title(frame, writer, texts, pics, 846);
    for (std::size_t u = 1; u <= LEVELS; ++u) {
        const float y = ROWS.top(u);
        const Band b = band(hero_class, u);
        glm::vec4 tint{0.7f, 0.7f, 0.9f, 1.0f};
        // The band is tested before the mouse, so a closed level stays dim under the mouse, in
        // line with press, which doesn't handle it.
        if (!b.holds(hero_level))
            tint = {0.4f, 0.4f, 0.5f, 1.0f};
        else if (!carrying && on_buttons(mouse_x) && ROWS.within(u, mouse_y))
            tint = WHITE;
        row_button(frame, pics.row, y, 30.0f, tint);
        draw::centred_text(writer, frame, band_label(texts, u, b, 847, 848), rgb(190, 220, 255),
                           NO_BACKGROUND, true, 295.0f, y + 12.0f, 120.0f);
    }
    const auto lines = break_lines(game_text(texts, 832), 7, 26);
    for (std::size_t k = 0; k < lines.size(); ++k)
        draw::centred_text(writer, frame, lines[k], WHITE, NO_BACKGROUND, false, 290.0f,
                           64.0f + 20.0f * static_cast<float>(k), 130.0f);
    layout_view(frame);
}

std::optional<std::string> refusal_notice(std::uint8_t refusal, std::uint8_t code,
                                          const texts::Texts& texts) {
    const auto formatted = [&](const std::string& t, std::uint64_t n) {
        const std::uint64_t args[] = {n};
        return draw::format(t, args);
    };
    switch (refusal) {
        case 0:
            return std::string(game_text(texts, 854));
        case 1:
            return with_name(texts, 852, 1146);
        case 2:
            return std::string(game_text(texts, 686));
        case 3:
            return std::string(game_text(texts, 687));
        case 4:
            // The name must go in first: with_name fills the "%s", and the number then fills the
            // placeholder that is left.
            return formatted(with_name(texts, 853, 1146), 10);
        case 5:
            return formatted(std::string(game_text(texts, 867)), 6);
        // The code byte is read for this refusal alone; codes other than 8 and 9 give no notice.
        case 6:
            if (code == 8)
                return with_name(texts, 852, 1147);
            if (code == 9)
                return formatted(with_name(texts, 853, 1147), 100);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace vorn_3d::ui::interface::castle

namespace vorn_3d::ui::interface::square {

using namespace event_entry;

namespace {

constexpr std::array<Band, LEVELS> OWN_BANDS{
    {{15, 110}, {111, 160}, {161, 210}, {211, 260}, {261, 310}, {311, OPEN_TOP}}};
constexpr std::array<Band, LEVELS> BANDS{
    {{15, 130}, {131, 180}, {181, 230}, {231, 280}, {281, 330}, {331, OPEN_TOP}}};

constexpr Rows ROWS{187.0f, 40.0f, 35.0f, LEVELS};

// Unlike the castle search, this one takes (14, 19) of level 0 first, even when the bag also holds
// one of the event's own level.
std::optional<std::uint8_t> ticket(const FindItem& find, std::size_t level) {
    if (auto s = find(14, 19, true, 0))
        return s;
    if (auto s = find(14, 19, true, static_cast<std::uint8_t>(level)))
        return s;
    return find(13, 46, false, 0);
}

}  // namespace

Band band(std::uint8_t hero_class, std::size_t level) {
    return (own_bands(hero_class) ? OWN_BANDS : BANDS).at(level - 1);
}

PressResult press(bool carrying, std::uint8_t hero_class, std::uint16_t hero_level,
                  const FindItem& find, float x, float y) {
    const auto level = pressed_level(ROWS, x, y);
    if (!level)
        return {};
    const auto l = static_cast<std::uint8_t>(*level);
    // Carrying is tested before the band here, so the press is swallowed even on a level closed to
    // the hero.
    if (carrying)
        return {PressResult::Swallowed, l, 0, 0};
    const Band b = band(hero_class, *level);
    // Being outside the band is answered with a text, not ignored as in the castle window. A class
    // 0 hero of level 131 on event level 1 (15 to 130) gets 686, one of level 14 gets 687.
    if (hero_level > b.high)
        return {PressResult::Refused, l, 0, 686};
    if (hero_level < b.low)
        return {PressResult::Refused, l, 0, 687};
    if (const auto slot = ticket(find, *level))
        return {PressResult::Enter, l, *slot, 0};
    return {PressResult::Refused, l, 0, 677};
}

void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const EntryPics& pics,
            bool carrying, std::uint8_t hero_class, float mouse_x, float mouse_y) {
    back_and_title(frame, writer, texts, pics, 39);
    for (std::size_t u = 1; u <= LEVELS; ++u) {
        const float y = ROWS.top(u);
        const bool lit = !carrying && on_buttons(mouse_x) && ROWS.within(u, mouse_y);
        // The hero's level plays no part in the tint, as a press on a closed level still gets an
        // answer.
        row_button(frame, pics.row, y, 35.0f, lit ? WHITE : glm::vec4{0.9f, 0.8f, 0.7f, 1.0f});
        draw::centred_text(writer, frame, band_label(texts, u, band(hero_class, u), 645, 646),
                           rgb(255, 50, 20), NO_BACKGROUND, true, 297.0f, y + 12.0f, 116.0f);
    }
    // Texts 670 to 675 stand at y 65 to 165, above the first button at 187.
    for (std::size_t k = 0; k < 6; ++k)
        draw::centred_text(writer, frame, game_text(texts, 670 + k), WHITE, NO_BACKGROUND, false,
                           290.0f, 65.0f + 20.0f * static_cast<float>(k), 130.0f);
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::square
