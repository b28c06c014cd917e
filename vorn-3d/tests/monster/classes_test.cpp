// The class rules and the class model store, over placeholder rows and generated model files.

#include "fixture.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>

using namespace vorn_3d;
using namespace monster_test;
using monster::table::action_speeds;

namespace {

// Checks the class lookups against small hand-made tables, then the model store against model
// files generated into a temporary folder. Every lookup that needs rows gets ROWS, and each store
// test points its store at the same ROWS, so expected ids and paths can be traced to the constants
// here. In the store tests the files are written first, then a class is loaded through the
// fixture, which records texture loads and registered clips for the checks. Each test builds its
// own store, because a class already loaded is not loaded again.
constexpr std::pair<std::uint16_t, std::string_view> CLIPS_445[]{{300, "Data\\Sound\\m445a.wav"},
                                                                 {301, "Data\\Sound\\m445b.wav"}};
// The class index is the model id less 403, so 445 gives 42. Only the first five slots name a
// sound; -1 leaves a slot silent.
const monster::SoundRow SOUND_ROWS[]{
    {42, 445, CLIPS_445, {0, 1, 2, 3, 4, -1, -1, -1, -1, -1}},
};
// The number becomes a two-digit suffix, so 1 gives Placeholder01.bmd, while 0 adds no digits and
// gives Bare.bmd.
const monster::NpcFile NPC_FILES[]{{547, "Placeholder", 1}, {559, "PartHead", 2}, {560, "Bare", 0}};
// FIRST and SECOND hold the same class numbers and differ only in the model, which tells a test
// which table a row came from.
const MonsterClass FIRST[]{row(163, 474), row(165, 474), row(167, 474),
                           row(169, 474), row(171, 474), row(173, 474)};
const MonsterClass SECOND[]{row(163, 475), row(165, 475), row(167, 475),
                            row(169, 475), row(171, 475), row(173, 475)};
// Number 3 is here twice, so the lookup has to settle on one of the two models.
const MonsterClass CLASSES[]{row(3, 403), row(34, 0, 2), row(3, 404)};
const monster::Content ROWS{CLASSES, FIRST, SECOND, NPC_FILES, SOUND_ROWS, "Data\\Sound\\a.wav",
                            "Data\\Sound\\b.wav"};

}  // namespace

TEST(MonsterTable, ModelFiles) {
    using monster::table::model_file;
    using P = std::pair<std::string, std::string>;
    // Skeleton files count from 227 and monster files from 403: 228 would be Skeleton02 and 542 is
    // 542 - 402 = 140.
    EXPECT_EQ(model_file(227, ROWS), (P{"Skill\\", "Skeleton01.bmd"}));
    EXPECT_EQ(model_file(403, ROWS), (P{"Monster\\", "Monster01.bmd"}));
    EXPECT_EQ(model_file(542, ROWS), (P{"Monster\\", "Monster140.bmd"}));
    EXPECT_EQ(model_file(559, ROWS), (P{"Npc\\", "PartHead02.bmd"}));
    EXPECT_EQ(model_file(560, ROWS), (P{"Npc\\", "Bare.bmd"}));
    // 556 is an NPC id without a row in NPC_FILES, 543 falls between the monster and the NPC ids,
    // and 626 lies above both.
    EXPECT_FALSE(model_file(556, ROWS));
    EXPECT_FALSE(model_file(543, ROWS));
    EXPECT_FALSE(model_file(626, ROWS));
}

