// The generated sample world loaded through every reader that uses it, windowless: each load
// succeeds with no warning logged, the maps hold the features the world is built from (hills,
// water, a walled safe zone paved with tile 4), the figures move between key frames, and two
// runs of the generator write the same bytes.
#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "base/math.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "effects/textures.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"
#include "mix/table.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/models.hpp"
#include "objects/objects.hpp"
#include "sound/sound.hpp"
#include "tables/gates.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "terrain/terrain.hpp"
#include "ui/char_make.hpp"
#include "ui/cursors.hpp"
#include "ui/draw.hpp"
#include "ui/interface/bar.hpp"
#include "ui/interface/skill_bar.hpp"
#include "view/camera.hpp"

#include <testkit/log_capture.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/monsters.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/sample_data.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <set>

using namespace vorn_3d;

namespace {

namespace fs = std::filesystem;

std::string warnings(const testkit::LogCapture& log) {
    std::string out;
    for (const auto& line : log.lines())
        out += fmt::format("{}: {}\n", line.target, line.message);
    return out;
}

class SampleWorld : public testkit::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        log = std::make_unique<testkit::LogCapture>("warn");
    }
    void TearDown() override {
        if (log) {
            EXPECT_EQ(warnings(*log), "");
        }
        log.reset();
        SampleWorldTest::TearDown();
    }

    std::unique_ptr<testkit::LogCapture> log;
};

TEST_F(SampleWorld, MapsLoadWithTheirTilesAndFeatures) {
    for (const std::uint8_t map : {0, 54, 55}) {
        SCOPED_TRACE(int{map});
        auto t = terrain::Terrain::load(*ctx, map);
        ASSERT_TRUE(t) << t.error().message;
        for (std::size_t n = 0; n < 14; ++n)
            EXPECT_TRUE(t->tiles[n]) << "tile " << n;
        for (const auto& grass : t->grass)
            EXPECT_TRUE(grass);
        std::size_t water = 0, paved_safe = 0, walls = 0;
        for (std::size_t i = 0; i < terrain::POINTS; ++i) {
            water += t->layer1[i] == terrain::WATER_TILE;
            paved_safe += t->layer1[i] == 4 && (t->attributes[i] & terrain::SAFE_ZONE);
            walls += t->attributes[i] == 0x04;
        }
        EXPECT_GT(water, 200u);
        EXPECT_GT(paved_safe, 400u);
        EXPECT_GT(walls, 60u);
        const auto [low, high] = std::minmax_element(t->heights.begin(), t->heights.end());
        EXPECT_GT(*high - *low, 60.0f);  // hills, not a flat board
        if (map == 54) {
            // The character screen's figures stand at height 163 in an arc inside the town.
            for (const auto& [x, y] : {std::pair{12880.0f, 15046.0f}, {13349.6f, 15527.0f}}) {
                EXPECT_NEAR(t->height(x, y), 163.0f, 4.0f);
                const std::size_t i = static_cast<std::size_t>(y / 100) * terrain::SIDE +
                                      static_cast<std::size_t>(x / 100);
                EXPECT_TRUE(t->attributes[i] & terrain::SAFE_ZONE);
            }
        }
    }
}

// Map 0 straight from above over the south-east corner of the town and the lake: paving inside
// the walls, the wall, grass, the path out of the gate and water.
TEST_F(SampleWorld, Map0DrawsTownGrassAndLake) {
    auto t = terrain::Terrain::load(*ctx, 0);
    ASSERT_TRUE(t) << t.error().message;
    const auto view =
        testkit::TopView::over(15000.0f, 11000.0f, 6000.0f, 9000.0f, {0.0f, 0.0f, 400.0f, 300.0f});
    auto frame = view.frame({1.0f, 0.0f, 1.0f, 1.0f});
    t->render(frame, view.frustum, 0.0f);
    const auto pic = snap(frame, "sample_map0.png");
    ASSERT_TRUE(pic) << pic.error();

    // The colour at the centre of cell (x, y), ground heights being small beside the camera's.
    const auto at = [&](int x, int y) {
        const float wx = 100.0f * static_cast<float>(x) + 50.0f, wy = 100.0f * static_cast<float>(y) + 50.0f;
        const auto [px, py] = view.pixel(wx, wy);
        return pic->at(px, py);
    };
    const auto greyish = [](testkit::Rgba c) {
        return std::abs(c[0] - c[2]) < 40 && c[0] > 90;
    };
    const auto blue = [](testkit::Rgba c) { return c[2] > c[0] + 40 && c[2] > c[1]; };
    const auto green = [](testkit::Rgba c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; };
    const auto brown = [](testkit::Rgba c) { return c[0] > c[1] && c[1] > c[2] + 15; };
    EXPECT_TRUE(greyish(at(140, 130)));  // paving inside the walls
    EXPECT_TRUE(blue(at(176, 96)));      // the lake's middle
    EXPECT_TRUE(green(at(165, 125)));    // grass east of the town
    EXPECT_TRUE(brown(at(160, 136)));    // the path out of the east gate
}

