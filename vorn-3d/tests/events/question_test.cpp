// The question box, the line breaker and entry lines, digit keys, quick-slot counts and the
// skill table the interface reads.

#include "events.hpp"

#include "tables/skills.hpp"
#include "ui/interface/question.hpp"

#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

using namespace events_test;
namespace ib = vorn_3d::ui::interface;
using ib::Question;

namespace {

Question question(std::vector<std::string> lines, bool two) {
    Question q;
    q.lines = std::move(lines);
    q.two_buttons = two;
    return q;
}

// With both flags set, the button went down and up within one frame and is not held at its end.
// With neither set, left_held is false too.
input::FrameInput mouse(bool down, bool up) {
    input::FrameInput in;
    in.left_pressed = down;
    in.left_released = up;
    in.left_held = down && !up;
    return in;
}

// Button 0 covers x 260 to 310 and button 1 covers 330 to 380, both from y 159 to 177, so these
// points lie well inside.
constexpr glm::vec2 ON_0{270, 165};
constexpr glm::vec2 ON_1{340, 165};

}  // namespace

TEST(Question, Layout) {
    auto q = question({"one", "", "three"}, true);
    EXPECT_EQ(q.top(12), 85);
    // Two buttons of 50 with a gap of 20 span 260 to 380, which centres them on x 320.
    EXPECT_EQ(q.buttons(12),
              (std::vector<ib::QuestionButton>{{0, 260, 159, 50, 18}, {1, 330, 159, 50, 18}}));
    q.two_buttons = false;
    // The single button is centred on 320 as well, from 295 to 345. It has index 0 here, although
    // update answers OK for it and not 0.
    EXPECT_EQ(q.buttons(12), (std::vector<ib::QuestionButton>{{0, 295, 159, 50, 18}}));
    EXPECT_EQ(question(std::vector<std::string>(12, "line"), false).top(15), 40);
    // No lines at all still give a box with a valid top, 99.
    EXPECT_EQ(question({}, false).top(12), 130 - 31);
}

TEST(Question, PressesAndAnswers) {
    testkit::RecordingSound sound;
    // Down on one button, up on the other: no answer, and neither stays pressed.
    auto q = question({"a", "b", "c"}, true);
    EXPECT_EQ(q.update(mouse(true, false), sound, ON_0, 12), Question::NOTHING);
    // The press is remembered by button index until the release, which decides whether it counts.
    EXPECT_EQ(q.pressed, 0);
    EXPECT_EQ(q.update(mouse(false, true), sound, ON_1, 12), Question::NOTHING);
    // A release clears the memory even when it lands on another button; otherwise a later release
    // could answer an old press.
    EXPECT_EQ(q.pressed, Question::NONE);
    EXPECT_TRUE(sound.played.empty());

    // Down and, a frame later, up on button 1 answers 1 with a click.
    EXPECT_EQ(q.update(mouse(true, false), sound, ON_1, 12), Question::NOTHING);
    // This frame reports the mouse button as not held, so the press survives through the
    // remembered index while the pointer stays on the button.
    EXPECT_EQ(q.update(mouse(false, false), sound, ON_1, 12), Question::NOTHING);
    EXPECT_EQ(q.update(mouse(false, true), sound, ON_1, 12), 1);
    EXPECT_EQ(clicks(sound), 1u);
    EXPECT_EQ(q.pressed, Question::NONE);

    // Down and up in one frame answers at once; the single button answers 2.
    EXPECT_EQ(q.update(mouse(true, true), sound, ON_0, 12), 0);
    auto ok = question({"a", "b", "c"}, false);
    EXPECT_EQ(ok.update(mouse(true, true), sound, {300, 165}, 12), Question::OK);
    // One click came from the slow answer and two from the quick ones; unanswered presses made no
    // sound.
    EXPECT_EQ(clicks(sound), 3u);

    // Leaving a held button loses its press; the edge of a button is outside it.
    EXPECT_EQ(q.update(mouse(true, false), sound, ON_0, 12), Question::NOTHING);
    // x 310 is the first point past button 0, whose right edge is 260 + 50.
    EXPECT_EQ(q.update(mouse(false, false), sound, {310, 165}, 12), Question::NOTHING);
    EXPECT_EQ(q.pressed, Question::NONE);
    // y 177 is 159 + 18, so the lower edge is open as well.
    EXPECT_EQ(q.update(mouse(true, false), sound, {270, 177}, 12), Question::NOTHING);
    EXPECT_EQ(q.pressed, Question::NONE);

    // Escape answers 3 even over a pressed button.
    EXPECT_EQ(q.update(mouse(true, false), sound, ON_0, 12), Question::NOTHING);
    // This frame also releases the mouse over button 0, which alone would answer 0. Escape must
    // win, and the click count below stays at 3 because it makes no sound.
    auto esc = mouse(false, true);
    esc.keys.push_back(input::Key::named(Kind::Escape));
    EXPECT_EQ(q.update(esc, sound, ON_0, 12), Question::ESCAPE);
    EXPECT_EQ(clicks(sound), 3u);
}

