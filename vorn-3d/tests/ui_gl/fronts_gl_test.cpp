// The login window and the creation window drawn windowless with the real text renderer and
// pictures from a data folder; the pictures go to build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/texts.hpp"
#include "ui/char_make.hpp"
#include "ui/login_win.hpp"

#include <testkit/fake_text.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/recording_sound.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <array>

using namespace vorn_3d;

namespace {

class Fronts : public testkit::PictureTest {
protected:
    void SetUp() override {
        // Button strips: horizontal bands, each of its own colour.
        const auto tga = [&](std::string name, std::uint32_t w, std::uint32_t h,
                             std::vector<testkit::Rgba> colours) {
            testkit::write_file(dir / ("Interface/" + name + ".ozt"),
                                testkit::ozt_file(w, h, testkit::bands_rgba(w, h, colours)));
        };
        tga("login_back", 329, 245, {{40, 60, 110, 255}});
        tga("login_me", 156, 23, {{20, 20, 30, 255}});
        tga("deco", 189, 103, {{150, 110, 50, 200}});
        tga("message_back", 352, 113, {{70, 40, 40, 255}});
        const std::vector<testkit::Rgba> strip{
            {90, 140, 90, 255}, {120, 190, 120, 255}, {60, 100, 60, 255}, {90, 90, 90, 255}};
        for (auto name : {"message_ok_b_all", "loding_cancel_b_all", "server_menu_b_all",
                          "server_credit_b_all"})
            tga(name, 54, 120, strip);
        tga("cha_id", 346, 38, {{60, 50, 80, 255}});
        tga("cha_bt", 108, 104,
            {{80, 80, 140, 255}, {110, 110, 180, 255}, {50, 50, 100, 255}, {200, 160, 60, 255}});
        jpg("Message_box", 128, 32, {90, 70, 50, 255});

        // A face for class 4 only: a small box around the preview's centre.
        testkit::ModelBuilder b("Face");
        b.action(2);
        b.action(2);
        b.bone(-1);
        b.box(b.mesh("Skin.jpg", 0), {-1.0f, -1.0f, 6.0f}, {4.0f, 1.0f, 10.0f});
        testkit::write_file(dir / "Logo/NewFace05.bmd", b.file());
        solid("Logo/Skin.ozj", 8, 8, {200, 150, 120, 255});
        open(true);
    }

    testkit::RecordingSound sound;
};

std::vector<std::string> game_texts() {
    std::vector<std::string> t(1740);
    t[20] = "剑士";
    t[21] = "法师";
    t[22] = "弓手";
    t[23] = "魔剑士";
    t[24] = "圣导师";
    t[121] = "名字太短";
    t[450] = "账号";
    t[451] = "密码";
    t[454] = "版权所有";
    t[455] = " 保留一切权利";
    t[456] = "版本 %s";
    t[1701] = "力量";
    t[1702] = "敏捷";
    t[1703] = "体力";
    t[1704] = "智力";
    t[1738] = "统率";
    t[1709] = "统率众人的王者，以号令和长剑征战四方。";
    return t;
}

}  // namespace

