// A dressed player figure with a sword, wings and its shadow, and a highlighted monster with its
// outline, loaded through a windowless scene context, drawn on a grey ground and probed at
// pixels. The pictures go to build/pictures/.

#include "assets/ctx.hpp"
#include "character/figure.hpp"
#include "monster/monster.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>

#include <cstdlib>
#include <filesystem>

using namespace vorn_3d;

namespace {

// Renders two scenes without a window and checks colours at chosen points of the resulting
// pictures. Each test first writes its textures and models to the data folder, then opens the
// context, loads from it, draws into a frame and takes a snapshot. Probe points are given in world
// coordinates and projected through the same camera that drew the frame. Colours are compared by
// the difference between channels, not by exact values, which leaves room for shading.
constexpr std::uint32_t W = 320, H = 240;

// Sums red, green and blue, so the range is 0 to 765; alpha is left out.
int brightness(testkit::Rgba c) {
    return c[0] + c[1] + c[2];
}

// Builds a textured box with root bones and one action of two keys, enough for the model to be
// posed.
testkit::ModelBuilder box(const std::string& name, const std::string& texture, glm::vec3 lo,
                          glm::vec3 hi, std::size_t bones = 1) {
    testkit::ModelBuilder b(name);
    for (std::size_t i = 0; i < bones; ++i)
        b.bone(-1);
    b.action(2);
    b.box(b.mesh(texture, 0), lo, hi);
    return b;
}

// Shared set-up for both pictures: the colour textures, model files in the player folder and one
// fixed camera.
class Pictures : public testkit::PictureTest {
protected:
    void SetUp() override {
        colour("Tan", {200, 150, 100, 255});
        colour("Blue", {60, 80, 200, 255});
        colour("Gold", {240, 200, 30, 255});
        colour("Violet", {170, 60, 220, 255});
        colour("Green", {60, 170, 80, 255});
    }
    void colour(const std::string& name, testkit::Rgba rgba) {
        // Written to both folders, because figures look for textures in Player and monsters in
        // Monster. The models name them with a .jpg ending although the files end in .ozj.
        solid("Player/" + name + ".ozj", 8, 8, rgba);
        solid("Monster/" + name + ".ozj", 8, 8, rgba);
    }
    void put(const testkit::ModelBuilder& b, const std::string& file) {
        testkit::write_file(dir / ("Player/" + file), b.file());
    }
    // Reads through the context, so it can be called only after open() has succeeded.
    model::Model load(const std::string& file) {
        auto m = model::Model::load_textured(*ctx, "Player\\", file, "Player\\", 1, 0);
        EXPECT_TRUE(m) << m.error();
        return *std::move(m);
    }
    // A frame of the camera's view over a grey ground.
    gfx::Frame frame() const {
        gfx::Frame f = look.frame();
        testkit::grey_ground(f, 400.0f, 0.0f);
        return f;
    }
    glm::ivec2 pixel(const glm::vec3& p) const { return look.pixel(p); }
    testkit::Rgba at(const testkit::Picture& pic, const glm::vec3& p) const {
        return look.at(pic, p);
    }

    // The view comes from the negative y side and from above, so the probes aim at the faces with
    // the lowest y.
    testkit::LookView look{W, H, {-200.0f, -520.0f, 320.0f}, {0.0f, 0.0f, 80.0f}};
};

}  // namespace

