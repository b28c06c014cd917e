// Objects of maps 31 and 39 drawn through their hooks windowless on a grey ground and probed at
// pixels: map 31's tinted and plain bodies, map 39's hidden kind 0, a two-mesh kind and a kind
// whose last mesh only the later pass draws. The pictures go to build/pictures/.

#include "assets/ctx.hpp"
#include "effects/effects.hpp"
#include "objects/objects.hpp"
#include "terrain/terrain.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>

#include <string>
#include <vector>

using namespace vorn_3d;

namespace {

constexpr std::uint32_t W = 320, H = 240;

class HookPictures : public testkit::PictureTest {
protected:
    void SetUp() override {
        colour("White", {230, 230, 230, 255});
        colour("Red", {200, 40, 40, 255});
        colour("Green", {40, 180, 60, 255});
        colour("Blue", {50, 60, 200, 255});
        land.heights.assign(terrain::POINTS, 0.0f);
        land.attributes.assign(terrain::POINTS, 0);
        land.light.assign(terrain::POINTS, glm::vec3(1.0f));
        frustum.quad_x = {-10, -10, 10, 10};
        frustum.quad_y = {-10, 10, 10, -10};
        testkit::FakeTextures fake;
        effects = effects::Effects::load(fake, 0);
    }
    void colour(const std::string& name, testkit::Rgba rgba) {
        solid("Object/" + name + ".ozj", 8, 8, rgba);
    }
    // Boxes side by side along x, one mesh each with the named texture.
    void model(const std::string& file, const std::vector<std::string>& textures) {
        testkit::ModelBuilder b(file);
        b.bone(-1);
        b.action(2);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            const float x = -40.0f + 45.0f * static_cast<float>(i);
            b.box(b.mesh(textures[i] + ".jpg", static_cast<std::int16_t>(i)), {x, -20, 0},
                  {x + 40, 20, 60});
        }
        testkit::write_file(dir / ("Object/" + file), b.file());
    }
    objects::Objects map_with(std::uint8_t map,
                              const std::vector<std::pair<std::uint32_t, std::string>>& kinds) {
        objects::Objects s;
        s.map = map;
        s.models.resize(objects::SLOTS);
        s.hold_actions.resize(objects::SLOTS);
        for (const auto& [kind, file] : kinds) {
            auto m = model::Model::load_textured(*ctx, "Object\\", file, "Object\\", 1, 0);
            EXPECT_TRUE(m) << m.error();
            s.models[kind] = std::move(*m);
        }
        return s;
    }
    void place(objects::Objects& s, std::uint32_t kind, glm::vec3 at) {
        objects::Object o;
        o.kind = kind;
        o.position = o.start_position = at;
        s.objects.push_back(o);
    }
    testkit::Picture draw(objects::Objects& s, const std::string& name) {
        gfx::Frame f = look.frame();
        testkit::grey_ground(f, 600.0f, -1.0f);
        s.render(f, land, frustum, rng, effects, nullptr, 1, 0.0f);
        s.render_later(f, land, frustum, effects, 0.0f);
        return picture(f, name);
    }
    testkit::Rgba at(const testkit::Picture& pic, glm::vec3 p) const { return look.at(pic, p); }

    terrain::Terrain land;
    terrain::Frustum2D frustum;
    effects::Effects effects;
    std::uint32_t rng = 1;
    testkit::LookView look{W, H, {0.0f, -600.0f, 300.0f}, {0.0f, 0.0f, 40.0f}};
};

}  // namespace

TEST_F(HookPictures, Map31TintsItsHarbourLightsKind) {
    model("White1.bmd", {"White"});
    ASSERT_NO_FATAL_FAILURE(open());
    auto s = map_with(31, {{10, "White1.bmd"}, {7, "White1.bmd"}});
    place(s, 10, {-120, 0, 0});
    place(s, 7, {120, 0, 0});
    const auto pic = draw(s, "hooks_map31.png");
    const auto tinted = at(pic, {-120, -20, 30});
    const auto plain = at(pic, {120, -20, 30});
    EXPECT_LT(tinted[0] + 15, tinted[1]);  // light (0.56, 0.8, 0.81)
    EXPECT_LT(tinted[0] + 15, tinted[2]);
    EXPECT_NEAR(plain[0], plain[1], 8);
}

TEST_F(HookPictures, Map39HidesKindZeroAndDrawsTheLateMesh) {
    model("Red1.bmd", {"Red"});
    model("Two.bmd", {"Green", "Blue"});
    model("Eight.bmd", {"Red", "Red", "Red", "Red", "Red", "Red", "Red", "Blue"});
    ASSERT_NO_FATAL_FAILURE(open());
    auto s = map_with(39, {{0, "Red1.bmd"}, {15, "Two.bmd"}, {19, "Eight.bmd"}});
    s.variant = objects::VariantTextures{};
    place(s, 0, {-200, 0, 0});
    place(s, 15, {-60, 0, 0});
    place(s, 19, {0, 150, 0});
    const auto pic = draw(s, "hooks_map39.png");
    const auto hidden = at(pic, {-180, -20, 30});
    EXPECT_NEAR(hidden[0], hidden[2], 15);  // the grey ground, no red box
    const auto ground = at(pic, {0, -250, 0});
    const auto bright = testkit::brightness;
    const auto green = at(pic, {-80, -20, 30});
    EXPECT_GT(green[1], green[0] + 60);
    // Mesh 1 streams its texture additively over what lies behind: brighter than the ground
    // and bluish.
    const auto blue = at(pic, {-35, -20, 30});
    EXPECT_GT(bright(blue), bright(ground) + 150);
    EXPECT_GT(blue[2], blue[0] + 15);
    // Kind 19: meshes 0..6 in the first pass, mesh 7 (blue, additive) in the second.
    const auto first = at(pic, {-20, 130, 30});
    EXPECT_GT(first[0], first[2] + 60);
    const auto late = at(pic, {-40.0f + 45.0f * 7 + 20, 130, 30});
    EXPECT_GT(bright(late), bright(ground) + 150);
    EXPECT_GT(late[2], late[0] + 15);
}
