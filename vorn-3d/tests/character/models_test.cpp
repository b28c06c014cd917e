// Loading the player models from a generated data folder.

#include "character/gear.hpp"
#include "character/player_models.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <algorithm>
#include <optional>

using namespace vorn_3d;
using character::PlayerModels;

namespace {

// Writes small model files into a temporary data folder, loads them through PlayerModels and
// checks what got filled in, which textures were asked for and which warnings were logged. The
// fixture puts a skeleton, one helm, one armour and an angel in place before each test. A test may
// then add an item table or item models, and calls load() before any load_item(). The texture
// slots record the loads, so the loader's choice of folder shows up as a path there.
testkit::ModelBuilder textured(const std::string& name,
                               std::initializer_list<const char*> textures) {
    testkit::ModelBuilder b(name);
    b.bone(-1);
    b.action(2);
    // Meshes are added in list order, so with {"Sword01.jpg", "Blade.jpg"} the blade is mesh 1,
    // the number the sheen check below relies on.
    for (const char* t : textures) {
        const auto m = b.mesh(t, 0);
        b.rectangle(m, 0, 0, 1, 1, 0);
    }
    return b;
}

class ModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ModelBuilder player("Player");
        for (int i = 0; i < 22; ++i)
            player.bone(-1);
        for (int a = 0; a < 70; ++a)
            player.action(a == 68 ? 5 : 3);
        put("Player/Player.bmd", player);
        put("Player/HelmClass01.bmd", textured("Helm", {"skin_barbarian_01.jpg"}));
        put("Player/ArmorClass05.bmd", textured("Armor", {"level_man02.jpg"}));
        put("Player/Angel.bmd", textured("Angel", {"angel.jpg"}));
        // Tests write more files after this point, so an open DataDir has to find files that were
        // not there when it was opened.
        auto opened = data::DataDir::open(dir.path());
        // A fatal failure here keeps the test body from running, which is why load() can
        // dereference `data` without a check.
        ASSERT_TRUE(opened) << opened.error();
        data.emplace(*std::move(opened));
    }
    void put(const std::string& name, const testkit::ModelBuilder& b) {
        testkit::write_file(dir / name, b.file());
    }
    // Writes a table of `size` bytes in records of 84, where byte 30 of a record is the two-handed
    // flag. Code 1 gets its flag only if the size reaches 84 + 30 = 114: 336 bytes do, 100 bytes
    // do not.
    void item_table(std::size_t size) {
        std::vector<std::uint8_t> bytes(size, 0);
        bytes[30] = 1;  // item code 0 is two-handed
        if (size > 84 + 30)
            bytes[84 + 30] = 1;
        // load() passes this same key, so the two must stay in step.
        testkit::scramble(bytes, key);
        testkit::write_file(dir / "Local/item.bmd", bytes);
    }
    PlayerModels load() { return PlayerModels::load(*data, slots, key); }
    // Paths are compared exactly and with backslashes, as the loader asks for them, although put()
    // names files with forward slashes.
    bool loaded(std::string_view path) const {
        return std::any_of(slots.loads.begin(), slots.loads.end(),
                           [&](const auto& l) { return l.path == path; });
    }

    testkit::TempDir dir;
    std::optional<data::DataDir> data;
    testkit::TextureSlots slots;
    const data::TableKey key = testkit::test_table_key();
};

}  // namespace

TEST_F(ModelsTest, LoadsWhatExistsAndWarnsOfTheRest) {
    item_table(84 * 4);
    testkit::LogCapture log;
    const PlayerModels m = load();

    ASSERT_TRUE(m.player);
    EXPECT_EQ(m.player->head_bone, 20);
    ASSERT_EQ(m.player_play.size(), 70u);
    EXPECT_FLOAT_EQ(m.play(0).speed, 0.3f);
    EXPECT_FLOAT_EQ(m.play(3).speed, 0.26f);
    EXPECT_FLOAT_EQ(m.play(67).speed, 0.45f);
    EXPECT_TRUE(m.play(68).hold);
    EXPECT_FALSE(m.play(69).hold);
    EXPECT_FLOAT_EQ(m.play(70).speed, 0.0f);  // beyond the file's actions
    // Asked directly, the built-in settings also cover actions this 70-action file lacks, whereas
    // m.play() stops at the file's own count.
    EXPECT_FLOAT_EQ(character::player_action_play(197).speed, 0.45f);
    EXPECT_TRUE(character::player_action_play(198).hold);
    EXPECT_FLOAT_EQ(character::player_action_play(250).speed, 0.4f);

    EXPECT_EQ(m.parts.size(), 2u);
    // The key is the body part, then the class number less one: HelmClass01 gives {0, 0} and
    // ArmorClass05 gives {1, 4}.
    EXPECT_TRUE(m.parts.contains({0, 0}));
    EXPECT_TRUE(m.parts.contains({1, 4}));
    EXPECT_FALSE(m.shadow);
    ASSERT_TRUE(m.angel);
    // The angel's model lies in "Player\" but its texture is looked up in "Npc\".
    EXPECT_TRUE(loaded("Npc\\angel.jpg"));
    EXPECT_TRUE(log.contains("Player\\Shadow01.bmd"));
    EXPECT_TRUE(log.contains("Player\\BootClass05.bmd"));

    // Skins and hairs with filter 0 and wrap 1; sheens with their own.
    EXPECT_TRUE(m.skins[0] && m.skins[8] && m.hairs[8]);
    // Both arrays may have gaps: entry 8 is filled in each, while skin 7 and hair 0 stay empty.
    EXPECT_FALSE(m.skins[7] || m.hairs[0]);
    const auto sheen = std::find_if(slots.loads.begin(), slots.loads.end(),
                                    [](const auto& l) { return l.path == "Effect\\Shiny01.jpg"; });
    ASSERT_NE(sheen, slots.loads.end());
    EXPECT_EQ(sheen->filter, 1);
    EXPECT_EQ(sheen->wrap, 0);
    EXPECT_TRUE(m.sheens[3]);

    // The class byte 0x90 selects skin 9, which does not exist; 0x10 selects skin 1.
    EXPECT_EQ(character::skin_index(0x90), 9u);
    EXPECT_FALSE(m.skin(0x90));
    EXPECT_FALSE(m.hair(0x90));
    EXPECT_EQ(m.skin(0x10), m.skins[1]);
    EXPECT_EQ(m.skin(0x80), m.skins[8]);
    EXPECT_EQ(m.hair(0x80), m.hairs[8]);
}