TEST_F(SampleWorld, FiguresLoadWithEveryPartAndMove) {
    auto m = character::PlayerModels::load(*ctx);
    ASSERT_TRUE(m.player);
    EXPECT_EQ(m.player->bmd.actions.size(), 212u);
    EXPECT_EQ(m.player_play.size(), 212u);
    EXPECT_EQ(m.parts.size(), 25u);  // five kinds for each of five classes
    EXPECT_TRUE(m.shadow);
    EXPECT_TRUE(m.angel);
    for (std::size_t i = 0; i < m.skins.size(); ++i)
        EXPECT_EQ(m.skins[i].has_value(), i != 7) << "skin " << i;
    EXPECT_TRUE(m.hairs[8]);
    for (const auto& sheen : m.sheens)
        EXPECT_TRUE(sheen);
    for (const auto& pass : m.item_maps.passes)
        EXPECT_TRUE(pass.loaded());
    EXPECT_EQ(m.item_table.name(0, 1), "Short Sword");
    ASSERT_EQ(m.sets.names().size(), 2u);
    EXPECT_EQ(m.sets.names()[1], "Guard Set");

    for (const auto& [group, index] : {std::pair<int, int>{0, 0}, {0, 1}, {1, 0}, {2, 0}, {3, 0},
                                      {4, 0}, {5, 0}, {6, 0}, {6, 1}, {7, 0}, {8, 0}, {9, 0},
                                      {10, 0}, {11, 0}, {12, 0}, {12, 1}, {12, 2}}) {
        const auto g = static_cast<std::uint8_t>(group), i = static_cast<std::uint8_t>(index);
        m.load_item(*ctx, g, i);
        const model::Model* item = m.item(g, i);
        ASSERT_NE(item, nullptr) << group << "," << index;
        EXPECT_TRUE(item->textures[0]) << group << "," << index;
    }

    // Where a bone stands at a frame of an action.
    std::vector<math::Mat34> bones;
    const auto at = [&](std::uint32_t action, float frame, std::size_t bone) {
        m.player->animate(bones, model::Anim{action, action, frame, frame}, glm::vec3(0.0f),
                          glm::vec2(0.0f), 0.0f);
        return math::transform(glm::vec3(0.0f), bones.at(bone));
    };
    // A walking foot and a swinging right hand travel; a standing foot stays put.
    EXPECT_GT(glm::distance(at(13, 0, 7), at(13, 2, 7)), 20.0f);
    EXPECT_GT(glm::distance(at(34, 0, 33), at(34, 3, 33)), 30.0f);
    EXPECT_LT(glm::distance(at(1, 0, 7), at(1, 2, 7)), 2.0f);
    // The head stands above the feet in the rest of a standing action.
    EXPECT_GT(at(1, 0, 20).z, at(1, 0, 7).z + 100.0f);
}

