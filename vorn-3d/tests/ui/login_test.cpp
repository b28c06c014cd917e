// The server list and the login window, driven by scripted frames.

#include "fixture.hpp"

#include "ui/login_win.hpp"
#include "ui/server_list.hpp"

using namespace ui_test;
namespace lw = vorn_3d::ui::login_win;
using vorn_3d::ui::server_list::Hit;
using vorn_3d::ui::server_list::ServerList;

// Entry 0 is the header and row n is entry n + 1. Rows start at y 120, are 22 high and lie 30
// apart, so row 9 ends at 120 + 9 × 30 + 22 = 412.
TEST(ServerList, NamesEntriesAndHits) {
    ServerList list;
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back("s" + std::to_string(i));
    // Opened before the names are set, so the check below shows that set_names closes the list
    // again.
    list.open = 1;
    list.set_names(twelve);
    EXPECT_EQ(list.names.size(), 10u);
    EXPECT_FALSE(list.open);
    const auto entries = list.entries();
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[1].y, 120);
    EXPECT_EQ(entries[10].y + entries[10].h, 412);

    // Row 2 covers y 180 to 202, so 185 hits it. With a row open, a point in the second column
    // answers too, while both heads stay dead. Row 0 ends at x = 190 + 120 = 310.
    list.open = 2;
    EXPECT_EQ(list.hit(200, 185), (Hit{0, 2}));  // row 2
    EXPECT_EQ(list.hit(390, 131), (Hit{1, 2}));  // the sub entry
    EXPECT_FALSE(list.hit(200, 95));             // the header
    EXPECT_FALSE(list.hit(340, 95));             // the second column's head
    EXPECT_FALSE(list.hit(310, 125));            // right edges excluded

    ServerList none;
    EXPECT_EQ(none.entries().size(), 1u);
    for (float y = 0; y < 480; y += 7)
        EXPECT_FALSE(none.hit(250, y));
}

TEST(ServerList, RenderHighlightsAndLabels) {
    testkit::FakeText w;
    ServerList list;
    list.background = pic(9, false);
    list.set_names({"a", "b", "c"});
    // Set after the names, since set_names closes the list. The open row brings two more plates:
    // one header, three rows, the second column's head and its sub entry make the six counted
    // below.
    list.open = 2;
    auto f = frame_of(800, 600);
    list.render(f, w, -100, -100);
    // Every entry's plate; only the open row lights without the mouse.
    std::size_t plates = 0, lit = 0;
    for (const auto& d : draws(f, vorn_3d::ui::state::OPAQUE))
        plates += (d.end - d.first) / 6;
    const auto glows = draws(f, vorn_3d::ui::state::GLOW);
    for (const auto& d : glows)
        lit += (d.end - d.first) / 6;
    EXPECT_EQ(plates, 6u);
    ASSERT_EQ(lit, 1u);
    // Plates keep layout units whatever the frame's size, while the text positions checked below
    // are in frame units, 800 / 640 = 1.25 times larger.
    EXPECT_EQ(rect_of(f, glows[0]), glm::vec4(190, 180, 120, 22));
    ASSERT_TRUE(w.find("服务器 1"));
    ASSERT_TRUE(w.find("选择服务器"));
    EXPECT_EQ(w.find("选择服务器")->colour, glm::vec4(1, 0.85f, 0.5f, 1));
    // The header, 5 × 13 = 65 wide at 800: 60 − floor(floor(65 × 0.8) / 2) = 34 layout units.
    EXPECT_FLOAT_EQ(w.find("选择服务器")->x, (190 + 60 - 26) * 800.0f / 640);

    // The mouse on row 0 lights it too.
    auto g = frame_of(800, 600);
    // render takes the mouse in frame units: (312.5, 156.25) is (250, 125) in the layout, inside
    // row 0's y 120 to 142. Row 2 is still open, hence two lit plates.
    list.render(g, w, 250 * 1.25f, 125 * 1.25f);
    lit = 0;
    for (const auto& d : draws(g, vorn_3d::ui::state::GLOW))
        lit += (d.end - d.first) / 6;
    EXPECT_EQ(lit, 2u);
}

