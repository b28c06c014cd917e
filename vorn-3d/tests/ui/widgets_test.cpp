// The drawing helpers, the button's press rule and the text box.

#include "fixture.hpp"

#include "ui/button.hpp"
#include "ui/draw.hpp"
#include "ui/text_box.hpp"

#include <array>
#include <cstdint>

using namespace ui_test;
namespace d = vorn_3d::ui::interface::draw;
using vorn_3d::ui::Button;
using vorn_3d::ui::TextBox;

TEST(Format, FillsNumbersAndCopiesTheRest) {
    struct Case {
        std::string_view tmpl;
        std::vector<std::uint64_t> args;
        std::string want;
    };
    // %d and %u each take the next argument and print nothing once these run out. %x and %s are
    // copied whole and use none up, so in "%s %d" the 3 goes to %d. A lone % at the end stays.
    const Case cases[] = {
        {"%d%%", {7}, "7%"},
        {"%d and %d", {1}, "1 and "},
        {"%u/%d", {18446744073709551615ull, 2}, "18446744073709551615/2"},
        {"%x", {5}, "%x"},
        {"50%", {}, "50%"},
        {"%s %d", {3}, "%s 3"},
        {"", {1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d::format(c.tmpl, c.args), c.want) << c.tmpl;
}

TEST(Ladder, SizesByTruncatedWidth) {
    // The width is cut to a whole number first, so 719.9 counts as 719. Sizes step up at 720, 912
    // and 1152; a negative width gets the smallest.
    const std::array<std::pair<float, float>, 7> cases{
        {{719.9f, 12}, {720, 13}, {911, 13}, {912, 14}, {1151, 14}, {1152, 15}, {-5, 12}}};
    for (auto [w, s] : cases) {
        EXPECT_EQ(d::small_size(w), s) << w;
        EXPECT_EQ(d::big_size(w), 2 * s) << w;
    }
    EXPECT_EQ(d::small_size(719), 12);
}

TEST(Number, GlyphsAndTheAbsentStrip) {
    auto f = frame_of(640, 480);
    // The number is centred on x by full glyph widths, but the pen moves 0.7 of a width: one glyph
    // of 10 starts at 100 − 5 = 95 and the returned end is 95 + 7 = 102.
    EXPECT_FLOAT_EQ(d::number(f, 3, 0, {1, 1, 1, 1}, 100, 50, 10, 12), 100 - 5 + 7);
    ASSERT_EQ(f.vertices.size(), 6u);  // one glyph for 0
    EXPECT_FLOAT_EQ(f.vertices[0].pos.x, 95);
    EXPECT_FLOAT_EQ(rect_of(f, draws(f, vorn_3d::ui::state::PICTURE_ALPHA).at(0)).z, 10);

    auto g = frame_of(640, 480);
    // Without a strip nothing is drawn, yet the returned end is the same, so what follows the
    // number keeps its place.
    EXPECT_FLOAT_EQ(d::number(g, std::nullopt, 0, {1, 1, 1, 1}, 100, 50, 10, 12), 100 - 5 + 7);
    EXPECT_TRUE(g.vertices.empty());
    // 125: three glyphs 0.7 w apart, the digit 2 at u 2/16.
    auto h = frame_of(640, 480);
    EXPECT_FLOAT_EQ(d::number(h, 3, 125, {1, 1, 1, 1}, 0, 0, 10, 12), -15 + 21);
    ASSERT_EQ(h.vertices.size(), 18u);
    EXPECT_FLOAT_EQ(h.vertices[6].pos.x, -8);
    EXPECT_FLOAT_EQ(h.vertices[6].uv.x, 2.0f / 16);
}

TEST(Text, BackgroundBoxBoldSmearAndTheLayoutViewAfter) {
    testkit::FakeText w;
    auto f = frame_of(1280, 960);  // frame units are twice the layout's
    // At width 1280 the small size is 15. The returned width is in frame units and rounded down,
    // 22.5 to 22; a background of alpha 0 gives no box.
    EXPECT_FLOAT_EQ(d::text(w, f, "abc", {1, 1, 1, 1}, {0, 0, 0, 0}, 10, 20), 22);  // 3 × 7.5
    EXPECT_TRUE(draws(f, vorn_3d::ui::state::FLAT).empty());
    ASSERT_EQ(w.drawn.size(), 1u);
    EXPECT_FLOAT_EQ(w.drawn[0].x, 20);
    EXPECT_FLOAT_EQ(w.drawn[0].y, 40);
    EXPECT_FLOAT_EQ(w.drawn[0].size, 15);

    d::text(w, f, "abc", {1, 1, 1, 1}, {0, 0, 0, 0.5f}, 10, 20);
    const auto boxes = draws(f, vorn_3d::ui::state::FLAT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(rect_of(f, boxes[0]), glm::vec4(20, 40, 22, 15));

    // No bold face: round(scale) + 1 regular copies one unit apart.
    w.drawn.clear();
    w.pixels_per_point = 2.0f;
    // At two pixels per point the three copies span from 20 to 21, and the width grows by that
    // unit, from 22 to 23.
    EXPECT_FLOAT_EQ(d::bold_text(w, f, "abc", {1, 1, 1, 1}, {0, 0, 0, 0}, 10, 20), 23);
    ASSERT_EQ(w.drawn.size(), 3u);
    EXPECT_FLOAT_EQ(w.drawn[2].x, 21);
    EXPECT_FALSE(w.drawn[2].bold);
    w.drawn.clear();
    w.bold_face = true;
    d::big_text(w, f, "abc", {1, 1, 1, 1}, {0, 0, 0, 0}, 10, 20);
    ASSERT_EQ(w.drawn.size(), 1u);
    EXPECT_TRUE(w.drawn[0].bold);
    EXPECT_FLOAT_EQ(w.drawn[0].size, 30);

    // Even an empty text leaves the layout view current.
    for (auto call : {0, 1, 2, 3}) {
        auto g = frame_of(800, 600);
        if (call == 0)
            d::text(w, g, "", {1, 1, 1, 1}, {0, 0, 0, 1}, 0, 0);
        else if (call == 1)
            d::centred_text(w, g, "", {1, 1, 1, 1}, {0, 0, 0, 0}, true, 0, 0, 50);
        else if (call == 2)
            d::centred_on(w, g, "", {1, 1, 1, 1}, 320, 0, 12);
        else
            d::tip_text(w, g, "", 5, 5);
        // Text is placed in frame units under its own view. If that view stayed last, quads added
        // afterwards in layout units would land in the wrong place at 800 × 600.
        const auto* v = std::get_if<gfx::View>(&g.cmds.back());
        ASSERT_TRUE(v) << call;
        EXPECT_EQ(v->matrix, gfx::screen_matrix()) << call;
    }
}

TEST(Text, CentredAndLabelButton) {
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    d::centred_text(w, f, "abcd", {1, 1, 1, 1}, {0, 0, 0, 0}, false, 100, 10, 50);
    EXPECT_FLOAT_EQ(w.drawn.back().x, 100 + 13);  // (50 − 24) / 2
    d::centred_on(w, f, "abc", {1, 1, 1, 1}, 320, 10, 12);
    EXPECT_FLOAT_EQ(w.drawn.back().x, 311);  // 320 − floor(18 / 2)

    // A pressed button with the mouse on its bottom edge is not inside: grey 0.8.
    auto g = frame_of(640, 480);
    // A pressed plate moves its top left corner in by one while its right and bottom edges stay at
    // 160 and 120, giving 59 × 19.
    d::label_button(g, w, 7, {100, 100, 60, 20}, "ok", d::ButtonStyle::Pressed, 110, 120);
    ASSERT_FALSE(g.vertices.empty());
    EXPECT_FLOAT_EQ(g.vertices[0].color.r, 0.8f);
    EXPECT_EQ(rect_of(g, draws(g, vorn_3d::ui::state::PICTURE_ALPHA).at(0)),
              glm::vec4(101, 101, 59, 19));
    auto h = frame_of(640, 480);
    d::label_button(h, w, 7, {100, 100, 60, 20}, "ok", d::ButtonStyle::Pressed, 110, 119);
    EXPECT_FLOAT_EQ(h.vertices[0].color.r, 0.6f);
    auto k = frame_of(640, 480);
    d::label_button(k, w, 7, {100, 100, 60, 20}, "ok", d::ButtonStyle::Disabled, 110, 110);
    EXPECT_EQ(k.vertices[0].color, glm::vec4(1, 0.4f, 0.4f, 1));
}

namespace {

input::FrameInput mouse(float x, float y, bool down, bool up, bool held) {
    input::FrameInput in;
    in.mouse = {x, y};
    in.left_pressed = down;
    in.left_released = up;
    in.left_held = held;
    return in;
}

}  // namespace

TEST(ButtonRule, PressAndReleaseBothInside) {
    testkit::RecordingSound sound;
    struct Step {
        float x, y;
        bool down, up, held;
    };
    struct Case {
        const char* what;
        bool enabled;
        std::vector<Step> steps;
        bool clicks;
    };
    // A press inside arms the button, and it stays armed while held, even outside; the release
    // decides by where it lands. So the drag that comes back clicks, and the press that starts
    // outside does not.
    const Case cases[] = {
        {"press in, release in",
         true,
         {{10, 10, true, false, true}, {12, 12, false, true, false}},
         true},
        {"press out, release in",
         true,
         {{90, 90, true, false, true}, {10, 10, false, true, false}},
         false},
        {"press in, drag out, release out",
         true,
         {{10, 10, true, false, true}, {90, 10, false, false, true}, {90, 10, false, true, false}},
         false},
        {"press in, out and back in, release in",
         true,
         {{10, 10, true, false, true}, {90, 10, false, false, true}, {10, 10, false, true, false}},
         true},
        {"disabled", false, {{10, 10, true, false, true}, {10, 10, false, true, false}}, false},
        {"right edge excluded",
         true,
         {{54, 10, true, false, true}, {54, 10, false, true, false}},
         false},
    };
    for (const auto& c : cases) {
        // A new button for each case, so no armed state leaks in. It sits at (0, 0), which puts x
        // = 54 just outside its width of 54.
        Button b = Button::make({}, 54, 30);
        b.enabled = c.enabled;
        bool clicked = false;
        for (const auto& s : c.steps) {
            const bool now = b.press(mouse(s.x, s.y, s.down, s.up, s.held), sound);
            clicked = clicked || now;
            // A disabled button must not arm even in the press frame, or enabling it before the
            // release could yield a click.
            if (!c.enabled) {
                EXPECT_FALSE(b.armed) << c.what;
            }
        }
        EXPECT_EQ(clicked, c.clicks) << c.what;
        EXPECT_FALSE(b.armed) << c.what;
    }
    // The sound is shared by all six cases, so two clicks match the two cases that succeed and
    // show that the others stay silent.
    EXPECT_EQ(clicks(sound), 2u);
}

TEST(ButtonDraw, StripFrames) {
    Button b = Button::make(pic(4), 54, 30);
    EXPECT_EQ(b.strip_frame(mouse(80, 80, false, false, false)), 0);
    EXPECT_EQ(b.strip_frame(mouse(5, 5, false, false, false)), 1);
    b.armed = true;
    EXPECT_EQ(b.strip_frame(mouse(5, 5, false, false, true)), 2);
    // armed is still true here: being disabled outranks it and picks frame 3. That frame's top
    // edge is 3 × 30 = 90 texels down the 128 high picture.
    b.enabled = false;
    EXPECT_EQ(b.strip_frame(mouse(5, 5, false, false, true)), 3);
    auto f = frame_of(640, 480);
    b.draw(f, mouse(5, 5, false, false, true));
    ASSERT_EQ(f.vertices.size(), 6u);
    float v = 1;
    for (const auto& vx : f.vertices)
        v = std::min(v, vx.uv.y);
    EXPECT_FLOAT_EQ(v, 90.0f / 128);
    auto g = frame_of(640, 480);
    Button::make({}, 54, 30).draw(g, mouse(5, 5, false, false, false));
    EXPECT_TRUE(g.cmds.empty());
}

TEST(TextBoxTyping, LimitsControlsAndBackspace) {
    TextBox box;
    box.max_bytes = 10;
    box.text = "123456789";
    // 中 takes three bytes and would make 12 of 10, so it is skipped whole; the a after it still
    // fits.
    box.type_in(typed("中a"));
    EXPECT_EQ(box.text, "123456789a");

    TextBox seven;
    seven.max_bytes = 7;
    seven.type_in(typed("abcdefghij"));
    EXPECT_EQ(seven.text, "abcdefg");
    seven.text.clear();
    seven.type_in(typed("中中中a"));
    EXPECT_EQ(seven.text, "中中a");

    TextBox plain;
    auto in = typed("x");
    // Text is applied before keys: x goes in and Backspace takes it out again. The other order
    // would leave "ax".
    in.keys.push_back(input::Key::named(Kind::Backspace));
    plain.text = "ab";
    plain.type_in(in);
    EXPECT_EQ(plain.text, "ab");
    auto two = keys({Kind::Backspace, Kind::Backspace});
    plain.type_in(two);
    EXPECT_EQ(plain.text, "");
    plain.type_in(two);  // nothing to remove
    EXPECT_EQ(plain.text, "");

    // Tab, newline, delete and U+0085 are dropped. The literal is split because a hex escape would
    // otherwise swallow the d and the e as further digits.
    plain.type_in(
        typed("a\tb\nc\x7f"
              "d\xc2\x85"
              "e"));
    EXPECT_EQ(plain.text, "abcde");
    plain.text = "a中";
    plain.type_in(keys({Kind::Backspace}));
    EXPECT_EQ(plain.text, "a");
    plain.type_in(typed("\xe4\xb8"));  // a cut sequence is never typed
    EXPECT_EQ(plain.text, "a");
}

TEST(TextBoxDraw, MaskAndCaret) {
    testkit::FakeText w;
    TextBox box;
    box.masked = true;
    box.text = "中a";
    box.x = 40;
    box.y = 60;
    auto f = frame_of(640, 480);
    // Masking prints one star per character, not per byte: four bytes give two stars. Without the
    // focus no caret is drawn, so the frame stays empty.
    box.draw(w, f, false, 12, 0);
    EXPECT_EQ(w.drawn.at(0).text, "**");
    EXPECT_TRUE(f.cmds.empty());

    TextBox empty;
    empty.x = 40;
    empty.y = 60;
    auto g = frame_of(640, 480);
    // Clock 250 falls in the shown half of the blink. With no text the caret stands one unit right
    // of the box's x.
    empty.draw(w, g, true, 12, 250);
    const auto boxes = draws(g, vorn_3d::ui::state::FLAT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(rect_of(g, boxes[0]), glm::vec4(41, 60, 1, 12));
    auto h = frame_of(640, 480);
    empty.draw(w, h, true, 12, 750);  // the hidden half of the blink
    EXPECT_TRUE(h.cmds.empty());
}
