// The founding dialog: typing the name in GBK bytes, painting the mark, the pages and their
// buttons, the name check and its notes.

#include "windows.hpp"

#include "ui/interface/guild_master.hpp"

using namespace windows_test;
namespace gm = vorn_3d::ui::interface::guild_master;

namespace {

// Holds what update needs from outside the dialog's own state. The mark and the chosen colour are
// passed in by reference, so they outlast a page change and the tests can read them directly.
struct Dialog {
    gm::GuildMaster state;
    gm::Mark mark{};
    std::uint8_t colour = 0;
    filter::Filters filter;
    // No texts are given by hand, so text n reads "t" and its number, as in "t1304".
    texts::Texts texts = table({}, 1400);
    testkit::RecordingSound sound;

    gm::Outcome step(input::FrameInput in, float x, float y, bool keyboard_free = true) {
        return state.update(mark, colour, in, keyboard_free, filter, texts, sound, x, y);
    }
    // Press and release fall into the same frame, which must be enough to arm a button and fire
    // it.
    gm::Outcome click(float x, float y) { return step(mouse(CLICK_), x, y); }
};

gm::Mark painted() {
    gm::Mark m{};
    // A single cell with a colour is enough for the mark not to count as empty.
    m[10] = 3;
    return m;
}

}  // namespace

