// The character scene's windows: the message window, the system menu, the selection screen and
// the creation window.

#include "fixture.hpp"

#include "ui/char_make.hpp"
#include "ui/char_ui.hpp"
#include "ui/msg_win.hpp"
#include "ui/sys_menu.hpp"

#include <testkit/log_capture.hpp>

using namespace ui_test;
namespace mw = vorn_3d::ui::msg_win;
namespace sm = vorn_3d::ui::sys_menu;
namespace cw = vorn_3d::ui::char_win;
namespace cm = vorn_3d::ui::char_make;

// What a key answers depends on the window's kind: Plain gives no answer, Ok takes Escape as Ok,
// and OkCancel prefers Enter when both keys arrive in one frame.
TEST(MsgWin, EscapeAndEnterByKind) {
    struct Case {
        mw::MsgKind kind;
        std::initializer_list<Kind> keys;
        mw::MsgAnswer want;
    };
    const Case cases[] = {
        {mw::MsgKind::Plain, {Kind::Escape}, mw::MsgAnswer::None},
        {mw::MsgKind::Plain, {Kind::Enter}, mw::MsgAnswer::None},
        {mw::MsgKind::Ok, {Kind::Escape}, mw::MsgAnswer::Ok},
        {mw::MsgKind::OkCancel, {Kind::Escape}, mw::MsgAnswer::Cancel},
        {mw::MsgKind::OkCancel, {Kind::Escape, Kind::Enter}, mw::MsgAnswer::Ok},
        {mw::MsgKind::OkCancel, {Kind::Enter}, mw::MsgAnswer::Ok},
        {mw::MsgKind::Secret, {Kind::Escape}, mw::MsgAnswer::Cancel},
    };
    for (const auto& c : cases) {
        mw::MsgWin win;
        testkit::RecordingSound sound;
        win.kind = c.kind;
        EXPECT_EQ(win.update(keys(c.keys), sound, 640, 480), mw::MsgAnswer::None);  // hidden
        // Setting lines is what shows the window. The click count below covers the hidden update
        // too, so that one has to be silent as well.
        win.lines = std::vector<std::string>{"x"};
        EXPECT_EQ(win.update(keys(c.keys), sound, 640, 480), c.want) << int(c.kind);
        EXPECT_EQ(clicks(sound), c.want == mw::MsgAnswer::None ? 0u : 1u) << int(c.kind);
    }
}

TEST(MsgWin, SecretBoxButtonsAndLines) {
    mw::MsgWin win;
    testkit::RecordingSound sound;
    win.kind = mw::MsgKind::Secret;
    win.lines = std::vector<std::string>{"one line"};
    win.update(typed("12345678"), sound, 640, 480);
    EXPECT_EQ(win.code.text, "1234567");
    win.update(keys({Kind::Backspace}), sound, 640, 480);
    EXPECT_EQ(win.code.text, "123456");
    // The code box at (X + 42, Y + 84) with X = 144, Y = 183.
    EXPECT_EQ(win.code.x, 186);
    EXPECT_EQ(win.code.y, 267);
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    win.draw(w, {}, f, 0);
    ASSERT_TRUE(w.find("******"));
    // The line measures 48, so it starts at 144 + 152 = 296, centred in the 352-wide window.
    EXPECT_FLOAT_EQ(w.find("one line")->x, 144 + std::round((352 - 48) / 2.0f));
    EXPECT_FLOAT_EQ(w.find("one line")->y, 183 + 38);
    EXPECT_EQ(draws(f, vorn_3d::ui::state::FLAT).size(), 1u);  // the caret

    // Cancel pressed and released on it (X + 264, Y + 72).
    input::FrameInput down;
    // The point (414, 263) is inside the button that starts at (408, 255). The press merely arms
    // it; the answer comes with a release on the same button.
    down.mouse = {144 + 270, 183 + 80};
    down.left_pressed = down.left_held = true;
    EXPECT_EQ(win.update(down, sound, 640, 480), mw::MsgAnswer::None);
    input::FrameInput up;
    up.mouse = down.mouse;
    up.left_released = true;
    EXPECT_EQ(win.update(up, sound, 640, 480), mw::MsgAnswer::Cancel);

    // With several lines the text starts at the fixed offset of 25 instead of being centred, and
    // this Secret window shows two, so the third is not drawn.
    win.lines = std::vector<std::string>{"first", "second", "third"};
    w.drawn.clear();
    win.draw(w, {}, f, 0);
    EXPECT_FLOAT_EQ(w.find("first")->x, 144 + 25);
    EXPECT_FLOAT_EQ(w.find("second")->y, 183 + 51);
    EXPECT_FALSE(w.find("third"));
    win.hide();
    auto g = frame_of(640, 480);
    win.draw(w, {}, g, 0);
    EXPECT_TRUE(g.cmds.empty());
}

