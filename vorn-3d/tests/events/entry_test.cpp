// The event entry windows: level bands, ticket search, refusals, the server's refusal notices
// and what the windows draw.

#include "events.hpp"

using namespace events_test;
namespace castle = vorn_3d::ui::interface::castle;
namespace square = vorn_3d::ui::interface::square;
using vorn_3d::ui::interface::event_entry::PressResult;

namespace {

// Rows start at y 170 and lie 35 apart, so the added 10 lands inside a 30-high row: level 1 gives
// 180 and level 2 gives 215. Levels count from 1; a 0 would wrap the unsigned subtraction and give
// a point far off the window.
float castle_row(std::size_t level) {
    return 170.0f + 35.0f * static_cast<float>(level - 1) + 10.0f;
}
// Here the step is 40 from y 187 and a row is 35 high, so level 6 gives 397, inside 387 to 422.
// Levels count from 1 as above.
float square_row(std::size_t level) {
    return 187.0f + 40.0f * static_cast<float>(level - 1) + 10.0f;
}

// The slot must be 12 or more, since the bag's search skips lower ones. Index 47 is the fallback
// that serves any castle level, so with this bag only the band decides the result.
const Bag ANY_CLOAK{{{40, item(13, 47)}}};
const Bag ANY_SQUARE_TICKET{{{41, item(13, 46)}}};

}  // namespace

TEST(CastleEntry, BandsDependOnTheClass) {
    // The finder keeps a pointer to its bag, so the bag must outlive it. The constant does; a
    // temporary such as Bag{} below lives just long enough because the finder is used up within
    // the same expression.
    const auto find = ANY_CLOAK.finder();
    // x is fixed at 300, inside the row, so a difference between results comes from class, level
    // or row alone.
    const auto at = [&](std::uint8_t cls, std::uint16_t level, std::size_t row) {
        return castle::press(false, cls, level, find, 300, castle_row(row));
    };
    // A result reads as kind, row, slot of the ticket, text number. Level 80 is the last one in
    // class 1's first band, 15 to 80, so the upper end counts as inside.
    EXPECT_EQ(at(1, 80, 1), (PressResult{PressResult::Enter, 1, 40, 0}));
    // Outside the band: nothing happens and nothing is shown.
    EXPECT_EQ(at(1, 80, 2), PressResult{});
    // Class 3 has lower bands: level 80 is already past its row 1 and falls into row 2.
    EXPECT_EQ(at(3, 80, 1), PressResult{});
    EXPECT_EQ(at(3, 80, 2), (PressResult{PressResult::Enter, 2, 40, 0}));
    // Only x in [285, 425) and the rows themselves count.
    EXPECT_EQ(castle::press(false, 1, 80, find, 284.9f, castle_row(1)), PressResult{});
    EXPECT_EQ(castle::press(false, 1, 80, find, 425, castle_row(1)), PressResult{});
    // Row 1 ends at 200 and row 2 starts at 205, so 202 lies in the gap between them.
    EXPECT_EQ(castle::press(false, 1, 80, find, 300, 202), PressResult{});
    // A carried item swallows the press; with no ticket the text is 854.
    EXPECT_EQ(castle::press(true, 1, 80, find, 300, castle_row(1)),
              (PressResult{PressResult::Swallowed, 1, 0, 0}));
    EXPECT_EQ(castle::press(false, 1, 80, Bag{}.finder(), 300, castle_row(1)),
              (PressResult{PressResult::Refused, 1, 0, 854}));
}

TEST(CastleEntry, HighLevelsFallIntoLevelSeven) {
    // The level is counted in 32 bits so that the loop can end after 65535; a 16-bit counter would
    // wrap to 0 and never finish.
    for (std::uint8_t cls = 0; cls < 5; ++cls) {
        // Classes 3 and 4 reach level 7 at 311, the others at 331. Starting one lower checks both
        // sides of the border: 330 belongs to row 6 and 331 to row 7 for class 1.
        const std::uint32_t from = cls == 3 || cls == 4 ? 311 : 331;
        for (std::uint32_t level = from - 1; level <= 65535; ++level) {
            for (std::size_t row = 1; row <= 7; ++row) {
                const bool in = castle::band(cls, row).holds(level);
                // ASSERT leaves at the first mismatch, as one wrong limit could otherwise report
                // tens of thousands of levels. The class is cast to int because a uint8_t prints
                // as a character.
                ASSERT_EQ(in, level >= from ? row == 7 : row == 6) << int(cls) << " " << level;
            }
        }
    }
}