TEST(GuildMasterCheck, Codes) {
    // The filter takes its words as bytes and finds "bad" inside a longer name too, as "xbadx"
    // shows.
    const filter::Filters filter({}, {{'b', 'a', 'd'}});
    const auto texts = table({}, 1400);
    struct Case {
        std::string name;
        bool mark;
        std::uint8_t code;
    };
    // Length is counted in GBK bytes and at least four are needed: two Chinese characters pass,
    // while one of them or three letters is too short.
    const std::vector<Case> cases{
        {"abcd", true, gm::PASSED},
        {"abc", true, gm::TOO_SHORT},
        {"", true, gm::TOO_SHORT},
        // The word filter runs first and always holds the space: a forbidden word.
        {"ab d", true, gm::FORBIDDEN},
        {"ab\td", true, gm::BAD_CHARACTER},
        {"abcd", false, gm::EMPTY_MARK},
        {"xbadx", true, gm::FORBIDDEN},
        {"中国", true, gm::PASSED},            // D6 D0 B9 FA
        {"中", true, gm::TOO_SHORT},
        {"ab\xe3\x81\x82", true, gm::BAD_CHARACTER},  // a kana: lead byte 0xA4, below 176
        {"ab\xf0\x9f\x98\x80", true, gm::BAD_CHARACTER},  // no GBK form at all
        {"ab~\x7f", true, gm::BAD_CHARACTER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gm::check(c.name, c.mark ? painted() : gm::Mark{}, filter, texts), c.code)
            << c.name;
}

TEST(GuildMaster, BeginButtonAndCloseOnPageZero) {
    Dialog d;
    EXPECT_EQ(d.step(mouse(PRESS), 500, 95), gm::Outcome{gm::Ignored{}});
    // The press only arms the button. Begin comes with a release over it, and only while it is
    // still armed.
    EXPECT_EQ(d.state.button, gm::BEGIN_BUTTON);
    // Released elsewhere: disarmed, no begin.
    EXPECT_EQ(d.step(mouse(RELEASE), 300, 95), gm::Outcome{gm::Ignored{}});
    EXPECT_EQ(d.state.button, gm::NONE);
    EXPECT_EQ(d.step(mouse(RELEASE), 500, 95), gm::Outcome{gm::Ignored{}});
    EXPECT_EQ(d.click(480, 400), gm::Outcome{gm::Close{}});
    // The one sound belongs to the close square, so neither the abandoned press nor the stray
    // release made any.
    EXPECT_EQ(clicks(d.sound), 1u);
    EXPECT_EQ(d.click(500, 95), gm::Outcome{gm::Begin{}});
    EXPECT_EQ(d.state.page, 1);
    // Begin hands the keyboard to the dialog along with opening page 1, so the name can be typed
    // at once.
    EXPECT_TRUE(d.state.keyboard);
    // The close square exists only on page 0.
    EXPECT_EQ(d.click(480, 400), gm::Outcome{gm::Ignored{}});
}

TEST(GuildMaster, TypingKeepsEightGbkBytes) {
    Dialog d;
    d.state.page = 1;
    // Ten letters arrive in one frame. The limit is applied character by character, so the first
    // eight stay and the rest is dropped.
    d.step(mouse(IDLE_, "abcdefghij"), 0, 0);
    EXPECT_EQ(d.state.name, "abcdefgh");
    d.state.name.clear();
    // Four characters fill the eight bytes. The fifth would make ten and is left out whole, never
    // cut in the middle.
    d.step(mouse(IDLE_, "中国人民大"), 0, 0);
    EXPECT_EQ(d.state.name, "中国人民");
    // No GBK form: two bytes a character are counted, so four characters in all at most.
    d.state.name = "ab";
    // The letters count two bytes each as well here: "ab" and two of the new characters make 4 · 2
    // = 8, and a third would make 10.
    d.step(mouse(IDLE_, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), 0, 0);
    EXPECT_EQ(d.state.name, "ab\xf0\x9f\x98\x80\xf0\x9f\x98\x80");
    // Control characters are skipped; Backspace takes the last character after the typing.
    d.state.name.clear();
    // The literal is split before the "c" because a hex escape takes in every hex digit that
    // follows, and \x85c would be read as one number. The bytes C2 85 are the control character
    // U+0085.
    auto in = mouse(IDLE_, "a\tb\xc2\x85" "c");
    // The typing gives "abc" first, then Backspace removes the "c" in the same frame.
    in.keys.push_back(input::Key::named(Kind::Backspace));
    d.step(in, 0, 0);
    EXPECT_EQ(d.state.name, "ab");
    // While the chat line has the keyboard nothing is typed.
    d.step(mouse(IDLE_, "zz"), 0, 0, false);
    EXPECT_EQ(d.state.name, "ab");
}

TEST(GuildMaster, PaintingAndThePalette) {
    Dialog d;
    d.state.page = 1;
    EXPECT_EQ(d.click(465 + 20 * 3 + 5, 285), gm::Outcome{gm::Taken{}});
    EXPECT_EQ(d.colour, 11);
    EXPECT_EQ(clicks(d.sound), 1u);
    // Cells are 15 wide from (500, 100), so this point is in column 2 and row 3, cell 3 · 8 + 2 =
    // 26. Holding is enough to paint, without a fresh press, and the answer is still Ignored
    // although the mark has changed.
    EXPECT_EQ(d.step(mouse(HOLD), 500 + 15 * 2 + 1, 100 + 15 * 3 + 1), gm::Outcome{gm::Ignored{}});
    EXPECT_EQ(d.mark[3 * 8 + 2], 11);
    d.step(mouse({true, false, false, true}), 500 + 15 * 2 + 1, 100 + 15 * 3 + 1);
    EXPECT_EQ(d.mark[3 * 8 + 2], 0);  // both buttons erase
    d.mark[0] = 5;
    d.step(mouse({false, false, false, true}), 501, 101);
    EXPECT_EQ(d.mark[0], 0);  // the right button alone erases
    // (619.5 − 500) / 15 is just under 8, so both indices come to 7 and the last cell, 63, is
    // painted.
    d.step(mouse(HOLD), 619.5f, 219.5f);
    EXPECT_EQ(d.mark[63], 11);
    d.step(mouse(HOLD), 620, 150);
    // x 620 is the first point past the 120 wide grid and must paint nothing. Cell 26 was erased
    // above, so cell 63 alone has colour 11.
    EXPECT_EQ(std::count(d.mark.begin(), d.mark.end(), 11), 1);
}

TEST(GuildMaster, ConfirmChecksThenMakes) {
    Dialog d;
    d.state.page = 1;
    d.state.name = "abc";
    EXPECT_EQ(d.click(560, 365), gm::Outcome{gm::Taken{}});
    // The mark is blank too at this point, so the length of the name is reported before the empty
    // mark.
    EXPECT_EQ(d.state.note, gm::TOO_SHORT);
    // A note blocks everything but its OK button.
    EXPECT_EQ(d.step(mouse(HOLD), 510, 110), gm::Outcome{gm::Ignored{}});
    EXPECT_EQ(d.mark[0], 0);
    // The confirm button is covered by the note: the click is taken but neither checks again nor
    // changes the note.
    EXPECT_EQ(d.click(560, 365), gm::Outcome{gm::Taken{}});
    EXPECT_EQ(d.state.note, gm::TOO_SHORT);
    EXPECT_EQ(d.click(300, 100), gm::Outcome{gm::Taken{}});
    EXPECT_EQ(d.state.note, gm::NONE);

    d.state.name = "abcd";
    d.click(560, 365);
    EXPECT_EQ(d.state.note, gm::EMPTY_MARK);
    d.click(300, 100);
    d.mark[5] = 2;
    // Pressed, released elsewhere, back without a new press: nothing fires.
    d.step(mouse(PRESS), 560, 365);
    // Moving off with the button still held disarms it, so coming back and releasing there finds
    // nothing to fire.
    d.step(mouse(HOLD), 560, 300);
    EXPECT_EQ(d.step(mouse(RELEASE), 560, 365), gm::Outcome{gm::Ignored{}});
    EXPECT_EQ(d.state.page, 1);
    EXPECT_EQ(d.click(560, 365), gm::Outcome{gm::Taken{}});
    EXPECT_EQ(d.state.page, 2);
    EXPECT_EQ(d.click(500, 365), gm::Outcome{gm::Taken{}});  // back to page 1, name kept
    EXPECT_EQ(d.state.page, 1);
    EXPECT_EQ(d.state.name, "abcd");
    d.click(560, 365);
    // The same point confirms on page 1 and makes the guild on page 2, so two clicks are needed
    // from here. The outcome carries the name and the mark with it.
    const auto made = d.click(560, 365);
    ASSERT_TRUE(std::holds_alternative<gm::Make>(made));
    EXPECT_EQ(std::get<gm::Make>(made).name, "abcd");
    EXPECT_EQ(std::get<gm::Make>(made).mark[5], 2);
    // Back from page 1 empties the name.
    d.state.page = 1;
    // The same back button kept the name on the way from page 2 to page 1. Leaving page 1 is what
    // drops it.
    d.click(500, 365);
    EXPECT_EQ(d.state.page, 0);
    EXPECT_TRUE(d.state.name.empty());
}

TEST(GuildMasterWindow, PagesDraw) {
    gm::GuildMasterWindow w;
    // Pictures get the ids from 40 up, so 43, 44 and 45 below are pictures 3, 4 and 5.
    stand_ins(w.pics, 40);
    const auto txt = table({}, 1400);
    testkit::FakeText t0;
    auto f0 = frame_of(640, 480);
    gm::GuildMaster st;
    w.render(f0, t0, txt, st, 480, 400, 0);
    EXPECT_NE(t0.find("t1304"), nullptr);
    EXPECT_NE(t0.find("t1002"), nullptr);  // the close square's tooltip
    EXPECT_EQ(quads_of(f0, 45), (std::vector<glm::vec4>{{475, 395, 24, 24}}));

    st.page = 1;
    st.name = "ab";
    w.mark[0] = 4;
    testkit::FakeText t1;
    auto f1 = frame_of(640, 480);
    w.render(f1, t1, txt, st, 0, 0, 0);
    EXPECT_EQ(t1.find("ab")->x, 513.0f);
    EXPECT_EQ(quads_of(f1, 43), (std::vector<glm::vec4>{{508, 56, 110, 18}}));
    // 64 cells + colour 0 + the chosen colour as tiles, 15 swatch tiles.
    EXPECT_EQ(quads_of(f1, 44).size(), 64u + 2u + 15u);
    EXPECT_EQ(quads_of(f1, 44)[0], (glm::vec4{500, 100, 15, 15}));
    const auto opaque = draws(f1, ui::state::OPAQUE);
    ASSERT_FALSE(opaque.empty());
    // The colour sits inside its 15 by 15 tile with a border of one on each side, hence 13 by 13
    // from (501, 101).
    EXPECT_EQ(rect_of(f1, opaque[0]), (glm::vec4{501, 101, 13, 13}));
    EXPECT_EQ(f1.vertices[opaque[0].first].color, (glm::vec4{1, 0, 0, 1}));
    // The caret blinks: shown at 0 ms, gone at 500 ms.
    const auto carets = [&](float clock) {
        testkit::FakeText t;
        auto f = frame_of(640, 480);
        w.render(f, t, txt, st, 0, 0, clock);
        std::size_t n = 0;
        // The caret is recognised by its width of 1 among the flat quads. One draw can hold
        // several quads of six vertices each, so every quad in it is measured.
        for (const auto& d : draws(f, ui::state::FLAT))
            for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
                n += rect_of(f, d, q).z == 1.0f;
        return n;
    };
    EXPECT_EQ(carets(0), 1u);
    // 700 ms lies in the second half of the one-second round, and 1000 ms starts a new one.
    EXPECT_EQ(carets(700), 0u);
    EXPECT_EQ(carets(1000), 1u);

    st.page = 2;
    testkit::FakeText t2;
    auto f2 = frame_of(640, 480);
    w.render(f2, t2, txt, st, 0, 0, 0);
    EXPECT_NE(t2.find("t182 : ab"), nullptr);
    EXPECT_NE(t2.find("t1305"), nullptr);
}

TEST(GuildMasterWindow, EmptyCellIsCrossed) {
    gm::GuildMasterWindow w;
    auto f = frame_of(640, 480);
    w.render_cell(f, 0, 100, 100, 16);
    const auto q = draws(f, ui::state::OPAQUE);
    std::vector<glm::vec4> rects;
    for (const auto& d : q)
        for (std::uint32_t i = 0; d.first + i * 6 < d.end; ++i)
            rects.push_back(rect_of(f, d, i));
    // One ground and two diagonals of eight squares each, 1 + 2 · 8 = 17. A square's side is an
    // eighth of the cell, 16 / 8 = 2.
    ASSERT_EQ(rects.size(), 17u);
    EXPECT_EQ(rects[0], (glm::vec4{100, 100, 16, 16}));
    EXPECT_EQ(rects[1], (glm::vec4{100, 100, 2, 2}));
    // The squares come in pairs, one for each diagonal. The second diagonal starts at 100 + 16 − 2
    // = 114 in the top row and ends at x 100 in the bottom row, which is the last square.
    EXPECT_EQ(rects[2], (glm::vec4{114, 100, 2, 2}));
    EXPECT_EQ(rects[16], (glm::vec4{100, 114, 2, 2}));
}

TEST(GuildMasterNote, SmallBoxWithTheCheckText) {
    vorn_3d::ui::interface::msg_box::MessageBox boxes;
    boxes.pics[3] = pic(60);
    const auto txt = table({}, 1400);
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    gm::render_note(f, t, txt, boxes, gm::FORBIDDEN, 0, 0);
    ASSERT_EQ(t.drawn.size(), 1u);
    EXPECT_EQ(t.drawn[0].text, "t392");
    EXPECT_EQ(t.drawn[0].y, 69.0f);
    // The button covers (300, 100), the point the dialog test clicks to close a note. Drawing and
    // input have to keep the same place.
    EXPECT_EQ(quads_of(f, 60), (std::vector<glm::vec4>{{284, 98, 70, 21}}));
    testkit::FakeText t3;
    gm::render_note(f, t3, txt, boxes, gm::EMPTY_MARK, 0, 0);
    EXPECT_EQ(t3.drawn[0].text, "t426");
    EXPECT_EQ(t3.drawn[0].y, 75.0f);
    testkit::FakeText none;
    // A passed check has no text to show, so no text is drawn for it.
    gm::render_note(f, none, txt, boxes, gm::PASSED, 0, 0);
    EXPECT_TRUE(none.drawn.empty());
}
