// The in-world boxes and windows drawn windowless with the real text renderer over pictures
// from a generated data folder; the pictures go to build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/texts.hpp"
#include "ui/cursors.hpp"
#include "ui/interface/chat.hpp"
#include "ui/interface/guild.hpp"
#include "ui/interface/guild_master.hpp"
#include "ui/interface/msg_box.hpp"
#include "ui/interface/options.hpp"
#include "ui/interface/party.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

// Each picture is one flat colour, so a single pixel shows which picture was drawn at a place. The
// checks allow a tolerance because JPEG is lossy and some boxes are blended.
class Windows : public testkit::PictureTest {
protected:
    void SetUp() override {
        jpg("Message_box", 256, 64, {90, 70, 50, 255});
        jpg("Message_box1", 256, 64, {60, 50, 80, 255});
        jpg("Message_box2", 256, 8, {200, 180, 120, 255});
        // The plain and lit buttons differ clearly in shade, so a pixel check also proves that the
        // mouse was seen over the button.
        jpg("ok", 128, 32, {40, 120, 40, 255});
        jpg("ok2", 128, 32, {80, 200, 80, 255});
        jpg("cancel", 128, 32, {120, 40, 40, 255});
        jpg("cancel2", 128, 32, {200, 80, 80, 255});
        jpg("Item_Back01", 256, 256, {50, 60, 70, 255});
        jpg("Item_Back02", 256, 256, {40, 50, 60, 255});
        jpg("Trading_line", 256, 16, {220, 200, 150, 255});
        jpg("exit_01", 32, 32, {150, 40, 40, 255});
        jpg("exit_02", 32, 32, {90, 20, 20, 255});
        jpg("win_scrollbar", 16, 32, {160, 160, 160, 255});
        jpg("Item_Money", 128, 32, {30, 30, 30, 255});
        jpg("InventoryBox2", 32, 32, {100, 100, 110, 255});
        tga("win_button", 64, 16, {110, 90, 60, 255});
        tga("CursorTalk", 32, 32, {255, 255, 0, 255});
        // The folder is opened after the pictures are written, so that the loads in the tests can
        // find them.
        open(true);
    }

    // Pixels of a bright (or, with `red_only`, a red-bright) text in a rectangle.
    static int light(const testkit::Picture& p, std::uint32_t x0, std::uint32_t x1,
                     std::uint32_t y0, std::uint32_t y1, bool red_only = false) {
        // With red_only the green channel is not looked at. White text passes then too, but a pure
        // red line, which the normal test would reject for its low green, is counted as well.
        return testkit::count_pixels(p, x0, x1, y0, y1, [red_only](testkit::Rgba c) {
            return c[0] > 180 && (red_only || c[1] > 180);
        });
    }

    // The colour at (x, y), alpha aside: blended boxes leave the target's alpha below 255.
    static ::testing::AssertionResult rgb_near(const testkit::Picture& p, std::uint32_t x,
                                               std::uint32_t y, testkit::Rgba want, int tol) {
        // The pixel is copied, given the wanted alpha and put in a picture of 1 x 1, so the usual
        // comparison can be used at 0, 0. The real place is added to the message, which would
        // otherwise name that corner.
        auto got = p.at(x, y);
        got[3] = want[3];
        return testkit::pixel_near(testkit::Picture{1, 1, {got.begin(), got.end()}}, 0, 0, want,
                                   tol)
               << " at (" << x << ", " << y << ")";
    }

    // 1400 slots cover the highest index set here, 1389. The others stay empty strings, so a label
    // that uses one of them shows no text.
    texts::Texts texts{[] {
        std::vector<std::string> t(1400);
        t[180] = "公会";
        t[1303] = "创建公会";
        t[182] = "名称";
        t[190] = "队伍";
        t[385] = "选项";
        t[418] = "%s 邀请你加入队伍";
        t[425] = "同意吗?";
        t[1305] = "确定";
        t[1306] = "返回";
        t[1389] = "名字";
        return t;
    }()};
};

// The order matters to the pixel checks: Ann's band is looked for in the first row, Bob at index 1
// is the selected member, and Cid's name is counted in the third row.
ib::guild::GuildRecord guild() {
    ib::guild::GuildRecord g;
    g.name = "橡树";
    g.score = 1200;
    g.member_limit = 40;
    g.is_master = true;
    g.members = {{"Ann", true, 0, 128, true}, {"Bob", false, 1, 64, false},
                 {"Cid", true, 2, 0, false}};
    return g;
}

}  // namespace

