// The move list and the Vesper Spire entry window drawn windowless with the real text renderer
// and pictures from a data folder; the pictures go to build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/texts.hpp"
#include "ui/interface/event_bars.hpp"
#include "ui/interface/event_entry.hpp"
#include "ui/interface/move_list.hpp"
#include "ui/interface/question.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

class Events : public testkit::PictureTest {
protected:
    void SetUp() override {
        jpg("back_upper", 256, 256, {40, 50, 90, 255});
        jpg("back_lower", 256, 256, {50, 40, 80, 255});
        jpg("Message_box1", 256, 64, {70, 60, 40, 255});
        jpg("Message_box2", 256, 8, {150, 130, 90, 255});
        tga("win_button", 64, 32, {90, 120, 170, 255});
        tga("row_button", 256, 32, {200, 160, 60, 255});
        open(true);
    }
};

using testkit::count_pixels;
using testkit::light;

texts::Texts game_texts() {
    std::vector<std::string> t(1100);
    t[260] = "/move";
    t[933] = "移动";
    t[934] = "地点";
    t[935] = "等级";
    t[936] = "金币";
    t[1002] = "关闭";
    t[846] = "Vesper Spire";
    t[847] = "第%d层 %d-%d";
    t[848] = "第%d层 %d+";
    t[832] = "Enter the spire with a cloak of the level you want to climb.";
    t[39] = "Gloam Court";
    t[645] = "第%d场 %d-%d";
    t[646] = "第%d场 %d+";
    for (std::size_t i = 670; i <= 675; ++i)
        t[i] = "Court line " + std::to_string(i - 669);
    t[1037] = "是";
    t[1038] = "否";
    t[864] = "%d / %d";
    t[865] = "剩余时间";
    t[640] = "开始还有 %d 秒";
    return texts::Texts(std::move(t));
}

}  // namespace

TEST_F(Events, MoveListPicture) {
    const ib::move_list::MoveList list{{{"Harbour", 10, 0},
                                        {"青穹关", 300, 500000},
                                        {"Ashfield", 50, 3000},
                                        {"琉光泽", 50, 3000},
                                        {"Far Reach", 400, 90000}}};
    ib::move_list::MoveFacts facts;
    facts.level = 120;
    facts.gold = 10000;
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480, {60 / 255.0f, 90 / 255.0f, 60 / 255.0f, 1.0f});
    // Rows are 12 high from 38: the mouse on row 3, "Ashfield".
    list.render(frame, writer, texts, facts, 20, 65);
    auto pic = snap(frame, "move_list.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 300, 200, {60, 90, 60, 255}, 1));  // outside the panel
    // Blending runs on the alpha channel too, so the panel's pixels are not opaque.
    EXPECT_TRUE(testkit::pixel_near(*pic, 185, 20, {12, 18, 12, 214}, 2));  // the dark panel
    EXPECT_TRUE(testkit::pixel_near(*pic, 5, 70, {127, 130, 20, 178}, 3));  // the lit row
    // The close bar: rows end at 26 + 6 × 12; the bar spans 5 × 12 + 54 − 12 .. 5 × 12 + 54.
    EXPECT_TRUE(testkit::pixel_near(*pic, 8, 105, {153, 0, 0, 255}, 2));
    EXPECT_TRUE(testkit::pixel_near(*pic, 190, 105, {12, 18, 12, 214}, 2));
    // Text: the title, the white first row, the dull red second row and the close label.
    EXPECT_GT(light(*pic, 60, 130, 5, 18), 10);
    EXPECT_GT(light(*pic, 10, 180, 38, 50), 10);
    EXPECT_GT(count_pixels(*pic, 10, 180, 50, 62,
                           [](testkit::Rgba p) { return p[0] > 100 && p[1] < 60; }),
              10);
    EXPECT_GT(light(*pic, 70, 120, 103, 115, 120), 5);
}

