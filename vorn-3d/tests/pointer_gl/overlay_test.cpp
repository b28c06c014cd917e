// The world frame's 2D layer and the pointer's tints on the sample town: the objects' screen
// overlay over the 3D view, a pointed monster and a pointed seat drawn brighter, the riven bar
// choosing the floor ring that cracks, and a guild line kept apart from the name it stands
// before.

#include "fixture.hpp"

#include "ui/interface/names.hpp"

#include <testkit/fake_text.hpp>

namespace pointing = scenes::world::pointing;

TEST_F(PointerGl, TheScreenOverlayCoversTheViewWhileTheObjectsAskForIt) {
    auto s = town();
    s->effective_input.mouse = {5.0f, 5.0f};
    const auto drawn_frame = [&] {
        gfx::Frame f = drawn(*s);
        s->overlay_pass(f, *text, texts);
        return f;
    };
    const testkit::Picture plain = picture(drawn_frame(), "overlay_none.png");
    // A white veil darkened to (0.4, 0.4, 0.45), with a red glow added over it.
    s->objects.smoke_textures =
        objects::Objects::ScreenOverlay{solid({250, 0, 0, 255}), solid({255, 255, 255, 255})};
    s->objects.smoke_step = 1;
    const testkit::Picture veiled = picture(drawn_frame(), "overlay_screen.png");
    EXPECT_EQ(s->objects.smoke_step, 0);  // each frame takes the flag
    for (const auto& [x, y] : {std::pair{20u, 20u}, {320u, 240u}, {600u, 400u}})
        EXPECT_TRUE(testkit::pixel_near(veiled, x, y, {202, 102, 115, 255}, 3)) << x << "," << y;
    // Below layout y 435 the frame is as it was.
    for (std::uint32_t y = 436; y < 480; y += 11)
        for (std::uint32_t x = 0; x < 640; x += 37)
            ASSERT_EQ(veiled.at(x, y), plain.at(x, y)) << x << "," << y;
    // The next frame, without the flag, shows no veil; nor does a flag without a record.
    const testkit::Picture after = picture(drawn_frame(), "overlay_after.png");
    EXPECT_EQ(after.at(320, 240), plain.at(320, 240));
    s->objects.smoke_textures.reset();
    s->objects.smoke_step = 1;
    EXPECT_EQ(picture(drawn_frame(), "overlay_no_record.png").at(320, 240), plain.at(320, 240));
    EXPECT_EQ(s->objects.smoke_step, 0);
}

TEST_F(PointerGl, TheOverlayDriftsWithTheClock) {
    gfx::Frame f = testkit::blank_frame(640, 480);
    const objects::Objects::ScreenOverlay overlay{solid({9, 9, 9, 255}), solid({8, 8, 8, 255})};
    scenes::world::overlays::draw_screen_overlay(overlay, f, 123456.7f);
    // c = 23456: the veil starts at u 11.728 and spans 3 by 2, the glow at 4.6912 by 0.3.
    std::vector<const gfx::Draw*> draws;
    for (const auto& c : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c))
            draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->tex, *overlay.shade);
    EXPECT_EQ(draws[1]->tex, *overlay.glow);
    EXPECT_EQ(draws[0]->state, ui::state::PICTURE_ALPHA);
    EXPECT_EQ(draws[1]->state, ui::state::GLOW);
    const auto& shade = f.vertices[draws[0]->first];
    const auto& shade_far = f.vertices[draws[0]->first + 2];  // the bottom right corner
    EXPECT_NEAR(shade.uv.x, 11.728f, 1e-3f);
    EXPECT_NEAR(shade_far.uv.x - shade.uv.x, 3.0f, 1e-3f);
    EXPECT_NEAR(shade_far.uv.y, 2.0f, 1e-6f);
    EXPECT_NEAR(shade_far.pos.y, 435.0f, 1e-4f);
    const auto& glow = f.vertices[draws[1]->first];
    EXPECT_NEAR(glow.uv.x, 4.6912f, 1e-3f);
    EXPECT_NEAR(f.vertices[draws[1]->first + 2].uv.y, 0.3f, 1e-6f);
}

TEST_F(PointerGl, APointedMonsterIsDrawnWithItsKindsTint) {
    auto s = town();
    auto& m = s->monsters.at(7);
    // A kind whose tint row is the bright one.
    static monster::MonsterClass bright;
    bright = *m.cls;
    bright.tint_index = 3;
    m.cls = &bright;
    s->focus_tile = 4;  // the beast stands on a tile-4 cell
    const gfx::Frame before = drawn(*s);
    const glm::vec2 at = screen_of(*s, m.walker.position + glm::vec3(0.0f, 0.0f, 40.0f));
    s->effective_input.mouse = at;
    s->pointing_pass(before);
    ASSERT_EQ(s->pointed, (sel::Target{sel::MONSTER, 7}));
    EXPECT_EQ(m.tint, pointing::TINT_ROWS[3]);
    // The monster pass found it: the players' pass did not run, the hero keeps its tint.
    EXPECT_EQ(s->hero->tint, glm::vec3(0.0f));
    const testkit::Picture plain = picture(before, "overlay_monster_plain.png");
    const gfx::Frame after = drawn(*s);
    const testkit::Picture lit = picture(after, "overlay_monster_tinted.png");
    const Change c = change(plain, lit, at, 30);
    EXPECT_GT(c.brighter, 40);
    EXPECT_EQ(c.darker, 0);

    // Pointing at the open ground runs the players' pass too: the hero takes its level's row.
    s->hero_level = 4;
    s->effective_input.mouse = {5.0f, 300.0f};
    s->pointing_pass(after);
    EXPECT_FALSE(s->pointed);
    EXPECT_EQ(s->hero->tint, pointing::TINT_ROWS[4]);
}