TEST_F(Windows, NoticeChatLogAndGuildWindow) {
    ui::TextWriter writer(*text);
    const auto boxes = ib::msg_box::MessageBox::load(*ctx);
    // Absent pictures are skipped without an error, so a failed load would otherwise show up later
    // as a set of puzzling pixel failures.
    ASSERT_TRUE(boxes.pics[ib::msg_box::MIDDLE].loaded());
    ib::chat::ChatLog log;
    // The newest line is drawn lowest: Ann's is looked for at y 344 to 357 and Bob's whisper
    // further down, at 381.
    log.push("Ann", "你好 hello", 3);
    log.push("", "System line", 1);
    log.push("Bob", "whisper", 0);
    const auto gw = ib::guild::GuildWindow::load(*ctx);
    ib::guild::GuildWin win;
    win.selected = 1;
    const auto g = guild();

    auto frame = testkit::blank_frame(640, 480);
    // At width 30 the first line would be cut inside "enough"; the space before it is 6 back,
    // within min(30 / 2, 10) = 10, so the text breaks there. The remaining 25 characters fit,
    // which makes two lines.
    const auto lines = ib::msg_box::wrap("A notice that runs long enough to wrap onto lines", 7, 30);
    boxes.render_notice(frame, writer, lines, 300, 210);
    log.render(writer, frame);
    gw.render(frame, writer, texts, win, &g, 0, 0);
    const auto pic = picture(frame, "windows_notice_chat_guild.png");
    ASSERT_EQ(pic.width, 640u);

    // y 62 is inside the top edge, 60 to 65, and y 100 inside the first middle piece, 65 to 105. x
    // 220 keeps clear of the text, which is looked for from 230 on.
    EXPECT_TRUE(testkit::pixel_near(pic, 220, 62, {200, 180, 120, 255}, 6));   // top edge
    EXPECT_TRUE(testkit::pixel_near(pic, 220, 100, {60, 50, 80, 255}, 6));     // middle piece
    EXPECT_TRUE(testkit::pixel_near(pic, 290, 205, {80, 200, 80, 255}, 6));    // OK, pointed at
    EXPECT_TRUE(testkit::pixel_near(pic, 455, 200, {50, 60, 70, 255}, 6));     // guild panel
    EXPECT_TRUE(testkit::pixel_near(pic, 480, 400, {150, 40, 40, 255}, 6));    // close button
    EXPECT_TRUE(rgb_near(pic, 500, 300, {24, 30, 36, 255}, 8));   // list ground over the panel
    EXPECT_TRUE(rgb_near(pic, 540, 117, {142, 68, 46, 255}, 6));    // the master's role band
    EXPECT_TRUE(rgb_near(pic, 600, 133, {199, 174, 158, 255}, 6));  // selected, over its band
    EXPECT_TRUE(rgb_near(pic, 8, 381, {150, 118, 29, 255}, 10));     // the whisper's box
    // Text is checked by counting bright pixels in an area, because the exact shape of the letters
    // depends on the font and its smoothing.
    EXPECT_GT(light(pic, 230, 420, 110, 160), 20);  // notice text
    EXPECT_GT(light(pic, 6, 120, 344, 357), 5);     // chat: the oldest line, ordinary
    EXPECT_GT(light(pic, 470, 500, 140, 152), 5);   // the third member
}

TEST_F(Windows, QuestionGuildMasterAndPartyList) {
    ui::TextWriter writer(*text);
    const auto boxes = ib::msg_box::MessageBox::load(*ctx);
    auto gm = ib::guild_master::GuildMasterWindow::load(*ctx);
    // The mark has 8 x 8 cells stored row by row, so 9 is row 1, column 1 and 63 is row 7, column
    // 7. Cells are 15 apart from 505, 105, which puts them at 520, 120 and 610, 210. Values 4, 8
    // and 12 show as red, green and blue.
    gm.mark[0] = 4;
    gm.mark[9] = 8;
    gm.mark[63] = 12;
    gm.colour = 6;
    ib::guild_master::GuildMaster st;
    st.page = 1;
    st.name = "橡树";
    const auto party = ib::party::PartyWindow::load(*ctx);
    const std::vector<ib::party::Entry> list{{"Lead", 80, 100, true, 0, 1, 2, 8},
                                             {"Me", 10, 100, false, 3, 4, 5, 1}};

    auto frame = testkit::blank_frame(640, 480);
    const std::vector<std::string> q{"Join the guild?", "Ann asks you", "to join."};
    // The buttons are 90 below the box's top at 100, so they cover 190 to 211 and the mouse at
    // 240, 195 is on OK.
    boxes.render_question(frame, writer, ib::msg_box::lines(0, q), 3, 240, 195, 90);
    gm.render(frame, writer, texts, st, 0, 0, 0);
    // A mouse at -1, -1 points at no row, so the boxes keep their dark colour. With the right edge
    // at 450 they run from x 397 to 447, and the second one starts at y 25.
    party.render_list(frame, writer, list, 450, -1, -1);
    ib::party::render_head_bar(frame, writer, 100, 300, 7, 95, 301);
    const auto pic = picture(frame, "windows_question_master_party_list.png");

    EXPECT_TRUE(testkit::pixel_near(pic, 240, 195, {80, 200, 80, 255}, 6));   // OK pointed at
    EXPECT_TRUE(testkit::pixel_near(pic, 340, 195, {120, 40, 40, 255}, 6));   // cancel
    EXPECT_TRUE(testkit::pixel_near(pic, 505, 105, {255, 0, 0, 255}, 4));     // mark cell 0
    EXPECT_TRUE(testkit::pixel_near(pic, 520, 120, {0, 255, 0, 255}, 4));     // mark cell 9
    EXPECT_TRUE(testkit::pixel_near(pic, 610, 210, {0, 0, 255, 255}, 4));     // mark cell 63
    EXPECT_TRUE(testkit::pixel_near(pic, 475, 242, {255, 255, 0, 255}, 4));   // chosen colour
    EXPECT_TRUE(testkit::pixel_near(pic, 600, 65, {30, 30, 30, 255}, 8));     // name box
    EXPECT_TRUE(rgb_near(pic, 443, 9, {26, 26, 26, 255}, 8));                 // party box
    EXPECT_TRUE(rgb_near(pic, 404, 30, {38, 0, 0, 255}, 8));                  // not in the scene
    EXPECT_TRUE(rgb_near(pic, 92, 302, {255, 10, 0, 255}, 10));               // head bar segment
    // The first line of layout 0 is pure red, so the count has to ignore green.
    EXPECT_GT(light(pic, 250, 400, 130, 170, true), 20);  // the question's lines
    EXPECT_GT(light(pic, 510, 600, 58, 74), 5);     // the typed name
}

