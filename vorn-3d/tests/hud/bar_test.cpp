// The bottom bar's gauges, orbs, window buttons and tooltips.

#include "hud.hpp"

#include "ui/interface/bar.hpp"

using namespace hud_test;
namespace ib = vorn_3d::ui::interface;
using ib::bar::Bar;
using ib::bar::exp_at_level;

namespace {

constexpr gfx::TexId NUMERALS = 114;

Bar bar_with_pictures() {
    Bar b;
    for (std::size_t i = 0; i < b.pics.size(); ++i)
        b.pics[i] = pic(static_cast<gfx::TexId>(100 + i));
    return b;
}

// The experience bar: the plain box at y 439 drawn with texture 0.
std::vector<glm::vec4> exp_bars(const gfx::Frame& f) {
    std::vector<glm::vec4> out;
    for (const auto& r : quads_of(f, gfx::WHITE))
        if (r.y == 439 && r.w == 4)
            out.push_back(r);
    return out;
}

}  // namespace

TEST(ExpAtLevel, LevelsAroundTheBreaks) {
    EXPECT_EQ(exp_at_level(0), 0u);
    EXPECT_EQ(exp_at_level(1), 0u);
    EXPECT_EQ(exp_at_level(2), 10u * 1 * 10);
    EXPECT_EQ(exp_at_level(256), 10ull * 255 * 255 * 264);
    EXPECT_EQ(exp_at_level(257), 10ull * 256 * 256 * 265 + 1ull * 1 * 10000);
    const std::uint64_t l = 65534;
    EXPECT_EQ(exp_at_level(65535), 10 * l * l * (l + 9) + (l - 255) * (l - 255) * (1000 * l - 246000));
}

TEST(Exp, BarAndTenths) {
    testkit::FakeText w;
    const auto texts = table({{201, "%d of %d"}});
    const Bar b = bar_with_pictures();
    struct Case {
        std::uint16_t level;
        std::uint32_t over_base;  // exp − base
        std::uint64_t span;       // next_exp − base
        float bar;                // width, 0 for none
        std::size_t glyphs;       // digits of the tenths number, 0 for none
        float first_u;            // the first digit's u
    };
    const Case cases[] = {
        {0, 5, 20, 0, 0, 0},              // level 0: neither bar nor number
        {10, 0, 20, 0, 1, 0},             // at the base: no bar, the number 0
        {10, 5, 20, 99, 1, 2.0f / 16},    // r 2.5
        {10, 6, 20, 198, 1, 3.0f / 16},   // r 3: full at a whole tenth
        {257, 1, 20, 99, 1, 0},           // r 0.5 above the second break
        {10, 4000000000u, 1, 198, 10, 4.0f / 16},  // far beyond: clamped number, no spin
    };
    for (const auto& c : cases) {
        auto f = frame_of(640, 480);
        ib::Status s;
        s.level = c.level;
        const std::uint64_t base = exp_at_level(c.level);
        s.exp = static_cast<std::uint32_t>(base + c.over_base);
        s.next_exp = base + c.span;
        b.render_exp(w, texts, f, s, 0, 0);
        const auto bars = exp_bars(f);
        if (c.bar == 0) {
            EXPECT_TRUE(bars.empty()) << c.level << " " << c.over_base;
        } else {
            ASSERT_EQ(bars.size(), 1u) << c.over_base;
            EXPECT_FLOAT_EQ(bars[0].z, c.bar) << c.over_base;
            EXPECT_FLOAT_EQ(bars[0].x, 221);
        }
        EXPECT_EQ(quads_of(f, NUMERALS).size(), c.glyphs) << c.over_base;
        if (c.glyphs) {
            EXPECT_FLOAT_EQ(uv_of(f, NUMERALS).x, c.first_u) << c.over_base;
        }
    }
    // The tooltip works at level 0 too.
    auto f = frame_of(640, 480);
    ib::Status s;
    s.exp = 7;
    s.next_exp = 9;
    b.render_exp(w, texts, f, s, 219, 439);
    EXPECT_NE(w.find("7 of 9"), nullptr);
}

