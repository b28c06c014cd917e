// A textured model loaded through the scene context, drawn windowless on the ground with its
// shadow and hover outline, and probed at pixels. The picture goes to build/pictures/.

#include "assets/ctx.hpp"
#include "model/model.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_writer.hpp>

using namespace vorn_3d;
using namespace vorn_3d::model::DrawFlags;
using testkit::brightness;

namespace {

constexpr std::uint32_t W = 320, H = 240;

class ModelPicture : public testkit::PictureTest {
protected:
    void SetUp() override {
        testkit::ModelBuilder b("Box");
        b.action(1);
        b.bone(-1);
        b.box(b.mesh("Data\\Item\\Box.jpg", 0), {-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 100.0f});
        // A small TGA-textured mesh under the box, to see the alpha flag come from the GPU layer.
        b.rectangle(b.mesh("Mark.tga", 1), -5.0f, -5.0f, 5.0f, 5.0f, 1.0f);
        testkit::write_file(dir / "Item/Box.bmd", b.file());
        solid("Item/Box.ozj", 16, 16, {200, 150, 100, 255});
        solid("Item/Mark.ozt", 4, 4, {255, 255, 255, 255});
        ASSERT_NO_FATAL_FAILURE(open());
    }

    testkit::Rgba at(const testkit::Picture& pic, const glm::vec3& p) const {
        return look.at(pic, p);
    }

    testkit::LookView look{W, H, {-150.0f, -400.0f, 300.0f}, {0.0f, 0.0f, 40.0f}};
};

}  // namespace

TEST_F(ModelPicture, LitBodyShadowAndOutline) {
    auto loaded =
        model::Model::load_textured(*ctx, "Data\\Item\\", "Box.bmd", "Data\\Item\\", 1, 0);
    ASSERT_TRUE(loaded) << loaded.error();
    const model::Model& m = *loaded;
    ASSERT_TRUE(m.textures[0] && m.textures[1]);
    EXPECT_EQ(m.alpha, (std::vector<bool>{false, true}));
    EXPECT_EQ(ctx->gfx.texture(*m.textures[1]).filter, gfx::Filter::Nearest);

    gfx::Frame f = look.frame();
    testkit::grey_ground(f, 300.0f, 0.0f);

    model::Posed posed;
    const glm::vec3 origin(0.0f);
    m.animate(posed.bones, {}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
    m.transform_inflated(posed, origin, true, 1.0f, 1.0f);
    m.render_body_shadow(f, posed, -1, -1, origin, 0);

    model::Draw outline;
    m.render_outline(f, posed, {{0.2f, 0.6f, 1.0f}, 1.15f}, origin, outline, 1.0f);

    m.transform_inflated(posed, origin, true, 1.0f, 1.0f);
    model::Draw body;
    body.flags = TEXTURED;
    body.lit = true;
    glm::vec3 light(1.0f);
    m.render_body_lit(f, posed, body, light);

    auto pic = snap(f, "model_body_shadow_outline.png");
    ASSERT_TRUE(pic) << pic.error();

    // The face toward the light (−y) against the side face (−x).
    const auto lit_face = at(*pic, {0.0f, -50.0f, 50.0f});
    const auto side_face = at(*pic, {-50.0f, 0.0f, 50.0f});
    EXPECT_GT(brightness(lit_face), brightness(side_face) + 100);
    EXPECT_GT(lit_face[0], lit_face[2]);  // the texture's orange shows
    // The shadow on the ground beside the box against open ground.
    const auto shadow = at(*pic, {-80.0f, 0.0f, 0.0f});
    const auto ground_px = at(*pic, {-200.0f, 0.0f, 0.0f});
    EXPECT_LT(brightness(shadow) + 100, brightness(ground_px));
    // The rim of the outline behind the box's top against the background further out.
    const auto rim = at(*pic, {0.0f, 53.0f, 108.0f});
    const auto beyond = at(*pic, {0.0f, 90.0f, 160.0f});
    EXPECT_GT(brightness(rim), brightness(beyond) + 100);
    EXPECT_GT(rim[2], rim[0]);  // the outline's blue
}

// A mesh marked R is its own additive blend mesh only in a whole-body draw: drawn alone, as
// items, ravens and object hooks draw their meshes, it is plain textured and opaque.
TEST_F(ModelPicture, AnRMeshDrawnAloneIsOpaque) {
    testkit::ModelBuilder b("Glow");
    b.action(1);
    b.bone(-1);
    b.box(b.mesh("Glow_R.jpg", 0), {-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 100.0f});
    testkit::write_file(dir / "Item/Glow.bmd", b.file());
    solid("Item/Glow_R.ozj", 16, 16, {40, 40, 200, 255});
    auto loaded =
        model::Model::load_textured(*ctx, "Data\\Item\\", "Glow.bmd", "Data\\Item\\", 1, 0);
    ASSERT_TRUE(loaded) << loaded.error();
    const model::Model& m = *loaded;
    ASSERT_TRUE(m.bmd.meshes[0].script && m.bmd.meshes[0].script->r);

    const auto face = [&](bool alone, const char* name) {
        gfx::Frame f = look.frame();
        testkit::grey_ground(f, 300.0f, 0.0f);
        model::Posed posed;
        m.animate(posed.bones, {}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
        m.transform_inflated(posed, glm::vec3(0.0f), false, 1.0f, 1.0f);
        model::Draw d;
        d.flags = TEXTURED;
        if (alone) {
            m.render_mesh_alone(f, posed, 0, d);
        } else {
            glm::vec3 light(1.0f);
            m.render_body_lit(f, posed, d, light);
        }
        auto pic = snap(f, name);
        EXPECT_TRUE(pic) << pic.error();
        return pic ? at(*pic, {0.0f, -50.0f, 50.0f}) : testkit::Rgba{};
    };
    const auto alone = face(true, "model_r_mesh_alone.png");
    EXPECT_NEAR(alone[0], 40, 8);  // the texture itself
    EXPECT_NEAR(alone[2], 200, 8);
    // In the body it adds up with the faces and the ground behind it.
    const auto body = face(false, "model_r_mesh_body.png");
    EXPECT_GT(body[0], alone[0] + 30);
}