TEST(Question, RenderBoxLinesAndButtons) {
    testkit::FakeText w;
    const auto texts = table({{1037, "Yes"}, {1038, "No"}});
    ib::BoxPics pics{pic(11), pic(12), pic(13)};
    auto q = question({"first", "", "third"}, true);
    // The pressed state is set by hand, so the drawing can be checked without any input; the mouse
    // is kept away at the corner.
    q.pressed = 1;
    auto f = frame_of(640, 480);
    q.render(f, w, texts, pics, {0, 0});
    // Body height trunc(14 × 2 + 53) = 81: two whole tiles and one of 1.
    const auto body = quads_of(f, 11);
    ASSERT_EQ(body.size(), 3u);
    // The body starts at 90, below the box top at 85 and the upper edge of 5. Tiles of 40, 40 and
    // 1 make up the 81.
    EXPECT_EQ(body[0].first, glm::vec4(214, 90, 213, 40));
    EXPECT_EQ(body[2].first, glm::vec4(214, 170, 213, 1));
    const auto edges = quads_of(f, 12);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].first, glm::vec4(214, 85, 213, 5));
    // The lower edge follows the body directly at 90 + 81 = 171.
    EXPECT_EQ(edges[1].first, glm::vec4(214, 171, 213, 5));
    // "first" is 30 wide: left at 320 − 15; the empty line still takes its row.
    EXPECT_FLOAT_EQ(w.find("first")->x, 305);
    EXPECT_FLOAT_EQ(w.find("first")->y, 105);
    // Lines are 15 apart, so the empty one holds y 120 and the third lands at 135.
    EXPECT_FLOAT_EQ(w.find("third")->y, 135);
    ASSERT_NE(w.find("Yes"), nullptr);
    ASSERT_NE(w.find("No"), nullptr);
    // Button 1 is drawn pressed: inset by one.
    const auto buttons = quads_of(f, 13);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].first, glm::vec4(260, 159, 50, 18));
    // Left and top move in by one and the size shrinks by one, so the right and bottom edges stay
    // at 380 and 177.
    EXPECT_EQ(buttons[1].first, glm::vec4(331, 160, 49, 17));

    // The single button's label is text 228; an absent body still moves the lower edge.
    testkit::FakeText w2;
    auto g = frame_of(640, 480);
    question({"x"}, false).render(g, w2, table({{228, "OK"}}), {{}, pic(12), {}}, {0, 0});
    ASSERT_NE(w2.find("OK"), nullptr);
    // The sum is the box top, the upper edge and the body height, which counts even though no body
    // picture is drawn.
    EXPECT_EQ(quads_of(g, 12)[1].first.y, 92 + 5 + 67);
}

TEST(Question, FromTexts) {
    const auto texts = table({{1363, "first"}, {1364, "second"}}, 1365);
    // Both ends are included, so 1363 to 1366 gives four lines; the last two lie past the table
    // and come back empty.
    EXPECT_EQ(Question::from_texts(1363, 1366, texts),
              (std::vector<std::string>{"first", "second", "", ""}));
    EXPECT_TRUE(Question::from_texts(5, 4, texts).empty());
    // A range ending at the largest index must yield one line and stop; a counter stepping past it
    // would wrap to 0 and run on.
    EXPECT_EQ(Question::from_texts(SIZE_MAX, SIZE_MAX, texts), std::vector<std::string>{""});
}

