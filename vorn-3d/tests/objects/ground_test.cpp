// Items on the ground: the model kind of an item word, the toss and fall onto the terrain with
// the rest pose, money heaps, glints, and what drawing skips.
#include "ground/ground.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
using ground::GroundItems;

namespace {

// Follows items on the ground from their packed word to a model kind, a fall, a rest pose and the
// drawn vertices. A word holds group * 512 + index in its upper 32 bits, and in the lower ones the
// level from bit 3 up or, for money, the amount. The fixture keeps one GroundItems set over flat
// land: create adds an item by id, tick moves it and makes glints, and render draws it and marks
// it as seen. Creating, ticking and placing money draw on the same land and item models, so
// heights and vertex counts can be compared directly.
std::uint64_t word(std::uint32_t group, std::uint32_t index, std::uint32_t low = 0) {
    return static_cast<std::uint64_t>(group * 512 + index) << 32 | low;
}

class Ground : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = data::DataDir::open(dir.path());
        ASSERT_TRUE(d);
        data.emplace(*d);
        // The land is flat at 100, so any height above that in the checks comes from the toss or
        // from the rest pose.
        land.heights.assign(terrain::POINTS, 100.0f);
        land.attributes.assign(terrain::POINTS, 0);
        land.light.assign(terrain::POINTS, glm::vec3(0.5f));
        testkit::ModelBuilder b("Item");
        b.action(1);
        b.bone(-1);
        const auto m = b.mesh("item.jpg", 0);
        b.box(m, {-5, -5, 0}, {5, 5, 10});
        item_model = model::Model::with_textures(b.build(), slots, "", 1, 0);
        effects = effects::Effects::load(fake, 0);
    }
    // Only kinds given here have a model; they share one box, which makes vertex counts
    // comparable.
    void give(std::uint8_t group, std::uint8_t index) { models.items[{group, index}] = item_model; }
    std::pair<bool, std::uint16_t> create(std::uint16_t id, std::uint64_t item, bool tossed) {
        return set.create(*data, slots, models, id, item, 10, 20, tossed, &land, rng, 0.0f);
    }
    std::vector<gfx::Vertex> drawn(std::uint8_t map = 0) {
        auto frame = testkit::blank_frame(64, 64);
        camera::Camera cam;
        cam.x = 1050;
        cam.y = 1000;
        cam.z = 1500;
        cam.fov = 60;
        cam.distance = 3000;
        set.render(models, posed, frame, &land, {}, map, {cam}, 0.0f, nullptr);
        std::vector<gfx::Vertex> all;
        // Vertices of all commands are joined, so the result doesn't depend on how the drawing was
        // split into commands.
        for (std::size_t i = 0; i < testkit::commands(frame).size(); ++i) {
            const auto v = testkit::command_vertices(frame, i);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    testkit::TempDir dir;
    std::optional<data::DataDir> data;
    testkit::TextureSlots slots;
    testkit::FakeTextures fake;
    effects::Effects effects;
    character::PlayerModels models;
    model::Model item_model;
    model::Posed posed;
    terrain::Terrain land;
    GroundItems set;
    std::uint32_t rng = 5;
};

// Without a substitute the kind is the word's upper half plus 634, so group 0, index 0 gives 634.
// Group 13, index 19 is replaced at levels 0 and 2, with the second value set, but keeps its own
// kind at level 3.
TEST(ItemKind, SubstitutesByLevel) {
    for (const auto& [group, index, level, kind, cleared] :
         std::vector<std::tuple<int, int, int, std::uint32_t, bool>>{
             {0, 0, 0, 634, false},
             {13, 19, 0, 3204, true},
             {13, 19, 2, 2700, true},
             {13, 19, 3, 13 * 512 + 19 + 634, false},
             {13, 20, 3, 8940, false},
             {14, 11, 10, 8936, false},
             {14, 11, 14, 8943, false},
             {14, 33, 1, 14 * 512 + 33 + 1747, false},
             {14, 20, 6, 14 * 512 + 20 + 634, false}}) {
        const auto got =
            ground::item_kind(word(group, index, static_cast<std::uint32_t>(level) << 3));
        EXPECT_EQ(got, std::pair(kind, cleared)) << group << ',' << index << ',' << level;
    }
}

TEST_F(Ground, TossedSwordFallsAndRests) {
    give(0, 0);
    EXPECT_EQ(create(3, word(0, 0), true), std::pair(true, std::uint16_t{30}));
    auto& g = set.items.at(3);
    // Cell (10, 20) becomes its middle, 10 * 100 + 50 and 20 * 100 + 50, and a tossed item starts
    // 180 above the ground.
    EXPECT_EQ(g.position, glm::vec3(1050, 2050, 280));
    for (int i = 0; i < 4; ++i)
        set.tick(&land, effects, rng);
    // The toss first rises, from 280 to 324 in four ticks. After ten ticks the item is still above
    // 170, and the eleventh puts it down exactly there.
    EXPECT_EQ(g.position.z, 324.0f);
    EXPECT_NE(g.angles.x, 60.0f);  // spinning
    for (int i = 0; i < 6; ++i)
        set.tick(&land, effects, rng);
    EXPECT_GT(g.position.z, 170.0f);
    set.tick(&land, effects, rng);
    EXPECT_EQ(g.position.z, 170.0f);  // 30 + 40 above the ground
    // The spin ends in the rest pose of kind 634, the same angles that GroundRest reads from the
    // table.
    EXPECT_EQ(g.angles, glm::vec3(60, 0, -45));
    // The pair depends on the toss and the item: money laid down gives false and 0, tossed money
    // 31, and the tossed sword above 30.
    EXPECT_EQ(create(4, word(14, 15, 9), false), std::pair(false, std::uint16_t{0}));
    EXPECT_EQ(create(5, word(14, 15, 9), true).second, 31);
}

TEST_F(Ground, MoneyHeapsShowCoinsBySquareRoot) {
    give(14, 15);
    std::vector<std::size_t> sizes;
    for (const std::uint32_t amount : {25u, 400u, 100000u}) {
        set.items.clear();
        create(1, word(14, 15, amount), false);
        sizes.push_back(drawn().size());
    }
    ASSERT_GT(sizes[0], 0u);
    ASSERT_EQ(sizes[0] % 3, 0u);
    // The smallest heap shows three coins, which gives the vertices per coin. Half the square root
    // fits 400 (20 / 2 = 10); 25 would give 2.5 and shows 3, and 100000 would give about 158 but
    // stops at 80.
    const std::size_t coin = sizes[0] / 3;
    EXPECT_EQ(sizes[1], 10 * coin);
    EXPECT_EQ(sizes[2], 80 * coin);
}

TEST_F(Ground, IdsFromOneThousandShareThePhaseOfZero) {
    give(14, 15);
    const auto heap = [&](std::uint16_t id) {
        set.items.clear();
        create(id, word(14, 15, 400), false);
        std::vector<glm::vec3> p;
        // The heap is drawn on map 10, where the id shifts the vertices, as the comparison with id
        // 1 shows.
        for (const auto& v : drawn(10))
            p.push_back(v.pos);
        return p;
    };
    const auto zero = heap(0);
    EXPECT_EQ(heap(1500), zero);
    EXPECT_NE(heap(1), zero);
    // The heap of id 1 was built last and each call empties the set first, so it is the one item
    // left.
    ASSERT_TRUE(set.items.at(1).label);
}

TEST_F(Ground, HelmWithoutSkeletonFallsAndGlintsUndrawn) {
    give(7, 0);
    create(9, word(7, 0), true);
    EXPECT_TRUE(drawn().empty());
    // No skeleton is loaded for the helm, so nothing is drawn, but the item still counts as seen.
    EXPECT_TRUE(set.items.at(9).seen);
    const auto live = [&] {
        // The particle list also holds entries that are not live, so its size would not tell how
        // many glints there are.
        return std::count_if(effects.particles.begin(), effects.particles.end(),
                             [](const effects::Particle& p) { return p.live != 0; });
    };
    // The helm has come to rest at 100 + 30 by now, and no glint has been made in 47 ticks; the
    // 48th makes two at once.
    for (int i = 0; i < 47; ++i)
        set.tick(&land, effects, rng);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(set.items.at(9).position.z, 130.0f);
    set.tick(&land, effects, rng);
    EXPECT_EQ(live(), 2);
}

TEST_F(Ground, RecreatingAnIdReplacesIt) {
    give(0, 0);
    create(2, word(0, 0), false);
    create(2, word(0, 1), false);
    ASSERT_EQ(set.items.size(), 1u);
    // The second item took the place of the first: index 1 gives 1 + 634. Created without a toss,
    // it starts on the ground at 100.
    EXPECT_EQ(set.items.at(2).kind, 635u);
    EXPECT_EQ(set.items.at(2).position.z, 100.0f);
}

TEST(GroundRest, RowsAndDefault) {
    EXPECT_EQ(ground::rest(634).angles, glm::vec3(60, 0, -45));
    EXPECT_EQ(ground::rest(634).has_scale, 0u);
    // A kind without a row gets only the turn of -45 and no scale of its own.
    const auto none = ground::rest(9999);
    EXPECT_EQ(none.angles, glm::vec3(0, 0, -45));
    EXPECT_EQ(none.has_scale, 0u);
}

}  // namespace
