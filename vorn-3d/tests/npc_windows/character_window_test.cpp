// The character window's layout by class, tier and free points.

#include "../inventory/fixture.hpp"

#include "ui/interface/character_window.hpp"

using namespace inv_test;
namespace cw = vorn_3d::ui::interface::character_window;

namespace {

// These tests render the character window into a recorded frame and a fake text sink, and then
// check which quads and strings came out and where. Drawn keeps both results of one render
// together, draw fills it from a set of stats and a cursor, and quads picks out the rectangles
// that use one texture. Since each picture has its own texture number, counting by texture tells
// stat frames from plus buttons.
struct Drawn {
    gfx::Frame frame = frame_of(640, 480);
    testkit::FakeText text;
};

// Texture 2 is the stat frame, 3 the normal plus button and 4 the pressed one. The window's left
// edge is at 450, so a button expected at x 575 sits 125 inside it.
std::unique_ptr<Drawn> draw(cw::Stats s, bool pressed = false, float mx = 0, float my = 0) {
    auto d = std::make_unique<Drawn>();
    const cw::CharacterWindow w{pic(1), pic(2), pic(3), pic(4)};
    const auto texts = table({{200, "L%d"},
                              {1170, "C%d"},
                              {216, "B%d~%d"},
                              {217, "free %d"},
                              {23, "Mage"},
                              {28, "MasterMage"}});
    w.render(d->frame, d->text, texts, {}, pressed, s, "Me", 450.0f, mx, my, 0.0f, {});
    return d;
}

// One draw command can hold several quads of six vertices each, so the vertex range is walked
// instead of counting commands.
std::vector<glm::vec4> quads(const gfx::Frame& f, gfx::TexId tex) {
    std::vector<glm::vec4> out;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == tex)
            for (std::uint32_t q = 0; d->first + q * 6 < d->end; ++q)
                out.push_back(rect_of(f, *d, q));
    return out;
}

}  // namespace

TEST(CharacterWindow, LordShowsTheSixthFrameAndCommand) {
    cw::Stats s;
    s.class_ = 4;
    s.command = 77;
    s.free_points = 3;
    const auto d = draw(s);
    const auto frames = quads(d->frame, 2);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames.back().y, 356.0f);
    const auto* c = d->text.find("C77");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->y, 360.0f);
    const auto plus = quads(d->frame, 3);
    // There is one button fewer than there are frames, with class 4 (five to six) and with class 1
    // below (four to five).
    ASSERT_EQ(plus.size(), 5u);
    EXPECT_EQ(plus.front(), (glm::vec4{575.0f, 115.0f, 24.0f, 24.0f}));
    EXPECT_EQ(plus.back().y, 355.0f);

    // Command and free points keep their values, so the sixth frame, its button and its text
    // vanish because of the class alone.
    s.class_ = 1;
    const auto other = draw(s);
    EXPECT_EQ(quads(other->frame, 2).size(), 5u);
    EXPECT_EQ(quads(other->frame, 3).size(), 4u);
    EXPECT_FALSE(other->text.find("C77"));
}

TEST(CharacterWindow, ExtraLineForClassesZeroAndThree) {
    for (std::uint8_t c = 0; c < 5; ++c) {
        cw::Stats s;
        s.class_ = c;
        const auto d = draw(s);
        const auto* line = d->text.find("B0~0");
        EXPECT_EQ(line != nullptr, c == 0 || c == 3) << int(c);
        if (line) {
            EXPECT_EQ(line->y, 335.0f);
        }
    }
}

TEST(CharacterWindow, FreePointsAndPlusButtons) {
    cw::Stats s;
    const auto none = draw(s);
    EXPECT_TRUE(quads(none->frame, 3).empty());
    EXPECT_TRUE(quads(none->frame, 4).empty());
    EXPECT_FALSE(none->text.find("free 0"));

    s.free_points = 5;
    // The cursor is at (580, 180), inside the 24-unit button that starts at (575, 175). Only that
    // button switches to the pressed picture, and the other three stay normal.
    const auto d = draw(s, true, 450.0f + 130.0f, 180.0f);
    EXPECT_TRUE(d->text.find("free 5"));
    const auto pressed = quads(d->frame, 4);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].y, 175.0f);
    EXPECT_EQ(quads(d->frame, 3).size(), 3u);
    // Not pressed: every button normal.
    EXPECT_TRUE(quads(draw(s, false, 450.0f + 130.0f, 180.0f)->frame, 4).empty());
}

TEST(CharacterWindow, ClassNames) {
    EXPECT_EQ(cw::class_text(3, 2), 23u);
    EXPECT_EQ(cw::class_text(2, 2), 27u);
    EXPECT_EQ(cw::class_text(4, 1), 24u);
    EXPECT_EQ(cw::class_text(1, 3), 1668u);
    // Class 9 lies beyond the classes 0 to 4 used above and still gets a text number.
    EXPECT_EQ(cw::class_text(9, 3), 1672u);
    cw::Stats s;
    s.class_ = 3;
    s.tier = 2;
    EXPECT_TRUE(draw(s)->text.find("(Mage)"));
}
