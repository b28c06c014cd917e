// The chat log's ring and drawing, the balloon split and slots, the monster name box and the
// class description lines.

#include "windows.hpp"

#include "ui/char_make.hpp"
#include "ui/interface/chat.hpp"
#include "ui/interface/names.hpp"

using namespace windows_test;
namespace chat = vorn_3d::ui::interface::chat;
namespace names = vorn_3d::ui::names;

// Pushes the numbers 0 to 150, one more than the log holds. The size staying at 150 with "1" at
// the front shows that a push into a full log drops the oldest line, and that the newest is kept
// at the back.
TEST(ChatLog, KeepsOneHundredFiftyLines) {
    chat::ChatLog log;
    for (int i = 0; i < 151; ++i)
        log.push("n", std::to_string(i), 3);
    EXPECT_EQ(log.lines.size(), 150u);
    EXPECT_EQ(log.lines.front().text, "1");
    EXPECT_EQ(log.lines.back().text, "150");
}

TEST(ChatLog, DrawsTheNewestLowestWithKindColours) {
    chat::ChatLog log;
    log.push("Ann", "hi", 0);
    log.push("", "system", 1);
    log.push("Bob", "~marked", 4);
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    log.render(w, f);
    ASSERT_EQ(w.drawn.size(), 3u);
    // The drawing walks the log from its back: the newest line comes first at y 370 and each older
    // one sits 13 higher, at 357 and 344. The "~" of the text is drawn as it stands.
    EXPECT_EQ(w.drawn[0].text, "Bob: ~marked");
    EXPECT_EQ(w.drawn[0].y, 370.0f);
    EXPECT_EQ(w.drawn[1].text, "system");  // no ": " without a name
    EXPECT_EQ(w.drawn[1].y, 357.0f);
    EXPECT_EQ(w.drawn[2].text, "Ann: hi");
    EXPECT_EQ(w.drawn[2].y, 344.0f);
    EXPECT_EQ(w.drawn[2].x, 6.0f);
    EXPECT_TRUE(near(w.drawn[1].colour, {100 / 255.0f, 150 / 255.0f, 1, 1}));
    // Each line sits on a box of its kind's background.
    const auto boxes = draws(f, ui::state::FLAT);
    ASSERT_EQ(boxes.size(), 3u);
    // Boxes come in the same order as the texts, so boxes[2] belongs to Ann's line of kind 0 and
    // boxes[0] to Bob's line of kind 4.
    EXPECT_TRUE(near(f.vertices[boxes[2].first].color, {1, 200 / 255.0f, 50 / 255.0f, 150 / 255.0f}));
    EXPECT_TRUE(near(f.vertices[boxes[0].first].color, {0, 200 / 255.0f, 1, 150 / 255.0f}));
}

TEST(ChatLog, ShowsAtMostSixLines) {
    chat::ChatLog log;
    for (int i = 0; i < 10; ++i)
        log.push("", std::to_string(i), 3);
    testkit::FakeText w;
    auto f = frame_of(640, 480);
    log.render(w, f);
    // Ten lines are held but six are drawn, 9 down to 4. The last one lands at 370 − 5 · 13 = 305.
    ASSERT_EQ(w.drawn.size(), 6u);
    EXPECT_EQ(w.drawn[5].text, "4");
    EXPECT_EQ(w.drawn[5].y, 305.0f);
    EXPECT_TRUE(near(chat::colours(6).background, {200 / 255.0f, 200 / 255.0f, 0, 200 / 255.0f}));
    // Kind 9 gets the text colour of kind 3.
    EXPECT_EQ(chat::colours(9).text, chat::colours(3).text);
}

TEST(BalloonSplit, NearTheMiddleNeverAtTheLastCharacter) {
    using P = std::pair<std::string, std::string>;
    // With no space to cut at, ten columns are cut after the seventh, two past the half of five.
    EXPECT_EQ(names::split_line("abcdefghij"), (P{"abcdefg", "hij"}));
    // A line too short to be cut goes whole into the second part and leaves the first part empty,
    // so callers can't take an empty first part to mean an empty line.
    EXPECT_EQ(names::split_line("ab"), (P{"", "ab"}));
    EXPECT_EQ(names::split_line("a"), (P{"", "a"}));
    EXPECT_EQ(names::split_line(""), (P{"", ""}));
    // A space once the columns reach half minus 2 starts the second part.
    EXPECT_EQ(names::split_line("abcd efghij"), (P{"abcd", " efghij"}));
}