TEST_F(Pictures, DressedFigureWithSwordWingsAndShadow) {
    testkit::ModelBuilder skeleton("Player");
    // 48 bones, so that index 47, which carries the wings, exists.
    for (int i = 0; i < 48; ++i)
        skeleton.bone(-1);
    skeleton.action(2);
    // Bone 33 carries the right hand and bone 47 the back. Both keys of each bone are equal, so
    // the pose is the same at any time within the action.
    skeleton.key(33, 0, 0, {40, 0, 100});
    skeleton.key(33, 0, 1, {40, 0, 100});
    skeleton.key(47, 0, 0, {0, 20, 120});
    skeleton.key(47, 0, 1, {0, 20, 120});
    put(skeleton, "Player.bmd");
    put(box("Shadow", "Tan.jpg", {-25, -15, 0}, {25, 15, 150}), "Shadow.bmd");
    put(box("Helm", "Tan.jpg", {-12, -12, 140}, {12, 12, 165}), "H.bmd");
    put(box("Body", "Tan.jpg", {-25, -15, 70}, {25, 15, 140}), "A.bmd");
    put(box("Legs", "Blue.jpg", {-20, -12, 0}, {20, 12, 70}), "P.bmd");
    put(box("Sword", "Gold.jpg", {-6, -70, -6}, {6, 5, 6}), "S.bmd");
    put(box("Wings", "Violet.jpg", {-90, 0, -10}, {90, 4, 50}), "W.bmd");
    ASSERT_NO_FATAL_FAILURE(open());
    character::PlayerModels models;
    models.player = load("Player.bmd");
    models.shadow = load("Shadow.bmd");
    // The first number of the key is the body slot: 0 helm, 1 armour, 2 pants.
    models.parts.emplace(std::pair<std::uint8_t, std::uint8_t>{0, 0}, load("H.bmd"));
    models.parts.emplace(std::pair<std::uint8_t, std::uint8_t>{1, 0}, load("A.bmd"));
    models.parts.emplace(std::pair<std::uint8_t, std::uint8_t>{2, 0}, load("P.bmd"));
    // These keys match the first two fields of the worn gear below, which is how the figure finds
    // its sword and wings.
    models.items[{0, 0}] = load("S.bmd");
    models.items[{12, 0}] = load("W.bmd");

    model::Anim anim;
    character::gear::Gear gear;
    gear[character::gear::RIGHT] = character::gear::Worn{0, 0, 0, 0, 0};
    gear[character::gear::WINGS] = character::gear::Worn{12, 0, 0, 0, 0};
    character::Figure figure(anim, gear);
    figure.position = {0, 0, 0};
    figure.ambient = glm::vec3(0.0f);

    gfx::Frame f = frame();
    model::Posed posed;
    character::render_figure(models, posed, f, nullptr, 0, false, figure, nullptr);
    auto pic = snap(f, "figure_dressed.png");
    ASSERT_TRUE(pic) << pic.error();

    // On the front face of the armour. The tan has 200 red against 100 blue, so a margin of 40
    // still holds after some shading.
    const auto chest = at(*pic, {0, -15, 110});
    EXPECT_GT(chest[0], chest[2] + 40);  // the tan armour
    const auto legs = at(*pic, {0, -12, 35});
    EXPECT_GT(legs[2], legs[0] + 40);  // the blue pants
    // The hand bone moves the blade to x 34 to 46, y -70 to 5 and z 94 to 106, and this point lies
    // inside. A margin of 60 also rules out tan, whose green exceeds its blue by only 50.
    const auto blade = at(*pic, {40, -40, 100});
    EXPECT_GT(blade[1], blade[2] + 60);  // the gold sword in the right hand
    EXPECT_GT(blade[0], blade[2] + 60);
    // The back bone puts the wings at y 20 and z 110 to 170. At x -70 the probe is well clear of
    // the body, which ends at -25.
    const auto wing = at(*pic, {-70, 20, 140});
    EXPECT_GT(wing[2], wing[1] + 40);  // violet wings behind the back
    // Ground just left of the legs, where the shadow falls, compared with ground far from the
    // figure.
    const auto shadow = at(*pic, {-45, 0, 0});
    const auto open = at(*pic, {-300, 0, 0});
    EXPECT_LT(brightness(shadow) + 100, brightness(open));
}

TEST_F(Pictures, HighlightedMonsterHasABrighterOutline) {
    // Class model 403 is read from Monster01.bmd, so the file must have this name and exist before
    // the class is loaded.
    testkit::write_file(dir / "Monster/Monster01.bmd",
                        box("Beast", "Green.jpg", {-40, -40, 0}, {40, 40, 100}).file());
    ASSERT_NO_FATAL_FAILURE(open());
    monster::MonsterModels models;
    monster::MonsterClass cls;
    cls.number = 3;
    cls.model = 403;
    models.load_class(*ctx, cls, 0);
    ASSERT_NE(models.class_model(403), nullptr);
    const character::PlayerModels players;
    monster::Monster m(cls, 0, 0, nullptr);
    // Moves the monster from its tile's centre to the world origin, so the box coordinates can be
    // used directly as probe points.
    m.walker.position = {0, 0, 0};

    gfx::Frame f = frame();
    model::Posed posed;
    m.render(models, players, posed, f, nullptr, 0, true, 0.0f, nullptr);
    auto pic = snap(f, "monster_highlighted.png");
    ASSERT_TRUE(pic) << pic.error();

    const auto face = at(*pic, {0, -40, 50});
    EXPECT_GT(face[1], face[0] + 40);  // the green body
    // The outline rim just right of the body's front edge against the ground further out.
    const auto edge = pixel({40, -40, 50});
    // The rim is only a few pixels wide and its exact column is hard to predict, so twelve columns
    // around the edge are scanned and the one with the most red is kept.
    testkit::Rgba rim{};
    for (int dx = -3; dx <= 8; ++dx) {
        const auto c = pic->at(static_cast<std::uint32_t>(edge.x + dx),
                               static_cast<std::uint32_t>(edge.y));
        if (c[0] > rim[0])
            rim = c;
    }
    const auto ground = at(*pic, {150, -150, 0});
    EXPECT_GT(brightness(rim), brightness(ground) + 60);
    // Tells the rim from its neighbours: the grey ground has about equal channels, and the green
    // body has less red than blue.
    EXPECT_GT(rim[0], rim[2] + 40);  // the outline's red
}
