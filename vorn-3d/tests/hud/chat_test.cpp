// The chat line driven by scripted input, the whisper rules and the chat log's wrapping.

#include "hud.hpp"

#include "ui/interface/chat.hpp"

using namespace hud_test;
namespace chat = vorn_3d::ui::interface::chat;
using chat::ChatLine;
using chat::Request;

namespace {

// Opens the line, types `message`, Tab, `name`, then presses `last`.
Request send(ChatLine& line, testkit::RecordingSound& s, const std::string& message,
             const std::string& name, std::initializer_list<Kind> last = {Kind::Enter}) {
    // The first Enter only opens the line, so `send` needs one that is still closed; on an open
    // line this key would already send or close.
    line.update(keys({Kind::Enter}), s);
    line.update(typed(message), s);
    if (!name.empty()) {
        line.update(keys({Kind::Tab}), s);
        line.update(typed(name), s);
        // The second Tab moves the focus back to the message box, so `last` is pressed there
        // whether or not a name was typed. Enter behaves differently in an empty name box.
        line.update(keys({Kind::Tab}), s);
    }
    return line.update(keys(last), s);
}

}  // namespace

TEST(ChatLine, StartsClosedInWhisperMode) {
    const ChatLine line;
    EXPECT_FALSE(line.open);
    EXPECT_TRUE(line.whisper_mode);
    EXPECT_FALSE(line.block_whispers);
    EXPECT_EQ(line.focus, 0);
    EXPECT_EQ(line.history_index, 0u);
    EXPECT_EQ(line.ring_index, 0u);
}

TEST(ChatLine, EnterScripts) {
    testkit::RecordingSound s;
    struct Case {
        std::string message, name;
        bool whisper_mode;
        Request want;
        std::string left;  // the message box afterwards
    };
    // With whisper mode on and a name given, the name loses its outer spaces ("Bo") but the
    // message keeps them (" hi "). With the mode off the name is ignored, and a leading slash wins
    // over a name. A message of spaces alone sends nothing, yet the line still closes and the box
    // is emptied.
    const Case cases[] = {
        {"hello", "", true, {Request::Kind::Say, "", "hello"}, ""},
        {" hi ", " Bo ", true, {Request::Kind::Whisper, "Bo", " hi "}, ""},
        {" hi ", "Bo", false, {Request::Kind::Say, "", " hi "}, ""},
        {"/party x", "Bo", true, {Request::Kind::Slash, "", "/party x"}, ""},
        {"   ", "", true, {}, ""},
    };
    for (const auto& c : cases) {
        ChatLine line;
        line.whisper_mode = c.whisper_mode;
        EXPECT_EQ(send(line, s, c.message, c.name), c.want) << c.message;
        EXPECT_FALSE(line.open);
        EXPECT_EQ(line.text, c.left);
    }
}

TEST(ChatLine, EnterOnAnEmptyNameBoxSendsNothingAndKeepsTheMessage) {
    testkit::RecordingSound s;
    ChatLine line;
    line.update(keys({Kind::Enter}), s);
    line.update(typed("kept"), s);
    line.update(keys({Kind::Tab}), s);
    EXPECT_EQ(line.update(keys({Kind::Enter}), s), Request{});
    EXPECT_FALSE(line.open);
    EXPECT_EQ(line.text, "kept");
    EXPECT_EQ(clicks(s), 1u);  // the Tab
    // Escape closes too and keeps both boxes; keys after the close are not handled.
    line.update(keys({Kind::Enter}), s);
    // The line was closed from the name box, so this shows that opening puts the focus back on the
    // message box.
    EXPECT_EQ(line.focus, 0);
    line.update(keys({Kind::Escape, Kind::Backspace}), s);
    EXPECT_EQ(line.text, "kept");
    // Typing while closed is ignored.
    line.update(typed("zz"), s);
    EXPECT_EQ(line.text, "kept");
}