namespace {

// Time comes in through at as milliseconds, so a test sets the clock itself and waits for nothing.
// Text 380 is the countdown's format; numbers missing from the table come back as t plus the
// number, such as t381.
struct Menu : ::testing::Test {
    sm::SysMenu menu;
    testkit::RecordingSound sound;
    texts::Texts texts = table({{380, "%d秒后退出"}});
    testkit::LogCapture log{"info"};

    sm::MenuChoice at(float now, input::FrameInput in = {}) {
        return menu.update(texts, in, sound, 640, 480, now);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines_of("vorn_3d::ui::sys_menu"))
            out.push_back(l.message);
        return out;
    }
    // Presses and releases the exit button at (X + 52, Y + 33), X = 213, Y = 146.
    void press_exit(float now) {
        input::FrameInput down;
        down.mouse = {213 + 60, 146 + 40};
        down.left_pressed = down.left_held = true;
        // Press and release carry the same time, so the countdown starts at now. Neither returns
        // ExitGame, since that comes when the count has run out.
        EXPECT_EQ(at(now, down), sm::MenuChoice::None);
        input::FrameInput up;
        up.mouse = down.mouse;
        up.left_released = true;
        EXPECT_EQ(at(now, up), sm::MenuChoice::None);
    }
};

}  // namespace

TEST_F(Menu, ExitCountsDownOnTheClock) {
    EXPECT_EQ(sm::countdown_text(texts, -3), "-3秒后退出");
    menu.open = true;
    press_exit(100);
    EXPECT_FALSE(menu.open);
    EXPECT_EQ(clicks(sound), 1u);
    EXPECT_EQ(lines(), std::vector<std::string>{"2秒后退出"});
    EXPECT_EQ(at(1100), sm::MenuChoice::None);  // exactly 1000 ms: not yet a second
    EXPECT_EQ(menu.seconds, 2);
    // 1000.5 ms after the start the count drops from 2 to 1, as a step needs more than 1000 ms. At
    // 2000 the next second is not over; at 2101, 1000.5 ms after this step, it is, and the game
    // exits.
    EXPECT_EQ(at(1100.5f, keys({Kind::Escape})), sm::MenuChoice::None);
    EXPECT_EQ(clicks(sound), 1u);  // Escape is ignored while counting
    EXPECT_EQ(lines(), (std::vector<std::string>{"2秒后退出", "1秒后退出"}));
    EXPECT_EQ(at(2000), sm::MenuChoice::None);
    EXPECT_EQ(at(2101), sm::MenuChoice::ExitGame);
    EXPECT_EQ(lines().back(), "> Menu - Exit game.");
    EXPECT_FALSE(menu.counting);
}

