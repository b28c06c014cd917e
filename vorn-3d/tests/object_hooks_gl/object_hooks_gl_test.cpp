// Objects of maps 4, 8, 30, 31 and 39 drawn through their hooks windowless on a grey ground and
// probed at pixels: map 4's chrome pass under a translucent mesh, map 8's chrome sheen on mesh 0
// alone, map 30's flag, map 31's tinted and plain bodies, map 39's hidden kind 0, a two-mesh kind
// and a kind whose last mesh only the later pass draws. The pictures go to build/pictures/.

#include "assets/ctx.hpp"
#include "effects/effects.hpp"
#include "objects/objects.hpp"
#include "terrain/terrain.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/picture_fixture.hpp>

#include <fmt/format.h>

#include <string>
#include <vector>

using namespace vorn_3d;

namespace {

constexpr std::uint32_t W = 320, H = 240;
// Where `load_two` places its objects (both where the ground light is).
constexpr float HOOKED_X = 20.0f, PLAIN_X = 200.0f;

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
    // Boxes side by side along x, one mesh each with the named texture (".jpg" unless the name
    // has its own ending), in the folder Object/ or the one given.
    void model(const std::string& file, const std::vector<std::string>& textures,
               const std::string& folder = "Object") {
        testkit::ModelBuilder b(file);
        b.bone(-1);
        b.action(2);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            const float x = -40.0f + 45.0f * static_cast<float>(i);
            const bool named = textures[i].find('.') != std::string::npos;
            b.box(b.mesh(named ? textures[i] : textures[i] + ".jpg", static_cast<std::int16_t>(i)),
                  {x, -20, 0}, {x + 40, 20, 60});
        }
        testkit::write_file(dir / (folder + "/" + file), b.file());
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
    // Map `map` loaded through the scene context with two objects of one model (a box per
    // texture of `textures`, written to the map's object folder, where Red.jpg and Blue.jpg are
    // written too): kind `hooked` at x = HOOKED_X and kind `plain` at PLAIN_X.
    objects::Objects load_two(std::uint8_t map, std::uint16_t hooked, std::uint16_t plain,
                              const std::vector<std::string>& textures) {
        const int f = terrain::folder_number(map);
        const std::string folder = fmt::format("Object{}", f);
        solid(folder + "/Red.ozj", 8, 8, {200, 40, 40, 255});
        solid(folder + "/Blue.ozj", 8, 8, {50, 60, 200, 255});
        for (const std::uint16_t kind : {hooked, plain})
            model(fmt::format("Object{:02}.bmd", kind + 1), textures, folder);
        testkit::write_file(
            dir / fmt::format("World{}/EncTerrain{}.obj", f, f),
            testkit::object_list_file({{hooked, {HOOKED_X, 0, 0}}, {plain, {PLAIN_X, 0, 0}}},
                                      testkit::test_scramble()));
        open();
        if (HasFatalFailure())
            return {};
        return objects::Objects::load(*ctx, map, testkit::test_scramble());
    }
    testkit::Picture draw(objects::Objects& s, const std::string& name) {
        gfx::Frame f = look.frame();
        testkit::grey_ground(f, 600.0f, -1.0f);
        s.render(f, land, frustum, rng, effects, nullptr, 1, 0.0f);
        s.render_later(f, land, frustum, effects, 0.0f);
        return picture(f, name);
    }
    testkit::Rgba at(const testkit::Picture& pic, glm::vec3 p) const { return look.at(pic, p); }
    // The front faces of the first two boxes of `load_two`'s objects.
    struct Fronts {
        testkit::Rgba hooked0, hooked1, plain0, plain1;
    };
    Fronts fronts(const testkit::Picture& pic) const {
        return {at(pic, {HOOKED_X - 20, -20, 30}), at(pic, {HOOKED_X + 25, -20, 30}),
                at(pic, {PLAIN_X - 20, -20, 30}), at(pic, {PLAIN_X + 25, -20, 30})};
    }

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

// Maps 4, 8 and 30 loaded through the scene context, their chrome and flag textures with them.
TEST_F(HookPictures, Map4DrawsItsChromePassUnderTheBody) {
    // Kind 3 and kind 5 share a model: an opaque red box and a translucent blue one. Kind 3's
    // first pass paints the body with the chrome texture at (1, 0.2, 0.1); the second pass then
    // covers the red box and shows the chrome through the blue one. Kind 5 is drawn plain.
    solid("Object5/Glass.ozt", 8, 8, {40, 60, 220, 150});
    solid("Effect/Chrome01.ozj", 8, 8, {255, 255, 255, 255});
    auto s = load_two(4, 3, 5, {"Red", "Glass.tga"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.chrome_texture);
    ASSERT_EQ(s.objects.size(), 2u);
    const auto f = fronts(draw(s, "hooks_map4_chrome.png"));
    EXPECT_GT(f.hooked1[0], f.plain1[0] + 60);  // the chrome's red light through the glass
    EXPECT_GT(f.hooked1[0], f.hooked1[1] + 40);
    EXPECT_GT(f.plain1[2], f.plain1[0] + 40);  // the glass over the ground
    // The red boxes look alike: the second pass covers the chrome.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f.hooked0[k], f.plain0[k], 6) << k;
    EXPECT_GT(f.hooked0[0], f.hooked0[1] + 60);
}

TEST_F(HookPictures, Map8ShowsMeshZeroOfKind81WithItsChromeSheen) {
    solid("Effect/Chrome01.ozj", 8, 8, {120, 200, 120, 255});
    auto s = load_two(8, 81, 80, {"Red", "Blue"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.chrome_texture);
    const auto f = fronts(draw(s, "hooks_map8_sheen.png"));
    const auto bright = testkit::brightness;
    EXPECT_GT(f.plain0[0], f.plain0[1] + 60);
    // The greenish chrome is added over the red.
    EXPECT_GT(f.hooked0[1], f.plain0[1] + 60);
    EXPECT_GT(bright(f.hooked0), bright(f.plain0) + 100);
    // Kind 81 shows mesh 0 only (the grey ground behind its second box); kind 80 both.
    EXPECT_NEAR(f.hooked1[0], f.hooked1[2], 15);
    EXPECT_GT(f.plain1[2], f.plain1[0] + 60);
}

TEST_F(HookPictures, Map30DrawsTheFlagTextureOnKind12) {
    solid("Object31/Flag.ozt", 8, 8, {230, 210, 30, 255});
    auto s = load_two(30, 12, 10, {"Red", "Blue"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.flag_texture);
    ASSERT_EQ(s.objects.size(), 7u);  // the five built-in ones first
    const auto f = fronts(draw(s, "hooks_map30_flag.png"));
    EXPECT_GT(f.hooked1[0], 150);  // yellow
    EXPECT_GT(f.hooked1[1], 130);
    EXPECT_LT(f.hooked1[2], 90);
    EXPECT_GT(f.plain1[2], f.plain1[0] + 60);
    EXPECT_GT(f.hooked0[0], f.hooked0[1] + 60);  // mesh 0 keeps its own texture
}
