// Monster drawing against a recorded frame: light, outlines, shadows and where the body goes.

#include "fixture.hpp"
#include "monster/monster.hpp"

#include <gtest/gtest.h>
#include <testkit/frame_listing.hpp>
#include <testkit/render.hpp>

#include <algorithm>

using namespace vorn_3d;
using namespace monster_test;
using monster::Monster;

namespace {

// Draws monsters into a recorded frame and checks the resulting commands and vertices, along with
// the light, shadow and outline values a monster computes for itself. A scene owns all that a draw
// needs: textures, class models, player models, flat ground, pose storage and the frame. A test
// registers models under class ids, builds a monster and draws it, then picks out its commands by
// texture. Commands pile up in the frame, so cases that must be compared use separate scenes.
struct Scene {
    testkit::TextureSlots slots;
    monster::MonsterModels models;
    character::PlayerModels players = character_test::models();
    terrain::Terrain ground = character_test::flat(0);
    model::Posed posed;
    gfx::Frame frame = testkit::blank_frame(64, 64);

    // One light over the whole ground, so the expected body light does not depend on where a
    // monster stands.
    Scene() {
        for (auto& l : ground.light)
            l = glm::vec3(0.5f, 0.4f, 0.2f);
    }
    // Puts a model straight into the store without going through the class loader, so no table
    // speeds or head bone are applied. An id already present keeps its old model, because emplace
    // does not overwrite.
    void model(std::uint16_t id, const std::string& texture) {
        monster::ClassModel cm{
            model::Model::with_textures(class_model(7, 5, 1, texture).build(), slots, "", 1, 0),
            std::vector<character::ActionPlay>(7, character::ActionPlay{0.25f, 0, false})};
        models.models.emplace(id, std::move(cm));
    }
    void draw(Monster& m, std::uint8_t map = 0, bool highlight = false) {
        m.render(models, players, posed, frame, &ground, map, highlight, 1000.0f, nullptr);
    }
    // Vertices of every command drawn with `tex`.
    std::vector<gfx::Vertex> drawn(gfx::TexId tex) const {
        // Gathers across commands, since one texture may be drawn by several of them, as with
        // outlines.
        std::vector<gfx::Vertex> out;
        const auto cmds = testkit::commands(frame);
        for (std::size_t i = 0; i < cmds.size(); ++i)
            if (cmds[i].tex == tex) {
                const auto v = testkit::command_vertices(frame, i);
                out.insert(out.end(), v.begin(), v.end());
            }
        return out;
    }
    std::size_t shadows() const {
        const auto cmds = testkit::commands(frame);
        // A shadow is recognised by its render state and the plain white texture together; either
        // one alone could match other drawing.
        return static_cast<std::size_t>(std::count_if(cmds.begin(), cmds.end(), [](auto& c) {
            return c.state == testkit::st(false, true, false, true, 0) && c.tex == gfx::WHITE;
        }));
    }
};

}  // namespace

TEST(MonsterDraw, ShadowNeedsThreeTenthsOpacity) {
    // The limit is inclusive: 0.3 casts a shadow and 0.25 does not, while the body is drawn at
    // both.
    for (const auto& [alpha, shadow] : {std::pair{0.25f, false}, std::pair{0.3f, true}}) {
        Scene s;
        s.model(403, "body.jpg");
        const MonsterClass cls = row(3, 403);
        Monster m(cls, 10, 10, &s.ground);
        m.alpha = alpha;
        EXPECT_EQ(m.casts_shadow(0), shadow) << alpha;
        s.draw(m);
        EXPECT_EQ(s.shadows() > 0, shadow) << alpha;
        EXPECT_FALSE(s.drawn(*s.slots.id_of("body.jpg")).empty());
    }
    // Two more refusals that do not depend on opacity: class number 105 on map 0, and an ordinary
    // class on map 26.
    const MonsterClass quiet = row(105, 403);
    EXPECT_FALSE(Monster(quiet, 1, 1, nullptr).casts_shadow(0));
    const MonsterClass plain = row(3, 403);
    EXPECT_FALSE(Monster(plain, 1, 1, nullptr).casts_shadow(26));
}

