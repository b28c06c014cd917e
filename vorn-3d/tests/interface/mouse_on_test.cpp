// Whether the pointer is over the interface: the bottom strip, the side panels, the boxes in
// the middle, the move list and the minimap's diamond.

#include "interface.hpp"

namespace iface_test {
namespace {

struct MouseOn : Fixture {
    bool at(float x, float y, bool held = false) {
        input::FrameInput in;
        in.mouse = {x, y};
        in.left_held = held;
        return ui.mouse_on_window(frame, in, hero);
    }
};

TEST_F(MouseOn, TheBottomStripStartsAtY432) {
    for (float x : {0.0f, 320.0f, 639.0f}) {
        EXPECT_FALSE(at(x, 431));
        EXPECT_TRUE(at(x, 432));
    }
}

TEST_F(MouseOn, SidePanels) {
    ui.windows.inventory = 1;
    EXPECT_TRUE(at(450, 100));
    EXPECT_TRUE(at(639, 432 - 1));
    EXPECT_FALSE(at(449, 100));
    ui.windows.party = 1;
    EXPECT_TRUE(at(260, 100));
    EXPECT_TRUE(at(449, 100));
    EXPECT_TRUE(at(600, 100));  // the party window
    EXPECT_FALSE(at(259, 100));
}

TEST_F(MouseOn, TheMinimapDiamond) {
    ui.minimap.shown = true;
    ui.minimap.picture = 7;
    // 160 pixels square against the right edge of a 640-wide frame: x 480 to 640.
    EXPECT_TRUE(at(560, 1));   // the middle of the top edge
    EXPECT_FALSE(at(480, 0));  // the top-left corner
    ui.minimap.left = true;
    ui.windows.inventory = 1;  // panels do not move a map at the left edge
    EXPECT_TRUE(at(80, 1));
    EXPECT_FALSE(at(0, 0));
    ui.minimap.picture.reset();
    EXPECT_FALSE(at(80, 1));
}

TEST_F(MouseOn, MoveListOfFiveAt800) {
    frame = frame_of(800.0f, 600.0f);
    ui.windows.move_list = 1;
    ui.move_list.rows.resize(5);
    // Layout units: y 1 to 61 + 5 × (6400 / 800 + 2) = 111, x 1 to 171.
    const auto px = [](float lx) { return lx * 800.0f / 640.0f; };
    const auto py = [](float ly) { return ly * 600.0f / 480.0f; };
    EXPECT_TRUE(at(px(1), py(110)));
    EXPECT_FALSE(at(px(1), py(111)));
    EXPECT_TRUE(at(px(170), py(50)));
    EXPECT_FALSE(at(px(171), py(50)));
}

TEST_F(MouseOn, QuestionBoxSpans) {
    ui.question = ib::AskedQuestion{};
    EXPECT_FALSE(at(300, 98));
    EXPECT_TRUE(at(300, 99));
    EXPECT_TRUE(at(300, 161));
    EXPECT_FALSE(at(300, 162));
    EXPECT_FALSE(at(213, 120));
    EXPECT_TRUE(at(426, 120));
    // Two filled lines and an empty one at width 1024: h 16, top 83, bottom 178.
    frame = frame_of(1024.0f, 480.0f);
    ui.question->box.lines = {"a", "", "b"};
    const auto px = [](float lx) { return lx * 1024.0f / 640.0f; };
    EXPECT_FALSE(at(px(300), 82));
    EXPECT_TRUE(at(px(300), 83));
    EXPECT_TRUE(at(px(300), 177));
    EXPECT_FALSE(at(px(300), 178));
}

TEST_F(MouseOn, EventResultsAndAHeldButton) {
    ui.event_result = ib::castle_run::ChaosResult{};
    EXPECT_TRUE(at(300, 229));
    EXPECT_FALSE(at(300, 230));
    ui.event_result = ib::square_run::SquareResult{};
    EXPECT_TRUE(at(300, 349));
    EXPECT_FALSE(at(300, 350));
    ui.event_result.reset();
    ui.click_held = 1;
    EXPECT_TRUE(at(10, 10, true));
    EXPECT_FALSE(at(10, 10, false));
}

TEST_F(MouseOn, NpcBoxesAndAFrameWithoutArea) {
    ui.npc_window = ib::trainer::Trainer{};
    EXPECT_TRUE(at(213, 90));
    EXPECT_FALSE(at(213, 290));
    std::get<ib::trainer::Trainer>(*ui.npc_window).page = 2;
    EXPECT_TRUE(at(260, 0));
    EXPECT_FALSE(at(213, 90));
    ui.npc_window.reset();
    ui.menu_open = true;
    EXPECT_TRUE(at(260, 60));
    EXPECT_FALSE(at(380, 60));
    frame = frame_of(640.0f, 0.0f);
    EXPECT_FALSE(at(300, 100));
}

}  // namespace
}  // namespace iface_test