TEST_F(ModelsTest, ItemTableIsCutToWholeRecords) {
    item_table(100);
    const PlayerModels m = load();
    // 100 bytes hold one whole record of 84; the remaining 16 are dropped.
    EXPECT_EQ(m.item_table.bytes().size(), 84u);
    EXPECT_TRUE(character::gear::two_handed(m.item_table, 0));
    // Codes past the end count as one-handed. Code 1 would start in the dropped bytes; 3071 is
    // group 5, index 511, since a code is group * 512 + index.
    for (const std::uint16_t code : {1, 2, 512, 3071})
        EXPECT_FALSE(character::gear::two_handed(m.item_table, code)) << code;
}

TEST_F(ModelsTest, AMissingItemTableLeavesItEmptyWithoutAWord) {
    testkit::LogCapture log;
    const PlayerModels m = load();
    EXPECT_TRUE(m.item_table.bytes().empty());
    EXPECT_FALSE(character::gear::two_handed(m.item_table, 0));
    // Other missing files still log warnings here, so the log is searched for the table's name
    // instead of being expected empty.
    for (const auto& l : log.lines())
        EXPECT_EQ(l.message.find("item"), std::string::npos) << l.message;
}

TEST_F(ModelsTest, ItemModelsLoadOncePerPair) {
    put("Item/Sword01.bmd", textured("Sword01", {"Sword01.jpg", "Blade.jpg"}));
    put("Item/partCharge2/Sword33.bmd", textured("Sword33", {"Charge.jpg", "Own.jpg"}));
    put("Player/HelmMale01.bmd", textured("HelmMale01", {"HelmMale01.jpg"}));
    put("Item/Staff07.bmd", textured("Staff07", {"Staff07.jpg"}));
    testkit::write_file(dir / "Item/Charge.ozj", std::string_view("x"));
    testkit::write_file(dir / "Item/partCharge2/Own.ozj", std::string_view("x"));
    const character::table::Row rows[] = {
        {0, 10, "Sword01"},   {0, 32, "partCharge2\\Sword33"}, {0, 33, "Absent"}, {5, 6, "Staff07"},
        {7, 0, "HelmMale01"},
    };
    PlayerModels m = load();
    m.names = rows;

    // No name row: none, and a second call tries nothing.
    m.load_item(*data, slots, 1, 1);
    // The entry exists but holds nothing, which tells a pair already tried from one never asked
    // for.
    ASSERT_TRUE(m.items.contains({1, 1}));
    EXPECT_FALSE(m.items.at({1, 1}));
    const std::size_t loads = slots.loads.size();
    m.load_item(*data, slots, 1, 1);
    EXPECT_EQ(slots.loads.size(), loads);

    // A named file that is missing: none, a warning, never retried.
    {
        testkit::LogCapture log;
        m.load_item(*data, slots, 0, 33);
        EXPECT_TRUE(log.contains("Item\\Absent.bmd"));
        EXPECT_EQ(m.item(0, 33), nullptr);
        // Cleared so that a second warning could not hide behind the first.
        log.clear();
        m.load_item(*data, slots, 0, 33);
        EXPECT_FALSE(log.contains("Absent"));
    }

    // (0, 10) loses the sheen on its mesh 1; (5, 6) has no mesh 2 and keeps its one mesh.
    m.load_item(*data, slots, 0, 10);
    ASSERT_NE(m.item(0, 10), nullptr);
    EXPECT_FALSE(m.item(0, 10)->bmd.meshes[0].no_glow);
    EXPECT_TRUE(m.item(0, 10)->bmd.meshes[1].no_glow);
    EXPECT_TRUE(loaded("Item\\Sword01.jpg"));
    m.load_item(*data, slots, 5, 6);
    ASSERT_NE(m.item(5, 6), nullptr);
    EXPECT_FALSE(m.item(5, 6)->bmd.meshes[0].no_glow);

    // A partCharge2 item: a texture missing from its folder comes from "Item\".
    m.load_item(*data, slots, 0, 32);
    ASSERT_NE(m.item(0, 32), nullptr);
    // The folder is chosen for each texture on its own: Charge.ozj exists only in "Item\" and
    // Own.ozj only in partCharge2, yet both belong to one model.
    EXPECT_TRUE(loaded("Item\\Charge.jpg"));
    EXPECT_TRUE(loaded("Item\\partCharge2\\Own.jpg"));
    EXPECT_FALSE(loaded("Item\\partCharge2\\Charge.jpg"));
    EXPECT_TRUE(m.item(0, 32)->textures[0] && m.item(0, 32)->textures[1]);

    // Helms come from "Player\" with textures there.
    m.load_item(*data, slots, 7, 0);
    ASSERT_NE(m.item(7, 0), nullptr);
    EXPECT_TRUE(loaded("Player\\HelmMale01.jpg"));
}
