// The options window's pages, presses and the boxes it lights.

#include "windows.hpp"

#include "ui/interface/options.hpp"

using namespace windows_test;
namespace opt = vorn_3d::ui::interface::options;

TEST(OptionsPages, RowsEndWhereTheyShould) {
    // The end is the first y that is off the page: 172 is off page 0, while 297.5 is still on page
    // 2, which ends at 298.
    EXPECT_EQ(opt::page_end(0), 172.0f);
    EXPECT_EQ(opt::page_end(1), 224.0f);
    EXPECT_EQ(opt::page_end(2), 298.0f);
    EXPECT_TRUE(opt::rows(3).empty());
    // The left and top edges count as on the page, the right one at 380 does not. A page number
    // that has no rows, such as 255, never has the mouse on it.
    EXPECT_TRUE(opt::mouse_on(0, 260, 30));
    EXPECT_FALSE(opt::mouse_on(0, 380, 100));
    EXPECT_FALSE(opt::mouse_on(0, 300, 172));
    EXPECT_TRUE(opt::mouse_on(2, 300, 297.5f));
    EXPECT_FALSE(opt::mouse_on(255, 300, 40));
}

TEST(OptionsPress, RowsByCode) {
    opt::Values v;
    v.sound = {true, false, false, 6};
    using A = opt::Action;
    struct Case {
        std::uint8_t page;
        float x, y;
        A want;
    };
    // An answer carries the whole group of settings with one of them changed, so each expected
    // value is a copy of the starting group with a single field turned over.
    opt::SoundValues no_music = v.sound;
    no_music.music = false;
    opt::SoundValues whisper = v.sound;
    whisper.whisper = true;
    opt::VideoValues full = v.video;
    full.fullscreen = true;
    // Nothing means the press hit a row but has no effect; Missed means it fell beside, between or
    // below the rows. Game{false} is expected because automatic attack starts on and a press turns
    // it over. The gap at 288.5 lies between a volume box ending at 288 and the next one starting
    // at 290.
    const std::vector<Case> table{
        {0, 300, 35, opt::Nothing{}},      // title
        {0, 300, 65, opt::Game{false}},    // automatic attack
        {0, 300, 95, opt::Page{1}},
        {0, 300, 125, opt::Page{2}},
        {0, 300, 155, opt::Close{}},
        {0, 300, 53, opt::Missed{}},       // between rows
        {0, 259, 65, opt::Missed{}},
        {0, 300, 180, opt::Missed{}},      // below the last row
        {1, 300, 65, opt::Sound{no_music}},
        {1, 300, 180, opt::Sound{whisper}},
        {1, 300, 210, opt::Page{0}},
        {1, 300, 125, opt::Nothing{}},     // the volume row's label line
        {1, 288.5f, 145, opt::Nothing{}},  // between two volume boxes
        {1, 310, 145, opt::Nothing{}},     // the volume already set
        {2, 300, 170, opt::Video{full}},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        // The printed index tells which row of the table failed.
        EXPECT_EQ(opt::press(c.page, v, c.x, c.y), c.want) << i;
    }
}

TEST(OptionsPress, ChoiceBoxes) {
    opt::Values v;
    v.sound.volume = 6;
    // v is captured by reference, so vol sees the volume set further down. The boxes are 18 wide
    // and start 20 apart from x 270; y 145 is inside their line, which runs from 140 to 158.
    const auto vol = [&](float x) { return opt::press(1, v, x, 145); };
    EXPECT_EQ(vol(310), opt::Action{opt::Nothing{}});  // box 2 is 6: already set
    opt::SoundValues loud = v.sound;
    // Box i stands for volume 2 * (i + 1), so the fifth is 10. Its right edge is 270 + 4 * 20 + 18
    // = 368, which still counts as a hit.
    loud.volume = 10;
    EXPECT_EQ(vol(368), opt::Action{opt::Sound{loud}});
    EXPECT_EQ(opt::press(1, v, 368, 159), opt::Action{opt::Nothing{}});  // past the second line

    // At volume 1 no box is selected, so pressing the first box is a real change, to 2.
    v.sound.volume = 1;
    opt::SoundValues two = v.sound;
    two.volume = 2;
    EXPECT_EQ(vol(270), opt::Action{opt::Sound{two}});

    opt::VideoValues far = v.video;
    far.distance = 1400;
    // The y values are written as the row's top plus the distance into the row. 366 falls in the
    // last distance box, 1400.
    EXPECT_EQ(opt::press(2, v, 366, 60 + 20), opt::Action{opt::Video{far}});
    EXPECT_EQ(opt::press(2, v, 299, 60 + 30), opt::Action{opt::Nothing{}});  // 1000 is set
    opt::VideoValues big = v.video;
    big.width = 1600;
    big.height = 1200;
    // The size boxes start at y 132 and are 18 tall, so 150 is their lower edge and still hits.
    // One press sets width and height together.
    EXPECT_EQ(opt::press(2, v, 345, 112 + 38), opt::Action{opt::Video{big}});
    opt::VideoValues near_range = v.video;
    near_range.view_range = 1;
    EXPECT_EQ(opt::press(2, v, 280, 224 + 25), opt::Action{opt::Video{near_range}});
    opt::VideoValues fs = v.video;
    fs.fullscreen = true;
    EXPECT_EQ(opt::press(2, v, 300, 170), opt::Action{opt::Video{fs}});
    opt::VideoValues free = v.video;
    free.free_view = true;
    EXPECT_EQ(opt::press(2, v, 300, 200), opt::Action{opt::Video{free}});
}

