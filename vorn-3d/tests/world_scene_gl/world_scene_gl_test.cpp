// The world scene on the generated sample world, windowless: its construction for a map, the
// placing of figures and monsters, the drawing pass with its drawn list, the replayed ticks,
// and the ambience and music passes on the silent sound (whose voices and heard list record
// what was played).

#include "scenes/world/audio.hpp"
#include "scenes/world/cursor.hpp"
#include "scenes/world/scene.hpp"

#include "sound/sound.hpp"
#include "ui/cursors.hpp"
#include "view/pick.hpp"

#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace sel = scenes::world::select;

namespace {

constexpr std::uint8_t DARK_KNIGHT = 0;  // class byte
constexpr std::uint8_t ELF = 2 << 5;

// A fully dressed figure of the sample items.
app::Dressed dressed(std::uint8_t class_byte, std::uint8_t x, std::uint8_t y, std::uint8_t dir,
                     std::uint8_t level) {
    app::Dressed d;
    d.class_ = class_byte;
    d.x = x;
    d.y = y;
    d.dir = dir;
    const std::pair<std::uint8_t, std::uint8_t> items[] = {{0, 1},  {6, 0},  {7, 0}, {8, 0},
                                                           {9, 0},  {10, 0}, {11, 0}, {12, 0}};
    for (std::size_t i = 0; i < std::size(items); ++i)
        d.slots[i] = {true, items[i].first, items[i].second, level, 0, 0};
    return d;
}

class WorldSceneGl : public testkit::SampleMonstersTest {
protected:
    gfx::Frame frame() const { return testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f}); }

    // Map 0 with the hero in the town and company around it.
    std::unique_ptr<WorldScene> town() {
        auto s = std::make_unique<WorldScene>(*ctx, 0);
        s->hero.emplace(DARK_KNIGHT, 136, 136, 4, 0, &*s->terrain);
        s->put_player(*ctx, 0x4000, ELF, 133, 138, 4, dressed(ELF, 133, 138, 4, 7));
        s->put_player(*ctx, 0x4001, DARK_KNIGHT, 138, 133, 6, dressed(DARK_KNIGHT, 138, 133, 6, 9));
        s->spawn(*ctx, 7, 0, 132, 134, "beast");
        s->spawn(*ctx, 3, 2, 134, 132, "brute");
        s->spawn(*ctx, 9, 34, 131, 137, "guard");
        s->focus = s->hero->walker.position;
        return s;
    }
};

std::vector<std::string> messages(const testkit::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        out.push_back(l.message);
    return out;
}

TEST_F(WorldSceneGl, Map32IsBuiltAsMap9AndTheEventLoopsFollowTheMap) {
    const std::string wind = "Data\\Sound\\aWorld000.wav";  // the wind clip's file
    for (const std::uint16_t id : {139, 153, 158}) {
        ctx->sound.load(id, wind);
        ctx->sound.play(id, true);
    }
    {
        testkit::LogCapture log("warn");
        WorldScene s(*ctx, 32);
        EXPECT_EQ(s.map, 9);
        EXPECT_EQ(s.map_given, 32);
        EXPECT_FALSE(s.terrain);  // the sample has no map 9
        const auto lines = messages(log);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& m) {
            return m.starts_with("map 9 not loaded: ");
        })) << ::testing::PrintToString(lines);
    }
    // The map 9 scene stopped all three; on maps 18 to 23 the Riven Crag loops stay.
    EXPECT_FALSE(ctx->sound.voice(139));
    EXPECT_FALSE(ctx->sound.voice(153));
    for (const std::uint16_t id : {139, 153, 158}) {
        ctx->sound.load(id, wind);
        ctx->sound.play(id, true);
    }
    { WorldScene s(*ctx, 20); }
    EXPECT_FALSE(ctx->sound.voice(139));
    EXPECT_TRUE(ctx->sound.voice(153));
    EXPECT_TRUE(ctx->sound.voice(158));
    ctx->sound.load(139, wind);
    ctx->sound.play(139, true);
    { WorldScene s(*ctx, 14); }
    EXPECT_TRUE(ctx->sound.voice(139));
    EXPECT_FALSE(ctx->sound.voice(153));
}

