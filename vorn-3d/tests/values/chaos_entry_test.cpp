// The Riven Crag entry texts.

#include "fixture.hpp"

#include "ui/interface/chaos_entry.hpp"

using namespace values_test;
namespace ce = vorn_3d::ui::interface::chaos_entry;

namespace {

// Ids without an entry here read as "t" and the id, so kind 2 below expects "t686".
const texts::Texts TEXTS = table({{1147, "Crag"},
                                  {1164, "%d min "},
                                  {851, "%d s to %s"},
                                  {850, "%s is open"},
                                  {1156, "%s: %d of %d"},
                                  {852, "No ticket for %s"},
                                  {853, "%s full: %d%%"},
                                  {867, "Level %d"},
                                  {854, "Closed 100%%"}});

}  // namespace

TEST(ChaosEntry, TimeTexts) {
    // 125 splits into 2 × 60 + 5. The 9 stays out of the texts while time is left.
    EXPECT_EQ(ce::time_texts(125, 9, TEXTS), (std::vector<std::string>{"2 min 5 s to Crag"}));
    EXPECT_EQ(ce::time_texts(59, 9, TEXTS), (std::vector<std::string>{"0 min 59 s to Crag"}));
    // At zero the countdown gives way to two lines, and the 9 shows as the count out of 100.
    EXPECT_EQ(ce::time_texts(0, 9, TEXTS),
              (std::vector<std::string>{"Crag is open", "Crag: 9 of 100"}));
    // Texts beyond the table read as empty.
    EXPECT_EQ(ce::time_texts(125, 0, texts::Texts{}), (std::vector<std::string>{""}));
}

TEST(ChaosEntry, RefusalNotices) {
    // Kind 4 goes through the formatter, so its %% comes out as one percent sign, while kind 0
    // keeps both.
    const std::pair<std::uint8_t, std::string> cases[] = {
        {0, "Closed 100%%"},  // not formatted: the text as it stands
        {1, "No ticket for Crag"}, {2, "t686"},    {3, "t687"},
        {4, "Crag full: 100%"},    {5, "Level 6"}, {6, "t423"},
    };
    // The cast makes a failure print a number; a std::uint8_t would be streamed as a character.
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(ce::refusal_notice(kind, TEXTS), text) << int(kind);
    // No notice at all is different from an empty one.
    for (std::uint8_t kind : {7, 8, 255})
        EXPECT_EQ(ce::refusal_notice(kind, TEXTS), std::nullopt) << int(kind);
}
