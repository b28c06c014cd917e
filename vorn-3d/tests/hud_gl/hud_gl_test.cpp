// The bottom bar, the chat line, the notices and the minimap drawn windowless over a cleared
// frame with the real text renderer and pictures from a data folder; the picture goes to
// build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "ui/interface/bar.hpp"
#include "ui/interface/chat.hpp"
#include "ui/interface/minimap.hpp"
#include "ui/interface/notice.hpp"

#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

class Hud : public testkit::PictureTest {
protected:
    void SetUp() override {
        jpg("Menu01_new", 256, 64, {90, 60, 40, 255});
        jpg("Menu02", 128, 64, {70, 70, 90, 255});
        jpg("Menu03_new", 256, 64, {90, 60, 40, 255});
        jpg("Menu_Red", 64, 64, {200, 30, 30, 255});
        jpg("Menu_Blue", 64, 64, {30, 50, 210, 255});
        jpg("Menu03_new_AG", 16, 64, {230, 180, 40, 255});
        jpg("menu01_new2_SD", 16, 64, {60, 160, 230, 255});
        jpg("dialogue1", 256, 32, {40, 40, 60, 255});
        jpg("dialogue2", 256, 32, {60, 40, 40, 255});
        open(true);
    }
};

}  // namespace

TEST_F(Hud, BarChatNoticesAndMinimapPicture) {
    const auto bar = ib::bar::Bar::load(*ctx);
    ASSERT_TRUE(bar.pics[0].loaded());
    ASSERT_FALSE(bar.pics[14].loaded());  // no numeral strip here: numbers are left out
    auto chat = ib::chat::ChatLine::load(*ctx);
    ASSERT_TRUE(chat.pics[0].loaded());
    chat.open = true;
    chat.text = "你好 hello";
    chat.whisper_mode = false;

    ib::notice::Notices notices;
    notices.push("服务器公告 notice", 1);

    ib::minimap::MiniMap map;
    std::vector<std::uint16_t> attrs(65536, 1);
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 40; ++x)
            attrs[y * 256 + x] = 4;  // a blocked strip along x 0..39
    map.make(*ctx, 0, attrs, {});
    ASSERT_TRUE(map.picture);
    map.shown = true;

    ib::Status s;
    s.level = 10;
    s.exp = static_cast<std::uint32_t>(ib::bar::exp_at_level(10) + 5);
    s.next_exp = ib::bar::exp_at_level(10) + 20;  // r 2.5: half a bar
    s.life = s.max_life = 100;
    s.mana = 50;
    s.max_mana = 100;
    s.ag = s.max_ag = 10;
    const ib::skill_bar::SkillBar skill_bar;
    const ib::HeroSkills hero;
    const skills::SkillTable table;
    const texts::Texts texts(std::vector<std::string>(10));
    ui::TextWriter writer(*text);

    auto frame = testkit::blank_frame(640, 480);
    map.render(frame, std::array<glm::vec2, 4>{glm::vec2{100, 100}, {160, 100}, {160, 150},
                                               {100, 150}},
               640, 128, 128);
    bar.render_back(frame);
    chat.render(writer, frame, 0.0f);
    bar.render_exp(writer, texts, frame, s, -1, -1);
    bar.render_ag(writer, texts, frame, s, -1, -1);
    bar.render_orbs(writer, texts, frame, s, 0, {0, 0, 0}, skill_bar, hero, table, -1, -1);
    bar.render_sd(writer, texts, frame, s, -1, -1);
    notices.render(writer, frame);
    auto pic = snap(frame, "hud.png");
    ASSERT_TRUE(pic) << pic.error();

    EXPECT_TRUE(testkit::pixel_near(*pic, 10, 470, {90, 60, 40, 255}, 4));    // bar, left
    EXPECT_TRUE(testkit::pixel_near(*pic, 300, 475, {70, 70, 90, 255}, 4));   // bar, middle
    EXPECT_TRUE(testkit::pixel_near(*pic, 120, 440, {200, 30, 30, 255}, 4));  // full life orb
    EXPECT_TRUE(testkit::pixel_near(*pic, 510, 470, {30, 50, 210, 255}, 4));  // half mana orb
    EXPECT_TRUE(testkit::pixel_near(*pic, 510, 445, {90, 60, 40, 255}, 4));   // above it: bar
    EXPECT_TRUE(testkit::pixel_near(*pic, 230, 440, {235, 204, 87, 255}, 3)); // experience
    EXPECT_TRUE(testkit::pixel_near(*pic, 330, 440, {60, 40, 40, 255}, 4));    // past half: name box
    EXPECT_TRUE(testkit::pixel_near(*pic, 555, 440, {230, 171, 30, 255}, 6)); // AG column, tinted
    EXPECT_TRUE(testkit::pixel_near(*pic, 188, 417, {40, 40, 60, 255}, 4));   // chat box
    // The minimap: safe open ground at the diamond's centre area, blocked ground near its
    // left corner (cells of small x), nothing beyond the diamond.
    EXPECT_TRUE(testkit::pixel_near(*pic, 560, 40, {200, 180, 140, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(*pic, 490, 80, {42, 58, 36, 255}, 3));
    EXPECT_TRUE(testkit::pixel_near(*pic, 484, 4, {0, 0, 0, 255}, 0));
    EXPECT_TRUE(testkit::pixel_near(*pic, 558, 78, {255, 255, 255, 255}, 3));  // hero marker
    EXPECT_TRUE(testkit::pixel_near(*pic, 560, 80, {72, 120, 216, 255}, 3));
    // Text: light pixels in the notice row and in the chat box.
    EXPECT_GT(testkit::light(*pic, 250, 390, 300, 313), 10);
    EXPECT_GT(testkit::light(*pic, 191, 300, 422, 436), 10);
}