// Class 0's bare figure drawn from its side at four frames of walking (action 13), four of a
// swing (action 34), then sitting (68) and fallen (197), left to right: the frames differ where
// the legs and the right arm move, and the last two figures are lower.
TEST_F(SampleWorld, FiguresWalkAndSwingInPictures) {
    auto m = character::PlayerModels::load(*ctx);
    ASSERT_TRUE(m.player);
    constexpr std::uint32_t W = 800, H = 240;
    // Seen from −x, so world −y runs to the right; figures stand 80 units apart along −y.
    const glm::mat4 matrix = glm::orthoRH_ZO(-400.0f, 400.0f, -20.0f, 220.0f, 10.0f, 3000.0f) *
                             glm::lookAtRH(glm::vec3(-1000.0f, -360.0f, 0.0f),
                                           glm::vec3(0.0f, -360.0f, 0.0f), glm::vec3(0, 0, 1));
    gfx::Frame f = testkit::blank_frame(W, H, {0.1f, 0.1f, 0.2f, 1.0f});
    f.view({0.0f, 0.0f, float(W), float(H)}, matrix);
    for (int k = 0; k < 10; ++k) {
        const std::uint32_t action = k < 4 ? 13 : k < 8 ? 34 : k == 8 ? 68 : 197;
        const float frame = static_cast<float>(k < 4 ? 2 * k : k < 8 ? 2 * (k - 4) : 3);
        const glm::vec3 origin(0.0f, -80.0f * static_cast<float>(k) + 0.0f, 0.0f);
        model::Posed posed;
        m.player->animate(posed.bones, model::Anim{action, action, frame, frame},
                          glm::vec3(0.0f), glm::vec2(0.0f), 0.0f);
        for (std::uint8_t kind = 0; kind < 5; ++kind) {
            const model::Model& part = m.parts.at({kind, 0});
            part.transform_inflated(posed, origin, true, 1.0f, 1.0f);
            model::Draw body;
            body.flags = model::DrawFlags::TEXTURED;
            body.lit = true;
            glm::vec3 light(1.0f);
            part.render_body_lit(f, posed, body, light);
        }
    }
    auto pic = snap(f, "sample_figures.png");
    ASSERT_TRUE(pic) << pic.error();
    // Pixels of figure k's 80-pixel column that are not the background.
    const auto filled = [&](int k, std::uint32_t y0, std::uint32_t y1) {
        std::vector<bool> out;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 0; x < 80; ++x) {
                const auto c = pic->at(static_cast<std::uint32_t>(k) * 80 + x, y);
                out.push_back(c[0] > 40 || c[1] > 40);
            }
        return out;
    };
    const auto differ = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    // Every figure is drawn: its middle is covered.
    for (int k = 0; k < 8; ++k) {
        const auto all = filled(k, 0, H);
        EXPECT_GT(std::count(all.begin(), all.end(), true), 1500) << "figure " << k;
    }
    // Legs (the lower half) move while walking; the arm (the upper half) while swinging.
    EXPECT_GT(differ(filled(0, 140, H), filled(1, 140, H)), 150u);
    EXPECT_GT(differ(filled(4, 0, 120), filled(6, 0, 120)), 150u);
    // Sitting and fallen figures leave the top rows empty that a standing head fills.
    const auto top = [&](int k) {
        const auto rows = filled(k, 0, 60);
        return std::count(rows.begin(), rows.end(), true);
    };
    EXPECT_GT(top(0), 100);
    EXPECT_EQ(top(8), 0);
    EXPECT_EQ(top(9), 0);
}

TEST_F(SampleWorld, EffectsCursorsClipsMusicAndTablesLoad) {
    const auto cursors = ui::cursors::Cursors::load(*ctx);
    for (const auto& picture : cursors.slots)
        EXPECT_TRUE(picture.loaded());

    const auto fx = effects::Effects::load(*ctx, 0);
    EXPECT_GT(fx.bitmaps.size(), 60u);
    EXPECT_NE(fx.bitmap(2002), nullptr);  // the fire of map objects
    EXPECT_NE(fx.bitmap(130), nullptr);   // the map's leaves

    for (const auto& [id, path] : sound::built_in_clips())
        ctx->sound.play(id);
    EXPECT_EQ(ctx->sound.heard().size(), sound::built_in_clips().size());
    for (const auto& [id, path] : sound::built_in_clips())
        EXPECT_NE(ctx->sound.voice(id), nullptr) << path;
    for (const char* music : {"Data\\music\\main_theme.mp3", "Data\\music\\Pub.mp3"}) {
        auto bytes = ctx->data.read(music);
        ASSERT_TRUE(bytes) << music;
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->begin() + 4, "RIFF")) << music;
    }

    const auto texts = texts::Texts::load(ctx->data);
    EXPECT_EQ(texts.size(), 3200u);
    EXPECT_EQ(texts.get(450), "Account");
    EXPECT_EQ(texts.get(451), "Password");
    const auto mix = mix::MixTable::load(ctx->data);
    ASSERT_EQ(mix.recipes(0).size(), 1u);
    EXPECT_EQ(mix.recipes(0)[0].slots.size(), 2u);
}