TEST(MonsterDraw, BodyLightFromTerrainClassAndStatus) {
    Scene s;
    const MonsterClass lit = row(3, 404);
    Monster m(lit, 10, 10, &s.ground);
    m.light = {0.1f, 0.1f, 0.1f};
    // The monster's own light is added to the terrain's, giving (0.6, 0.5, 0.3).
    EXPECT_EQ(m.body_light(&s.ground), glm::vec3(0.5f, 0.4f, 0.2f) + glm::vec3(0.1f));
    m.effects = 1;
    // A status colour takes the place of that sum. Going from 1 to 3 sets one more bit, which
    // raises only the blue, from 0.5 to 0.8.
    EXPECT_EQ(m.body_light(&s.ground), glm::vec3(0.3f, 1.0f, 0.5f));
    m.effects = 3;
    EXPECT_EQ(m.body_light(&s.ground), glm::vec3(0.3f, 1.0f, 0.8f));
    MonsterClass dim = row(3, 404);
    dim.lit = 0;
    const Monster d(dim, 10, 10, &s.ground);
    // An unlit class is drawn at a tenth of the light, here (0.05, 0.04, 0.02). Without a terrain
    // the base counts as full white, which leaves 0.1.
    EXPECT_EQ(d.body_light(&s.ground), glm::vec3(0.5f, 0.4f, 0.2f) * 0.1f);
    EXPECT_EQ(d.body_light(nullptr), glm::vec3(0.1f));
}

TEST(MonsterDraw, TheGateIsDrawnSixtyFurtherAlongYButNotItsParts) {
    Scene s;
    s.model(464, "gate.jpg");
    s.model(560, "part.jpg");
    MonsterClass cls = row(90, 464);
    // The part has its own texture so that its vertices can be told from those of the gate.
    cls.parts[4] = 560;
    Monster m(cls, 10, 10, &s.ground);
    s.draw(m);
    const auto gate = s.drawn(*s.slots.id_of("gate.jpg"));
    const auto part = s.drawn(*s.slots.id_of("part.jpg"));
    ASSERT_FALSE(gate.empty());
    ASSERT_FALSE(part.empty());
    // Dereferences the smallest element, so the lists must not be empty; the two assertions above
    // see to that.
    const auto min_y = [](const std::vector<gfx::Vertex>& v) {
        return std::min_element(v.begin(), v.end(), [](auto& a, auto& b) {
                   return a.pos.y < b.pos.y;
               })->pos.y;
    };
    // Tile 10 has its centre at 10 * 100 + 50 = 1050 and the square reaches 40 to each side, so
    // the part starts at 1010 and the gate at 1070.
    EXPECT_FLOAT_EQ(min_y(part), 1050.0f - 40.0f);
    EXPECT_FLOAT_EQ(min_y(gate), 1050.0f - 40.0f + 60.0f);
    // The gate casts no shadow even at full opacity.
    EXPECT_EQ(s.shadows(), 0u);
}

TEST(MonsterDraw, OutlinesByNumberAndMap) {
    const MonsterClass npc = row(230, 550);
    Monster m(npc, 1, 1, nullptr);
    m.scale = 2.0f;
    // Each outline has two layers: a wide dark one first, then a narrower bright one.
    const auto green = m.body_outlines(0);
    EXPECT_EQ(green[0].colour, glm::vec3(0.02f, 0.1f, 0.0f));
    EXPECT_FLOAT_EQ(green[0].inflate, 1.2f);
    EXPECT_EQ(green[1].colour, glm::vec3(0.16f, 0.7f, 0.0f));
    EXPECT_FLOAT_EQ(green[1].inflate, 1.08f);
    // Red is reached in two ways: by the NPC, green on map 0, when it stands on map 20, and by
    // class number 3 on map 0.
    for (const MonsterClass& cls : {npc, row(3, 403)}) {
        Monster other(cls, 1, 1, nullptr);
        other.scale = 2.0f;
        const auto red = other.body_outlines(cls.number == 3 ? 0 : 20);
        EXPECT_EQ(red[0].colour, glm::vec3(0.1f, 0.01f, 0.0f));
        EXPECT_FLOAT_EQ(red[0].inflate, 1.05f);
        EXPECT_EQ(red[1].colour, glm::vec3(0.7f, 0.07f, 0.0f));
        EXPECT_FLOAT_EQ(red[1].inflate, 1.02f);
    }
    // Parts take the same colours as the body but may be inflated more: 1.18 here against 1.08 for
    // the body's second layer.
    EXPECT_FLOAT_EQ(m.part_outlines(0)[1].inflate, 1.18f);
    EXPECT_EQ(m.part_outlines(20)[0].colour, glm::vec3(0.1f, 0.01f, 0.0f));
}