TEST(MonsterTable, ActionSpeeds) {
    const auto s403 = action_speeds(403, 12);
    ASSERT_TRUE(s403);
    // The result has one entry per requested action. Only the first seven have a speed for this
    // model; the rest stay 0.
    EXPECT_EQ(*s403, (std::vector<float>{0.25f, 0.2f, 0.34f, 0.33f, 0.33f, 0.5f, 0.55f, 0, 0, 0,
                                          0, 0}));
    const auto s406 = *action_speeds(406, 3);  // its own speeds and no override
    // These are the speeds of 403 times 1.2, as in 0.25 to 0.3, except action 6, which stays at
    // 0.55. The vectors are compared exactly, so a different rounding in the scaling would fail
    // here.
    EXPECT_EQ(s406, (std::vector<float>{0.3f, 0.24f, 0.408f, 0.396f, 0.396f, 0.6f, 0.55f, 0, 0,
                                         0}));
    const auto s445 = *action_speeds(445, 8);  // factor 0.4, then its overrides
    EXPECT_FLOAT_EQ(s445[0], 0.1f);
    // The factor alone would give 0.33 * 0.4 = 0.132, so 0.35 shows that the override is applied
    // after scaling.
    EXPECT_FLOAT_EQ(s445[3], 0.35f);
    EXPECT_FLOAT_EQ(s445[6], 0.55f);
    EXPECT_FLOAT_EQ((*action_speeds(428, 7))[2], 0.34f * 0.7f);
    // An override can also reach an action past the first seven, which would otherwise be 0.
    EXPECT_FLOAT_EQ((*action_speeds(524, 10))[9], 0.25f);
    // NPCs get one flat speed for every action, but the part 559 and the skeleton 228 get no
    // speeds at all.
    EXPECT_EQ(*action_speeds(547, 3), (std::vector<float>{0.25f, 0.25f, 0.25f}));
    EXPECT_FALSE(action_speeds(559, 3));
    EXPECT_FALSE(action_speeds(228, 3));
    EXPECT_EQ(monster::table::head_bone(444), 3);
    EXPECT_EQ(monster::table::head_bone(475), 20);
    EXPECT_FALSE(monster::table::head_bone(409));
}

TEST(MonsterTable, AlternateClassesByBitSixteenOfTheAdvancedState) {
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        std::uint32_t rng = seed;
        const MonsterClass* c = monster::table::class_for_spawn(167, rng, ROWS);
        ASSERT_NE(c, nullptr);
        // The caller's state is advanced exactly once, and the new value picks the table. Seed 0
        // gives 2531011, where bit 16 is clear, so model 474; seed 1 gives 2745024, where it is
        // set, so 475.
        EXPECT_EQ(rng, seed * 214013u + 2531011u);
        EXPECT_EQ(c->model, (rng & 0x10000u) == 0 ? 474 : 475) << seed;
        EXPECT_EQ(c->number, 167);
    }
    std::uint32_t rng = 5;
    EXPECT_EQ(monster::table::class_for_spawn(3, rng, ROWS)->model, 403);  // the first row wins
    // A number without alternates must not consume a random step, or later draws from the same
    // state would shift.
    EXPECT_EQ(rng, 5u);
    EXPECT_EQ(monster::table::class_for_spawn(9, rng, ROWS), nullptr);
}

TEST(MonsterTable, SoundSlotsAndClips) {
    EXPECT_EQ(monster::table::sound_slots(445, ROWS), (monster::Slots{0, 1, 2, 3, 4}));
    EXPECT_FALSE(monster::table::sound_slots(403, ROWS));
    // A clip is 210 plus the slot, and variant 9 moves five further: slot 2 gives 212 or 217. A
    // negative slot has no clip.
    EXPECT_EQ(monster::table::slot_clip(2, 0), 212);
    EXPECT_EQ(monster::table::slot_clip(2, 9), 217);
    EXPECT_FALSE(monster::table::slot_clip(-1, 0));
}

TEST(MonsterModels, LoadsOnceAndTunesTheClassModel) {
    Store s;
    s.models.rows = &ROWS;
    s.file("Monster/Monster01.bmd", class_model(12));
    s.load(row(3, 403));
    const auto* cm = s.models.class_model(403);
    ASSERT_NE(cm, nullptr);
    ASSERT_EQ(cm->play.size(), 12u);
    EXPECT_FLOAT_EQ(cm->play[0].speed, 0.25f);
    EXPECT_FLOAT_EQ(cm->play[6].speed, 0.55f);
    for (std::size_t a = 7; a < 12; ++a)
        EXPECT_EQ(cm->play[a].speed, 0.0f);
    // Of the two actions compared, only 6 is marked to hold.
    EXPECT_TRUE(cm->play[6].hold);
    EXPECT_FALSE(cm->play[5].hold);
    EXPECT_EQ(cm->model.head_bone, 20);
    // The count is taken after the first load, so any texture requested again by the second one
    // would show.
    const auto loads = s.slots.loads.size();
    s.load(row(3, 403));  // a second spawn of the class
    EXPECT_EQ(s.slots.loads.size(), loads);
    EXPECT_EQ(s.models.models.size(), 1u);
}

