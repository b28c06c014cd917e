/*
 * Pins the skill, buff and summon lookups by number and the edits that a list of known skill
 * numbers goes through. The target and area tables are swept over the whole byte range, so a stray
 * entry fails as surely as a missing one. The ground lookup is then compared with those two
 * tables, from which its entries come. The last test carries one vector through a chain of
 * updates, so each step there depends on what the step before it left.
 */
#include <vorn_client/debug.hpp>
#include <vorn_client/skills.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

using namespace vorn_client;
using skills::Buff;
using skills::Skill;
using skills::Summon;

namespace {

// Keeps "no entry" apart from kind 0: both would look alike if a missing skill were turned into a
// plain number.
std::optional<std::uint8_t> kind_of(const std::optional<Skill>& s) {
    return s ? std::optional<std::uint8_t>(s->kind) : std::nullopt;
}

}  // namespace

TEST(SkillTables, EveryNumberHasItsEntryAndKind) {
    // number → kind in the target table; none where the table has no entry.
    const std::vector<std::pair<int, int>> target = {
        {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 4},  {7, 0},  {8, 1},  {12, 1},
        {13, 4}, {17, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 3},
        {43, 0}, {55, 2}, {56, 1}, {60, 0}, {61, 0}, {65, 0}};
    for (int n = 0; n < 256; ++n) {
        auto def = Skill::target(static_cast<std::uint8_t>(n));
        auto it = std::find_if(target.begin(), target.end(), [&](auto& e) { return e.first == n; });
        if (it == target.end()) {
            EXPECT_FALSE(def) << n;
        } else {
            // ASSERT, not EXPECT, because the lines below dereference `def`.
            ASSERT_TRUE(def) << n;
            EXPECT_EQ(def->number, n);
            EXPECT_EQ(def->kind, it->second) << n;
            EXPECT_FALSE(def->name.empty());
        }
    }
    for (int n = 0; n < 256; ++n) {
        auto def = Skill::area(static_cast<std::uint8_t>(n));
        bool listed = n == 9 || n == 10 || n == 14 || n == 40 || n == 41;
        ASSERT_EQ(def.has_value(), listed) << n;
        if (listed) {
            EXPECT_EQ(def->number, n);
            // Of the five listed numbers only 40 and 41 reach the 0; 9, 10 and 14 are kind 5.
            EXPECT_EQ(def->kind, n >= 40 ? 0 : 5) << n;
        }
    }
    EXPECT_EQ(Skill::area(40)->name, "曜轮迸发");
}

// Kind 0 alone does not bar a skill from the ground: 1 is kind 0 in the target table and is
// refused, while 40 is also kind 0 but is admitted because the area table holds it.
TEST(SkillTables, GroundTakesAreaSkillsAndShapedTargetSkills) {
    EXPECT_FALSE(Skill::target(6));  // teleport is no cast
    EXPECT_FALSE(Skill::target(9));
    EXPECT_EQ(kind_of(Skill::ground(5)), 4);
    EXPECT_EQ(Skill::ground(5), Skill::target(5));
    EXPECT_FALSE(Skill::ground(1));  // kind 0
    EXPECT_EQ(kind_of(Skill::ground(55)), 2);
    EXPECT_EQ(Skill::ground(40), Skill::area(40));
    EXPECT_EQ(kind_of(Skill::ground(24)), 3);
    EXPECT_EQ(kind_of(Skill::ground(8)), 1);
    EXPECT_FALSE(Skill::ground(6));
}

// The class sits in the top three bits of the byte: 0x20 >> 5 is 1, 0x40 >> 5 is 2, and 0x5F >> 5
// is still 2.
TEST(SkillTables, BuffsFollowTheClass) {
    EXPECT_TRUE(Buff::of(26, 0x40));
    EXPECT_FALSE(Buff::of(26, 0x20));
    EXPECT_TRUE(Buff::of(16, 0x1F));  // class 0 whatever the low bits
    EXPECT_FALSE(Buff::of(16, 0x20));
    EXPECT_TRUE(Buff::of(27, 0x5F));
    EXPECT_TRUE(Buff::of(28, 0x40));
    EXPECT_TRUE(Buff::of(48, 0x20));
    EXPECT_FALSE(Buff::of(48, 0x40));
    EXPECT_FALSE(Buff::of(17, 0x00));
    EXPECT_EQ(Buff::of(48, 0x20)->class_, 1);
}

TEST(SkillTables, SummonsAreSkills30To36) {
    EXPECT_FALSE(Summon::of(29));
    EXPECT_FALSE(Summon::of(37));
    std::vector<std::uint16_t> kinds;
    for (int n = 30; n <= 36; ++n) {
        auto s = Summon::of(static_cast<std::uint8_t>(n));
        ASSERT_TRUE(s) << n;
        EXPECT_EQ(s->skill, n);
        EXPECT_FALSE(s->creature.empty());
        kinds.push_back(s->kind);
    }
    // `std::unique` compares only neighbours, so equal kinds must be sorted together first; it
    // returns the end exactly when no two are equal.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(std::unique(kinds.begin(), kinds.end()), kinds.end()) << "one creature per skill";
}

TEST(KnownSkills, ChangesApplyAndLogOnlyWhenTheListChanges) {
    testkit::LogCapture log("info");
    std::vector<std::uint8_t> known;

    EXPECT_TRUE(skills::update_skills(known, skills::Replace{{0x01, 0x0A, 0x28}}));
    EXPECT_EQ(known, (std::vector<std::uint8_t>{0x01, 0x0A, 0x28}));
    auto lines = log.lines_of("vorn_client::client::session");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "skills: [01, 0A, 28]");
    EXPECT_EQ(lines[0].level, log::Level::info);

    log.clear();
    EXPECT_FALSE(skills::update_skills(known, skills::Add{0x0A}));  // already known
    EXPECT_FALSE(skills::update_skills(known, skills::Remove{0x05}));
    EXPECT_FALSE(skills::update_skills(known, skills::Replace{{0x01, 0x0A, 0x28}}));
    EXPECT_TRUE(log.lines().empty());

    // A new number goes to the end, not into sorted place: 0x0B lands behind 0x28.
    EXPECT_TRUE(skills::update_skills(known, skills::Add{0x0A + 1}));
    EXPECT_EQ(known, (std::vector<std::uint8_t>{0x01, 0x0A, 0x28, 0x0B}));
    // Replace keeps duplicates as given, which sets up the removal below.
    EXPECT_TRUE(skills::update_skills(known, skills::Replace{{0x28, 0x01, 0x28}}));
    EXPECT_TRUE(skills::update_skills(known, skills::Remove{0x28}));  // both occurrences
    EXPECT_EQ(known, (std::vector<std::uint8_t>{0x01}));
    EXPECT_TRUE(skills::update_skills(known, skills::Replace{{}}));
    EXPECT_TRUE(known.empty());
    EXPECT_TRUE(log.contains("skills: []"));
}
