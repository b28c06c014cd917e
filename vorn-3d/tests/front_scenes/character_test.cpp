// The character scene against the sample world: the list intake keeping figures, the clicks
// and keys, the delete and create flows with their messages, and the answers.

#include "scenes/front/character.hpp"
#include "fixture.hpp"

#include <testkit/fake_text.hpp>
#include <testkit/recording_sound.hpp>
#include <testkit/render.hpp>

#include <cmath>

using namespace vorn_3d;
using namespace vorn_3d::scenes::character;
using input::Key;
using vorn_client::proto::msg::CharEntry;

namespace {

// The gear is present but default, not absent, so a test can write a single byte of it through the
// optional.
CharEntry entry(std::string name, std::uint8_t slot, std::uint16_t level = 10,
                std::uint8_t class_ = 0x20) {
    CharEntry e;
    e.name = std::move(name);
    e.slot = slot;
    e.level = level;
    e.class_ = class_;
    e.wear = vorn_client::proto::msg::Wear{};
    return e;
}

// Texts with the numbers the scene's messages use.
texts::Texts message_texts() {
    // Entries that are not set below read as their own index, so an expected "text 1716" shows
    // which number the scene looked up.
    std::vector<std::string> t(1800);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = fmt::format("text {}", i);
    // These carry placeholders, which lets the tests check the values filled in: the level limit
    // here, and the name in both places of the next one.
    t[1711] = "%d级以上不能删除";
    t[1712] = "删除%s吗？%s";
    t[1713] = "输入密码";
    t[1714] = "已删除";
    t[401] = "删除失败";
    t[471] = "请稍候";
    return texts::Texts(std::move(t));
}

// Tests drive the scene through its real frame call and then read its public state. The texts,
// writer and sound outlive a scene replaced within a test, so recorded sounds add up across
// scenes.
class Character : public front_test::FrontData {
protected:
    // The base goes first because it makes the context the scene is built from.
    void SetUp() override {
        FrontData::SetUp();
        scene.emplace(*ctx);
    }
    void TearDown() override {
        // The scene goes before the base ends the context's scene, the reverse of the setup.
        scene.reset();
        FrontData::TearDown();
    }
    // Runs one frame of the scene on a new blank 640 × 480 frame and returns its choice. By
    // default there is no input and no answer and the clock is 0, so a test names only what it is
    // about.
    Choice run(const std::vector<CharEntry>& list, const input::FrameInput& in = {},
               float clock = 0.0f, std::vector<session::ListAnswer> answers = {}) {
        gfx::Frame frame = testkit::blank_frame(640, 480);
        return scene->frame(*ctx, writer, sound, texts, in, frame, list, answers, clock);
    }
    // A left press at a window point.
    static input::FrameInput press(float x, float y) {
        input::FrameInput in;
        in.mouse = {x, y};
        // A press is both an edge and a held button in the same frame, as a real one would be.
        in.left_pressed = true;
        in.left_held = true;
        return in;
    }
    static input::FrameInput key(Key::Kind kind) {
        input::FrameInput in;
        in.keys.push_back(Key::named(kind));
        return in;
    }
    // Gives the first line only. With no message open it returns a marker, so a failed comparison
    // prints something readable and no empty optional is read.
    std::string message() const {
        return scene->msg_win.lines && !scene->msg_win.lines->empty()
                   ? scene->msg_win.lines->front()
                   : std::string("<none>");
    }