TEST_F(Events, VesperSpireEntryPicture) {
    const auto upper = gfx::Pic::load(*ctx, "Interface\\back_upper.jpg");
    const auto lower = gfx::Pic::load(*ctx, "Interface\\back_lower.jpg");
    const auto row = gfx::Pic::load(*ctx, "Interface\\row_button.tga");
    ASSERT_TRUE(upper.loaded() && lower.loaded() && row.loaded());
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    // A class-1 hero of level 80 with the mouse on level 1.
    ib::castle::render(frame, writer, texts, {upper, lower, row}, false, 1, 80, 300, 180);
    auto pic = snap(frame, "castle_entry.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 265, 100, {40, 50, 90, 255}, 4));    // upper back
    EXPECT_TRUE(testkit::pixel_near(*pic, 265, 300, {50, 40, 80, 255}, 4));    // lower back
    EXPECT_TRUE(testkit::pixel_near(*pic, 200, 300, {0, 0, 0, 255}, 0));       // left of it
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 174, {200, 160, 60, 255}, 2));  // level 1, lit
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 209, {80, 64, 30, 255}, 2));    // level 2, grey
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 384, {80, 64, 30, 255}, 2));    // level 7, grey
    EXPECT_TRUE(testkit::pixel_near(*pic, 297, 16, {20, 20, 20, 255}, 1));     // title strip
    EXPECT_GT(light(*pic, 300, 410, 12, 25, 180), 10);                         // title text
    EXPECT_GT(light(*pic, 290, 420, 64, 84, 200), 10);                         // description
    // Light blue labels on the buttons.
    EXPECT_GT(count_pixels(*pic, 295, 415, 182, 196,
                           [](testkit::Rgba p) { return p[2] > 220 && p[0] < 210; }),
              10);
}

TEST_F(Events, GloamCourtEntryPicture) {
    const auto upper = gfx::Pic::load(*ctx, "Interface\\back_upper.jpg");
    const auto lower = gfx::Pic::load(*ctx, "Interface\\back_lower.jpg");
    const auto row = gfx::Pic::load(*ctx, "Interface\\row_button.tga");
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    // The mouse on level 2; rows 35 high from 187, 40 apart.
    ib::square::render(frame, writer, texts, {upper, lower, row}, false, 1, 300, 240);
    auto pic = snap(frame, "square_entry.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 190, {180, 128, 42, 255}, 2));  // level 1
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 230, {200, 160, 60, 255}, 2));  // level 2, lit
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 418, {180, 128, 42, 255}, 2));  // level 6
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 424, {50, 40, 80, 255}, 4));    // below the rows
    // Red labels.
    EXPECT_GT(count_pixels(*pic, 297, 413, 199, 213,
                           [](testkit::Rgba p) { return p[0] > 230 && p[1] < 100; }),
              10);
    EXPECT_GT(light(*pic, 290, 420, 165, 178, 200), 10);  // the last description line
}

TEST_F(Events, QuestionBoxProgressAndCountdownPicture) {
    const auto pics = ib::BoxPics::load(*ctx);
    ASSERT_TRUE(pics.body.loaded() && pics.edge.loaded() && pics.button.loaded());
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    ib::Question q;
    q.lines = {"要进入吗？", "", "Enter the event now?"};
    q.two_buttons = true;
    // y0 85, body 81 high, buttons at 159; the mouse on button 0.
    q.render(frame, writer, texts, pics, {270, 165});
    ib::castle_run::render_bar({65, 20, 7, 1}, writer, frame, texts, 1234.5f);
    ib::castle_run::Countdown countdown{1, 1, 0.0f};
    ib::castle_run::render_countdown(countdown, writer, frame, texts, 2500.0f);
    auto pic = snap(frame, "question_box.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 87, {150, 130, 90, 255}, 4));   // top edge
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 120, {70, 60, 40, 255}, 4));    // body
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 173, {150, 130, 90, 255}, 4));  // lower edge
    EXPECT_TRUE(testkit::pixel_near(*pic, 213, 120, {0, 0, 0, 255}, 0));       // left of it
    EXPECT_TRUE(testkit::pixel_near(*pic, 262, 161, {90, 120, 170, 255}, 2));  // button 0, lit
    EXPECT_TRUE(testkit::pixel_near(*pic, 332, 161, {72, 96, 136, 255}, 2));   // button 1, dim
    EXPECT_GT(light(*pic, 250, 390, 105, 118, 200), 10);                       // first line
    // The counter and label in orange, then the red clock.
    EXPECT_GT(count_pixels(*pic, 480, 640, 340, 400,
                           [](testkit::Rgba p) {
                               return p[0] > 230 && p[1] > 110 && p[1] < 170 && p[2] < 40;
                           }),
              20);
    EXPECT_GT(count_pixels(*pic, 480, 640, 340, 400,
                           [](testkit::Rgba p) { return p[0] > 230 && p[1] < 60 && p[2] < 60; }),
              20);
    // The countdown: a half-dark box with light blue text at (10, 372).
    EXPECT_GT(count_pixels(*pic, 10, 150, 372, 384,
                           [](testkit::Rgba p) { return p[2] > 200 && p[0] < 160; }),
              10);
}