TEST_F(WorldSceneGl, SpawnsDrawTheAlternateRowsAndWarnOncePerUnknownClass) {
    WorldScene s(*ctx, 0);
    EXPECT_EQ(s.rng, 1u);
    // The ground items' angles come from a generator of their own, also seeded with 1.
    std::uint32_t own = 1;
    own = own * 214013u + 2531011u;
    EXPECT_EQ(s.ground_items.coin_angles[0], ((own >> 16) & 0x7FFF) % 360);
    std::uint32_t want = s.rng;
    for (int i = 0; i < 2; ++i) {
        s.spawn(*ctx, 1, 163, 130, 130, "");
        want = want * 214013u + 2531011u;
        EXPECT_EQ(s.rng, want);
        ASSERT_TRUE(s.monsters.contains(1));
        const auto model = s.monsters.at(1).row().model;
        EXPECT_EQ(model, (want & 0x10000) ? 475 : 474);
    }
    testkit::LogCapture log("warn");
    s.spawn(*ctx, 1, 9999, 130, 130, "");
    EXPECT_FALSE(s.monsters.contains(1));
    s.spawn(*ctx, 2, 0, 130, 130, "");
    s.spawn(*ctx, 2, 9999, 130, 130, "");
    EXPECT_FALSE(s.monsters.contains(2));
    EXPECT_EQ(messages(log), std::vector<std::string>{"monster class 9999 is not drawn yet"});
    EXPECT_EQ(s.rng, want);  // other classes draw nothing

    s.name_player(5, "nobody");
    EXPECT_TRUE(s.characters.empty());
}

TEST_F(WorldSceneGl, HelpersReadTheSceneState) {
    auto s = town();
    EXPECT_TRUE(s->hero_in_safe_zone());
    s->name_player(0x4001, "Ash");
    EXPECT_EQ(s->find_by_name("Ash", "Me"), (sel::Target{sel::PLAYER, 0x4001}));
    EXPECT_EQ(s->find_by_name("Me", "Me"), (sel::Target{sel::HERO, 0}));
    s->characters.at(0x4001).dying = 1;
    EXPECT_EQ(s->find_by_name("Ash", "Me"), std::nullopt);

    // In the safe zone a pointed monster gives the plain cursor; the held button pushes.
    s->pointed = sel::Target{sel::MONSTER, 3};
    input::FrameInput in;
    EXPECT_EQ(s->cursor(in), 0);
    in.left_held = true;
    EXPECT_EQ(s->cursor(in), 1);
    s->hero->place(60, 60, &*s->terrain, s->player_models);
    EXPECT_FALSE(s->hero_in_safe_zone());
    EXPECT_EQ(s->cursor(in), 2);
    s->pointed_item = 4;
    EXPECT_EQ(s->cursor(in), 3);

    struct Row {
        std::uint8_t class_byte, skill, want;
    };
    const Row rows[] = {{0, 40, 2}, {0, 19, 1}, {1 << 5, 48, 2}, {1 << 5, 1, 1}, {2 << 5, 24, 1},
                        {2 << 5, 26, 2}, {0x80, 63, 2}, {0x80, 62, 1}, {3 << 5, 67, 2},
                        {3 << 5, 75, 2}, {3 << 5, 76, 1}};
    for (const Row& r : rows) {
        s->engagement = 0;
        s->engage_after_skill(r.class_byte, r.skill);
        EXPECT_EQ(s->engagement, r.want) << int(r.class_byte) << " " << int(r.skill);
    }
    s->auto_attack = 0;
    s->engagement = 0;
    s->engage_after_skill(0, 19);
    EXPECT_EQ(s->engagement, 0);
}

