// The pointer passes on the generated sample town, windowless: the pointer over a drawn monster
// points it after the drawing, the frame size 0 points at nothing, and a left click on the
// ground starts the hero's walk in the next frame; the minimap shows the ground in view.

#include "fixture.hpp"

TEST_F(PointerGl, TheDrawnMonsterUnderThePointerIsPointed) {
    auto s = town();
    gfx::Frame f = testkit::blank_frame(640, 480);
    s->draw_pass(f, 1000.0f);
    const auto& m = s->monsters.at(7);
    s->effective_input.mouse = screen_of(*s, m.walker.position + glm::vec3(0.0f, 0.0f, 40.0f));
    s->pointing_pass(f);
    // The beast stands on a tile-4 cell of map 0: hidden from a focus elsewhere.
    ASSERT_EQ(s->terrain->layer1[134 * 256 + 132], 4);
    EXPECT_FALSE(s->pointed);
    s->focus_tile = 4;
    s->pointing_pass(f);
    EXPECT_EQ(s->pointed, (sel::Target{sel::MONSTER, 7}));
    EXPECT_EQ(s->engagement, 2);

    // Away from every figure nothing is pointed.
    s->effective_input.mouse = {5.0f, 5.0f};
    s->pointing_pass(f);
    EXPECT_FALSE(s->pointed);
    // Over a window there is no ray at all.
    s->effective_input.mouse = screen_of(*s, m.walker.position + glm::vec3(0.0f, 0.0f, 40.0f));
    s->pointer_ui.over_window = true;
    s->pointing_pass(f);
    EXPECT_FALSE(s->pointed);
}

TEST_F(PointerGl, AFrameWithoutAreaPointsAtNothingAndActsOnNothing) {
    auto s = town();
    gfx::Frame f = testkit::blank_frame(640, 480);
    s->draw_pass(f, 1000.0f);
    gfx::Frame empty = f;
    empty.base = {0.0f, 480.0f};
    s->pointed = sel::Target{sel::MONSTER, 7};
    s->pointing_pass(empty);
    EXPECT_EQ(s->pointed, (sel::Target{sel::MONSTER, 7}));  // left as it was
    s->last_snapshot.emplace();
    s->last_snapshot->me.emplace();
    s->ticked = true;
    s->effective_input.left_pressed = s->effective_input.left_held = true;
    s->pointer_pass(empty, 1000.0f, nullptr);
    EXPECT_TRUE(s->ticked);  // the block did not run
    EXPECT_FALSE(s->hero->walking());
}

TEST_F(PointerGl, AGroundClickWalksTheHero) {
    auto s = town();
    gfx::Frame f = testkit::blank_frame(640, 480);
    s->draw_pass(f, 1000.0f);
    const glm::vec3 goal{(139 + 0.5f) * 100.0f, (136 + 0.5f) * 100.0f,
                         s->terrain->height(13950.0f, 13650.0f)};
    s->effective_input = {};
    s->effective_input.mouse = screen_of(*s, goal);
    s->last_snapshot.emplace();
    s->last_snapshot->me.emplace();
    s->last_snapshot->me->pos.x = 136;
    s->last_snapshot->me->pos.y = 136;
    s->ticked = true;
    s->click_ticks = 100;
    s->effective_input.left_pressed = s->effective_input.left_held = true;
    s->pointer_pass(f, 1000.0f, nullptr);
    ASSERT_TRUE(s->hero->walking());
    ASSERT_FALSE(s->hero->walker.path.empty());
    EXPECT_EQ(s->hero->walker.path.front(), (std::pair<std::uint8_t, std::uint8_t>{136, 136}));
    const auto last = s->hero->walker.path.back();
    EXPECT_NEAR(last.first, 139, 1);
    EXPECT_NEAR(last.second, 136, 1);
    EXPECT_FALSE(s->ticked);
}