namespace {

// ui and sound carry over between the frames of a test, so a press in one frame can count in the
// next; f and w.drawn are started afresh by run and describe the last frame.
struct Login : ::testing::Test {
    lw::LoginUi ui;
    testkit::FakeText w;
    testkit::RecordingSound sound;
    texts::Texts texts =
        table({{450, "账号"}, {451, "密码"}, {454, "left"}, {455, "right"}, {456, "v%s (%s)"}});
    gfx::Frame f;

    lw::LoginAction run(input::FrameInput in, float clock = 0) {
        f = frame_of(640, 480);
        w.drawn.clear();
        return ui.frame(w, texts, in, f, sound, clock);
    }
    // A click on a point: a press frame, then a release frame; the answer of either.
    lw::LoginAction click(float x, float y) {
        input::FrameInput down;
        down.mouse = {x, y};
        down.left_pressed = down.left_held = true;
        auto a = run(down);
        input::FrameInput up;
        up.mouse = {x, y};
        up.left_released = true;
        auto b = run(up);
        // Both frames run in either case, so afterwards f and w show the release frame. The press
        // answers for what reacts at once, the release for the buttons.
        return std::holds_alternative<lw::None>(a) ? b : a;
    }
};

// At 640 × 480 the account window sits at (155, 156): OK at (305, 334), Cancel at (366, 334).
constexpr float OK_X = 320, OK_Y = 345, CANCEL_X = 380;

}  // namespace

TEST_F(Login, OkAndEnterCheckTheBoxesInOrder) {
    ui.focus = 1;
    EXPECT_EQ(click(OK_X, OK_Y), lw::LoginAction(lw::None{}));
    EXPECT_EQ(ui.focus, 0u);
    EXPECT_EQ(clicks(sound), 1u);
    ui.account.text = "acct";
    ui.focus = 0;
    // With an account but no password, Enter moves the focus to box 1 instead of logging in; once
    // both are filled it answers Login.
    EXPECT_EQ(run(keys({Kind::Enter})), lw::LoginAction(lw::None{}));
    EXPECT_EQ(ui.focus, 1u);
    ui.password.text = "pw";
    input::FrameInput enter = keys({Kind::Enter});
    enter.mouse = {5, 5};  // Enter works wherever the mouse is
    EXPECT_EQ(run(enter), lw::LoginAction(lw::Login{"acct", "pw"}));
    EXPECT_EQ(ui.account.text, "acct");
}

TEST_F(Login, TypingFocusAndTabs) {
    ui.set_account("", "");
    EXPECT_EQ(ui.focus, 0u);
    run(typed("abcdefghijkl"));
    EXPECT_EQ(ui.account.text, "abcdefghij");  // ten bytes
    // With two boxes, a second move would end back on the first, so focus 1 shows that one move
    // was made.
    run(keys({Kind::Tab, Kind::Tab}));         // once per frame
    EXPECT_EQ(ui.focus, 1u);
    run(typed("secret"));
    EXPECT_EQ(ui.password.text, "secret");
    EXPECT_TRUE(w.find("******"));
    // A press on the account field moves the focus back.
    input::FrameInput press;
    press.mouse = {155 + 120, 156 + 110};
    press.left_pressed = true;
    run(press);
    EXPECT_EQ(ui.focus, 0u);
    ui.set_account("me", "");
    EXPECT_EQ(ui.focus, 1u);
    EXPECT_EQ(ui.account.text, "me");
}

TEST_F(Login, CancelEscapeAndTheList) {
    EXPECT_EQ(click(CANCEL_X, OK_Y), lw::LoginAction(lw::Quit{}));
    // The flag turns Cancel from quitting into going back to the list: the window hides and the
    // answer is None.
    ui.from_list = true;
    EXPECT_EQ(click(CANCEL_X, OK_Y), lw::LoginAction(lw::None{}));
    EXPECT_FALSE(ui.shown);
    EXPECT_FALSE(w.find("选择服务器"));
    run({});
    EXPECT_TRUE(w.find("选择服务器"));  // the list is back the next frame

    ui.list.set_names({"one", "two"});
    const auto before = clicks(sound);
    input::FrameInput header;
    header.mouse = {200, 95};
    header.left_pressed = true;
    EXPECT_EQ(run(header), lw::LoginAction(lw::None{}));
    EXPECT_EQ(clicks(sound), before);
    input::FrameInput row;
    row.mouse = {200, 155};
    row.left_pressed = true;
    EXPECT_EQ(run(row), lw::LoginAction(lw::Server{0, 1}));
    EXPECT_EQ(clicks(sound), before + 1);
    // Escape and the press on the row share a frame here, and Escape wins.
    row.keys = {input::Key::named(Kind::Escape)};
    EXPECT_EQ(run(row), lw::LoginAction(lw::Quit{}));

    ui.show_account("server one");
    EXPECT_TRUE(ui.shown);
    run({});
    ASSERT_TRUE(w.find("server one"));
    EXPECT_FLOAT_EQ(w.find("server one")->x, 155 + 111);
}