TEST_F(WorldSceneGl, TheTownDrawsDressedFiguresAndMonsters) {
    auto s = town();
    s->monsters.at(3).dying = 1;
    gfx::Frame f = frame();
    s->draw_pass(f, 1000.0f);
    ASSERT_FALSE(f.cmds.empty());
    EXPECT_TRUE(std::holds_alternative<gfx::View>(f.cmds.front()));
    EXPECT_EQ(std::count_if(f.cmds.begin(), f.cmds.end(),
                            [](const gfx::Cmd& c) { return std::holds_alternative<gfx::View>(c); }),
              1);
    // Characters, then monsters in id order, then the hero.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> order;
    for (const auto& d : s->drawn)
        order.emplace_back(d.kind, d.kind == sel::HERO ? 0 : d.id);
    using P = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(order, (std::vector<P>{{1, 0x4000}, {1, 0x4001}, {0, 3}, {0, 7}, {0, 9}, {2, 0}}));
    EXPECT_EQ(s->drawn[2].dying, 1);
    EXPECT_EQ(s->drawn[2].category, sel::CATEGORY_MONSTER);
    EXPECT_FLOAT_EQ(s->drawn[2].high.z - s->drawn[2].position.z, 80.0f);  // model 405
    EXPECT_FLOAT_EQ(s->drawn[4].high.z - s->drawn[4].position.z, 120.0f);  // a dressed figure

    // The ground comes before the figures, the figures before the monsters' own models.
    const auto listed = testkit::commands(f);
    const auto first = [&](auto&& pick) {
        const auto it = std::find_if(listed.begin(), listed.end(), pick);
        return static_cast<std::size_t>(it - listed.begin());
    };
    const auto ground_at = first([&](const testkit::Command& c) {
        return std::any_of(s->terrain->tiles.begin(), s->terrain->tiles.end(),
                           [&](const auto& t) { return t && *t == c.tex; });
    });
    const auto skin_at = first([&](const testkit::Command& c) {
        return std::any_of(s->player_models.skins.begin(), s->player_models.skins.end(),
                           [&](const auto& t) { return t && *t == c.tex; });
    });
    const auto* brute_model = s->monster_models.class_model(405);
    ASSERT_NE(brute_model, nullptr);
    ASSERT_FALSE(brute_model->model.textures.empty());
    ASSERT_TRUE(brute_model->model.textures[0]);
    const auto brute_tex = *brute_model->model.textures[0];
    const auto brute_at = first([&](const testkit::Command& c) { return c.tex == brute_tex; });
    EXPECT_LT(ground_at, skin_at);
    EXPECT_LT(skin_at, brute_at);
    EXPECT_LT(brute_at, listed.size());

    auto pic = snap(f, "world_scene_town.png");
    ASSERT_TRUE(pic) << pic.error();
    // The red brute and the green beast stand where the camera projects them.
    const auto cam = s->camera();
    const auto at = [&](glm::vec3 p) {
        const auto q = pick::project(cam, {0, 0, 640, 432}, p, 640, 480);
        EXPECT_TRUE(q);
        return pic->at(static_cast<std::uint32_t>(q->x), static_cast<std::uint32_t>(q->y));
    };
    const auto brute = at(s->monsters.at(3).walker.position + glm::vec3(0, 0, 100));
    EXPECT_GT(brute[0], brute[1] + 40) << "brute " << int(brute[0]) << "," << int(brute[1]);
    const auto beast = at(s->monsters.at(7).walker.position + glm::vec3(0, 0, 40));
    EXPECT_GT(beast[1], beast[0] + 30) << "beast " << int(beast[0]) << "," << int(beast[1]);
    // The paved town is drawn under them: the corner of the view is not the clear colour.
    EXPECT_FALSE(testkit::pixel_near(*pic, 20, 420, {51, 77, 128, 255}, 6));

    // A hidden monster is neither drawn nor in the list.
    s->monsters.at(7).gone = true;
    gfx::Frame g = frame();
    s->draw_pass(g, 1040.0f);
    EXPECT_TRUE(std::none_of(s->drawn.begin(), s->drawn.end(), [](const sel::Drawn& d) {
        return d.kind == sel::MONSTER && d.id == 7;
    }));
}

TEST_F(WorldSceneGl, Map10DrawsNoGroundAndTicksAreReplayedOnce) {
    auto s = town();
    const auto tile_draws = [&](const gfx::Frame& f) {
        std::size_t n = 0;
        for (const auto& c : testkit::commands(f))
            for (const auto& t : s->terrain->tiles)
                if (t && c.tex == *t)
                    ++n;
        return n;
    };
    gfx::Frame ground = frame();
    s->draw_pass(ground, 0.0f);
    EXPECT_GT(tile_draws(ground), 0u);
    s->map = 10;
    gfx::Frame sky = frame();
    s->draw_pass(sky, 0.0f);
    EXPECT_EQ(tile_draws(sky), 0u);

    // A live ground mark draws on the terrain; one whose bitmap is not known is skipped.
    ASSERT_FALSE(s->effects.bitmaps.empty());
    const auto& mark = s->effects.bitmaps.front();
    const auto marks = [&](const gfx::Frame& f) {
        std::size_t n = 0;
        for (const auto& c : testkit::commands(f))
            n += c.tex == mark.tex ? 1 : 0;
        return n;
    };
    s->map = 0;
    gfx::Frame plain = frame();
    s->draw_pass(plain, 0.0f);
    effects::Pointer p;
    p.bitmap = mark.id;
    p.scale = 80.0f;
    p.position = s->hero->walker.position;
    p.alpha = 1.0f;
    p.live = 1;
    s->effects.pointers.push_back(p);
    p.bitmap = 999999;
    s->effects.pointers.push_back(p);
    gfx::Frame marked = frame();
    s->draw_pass(marked, 0.0f);
    EXPECT_EQ(marks(marked), marks(plain) + 1);
    s->effects.pointers.clear();

    // Map 34's sparks over the water are replayed per tick counted, then the count is zero.
    s->map = 34;
    s->effects.recording.on = true;
    s->focus = {17600.0f, 9600.0f, 0.0f};  // over the lake
    s->hero.reset();
    s->characters.clear();
    s->monsters.clear();
    s->frame_ticks = 0;
    gfx::Frame none = frame();
    s->draw_pass(none, 0.0f);
    EXPECT_TRUE(s->effects.recording.calls.empty());
    s->frame_ticks = 40;
    gfx::Frame some = frame();
    s->draw_pass(some, 0.0f);
    EXPECT_EQ(s->frame_ticks, 0u);
    EXPECT_FALSE(s->effects.recording.calls.empty());
}