TEST(Balloons, ASpeakerKeepsItsSlotAndAFullSetDropsNewcomers) {
    std::vector<names::Balloon> slots(names::BALLOON_SLOTS);
    const names::Speech hello{"hello", false};
    auto* a = names::set_balloon(slots, 1, 7, "Ann", 2, std::nullopt, false, hello);
    ASSERT_EQ(a, &slots[0]);
    EXPECT_EQ(a->line1, "hello");
    // The speech time grows with the text: five letters give 10 on top of the fixed 160.
    EXPECT_EQ(a->timer1, 5 * 2 + 160);
    // A balloon set with speech doesn't start the name's time. Without speech the name gets 10
    // when the flag is set, or 100 when it is clear, as the calls below show.
    EXPECT_EQ(a->name_timer, 0);
    // Same kind and id: the same slot, renamed, with the new flag and extra text.
    auto* again = names::set_balloon(slots, 1, 7, "Ann2", 4, std::string("[G]"), true, std::nullopt);
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->name, "Ann2");
    EXPECT_EQ(a->colour, 4);
    EXPECT_EQ(a->prefix, std::optional<std::string>("[G]"));
    EXPECT_EQ(a->name_timer, 10);
    // Another id of the same kind takes a new slot; kind 2 matches any kind-2 slot.
    auto* b = names::set_balloon(slots, 1, 8, "Bob", 0, std::nullopt, false, std::nullopt);
    EXPECT_EQ(b, &slots[1]);
    EXPECT_EQ(b->name_timer, 100);
    auto* hero = names::set_balloon(slots, 2, 1, "Me", 0, std::nullopt, false, std::nullopt);
    // Id 99 still lands in the slot made for id 1, because for kind 2 the id isn't compared.
    EXPECT_EQ(names::set_balloon(slots, 2, 99, "Me", 0, std::nullopt, false, hello), hero);
    EXPECT_EQ(hero->line1, "hello");

    // Three slots are taken by now, so these 97 ids bring the count to 100 and fill the set. Id
    // 100 goes into slot 3, which puts id 150 into slot 53.
    for (std::uint16_t id = 100; id < 197; ++id)
        ASSERT_NE(names::set_balloon(slots, 0, id, "m", 0, std::nullopt, false, std::nullopt),
                  nullptr);
    // A full set returns null for an unknown actor, so the result needs a check before use. A
    // known actor is still found, as the next call shows.
    EXPECT_EQ(names::set_balloon(slots, 0, 500, "late", 0, std::nullopt, false, hello), nullptr);
    EXPECT_EQ(names::set_balloon(slots, 0, 150, "m", 0, std::nullopt, false, std::nullopt),
              &slots[53]);
    // A slot whose times ran out is free again.
    slots[10].name_timer = 0;
    // Both the name's time and the speech time are zero here before the slot is taken over by id
    // 501.
    slots[10].timer1 = 0;
    EXPECT_EQ(names::set_balloon(slots, 0, 501, "x", 0, std::nullopt, false, std::nullopt),
              &slots[10]);
    EXPECT_EQ(slots[10].actor.id, 501);
}

TEST(MonsterName, BoxAtTheTopCentre) {
    testkit::FakeText w;
    auto f = frame_of(1280, 960);
    const float width = names::draw_monster_name(w, f, "Goblin");
    EXPECT_EQ(width, 45.0f);  // six letters at 15 points
    ASSERT_EQ(w.drawn.size(), 1u);
    // trunc(45 · 640 / 1280) = 22; (320 − 11) · 2 = 618; y 10 · 2 = 20.
    EXPECT_EQ(w.drawn[0].x, 618.0f);
    EXPECT_EQ(w.drawn[0].y, 20.0f);
    EXPECT_EQ(w.drawn[0].colour, (glm::vec4{1, 230 / 255.0f, 200 / 255.0f, 1}));
    const auto box = draws(f, ui::state::FLAT);
    ASSERT_EQ(box.size(), 1u);
    // The position is a layout point scaled by two, from (309, 10) to (618, 20), while the box
    // keeps its 45 by 15 size in frame pixels.
    EXPECT_EQ(rect_of(f, box[0]), (glm::vec4{618, 20, 45, 15}));
    auto none = frame_of(0, 0);
    // A frame without area gives width 0 and no vertices. The layout conversion divides by the
    // frame's width, so this case has to end early.
    EXPECT_EQ(names::draw_monster_name(w, none, "x"), 0.0f);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(ClassLines, KeepMostLinesAndStartOneForEveryCharacterThatDoesNotFit) {
    namespace cm = vorn_3d::ui::char_make;
    using L = std::vector<std::string>;
    // Three lines at most, with a limit of 5 that a line stays below: four letters fit and the
    // fifth starts a new line. The "dddd" would need a fourth line and is dropped.
    EXPECT_EQ(cm::split_lines("aaaabbbbccccdddd", 3, 5), (L{"aaaa", "bbbb", "cccc"}));
    EXPECT_EQ(cm::split_lines("", 3, 5), (L{""}));
    // The character is two columns wide and doesn't fit under a limit of 2. It leaves an empty
    // first line behind and is put on the second without being tried again, so one wide character
    // can't loop for ever.
    EXPECT_EQ(cm::split_lines("中", 3, 2), (L{"", "中"}));
}
