/*
 * Loads interface pictures and draws texts, boxes, numbers, tooltips and buttons for the
 * interface. Callers place things in the 640 × 480 layout, but text is measured and written in
 * frame points so that its size follows the real frame width. The text helpers therefore convert
 * the position, switch to the frame view, write, and switch back to the layout view, which later
 * layout drawing relies on. Widths handed back by the text helpers are in frame points, not layout
 * units.
 */
#include "ui/draw.hpp"

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::gfx {

Pic Pic::load(Ctx& ctx, std::string_view name) {
    Pic pic;
    const auto id = ctx.textures.load(ctx.gfx, ctx.data, name, Filter::Nearest, Wrap::Clamp);
    // A failed load gives the default picture with no texture, which callers must test before
    // drawing.
    if (!id)
        return pic;
    const Texture& t = ctx.gfx.texture(*id);
    pic.tex = *id;
    pic.width = t.width;
    pic.height = t.height;
    pic.used_width = t.used_width;
    pic.used_height = t.used_height;
    pic.alpha = t.alpha;
    return pic;
}

}  // namespace vorn_3d::gfx

namespace vorn_3d::ui {

float TextWriter::width(std::string_view text, float size) const {
    return text_.width(text, size);
}
float TextWriter::draw(gfx::Frame& frame, std::string_view text, glm::vec4 colour, bool bold,
                       float x, float y, float size) {
    return text_.draw(frame, text, colour, bold, x, y, size);
}
float TextWriter::scale() const {
    return text_.scale();
}
bool TextWriter::has_bold() const {
    return text_.has_bold();
}

namespace {

// Widths from 4e9 up also count as 0, which keeps the cast within the integer's range. A width of
// 1024 gives step 2, and 719.9 is cut to 719 and gives step 0.
std::uint32_t ladder_step(float width) {
    // NaN and negative widths count as the smallest.
    const std::uint32_t w = width >= 1.0f && width < 4.0e9f ? static_cast<std::uint32_t>(width) : 0;
    return w < 720 ? 0 : w < 912 ? 1 : w < 1152 ? 2 : 3;
}

}  // namespace

float small_size(float width) {
    // Runs from 12 to 15 in steps of one; a 1024 wide frame gets 14.
    return 12.0f + static_cast<float>(ladder_step(width));
}
float big_size(float width) {
    // Runs from 24 to 30 in steps of two, twice the small size at each step.
    return 24.0f + 2.0f * static_cast<float>(ladder_step(width));
}

void pixel_view(gfx::Frame& frame) {
    frame.text_view();
}
void layout_view(gfx::Frame& frame) {
    frame.screen_view();
}

void picture(gfx::Frame& frame, const gfx::Pic& pic, float x, float y, float pw, float ph) {
    // The zero sizes are refused because both are divisors below. Texture coordinates are
    // fractions of the storage size, so 100 texels of a 128 wide picture end at 0.78125.
    if (!pic.tex || pic.width == 0 || pic.height == 0)
        return;
    frame.bitmap(
        *pic.tex, state::picture(pic.alpha), {x, y, pw, ph},
        {0.0f, 0.0f, pw / static_cast<float>(pic.width), ph / static_cast<float>(pic.height)},
        WHITE);
}

void plain_box(gfx::Frame& frame, float x0, float y0, float x1, float y1, glm::vec4 colour) {
    // The empty texture rectangle makes the whole box sample one point of the white texture, so
    // only the colour shows.
    frame.bitmap(gfx::WHITE, state::FLAT, {x0, y0, x1 - x0, y1 - y0}, {0.0f, 0.0f, 0.0f, 0.0f},
                 colour);
}

float centred_x(float left, float box, float text_width) {
    // A 45 wide text in a box of 100 is moved by 27.5, rounded to 28. A text wider than the box
    // starts left of it: 15 in 10 gives -3.
    return left + std::round((box - text_width) / 2.0f);
}

std::string_view game_text(const texts::Texts& texts, std::size_t n) {
    // The number is checked before the lookup, so a number the table lacks never reaches it.
    return texts.has(n) ? texts.get(n) : std::string_view{};
}

std::string replace_all(std::string_view text, char code, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The inserted text is not scanned again, so a code inside it stays as it is. There is no
        // escape here, unlike in format: with code 's', "%%s" becomes "%" followed by the
        // replacement. A "%" at the very end is copied.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == code) {
            out += with;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    // Counts by UTF-8 bytes: continuation bytes add nothing, so "aé" is three bytes but gives 1 +
    // 2 = 3 columns, and a three-byte character still gives 2.
    for (unsigned char c : text) {
        if (c < 0x80)
            n += 1;
        else if ((c & 0xC0) != 0x80)  // a lead byte starts a wide character
            n += 2;
    }
    return n;
}

}  // namespace vorn_3d::ui