TEST_F(WorldSceneGl, WaterIsUpdatedOncePerTickOldestFirst) {
    WorldScene s(*ctx, 50);  // no terrain, no actors: only the water draws from the state
    s.objects.water.emplace();
    s.ticks = 100;
    s.frame_ticks = 3;
    s.focus = {12800.0f, 12800.0f, 0.0f};
    water::Water want;
    std::uint32_t rng = s.rng;
    for (std::int32_t i = 0; i < 3; ++i)
        want.update(98 + i, 128, 128, rng, 500.0f - 40.0f * static_cast<float>(2 - i));
    gfx::Frame f = frame();
    s.draw_pass(f, 500.0f);
    EXPECT_EQ(s.rng, rng);
    EXPECT_EQ(s.objects.water->ripple, want.ripple);
    EXPECT_EQ(s.objects.water->swell_a, want.swell_a);
    // A frame without a tick updates nothing and still draws the water.
    const auto before = s.objects.water->ripple;
    gfx::Frame g = frame();
    s.draw_pass(g, 520.0f);
    EXPECT_EQ(s.objects.water->ripple, before);
    EXPECT_GT(g.vertices.size(), 0u);
}

TEST_F(WorldSceneGl, AmbienceAndMusicOnTheSound) {
    auto s = town();
    auto& sound = ctx->sound;
    // In the paved town (tile 4): the pub music, no wind.
    s->tick(0.0f);
    ASSERT_EQ(s->focus_tile, 4);
    sound.play(scenes::world::audio::WIND, true);
    s->sound_pass(sound);
    s->music_pass(sound);
    EXPECT_FALSE(sound.voice(scenes::world::audio::WIND));
    EXPECT_EQ(sound.music_path(), std::string(scenes::world::audio::PUB));
    // On a safe cell of another tile: the main theme and the wind loop.
    s->terrain->layer1[125 * terrain::SIDE + 125] = 1;
    s->hero->place(125, 125, &*s->terrain, s->player_models);
    s->focus = s->hero->walker.position;
    s->tick(40.0f);
    ASSERT_NE(s->focus_tile, 4);
    s->sound_pass(sound);
    s->music_pass(sound);
    EXPECT_TRUE(sound.voice(scenes::world::audio::WIND));
    EXPECT_EQ(sound.music_path(), std::string(scenes::world::audio::MAIN_THEME));
    // The rain loop joins the wind while the effects' rain level is 1 or more.
    EXPECT_FALSE(sound.voice(scenes::world::audio::RAIN));
    s->effects.leaf_state[0] = 1;
    s->sound_pass(sound);
    EXPECT_TRUE(sound.voice(scenes::world::audio::RAIN));
    // Clips the actors queued play once through the gathered queue.
    s->characters.at(0x4000).sounds = {9};
    s->gather_sounds();
    EXPECT_EQ(s->pending_sounds, std::vector<std::uint16_t>{9});
    s->sound_pass(sound);
    EXPECT_TRUE(s->pending_sounds.empty());
    EXPECT_EQ(std::get<sound::Heard::Clip>(sound.heard().back().what).id, 9);

    // The castle music of map 30 carries on into a map without music.
    WorldScene castle(*ctx, 30);
    castle.music_restart = true;
    castle.music_pass(sound);
    EXPECT_EQ(sound.music_path(), std::string(scenes::world::audio::CASTLE));
    EXPECT_FALSE(castle.music_restart);
    WorldScene quiet(*ctx, 50);
    quiet.music_pass(sound);
    EXPECT_EQ(sound.music_path(), std::string(scenes::world::audio::CASTLE));
}

TEST_F(WorldSceneGl, TheCursorIsDrawnOnlyOnAFrameWithASize) {
    const auto cursors = ui::cursors::Cursors::load(*ctx);
    ASSERT_TRUE(cursors.slots[0].loaded());
    gfx::Frame f = frame();
    cursors.draw(f, 0, 320.0f, 240.0f, 0.0f);
    EXPECT_EQ(testkit::commands(f).size(), 1u);
    for (const glm::vec2 base : {glm::vec2(0.0f, 480.0f), glm::vec2(640.0f, 0.0f)}) {
        gfx::Frame empty = frame();
        empty.base = base;
        cursors.draw(empty, 0, 320.0f, 240.0f, 0.0f);
        EXPECT_TRUE(empty.cmds.empty());
    }
}

}  // namespace
