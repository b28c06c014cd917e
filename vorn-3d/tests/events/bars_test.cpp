// Event progress blocks, the countdown line and the result box lines.

#include "events.hpp"

#include "ui/interface/event_bars.hpp"

using namespace events_test;
namespace ib = vorn_3d::ui::interface;
using ib::castle_run::Countdown;
using ib::castle_run::EventRun;

namespace {

// Draws event counters, clocks and countdowns into a fake text recorder and compares the strings,
// places and colours, then does the same for result box lines, which are returned as plain values.
// All wording comes from one small table of templates, filled with numbers by the code under test.
// An id that the table lacks appears as t and its number, such as t857, so a test can still see
// which text was asked for. The countdown is the one input that drawing changes, since it switches
// itself off.
constexpr glm::vec4 ORANGE{1.0f, 150 / 255.0f, 0.0f, 1.0f};
constexpr glm::vec4 RED{1.0f, 32 / 255.0f, 32 / 255.0f, 1.0f};
constexpr glm::vec4 LIGHT_GREEN{0.5f, 1.0f, 0.5f, 1.0f};

glm::vec4 rgb(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Entry 825 is a decoy: no expected string contains it, so reading it by mistake shows up as a
// mismatch.
const auto TEXTS = table({{864, "%d of %d"},
                          {866, "phase five %d/%d"},
                          {865, "label"},
                          {1161, "crag %d/%d"},
                          {640, "one %d"},
                          {824, "%s opens in %d"},
                          {828, "%s twelve %d"},
                          {825, "wrong"},
                          {2384, "fifteen %d"},
                          {1146, "Spire"},
                          {1147, "Court"},
                          {861, "exp %d"},
                          {862, "gold %d"},
                          {863, "score %d"},
                          {648, "hero %s"},
                          {685, "you"}},
                         2400);

std::vector<std::string> texts_of(const testkit::FakeText& w) {
    std::vector<std::string> out;
    // Only neighbouring repeats are merged, so a text that is drawn again later still counts
    // twice.
    for (const auto& d : w.drawn)
        if (out.empty() || out.back() != d.text)  // bold smears draw a text twice
            out.push_back(d.text);
    return out;
}

}  // namespace

TEST(FillText, Templates) {
    const std::vector<std::string> two{"A", "B"};
    struct Case {
        const char* text;
        std::size_t args;
        const char* want;
    };
    // A field without an argument left disappears, a lone percent sign stays, and an unknown field
    // such as %x is copied without using up an argument.
    const Case cases[] = {
        {"%d % %d", 2, "A % B"},       {"%s and %d", 2, "A and B"},
        {"%d %d %d", 2, "A B "},       {"%d", 0, ""},
        {"100%", 2, "100%"},           {"%x%d", 1, "%xA"},
        {"no fields", 2, "no fields"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ib::fill_text(c.text, std::span(two).first(c.args)), c.want) << c.text;
}

TEST(TimeText, PartsAndColours) {
    // The last part is the whole clock value modulo 60: 1234 is 20 * 60 + 34, which gives 34, and
    // 59999 further down gives 59.
    const auto t = ib::time_text(65, 1234.5f);
    EXPECT_EQ(t.text, " 01 : 05: 34");
    EXPECT_EQ(t.colour, RED);
    const auto quarter = ib::time_text(900, 1234.5f);
    EXPECT_EQ(quarter.text, " 15 : 00");
    EXPECT_EQ(quarter.colour, ORANGE);
    // The colour turns on whole minutes: 299 seconds are 4 and red, 300 seconds are 5 and orange.
    EXPECT_EQ(ib::time_text(299, 0).colour, RED);  // 4 minutes
    EXPECT_EQ(ib::time_text(300, 59999).text, " 05 : 00: 59");
    EXPECT_EQ(ib::time_text(300, 0).colour, ORANGE);
    // Converting NaN to an integer is undefined in C++, so this input must be caught before the
    // conversion; it reads as 00.
    EXPECT_EQ(ib::time_text(10, std::nanf("")).text, " 00 : 10: 00");
}

TEST(ProgressBars, CounterLabelAndClock) {
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    // The fields are the seconds left, the goal, the count and the phase.
    ib::castle_run::render_bar({65, 20, 7, 1}, w, f, TEXTS, 1234.5f);
    EXPECT_EQ(texts_of(w), (std::vector<std::string>{"7 of 20", "label", " 01 : 05: 34"}));
    const auto* counter = w.find("7 of 20");
    EXPECT_FLOAT_EQ(counter->y, 345);
    EXPECT_EQ(counter->colour, ORANGE);
    // 7 characters at size 12 are 42 wide: centred on 570.
    EXPECT_FLOAT_EQ(counter->x, 549);
    EXPECT_FLOAT_EQ(w.find("label")->y, 357);
    const auto* clock = w.find(" 01 : 05: 34");
    EXPECT_FLOAT_EQ(clock->y, 367);
    EXPECT_FLOAT_EQ(clock->size, 24);
    EXPECT_EQ(clock->colour, RED);

    // No goal: only the label and the clock, one line higher.
    testkit::FakeText w2;
    auto g = frame_of(640, 480);
    // Without a goal the count of 7 is ignored, and the label takes the counter's place at 345.
    ib::castle_run::render_bar({900, EventRun::NO_GOAL, 7, 2}, w2, g, TEXTS, 0);
    EXPECT_EQ(texts_of(w2), (std::vector<std::string>{"label", " 15 : 00"}));
    EXPECT_FLOAT_EQ(w2.find("label")->y, 345);
    EXPECT_FLOAT_EQ(w2.find(" 15 : 00")->y, 355);

    // Phase 5 has its own counter; other phases and an ended run draw nothing.
    testkit::FakeText w3;
    ib::castle_run::render_bar({5, 3, 1, 5}, w3, g, TEXTS, 0);
    EXPECT_EQ(w3.drawn.front().text, "phase five 1/3");
    testkit::FakeText w4;
    // Three calls share one recorder, so a single check for emptiness covers a phase without a
    // bar, a run with no seconds left and the chaos bar in a phase that is not its own.
    ib::castle_run::render_bar({5, 3, 1, 3}, w4, g, TEXTS, 0);
    ib::castle_run::render_bar({0, 3, 1, 1}, w4, g, TEXTS, 0);
    EXPECT_EQ(ib::castle_run::render_chaos_bar({5, 3, 45, 1}, w4, g, TEXTS, 0), std::nullopt);
    EXPECT_TRUE(w4.drawn.empty());
}

TEST(ProgressBars, ChaosStages) {
    struct Case {
        std::int32_t count;
        std::optional<std::uint8_t> stage;
    };
    // A stage covers six counts: 41 to 46, 31 to 36 and 21 to 26. Both ends of each range are
    // tested, and 47, 40, 30 and 20 lie outside.
    const Case cases[] = {
        {47, std::nullopt}, {46, 0}, {41, 0}, {40, std::nullopt}, {36, 1}, {31, 1},
        {30, std::nullopt}, {26, 2}, {21, 2}, {20, std::nullopt}};
    for (const auto& c : cases) {
        testkit::FakeText w;
        auto f = frame_of(640, 480);
        EXPECT_EQ(ib::castle_run::render_chaos_bar({100, 50, c.count, 7}, w, f, TEXTS, 0), c.stage)
            << c.count;
        // The counter is drawn whether or not the count falls in a stage.
        EXPECT_EQ(w.drawn.front().text, "crag " + std::to_string(c.count) + "/50");
    }
}

TEST(Countdown, TextsByKindAndSwitchingOff) {
    struct Case {
        std::int32_t kind;
        float clock;
        const char* want;
    };
    // The number is 30 less the whole seconds passed, cut toward zero: 1500 ms count as 1 and
    // leave 29, and 29999 ms count as 29 and leave 1. A clock 500 ms before the start counts as 0,
    // so it shows 30 and never 31.
    const Case cases[] = {{1, 0, "one 30"},
                          {4, 1500, "Spire opens in 29"},
                          {12, 29999, "Court twelve 1"},
                          {15, -500, "fifteen 30"}};
    for (const auto& c : cases) {
        testkit::FakeText w;
        auto f = frame_of(640, 480);
        Countdown cd{1, c.kind, 0.0f};
        ib::castle_run::render_countdown(cd, w, f, TEXTS, c.clock);
        ASSERT_EQ(w.drawn.size(), 1u) << c.kind;
        EXPECT_EQ(w.drawn[0].text, c.want);
        EXPECT_FLOAT_EQ(w.drawn[0].x, 10);
        EXPECT_FLOAT_EQ(w.drawn[0].y, 372);
        EXPECT_EQ(w.drawn[0].colour, rgb(128, 128, 255));
        EXPECT_EQ(cd.active, 1);
    }
    // 30.5 s after its start it switches itself off and draws nothing.
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    // The start is 1000 here, so the test also shows that time is measured from the start and not
    // from zero.
    Countdown cd{1, 12, 1000.0f};
    ib::castle_run::render_countdown(cd, w, f, TEXTS, 31500.0f);
    EXPECT_EQ(cd.active, 0);
    EXPECT_TRUE(w.drawn.empty());
    // Kind 17 has no text, so nothing is drawn even though the countdown is active.
    Countdown bad{1, 17, 0.0f};
    ib::castle_run::render_countdown(bad, w, f, TEXTS, 0);
    EXPECT_TRUE(w.drawn.empty());
}

TEST(Results, VesperSpireAndRivenCrag) {
    const ib::castle_run::CastleResult won{300, 1000, 5000, true};
    const auto lines = won.lines(TEXTS);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (ib::ResultLine{"t857", {}, LIGHT_GREEN, 70, false}));
    EXPECT_EQ(lines[1].text, "t858");
    EXPECT_EQ(lines[2], (ib::ResultLine{"exp 1000", {}, rgb(210, 255, 210), 106, true}));
    EXPECT_EQ(lines[3], (ib::ResultLine{"gold 5000", {}, rgb(255, 210, 210), 130, true}));
    EXPECT_EQ(lines[4], (ib::ResultLine{"score 300", {}, rgb(210, 210, 255), 154, true}));
    // A lost run has no gold line.
    const auto lost = ib::castle_run::CastleResult{300, 1000, 5000, false}.lines(TEXTS);
    ASSERT_EQ(lost.size(), 4u);
    EXPECT_EQ(lost[0].text, "t859");
    EXPECT_EQ(lost[1].text, "t860");
    // The score moves up from 154 to 130, the place the gold line had, so no gap is left.
    EXPECT_EQ(lost[3], (ib::ResultLine{"score 300", {}, rgb(210, 210, 255), 130, true}));

    const auto crag_won = ib::castle_run::ChaosResult{12, 800, 3, true}.lines(TEXTS);
    ASSERT_EQ(crag_won.size(), 5u);
    EXPECT_EQ(crag_won[0], (ib::ResultLine{"t1151", {}, LIGHT_GREEN, 80, false}));
    // One line can join two texts, here 1152 and 858; a lost run pairs 1152 with 860 instead.
    EXPECT_EQ(crag_won[1], (ib::ResultLine{"t1152 t858", {}, LIGHT_GREEN, 96, false}));
    EXPECT_EQ(crag_won[2], (ib::ResultLine{"t1162", {}, rgb(210, 255, 210), 126, true}));
    EXPECT_EQ(crag_won[4].y, 166);
    const auto crag_lost = ib::castle_run::ChaosResult{12, 800, 3, false}.lines(TEXTS);
    EXPECT_EQ(crag_lost[0].text, "t1152 t860");
    EXPECT_EQ(crag_lost[1].text, "t1153");
}

TEST(Results, GloamCourtScoreTable) {
    using vorn_client::proto::msg::ScoreEntry;
    ib::square_run::SquareResult r;
    EXPECT_EQ(r.lines(TEXTS, "Hero").size(), 6u);  // only the titles and the column heads
    // The first row is the hero's own and the ranking starts with the second, which is why First
    // gets rank 1.
    r.rows = {{"Hero", 12, 340, 7}, {"First", 99, 1000, 20}, {"Second", 50, 500, 10}};
    r.own_rank = 5;
    const auto lines = r.lines(TEXTS, "Hero");
    // Six heading lines, two ranked rows of five cells, one title and the hero's five cells make
    // 22.
    ASSERT_EQ(lines.size(), 6u + 10u + 1u + 5u);
    EXPECT_EQ(lines[1], (ib::ResultLine{"hero Hero", 229.0f, LIGHT_GREEN, 86, false}));
    EXPECT_EQ(lines[5], (ib::ResultLine{"t2053", 383.0f, {0.5f, 0.5f, 1.0f, 1.0f}, 110, false}));
    // Ranking rows 1 and 2 of the result at display lines 0 and 1.
    EXPECT_EQ(lines[6], (ib::ResultLine{" 1", 219.0f, {1, 1, 1, 1}, 126, false}));
    EXPECT_EQ(lines[7].text, "First");
    // Numbers are padded with spaces to a fixed width, 10 here and 6 in the next column, so the
    // digits line up on the right.
    EXPECT_EQ(lines[8], (ib::ResultLine{"        99", 287.0f, rgb(210, 210, 255), 126, false}));
    EXPECT_EQ(lines[9].text, "  1000");
    EXPECT_EQ(lines[11], (ib::ResultLine{" 2", 219.0f, {1, 1, 1, 1}, 142, false}));
    // The hero's own row comes last, under text 685.
    EXPECT_EQ(lines[16], (ib::ResultLine{"you", 219.0f, rgb(230, 189, 0), 286, false}));
    // The rank comes from own_rank, not from the row's place in the list.
    EXPECT_EQ(lines[17], (ib::ResultLine{" 5", 219.0f, rgb(230, 230, 0), 302, false}));
    EXPECT_EQ(lines[18].text, "Hero");
    EXPECT_EQ(lines[19].colour, rgb(189, 189, 0));
    EXPECT_EQ(lines[20].colour, rgb(189, 230, 0));
    EXPECT_EQ(lines[21], (ib::ResultLine{"     7", 383.0f, rgb(230, 189, 0), 302, false}));

    r.rows.resize(1);
    const auto alone = r.lines(TEXTS, "Hero");
    ASSERT_EQ(alone.size(), 6u + 1u + 5u);
    // With no ranked rows the hero's title moves up to index 6. Its green is 230 here and 189 in
    // the longer table, so the colour depends on how many rows come before it.
    EXPECT_EQ(alone[6].colour, rgb(230, 230, 0));
}