TEST(MonsterModels, AFailedBodyStillLoadsPartsSoundsAndTextures) {
    Store s;
    s.models.rows = &ROWS;
    testkit::write_file(s.dir / "Monster/Monster43.bmd", std::string_view("not a model"));
    s.file("Npc/PartHead02.bmd", class_model(3));
    MonsterClass cls = row(50, 445);
    cls.parts[0] = 559;
    testkit::LogCapture log;
    s.load(cls);
    // The failed body leaves an entry without a model. That entry is what keeps the second load
    // from trying the file and logging again.
    EXPECT_TRUE(s.models.models.contains(445));
    EXPECT_EQ(s.models.class_model(445), nullptr);
    EXPECT_TRUE(log.contains("monster model not loaded: "));
    ASSERT_EQ(log.lines_of("vorn_3d::monster").size(), 1u);
    const auto* part = s.models.class_model(559);
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->play[0].speed, 0.4f);  // an NPC part keeps its loaded speeds
    // Both clips come from the sound row of 445; the part adds none.
    EXPECT_EQ(s.sounds.size(), 2u);
    EXPECT_TRUE(s.models.texture("Monster\\bv01_2.jpg"));
    EXPECT_TRUE(s.models.texture("Monster\\bv02_2.jpg"));
    const character::PlayerModels players;
    EXPECT_EQ(s.models.model_of(cls, players), nullptr);
    // Emptied so that the check below sees only what the second load logs.
    log.clear();
    s.load(cls);  // a failure is remembered
    EXPECT_TRUE(log.lines_of("vorn_3d::monster").empty());
}

TEST(MonsterModels, NpcSpeedsAndClips) {
    Store s;
    s.models.rows = &ROWS;
    s.file("Npc/Placeholder01.bmd", class_model(3));
    s.load(row(240, 547));
    const auto* cm = s.models.class_model(547);
    ASSERT_NE(cm, nullptr);
    for (const auto& p : cm->play)
        EXPECT_FLOAT_EQ(p.speed, 0.25f);
    // Model 547 has no sound row, yet it registers clip 160 with the first of the two loose paths
    // in ROWS.
    EXPECT_EQ(s.sounds, (std::vector<std::pair<std::uint16_t, std::string>>{
                            {160, "Data\\Sound\\a.wav"}}));
}

TEST(MonsterModels, TextureFolderOfTheGuardsDependsOnTheMap) {
    for (const auto& [map, folder] : {std::pair{20, "Npc\\"}, std::pair{5, "Monster\\"}}) {
        for (std::uint16_t id = 473; id <= 475; ++id) {
            // A fresh store for each case, since a class loaded for one map would keep its
            // textures when asked for with another.
            Store s;
            s.models.rows = &ROWS;
            s.file("Monster/Monster" + std::to_string(id - 402) + ".bmd", class_model(2));
            s.load(row(1, id), static_cast<std::uint8_t>(map));
            ASSERT_EQ(s.slots.loads.size(), 1u);
            // The map changes only where the texture is looked for; the model file is read from
            // Monster in both cases, such as Monster71.bmd for 473.
            EXPECT_EQ(s.slots.loads[0].path, std::string(folder) + "body.jpg") << id;
        }
    }
}

TEST(MonsterModels, SkeletonsRegisterNoSoundsAndDressedFiguresLoadNothing) {
    Store s;
    s.models.rows = &ROWS;
    s.file("Skill/Skeleton02.bmd", class_model(2));
    s.load(row(20, 228, 1));
    EXPECT_NE(s.models.class_model(228), nullptr);
    EXPECT_TRUE(s.sounds.empty());
    MonsterClass dressed = row(34, 0, 2);
    dressed.parts = {7300, 7301, 7302, 7303, 7304};
    s.load(dressed);
    // Still just the skeleton: neither model 0 nor any of the five part ids leaves an entry, not
    // even a failed one.
    EXPECT_EQ(s.models.models.size(), 1u);
    EXPECT_TRUE(s.sounds.empty());
}