TEST_F(PointerGl, APointedSeatIsDrawnBrighterAndTheOthersTakeTheFreeTint) {
    auto s = town();
    // Two stones made seats beside the hero, one on the ray.
    const glm::vec3 hero = s->hero->walker.position;
    for (const float dx : {-250.0f, 250.0f}) {
        objects::Object o;
        o.kind = 30;
        o.position = hero + glm::vec3(dx, 250.0f, 0.0f);
        o.position.z = s->terrain->height(o.position.x, o.position.y);
        o.pickable = true;
        s->objects.objects.push_back(o);
    }
    const std::size_t first = s->objects.objects.size() - 2;
    const gfx::Frame before = drawn(*s);
    const glm::vec3 seat = s->objects.objects[first + 1].position + glm::vec3(0.0f, 0.0f, 20.0f);
    const glm::vec2 at = screen_of(*s, seat);
    s->effective_input.mouse = at;
    s->pointing_pass(before);
    ASSERT_EQ(s->pointed_object, first + 1);
    EXPECT_EQ(s->objects.objects[first + 1].tint, pointing::POINTED_TINT);
    EXPECT_EQ(s->objects.objects[first].tint, pointing::FREE_TINT);
    const testkit::Picture plain = picture(before, "overlay_seat_plain.png");
    const gfx::Frame after = drawn(*s);
    const testkit::Picture lit = picture(after, "overlay_seat_tinted.png");
    // Its shaded faces come up to the full colour of its texture; the ground stays as it was.
    const Change c = change(plain, lit, at, 30);
    EXPECT_GT(c.brighter, 300);
    EXPECT_EQ(c.darker, 0);
    EXPECT_EQ(change(plain, lit, {320.0f, 400.0f}, 30).brighter, 0);

    // Map 30 with the no-pick flag points at no seat.
    s->map = 30;
    s->objects.no_pick = 1;
    s->pointing_pass(after);
    EXPECT_FALSE(s->pointed_object);
}

TEST_F(PointerGl, TheRivenBarChoosesTheRingThatCracks) {
    auto s = std::make_unique<WorldScene>(*ctx, 18);
    EXPECT_EQ(s->objects.break_level, 255);
    ui::interface::castle_run::EventRun run;
    run.seconds = 100;
    run.phase = 6;
    struct Case {
        std::int32_t count;
        std::uint8_t level;
    } cases[] = {{41, 0}, {31, 3}, {28, 3}, {21, 6}, {10, 6}, {46, 0}};
    for (const auto& c : cases) {
        run.count = c.count;
        s->event_state.riven_bar = run;
        gfx::Frame f = testkit::blank_frame(640, 480);
        s->overlay_pass(f, *text, texts);
        EXPECT_EQ(s->objects.break_level, c.level) << c.count;
    }
    // Off the riven maps the bar does nothing.
    s->map = 17;
    run.count = 31;
    s->event_state.riven_bar = run;
    gfx::Frame f = testkit::blank_frame(640, 480);
    s->overlay_pass(f, *text, texts);
    EXPECT_EQ(s->objects.break_level, 0);
}

TEST_F(PointerGl, AGuildLineStandsApartFromTheName) {
    std::vector<ui::names::Label> labels(1);
    labels[0].name = "ann";
    labels[0].prefix = "[Oaks] Master";
    labels[0].actor = {1, 4};
    labels[0].name_timer = 5;
    const std::vector<ui::names::Drawn> drawn{{1, 4, 0.0f, 0.0f, 0.0f}};
    const ui::names::Project at_middle = [](glm::vec3) -> std::optional<glm::ivec2> {
        return glm::ivec2{320, 240};
    };
    // The fixed-advance writer: the name starts one blank after the title.
    {
        testkit::FakeText w;
        gfx::Frame f = testkit::blank_frame(640, 480);
        ui::names::draw_placed(ui::names::place(labels, w, f, drawn, at_middle), w, f);
        const auto* prefix = w.find("[Oaks] Master ");
        const auto* name = w.find("ann");
        ASSERT_NE(prefix, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_FLOAT_EQ(name->x, prefix->x + w.width("[Oaks] Master ", prefix->size));
    }
    // The real text: a column of plain box between the title's last letter and the name.
    ui::TextWriter writer(*text);
    gfx::Frame f = testkit::blank_frame(640, 480, {0.0f, 0.0f, 0.0f, 1.0f});
    const auto placed = ui::names::place(labels, writer, f, drawn, at_middle);
    ASSERT_EQ(placed.size(), 1u);
    ui::names::draw_placed(placed, writer, f);
    text->flush(ctx->gfx);
    const testkit::Picture pic = picture(f, "overlay_guild_line.png");
    const float size = ui::small_size(640.0f);
    const float x0 = static_cast<float>(placed[0].x);
    const float title_end = x0 + writer.width("[Oaks] Master", size);
    const float name_start = x0 + writer.width("[Oaks] Master ", size);
    ASSERT_GT(name_start - title_end, 2.0f);
    const auto lit_in = [&](float from, float to) {
        int n = 0;
        for (auto x = static_cast<std::uint32_t>(from); x < static_cast<std::uint32_t>(to); ++x)
            for (auto y = static_cast<std::uint32_t>(placed[0].y);
                 y < static_cast<std::uint32_t>(placed[0].y + size); ++y) {
                const auto p = pic.at(x, y);
                n += p[0] > 120 || p[1] > 120 || p[2] > 160;
            }
        return n;
    };
    EXPECT_EQ(lit_in(title_end + 1.0f, name_start - 1.0f), 0);
    EXPECT_GT(lit_in(x0, title_end), 20);
    EXPECT_GT(lit_in(name_start, name_start + writer.width("ann", size)), 5);
}
