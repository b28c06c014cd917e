// Loading the pool: the per-map model table and its order, the missing-model warning, the
// shine textures, the phoenix's hold flag and the pool without models.

#include "fixture.hpp"

#include <testkit/log_capture.hpp>

#include <algorithm>

using namespace me_test;

namespace {

// Lists the kinds in the order the pool keeps its rows, repeats included, so a test can check a
// row by its index.
std::vector<std::uint16_t> kinds(const ModelEffects& pool) {
    std::vector<std::uint16_t> out;
    for (const auto& m : pool.models)
        out.push_back(m.kind);
    return out;
}

bool has(const ModelEffects& pool, std::uint16_t kind) {
    return pool.model_of(kind) != nullptr;
}

}  // namespace

TEST(ModelEffectsLoad, TheTableByMap) {
    testkit::FakeTextures textures;
    struct Case {
        std::uint8_t map;
        std::size_t count;
        std::vector<std::uint16_t> with, without;
    };
    // `count` covers the whole table, while `with` and `without` sample it. Maps 0 and 23 have 56
    // rows, map 31 has 57 with 174 but not 350, and map 33 holds both and comes to 58.
    const Case cases[] = {
        {0, 56, {211, 363, 295, 296}, {246, 187, 174, 350, 322, 323, 314, 324}},
        {24, 67, {322, 323, 314, 321, 324}, {174}},
        {36, 67, {322, 324}, {}},
        {1, 57, {246}, {187}},
        {10, 57, {187}, {174}},
        {30, 57, {338}, {}},
        {31, 57, {174}, {350}},
        {37, 57, {174}, {350}},
        {33, 58, {174, 350}, {}},
        {23, 56, {}, {322}},
    };
    for (const Case& c : cases) {
        testkit::FakeModels models;
        // The capture must stand before the load, because any warning checked for below would be
        // logged during it.
        testkit::LogCapture log;
        const ModelEffects pool = ModelEffects::load(models, textures, c.map);
        EXPECT_EQ(pool.models.size(), c.count) << int(c.map);
        for (const auto k : c.with)
            EXPECT_TRUE(has(pool, k)) << int(c.map) << " " << k;
        for (const auto k : c.without)
            EXPECT_FALSE(has(pool, k)) << int(c.map) << " " << k;
        EXPECT_TRUE(log.lines_of("vorn_3d::model_effects").empty());
        // Loading fills the model table but takes no effect slot.
        EXPECT_EQ(pool.live(), 0u);
    }
}

// The rows and the loader's calls run in different orders: kind 211 is the front row, yet its file
// Ice01.bmd is the twelfth load. A change to one order need not show in the other, so both are
// pinned.
TEST(ModelEffectsLoad, ListOrderAndLoadOrder) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    const ModelEffects pool = ModelEffects::load(models, textures, 24);
    const auto k = kinds(pool);
    ASSERT_EQ(k.size(), 67u);
    EXPECT_EQ(k.front(), 211);
    EXPECT_EQ(k[32], 247);  // the shots follow the first 32 rows
    EXPECT_EQ(k[53], 363);
    EXPECT_EQ(k[54], 322);
    EXPECT_EQ(k[55], 323);
    EXPECT_EQ(k[56], 295);
    EXPECT_EQ(k.back(), 324);
    // The coffins and the boss pieces load first; the coffins share the monsters' textures.
    ASSERT_EQ(models.loads.size(), 67u);
    EXPECT_EQ(models.loads[0].folder, "Object12\\");
    EXPECT_EQ(models.loads[0].file, "StoneCoffin01.bmd");
    EXPECT_EQ(models.loads[0].texture_folder, "Monster\\");
    EXPECT_EQ(models.loads[2].file, "zorvath71a.bmd");
    EXPECT_EQ(models.loads[11].file, "Ice01.bmd");
    EXPECT_EQ(models.loads[11].texture_folder, "Skill\\");
}