    texts::Texts texts = message_texts();
    testkit::FakeText writer;
    testkit::RecordingSound sound;
    // Optional so that a test can emplace a new scene over the same context, dropping the
    // selection, pending click and windows of the last case.
    std::optional<CharacterScene> scene;
};

TEST_F(Character, EntriesPastSlot4AreNotShown) {
    // Slot 5 is put between two valid ones to show that it is skipped without ending the intake.
    // Slot 4 is still shown, and the order of the list is kept.
    run({entry("Ann", 0), entry("Far", 5), entry("Bob", 4)});
    ASSERT_EQ(scene->listed.size(), 2u);
    EXPECT_EQ(scene->listed[0].name, "Ann");
    EXPECT_EQ(scene->listed[1].name, "Bob");
    const auto& bob = scene->listed[1].figure.walker;
    EXPECT_FLOAT_EQ(bob.position.x, 13349.6f);
    EXPECT_FLOAT_EQ(bob.position.z, FIGURE_HEIGHT);
    EXPECT_FLOAT_EQ(bob.facing, 0.0f);
}

TEST_F(Character, TheSameEntriesKeepTheirFiguresInAnyOrderAndChangedGearMakesANewOne) {
    const std::vector<CharEntry> list{entry("Ann", 0), entry("Bob", 1), entry("Cy", 2)};
    run(list);
    // Ticks at 0 to 240 ms let the animation run, so that the frame noted below can reveal a
    // figure that was started again.
    for (int i = 0; i < 7; ++i)
        scene->tick(40.0f * static_cast<float>(i));
    // Marks no new figure would carry.
    for (auto& l : scene->listed)
        l.figure.alpha_target = 0.25f;
    const float frame_of_ann = scene->listed[0].figure.anim.frame;
    run(list);
    for (const auto& l : scene->listed)
        EXPECT_FLOAT_EQ(l.figure.alpha_target, 0.25f) << l.name;
    EXPECT_FLOAT_EQ(scene->listed[0].figure.anim.frame, frame_of_ann);

    // The list is rotated, so each entry changes its index. Ann moves from 0 to 1 and must bring
    // her mark and frame along: figures are matched by entry, not by position.
    run({list[2], list[0], list[1]});
    ASSERT_EQ(scene->listed.size(), 3u);
    EXPECT_EQ(scene->listed[0].name, "Cy");
    EXPECT_EQ(scene->listed[1].name, "Ann");
    for (const auto& l : scene->listed)
        EXPECT_FLOAT_EQ(l.figure.alpha_target, 0.25f) << l.name;
    EXPECT_FLOAT_EQ(scene->listed[1].figure.anim.frame, frame_of_ann);

    // A copy of Bob with one gear byte changed and the same name and slot, so the gear alone
    // decides that his figure is rebuilt.
    auto dressed = list[1];
    (*dressed.wear)[0] = 0x20;  // a weapon in the right hand
    run({list[2], list[0], dressed});
    // A new figure starts with a target of 1, while Cy, unchanged, keeps the mark of 0.25.
    EXPECT_FLOAT_EQ(scene->listed[2].figure.alpha_target, 1.0f);  // Bob is new
    EXPECT_FLOAT_EQ(scene->listed[0].figure.alpha_target, 0.25f);
}

TEST_F(Character, AnEmptyListClearsTheSelectionAndThePointedFigure) {
    run({entry("Ann", 0)});
    // Both are set by hand so that there is something for the empty list to clear.
    scene->selected = 0;
    scene->pointed = 0;
    run({});
    EXPECT_TRUE(scene->listed.empty());
    EXPECT_FALSE(scene->selected);
    EXPECT_FALSE(scene->pointed);
}

TEST_F(Character, ClicksWithin500MsEnterAndLaterOnesSelectAgain) {
    const std::vector<CharEntry> list{entry("Ann", 0)};
    struct Case {
        float gap;
        bool enters;
    };
    for (const Case c : {Case{500.0f, true}, Case{500.1f, false}}) {
        SCOPED_TRACE(c.gap);
        // Each case starts with a new scene; otherwise the click left pending by one case could
        // pair with the first press of the next.
        scene.emplace(*ctx);
        // The pointed figure is set directly before each press, so the test does not depend on
        // where the figure is drawn.
        scene->pointed = 0;
        EXPECT_EQ(run(list, press(10, 100), 1000.0f), Choice(choice::Nothing{}));
        EXPECT_EQ(scene->selected, std::optional<std::uint8_t>(0));
        scene->pointed = 0;
        // The limit is inclusive: presses at 1000 and 1500 are a double click, those at 1000 and
        // 1500.1 are not.
        const Choice second = run(list, press(10, 100), 1000.0f + c.gap);
        if (c.enters) {
            // Entering uses up the pair, so a third press would start afresh.
            EXPECT_EQ(second, Choice(choice::Enter{"Ann"}));
            EXPECT_FALSE(scene->last_click);
        } else {
            EXPECT_EQ(second, Choice(choice::Nothing{}));
            // A press that comes too late counts as a new first press, and the next gap is
            // measured from it.
            EXPECT_EQ(scene->last_click, std::optional<float>(1000.0f + c.gap));
        }
        EXPECT_EQ(scene->selected, std::optional<std::uint8_t>(0));
    }
    // A double click with nothing pointed does nothing and clears the pending click.
    scene.emplace(*ctx);
    run(list, press(10, 100), 0.0f);
    EXPECT_EQ(run(list, press(10, 100), 100.0f), Choice(choice::Nothing{}));
    EXPECT_FALSE(scene->last_click);
}

TEST_F(Character, ClicksInTheButtonBarBandDoNotSelect) {
    const std::vector<CharEntry> list{entry("Ann", 0)};
    // floor(453.6) is 453, so both presses are at y 443. Only x differs: 300 is inside the band,
    // 21 is outside it.
    const float band = std::floor(0.945f * 480.0f);
    scene->pointed = 0;
    run(list, press(300, band - 10.0f), 0.0f);
    EXPECT_FALSE(scene->selected);
    // The refused press is not kept as pending either, so it cannot become the first half of a
    // double click.
    EXPECT_FALSE(scene->last_click);
    scene->pointed = 0;
    run(list, press(21, band - 10.0f), 0.0f);
    EXPECT_EQ(scene->selected, std::optional<std::uint8_t>(0));
}

TEST_F(Character, EnterNeedsASelectionAndEscapeOpensTheMenu) {
    const std::vector<CharEntry> list{entry("Ann", 0)};
    run(list);
    EXPECT_EQ(run(list, key(Key::Kind::Enter)), Choice(choice::Nothing{}));
    EXPECT_FALSE(scene->sys_menu.open);
    // Both keys arrive in one frame. Enter has no selection to act on and must not keep Escape
    // from being handled.
    input::FrameInput both = key(Key::Kind::Enter);
    both.keys.push_back(Key::named(Key::Kind::Escape));
    run(list, both);
    EXPECT_TRUE(scene->sys_menu.open);
    // The recorder has been counting since the test began, so this also shows that the earlier
    // frames did not play the sound.
    EXPECT_EQ(sound.count(25), 1u);

    // A new scene, since the menu is now open on the old one.
    scene.emplace(*ctx);
    run(list);
    scene->selected = 0;
    EXPECT_EQ(run(list, key(Key::Kind::Enter)), Choice(choice::Enter{"Ann"}));
    // Once entering, the list takes no input.
    scene->entering = true;
    // The selection is still there, so only the entering flag can be what holds Enter back.
    EXPECT_EQ(run(list, key(Key::Kind::Enter)), Choice(choice::Nothing{}));
    scene->pointed = 0;
    run(list, press(10, 100), 0.0f);
    EXPECT_FALSE(scene->last_click);
}

TEST_F(Character, DeleteAsksTwiceAndSendsOnlyTheName) {
    // The two levels stand on either side of the limit: 220 is refused outright, 219 may be
    // deleted.
    run({entry("Old", 0, 220), entry("Ann", 1, 219)});
    scene->selected = 0;
    scene->ask_delete(texts);
    EXPECT_EQ(message(), "220级以上不能删除");
    EXPECT_EQ(scene->msg_code, 131);
    EXPECT_EQ(scene->msg_win.kind, ui::msg_win::MsgKind::Ok);

    scene->selected = 1;
    // Asked while the refusal is still open: the new question replaces it, with no need to close
    // it first.
    scene->ask_delete(texts);
    EXPECT_EQ(message(), "删除Ann吗？Ann");
    EXPECT_EQ(scene->msg_code, 94);
    const std::vector<CharEntry> list{entry("Old", 0, 220), entry("Ann", 1, 219)};
    // Enter on the first question only moves on to the second, from code 94 to 95. Nothing is sent
    // yet.
    EXPECT_EQ(run(list, key(Key::Kind::Enter)), Choice(choice::Nothing{}));
    EXPECT_EQ(scene->msg_code, 95);
    EXPECT_EQ(scene->msg_win.kind, ui::msg_win::MsgKind::Secret);
    input::FrameInput typed;
    typed.text = "1234567";
    run(list, typed);
    EXPECT_EQ(scene->msg_win.code.text, "1234567");
    // The second Enter yields the choice, which holds the name and not the typed digits, and the
    // waiting message takes the question's place.
    EXPECT_EQ(run(list, key(Key::Kind::Enter)), Choice(choice::Delete{"Ann"}));
    EXPECT_EQ(scene->msg_code, 93);
    EXPECT_EQ(message(), "请稍候");
    EXPECT_EQ(scene->msg_win.code.text, "");  // the typed code goes with the question

    // A failed deletion keeps the selection, so the player can try again. A successful one clears
    // it at once, even though this list still holds Ann.
    run(list, {}, 0.0f, {session::list::Deleted{false}});
    EXPECT_EQ(scene->msg_code, 137);
    EXPECT_EQ(message(), "删除失败");
    EXPECT_EQ(scene->selected, std::optional<std::uint8_t>(1));
    run(list, {}, 0.0f, {session::list::Deleted{true}});
    EXPECT_EQ(message(), "已删除");
    EXPECT_FALSE(scene->selected);
}

TEST_F(Character, RefusedCreationsReopenTheWindowWithTheirText) {
    const std::vector<CharEntry> list{entry("Ann", 0)};
    struct Case {
        session::ListAnswer answer;
        std::string text;
    };
    // Classes 3 and 4 have their own sentences, which include the level from the answer. Class 1
    // gets the general one, where the level 5 does not appear.
    const Case cases[] = {
        {session::list::ClassLocked{3, 220},
         "需要一个220级以上的魔法师、剑士或弓箭手才能创建魔剑士"},
        {session::list::ClassLocked{4, 250}, "需要一个250级以上的魔剑士才能创建圣导师"},
        {session::list::ClassLocked{1, 5}, "还不能创建剑士"},
        {session::list::ClassClosed{2}, "本服务器暂未开放创建弓箭手"},
        {session::list::Created{false, false}, "text 1716"},
        {session::list::Created{false, true}, "text 396"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scene.emplace(*ctx);
        // The scene is new and its creation window was never opened, so it is the refusal itself
        // that opens it.
        run(list, {}, 0.0f, {c.answer});
        EXPECT_EQ(message(), c.text);
        EXPECT_TRUE(scene->char_make.open);
        // OK closes the message only.
        run(list, key(Key::Kind::Enter));
        EXPECT_FALSE(scene->msg_win.lines);
        EXPECT_TRUE(scene->char_make.open);
    }
    // A creation that went through closes the waiting message.
    scene.emplace(*ctx);
    // Code 93 is the waiting message, put up by hand as if a request had been sent.
    scene->show_message(texts, 93);
    run(list, {}, 0.0f, {session::list::Created{true, false}});
    EXPECT_FALSE(scene->msg_win.lines);
}

TEST_F(Character, ARefusedNameDrawsItsOkButtonInPlaceFromTheFirstFrame) {
    // The refusal opens the window after this frame's window update, so the drawing places
    // the button: at (X + 149, Y + 72) of the plate centred in 640 × 480.
    const std::vector<CharEntry> list{entry("Ann", 0)};
    run(list);
    scene->open_creation();
    // The name and Enter come in the same frame, so the text has to be taken in before the key is
    // handled for this refusal to appear.
    input::FrameInput in;
    in.text = "abc";
    in.keys = {Key::named(Key::Kind::Enter)};
    run(list, in);
    EXPECT_EQ(message(), "text 390");
    EXPECT_EQ(scene->msg_win.kind, ui::msg_win::MsgKind::Ok);
    // A margin of 144 on both sides leaves 352 of the 640 for the plate. An unplaced button would
    // not be at 293, 255.
    EXPECT_FLOAT_EQ(scene->msg_win.ok.x, 144.0f + 149.0f);
    EXPECT_FLOAT_EQ(scene->msg_win.ok.y, 183.0f + 72.0f);
}

TEST_F(Character, TheFourthClassIsOfferedOnlyBesideALevel220FirstClassCharacter) {
    struct Case {
        CharEntry listed;
        bool offered;
    };
    // A and B qualify with different classes at exactly 220. C is one level short, and D is high
    // enough but of a class that does not count.
    for (const Case& c :
         {Case{entry("A", 0, 220, 0x00), true}, Case{entry("B", 0, 220, 0x40), true},
          Case{entry("C", 0, 219, 0x20), false}, Case{entry("D", 0, 300, 0x60), false}}) {
        SCOPED_TRACE(c.listed.name);
        scene.emplace(*ctx);
        // The list is taken in first, because the offer depends on the characters the scene
        // already holds.
        run({c.listed});
        scene->open_creation();
        EXPECT_EQ(scene->char_make.class_buttons[3].enabled, c.offered);
        EXPECT_FALSE(scene->char_make.class_buttons[4].enabled);
    }
}

TEST_F(Character, TheSelectedFigureLightsTheGroundAndEmptiesItsLists) {
    run({entry("Ann", 0)});
    scene->selected = 0;
    // A leftover entry, to show that the tick clears the list and does not add to it.
    scene->effects.carried.push_back({});
    scene->tick(0.0f);
    EXPECT_TRUE(scene->effects.carried.empty());
    // Particles are counted by their live flag, not by the size of the container, which may also
    // hold unused ones.
    const auto live =
        std::count_if(scene->effects.particles.begin(), scene->effects.particles.end(),
                      [](const auto& p) { return p.live; });
    EXPECT_EQ(live, 2);
}

}  // namespace
