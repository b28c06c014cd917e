// The move list and the Vesper Spire entry window drawn windowless with the real text renderer
// and pictures from a data folder; the pictures go to build/pictures.

#include "ctx.hpp"
#include "text.hpp"
#include "texts.hpp"
#include "ui/interface/event_bars.hpp"
#include "ui/interface/event_entry.hpp"
#include "ui/interface/move_list.hpp"
#include "ui/interface/question.hpp"

#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        const auto jpg = [&](std::string name, std::uint32_t w, std::uint32_t h, testkit::Rgba c) {
            testkit::write_file(dir / ("Interface/" + name + ".ozj"),
                                testkit::ozj_file(w, h, testkit::solid_rgba(w, h, c)));
        };
        jpg("back_upper", 256, 256, {40, 50, 90, 255});
        jpg("back_lower", 256, 256, {50, 40, 80, 255});
        jpg("Message_box1", 256, 64, {70, 60, 40, 255});
        jpg("Message_box2", 256, 8, {150, 130, 90, 255});
        testkit::write_file(
            dir / "Interface/win_button.ozt",
            testkit::ozt_file(64, 32, testkit::solid_rgba(64, 32, {90, 120, 170, 255})));
        testkit::write_file(
            dir / "Interface/row_button.ozt",
            testkit::ozt_file(256, 32, testkit::solid_rgba(256, 32, {200, 160, 60, 255})));
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
        text.emplace(ctx->gfx, WQY, 1.0f);
        ASSERT_TRUE(text->has_regular());
    }

    // Pixels brighter than `min` in the green channel within the rectangle.
    static int light(const testkit::Picture& pic, std::uint32_t x0, std::uint32_t x1,
                     std::uint32_t y0, std::uint32_t y1, std::uint8_t min = 150) {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                n += pic.at(x, y)[1] > min;
        return n;
    }

    testkit::TempDir dir;
    std::optional<Ctx> ctx;
    std::optional<text::Text> text;
};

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
    text->flush(ctx->gfx);
    auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "move_list.png");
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
    int dull = 0;
    for (std::uint32_t y = 50; y < 62; ++y)
        for (std::uint32_t x = 10; x < 180; ++x) {
            const auto p = pic->at(x, y);
            dull += p[0] > 100 && p[1] < 60;
        }
    EXPECT_GT(dull, 10);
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
    text->flush(ctx->gfx);
    auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "castle_entry.png");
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
    int label = 0;  // light blue labels on the buttons
    for (std::uint32_t y = 182; y < 196; ++y)
        for (std::uint32_t x = 295; x < 415; ++x) {
            const auto p = pic->at(x, y);
            label += p[2] > 220 && p[0] < 210;
        }
    EXPECT_GT(label, 10);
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
    text->flush(ctx->gfx);
    auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "square_entry.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 190, {180, 128, 42, 255}, 2));  // level 1
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 230, {200, 160, 60, 255}, 2));  // level 2, lit
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 418, {180, 128, 42, 255}, 2));  // level 6
    EXPECT_TRUE(testkit::pixel_near(*pic, 289, 424, {50, 40, 80, 255}, 4));    // below the rows
    int label = 0;                                                             // red labels
    for (std::uint32_t y = 199; y < 213; ++y)
        for (std::uint32_t x = 297; x < 413; ++x) {
            const auto p = pic->at(x, y);
            label += p[0] > 230 && p[1] < 100;
        }
    EXPECT_GT(label, 10);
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
    text->flush(ctx->gfx);
    auto pic = testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "question_box.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 87, {150, 130, 90, 255}, 4));   // top edge
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 120, {70, 60, 40, 255}, 4));    // body
    EXPECT_TRUE(testkit::pixel_near(*pic, 220, 173, {150, 130, 90, 255}, 4));  // lower edge
    EXPECT_TRUE(testkit::pixel_near(*pic, 213, 120, {0, 0, 0, 255}, 0));       // left of it
    EXPECT_TRUE(testkit::pixel_near(*pic, 262, 161, {90, 120, 170, 255}, 2));  // button 0, lit
    EXPECT_TRUE(testkit::pixel_near(*pic, 332, 161, {72, 96, 136, 255}, 2));   // button 1, dim
    EXPECT_GT(light(*pic, 250, 390, 105, 118, 200), 10);                       // first line
    int orange = 0, red = 0;  // the counter and label, then the red clock
    for (std::uint32_t y = 340; y < 400; ++y)
        for (std::uint32_t x = 480; x < 640; ++x) {
            const auto p = pic->at(x, y);
            orange += p[0] > 230 && p[1] > 110 && p[1] < 170 && p[2] < 40;
            red += p[0] > 230 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(orange, 20);
    EXPECT_GT(red, 20);
    // The countdown: a half-dark box with light blue text at (10, 372).
    int blue = 0;
    for (std::uint32_t y = 372; y < 384; ++y)
        for (std::uint32_t x = 10; x < 150; ++x) {
            const auto p = pic->at(x, y);
            blue += p[2] > 200 && p[0] < 160;
        }
    EXPECT_GT(blue, 10);
}