TEST_F(PointerGl, TheMinimapOutlinesTheGroundInView) {
    auto s = town();
    gfx::Frame f = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
    s->draw_pass(f, 1000.0f);
    s->interface.minimap.shown = true;
    ASSERT_TRUE(s->interface.minimap.picture);
    s->overlay_pass(f, *text, texts);
    const auto file = testkit::pictures_dir() / "pointer_minimap.png";
    auto pic = testkit::render_png(ctx->gfx, f, file);
    ASSERT_TRUE(pic) << pic.error();
    // The diamond's box sits at the top right, 160 wide; the hero's mark and the red outline
    // are drawn inside it at the town (cells 136, 136 lie right of the diamond's centre).
    int red = 0;
    for (std::uint32_t y = 0; y < 160; ++y)
        for (std::uint32_t x = 480; x < 640; ++x) {
            const auto p = pic->at(x, y);
            if (p[0] > 200 && p[1] < 90 && p[2] < 90)
                ++red;
        }
    EXPECT_GT(red, 8);
    // The hero's blue mark: cell (136.5, 136.5) maps to the box centre plus (8.5, 0) × 160/512.
    const float m = 160.0f / 512.0f;
    const auto hx = static_cast<std::uint32_t>(std::round(560.0f + m * 17.0f));
    const auto hy = static_cast<std::uint32_t>(std::round(80.0f));
    EXPECT_TRUE(testkit::pixel_near(*pic, hx, hy, {72, 120, 216, 255}, 6));
    // Without the option the minimap is not drawn.
    gfx::Frame g = testkit::blank_frame(640, 480);
    const std::size_t before = g.cmds.size();
    s->interface.minimap.shown = false;
    s->overlay_pass(g, *text, texts);
    EXPECT_EQ(g.cmds.size(), before);
}

TEST_F(PointerGl, ItemLabelsAtThePointerAndWhileAltShowsThem) {
    auto s = town();
    gfx::Frame f = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
    // Two heaps of coins lying in view with their label points, one pointed at.
    for (const std::uint16_t id : {4, 5}) {
        auto& g = s->ground_items.items[id];
        g.item = (std::uint64_t{7183} << 32) | 1500;
        g.seen = true;
    }
    s->ground_items.items[4].label = glm::vec2(160.0f, 300.0f);
    s->ground_items.items[5].label = glm::vec2(480.0f, 300.0f);
    s->pointed_item = 4;
    s->effective_input.mouse = {320.0f, 120.0f};
    s->pointer_ui.labels = true;
    s->overlay_pass(f, *text, texts);
    text->flush(ctx->gfx);
    const auto file = testkit::pictures_dir() / "pointer_item_labels.png";
    auto pic = testkit::render_png(ctx->gfx, f, file);
    ASSERT_TRUE(pic) << pic.error();
    // A box with bright text over each point drawn: the pointed one at the mouse, the other at
    // its label point; the pointed item's own label point stays empty.
    const auto bright_near = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 16; y < cy + 4; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) {
                const auto p =
                    pic->at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                if (p[0] > 180 && p[1] > 140)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(bright_near(320, 120), 10);
    EXPECT_GT(bright_near(480, 300), 10);
    EXPECT_EQ(bright_near(160, 300), 0);
}

TEST_F(PointerGl, HeadBarsForThePartyInSight) {
    auto s = town();
    s->put_player(*ctx, 0x4000, 2 << 5, 133, 138, 4, app::Dressed{});
    s->name_player(0x4000, "Ash");
    gfx::Frame f = testkit::blank_frame(640, 480);
    s->draw_pass(f, 1000.0f);
    // The party list as the interface pass hands it on: the session's members, the hero's
    // own name.
    s->own_name = "Me";
    s->interface.follow_party({{"Me", 10, 10, true, 0, 136, 136, 10},
                               {"Nobody", 1, 9, false, 0, 1, 1, 3},
                               {"Ash", 5, 10, true, 0, 133, 138, 5}},
                              std::nullopt, "Me");
    s->overlay_pass(f, *text, texts);
    ASSERT_EQ(s->pointer_ui.head_bars.size(), 2u);
    const auto over = [&](glm::vec3 p) {
        return pick::project(s->camera(), {0.0f, 0.0f, s->view_width(), 432.0f}, p, 640.0f, 480.0f);
    };
    const auto& hero = s->drawn.back();
    const auto me = over({hero.position.x, hero.position.y, hero.high.z + 100.0f});
    ASSERT_TRUE(me);
    EXPECT_EQ(s->pointer_ui.head_bars[0], (scenes::world::overlays::HeadBar{me->x, me->y, 10}));
    EXPECT_EQ(s->pointer_ui.head_bars[1].tenths, 5);
}