// The library's own tables name the sample world's items and monsters: every item of the item
// table has its name and size, every monster and NPC the world writes its name and level.
TEST_F(SampleWorld, LibraryTablesNameTheItemsAndMonsters) {
    testkit::LogCapture log;
    const auto items = vorn_client::items::ItemNames::load(world());
    const auto book = vorn_client::monsters::MonsterBook::load(world());
    EXPECT_TRUE(log.lines().empty()) << warnings(log);
    const auto table = items::ItemTable::load(ctx->data);
    std::size_t named = 0;
    for (std::uint8_t group = 0; group < 16; ++group)
        for (std::uint16_t index = 0; index < 64; ++index) {
            const auto i = static_cast<std::uint8_t>(index);
            if (table.name(group, i).empty())
                continue;
            ++named;
            const auto record = table.record(items::ItemTable::code_of(group, i));
            const auto* entry = items.get(group, i);
            ASSERT_NE(entry, nullptr) << int{group} << "-" << index;
            EXPECT_FALSE(entry->name.empty());
            EXPECT_EQ(entry->width, record[36]);
            EXPECT_EQ(entry->height, record[37]);
        }
    EXPECT_EQ(items.size(), named);
    EXPECT_EQ(items.label(0, 1), "Short_Sword (0-01)");
    for (const std::uint16_t number : testkit::sample_monster_numbers()) {
        const auto* kind = book.get(number);
        ASSERT_NE(kind, nullptr) << number;
        EXPECT_FALSE(kind->name.empty());
    }
    ASSERT_NE(book.get(2), nullptr);
    EXPECT_EQ(*book.get(2), (vorn_client::monsters::MonsterKind{"Bull", 14}));
    ASSERT_NE(book.get(226), nullptr);
    EXPECT_EQ(book.get(226)->level, 999u);
}

// The scenery of the three maps: every placed object has its model with its textures, stands
// on dry ground at the ground's height, and map 0 has its town, woods and lights. The gate
// table takes the stone ring on map 0 to the town square.
TEST_F(SampleWorld, ObjectsOfEveryMapAndTheGatesLoad) {
    for (const std::uint8_t map : {0, 54, 55}) {
        SCOPED_TRACE(int{map});
        auto t = terrain::Terrain::load(*ctx, map);
        ASSERT_TRUE(t) << t.error().message;
        const auto o = objects::Objects::load(*ctx, map);
        EXPECT_GT(o.objects.size(), map == 0 ? 150u : 100u);
        std::set<std::uint32_t> kinds;
        for (const auto& obj : o.objects) {
            ASSERT_LT(obj.kind, o.models.size());
            ASSERT_TRUE(o.models[obj.kind]) << "kind " << obj.kind;
            kinds.insert(obj.kind);
            const auto cx = static_cast<std::size_t>(obj.position.x / 100.0f);
            const auto cy = static_cast<std::size_t>(obj.position.y / 100.0f);
            EXPECT_NE(t->layer1[cy * terrain::SIDE + cx], terrain::WATER_TILE);
            EXPECT_NEAR(obj.position.z, t->heights[cy * terrain::SIDE + cx], 0.01f);
        }
        for (const std::uint32_t kind : kinds)
            for (const auto& tex : o.models[kind]->textures)
                EXPECT_TRUE(tex) << "kind " << kind;
        if (map == 0) {
            for (const std::uint32_t kind : {0u, 2u, 30u, 50u, 52u, 81u, 90u, 115u, 116u, 130u})
                EXPECT_TRUE(kinds.contains(kind)) << "kind " << kind;
        }
    }
    const auto gates = gates::Gates::load(ctx->data);
    ASSERT_EQ(gates.gates.size(), gates::GATES);
    EXPECT_EQ(gates.way_out(0, 41, 41, 0, 1), 1);
    EXPECT_EQ(gates.way_out(0, 60, 60, 0, 1), std::nullopt);
    const gates::Gate& square = gates.gates.at(gates.gates[1].target);
    EXPECT_EQ(square.kind, 2);
    EXPECT_EQ(square.map, 0);
    auto t = terrain::Terrain::load(*ctx, 0);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->attributes[square.y1 * terrain::SIDE + square.x1] & terrain::SAFE_ZONE);
}