TEST_F(Menu, OtherButtonsAndEscape) {
    menu.open = true;
    EXPECT_EQ(at(0, keys({Kind::Escape})), sm::MenuChoice::None);
    EXPECT_FALSE(menu.open);
    EXPECT_EQ(clicks(sound), 1u);

    // A release over the server button that no press armed is no click.
    menu.open = true;
    input::FrameInput up;
    // (273, 221) lies on the server button. The release alone does nothing, because a button needs
    // a press and a release together.
    up.mouse = {213 + 60, 146 + 75};
    up.left_released = true;
    EXPECT_EQ(at(0, up), sm::MenuChoice::None);
    EXPECT_TRUE(menu.open);
    input::FrameInput down = up;
    down.left_released = false;
    down.left_pressed = down.left_held = true;
    at(0, down);
    EXPECT_EQ(at(0, up), sm::MenuChoice::OtherServer);
    EXPECT_TRUE(log.contains("> Menu - Join another server."));
    menu.open = true;
    down.mouse.y = up.mouse.y = 146 + 110;
    at(0, down);
    EXPECT_EQ(at(0, up), sm::MenuChoice::Options);
    EXPECT_FALSE(menu.open);

    testkit::FakeText w;
    auto f = frame_of(640, 480);
    menu.draw(w, texts, {}, f);
    EXPECT_TRUE(f.cmds.empty());  // closed
    menu.open = true;
    menu.draw(w, texts, {}, f);
    ASSERT_TRUE(w.find("t381"));
    EXPECT_FLOAT_EQ(w.find("t381")->y, 146 + 33 + 9);
    EXPECT_EQ(w.find("t388")->colour, glm::vec4(0.8862745f, 0.8862745f, 0.8862745f, 1));
}

TEST(CharUi, ClassTexts) {
    // Bit 0x08 switches to another set of texts: 0x20 gives 21 and 0x28 gives 1668. Bit 0x10
    // matters for some values, 0x00 and 0x10 giving 20 and 25, while 0x60 and 0x70 share 23.
    const std::pair<std::uint8_t, std::size_t> cases[] = {
        {0x00, 20}, {0x10, 25}, {0x70, 23}, {0x08, 1669}, {0x88, 1672}, {0x20, 21},
        {0x50, 27}, {0x60, 23}, {0xE0, 24}, {0x28, 1668}, {0xF8, 1672},
    };
    for (auto [byte, text] : cases)
        EXPECT_EQ(cw::class_text(byte), text) << int(byte);
}

TEST(CharUi, BalloonsAndButtons) {
    cw::CharUi ui;
    ui.balloon = pic(6);
    testkit::FakeText w;
    const auto texts = table({{25, "Knight"}});
    auto f = frame_of(1280, 800);
    // Positions are in 640 × 480 units: (320, 240) becomes (640, 400) on a 1280 × 800 window. The
    // balloon keeps its 118 × 54 size, centred above that point, so its corner is (640 − 59, 400 −
    // 54) = (581, 346).
    const cw::BalloonLabel labels[] = {{"Ann", 320, 240, 0, 0x10}, {"", 100, 100, 7, 0}};
    ui.draw_balloons(w, texts, f, labels);
    const auto pics = draws(f, vorn_3d::ui::state::PICTURE_ALPHA);
    // The second label has an empty name and gets no balloon picture, so two labels give one
    // picture.
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(rect_of(f, pics[0]), glm::vec4(581, 346, 118, 54));
    ASSERT_TRUE(w.find("Knight 0"));
    EXPECT_FLOAT_EQ(w.find("Knight 0")->y, 346 + 39);
    EXPECT_FLOAT_EQ(w.find("Ann")->y, 346 + 7);
    EXPECT_TRUE(w.find("t20 7"));  // an empty name still draws the second line

    testkit::RecordingSound sound;
    input::FrameInput down;
    down.mouse = {1280 - 131 + 10, 756 - 54 + 10};  // connect, B = floor(0.945 × 800) = 756
    down.left_pressed = down.left_held = true;
    EXPECT_EQ(ui.update(down, sound, 1280, 800), cw::CharChoice::None);
    input::FrameInput away;
    // Releasing elsewhere cancels the press without a click, so the single click counted at the
    // end belongs to the completed pair that follows.
    away.mouse = {10, 10};
    away.left_released = true;
    EXPECT_EQ(ui.update(away, sound, 1280, 800), cw::CharChoice::None);
    ui.update(down, sound, 1280, 800);
    input::FrameInput up = down;
    up.left_pressed = up.left_held = false;
    up.left_released = true;
    EXPECT_EQ(ui.update(up, sound, 1280, 800), cw::CharChoice::Connect);
    EXPECT_EQ(clicks(sound), 1u);
}