TEST(CastleEntry, TicketsByLevel) {
    struct Case {
        const char* what;
        Bag bag;
        std::size_t row;
        std::optional<std::uint8_t> slot;
    };
    // The order shown is index 18 at the row's own level, for level 7 then index 18 at level 6,
    // and last index 47 at any level. In the first case slot 20 comes earlier in the bag, yet slot
    // 30 wins because its search runs first.
    const Case cases[] = {
        {"own level first", {{{20, item(13, 47)}, {30, item(13, 18, 3)}}}, 3, 30},
        {"another level is no ticket", {{{30, item(13, 18, 2)}, {50, item(13, 47, 9)}}}, 3, 50},
        {"level 7 with its own ticket", {{{30, item(13, 18, 6)}, {31, item(13, 18, 7)}}}, 7, 31},
        {"level 7 takes a level-6 ticket", {{{30, item(13, 18, 6)}, {50, item(13, 47)}}}, 7, 30},
        {"level 7, else index 47", {{{30, item(13, 18, 5)}, {50, item(13, 47)}}}, 7, 50},
        {"level 6 takes no level-7 ticket", {{{30, item(13, 18, 7)}}}, 6, std::nullopt},
        {"worn items are not searched", {{{3, item(13, 47)}}}, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        // The lowest level of the band always opens the row for class 1, so the outcome rests on
        // the bag alone.
        const auto level = static_cast<std::uint16_t>(castle::band(1, c.row).low);
        const auto r = castle::press(false, 1, level, c.bag.finder(), 300, castle_row(c.row));
        const auto row = static_cast<std::uint8_t>(c.row);
        if (c.slot)
            EXPECT_EQ(r, (PressResult{PressResult::Enter, row, *c.slot, 0})) << c.what;
        else
            EXPECT_EQ(r, (PressResult{PressResult::Refused, row, 0, 854})) << c.what;
    }
}

TEST(SquareEntry, BandsTicketsAndRefusals) {
    // Unlike the castle, the square answers a press on a row outside the band with a refusal text
    // instead of ignoring it.
    const auto at = [](const Bag& bag, std::uint8_t cls, std::uint16_t level, std::size_t row) {
        return square::press(false, cls, level, bag.finder(), 300, square_row(row));
    };
    // Above the band 686, below it 687, even with a ticket in the bag.
    EXPECT_EQ(at(ANY_SQUARE_TICKET, 1, 200, 1), (PressResult{PressResult::Refused, 1, 0, 686}));
    EXPECT_EQ(at(ANY_SQUARE_TICKET, 1, 100, 2), (PressResult{PressResult::Refused, 2, 0, 687}));
    // Class 3's first band ends at 110, so 111 is the first level of row 2.
    EXPECT_EQ(at(ANY_SQUARE_TICKET, 3, 111, 2), (PressResult{PressResult::Enter, 2, 41, 0}));
    // The last row has no upper limit, so the largest 16-bit level still enters.
    EXPECT_EQ(at(ANY_SQUARE_TICKET, 0, 65535, 6), (PressResult{PressResult::Enter, 6, 41, 0}));
    EXPECT_EQ(at(Bag{}, 1, 100, 1), (PressResult{PressResult::Refused, 1, 0, 677}));
    // The level-0 ticket first, then the level's own, then any of index 46.
    const Bag tickets{{{41, item(13, 46)}, {50, item(14, 19, 2)}, {60, item(14, 19, 0)}}};
    // Slot 60 is last in the bag but holds the level-0 ticket, which is asked for before the
    // others.
    EXPECT_EQ(at(tickets, 1, 150, 2).slot, 60);
    EXPECT_EQ(at(Bag{{{41, item(13, 46)}, {50, item(14, 19, 2)}}}, 1, 150, 2).slot, 50);
    // A level-3 ticket does not serve row 2, so the search falls through to index 46 in slot 41.
    EXPECT_EQ(at(Bag{{{41, item(13, 46)}, {50, item(14, 19, 3)}}}, 1, 150, 2).slot, 41);
    // Carried items swallow; off the rows nothing is handled.
    EXPECT_EQ(square::press(true, 1, 200, tickets.finder(), 300, square_row(1)),
              (PressResult{PressResult::Swallowed, 1, 0, 0}));
    // Row 1 ends at 222 and row 2 starts at 227, so 224 hits neither.
    EXPECT_EQ(square::press(false, 1, 100, tickets.finder(), 300, 224), PressResult{});
    EXPECT_EQ(square::press(false, 1, 100, tickets.finder(), 426, square_row(1)), PressResult{});
}

TEST(CastleEntry, RefusalNotices) {
    const auto texts = table({{852, "%s is not open"},
                              {853, "%s: full, %d at most"},
                              {854, "no cloak"},
                              {867, "outlaw %d"},
                              {686, "too high"},
                              {687, "too low"},
                              {1146, "Spire"},
                              {1147, "Court"}},
                             1200);
    struct Case {
        std::uint8_t refusal, code;
        std::optional<std::string> notice;
    };
    // Codes matter for refusal 6, where 8 and 9 speak of the Court with its limit of 100; refusals
    // 1 and 4 name the Spire with a limit of 10. A pair without a notice gives nullopt, which
    // differs from an empty text.
    const Case cases[] = {
        {0, 0, "no cloak"},          {1, 0, "Spire is not open"},        {2, 0, "too high"},
        {3, 0, "too low"},           {4, 0, "Spire: full, 10 at most"},  {5, 0, "outlaw 6"},
        {6, 8, "Court is not open"}, {6, 9, "Court: full, 100 at most"}, {6, 7, std::nullopt},
        {7, 8, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(castle::refusal_notice(c.refusal, c.code, texts), c.notice)
            << int(c.refusal) << "/" << int(c.code);
    // Texts past the table are empty, never a fault.
    EXPECT_EQ(castle::refusal_notice(1, 0, table({}, 10)), "");
}

TEST(CastleEntry, RenderTintsLabelsAndDescription) {
    testkit::FakeText w;
    // These 60 units break into 26, 26 and 8, so the middle line mixes both letters and shows that
    // the break ignores where the letters change.
    const auto long_text = std::string(30, 'a') + std::string(30, 'b');
    const auto texts =
        table({{846, "Vesper"}, {847, "L%d %d-%d"}, {848, "L%d %d+"}, {832, long_text}});
    const gfx::Pic upper = pic(5), lower = pic(6), row = pic(7);
    auto f = frame_of(640, 480);
    // A class-1 hero of level 100: only level 2 is open; the mouse is on it.
    castle::render(f, w, texts, {upper, lower, row}, false, 1, 100, 300, castle_row(2));
    const auto rows = quads_of(f, 7);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].first, glm::vec4(285, 170, 140, 30));
    // The seventh row lies at 170 + 6 × 35 = 380.
    EXPECT_EQ(rows[6].first, glm::vec4(285, 380, 140, 30));
    EXPECT_EQ(rows[0].second, glm::vec4(0.4f, 0.4f, 0.5f, 1));  // out of band
    EXPECT_EQ(rows[1].second, glm::vec4(1, 1, 1, 1));           // lit under the mouse
    EXPECT_EQ(quads_of(f, 5)[0].first, glm::vec4(260, 0, 190, 256));
    // The lower picture starts where the upper one ends, at y 256.
    EXPECT_EQ(quads_of(f, 6)[0].first, glm::vec4(260, 256, 190, 177));
    ASSERT_NE(w.find("L1 15-80"), nullptr);
    ASSERT_NE(w.find("L7 331+"), nullptr);
    // "L2 81-130" is 9 × 6 = 54 wide at size 12: centred in 295..415 at y + 12.
    const auto* l2 = w.find("L2 81-130");
    ASSERT_NE(l2, nullptr);
    EXPECT_FLOAT_EQ(l2->y, 217);
    EXPECT_FLOAT_EQ(l2->x, std::floor(295 + (120 - 54) / 2.0f));
    // The description: 26 units a line.
    ASSERT_NE(w.find(std::string(26, 'a')), nullptr);
    const auto* second = w.find(std::string(4, 'a') + std::string(22, 'b'));
    ASSERT_NE(second, nullptr);
    // The row text above and this line are placed separately: "L2" sits at 205 + 12 = 217, while
    // the second description line has its own fixed y.
    EXPECT_FLOAT_EQ(second->y, 84);
    ASSERT_NE(w.find(std::string(8, 'b')), nullptr);

    // Carrying an item, the hovered row is not lit.
    auto g = frame_of(640, 480);
    castle::render(g, w, texts, {upper, lower, row}, true, 1, 100, 300, castle_row(2));
    // This is the resting colour of a row in the hero's band. The mouse has not moved, so the
    // carried item alone makes the difference.
    EXPECT_EQ(quads_of(g, 7)[1].second, glm::vec4(0.7f, 0.7f, 0.9f, 1));
}

TEST(SquareEntry, RenderRowsAndTexts) {
    testkit::FakeText w;
    w.bold_face = true;
    const auto texts = table({{39, "Gloam"}, {645, "G%d %d-%d"}, {646, "G%d %d+"}, {675, "last"}});
    const gfx::Pic upper = pic(5), lower = pic(6), row = pic(7);
    auto f = frame_of(640, 480);
    // No hero level is passed, so rows are not dimmed by band: row 1 shows the resting colour
    // although nothing says the hero may enter it.
    square::render(f, w, texts, {upper, lower, row}, false, 3, 300, square_row(6));
    const auto rows = quads_of(f, 7);
    ASSERT_EQ(rows.size(), 6u);
    // The sixth row lies at 187 + 5 × 40 = 387, and the mouse at y 397 is inside it.
    EXPECT_EQ(rows[5].first, glm::vec4(285, 387, 140, 35));
    EXPECT_EQ(rows[0].second, glm::vec4(0.9f, 0.8f, 0.7f, 1));
    EXPECT_EQ(rows[5].second, glm::vec4(1, 1, 1, 1));
    ASSERT_NE(w.find("G1 15-110"), nullptr);
    ASSERT_NE(w.find("G6 311+"), nullptr);
    ASSERT_NE(w.find("last"), nullptr);
    EXPECT_FLOAT_EQ(w.find("last")->y, 165);
    EXPECT_TRUE(w.find("Gloam")->bold);
}