TEST_F(Windows, OptionsPartyWindowSmallBoxAndCursor) {
    ui::TextWriter writer(*text);
    const auto boxes = ib::msg_box::MessageBox::load(*ctx);
    const auto party = ib::party::PartyWindow::load(*ctx);
    const auto back = gfx::Pic::load(*ctx, "Interface\\Item_Back01.jpg");
    const auto back2 = gfx::Pic::load(*ctx, "Interface\\Item_Back02.jpg");
    const std::vector<ib::party::Entry> list{{"Lead", 80, 100, true, 0, 1, 2, 8},
                                             {"Me", 30, 100, true, 3, 4, 5, 3}};
    const auto cursors = ui::cursors::Cursors::load(*ctx);
    ib::options::Values values;

    auto frame = testkit::blank_frame(640, 480);
    // Page 2 with its starting values: distance 1000 fills the first three boxes, so x 300 is on a
    // gold one and x 362 on the last, still dark. The row picture is borrowed from the message
    // boxes.
    ib::options::render(frame, writer, texts, boxes.pics[ib::msg_box::MIDDLE], 2, values, 300, 70);
    party.render(frame, writer, texts, back, back2, list, "Lead", 0, 0, false);
    // The cursor is drawn last so that it lies over the windows.
    cursors.draw(frame, ui::cursors::TALK, 100, 400, 0);
    const auto first = picture(frame, "windows_options_party.png");

    EXPECT_TRUE(testkit::pixel_near(first, 265, 50, {60, 50, 80, 255}, 6));    // options row
    // The gold is 0.8, 0.6, 0.3 times 255, and the dark box in the next check is 0.3 of that: 204
    // becomes 61.
    EXPECT_TRUE(testkit::pixel_near(first, 300, 90, {204, 153, 76, 255}, 6));  // a gold box
    EXPECT_TRUE(testkit::pixel_near(first, 362, 90, {61, 46, 23, 255}, 6));    // a dark box
    // 80 of 100 life fills 72 of the 90 points, from x 470 to 542, so x 500 is inside the fill.
    EXPECT_TRUE(testkit::pixel_near(first, 500, 71, {225, 15, 0, 255}, 6));    // life fill
    // "Lead" is the first member and may press other rows, so the second row has its square, from
    // y 90 to 114.
    EXPECT_TRUE(testkit::pixel_near(first, 600, 100, {150, 40, 40, 255}, 6));  // member button
    EXPECT_TRUE(testkit::pixel_near(first, 105, 405, {255, 255, 0, 255}, 6));  // talk cursor
    EXPECT_GT(light(first, 470, 540, 52, 64), 5);   // the leader's name
}

TEST_F(Windows, PartyQuestionInTheSmallBox) {
    ui::TextWriter writer(*text);
    const auto boxes = ib::msg_box::MessageBox::load(*ctx);
    auto frame = testkit::blank_frame(640, 480);
    // The small box has its buttons higher than the question box, at y 98 to 119, so this mouse at
    // y 100 is on OK.
    ib::party::render_request(frame, writer, texts, boxes, "Ann", 240, 100);
    const auto pic = picture(frame, "windows_party_question.png");
    EXPECT_TRUE(testkit::pixel_near(pic, 220, 100, {90, 70, 50, 255}, 6));   // the small box
    EXPECT_TRUE(testkit::pixel_near(pic, 240, 110, {80, 200, 80, 255}, 6));  // OK pointed at
    EXPECT_TRUE(testkit::pixel_near(pic, 340, 110, {120, 40, 40, 255}, 6));  // cancel
    // The two lines start at y 69 and 81, so the area takes in both and stops above the buttons.
    EXPECT_GT(light(pic, 230, 420, 69, 95), 20);  // the two lines
}