namespace {

cm::MakeResult make_frame(cm::CharMake& win, input::FrameInput in) {
    testkit::RecordingSound sound;
    return win.update(in, sound, 640, 480);
}

}  // namespace

TEST(CharMake, NameRules) {
    cm::CharMake win;
    EXPECT_EQ(make_frame(win, keys({Kind::Enter})), cm::MakeResult(cm::None{}));  // closed
    win.open_with(2);
    auto in = typed("abc");
    in.keys = {input::Key::named(Kind::Enter)};
    // Typed text is taken in before Enter is looked at, so the name is already abc here. The
    // refusal leaves the window open with the name in place, which is why typing d next makes
    // abcd.
    EXPECT_EQ(make_frame(win, in), cm::MakeResult(cm::Refused{121}));
    EXPECT_TRUE(win.open);
    auto both = typed("d");
    both.keys = {input::Key::named(Kind::Enter), input::Key::named(Kind::Escape)};
    EXPECT_EQ(make_frame(win, both), cm::MakeResult(cm::Create{"abcd", 0}));
    EXPECT_FALSE(win.open);

    win.open_with(2);
    win.name.text.clear();
    // The limit is 10 units, with a letter counting one and a Chinese character two: eleven
    // letters keep ten, and six characters would make 12 and keep five. By the same count 中文 makes
    // 4 and passes the minimum that abc fails.
    make_frame(win, typed("abcdefghijk"));
    EXPECT_EQ(win.name.text, "abcdefghij");
    win.name.text.clear();
    make_frame(win, typed("中中中中中中"));
    EXPECT_EQ(win.name.text, "中中中中中");
    win.name.text = "中";
    EXPECT_EQ(make_frame(win, typed("文")), cm::MakeResult(cm::None{}));
    EXPECT_EQ(make_frame(win, keys({Kind::Enter})), cm::MakeResult(cm::Create{"中文", 0}));
    win.open_with(0);
    EXPECT_EQ(make_frame(win, keys({Kind::Escape})), cm::MakeResult(cm::None{}));
    EXPECT_FALSE(win.open);
}

TEST(CharMake, ClassesOpeningAndPanel) {
    cm::CharMake win;
    win.open_with(4);
    // Class button 4 at (X + 346, Y + 272), X = 93, Y = 37.
    input::FrameInput down;
    down.mouse = {93 + 350, 37 + 280};
    down.left_pressed = down.left_held = true;
    make_frame(win, down);
    input::FrameInput up;
    up.mouse = down.mouse;
    up.left_released = true;
    // A frame other than 0 makes the restart visible: picking a new class starts action 1 at frame
    // 0, and picking the same class again leaves the frame alone.
    win.anim.frame = 3.0f;
    make_frame(win, up);
    EXPECT_EQ(win.selected, 4u);
    EXPECT_EQ(win.anim.action, 1u);
    EXPECT_EQ(win.anim.frame, 0.0f);  // restarted
    win.anim.frame = 3.0f;
    make_frame(win, down);
    make_frame(win, up);
    EXPECT_EQ(win.anim.frame, 3.0f);  // the selected class again: no restart

    testkit::FakeText w;
    const auto texts = table({{1738, "extra"}, {1709, "desc"}});
    auto f = frame_of(640, 480);
    win.draw(w, texts, {}, f, 0);
    const auto boxes = draws(f, vorn_3d::ui::state::FLAT);
    ASSERT_FALSE(boxes.empty());
    // With class 4 selected the panel is 96 high and shows the extra text; with class 0 it is 80
    // high and leaves that text out, as checked further down.
    EXPECT_EQ(rect_of(f, boxes[0], 0), glm::vec4(93 + 346, 37 + 50, 108, 96));
    ASSERT_TRUE(w.find("extra"));
    EXPECT_FLOAT_EQ(w.find("extra")->y, 37 + 128);
    EXPECT_FLOAT_EQ(w.find("25")->x, 93 + 422);
    EXPECT_FLOAT_EQ(w.find("desc")->y, 37 + 367);
    EXPECT_FLOAT_EQ(w.find("t24")->y, 37 + 272 + 7);

    win.open = false;
    // The argument is the last class that may be chosen: button 2 is enabled, while 3 and 4 are
    // not, although button 4 was usable before. Selection goes back to 0.
    win.open_with(2);
    EXPECT_TRUE(win.class_buttons[2].enabled);
    EXPECT_FALSE(win.class_buttons[3].enabled);
    EXPECT_FALSE(win.class_buttons[4].enabled);
    EXPECT_EQ(win.selected, 0u);
    EXPECT_EQ(win.anim.prior_action, 0u);
    w.drawn.clear();
    auto g = frame_of(640, 480);
    win.draw(w, texts, {}, g, 0);
    EXPECT_EQ(rect_of(g, draws(g, vorn_3d::ui::state::FLAT)[0], 0).w, 80);
    EXPECT_FALSE(w.find("extra"));
}