TEST(OptionsBoxes, SelectedIndex) {
    opt::Values v;
    const auto vol = [&](std::uint8_t n) {
        v.sound.volume = n;
        // The first argument is the row's code, 8 for the volume. The optional is passed on as it
        // is, because having no box is a proper answer for this row.
        return opt::selected_box(8, v);
    };
    EXPECT_EQ(vol(0), std::nullopt);
    EXPECT_EQ(vol(1), std::nullopt);
    // The index is n / 2 - 1 with the half rounded down: 5 gives 1 and 9 gives 3. Below 2 there is
    // no box to select.
    EXPECT_EQ(vol(2), 0u);
    EXPECT_EQ(vol(5), 1u);
    EXPECT_EQ(vol(9), 3u);
    EXPECT_EQ(vol(10), 4u);
    v.video.distance = 1050;  // a tie goes to the smaller
    EXPECT_EQ(opt::selected_box(10, v), 2u);
    // A distance beyond the last box keeps the last one selected, index 6 for 1400.
    v.video.distance = 5000;
    EXPECT_EQ(opt::selected_box(10, v), 6u);
    // The nearest range is taken: 2.6 is closer to 3, the third box, than to 2.
    v.video.view_range = 2.6f;
    EXPECT_EQ(opt::selected_box(14, v), 2u);
    const auto size = [&](std::uint32_t w, std::uint32_t h) {
        v.video.width = w;
        v.video.height = h;
        // Unlike the volume, these sizes must each find a box, as dereferencing an empty optional
        // is undefined.
        return *opt::selected_box(11, v);
    };
    EXPECT_EQ(size(1024, 600), 0u);
    EXPECT_EQ(size(1024, 768), 1u);
    EXPECT_EQ(size(1280, 1024), 2u);
    EXPECT_EQ(size(1600, 1200), 3u);
    // The answers agree with the largest size that fits in both directions. 1080 is too low for
    // 1600 x 1200, so the box before it is chosen; 800 x 600 and 700 x 2000 hold none of the sizes
    // and fall back to the first.
    EXPECT_EQ(size(1920, 1080), 2u);
    EXPECT_EQ(size(800, 600), 0u);
    EXPECT_EQ(size(700, 2000), 0u);
}

TEST(OptionsRender, RowsLabelsAndBoxes) {
    opt::Values v;
    v.sound.volume = 1;
    v.video.width = 1024;
    v.video.height = 600;
    // Entries not given here read as "t" and their number, so an expected text shows which table
    // entry a label uses. The Chinese labels do not come from this table.
    const auto txt = table({}, 400);
    testkit::FakeText t;
    auto f = frame_of(640, 480);
    opt::render(f, t, txt, pic(70), 1, v, 275, 145);
    EXPECT_EQ(texts_of(t), (std::vector<std::string>{"声音", "音乐  On", "音效  On", "t389  10%",
                                                       "t388  Off", "返回"}));
    EXPECT_EQ(t.drawn[1].y, 65.0f);
    EXPECT_EQ(quads_of(f, 70).size(), 6u);
    EXPECT_EQ(quads_of(f, 70)[3], (glm::vec4{260, 120, 120, 44}));
    const auto glow = draws(f, ui::state::GLOW);
    std::vector<glm::vec4> lit;
    // A quad is six vertices, so q * 6 steps from one quad to the next until the draw's end.
    for (const auto& d : glow)
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
            lit.push_back(rect_of(f, d, q));
    // The pointed row and the pointed box.
    EXPECT_EQ(lit, (std::vector<glm::vec4>{{260, 120, 120, 44}, {270, 140, 18, 18}}));
    // Volume 1: no box filled gold.
    std::size_t gold = 0;
    for (const auto& d : draws(f, ui::state::OPAQUE))
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
            gold += near(f.vertices[d.first + q * 6].color, {0.8f, 0.6f, 0.3f, 1});
    EXPECT_EQ(gold, 0u);

    testkit::FakeText t2;
    auto f2 = frame_of(640, 480);
    opt::render(f2, t2, txt, pic(70), 2, v, 0, 0);
    EXPECT_NE(t2.find("窗口大小  1024x600"), nullptr);
    EXPECT_NE(t2.find("视角距离  1000"), nullptr);
    EXPECT_NE(t2.find("视野范围  2"), nullptr);
    std::vector<glm::vec4> golds;
    for (const auto& d : draws(f2, ui::state::OPAQUE))
        for (std::uint32_t q = 0; d.first + q * 6 < d.end; ++q)
            if (near(f2.vertices[d.first + q * 6].color, {0.8f, 0.6f, 0.3f, 1}))
                golds.push_back(rect_of(f2, d, q));
    // Distance 1000: three boxes; 1024 × 600: box 0; view range 2: two boxes.
    EXPECT_EQ(golds.size(), 3u + 1u + 2u);
    // The distance and range rows fill their boxes up to the chosen value, but the size row fills
    // just the chosen one. Three distance boxes come first in drawing order, so index 3 is the
    // size box.
    EXPECT_EQ(golds[3], (glm::vec4{270, 132, 22, 18}));
    testkit::FakeText t0;
    auto f0 = frame_of(640, 480);
    // An empty picture must not stop the labels from being written.
    opt::render(f0, t0, txt, {}, 0, v, 0, 0);
    EXPECT_EQ(texts_of(t0), (std::vector<std::string>{"t385", "t386  On", "声音", "画面", "t387"}));
}