TEST_F(Fronts, LoginWindowPicture) {
    ui::login_win::LoginUi login(*ctx, "服务器 凯尔沃 第1区");
    ASSERT_TRUE(login.login_back.loaded());
    ASSERT_TRUE(login.list.background.loaded());
    login.set_account("player", "secret");
    const texts::Texts texts(game_texts());
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(800, 600);
    input::FrameInput in;
    in.mouse = {-100, -100};
    const auto answer = login.frame(writer, texts, in, frame, sound, 0.0f);
    EXPECT_EQ(answer, ui::login_win::LoginAction(ui::login_win::None{}));
    const auto pic = picture(frame, "login_window.png");
    ASSERT_EQ(pic.width, 800u);
    // X = 235, Y = 236: the plate, a field, OK in its normal frame, the corner picture.
    EXPECT_TRUE(testkit::pixel_near(pic, 240, 245, {40, 60, 110, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(pic, 235 + 109 + 150, 236 + 106 + 20, {20, 20, 30, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(pic, 235 + 150 + 2, 236 + 178 + 2, {90, 140, 90, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(pic, 400, 50, {0, 0, 0, 255}, 0));
    // Some text was drawn: light pixels inside the account field.
    EXPECT_GT(testkit::count_pixels(pic, 235 + 115, 235 + 200, 236 + 112, 236 + 125,
                                    [](testkit::Rgba c) { return c[0] > 150; }),
              10);

    // The server list with a status box over it.
    login.list.set_names({"凯尔沃", "u1", "u2"});
    login.list.open = 0;
    login.shown = false;
    login.status = ui::login_win::LoginStatus::notice({"无法连接服务器"});
    auto second = testkit::blank_frame(800, 600);
    login.frame(writer, texts, in, second, sound, 0.0f);
    const auto list = picture(second, "login_server_list.png");
    // Row 1 at (190, 150) in the 640 × 480 layout: (237.5, 187.5) at 800 × 600.
    EXPECT_TRUE(testkit::pixel_near(list, 240, 190, {90, 70, 50, 255}, 4));
    // The open row 0 lit additively: 90 + 0.8 × 90.
    EXPECT_TRUE(testkit::pixel_near(list, 240, 152, {162, 112, 70, 255}, 4));
    EXPECT_TRUE(testkit::pixel_near(list, 224 + 5, 243 + 5, {70, 40, 40, 255}, 3));
}

TEST_F(Fronts, CreationWindowPicture) {
    testkit::LogCapture log{"warn"};
    ui::char_make::CharMake make(*ctx);
    std::size_t warned = 0;
    for (const auto& l : log.lines_of("vorn_3d::ui::char_make"))
        warned += l.level == spdlog::level::warn && l.message.find("NewFace0") != std::string::npos;
    EXPECT_EQ(warned, 4u);  // faces 1 to 4 are missing
    EXPECT_FALSE(make.faces[0]);
    ASSERT_TRUE(make.faces[4]);
    // The face's textures repeat, with the nearest filter, as every model's do.
    std::size_t textured = 0;
    for (const auto& t : make.faces[4]->textures)
        if (t) {
            ++textured;
            EXPECT_EQ(ctx->gfx.texture(*t).wrap, gfx::Wrap::Repeat);
            EXPECT_EQ(ctx->gfx.texture(*t).filter, gfx::Filter::Nearest);
        }
    EXPECT_GT(textured, 0u);

    make.open_with(4);
    make.selected = 4;
    make.name.text = "勇者";
    for (int i = 0; i < 10; ++i)
        make.tick();
    EXPECT_EQ(make.anim.action, 0u);  // the short greeting handed over to the idle action

    const texts::Texts texts(game_texts());
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(800, 600);
    input::FrameInput in;
    in.mouse = {-100, -100};
    EXPECT_EQ(make.update(in, sound, 800, 600), ui::char_make::MakeResult(ui::char_make::None{}));
    make.draw_face(frame);
    make.draw(writer, texts, in, frame, 0.0f);
    const auto pic = picture(frame, "creation_window.png");
    ASSERT_EQ(pic.width, 800u);
    // X = 173, Y = 97. The selected class button in strip frame 3, an unselected one in 0.
    EXPECT_TRUE(testkit::pixel_near(pic, 173 + 346 + 3, 97 + 272 + 3, {200, 160, 60, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(pic, 173 + 346 + 3, 97 + 157 + 3, {80, 80, 140, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(pic, 173 + 5, 97 + 317 + 5, {60, 50, 80, 255}, 3));
    // The face sits inside the preview the code sets for it: with the window at X = 173,
    // Y = 97 it spans x 172.5..582.5, y 96.25..431.25, the pixels 173..582 and 96..430.
    auto alone = testkit::blank_frame(800, 600);
    make.draw_face(alone);
    ASSERT_FALSE(alone.cmds.empty());
    EXPECT_EQ(std::get<gfx::View>(alone.cmds.front()).rect,
              glm::vec4(172.5f, 96.25f, 410.0f, 335.0f));
    const auto face_pic = picture(alone, "creation_face.png");
    const auto face = testkit::spread(face_pic, [](testkit::Rgba p) {
        return p[0] > 60 && p[0] > p[2] + 20 && p[1] > 30;  // skin
    });
    ASSERT_TRUE(testkit::sits_inside(face, {173, 96, 583, 431}, 20, 5, 1.0 / 20, 1.0 / 5));
    // Near the preview's centre (378, 263.5), where its projection puts the head: a preview
    // of the whole window, or one counted from the bottom, moves it down by 40 pixels or more.
    const std::uint32_t cx = (face.box.x0 + face.box.x1) / 2, cy = (face.box.y0 + face.box.y1) / 2;
    EXPECT_NEAR(cx, 378.0, 410.0 / 10);
    EXPECT_NEAR(cy, 263.5, 335.0 / 10);
    // The window drawn over it leaves it in sight.
    EXPECT_EQ(pic.at(cx, cy), face_pic.at(cx, cy));

    // Without the face model a class draws no preview and the window still works.
    make.selected = 0;
    auto plain = testkit::blank_frame(800, 600);
    make.draw_face(plain);
    EXPECT_TRUE(plain.cmds.empty());
}