// A map's ground and scenery through a camera, 320 × 240 over the clear colour magenta, with the
// ground quad of `seen_by` (ground height, lowest and highest height, margin).
std::expected<testkit::Picture, std::string> scene_picture(Ctx& ctx, std::uint8_t map,
                                                           const camera::Camera& cam,
                                                           std::array<float, 4> ground,
                                                           const char* file) {
    auto t = terrain::Terrain::load(ctx, map);
    if (!t)
        return std::unexpected(t.error().message);
    auto o = objects::Objects::load(ctx, map);
    auto fx = effects::Effects::load(ctx, map);
    constexpr float ASPECT = 4.0f / 3.0f;
    auto frustum =
        terrain::Frustum2D::seen_by(cam, ASPECT, ground[0], ground[1], ground[2], ground[3]);
    frustum.clip = cam.mvp(ASPECT);
    auto frame = testkit::blank_frame(320, 240, {1.0f, 0.0f, 1.0f, 1.0f});
    frame.view({0, 0, 320.0f, 240.0f}, cam.mvp(ASPECT));
    t->render(frame, frustum, 0.0f);
    std::uint32_t rng = 1;
    o.render(frame, *t, frustum, rng, fx, nullptr, 0, 0.0f);
    return testkit::render_png(ctx.gfx, frame, testkit::pictures_dir() / file);
}

bool magenta(testkit::Rgba c) {
    return c[0] == 255 && c[1] == 0 && c[2] == 255;
}

// Map 0's town seen from the south at a slant, with its scenery drawn: houses, lamps, trees and
// fences stand above the ground's colours.
TEST_F(SampleWorld, Map0SceneryDrawsOverTheTown) {
    camera::Camera cam;
    cam.x = 13500.0f;
    cam.y = 11500.0f;
    cam.z = 2600.0f;
    cam.angle_x = -50.0f;
    cam.fov = 60.0f;
    cam.distance = 9000.0f;
    const auto pic = scene_picture(*ctx, 0, cam, {0.0f, 0.0f, 400.0f, 300.0f}, "sample_scenery.png");
    ASSERT_TRUE(pic) << pic.error();
    // The roofs' red and the walls' pale plaster show among the ground's greens and greys.
    std::size_t roof = 0, wall = 0, sky = 0;
    for (std::uint32_t y = 0; y < 240; ++y)
        for (std::uint32_t x = 0; x < 320; ++x) {
            const auto c = pic->at(x, y);
            roof += c[0] > 110 && c[0] > c[1] + 50 && c[0] > c[2] + 50 && c[2] > 20;
            wall += c[0] > 160 && c[1] > 145 && c[2] > 110 && c[0] > c[2] + 20;
            sky += magenta(c);
        }
    EXPECT_GT(roof, 150u);
    EXPECT_GT(wall, 150u);
    EXPECT_LT(sky, 320u * 240u / 2);
}

// Map 54 through the character screen's fixed camera: its town's paving fills the lower half of
// the view where the figures stand, with scenery about it.
TEST_F(SampleWorld, Map54ShowsItsTownToTheCharacterScreen) {
    camera::Camera cam;
    cam.x = 13909.0f;
    cam.y = 14482.0f;
    cam.z = 543.0f;
    cam.angle_x = -84.5f;
    cam.angle_z = -45.0f;
    cam.fov = 35.0f;
    cam.distance = 11519.9f / 1.4f;
    const auto pic = scene_picture(*ctx, 54, cam, {163.0f, -2000.0f, 163.0f, 2000.0f}, "sample_map54.png");
    ASSERT_TRUE(pic) << pic.error();
    std::size_t clear = 0;
    for (std::uint32_t y = 120; y < 240; ++y)
        for (std::uint32_t x = 0; x < 320; ++x)
            clear += magenta(pic->at(x, y));
    EXPECT_EQ(clear, 0u);
}

