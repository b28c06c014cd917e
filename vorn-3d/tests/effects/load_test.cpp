// Loading the effect textures of a map, registering bitmaps, and the fresh pools.
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorn_3d;
using effects::Effects;
using gfx::Filter;
using gfx::Wrap;

namespace {

// Keeps the list order, so comparing the result checks where each bitmap sits as well as which
// ones are there.
std::vector<std::uint32_t> ids(const Effects& fx) {
    std::vector<std::uint32_t> out;
    for (const auto& b : fx.bitmaps)
        out.push_back(b.id);
    return out;
}

// First recorded load of `name`, or null when the file was never loaded. The pointer leads into
// `t.loads`, so use it before loading anything else.
const testkit::FakeTextures::Load* load_of(const testkit::FakeTextures& t, std::string_view name) {
    for (const auto& l : t.loads)
        if (l.name == name)
            return &l;
    return nullptr;
}

}  // namespace

// A load that finds no files at all still succeeds: the pools have their full size, and only the
// bitmap list is empty. Joints are checked apart because their flag is `alive` and they start out
// white.
TEST(EffectsLoad, FreshPoolsAreFreeAndSized) {
    testkit::FakeTextures none;
    const Effects fx = Effects::load(none, 7);
    EXPECT_EQ(fx.particles.size(), 3000u);
    EXPECT_EQ(fx.sprites.size(), 1000u);
    EXPECT_EQ(fx.joints.size(), 500u);
    EXPECT_EQ(fx.pointers.size(), 100u);
    EXPECT_EQ(fx.blurs.size(), 100u);
    EXPECT_EQ(fx.leaves.size(), 200u);
    EXPECT_TRUE(std::ranges::none_of(fx.particles, [](auto& p) { return p.live; }));
    EXPECT_TRUE(std::ranges::none_of(fx.sprites, [](auto& p) { return p.live; }));
    EXPECT_TRUE(std::ranges::none_of(fx.pointers, [](auto& p) { return p.live; }));
    EXPECT_TRUE(std::ranges::none_of(fx.blurs, [](auto& p) { return p.live; }));
    EXPECT_TRUE(std::ranges::none_of(fx.leaves, [](auto& p) { return p.live; }));
    EXPECT_TRUE(std::ranges::all_of(
        fx.joints, [](auto& j) { return !j.alive && j.colour == glm::vec3(1.0f); }));
    EXPECT_TRUE(fx.bitmaps.empty());
    EXPECT_TRUE(fx.sound_queue.empty());
    EXPECT_TRUE(fx.carried.empty());
    EXPECT_EQ(fx.wind, glm::vec2(0.0f));
    EXPECT_EQ(fx.wind_rate, glm::vec2(0.0f));
    EXPECT_EQ(fx.leaf_state, (std::array<std::uint32_t, 2>{0, 2}));
    EXPECT_EQ(fx.weather_kind(), 2);
    EXPECT_EQ(fx.map, 7);
}

// The usual folder is map + 1. Maps 12, 15 and 17 share folder 12 with map 11, and 25, 29 and 36
// share folder 25 with map 24. Map 255 gives 256, so the sum must not wrap at eight bits.
TEST(EffectsLoad, LeafFolderOfMaps) {
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {12, 12}, {15, 12}, {11, 12}, {17, 12}, {25, 25}, {36, 25},
        {24, 25}, {29, 25}, {3, 4},   {0, 1},   {18, 19}, {255, 256}};
    for (auto [map, folder] : cases)
        EXPECT_EQ(effects::leaf_folder(map), folder) << "map " << int(map);

    testkit::FakeTextures t;
    // Only folder 12 has the file, so map 15 can find bitmap 131 only if loading goes through the
    // shared folder rather than World16.
    t.add("World12\\leaf02.jpg");
    const Effects fx = Effects::load(t, 15);
    EXPECT_EQ(ids(fx), std::vector<std::uint32_t>{131});
}

// Bitmap 2378 belongs to map 38 alone. Bitmap 132 comes from the World1 folder on all three maps,
// but map 34 takes the other rain file.
TEST(EffectsLoad, MapRulesOfTheRainAndTheMap38Texture) {
    for (std::uint8_t map : {34, 38, 1}) {
        testkit::FakeTextures t;
        t.add("Object39\\k_effect_01.JPG");
        t.add("World1\\rain01.tga");
        t.add("World1\\rain011.tga");
        const Effects fx = Effects::load(t, map);
        EXPECT_EQ(fx.bitmap(2378) != nullptr, map == 38) << int(map);
        ASSERT_NE(fx.bitmap(132), nullptr);
        EXPECT_EQ(fx.bitmap(132)->tex,
                  *t.id_of(map == 34 ? "World1\\rain011.tga" : "World1\\rain01.tga"));
        // On map 34 the usual rain file is not even loaded, rather than loaded and then replaced.
        EXPECT_EQ(load_of(t, "World1\\rain01.tga") == nullptr, map == 34);
    }
}

