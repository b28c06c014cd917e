// The built-in class, alternate, NPC file and sound rows hold together: counts, model ids with
// files, the single special rows and sound slots that name registered clips.

#include "monster/table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vorn_3d::monster;

namespace {

// Checks the built-in tables for consistency, without loading any files. The tests read the
// content through one accessor and walk either a single table or all three class tables joined.
// They compare counts, id ranges and links between tables, such as a class to its model file or a
// sound slot to a registered clip. The totals are exact, so adding or removing a row means
// updating the matching count here.
const Content& rows() {
    return table::content();
}

// Joins the main table and both alternates as pointers into the shared content, without copying
// rows: 217 + 6 + 6 = 229 classes.
std::vector<const MonsterClass*> all_classes() {
    std::vector<const MonsterClass*> out;
    for (const auto* t : {&rows().classes, &rows().first_alternates, &rows().second_alternates})
        for (const MonsterClass& c : *t)
            out.push_back(&c);
    return out;
}

// Both ends are included. Id 543 belongs to neither this range nor the NPC one.
bool monster_model(std::uint16_t m) {
    return m >= 403 && m <= 542;
}
bool npc_model(std::uint16_t m) {
    return m >= 544 && m <= 587;
}

}  // namespace

TEST(MonsterRows, MainTableCountsAndKinds) {
    const auto& classes = rows().classes;
    ASSERT_EQ(classes.size(), 217u);
    std::set<std::uint16_t> numbers;
    // Numbers are unique only within the main table; the alternates repeat six of them by design,
    // so they are left out here.
    for (const MonsterClass& c : classes)
        EXPECT_TRUE(numbers.insert(c.number).second) << "number twice: " << c.number;

    std::map<std::uint16_t, int> kinds;
    for (const MonsterClass* c : all_classes())
        ++kinds[c->kind];
    // The three counts add up to the 229 rows of all tables, and twelve of the 225 are the
    // alternates.
    EXPECT_EQ(kinds[0], 225);
    EXPECT_EQ(kinds[1], 3);
    EXPECT_EQ(kinds[2], 1);
    // Comes after the lookups above, which would insert an absent kind with a count of 0. A size
    // of 3 therefore means that no fourth kind exists.
    EXPECT_EQ(kinds.size(), 3u);

    std::set<std::uint16_t> skeletons;
    for (const MonsterClass& c : classes) {
        // The quiet death flag goes with kind 1 and with no other kind.
        EXPECT_EQ(c.quiet_death, c.kind == 1 ? 1 : 0) << c.number;
        if (c.kind == 1)
            skeletons.insert(c.model);
    }
    // Three rows of kind 1 and three distinct models, so each skeleton class has its own.
    EXPECT_EQ(skeletons, (std::set<std::uint16_t>{227, 228, 229}));

    const MonsterClass* dressed = table::class_of(34);
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->kind, 2);
    EXPECT_EQ(dressed->parts_level, 9);
    for (const auto& part : dressed->parts) {
        // Stops the test before an empty part is dereferenced. For this class every part and both
        // weapons must be filled, with ids from 634 up, where the item models begin.
        ASSERT_TRUE(part);
        EXPECT_GE(*part, 634);
    }
    for (const auto& weapon : dressed->weapons) {
        ASSERT_TRUE(weapon);
        EXPECT_GE(*weapon, 634);
    }
}

TEST(MonsterRows, EveryModelIdIsInRangeWithAFile) {
    for (const MonsterClass* c : all_classes()) {
        if (c->kind == 2)
            continue;  // dressed from item models; its class model is not read
        const std::uint16_t m = c->model;
        if (c->kind == 1) {
            EXPECT_TRUE(m >= 227 && m <= 229) << c->number;
        } else {
            EXPECT_TRUE(monster_model(m) || npc_model(m)) << c->number << " model " << m;
        }
        EXPECT_TRUE(table::model_file(m)) << "no file for model " << m;
        // Parts are optional, but a filled one must be an NPC part id with a file, and the class
        // wearing it must itself use an NPC model.
        for (const auto& part : c->parts) {
            if (!part)
                continue;
            EXPECT_TRUE(*part >= 559 && *part <= 582) << c->number;
            EXPECT_TRUE(npc_model(m)) << "parts on a monster " << c->number;
            EXPECT_TRUE(table::model_file(*part)) << "no file for part " << *part;
        }
        for (const auto& weapon : c->weapons) {
            if (weapon) {
                EXPECT_GE(*weapon, 634) << c->number;
            }
        }
    }
}