// Every monster and NPC class of the sample loads with its textures, seven actions at least,
// its clips, and a death (action 6) that ends lower than it starts.
TEST_F(SampleWorld, MonstersAndNpcsLoadWithActionsAndSounds) {
    monster::MonsterModels models;
    const auto numbers = testkit::sample_monster_numbers();
    ASSERT_GE(numbers.size(), 8u);
    std::vector<math::Mat34> bones;
    for (const std::uint16_t number : numbers) {
        SCOPED_TRACE(number);
        const monster::MonsterClass* cls = monster::table::class_of(number);
        ASSERT_NE(cls, nullptr);
        models.load_class(*ctx, *cls, 0);
        const monster::ClassModel* cm = models.class_model(cls->model);
        ASSERT_NE(cm, nullptr);
        ASSERT_GE(cm->model.bmd.actions.size(), 7u);
        for (const auto& tex : cm->model.textures)
            EXPECT_TRUE(tex);
        std::vector<std::uint16_t> clips;
        monster::table::register_sounds([&](std::uint16_t clip, std::string_view) { clips.push_back(clip); },
                                        cls->model);
        if (cls->model < 544 || cls->model == 547) {
            EXPECT_FALSE(clips.empty());
        }
        for (const std::uint16_t clip : clips) {
            ctx->sound.play(clip);
            EXPECT_NE(ctx->sound.voice(clip), nullptr) << clip;
        }
        // Dying moves the body: some bone ends far from where it started, and the body bone
        // (1) ends lower.
        const auto at = [&](float frame) {
            cm->model.animate(bones, model::Anim{6, 6, frame, frame}, glm::vec3(0.0f),
                              glm::vec2(0.0f), 0.0f);
            std::vector<glm::vec3> points;
            for (const auto& b : bones)
                points.push_back(math::transform(glm::vec3(0.0f), b));
            return points;
        };
        const auto first = at(0.0f);
        const auto last = at(static_cast<float>(cm->model.bmd.actions[6].key_count - 1));
        float moved = 0.0f;
        for (std::size_t b = 0; b < first.size(); ++b)
            moved = std::max(moved, glm::distance(first[b], last[b]));
        EXPECT_GT(moved, 20.0f);
        EXPECT_LT(last.at(1).z, first.at(1).z - 5.0f);
    }
}

// The monsters from their side standing, mid-stride and dead, one row each: each is drawn, and
// the dead lie lower than the standing.
TEST_F(SampleWorld, MonstersStandWalkAndDieInPictures) {
    monster::MonsterModels models;
    const auto numbers = testkit::sample_monster_numbers();
    const std::size_t n = numbers.size();
    const std::uint32_t W = 120 * static_cast<std::uint32_t>(n), H = 3 * 160;
    const glm::mat4 matrix =
        glm::orthoRH_ZO(-float(W) / 2, float(W) / 2, -20.0f, float(H) - 20.0f, 10.0f, 3000.0f) *
        glm::lookAtRH(glm::vec3(-1000.0f, 0.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0, 0, 1));
    gfx::Frame f = testkit::blank_frame(W, H, {0.1f, 0.1f, 0.2f, 1.0f});
    f.view({0.0f, 0.0f, float(W), float(H)}, matrix);
    constexpr std::array<std::pair<std::uint32_t, float>, 3> ROWS{{{0, 0.0f}, {2, 2.0f}, {6, 5.0f}}};
    for (std::size_t i = 0; i < n; ++i) {
        const monster::MonsterClass* cls = monster::table::class_of(numbers[i]);
        ASSERT_NE(cls, nullptr);
        models.load_class(*ctx, *cls, 0);
        const monster::ClassModel* cm = models.class_model(cls->model);
        ASSERT_NE(cm, nullptr);
        for (std::size_t row = 0; row < ROWS.size(); ++row) {
            const auto [action, frame] = ROWS[row];
            // Seen from −x: world y runs to the left, so columns go along −y.
            const glm::vec3 origin(0.0f, float(W) / 2 - 60.0f - 120.0f * float(i),
                                   float(H) - 180.0f - 160.0f * float(row));
            model::Posed posed;
            cm->model.animate(posed.bones, model::Anim{action, action, frame, frame},
                              glm::vec3(0.0f), glm::vec2(0.0f), 0.0f);
            cm->model.transform_inflated(posed, origin, true, 1.0f, 0.8f);
            model::Draw body;
            body.flags = model::DrawFlags::TEXTURED;
            body.lit = true;
            glm::vec3 light(1.0f);
            cm->model.render_body_lit(f, posed, body, light);
        }
    }
    auto pic = snap(f, "sample_monsters.png");
    ASSERT_TRUE(pic) << pic.error();
    const auto filled = [&](std::size_t i, std::uint32_t y0, std::uint32_t y1) {
        std::size_t count = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 0; x < 120; ++x) {
                const auto c = pic->at(static_cast<std::uint32_t>(i) * 120 + x, y);
                count += c[0] > 40 || c[1] > 40;
            }
        return count;
    };
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(numbers[i]);
        EXPECT_GT(filled(i, 0, 160), 300u);    // standing
        EXPECT_GT(filled(i, 160, 320), 300u);  // walking
        EXPECT_GT(filled(i, 320, 480), 200u);  // dead
    }
}