// Map 1 reads folder World2, where both leaf files fill id 130. The later .jpg takes over texture
// and blend but keeps the position between 2292 and 2213, unlike `add_bitmap`, which moves a
// replaced id to the end.
TEST(EffectsLoad, SecondLeafFileReplacesTheFirstInPlaceAfterPiercing) {
    testkit::FakeTextures t;
    t.add("World2\\leaf01.tga");
    t.add("World2\\leaf01.jpg");
    t.add("Effect\\Piercing.jpg");
    t.add("Effect\\coll.jpg");
    t.add("Effect\\Fire01.jpg");
    const Effects fx = Effects::load(t, 1);
    // Fire01 was added to the fake last and still comes first: the order is that of the loader's
    // table, not of the files.
    EXPECT_EQ(ids(fx), (std::vector<std::uint32_t>{2002, 2292, 130, 2213}));
    EXPECT_EQ(fx.bitmap(130)->tex, *t.id_of("World2\\leaf01.jpg"));
    EXPECT_EQ(fx.bitmap(130)->additive, 1);
}

TEST(EffectsLoad, FilterWrapSizeAndAlphaOfRows) {
    testkit::FakeTextures t;
    t.add("Effect\\Piercing.jpg", 128, 64);
    t.add("Effect\\JointLaser02.jpg");
    t.add("Effect\\motion_blur_r2.jpg");
    t.add("Effect\\Chrome03.jpg");
    t.add("Effect\\blood.tga", 32, 16);
    const Effects fx = Effects::load(t, 1);
    // Filter and wrap are read from the recorded loads, by file name; size and the additive flag
    // are read from the bitmaps further down.
    const struct {
        const char* name;
        Filter filter;
        Wrap wrap;
    } want[] = {
        {"Effect\\Piercing.jpg", Filter::Linear, Wrap::Repeat},
        {"Effect\\JointLaser02.jpg", Filter::Linear, Wrap::Repeat},
        {"Effect\\motion_blur_r2.jpg", Filter::Linear, Wrap::Repeat},
        {"Effect\\Chrome03.jpg", Filter::Nearest, Wrap::Clamp},
        {"Effect\\blood.tga", Filter::Linear, Wrap::Clamp},
    };
    for (const auto& w : want) {
        const auto* l = load_of(t, w.name);
        ASSERT_NE(l, nullptr) << w.name;
        EXPECT_EQ(l->filter, w.filter) << w.name;
        EXPECT_EQ(l->wrap, w.wrap) << w.name;
    }
    EXPECT_EQ(t.loads.size(), 5u);  // only files that exist are loaded
    EXPECT_EQ(fx.bitmap(2292)->size, glm::vec2(128, 64));
    EXPECT_EQ(fx.bitmap(2292)->additive, 1);
    EXPECT_EQ(fx.bitmap(2013)->size, glm::vec2(32, 16));
    // The flag follows the file type: 1 for the .jpg above, 0 for this .tga.
    EXPECT_EQ(fx.bitmap(2013)->additive, 0);
}

// Fire01 exists but fails to decode. It leaves no entry behind, and loading carries on to Fire03,
// which becomes 2004.
TEST(EffectsLoad, UndecodableFileIsAbsent) {
    testkit::FakeTextures t;
    t.add("Effect\\Fire01.jpg", 64, 64, false);
    t.add("Effect\\Fire03.jpg");
    const Effects fx = Effects::load(t, 1);
    EXPECT_EQ(ids(fx), std::vector<std::uint32_t>{2004});
}

TEST(EffectsLoad, AddBitmapReplacesAndMovesToTheEnd) {
    auto t = fx_test::common_textures();
    Effects fx = Effects::load(t, 54);
    t.add("Logo\\chasellight.jpg", 256, 128);
    // The front entry is picked so that its move to the end shows.
    const auto first = ids(fx).front();
    const auto got = fx.add_bitmap(t, first, "Logo\\chasellight.jpg", false);
    ASSERT_TRUE(got);
    EXPECT_EQ(fx.bitmaps.back().id, first);
    EXPECT_EQ(fx.bitmaps.back().tex, *got);
    EXPECT_EQ(fx.bitmaps.back().size, glm::vec2(256, 128));
    // The old entry has to go when the new one is appended, or lookups by id would face two
    // candidates.
    EXPECT_EQ(std::ranges::count(ids(fx), first), 1);
    EXPECT_EQ(t.loads.back().filter, Filter::Nearest);
    EXPECT_EQ(t.loads.back().wrap, Wrap::Clamp);

    // A new id is appended; a failing path changes nothing.
    EXPECT_TRUE(fx.add_bitmap(t, 2358, "Logo\\chasellight.jpg", true));
    EXPECT_EQ(fx.bitmaps.back().id, 2358u);
    const auto before = ids(fx);
    // The id is already registered, so this also shows that a failed load leaves the old entry in
    // its place instead of removing it first.
    EXPECT_FALSE(fx.add_bitmap(t, first, "Logo\\missing.jpg", true));
    EXPECT_EQ(ids(fx), before);
}