TEST(ChatLine, ColumnLimitsAndControls) {
    testkit::RecordingSound s;
    ChatLine line;
    line.update(keys({Kind::Enter}), s);
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "\xed\x95\x9c";  // a two-column character
    // The limit counts columns, not bytes. A character that does not fit is skipped without ending
    // the input, which is why "a" is still taken after the 30th wide one was refused.
    line.update(typed(wide + "ab"), s);
    // 29 wide characters (58 columns) then "a": 59; the 30th wide one and "b" do not fit.
    std::string want;
    for (int i = 0; i < 29; ++i)
        want += "\xed\x95\x9c";
    EXPECT_EQ(line.text, want + "a");
    // Backspace removes a whole character: the first takes "a" (88 bytes to 87), the second all
    // three bytes of a wide one (87 to 84).
    line.update(keys({Kind::Backspace, Kind::Backspace}), s);
    EXPECT_EQ(line.text, want.substr(0, want.size() - 3));

    line.update(keys({Kind::Tab}), s);
    // The literal is split because a hex escape takes in every hex digit after it, so "\x85" would
    // swallow the "0123456789". Ten columns fit the name box, so "x" is dropped.
    line.update(typed("\x01\x7f\xc2\x85" "0123456789x"), s);  // controls and C1 are dropped
    EXPECT_EQ(line.name, "0123456789");
    line.name.clear();
    line.update(typed(wide), s);  // five two-column characters fill the name box
    EXPECT_EQ(line.name, want.substr(0, 15));
}

TEST(ChatMarks, KindsOfHeardLines) {
    using M = std::optional<std::pair<std::string_view, chat::Kind>>;
    EXPECT_EQ(chat::marked("~hi"), (M{{"hi", 4}}));
    // The double mark has to be tried before the single one, or "@@hi" would come out as "@hi" of
    // kind 5.
    EXPECT_EQ(chat::marked("@@hi"), (M{{"hi", 6}}));
    EXPECT_EQ(chat::marked("@hi"), (M{{"hi", 5}}));
    // A "#" line gives no value at all, unlike the empty line below, which gives an empty text of
    // kind 3.
    EXPECT_EQ(chat::marked("#hi"), M{});
    EXPECT_EQ(chat::marked(""), (M{{"", 3}}));
    EXPECT_EQ(chat::marked("a~b"), (M{{"a~b", 3}}));
}

// The line is never opened here, so the history keys and F3 have to work while it is closed. Down
// stores the current name in the slot it leaves, then moves on.
TEST(ChatLine, HistoryStepsAndTheirEnds) {
    testkit::RecordingSound s;
    ChatLine line;
    line.name = "Ann";
    line.update(keys({Kind::Up}), s);  // at 0: nothing
    EXPECT_EQ(clicks(s), 0u);
    line.update(keys({Kind::Down}), s);
    EXPECT_EQ(line.history_index, 1u);
    EXPECT_EQ(line.history[0], "Ann");
    EXPECT_EQ(line.name, "");
    line.history_index = 4;
    line.update(keys({Kind::Down}), s);  // at 4: nothing
    EXPECT_EQ(line.history_index, 4u);
    EXPECT_EQ(clicks(s), 1u);
    line.recall(0, s);
    EXPECT_EQ(line.name, "Ann");
    // F3 toggles the whisper mode, not with Shift held.
    auto f3 = keys({Kind::F3});
    line.update(f3, s);
    EXPECT_FALSE(line.whisper_mode);
    f3.shift = true;
    line.update(f3, s);
    EXPECT_FALSE(line.whisper_mode);
}

TEST(Whispers, LevelRulesAndTheRing) {
    testkit::RecordingSound s;
    ChatLine line;
    // With 5 only a name already in the ring may be whispered, and its case must match; with 6
    // anyone may be.
    EXPECT_FALSE(line.may_whisper("Bo", 5));
    line.whispered_by("Bo", 9);
    EXPECT_TRUE(line.may_whisper("Bo", 5));
    EXPECT_FALSE(line.may_whisper("bo", 5));
    EXPECT_TRUE(line.may_whisper("Anyone", 6));
    // `ring_index` is the next slot to write. Bo took slot 0; a whisper with 10 is not stored, so
    // the index stays at 1. Later n0 to n8 fill slots 1 to 9 and n9 wraps round to slot 0, which
    // removes Bo.
    line.whispered_by("Cy", 10);
    EXPECT_EQ(line.ring_index, 1u);
    line.whispered_by("Bo", 1);  // already known
    EXPECT_EQ(line.ring_index, 1u);
    for (int i = 0; i < 10; ++i)
        line.whispered_by("n" + std::to_string(i), 1);
    EXPECT_EQ(line.whisperers[0], "n9");  // the eleventh overwrote the first
    EXPECT_FALSE(line.may_whisper("Bo", 5));

    // A closed line refuses the name and makes no sound; the single click counted below comes from
    // the second call.
    EXPECT_FALSE(line.whisper_to("Dee", s));
    line.open = true;
    EXPECT_TRUE(line.whisper_to("Dee", s));
    EXPECT_EQ(line.name, "Dee");
    EXPECT_EQ(line.history[0], "Dee");
    EXPECT_EQ(clicks(s), 1u);
}