// The mounts, the flyer and the raven, with their textures and enough actions for what their
// owners do; the companion items of the pet slot.
TEST_F(SampleWorld, CompanionsAndTheRavenLoad) {
    struct Want {
        const char* file;
        const char* textures;
        std::size_t actions, bones;
    };
    for (const Want& w : {Want{"Rider01.bmd", "Item\\", 8, 1}, Want{"Rider02.bmd", "Skill\\", 8, 1},
                          Want{"AshenSteed.bmd", "Skill\\", 7, 28}, Want{"Raven.bmd", "Skill\\", 4, 1}}) {
        SCOPED_TRACE(w.file);
        auto m = model::Model::load_textured(*ctx, "Skill\\", w.file, w.textures, 1, 0);
        ASSERT_TRUE(m) << m.error();
        EXPECT_GE(m->bmd.actions.size(), w.actions);
        EXPECT_GE(m->bmd.bones.size(), w.bones);
        for (const auto& tex : m->textures)
            EXPECT_TRUE(tex);
        // The raven is drawn from mesh 3 (its body) and one of meshes 0 to 2 by grade.
        if (std::string_view(w.file) == "Raven.bmd") {
            EXPECT_EQ(m->bmd.meshes.size(), 4u);
        }
        for (const auto& a : m->bmd.actions)
            EXPECT_GE(a.key_count, 4);
        // Key frames move the legs of a walking mount (action 2, the steed's 1) and the wings of
        // a flying raven (action 0): a point at the end of bone 3 travels between frames 0 and 2.
        std::vector<math::Mat34> bones;
        const std::string_view file = w.file;
        const std::uint32_t action = file == "Raven.bmd" ? 0 : file == "AshenSteed.bmd" ? 1 : 2;
        const auto tip = [&](float frame) {
            m->animate(bones, model::Anim{action, action, frame, frame}, glm::vec3(0.0f),
                       glm::vec2(0.0f), 0.0f);
            return math::transform(glm::vec3(30.0f, 0.0f, -60.0f), bones.at(3));
        };
        EXPECT_GT(glm::distance(tip(0.0f), tip(2.0f)), 10.0f);
    }
    EXPECT_TRUE(ctx->textures.load(ctx->gfx, ctx->data, "Skill\\dkthreebody_r.jpg", gfx::Filter::Linear,
                                   gfx::Wrap::Repeat));
    auto players = character::PlayerModels::load(*ctx);
    for (const std::uint8_t index : {0, 2, 3, 4, 5}) {
        players.load_item(*ctx, 13, index);
        const model::Model* item = players.item(13, index);
        ASSERT_NE(item, nullptr) << int{index};
        EXPECT_TRUE(item->textures[0]);
    }
    EXPECT_GE(players.item(13, 0)->bmd.actions.at(0).key_count, 4);  // the flyer flaps
}

TEST_F(SampleWorld, ModelEffectsOfMap0Load) {
    const auto pool = model_effects::ModelEffects::load(*ctx, 0);
    EXPECT_EQ(pool.models.size(), 56u);
    for (const auto& m : pool.models) {
        SCOPED_TRACE(m.kind);
        ASSERT_FALSE(m.model.textures.empty());
        EXPECT_TRUE(m.model.textures[0]);
    }
    EXPECT_NE(pool.model_of(247), nullptr);  // the plain arrow
    EXPECT_NE(pool.model_of(295), nullptr);  // a stone coffin
}