TEST(CharMake, SplitLines) {
    // The arguments are the number of lines and a width that a line must stay under. Letters count
    // one, so abc fits below 4 and abcd does not; Chinese characters count two, so a pair already
    // reaches 4. Text beyond the second line is dropped.
    EXPECT_EQ(cm::split_lines("abcdef", 2, 4), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(cm::split_lines("abcdefghij", 2, 4), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(cm::split_lines("中文字", 2, 4), (std::vector<std::string>{"中", "文"}));
    EXPECT_EQ(cm::split_lines("", 2, 75), (std::vector<std::string>{""}));
}

TEST(CharMake, AnimationSteps) {
    // A looping action of 10 frames wraps onto m = 10 − trim.
    model::Anim a{0, 0, 7.9f, 0};
    // A step adds 0.3 to the frame and stores the whole part of the old one as prior_frame: 7.9
    // becomes 8.2, and 7 is kept. The wrap comes once frame + 2 reaches the action's length.
    cm::step(a, {10, false, 2});
    EXPECT_NEAR(a.frame, 0.2f, 1e-4f);  // 8.2 mod 8
    EXPECT_EQ(a.prior_frame, 7.0f);
    model::Anim b{0, 0, 3.0f, 0};
    cm::step(b, {10, false, 0});
    EXPECT_NEAR(b.frame, 3.3f, 1e-5f);  // far from the end
    // A trim that leaves nothing to loop over loops the whole action, two frames early as
    // every creation loop does.
    model::Anim c{0, 0, 1.0f, 0};
    cm::step(c, {4, false, 4});
    EXPECT_NEAR(c.frame, 1.3f, 1e-5f);
    model::Anim d{0, 0, 1.8f, 0};
    cm::step(d, {4, false, 9});
    EXPECT_NEAR(d.frame, 2.1f, 1e-5f);  // 2.1 + 2 reaches 4: wraps onto 2 mod 4
    // The greeting hands over to the idle action.
    model::Anim e{1, 1, 7.9f, 0};
    // 8.2 + 2 passes 10, and action 1 does not loop: it gives way to action 0, which starts at
    // frame 0.
    cm::step(e, {10, false, 0});
    EXPECT_EQ(e.action, 0u);
    EXPECT_EQ(e.prior_action, 1u);
    EXPECT_EQ(e.frame, 0.0f);
    // A holding action stops at its last frame, then hands over.
    model::Anim h{1, 1, 9.8f, 0};
    // Holding lets the action run up to frame 10 instead of leaving two frames early; 10.1 is cut
    // to 9.99 for prior_frame as action 0 takes over.
    cm::step(h, {10, true, 0});
    EXPECT_EQ(h.action, 0u);
    EXPECT_NEAR(h.prior_frame, 9.99f, 1e-4f);
}
