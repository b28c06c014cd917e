// The ostreva body pass drawn windowless: the boss's whole body before its death, nothing but
// the status glow's shell once it has broken, and model 472's meshes. Probed at pixels; the
// pictures go to build/pictures/.

#include "assets/ctx.hpp"
#include "monster/monster.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>

#include <fmt/format.h>

using namespace vorn_3d;

namespace {

constexpr std::uint32_t W = 240, H = 180;

// A box body as mesh 0 and, for `meshes` > 1, smaller boxes stacked on it as the later meshes.
testkit::ModelBuilder body(std::size_t meshes) {
    testkit::ModelBuilder b("Body");
    b.bone(-1);
    b.action(2);
    b.box(b.mesh("Green.jpg", 0), {-40, -40, 0}, {40, 40, 100});
    for (std::size_t m = 1; m < meshes; ++m)
        b.box(b.mesh("Green.jpg", 0), {-10, -10, 100.0f + 10.0f * static_cast<float>(m)},
              {10, 10, 108.0f + 10.0f * static_cast<float>(m)});
    return b;
}

class BodyPictures : public testkit::PictureTest {
protected:
    void open(std::uint16_t id, std::size_t meshes) {
        solid("Monster/Green.ozj", 8, 8, {60, 170, 80, 255});
        testkit::write_file(dir / fmt::format("Monster/Monster{:02}.bmd", id - 402),
                            body(meshes).file());
        ASSERT_NO_FATAL_FAILURE(PictureTest::open());
        cls.model = id;
        cls.number = 64;
        models.load_class(*ctx, cls, 0);
        ASSERT_NE(models.class_model(id), nullptr);
    }
    testkit::Picture draw(monster::Monster& m, const std::string& name) {
        gfx::Frame f = look.frame();
        model::Posed posed;
        m.render(models, players, posed, f, nullptr, 0, false, 0.0f, nullptr);
        return picture(f, name);
    }
    testkit::Rgba at(const testkit::Picture& pic, const glm::vec3& p) const {
        return look.at(pic, p);
    }

    monster::MonsterModels models;
    monster::MonsterClass cls;
    const character::PlayerModels players;
    testkit::LookView look{W, H, {-150.0f, -420.0f, 250.0f}, {0.0f, 0.0f, 60.0f}};
};

}  // namespace

TEST_F(BodyPictures, TheBossDrawsItsBodyUntilItBreaksThenOnlyItsGlow) {
    ASSERT_NO_FATAL_FAILURE(open(467, 7));
    monster::Monster m(cls, 0, 0, nullptr);
    m.walker.position = {0, 0, 0};
    const auto whole = draw(m, "ostreva_boss_whole.png");
    const auto front = at(whole, {0, -40, 50});
    EXPECT_GT(front[1], front[0] + 40);  // the green body
    EXPECT_GT(front[1], 60);

    m.stage = 10;  // broken: no mesh; the status glow of bit 8 draws a blue shell
    m.effects = 0x100;
    const auto broken = draw(m, "ostreva_boss_broken_glow.png");
    const auto shell = at(broken, {0, -52, 100});
    EXPECT_GT(shell[2], shell[1]);
    EXPECT_GT(shell[2], 40);
    EXPECT_LT(shell[1], front[1]);

    m.effects = 0;
    const auto gone = draw(m, "ostreva_boss_broken.png");
    const auto empty = at(gone, {0, -40, 80});
    EXPECT_LT(empty[0] + empty[1] + empty[2], 80);  // only the background
}

TEST_F(BodyPictures, Model472DrawsItsMeshesWithoutAWholeBodyPass) {
    ASSERT_NO_FATAL_FAILURE(open(472, 7));
    monster::Monster m(cls, 0, 0, nullptr);
    m.walker.position = {0, 0, 0};
    const auto pic = draw(m, "ostreva_472.png");
    const auto front = at(pic, {0, -40, 50});
    EXPECT_GT(front[1], front[0] + 40);
    const auto top = at(pic, {0, -10, 164});  // mesh 6, additive on the textured pass
    EXPECT_GT(top[1], 60);
}