TEST(Columns, MaximumZeroCountsAsOneAndTheValueIsClamped) {
    testkit::FakeText w;
    const auto texts = table({{214, "AG %d/%d"}, {2037, "SD %d/%d"}}, 2300);
    const Bar b = bar_with_pictures();
    auto f = frame_of(640, 480);
    ib::Status s;  // ag 0, max_ag 0
    s.sd = 50;
    s.max_sd = 20;
    b.render_ag(w, texts, f, s, 551, 437);
    b.render_sd(w, texts, f, s, 87, 472);
    ASSERT_EQ(quads_of(f, 112).size(), 1u);
    EXPECT_FLOAT_EQ(quads_of(f, 112)[0].w, 0);  // an empty column
    EXPECT_EQ(quads_of(f, 113)[0], glm::vec4(73, 438, 15, 36));
    EXPECT_FLOAT_EQ(uv_of(f, 113).w, 36.0f / 64);
    EXPECT_NE(w.find("AG 0/1"), nullptr);
    EXPECT_NE(w.find("SD 20/20"), nullptr);
    // Glyphs: 0 for AG, 2 and 0 for SD.
    EXPECT_EQ(quads_of(f, NUMERALS).size(), 3u);
}

TEST(Orbs, EmptyPartsButtonsAndTooltips) {
    testkit::FakeText w;
    const auto texts = table({{358, "life %d/%d"}, {359, "mana %d/%d"}, {361, "party"},
                              {362, "character"}, {363, "inventory"}, {364, "guild"}});
    const Bar b = bar_with_pictures();
    const ib::skill_bar::SkillBar sb;
    const ib::HeroSkills hero;
    const auto st = skill_table(0);
    ib::Status s;
    s.life = 30;
    s.max_life = 120;
    s.mana = 5;  // maximum 0, taken as 1
    s.green_life = 1;

    auto f = frame_of(640, 480);
    b.render_orbs(w, texts, f, s, 0x01'00'00'01'01ull, {0, 3, 0}, sb, hero, st, 100, 440);
    EXPECT_TRUE(quads_of(f, 104).empty());  // green replaces red
    ASSERT_EQ(quads_of(f, 106).size(), 1u);
    EXPECT_EQ(quads_of(f, 106)[0], glm::vec4(97, 468, 53, 12));
    EXPECT_FLOAT_EQ(uv_of(f, 106).y, 36.0f / 64);
    EXPECT_EQ(quads_of(f, 105)[0], glm::vec4(489, 432, 53, 48));  // full
    EXPECT_NE(w.find("life 30/120"), nullptr);
    EXPECT_EQ(quads_of(f, 107).size(), 1u);  // party lit
    EXPECT_EQ(quads_of(f, 108).size(), 1u);  // character lit
    EXPECT_TRUE(quads_of(f, 109).empty());
    EXPECT_EQ(quads_of(f, 111).size(), 1u);  // guild lit
    // x 2 digits... cell 0 and 0, life 30, mana 1, one quick count 3: 1 + 1 + 2 + 1 + 1.
    EXPECT_EQ(quads_of(f, NUMERALS).size(), 6u);

    // The party button not offered: nothing lit and no window tooltip; the guild's stays.
    for (auto [mx, my, tip] : {std::tuple{350.0f, 460.0f, "party"}, {385.0f, 460.0f, "character"},
                               {600.0f, 465.0f, "guild"}}) {
        testkit::FakeText w2;
        auto g = frame_of(640, 480);
        b.render_orbs(w2, texts, g, s, 0x01'00'01'01'02ull, {0, 0, 0}, sb, hero, st, mx, my);
        EXPECT_TRUE(quads_of(g, 107).empty() && quads_of(g, 108).empty());
        EXPECT_EQ(w2.find(tip) != nullptr, std::string_view(tip) == "guild") << tip;
        EXPECT_EQ(quads_of(g, 111).size(), 1u);
    }
}

TEST(Back, OrnamentsMirroredAndAbsentPicturesSkipped) {
    Bar b;
    b.pics[3] = pic(103);
    b.pics[1] = pic(101);
    auto f = frame_of(640, 480);
    b.render_back(f);
    const auto orn = quads_of(f, 103);
    ASSERT_EQ(orn.size(), 2u);
    EXPECT_EQ(orn[1], glm::vec4(532, 387, 108, 45));
    EXPECT_EQ(quads_of(f, 101), std::vector<glm::vec4>{glm::vec4(256, 432, 128, 48)});
    EXPECT_EQ(f.vertices.size(), 18u);
}