TEST(MonsterRows, SpecialValuesAppearOnce) {
    // Each comparison adds 0 or 1 to its counter. Exact float comparison works because the rows
    // hold these values as written constants, not as results of arithmetic.
    int walk = 0, alpha = 0, dark = 0, lifted = 0;
    for (const MonsterClass* c : all_classes()) {
        walk += c->walk_speed == 15.0f;
        alpha += c->alpha == 0.4f;
        dark += c->blend_light == 0.0f;
        lifted += c->lift == 140.0f;
        // Together with the counts at the end, this says that one row has the special value and
        // all others the ordinary one.
        EXPECT_TRUE(c->walk_speed == 10.0f || c->walk_speed == 15.0f) << c->number;
        EXPECT_TRUE(c->alpha == 1.0f || c->alpha == 0.4f) << c->number;
        EXPECT_TRUE(c->blend_light == 1.0f || c->blend_light == 0.0f) << c->number;
        EXPECT_TRUE(c->lift == 0.0f || c->lift == 140.0f) << c->number;
        if (c->lift == 140.0f) {
            EXPECT_TRUE(npc_model(c->model)) << c->number;
        }
        // A blend light of 0 has an effect only on a blend mesh, so the row must name one; -1
        // means none.
        if (c->blend_light == 0.0f) {
            EXPECT_NE(c->blend_mesh, -1) << c->number;
        }
    }
    EXPECT_EQ(walk, 1);
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(lifted, 1);
}

TEST(MonsterRows, AlternatesHoldTheSixNumbersInOrder) {
    constexpr std::uint16_t numbers[]{163, 165, 167, 169, 171, 173};
    const std::pair<std::span<const MonsterClass>, std::uint16_t> tables[]{
        {rows().first_alternates, 474}, {rows().second_alternates, 475}};
    std::set<std::uint16_t> weapons;
    for (const auto& [table, model] : tables) {
        ASSERT_EQ(table.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            // The order is checked too, not just the membership, so both tables can be matched row
            // by row.
            EXPECT_EQ(table[i].number, numbers[i]);
            EXPECT_EQ(table[i].model, model);
            EXPECT_EQ(table[i].kind, 0);
            ASSERT_TRUE(table[i].weapons[0]);
            EXPECT_FALSE(table[i].weapons[1]);
            weapons.insert(*table[i].weapons[0]);
        }
    }
    EXPECT_EQ(weapons.size(), 2u);  // one weapon per table, a different one in each

    // Both tables are reached by the spawn choice.
    std::set<std::uint16_t> drawn;
    // The state is carried from call to call, so the 32 draws differ, and the fixed start makes
    // them repeatable. The first draw gives 2745024, whose bit 16 is set, so it lands on model
    // 475.
    std::uint32_t random = 1;
    for (int i = 0; i < 32; ++i) {
        const MonsterClass* c = table::class_for_spawn(167, random);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->number, 167);
        drawn.insert(c->model);
    }
    EXPECT_EQ(drawn, (std::set<std::uint16_t>{474, 475}));
}