TEST(MonsterDraw, HighlightAddsTheOutlinesAndGoneMonstersDrawNothing) {
    Scene plain, lit;
    plain.model(403, "body.jpg");
    lit.model(403, "body.jpg");
    const MonsterClass cls = row(3, 403);
    Monster m(cls, 10, 10, &plain.ground);
    plain.draw(m);
    lit.draw(m, 0, true);
    // The same monster is drawn in both scenes, so the additional commands can only come from the
    // highlight flag.
    EXPECT_GT(testkit::commands(lit.frame).size(), testkit::commands(plain.frame).size());
    // The flag alone stops the drawing; the scene below does have the model.
    m.gone = true;
    Scene none;
    none.model(403, "body.jpg");
    none.draw(m);
    EXPECT_TRUE(testkit::commands(none.frame).empty());
}

TEST(MonsterDraw, WeaponsHangOnTheHandBones) {
    Scene s;
    s.model(404, "body.jpg");
    {
        testkit::ModelBuilder sword("Sword");
        sword.bone(-1);
        sword.action(2);
        sword.rectangle(sword.mesh("sword.jpg", 0), -1, -1, 1, 1, 0);
        s.players.items[{0, 0}] = model::Model::with_textures(sword.build(), s.slots, "", 1, 0);
    }
    // Model 404 holds its right weapon on bone 19.
    testkit::ModelBuilder b("Class");
    // Twenty bones, so that index 19 exists; the model registered at the start has only one.
    for (int i = 0; i < 20; ++i)
        b.bone(-1);
    b.action(5);
    // Lifts bone 19 to height 80 and leaves the others alone, so a sword hung on any other bone
    // would end up at a different height.
    b.key(19, 0, 0, {0, 0, 80});
    b.rectangle(b.mesh("body2.jpg", 0), -40, -40, 40, 40, 0);
    // Needed because emplace would otherwise leave the one-bone model in place.
    s.models.models.erase(404);
    s.models.models.emplace(
        404, monster::ClassModel{model::Model::with_textures(b.build(), s.slots, "", 1, 0),
                                 std::vector<character::ActionPlay>(1)});
    MonsterClass cls = row(3, 404);
    // Item model 634 is the entry {0, 0} of the player items, which is where the sword was stored.
    cls.weapons[0] = 634;
    Monster m(cls, 10, 10, &s.ground);
    s.draw(m);
    const auto v = s.drawn(*s.slots.id_of("sword.jpg"));
    ASSERT_FALSE(v.empty());
    // The ground is at 0 and the sword square is flat at its bone's origin, so the bone's height
    // is the whole result. The tolerance allows for rounding in the transforms.
    EXPECT_NEAR(v[0].pos.z, 80.0f, 1e-3f);
}

TEST(MonsterDraw, DressedFiguresAreDrawnAsPlayerFigures) {
    Scene s;
    s.players.parts.emplace(
        std::pair<std::uint8_t, std::uint8_t>{1, 0},
        model::Model::with_textures(class_model(1, 2, 1, "armour.jpg").build(), s.slots, "", 1,
                                    0));
    // The row names no parts and its model 0 is not in the store, so the armour can only come from
    // the player models.
    const MonsterClass cls = row(34, 0, 2);
    Monster m(cls, 10, 10, &s.ground);
    s.draw(m);
    EXPECT_FALSE(s.drawn(*s.slots.id_of("armour.jpg")).empty());
    const MonsterClass figure_less = row(35, 0, 2);
    Scene empty;
    // Without the base player model there is no skeleton to pose, and the figure is skipped
    // instead of failing.
    empty.players.player.reset();
    Monster bare(figure_less, 10, 10, &empty.ground);
    empty.draw(bare);
    EXPECT_TRUE(testkit::commands(empty.frame).empty());
}