namespace vorn_3d::ui::interface::draw {

namespace {

constexpr glm::vec4 LABEL_COLOUR{0.902f, 0.863f, 0.784f, 1.0f};

// The frame view: one frame unit per view unit.
void frame_view(gfx::Frame& frame) {
    pixel_view(frame);
}

glm::vec2 to_frame(const gfx::Frame& frame, float x, float y) {
    // Layout point (320, 240) in a 1280 × 960 frame becomes (640, 480).
    return {x * frame.base.x / 640.0f, y * frame.base.y / 480.0f};
}

// The text once, or bold: the bold face, else a smear of n + 1 regular copies one unit wide.
void write(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour, bool bold,
           float x, float y, float size) {
    if (!bold) {
        writer.draw(frame, text, colour, false, x, y, size);
        return;
    }
    if (writer.has_bold()) {
        writer.draw(frame, text, colour, true, x, y, size);
        return;
    }
    // The copies are spread by fractions of a unit: a scale of 2 gives offsets 0, 0.5 and 1. The
    // lower bound of 1 avoids dividing by zero, and the cap of 16 bounds the number of draws.
    const float n = std::max(std::round(writer.scale()), 1.0f);
    const int copies = static_cast<int>(std::min(n, 16.0f));
    for (int i = 0; i <= copies; ++i)
        writer.draw(frame, text, colour, false, x + static_cast<float>(i) / n, y, size);
}

float text_at(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
              glm::vec4 background, float x, float y, bool bold, bool big) {
    // The size depends on the frame's width, so the same layout text takes up a different share of
    // the layout at different frame sizes.
    const float s = big ? draw::big_size(frame.base.x) : draw::small_size(frame.base.x);
    const float width = writer.width(text, s);
    frame_view(frame);
    const glm::vec2 p = to_frame(frame, x, y);
    // A background with zero alpha means no box. The box uses the floored width, the same value
    // that is returned, and big text gets one extra unit on the right.
    if (background.a > 0.0f)
        plain_box(frame, p.x, p.y, p.x + std::floor(width) + (big ? 1.0f : 0.0f), p.y + s,
                  background);
    write(writer, frame, text, colour, bold, p.x, p.y, s);
    layout_view(frame);
    return std::floor(width);
}

}  // namespace

float small_size(float width) {
    return ui::small_size(width);
}
float big_size(float width) {
    return ui::big_size(width);
}

std::string format(std::string_view tmpl, std::span<const std::uint64_t> args) {
    std::string out;
    out.reserve(tmpl.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        // A lone "%" at the end has no letter after it and is copied as it stands.
        if (c != '%' || i + 1 == tmpl.size()) {
            out += c;
            continue;
        }
        const char f = tmpl[i + 1];
        ++i;
        if (f == 'd' || f == 'u') {
            // A placeholder without an argument left vanishes: "%d/%u" with only 5 gives "5/".
            // Surplus arguments are ignored.
            if (next < args.size())
                out += std::to_string(args[next++]);
        } else if (f == '%') {
            out += '%';
        } else {
            out += '%';
            out += f;
        }
    }
    return out;
}

float number(gfx::Frame& frame, std::optional<gfx::TexId> strip, std::uint32_t value,
             glm::vec4 colour, float x, float y, float w, float h) {
    const std::string digits = std::to_string(value);
    const float n = static_cast<float>(digits.size());
    // The start allows a full w for each digit, while the digits advance by only 0.7 w and so
    // overlap. For 123 at x = 100 with w = 10, drawing starts at 85 and the returned end is 106.
    float gx = x - n * w / 2.0f;
    const float end = gx + n * 0.7f * w;
    // The end is worked out first, so callers get the same position with or without the strip.
    if (!strip)
        return end;
    for (char d : digits) {
        // The strip has 16 cells across and the digits use its upper half: 7 covers 0.4375 to 0.5.
        const float u = static_cast<float>(d - '0') / 16.0f;
        const float u1 = u + 1.0f / 16.0f;
        const std::array<gfx::Vertex, 6> quad{{
            {{gx, y, 0.0f}, {u, 0.0f}, colour},
            {{gx, y + h, 0.0f}, {u, 0.5f}, colour},
            {{gx + w, y + h, 0.0f}, {u1, 0.5f}, colour},
            {{gx, y, 0.0f}, {u, 0.0f}, colour},
            {{gx + w, y + h, 0.0f}, {u1, 0.5f}, colour},
            {{gx + w, y, 0.0f}, {u1, 0.0f}, colour},
        }};
        frame.draw(*strip, state::PICTURE_ALPHA, quad);
        gx += 0.7f * w;
    }
    return end;
}

float text(Writer& writer, gfx::Frame& frame, std::string_view t, glm::vec4 colour,
           glm::vec4 background, float x, float y) {
    return text_at(writer, frame, t, colour, background, x, y, false, false);
}

float bold_text(Writer& writer, gfx::Frame& frame, std::string_view t, glm::vec4 colour,
                glm::vec4 background, float x, float y) {
    // The measured width knows nothing of bold, so one unit is added for the smear's last copy.
    return text_at(writer, frame, t, colour, background, x, y, true, false) + 1.0f;
}

void big_text(Writer& writer, gfx::Frame& frame, std::string_view t, glm::vec4 colour,
              glm::vec4 background, float x, float y) {
    text_at(writer, frame, t, colour, background, x, y, true, true);
}

void centred_text(Writer& writer, gfx::Frame& frame, std::string_view t, glm::vec4 colour,
                  glm::vec4 background, bool bold, float x, float y, float w) {
    const float s = draw::small_size(frame.base.x);
    const float width = writer.width(t, s);
    frame_view(frame);
    const glm::vec2 p = to_frame(frame, x, y);
    const float box = w * frame.base.x / 640.0f;
    if (background.a > 0.0f)
        plain_box(frame, p.x, p.y, p.x + box, p.y + s, background);
    // The width is converted to frame points before centring: w = 200 in a 1280 wide frame is 400,
    // and a text 101 wide starts 149.5 in, floored after adding the left edge. Too wide a text
    // spills out on both sides.
    write(writer, frame, t, colour, bold, std::floor(p.x + (box - std::floor(width)) / 2.0f), p.y,
          s);
    layout_view(frame);
}

void centred_on(Writer& writer, gfx::Frame& frame, std::string_view t, glm::vec4 colour, float cx,
                float y, float size) {
    // Centring happens in layout units here, and size is in frame points: 101 points in a 1280
    // wide frame are 50.5 units, so the text starts 25 left of cx.
    const float layout_width = std::floor(writer.width(t, size)) * 640.0f / frame.base.x;
    const float left = cx - std::floor(std::floor(layout_width) / 2.0f);
    frame_view(frame);
    const glm::vec2 p = to_frame(frame, left, y);
    writer.draw(frame, t, colour, false, p.x, p.y, size);
    layout_view(frame);
}

float tip_text(Writer& writer, gfx::Frame& frame, std::string_view t, float x, float y) {
    const float s = draw::small_size(frame.base.x);
    // The text's width and height are brought into layout units, because the border and fill are
    // drawn in the layout view.
    const float tw = std::floor(writer.width(t, s)) * 640.0f / frame.base.x;
    const float th = s * 480.0f / frame.base.y;
    layout_view(frame);
    constexpr glm::vec4 black{0.0f, 0.0f, 0.0f, 1.0f};
    const auto line = [&](float x0, float y0, float x1, float y1) {
        frame.bitmap(gfx::WHITE, state::PICTURE_ALPHA, {x0, y0, x1 - x0, y1 - y0},
                     {0.0f, 0.0f, 0.0f, 0.0f}, black);
    };
    // Four lines one unit thick make the border: top, left, right, bottom. The translucent fill
    // goes inside them, and the text then lays its own opaque black box over the middle.
    line(x - 2.0f, y - 3.0f, x + tw + 2.0f, y - 2.0f);
    line(x - 2.0f, y - 3.0f, x - 1.0f, y + th + 1.0f);
    line(x + tw + 1.0f, y - 3.0f, x + tw + 2.0f, y + th + 1.0f);
    line(x - 2.0f, y + th, x + tw + 2.0f, y + th + 1.0f);
    plain_box(frame, x - 1.0f, y - 2.0f, x + tw + 1.0f, y + th, {0.0f, 0.0f, 0.0f, 0.8f});
    return text(writer, frame, t, WHITE, black, x, y);
}

float label_button(gfx::Frame& frame, Writer& writer, std::optional<gfx::TexId> pic, glm::vec4 rect,
                   std::string_view label, ButtonStyle style, float mouse_x, float mouse_y) {
    const float x = rect.x, y = rect.y, w = rect.z, h = rect.w;
    // The right and lower edges are outside, so buttons that touch never both count as hit.
    const bool hover = x <= mouse_x && mouse_x < x + w && y <= mouse_y;
    const bool inside = hover && mouse_y < y + h;
    glm::vec4 tint{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 at = rect;
    glm::vec2 uv{1.0f, 0.765625f};
    float offset = 0.0f;
    if (style == ButtonStyle::Disabled) {
        tint = {1.0f, 0.4f, 0.4f, 1.0f};
    } else if (style == ButtonStyle::Pressed) {
        // Pressing moves the top left corner by one unit but keeps the right and lower edges, and
        // the label moves along. The tint darkens only while the mouse is inside.
        at = {x + 1.0f, y + 1.0f, w - 1.0f, h - 1.0f};
        uv = {0.75f, 0.9375f};
        offset = 1.0f;
        if (inside)
            tint = {0.6f, 0.6f, 0.6f, 1.0f};
    } else if (inside) {
        tint = WHITE;
    }
    layout_view(frame);
    if (pic)
        frame.bitmap(*pic, state::PICTURE_ALPHA, at, {0.0f, 0.0f, uv.x, uv.y}, tint);
    const float s = draw::small_size(frame.base.x);
    const float width = writer.width(label, s);
    // The label's width is turned into layout units before centring: 80 points in a 1280 wide
    // frame are 40, so in a button 64 wide at x = 100 it starts at 112, or 113 when pressed.
    const float lx = std::trunc(x + offset + (w - width * 640.0f / frame.base.x + 0.5f) / 2.0f);
    const float ly = std::trunc(y + 1.0f + offset + (h - s * 480.0f / frame.base.y + 0.5f) / 2.0f);
    return text(writer, frame, label, LABEL_COLOUR, {0.0f, 0.0f, 0.0f, 0.0f}, lx, ly);
}

}  // namespace vorn_3d::ui::interface::draw