// Every interface picture of the table loads, the bar and the character maker find theirs, the
// login logo and the five faces load, and the skill table reads back.
TEST_F(SampleWorld, InterfacePicturesLogoFacesAndSkillsLoad) {
    const auto names = testkit::sample_interface_pictures();
    EXPECT_GT(names.size(), 60u);
    for (const std::string& name : names) {
        const gfx::Pic pic = gfx::Pic::load(*ctx, name);
        EXPECT_TRUE(pic.tex) << name;
        EXPECT_EQ(pic.alpha, name.ends_with(".tga")) << name;
    }
    const auto bar = ui::interface::bar::Bar::load(*ctx);
    for (const auto& pic : bar.pics)
        EXPECT_TRUE(pic.tex);
    const ui::char_make::CharMake maker(*ctx);
    for (const auto& face : maker.faces) {
        ASSERT_TRUE(face);
        EXPECT_EQ(face->bmd.actions.size(), 2u);
    }
    auto logo = model::Model::load_textured(*ctx, "Logo\\", "Logo03.bmd", "Logo\\", 0, 1);
    ASSERT_TRUE(logo) << logo.error();
    for (const auto& tex : logo->textures)
        EXPECT_TRUE(tex);
    const auto skills = skills::SkillTable::load(ctx->data);
    EXPECT_EQ(skills.bytes().size(), 25u * skills::SkillTable::record_length);
    EXPECT_EQ(skills.u16(3, 34), 30);
    EXPECT_EQ(skills.energy_needed(3) > 0, true);
}

// The bottom bar drawn from the sample's pictures: the bar runs along the whole bottom edge,
// the life orb is red and the mana orb blue.
TEST_F(SampleWorld, BottomBarDrawsFromTheSamplePictures) {
    namespace ib = ui::interface;
    const auto bar = ib::bar::Bar::load(*ctx);
    text::Text font(ctx->gfx, std::string(testkit::PICTURE_FONT), 1.0f);
    ASSERT_TRUE(font.has_regular());
    ui::TextWriter writer(font);
    ib::Status s;
    s.level = 10;
    s.exp = static_cast<std::uint32_t>(ib::bar::exp_at_level(10) + 5);
    s.next_exp = ib::bar::exp_at_level(10) + 20;
    s.life = s.max_life = 100;
    s.mana = s.max_mana = 100;
    s.ag = s.max_ag = 10;
    const ib::skill_bar::SkillBar skill_bar;
    const ib::HeroSkills hero;
    const auto table = skills::SkillTable::load(ctx->data);
    const auto texts = texts::Texts::load(ctx->data);
    auto frame = testkit::blank_frame(640, 480);
    bar.render_back(frame);
    bar.render_exp(writer, texts, frame, s, -1, -1);
    bar.render_ag(writer, texts, frame, s, -1, -1);
    bar.render_orbs(writer, texts, frame, s, 0, {0, 0, 0}, skill_bar, hero, table, -1, -1);
    bar.render_sd(writer, texts, frame, s, -1, -1);
    font.flush(ctx->gfx);
    auto pic = snap(frame, "sample_bar.png");
    ASSERT_TRUE(pic) << pic.error();
    std::size_t bar_pixels = 0;
    for (std::uint32_t x = 0; x < 640; ++x) {
        const auto c = pic->at(x, 476);
        bar_pixels += c[0] + c[1] + c[2] > 60;
    }
    EXPECT_GT(bar_pixels, 560u);
    const auto life = pic->at(120, 445), mana = pic->at(510, 445);
    EXPECT_GT(life[0], life[2] + 60) << int{life[0]} << "," << int{life[1]} << "," << int{life[2]};
    EXPECT_GT(mana[2], mana[0] + 60) << int{mana[0]} << "," << int{mana[1]} << "," << int{mana[2]};
}

// Two runs give the same files byte for byte.
TEST(SampleWorldFiles, AreTheSameOnEveryRun) {
    testkit::TempDir again;
    auto written = testkit::write_sample_world(again.path());
    ASSERT_TRUE(written) << written.error();
    testkit::TempDir third;
    ASSERT_TRUE(testkit::write_sample_world(third.path()));
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again.path())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path rel = fs::relative(entry.path(), again.path());
        ASSERT_TRUE(fs::exists(third.path() / rel)) << rel;
        EXPECT_TRUE(testkit::read_file(entry.path()) == testkit::read_file(third.path() / rel)) << rel;
    }
    EXPECT_GT(files, 400u);
}

}  // namespace