TEST(ModelEffectsLoad, AMissingModelCostsOnlyItsRow) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    // One row hangs on this file, so map 0's 56 rows fall to 55 and exactly one warning is logged;
    // the rest of the table still loads.
    models.missing.insert("Skill\\Ice01.bmd");
    testkit::LogCapture log;
    ModelEffects pool = ModelEffects::load(models, textures, 0);
    const auto lines = log.lines_of("vorn_3d::model_effects");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].message, "effect model not loaded: Skill\\Ice01.bmd: no such file");
    EXPECT_EQ(pool.models.size(), 55u);
    EXPECT_FALSE(has(pool, 211));

    // Creation does not depend on the model: 211 still gets a slot and its life of 50 although its
    // row is gone.
    std::uint32_t rng = 1;
    const Created c = pool.create(rng, nullptr, nullptr, made_of(211));
    EXPECT_TRUE(c.created);
    EXPECT_EQ(pool.slots[c.slot].life, 50);
}

TEST(ModelEffectsLoad, ShineTexturesAndThePhoenixHold) {
    testkit::FakeTextures textures;
    // Three textures are added, yet of the four entries just 0 and 2 end up with an id. All four
    // are still requested, in a fixed order and with the samplers listed below, so an empty entry
    // does not shift the ones after it.
    textures.add("Effect\\Chrome01.jpg");
    textures.add("Effect\\Chrome06.jpg");
    textures.add("Effect\\Shiny01.jpg", 64, 64, false);
    testkit::FakeModels models;
    ModelEffects pool = ModelEffects::load(models, textures, 25);
    ASSERT_EQ(textures.loads.size(), 4u);
    using vorn_3d::gfx::Filter;
    using vorn_3d::gfx::Wrap;
    const std::pair<Filter, Wrap> samplers[] = {{Filter::Linear, Wrap::Repeat},
                                                {Filter::Nearest, Wrap::Clamp},
                                                {Filter::Nearest, Wrap::Clamp},
                                                {Filter::Linear, Wrap::Clamp}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(textures.loads[i].filter, samplers[i].first) << i;
        EXPECT_EQ(textures.loads[i].wrap, samplers[i].second) << i;
    }
    EXPECT_EQ(pool.shine[0], textures.id_of("Effect\\Chrome01.jpg"));
    EXPECT_FALSE(pool.shine[1].has_value());
    EXPECT_TRUE(pool.shine[2].has_value());
    EXPECT_FALSE(pool.shine[3].has_value());

    // Bit 0 of `hold` makes the tick ignore the action's end trim and play to the last frame. Kind
    // 323 carries it after loading, while 322 keeps 0.
    EXPECT_EQ(pool.model_of(323)->bmd.actions[0].hold & 1, 1);
    EXPECT_EQ(pool.model_of(322)->bmd.actions[0].hold, 0);

    // A phoenix model without actions loads as it is.
    testkit::FakeModels bare;
    // A default Bmd has no actions, so the loader has to see that action 0 exists before it
    // touches the flag. The row is kept all the same.
    bare.models["Skill\\phoenix.bmd"] = vorn_3d::bmd::Bmd{};
    const ModelEffects no_actions = ModelEffects::load(bare, textures, 25);
    EXPECT_TRUE(no_actions.model_of(323)->bmd.actions.empty());
}

TEST(ModelEffectsLoad, WithoutModelsAcceptsTheSameCreations) {
    testkit::FakeTextures textures;
    testkit::FakeModels models;
    ModelEffects loaded = ModelEffects::load(models, textures, 24);
    ModelEffects bare = ModelEffects::without_models();
    EXPECT_TRUE(bare.models.empty());
    EXPECT_EQ(bare.shine, (std::array<std::optional<vorn_3d::gfx::TexId>, 4>{}));
    // Both pools start from one seed and get the same requests, so each result can be compared
    // directly, and equal seeds at the end show that having models changes neither the slots given
    // out nor the random numbers used.
    std::uint32_t a = 99, b = 99;
    for (const auto& [kind, sub] : {std::pair{211, 0},
                                    {247, 2},
                                    {322, 0},
                                    {323, 0},
                                    {295, 0},
                                    {314, 2},
                                    {256, 0},
                                    {363, 0},
                                    {2078, 1},
                                    {174, 3}}) {
        const Made m = made_of(static_cast<std::uint16_t>(kind), sub);
        EXPECT_EQ(loaded.create(a, nullptr, nullptr, m), bare.create(b, nullptr, nullptr, m))
            << kind;
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(loaded.live(), bare.live());
}
