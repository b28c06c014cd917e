/*
 * Draws the bottom bar in separate passes that share one set of loaded pictures and take all
 * values from the status handed in. Each pass sets the layout view itself, so it does not depend
 * on what was drawn before. Values are clamped to their maximum before they become heights,
 * numbers and tooltip arguments, except for experience, whose tooltip shows the raw figures.
 * Hovering is tested against fixed rectangles while drawing, and no hover state is kept.
 */
#include "ui/interface/bar.hpp"

#include "tables/texts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::ui::interface::bar {

namespace {

constexpr glm::vec4 TINT{1.0f, 0.95f, 0.75f, 1.0f};
constexpr glm::vec4 GREY{0.6f, 0.6f, 0.6f, 1.0f};

// The order must match the enum below, since pictures are loaded by position and looked up by its
// names.
constexpr const char* FILES[15] = {
    "Interface\\Menu01_new.jpg",       "Interface\\Menu02.jpg",
    "Interface\\Menu03_new.jpg",       "Interface\\Menu04.tga",
    "Interface\\Menu_Red.jpg",         "Interface\\Menu_Blue.jpg",
    "Interface\\Menu_Green.jpg",       "Interface\\Menu_Party.jpg",
    "Interface\\Menu_Character.jpg",   "Interface\\Menu_Inventory.jpg",
    "Interface\\menu_cashshop.OZJ",    "Interface\\Guild.jpg",
    "Interface\\Menu03_new_AG.jpg",    "Interface\\menu01_new2_SD.jpg",
    "Interface\\FontTest.tga",
};

enum Pic : std::size_t {
    // PARTY to FOURTH must stay next to each other, because the window buttons are reached as
    // PARTY + i.
    LEFT, MIDDLE, RIGHT, ORNAMENT, RED, BLUE, GREEN, PARTY, CHARACTER, INVENTORY, FOURTH, GUILD,
    AG, SD, NUMERALS
};

void pic_at(gfx::Frame& frame, const gfx::Pic& pic, gfx::state::State st, glm::vec4 rect,
            glm::vec4 uv, glm::vec4 colour = WHITE) {
    // Unlike picture, this takes the state and texture rectangle from the caller, which allows
    // mirrored pictures.
    if (pic.tex)
        frame.bitmap(*pic.tex, st, rect, uv, colour);
}

bool inside(float mx, float my, float x0, float y0, float x1, float y1) {
    // The right and lower edges are excluded, so neighbouring areas never both answer.
    return x0 <= mx && mx < x1 && y0 <= my && my < y1;
}

void tip(Writer& writer, const texts::Texts& texts, gfx::Frame& frame, std::size_t n,
         std::initializer_list<std::uint64_t> args, float x, float y) {
    const std::vector<std::uint64_t> a(args);
    draw::tip_text(writer, frame, draw::format(game_text(texts, n), a), x, y);
}

std::uint32_t whole(float r) {
    // Written as a negation so that NaN also gives 0.
    if (!(r > 0.0f))
        return 0;
    // As a float this constant is rounded to 2^32, the first value the cast could not hold.
    if (r >= 4294967295.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

// A column (AG or SD): the value clamped to the maximum, the maximum taken as at least 1.
struct Column {
    std::uint32_t v, m, h;
};
Column column(std::uint16_t value, std::uint16_t maximum) {
    const std::uint32_t m = std::max<std::uint32_t>(maximum, 1);
    const std::uint32_t v = std::min<std::uint32_t>(value, m);
    // The full height is 36 and the division cuts down: 50 of 200 gives 9, while 1 of 100 gives 0
    // and shows no fill. The product stays far below the 32-bit limit for 16-bit values.
    return {v, m, v * 36 / m};
}

}  // namespace

std::uint64_t exp_at_level(std::uint16_t level) {
    // Returning early also keeps level - 1 from wrapping at level 0.
    if (level <= 1)
        return 0;
    const std::uint64_t l = level - 1u;
    // Level 2 gives 10 · 1 · 10 = 100, and level 3 gives 10 · 4 · 11 = 440.
    std::uint64_t e = 10 * l * l * (l + 9);
    // Here l is at least 256, so neither unsigned difference can wrap. Level 257 adds 1 · (256000
    // - 246000) = 10000.
    if (level > 256)
        e += (l - 255) * (l - 255) * (1000 * l - 246000);
    return e;
}

Bar Bar::load(Ctx& ctx) {
    Bar bar;
    for (std::size_t i = 0; i < bar.pics.size(); ++i)
        bar.pics[i] = gfx::Pic::load(ctx, FILES[i]);
    return bar;
}

void Bar::render_back(gfx::Frame& frame) const {
    layout_view(frame);
    pic_at(frame, pics[ORNAMENT], state::PICTURE_ALPHA, {0, 387, 108, 45},
           {0, 0, 0.84375f, 0.703125f});
    // The texture rectangle starts at its right end and has a negative width, which mirrors the
    // left ornament.
    pic_at(frame, pics[ORNAMENT], state::PICTURE_ALPHA, {532, 387, 108, 45},
           {0.84375f, 0, -0.84375f, 0.703125f});
    pic_at(frame, pics[LEFT], state::OPAQUE, {0, 432, 256, 48}, {0, 0, 1, 0.75f});
    pic_at(frame, pics[MIDDLE], state::OPAQUE, {256, 432, 128, 48}, {0, 0, 1, 0.75f});
    pic_at(frame, pics[RIGHT], state::OPAQUE, {384, 432, 256, 48}, {0, 0, 1, 0.75f});
}

void Bar::render_exp(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                     const Status& s, float mx, float my) const {
    layout_view(frame);
    // Level 0 draws neither bar nor number, yet the tooltip below still answers.
    if (s.level != 0) {
        const std::uint64_t base = exp_at_level(s.level);
        float r = 0.0f;
        // Both tests are needed: they keep the unsigned differences from wrapping and the divisor
        // above zero. At level 2 with 185 experience and 440 as the next, r is 85 / 340 · 10 =
        // 2.5, so the bar is half full, 99 units, and the number is 2.
        if (s.exp > base && s.next_exp > base)
            r = static_cast<float>(s.exp - base) / static_cast<float>(s.next_exp - base) * 10.0f;
        // The part of the current tenth: in (0, 1] for r > 0, 1 exactly at a whole tenth.
        const float p = r <= 1.0f ? r : r - std::ceil(r) + 1.0f;
        if (p > 0.0f)
            frame.bitmap(gfx::WHITE, state::OPAQUE, {221, 439, 198.0f * p, 4}, {0, 0, 0, 0},
                         {0.92f, 0.8f, 0.34f, 1.0f});
        draw::number(frame, pics[NUMERALS].tex, whole(r), {0.91f, 0.81f, 0.6f, 1.0f}, 425, 434,
                     9, 10);
    }
    if (inside(mx, my, 219, 439, 421, 445))
        tip(writer, texts, frame, 201, {s.exp, s.next_exp}, 223, 424);
}

namespace {

// One column: its picture `h` high ending at `bottom`, its number, and its tooltip over the
// column's rows 437..473.
struct ColumnAt {
    float x, bottom, number_x;
    glm::vec4 tint;
    std::size_t text;
    float tip_x;
};

void render_column(const Bar& bar, const gfx::Pic& pic, Writer& writer, const texts::Texts& texts,
                   gfx::Frame& frame, std::uint16_t value, std::uint16_t maximum,
                   const ColumnAt& at, float mx, float my) {
    layout_view(frame);
    const Column c = column(value, maximum);
    const float h = static_cast<float>(c.h);
    // The fill grows upwards from the bottom, but the texture is read from its top, so the
    // picture's upper edge always rides on top of the fill.
    pic_at(frame, pic, state::PICTURE_ALPHA, {at.x, at.bottom - h, 15, h},
           {0, 0, 0.9375f, h / 64.0f}, at.tint);
    draw::number(frame, bar.pics[NUMERALS].tex, c.v, at.tint, at.number_x, 467, 9, 10);
    // The tooltip gets the clamped pair, so a maximum of 0 is shown as 1.
    if (inside(mx, my, at.x, 437, at.x + 15, 473))
        tip(writer, texts, frame, at.text, {c.v, c.m}, at.tip_x, 419);
}

}  // namespace

void Bar::render_ag(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                    const Status& s, float mx, float my) const {
    // The placement values go by position in ColumnAt: left edge, bottom, number centre, tint,
    // text number, tooltip x.
    render_column(*this, pics[AG], writer, texts, frame, s.ag, s.max_ag,
                  {551, 473, 571, TINT, 214, 546}, mx, my);
}

void Bar::render_sd(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                    const Status& s, float mx, float my) const {
    render_column(*this, pics[SD], writer, texts, frame, s.sd, s.max_sd,
                  {73, 474, 98, WHITE, 2037, 68}, mx, my);
}

void Bar::render_orbs(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                      const Status& s, std::uint64_t windows, std::array<std::uint32_t, 3> quick,
                      const skill_bar::SkillBar& skill_bar, const HeroSkills& hero,
                      const skills::SkillTable& table, float mx, float my) const {
    layout_view(frame);
    // An orb with a maximum of 0 counts its maximum as 1, as the columns do, so the empty
    // part never divides by zero.
    const auto orb = [&](const gfx::Pic& pic, std::uint16_t value, std::uint16_t maximum, float x,
                         std::size_t text, float tip_x) {
        const std::uint32_t m = std::max<std::uint32_t>(maximum, 1);
        const std::uint32_t v = std::min<std::uint32_t>(value, m);
        // The empty part of the 48 rows. With 30 of 120 it is 36, so the picture is drawn from y =
        // 468, 12 high, and its texture starts at 0.5625. Moving both together keeps the picture
        // still while the level falls.
        const float e = static_cast<float>(m - v) / static_cast<float>(m) * 48.0f;
        pic_at(frame, pic, state::PICTURE_ALPHA, {x, 432 + e, 53, 48 - e},
               {0, e / 64.0f, 0.828125f, 0.75f - e / 64.0f});
        if (inside(mx, my, x, 432, x + 53, 480))
            tip(writer, texts, frame, text, {v, m}, tip_x, 419);
        return v;
    };
    // The clamped values are kept for the numbers drawn further down.
    const std::uint32_t life =
        orb(s.green_life ? pics[GREEN] : pics[RED], s.life, s.max_life, 97, 358, 103);
    const std::uint32_t mana = orb(pics[BLUE], s.mana, s.max_mana, 489, 359, 495);

    constexpr std::size_t TIPS[4] = {361, 362, 363, 2277};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(windows >> (8 * i));
        // This ends the loop, so a 2 in one byte also drops the lit picture and tooltip of the
        // buttons after it. The guild button is handled separately.
        if (b == 2)
            break;
        const float x = 348.0f + 31.0f * static_cast<float>(i);
        // Only the lit picture is drawn here, so a closed window adds nothing but still has its
        // tooltip.
        if (b & 1)
            pic_at(frame, pics[PARTY + i], state::PICTURE_ALPHA, {x, 452, 24, 24},
                   {0, 0, 0.75f, 0.75f});
        if (inside(mx, my, x, 452, x + 24, 476))
            tip(writer, texts, frame, TIPS[i], {}, x, 437);
    }
    if (static_cast<std::uint8_t>(windows >> 32) & 1)
        pic_at(frame, pics[GUILD], state::PICTURE_ALPHA, {582, 459, 52, 18},
               {0, 0, 0.8125f, 0.5625f});
    if (inside(mx, my, 582, 459, 634, 477))
        tip(writer, texts, frame, 364, {}, 582, 444);

    skill_bar.render(frame, hero, table);
    // Set again so that the numbers do not depend on the view the skill bar leaves behind.
    layout_view(frame);

    const auto strip = pics[NUMERALS].tex;
    draw::number(frame, strip, s.x, GREY, 24, 462, 8, 9);
    draw::number(frame, strip, s.y, GREY, 48, 462, 8, 9);
    draw::number(frame, strip, life, TINT, 140, 467, 9, 10);
    draw::number(frame, strip, mana, TINT, 540, 467, 9, 10);
    constexpr float QUICK_X[3] = {228, 259, 290};
    // A count of 0 leaves its quick slot without a number.
    for (std::size_t i = 0; i < 3; ++i)
        if (quick[i] != 0)
            draw::number(frame, strip, quick[i], TINT, QUICK_X[i], 447, 9, 10);
}

}  // namespace vorn_3d::ui::interface::bar