TEST(ChatLog, WrapsOnce) {
    testkit::FakeText w;  // 6 units a narrow character at size 12
    chat::ChatLog log;
    log.push_wrapped("", "", 3, w, 12, 640, 180);
    EXPECT_TRUE(log.lines.empty());
    log.push_wrapped("Ann", "", 3, w, 12, 640, 180);
    // Short lines are decided by their columns, name included (3 + 16 = 19), before any measuring:
    // a width of 10 would hold just one character.
    log.push_wrapped("Ann", "sixteen columns.", 3, w, 12, 640, 10);  // 19 columns: whole
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].text, "sixteen columns.");

    log.lines.clear();
    const std::string thirty(30, 'x');
    // The text is cut once only. The remaining 20 characters measure 120, twice the width of 60,
    // and still stay on one line.
    log.push_wrapped("", thirty, 0, w, 12, 640, 60);  // 10 characters fit
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], (chat::Line{"", std::string(10, 'x'), 0}));
    EXPECT_EQ(log.lines[1], (chat::Line{"", std::string(20, 'x'), 0}));

    // At twice the width the same text measures half: 20 fit. At least one character always.
    log.lines.clear();
    // Measured widths are scaled by 640 / 1280, so a character counts as 3 units and 60 / 3 = 20
    // fit.
    log.push_wrapped("Bo", thirty, 1, w, 12, 1280, 60);
    EXPECT_EQ(log.lines[0].text.size(), 20u);
    EXPECT_EQ(log.lines[0].name, "Bo");
    log.lines.clear();
    log.push_wrapped("", "\xed\x95\x9c" + thirty, 1, w, 12, 640, 1);
    EXPECT_EQ(log.lines[0].text, "\xed\x95\x9c");
}

TEST(ChatLog, KeepsTheNewestLines) {
    chat::ChatLog log;
    for (std::size_t i = 0; i < chat::ChatLog::MAX_LINES + 5; ++i)
        log.push("", std::to_string(i), 3);
    EXPECT_EQ(log.lines.size(), chat::ChatLog::MAX_LINES);
    EXPECT_EQ(log.lines.front().text, "5");
}

TEST(ChatLine, RenderBoxesTextsCaretAndHistory) {
    testkit::FakeText w;
    ChatLine line;
    line.pics = {pic(301, false), pic(302, false), pic(303)};
    auto closed = frame_of(640, 480);
    line.render(w, closed, 0);
    EXPECT_TRUE(closed.cmds.empty());

    line.open = true;
    line.text = "abc";
    line.history = {"", "", "Old", "", ""};
    line.history_index = 1;
    auto f = frame_of(1280, 960);
    line.render(w, f, 999);  // 999 / 500 = 1 is odd: no caret
    EXPECT_EQ(quads_of(f, 301), std::vector<glm::vec4>{glm::vec4(186, 415, 134, 29)});
    EXPECT_EQ(quads_of(f, 303), std::vector<glm::vec4>{glm::vec4(432, 420, 15, 16)});
    ASSERT_NE(w.find("Old"), nullptr);
    EXPECT_FLOAT_EQ(w.find("Old")->y, (422 + 15) * 2);
    // Both frames differ only in the time passed, so the caret must account for exactly one more
    // flat draw.
    const auto flat_boxes = draws(f, vorn_3d::ui::state::FLAT).size();
    auto g = frame_of(1280, 960);
    line.render(w, g, 1000);  // 2: caret drawn
    const auto caret = draws(g, vorn_3d::ui::state::FLAT);
    ASSERT_EQ(caret.size(), flat_boxes + 1);
    // The caret stands one unit after the text: three characters of 7.5 from x 382 give 404.5,
    // plus 1 is 405.5.
    bool found = false;
    for (const auto& d : caret)
        if (rect_of(g, d) == glm::vec4(382 + 3 * 7.5f + 1, 844, 1, 15))
            found = true;
    EXPECT_TRUE(found);
}