TEST(EntryLines, BreakLinesAndPlaces) {
    struct Case {
        std::string text;
        std::size_t lines, units;
        std::vector<std::string> want;
    };
    // The wide character counts as two units: after "ab" it would make 4 of 3, so it moves down
    // and fills a line with "c". Text beyond the allowed number of lines is dropped, as with the
    // 20 letters cut to 10.
    const Case cases[] = {
        {"abcdef", 7, 3, {"abc", "def"}},
        {"ab青c", 7, 3, {"ab", "青c"}},
        {"青青", 7, 1, {"青", "青"}},  // a character wider than a line still takes one
        {std::string(20, 'x'), 2, 5, {"xxxxx", "xxxxx"}},
        {"", 7, 50, {}},
        {"abc", 0, 50, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ib::break_lines(c.text, c.lines, c.units), c.want) << c.text;

    const std::vector<std::string> paragraphs{std::string(60, 'a'), "short", std::string(400, 'b')};
    const auto lines = ib::entry_lines(paragraphs);
    // 60 letters break into 50 and 10, "short" takes one line, and 400 would need 8 lines of 50
    // but a paragraph stops at 7.
    ASSERT_EQ(lines.size(), 2u + 1u + 7u);
    EXPECT_EQ(lines[0], (ib::EntryLine{std::string(50, 'a'), {1, 0.7f, 0, 1}, 320, 115}));
    EXPECT_EQ(lines[1].text, std::string(10, 'a'));
    EXPECT_EQ(lines[2].text, "short");
    EXPECT_EQ(lines[2].y, 115 + 36);
    // Lines step by 18 across paragraphs without an extra gap, so the tenth is at 115 + 162 = 277.
    EXPECT_EQ(lines[9].y, 115 + 18 * 9);
}

TEST(DigitKeys, OnlyDigitsInOrder) {
    const std::vector<input::Key> keys{input::Key::named(Kind::Enter), input::Key::digit(3),
                                       input::Key::named(Kind::Tab), input::Key::digit(0)};
    // Other keys are dropped and the digits keep the order in which they arrived; they are not
    // sorted.
    EXPECT_EQ(ib::digit_keys(keys), (std::vector<std::uint8_t>{3, 0}));
    EXPECT_TRUE(ib::digit_keys({}).empty());
}

TEST(QuickCounts, DurabilitiesAddedPerSlot) {
    std::vector<std::pair<std::uint16_t, std::uint8_t>> asked;
    const ib::MatchItems matching = [&](std::uint16_t code, std::uint8_t level) {
        asked.emplace_back(code, level);
        // 20 + 255 = 275 does not fit in a byte, so the sum must be kept wider than the
        // durabilities it adds.
        if (code == 7168)
            return std::vector<vorn_client::items::Item>{item(14, 3, 0, 20), item(14, 0, 0, 255)};
        if (code == 7172)
            return std::vector<vorn_client::items::Item>{};
        return std::vector<vorn_client::items::Item>{item(14, 8, 0, 1)};
    };
    EXPECT_EQ(ib::quick_counts(ib::FIRST_QUICK_SLOTS, matching),
              (std::array<std::uint32_t, 3>{275, 0, 1}));
    // The lookup runs once for each of the three slots, in slot order, with level 0.
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                         {7168, 0}, {7172, 0}, {7176, 0}}));
}

TEST(SkillTable, WholeDescrambledRecords) {
    const auto key = testkit::test_table_key();
    // Two records with one marked byte, in the second: reading it back at record 1, offset 49
    // checks both the record step and the descrambling.
    std::vector<testkit::Record> recs(2, testkit::Record(skills::SkillTable::record_length));
    recs[1].u8(49, 2);
    auto file = testkit::table_file(recs, key);
    file.insert(file.end(), 59, 0x77);  // a trailing piece is not a record
    testkit::TempDir dir;
    testkit::write_file(dir / "Local" / "skill.bmd", file);
    const auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    const auto table = skills::SkillTable::load(*data, key);
    EXPECT_EQ(table.byte(1, 49), 2);
    EXPECT_EQ(table.byte(0, 49), 0);
    // Record 2 would start in the trailing piece, which is not kept, so reading it yields 0
    // instead of running past the end.
    EXPECT_EQ(table.byte(2, 0), 0);
    // Two records of 60 bytes; the 59 extra ones are gone.
    EXPECT_EQ(table.bytes().size(), 120u);
    testkit::TempDir empty;
    const auto none = data::DataDir::open(empty.path());
    ASSERT_TRUE(none);
    // A missing file gives an empty table, unlike the move list, which falls back to built-in
    // rows.
    EXPECT_TRUE(skills::SkillTable::load(*none, key).bytes().empty());
}