TEST_F(Login, BusyBlocksEverything) {
    ui.account.text = "acct";
    ui.password.text = "pw";
    ui.status = lw::LoginStatus::busy({"wait"});
    // Both boxes are filled, so without the busy status this Enter could log in, and the Escape
    // could quit.
    auto in = keys({Kind::Enter, Kind::Escape});
    in.text = "x";
    EXPECT_EQ(run(in), lw::LoginAction(lw::None{}));
    EXPECT_EQ(click(OK_X, OK_Y), lw::LoginAction(lw::None{}));
    EXPECT_EQ(ui.account.text, "acct");
    EXPECT_TRUE(ui.status);
    EXPECT_TRUE(draws(f, vorn_3d::ui::state::FLAT).empty());  // no caret
    // The busy line sits at Y' + 44.
    EXPECT_FLOAT_EQ(w.find("wait")->y, 183 + 44);

    ui.shown = false;
    ui.list.set_names({"one", "two"});
    input::FrameInput row;
    row.mouse = {200, 155};
    row.left_pressed = true;
    EXPECT_EQ(run(row), lw::LoginAction(lw::None{}));
    EXPECT_EQ(clicks(sound), 0u);

    ui.status.reset();
    ui.shown = true;
    run({}, 0);
    EXPECT_EQ(draws(f, vorn_3d::ui::state::FLAT).size(), 1u);  // the account box's caret
}

TEST_F(Login, NoticeLinesAndItsButton) {
    ui.status = lw::LoginStatus::notice({"a", "b", "c"});
    run({});
    // Y' = 183, size 12: lines at Y' + 30 − 16, + 30, + 46.
    EXPECT_FLOAT_EQ(w.find("a")->y, 183 + 30 - 16);
    EXPECT_FLOAT_EQ(w.find("b")->y, 183 + 30);
    EXPECT_FLOAT_EQ(w.find("c")->y, 183 + 46);
    EXPECT_FLOAT_EQ(w.find("a")->x, 144 + 173);  // centred in 352 from X' = 144
    // The notice takes Escape for itself: it closes, and the window behind does not quit.
    EXPECT_EQ(run(keys({Kind::Escape})), lw::LoginAction(lw::None{}));  // no Quit
    EXPECT_FALSE(ui.status);
    ui.status = lw::LoginStatus::notice({"a"});
    // The notice's button starts at X' + 149, Y' + 69, and the click lands 5 units inside. Closing
    // clears the status, so each way of closing needs a new notice.
    EXPECT_EQ(click(144 + 149 + 5, 183 + 69 + 5), lw::LoginAction(lw::None{}));
    EXPECT_FALSE(ui.status);
    ui.status = lw::LoginStatus::notice({"a"});
    run(keys({Kind::Enter}));
    EXPECT_FALSE(ui.status);
}

TEST_F(Login, BottomLineAndVersion) {
    run({});
    ASSERT_TRUE(w.find("v4.31k (4.31k)"));
    EXPECT_FLOAT_EQ(w.find("v4.31k (4.31k)")->x, 0);
    const float y = std::round(479 - 12.0f);
    EXPECT_FLOAT_EQ(w.find("v4.31k (4.31k)")->y, y);
    EXPECT_FLOAT_EQ(w.find("left")->x, 335 - 24);  // ends at 335
    EXPECT_FLOAT_EQ(w.find("right")->x, 335);
    // A text without %s is drawn as it stands. run passes texts in again for each frame, so
    // swapping the table is enough.
    texts = table({{456, "plain version"}});
    run({});
    EXPECT_TRUE(w.find("plain version"));
}