TEST(MonsterRows, NpcFiles) {
    const auto& files = rows().npc_files;
    ASSERT_EQ(files.size(), 30u);
    std::set<std::uint16_t> ids;
    int bare = 0;
    for (const NpcFile& f : files) {
        EXPECT_TRUE(npc_model(f.model)) << f.model;
        EXPECT_TRUE(ids.insert(f.model).second) << f.model;
        EXPECT_FALSE(f.stem.empty()) << f.model;
        // The number is 0, 1 or 2, and 0 stands for a file name without digits, which just one row
        // uses.
        EXPECT_LE(f.number, 2) << f.model;
        bare += f.number == 0;
    }
    EXPECT_EQ(bare, 1);
    // Ids inside the NPC range that have no row, so the lookup must return nothing instead of
    // making up a name.
    for (std::uint16_t id : {556, 565, 566, 583, 586})
        EXPECT_FALSE(table::model_file(id)) << id;
    // Every NPC whose actions get speeds has a file.
    for (std::uint16_t id = 544; id <= 587; ++id) {
        if (table::action_speeds(id, 1)) {
            EXPECT_TRUE(table::model_file(id)) << id;
        }
    }
}

TEST(MonsterRows, SoundRowsNameRegisteredClips) {
    const auto& sounds = rows().sounds;
    ASSERT_EQ(sounds.size(), 73u);
    std::size_t pairs = 0, empty = 0, banks = 0;
    // Starts at the far ends, so the first clip seen replaces both.
    std::uint16_t low = 0xFFFF, high = 0;
    std::set<std::string> subfolders;
    for (const SoundRow& row : sounds) {
        EXPECT_EQ(row.model, row.class_index + 403);
        pairs += row.clips.size();
        std::set<std::uint16_t> own;
        for (const auto& [clip, path] : row.clips) {
            low = std::min(low, clip);
            high = std::max(high, clip);
            own.insert(clip);
            // Must hold before the next line: the prefix is 11 characters long, and substr throws
            // when the start lies past the end of the string.
            ASSERT_TRUE(path.starts_with("Data\\Sound\\")) << path;
            const std::string_view rest = path.substr(11);
            // Only paths with a further backslash have a subfolder; clips directly in the sound
            // folder are skipped.
            if (const auto slash = rest.find('\\'); slash != std::string_view::npos)
                subfolders.insert(std::string(rest.substr(0, slash)));
        }
        const bool none =
            std::all_of(row.slots.begin(), row.slots.end(), [](std::int16_t s) { return s == -1; });
        // Counts rows that have neither clips nor slots. A row with only one of the two missing is
        // not counted.
        empty += row.clips.empty() && none;
        // Slots 5 to 9 form the second half of a row, and only two rows use it.
        banks += std::any_of(row.slots.begin() + 5, row.slots.end(),
                             [](std::int16_t s) { return s != -1; });
        for (std::size_t i = 0; i < 5; ++i) {
            if (row.slots[i] >= 0) {
                // A clip is 210 plus the slot, so slot 3 needs clip 213 among the row's own clips.
                // Slots of -1 are passed over.
                EXPECT_TRUE(own.contains(static_cast<std::uint16_t>(210 + row.slots[i])))
                    << "model " << row.model << " slot " << i;
            }
        }
    }
    EXPECT_EQ(pairs, 263u);
    EXPECT_EQ(low, 210);
    EXPECT_EQ(high, 446);
    EXPECT_EQ(empty, 1u);
    EXPECT_EQ(banks, 2u);
    EXPECT_EQ(subfolders.size(), 1u);

    // A variant-9 class plays the second bank, which its model's row registers.
    bool seen_variant = false;
    for (const MonsterClass* c : all_classes()) {
        if (c->variant != 9)
            continue;
        seen_variant = true;
        // The slots are looked up by the effective model but the clips are registered by the plain
        // one, so this also checks that the two agree.
        const auto slots = table::sound_slots(c->effective_model());
        ASSERT_TRUE(slots) << c->number;
        std::set<std::uint16_t> registered;
        table::register_sounds(
            [&](std::uint16_t clip, std::string_view) { registered.insert(clip); }, c->model);
        for (std::int16_t s : *slots) {
            if (const auto clip = table::slot_clip(s, c->variant)) {
                EXPECT_TRUE(registered.contains(*clip)) << c->number;
            }
        }
    }
    // Without this the loop would pass even if no class had variant 9.
    EXPECT_TRUE(seen_variant);
}
