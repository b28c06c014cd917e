// Skinning and the drawing passes, checked as the commands they leave in the frame.

#include "effects/quad.hpp"
#include "model/model.hpp"

#include <gtest/gtest.h>
#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/geometric.hpp>

using namespace vorn_3d;
using namespace vorn_3d::model::DrawFlags;
using model::Draw;
using testkit::Command;
using testkit::commands;
using testkit::st;

namespace {

// Loads small models, skins them, draws them and compares the commands left in the frame by
// texture, state and vertex count, then looks at single vertices where colour, position or
// coordinate matters. The order is fixed: build the model, pose the bones, transform the vertices
// with them, then render from the posed data. A test that moves mesh vertices after loading has to
// skin again before it draws. Fixture bundles these steps for flat quads, while the skinning tests
// pose models of their own and read the posed arrays directly.
constexpr auto OPAQUE = gfx::state::BLEND_NONE;
constexpr auto ALPHA = gfx::state::BLEND_ALPHA;
constexpr auto ADD = gfx::state::BLEND_ADD;
constexpr auto DARK = gfx::state::BLEND_DARKEN;
constexpr auto MUL = gfx::state::BLEND_MULTIPLY;

// Models of flat one-quad meshes, one per texture name, each mesh using texture entry i.
struct Fixture {
    testkit::TextureSlots slots;
    model::Model m;
    model::Posed posed;
    gfx::Frame frame;

    // Lays the meshes out so that a vertex tells where it came from: mesh i is a quad at height i
    // with texture entry i. An empty name gives a mesh without a texture.
    explicit Fixture(std::initializer_list<const char*> names, bool lit = false) {
        testkit::ModelBuilder b("Meshes");
        b.bone(-1);
        for (const char* name : names) {
            const auto i = b.mesh(name, static_cast<std::int16_t>(b.model().meshes.size()));
            b.rectangle(i, 0.0f, 0.0f, 10.0f, 10.0f, static_cast<float>(i));
        }
        m = model::Model::with_textures(b.build(), slots, "", 1, 1);
        skin(lit);
    }
    // Posing comes first, since the transform reads the bones it leaves. Inflate and scale are
    // both 1, and lit decides whether intensities are worked out from the normals or stay at 1.
    void skin(bool lit = false) {
        m.pose(posed.bones, {}, model::IDENTITY, {0, 0}, 0.0f);
        m.transform_inflated(posed, {0.0f, 0.0f, 0.0f}, lit, 1.0f, 1.0f);
    }
    gfx::TexId tex(const char* name) const { return *slots.id_of(name); }
    // Starts from an empty frame, so the commands returned belong to this draw alone. The light
    // goes in as a copy because render_body_lit can change it, and the Draw has to stay as it was.
    std::vector<Command> body(const Draw& d) {
        frame = {};
        glm::vec3 light = d.light;
        m.render_body_lit(frame, posed, d, light);
        return commands(frame);
    }
    // Gives the corners in drawing order, repeated where triangles share them: a quad has 6 here
    // although the frame stores 4.
    std::vector<gfx::Vertex> vertices(std::size_t command) const {
        return testkit::command_vertices(frame, command);
    }
};

Draw pass(std::uint32_t flags, float alpha = 1.0f) {
    Draw d;
    d.flags = flags;
    d.alpha = alpha;
    d.light = {0.5f, 0.6f, 0.7f};
    return d;
}

}  // namespace

TEST(Passes, TexturedStateFollowsAlphaAndTheTexturesChannel) {
    Fixture f{"a.jpg"};
    const auto a = f.tex("a.jpg");
    // The 6 is one quad as two triangles. Alpha below 1 asks for alpha blending, full alpha draws
    // this texture opaque, and GLOW or DARKEN bring their own blending. NO_DEPTH also clears the
    // second switch of the state.
    EXPECT_EQ(f.body(pass(TEXTURED, 0.5f)),
              (std::vector<Command>{{a, st(true, true, true, false, ALPHA), 6}}));
    EXPECT_EQ(f.body(pass(TEXTURED)),
              (std::vector<Command>{{a, st(false, true, true, true, OPAQUE), 6}}));
    EXPECT_EQ(f.body(pass(TEXTURED | GLOW)),
              (std::vector<Command>{{a, st(false, true, false, false, ADD), 6}}));
    EXPECT_EQ(f.body(pass(TEXTURED | DARKEN | NO_DEPTH)),
              (std::vector<Command>{{a, st(false, false, false, false, DARK), 6}}));

    Fixture t{"b.tga"};
    // The draw's alpha is 1, yet the state is the translucent one: the alpha channel of the
    // texture is enough.
    EXPECT_EQ(t.body(pass(TEXTURED)),
              (std::vector<Command>{{t.tex("b.tga"), st(true, true, true, false, ALPHA), 6}}));
    // Translucent: colour alpha is the draw's.
    t.body(pass(TEXTURED, 0.5f));
    EXPECT_FLOAT_EQ(t.vertices(0)[0].color.a, 0.5f);
}

TEST(Passes, GlowAloneIsWhiteAdditiveExceptOnAlphaTextures) {
    Fixture f{"a.tga", "b.jpg"};
    EXPECT_EQ(f.body(pass(GLOW)),
              (std::vector<Command>{{gfx::WHITE, st(false, true, false, false, ADD), 6}}));
    // One command of 6 vertices for two meshes means that one was left out; the height of 1 shows
    // it was the mesh with the alpha texture.
    const auto v = f.vertices(0);
    EXPECT_EQ(v[0].pos.z, 1.0f);  // the second mesh
    EXPECT_EQ(v[0].uv, glm::vec2(0.0f));
    EXPECT_EQ(v[0].color, glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));
}

TEST(Passes, FlatIsUntexturedColour) {
    Fixture f{"a.jpg", ""};
    struct Case {
        std::uint32_t flags;
        float alpha;
        gfx::state::State state;
    };
    // Below full alpha, glow gives way to alpha blending, as the last row shows.
    const Case cases[] = {
        {FLAT, 1.0f, st(false, true, true, true, OPAQUE)},
        {FLAT, 0.5f, st(true, true, true, false, ALPHA)},
        {FLAT | GLOW, 1.0f, st(false, true, true, false, ADD)},
        {FLAT | DARKEN | NO_DEPTH, 1.0f, st(false, false, true, false, DARK)},
        {FLAT | GLOW, 0.5f, st(true, true, true, false, ALPHA)},
    };
    for (const Case& c : cases) {
        // Both meshes, the untextured one too, merge into one white command.
        EXPECT_EQ(f.body(pass(c.flags, c.alpha)), (std::vector<Command>{{gfx::WHITE, c.state, 12}}))
            << c.flags;
        EXPECT_FLOAT_EQ(f.vertices(0)[0].color.a, c.alpha);
    }
}

TEST(Passes, BlendMeshBelowMinusOneMakesEveryTexturedMeshAdditive) {
    Fixture f{"a.jpg", "b.jpg", ""};
    Draw d = pass(TEXTURED);
    d.blend_mesh = -2;
    d.blend_light = 2.0f;
    EXPECT_EQ(f.body(d),
              (std::vector<Command>{{f.tex("a.jpg"), st(false, true, false, false, ADD), 6},
                                    {f.tex("b.jpg"), st(false, true, false, false, ADD), 6}}));
    // A blend light of 2 scales the light past 1, as in 0.6 × 2 = 1.2, and the result is not
    // clamped.
    EXPECT_EQ(f.vertices(1)[0].color, glm::vec4(1.0f, 1.2f, 1.4f, 1.0f));
    d.flags |= DARKEN;
    EXPECT_EQ(f.body(d)[0].state, st(false, true, false, false, DARK));
}

TEST(Passes, BodyCarriesColourAndStateFromMeshToMesh) {
    Fixture f{"a.jpg", "b.jpg", "c.jpg"};
    Draw d = pass(0);
    // Mesh 1 becomes additive with its light halved. With no pass flags set, mesh 2 chooses
    // neither state nor colour for itself and inherits both, so the order in which the meshes are
    // drawn shows in the picture.
    d.blend_mesh = 1;
    d.blend_light = 0.5f;
    EXPECT_EQ(f.body(d),
              (std::vector<Command>{{f.tex("a.jpg"), st(false, true, true, true, OPAQUE), 6},
                                    {f.tex("b.jpg"), st(false, true, false, false, ADD), 6},
                                    {f.tex("c.jpg"), st(false, true, false, false, ADD), 6}}));
    EXPECT_EQ(f.vertices(0)[0].color, glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));
    EXPECT_EQ(f.vertices(2)[0].color, glm::vec4(0.25f, 0.3f, 0.35f, 1.0f));

    // One mesh alone starts afresh.
    f.frame = {};
    f.m.render_mesh_alone(f.frame, f.posed, 2, d);
    EXPECT_EQ(commands(f.frame),
              (std::vector<Command>{{f.tex("c.jpg"), st(false, true, true, true, OPAQUE), 6}}));
    f.m.render_mesh_alone(f.frame, f.posed, 7, d);  // beyond the meshes: nothing
    // The frame was not emptied in between, so the one command counted is still that of mesh 2.
    EXPECT_EQ(commands(f.frame).size(), 1u);
}

TEST(Passes, SheenTexturesByBitAndSkips) {
    Fixture f{"a.jpg", "Metal_N.jpg"};
    Draw d = pass(SHEEN);
    // No sheen texture: the sheen pass skips every mesh.
    EXPECT_TRUE(f.body(d).empty());

    d.sheen_texture = 91;
    d.swirl_texture = 92;
    d.band_texture = 93;
    d.still_texture = 94;
    struct Case {
        std::uint32_t flags;
        gfx::TexId tex;
        gfx::state::State state;
    };
    // Rows with two sheen bits show which one decides: orbit and band win over the plain bit. The
    // mapped and wide passes read the mesh's own texture. Lit, orbit and wide blend additively
    // without GLOW being set.
    const Case cases[] = {
        {SHEEN, 91, st(false, true, true, true, OPAQUE)},
        {SHEEN_SWIRL, 92, st(false, true, true, true, OPAQUE)},
        {SHEEN_LIT, 92, st(false, true, false, false, ADD)},
        {SHEEN_ORBIT | SHEEN, 92, st(false, true, false, false, ADD)},
        {SHEEN_BAND | SHEEN | DARKEN, 93, st(false, true, false, false, DARK)},
        {SHEEN_STILL | MULTIPLY, 94, st(false, true, true, true, MUL)},
        {SHEEN_MAPPED, f.tex("a.jpg"), st(false, true, true, true, OPAQUE)},
        {SHEEN_WIDE | NO_DEPTH, f.tex("a.jpg"), st(false, false, false, false, ADD)},
    };
    for (const Case& c : cases) {
        d.flags = c.flags;
        // The mesh with the N script flag never takes a sheen pass.
        EXPECT_EQ(f.body(d), (std::vector<Command>{{c.tex, c.state, 6}})) << c.flags;
    }
    d.flags = SHEEN;
    d.texture = std::pair<gfx::TexId, bool>{77, true};
    EXPECT_EQ(f.body(d)[0].tex, 77u);

    // The N mesh still takes the other passes.
    EXPECT_EQ(f.body(pass(TEXTURED)).size(), 2u);

    // The no-glow flag keeps the plain mesh out of the sheen pass too, and out of nothing else.
    f.m.bmd.meshes[0].no_glow = true;
    // The override goes, but sheen texture 91 is still set, so the empty result below comes from
    // the no-glow flag.
    d.texture.reset();
    EXPECT_TRUE(f.body(d).empty());
    EXPECT_EQ(f.body(pass(TEXTURED)).size(), 2u);
}

TEST(Passes, TranslucentAdditiveSheenDimsTheLightPerMesh) {
    Fixture f{"a.jpg", "b.jpg"};
    Draw d = pass(SHEEN | GLOW, 0.5f);
    d.sheen_texture = 5;
    glm::vec3 light(0.8f, 0.4f, 1.0f);
    f.m.render_body_lit(f.frame, f.posed, d, light);
    // The light is dimmed through the reference, halved for the first mesh and again for the
    // second: 0.8 becomes 0.4, then 0.2. The caller is left with the last value.
    EXPECT_EQ(light, glm::vec3(0.2f, 0.1f, 0.25f));
    const auto v = testkit::command_vertices(f.frame, 0);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, glm::vec4(0.4f, 0.2f, 0.5f, 0.5f));
    EXPECT_EQ(v[6].color, glm::vec4(0.2f, 0.1f, 0.25f, 0.5f));
}

TEST(Passes, HiddenMeshesScriptsAndSkins) {
    Fixture f{"a.jpg", "b_H.jpg", "c_R.jpg", "Skin01.jpg", "hair.jpg"};
    Draw d = pass(TEXTURED);
    d.hidden_mesh = 0;
    d.skin = 50;
    d.hair = 51;
    // Five meshes give three commands: the first is hidden by its index, the second by its H mark.
    // The R mark makes the third additive, and that state does not carry over to the skin and hair
    // meshes, which take the replacement textures.
    EXPECT_EQ(f.body(d),
              (std::vector<Command>{{f.tex("c_R.jpg"), st(false, true, false, false, ADD), 6},
                                    {50, st(false, true, true, true, OPAQUE), 6},
                                    {51, st(false, true, true, true, OPAQUE), 6}}));
    d.skin.reset();
    EXPECT_EQ(f.body(d)[1].tex, f.tex("Skin01.jpg"));
}

TEST(Passes, AMeshDrawnAloneBlendsByTheDrawNotByItsRMark) {
    Fixture f{"a.jpg", "c_R.jpg"};
    const auto c = f.tex("c_R.jpg");
    struct Case {
        std::int32_t blend_mesh;
        std::uint32_t flags;
        gfx::state::State state;
    };
    const Case cases[] = {
        {-1, TEXTURED, st(false, true, true, true, OPAQUE)},  // row 4, not the blend row
        {-1, 0, st(false, true, true, true, OPAQUE)},         // row 6 keeps the start state
        {1, TEXTURED, st(false, true, false, false, ADD)},    // the draw names its texture
        {-2, 0, st(false, true, false, false, ADD)},          // every mesh blends
    };
    for (const Case& k : cases) {
        Draw d = pass(k.flags);
        d.blend_mesh = k.blend_mesh;
        f.frame = {};
        f.m.render_mesh_alone(f.frame, f.posed, 1, d);
        EXPECT_EQ(commands(f.frame), (std::vector<Command>{{c, k.state, 6}}))
            << k.blend_mesh << " " << k.flags;
    }
    // The whole body still makes it its own blend mesh.
    EXPECT_EQ(f.body(pass(TEXTURED))[1], (Command{c, st(false, true, false, false, ADD), 6}));
}

TEST(Passes, ASkippedStreamMeshStillSetsTheCarriedColour) {
    // The untextured stream mesh draws nothing, but the plain mesh after it takes its full
    // alpha instead of the translucent body colour the first mesh drew with.
    Fixture f{"a.jpg", "", "c.jpg"};
    Draw d = pass(0, 0.5f);
    d.stream_mesh = 1;
    const auto drawn = f.body(d);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].tex, f.tex("c.jpg"));
    EXPECT_FLOAT_EQ(f.vertices(0)[0].color.a, 0.5f);
    EXPECT_EQ(f.vertices(1)[0].color, glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));
}

TEST(Passes, LightingScrollingAndTheStreamMesh) {
    Fixture f{"a.jpg", "b_S.jpg", "c.jpg"};
    // Without bones the vertices fall back to the identity and stay in place. The lit transform is
    // needed because the fixture was skinned unlit, with intensities of 1.
    f.posed.bones.clear();
    f.m.transform_inflated(f.posed, {0, 0, 0}, true, 1.0f, 1.0f);
    Draw d = pass(TEXTURED);
    d.lit = true;
    d.blend_u = 0.25f;
    d.stream_mesh = 2;
    f.body(d);
    // Normals face +z, away from the light (0, −1.5, 0): intensity 0.4.
    const auto a = f.vertices(0);
    // The normal is at right angles to the light, so the intensity is 0 × 0.8 + 0.4 and red
    // becomes 0.4 × 0.5 = 0.2.
    EXPECT_NEAR(a[0].color.r, 0.4f * 0.5f, 1e-6f);
    EXPECT_EQ(a[0].uv, glm::vec2(0.0f, 1.0f));
    const auto b = f.vertices(1);
    EXPECT_EQ(b[0].uv, glm::vec2(0.25f, 1.0f));  // the S flag scrolls
    const auto c = f.vertices(2);
    EXPECT_EQ(c[0].uv, glm::vec2(0.25f, 1.0f));  // the stream mesh scrolls, at full light
    EXPECT_EQ(c[0].color, glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));
}

TEST(Passes, RippleMovesVerticesAlongTheirNormals) {
    Fixture f{"a.jpg"};
    Draw d = pass(TEXTURED | RIPPLE);
    f.body(d);
    const auto v = f.vertices(0);
    ASSERT_EQ(v.size(), 6u);
    // Corners 0, 1, 2, 0, 2, 3 of vertices 0..3, normal (0, 0, 1), time 0.
    const std::size_t vertex[] = {0, 1, 2, 0, 2, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        // Mesh 0 lies at height 0, so z is the ripple alone. For vertex 1 the angle is 931 × 0.007
        // = 6.517, its sine about 0.232, and the move about 6.49.
        const float want = 28.0f * std::sin(static_cast<float>(vertex[i] * 931) * 0.007f);
        EXPECT_FLOAT_EQ(v[i].pos.z, want) << i;
        EXPECT_LE(std::abs(v[i].pos.z), 28.0f);
    }
    EXPECT_EQ(v[0].pos.z, 0.0f);
}

TEST(Passes, PolygonsPastTheSkinnedVerticesAreSkipped) {
    Fixture f{"a.jpg"};
    auto& tris = f.m.bmd.meshes[0].triangles;
    // A polygon holds its corner count, then vertex, normal and texture coordinate indexes; with 3
    // corners the fourth place is unused. The quad has no vertex 9, and this one corner drops the
    // whole triangle.
    tris.push_back({3, {0, 1, 9, 0}, {}, {}});
    tris.push_back({3, {2, 1, 0, 0}, {7, 7, 7, 0}, {9, 9, 9, 0}});  // normal and uv missing
    f.skin();
    f.body(pass(TEXTURED | RIPPLE));
    const auto v = f.vertices(0);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[6].uv, glm::vec2(0.0f));
    EXPECT_EQ(v[6].pos, f.posed.positions[0][2]);  // a missing normal does not move it
}

TEST(Passes, CornersNamingMissingNormalsOrCoordinatesTakeTheFallbacksWhileEveryVertexIsThere) {
    Draw d = pass(TEXTURED);
    d.lit = true;
    // Every vertex is skinned, but the added triangle's first corner names normal 7 and texture
    // coordinate 9, which the mesh lacks: that corner takes intensity 1 and coordinate (0, 0),
    // the others their own.
    Fixture f{"a.jpg"};
    f.m.bmd.meshes[0].triangles.push_back({3, {2, 1, 0, 0}, {7, 1, 0, 0}, {9, 1, 0, 0}});
    // Unlit skinning leaves the intensities at 1, which would hide the difference between a corner
    // with a normal and one without.
    f.skin(true);
    f.body(d);
    auto v = f.vertices(0);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[6].pos, f.posed.positions[0][2]);
    EXPECT_EQ(v[6].uv, glm::vec2(0.0f));
    EXPECT_EQ(v[6].color, glm::vec4(0.5f, 0.6f, 0.7f, 1.0f));
    EXPECT_EQ(v[7].color, v[1].color);
    EXPECT_NE(v[7].color, v[6].color);
    // The same corner naming what the mesh has takes that.
    Fixture g{"a.jpg"};
    g.m.bmd.meshes[0].triangles.push_back({3, {2, 1, 0, 0}, {2, 1, 0, 0}, {2, 1, 0, 0}});
    g.skin(true);
    g.body(d);
    v = g.vertices(0);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[6].uv, v[2].uv);
    EXPECT_EQ(v[6].color, v[2].color);
}

TEST(Passes, EachDistinctCornerIsWrittenOnceAndTheTrianglesNameThem) {
    Fixture f{"a.jpg"};
    auto& mesh = f.m.bmd.meshes[0];
    // After the quad 0 1 2 3: a triangle over three of its corners, and one where vertex 0 takes
    // another texture coordinate (a seam), which makes that one corner new.
    mesh.tex_coords.push_back({0.25f, 0.75f});
    const auto seam = static_cast<std::uint16_t>(mesh.tex_coords.size() - 1);
    mesh.triangles.push_back({3, {0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}});
    mesh.triangles.push_back({3, {0, 2, 3, 0}, {0, 2, 3, 0}, {seam, 2, 3, 0}});
    const auto a = f.tex("a.jpg");
    EXPECT_EQ(f.body(pass(TEXTURED)),
              (std::vector<Command>{{a, st(false, true, true, true, OPAQUE), 12}}));
    // The quad's 4 corners plus the seam: the first added triangle reuses three corners, the
    // second two. Indexes still count per triangle corner, 6 + 3 + 3 = 12.
    EXPECT_EQ(f.frame.vertices.size(), 5u);
    EXPECT_EQ(f.frame.indices.size(), 12u);
    // The triangles as drawn: the quad's two, then the two added, corner for corner.
    const auto v = f.vertices(0);
    ASSERT_EQ(v.size(), 12u);
    const auto& pos = f.posed.positions[0];
    const std::size_t drawn[] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(v[i].pos, pos[drawn[i]]) << i;
    EXPECT_EQ(v[6].uv, v[0].uv);
    EXPECT_EQ(v[9].uv, glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(v[10].uv, v[4].uv);

    // A shadow reads positions alone: the seam's corner is vertex 0 again.
    f.frame = {};
    f.m.render_body_shadow(f.frame, f.posed, -1, -1, {0, 0, 0}, 0);
    EXPECT_EQ(f.frame.vertices.size(), 4u);
    EXPECT_EQ(commands(f.frame).at(0).vertices, 12u);

    // Polygons replaced after a draw are indexed anew.
    mesh.triangles.resize(1);
    f.body(pass(TEXTURED));
    // The quad is the first polygon and the one left. An index list kept from the earlier draw
    // would still give 5 vertices and 12 indexes.
    EXPECT_EQ(f.frame.vertices.size(), 4u);
    EXPECT_EQ(f.frame.indices.size(), 6u);
}

TEST(Passes, NothingIsAllocatedOnceWarm) {
    Fixture f{"a.jpg", "b.jpg"};
    // A round writes two quads and their shadow, at most 16 vertices, 24 indexes and 3 commands,
    // so the frame's vectors have no need to grow past these reserves.
    f.frame.vertices.reserve(64);
    f.frame.indices.reserve(96);
    f.frame.cmds.reserve(8);
    glm::vec3 light(1.0f);
    f.m.render_body_lit(f.frame, f.posed, pass(TEXTURED), light);
    const auto* vertices = f.frame.vertices.data();
    const auto* indices = f.frame.indices.data();
    const auto* positions = f.posed.positions[0].data();
    for (int round = 0; round < 3; ++round) {
        // Clearing keeps the storage of a vector; assigning a new frame would give it up and spoil
        // the address comparison below.
        f.frame.vertices.clear();
        f.frame.indices.clear();
        f.frame.cmds.clear();
        f.skin();
        f.m.render_body_lit(f.frame, f.posed, pass(TEXTURED), light);
        f.m.render_body_shadow(f.frame, f.posed, -1, -1, {0, 0, 0}, 0);
    }
    EXPECT_EQ(f.frame.vertices.data(), vertices);
    EXPECT_EQ(f.frame.indices.data(), indices);
    EXPECT_EQ(f.posed.positions[0].data(), positions);
}

TEST(Skinning, BonesInflateScaleAndUntrustedBoneIndices) {
    testkit::ModelBuilder b("Skin");
    b.action(1);
    b.bone(-1);
    b.key(0, 0, 0, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    const auto m0 = b.mesh("a.jpg", 0);
    b.vertex(m0, {10.0f, 0.0f, 0.0f}, 0, {1.0f, 0.0f, 0.0f});
    b.vertex(m0, {10.0f, 0.0f, 0.0f}, 5, {1.0f, 0.0f, 0.0f});    // no bone 5: not turned
    b.vertex(m0, {10.0f, 0.0f, 0.0f}, -1, {0.0f, -1.0f, 0.0f});  // nor bone -1
    testkit::TextureSlots slots;
    auto m = model::Model::with_textures(b.build(), slots, "", 1, 1);
    model::Posed posed;
    posed.positions.resize(5);  // extra entries go
    m.pose(posed.bones, {}, model::IDENTITY, {0, 0}, 0.0f);
    // Inflate acts on the turned point before the bone's translation is added, scale on the sum.
    // Vertex 0 turns to (0, 10, 0), grows to (0, 15, 0), moves to (100, 15, 0) and ends at (1, 2,
    // 3) + 2 × (100, 15, 0) = (201, 32, 3).
    m.transform_inflated(posed, {1.0f, 2.0f, 3.0f}, true, 1.5f, 2.0f);
    ASSERT_EQ(posed.positions.size(), 1u);
    // Bone 0 turns by 90° about z and moves by (100, 0, 0).
    EXPECT_NEAR(posed.positions[0][0].x, 1.0f + 2.0f * 100.0f, 1e-3f);
    EXPECT_NEAR(posed.positions[0][0].y, 2.0f + 2.0f * 1.5f * 10.0f, 1e-3f);
    EXPECT_EQ(posed.positions[0][1], glm::vec3(1.0f + 2.0f * 15.0f, 2.0f, 3.0f));
    EXPECT_NEAR(posed.normals[0][0].y, 1.0f, 1e-6f);
    EXPECT_EQ(posed.normals[0][1], glm::vec3(1.0f, 0.0f, 0.0f));
    // Intensity max(dot(n, (0, −1.5, 0)) × 0.8 + 0.4, 0.2).
    EXPECT_NEAR(posed.intensities[0][0], 0.2f, 1e-6f);
    // Against the light, −1.5 × 0.8 + 0.4 = −0.8 is raised to the floor of 0.2. Across it, 0
    // leaves 0.4. Along it, 1.5 × 0.8 + 0.4 = 1.6, which is not capped at 1.
    EXPECT_NEAR(posed.intensities[0][1], 0.4f, 1e-6f);
    EXPECT_NEAR(posed.intensities[0][2], 1.6f, 1e-6f);

    // The light angles turn the light: turned by 180° about z it comes from the other side.
    m.light_angles = {0.0f, 0.0f, 180.0f};
    m.transform_inflated(posed, {0, 0, 0}, true, 1.0f, 1.0f);
    EXPECT_NEAR(posed.intensities[0][2], 0.2f, 1e-5f);
    m.transform_inflated(posed, {0, 0, 0}, false, 1.0f, 1.0f);
    EXPECT_EQ(posed.intensities[0][2], 1.0f);

    // The positions alone, as a shadow skins them: the same points, and no normals left over.
    m.transform_inflated(posed, {1.0f, 2.0f, 3.0f}, true, 1.0f, 2.0f);
    // A copy, as the next call writes into the same posed data. The transform above uses inflate 1
    // because transform_positions has no argument for it.
    const auto whole = posed.positions;
    m.transform_positions(posed, {1.0f, 2.0f, 3.0f}, 2.0f);
    EXPECT_EQ(posed.positions, whole);
    ASSERT_EQ(posed.normals.size(), 1u);
    // The entry for the mesh remains but is emptied, so normals of an earlier skinning cannot be
    // taken for those of the new positions.
    EXPECT_TRUE(posed.normals[0].empty());
    EXPECT_TRUE(posed.intensities[0].empty());
}

TEST(Skinning, EachVertexAndNormalTakesItsOwnBoneAsTheBonesChangeAlongTheList) {
    testkit::ModelBuilder b("Runs");
    b.action(1);
    b.bone(-1);
    b.bone(0);
    b.key(0, 0, 0, {100.0f, -20.0f, 5.0f}, {0.3f, 0.0f, 1.1f});
    b.key(1, 0, 0, {-7.0f, 40.0f, 0.0f}, {0.0f, -0.7f, 0.2f});
    const auto m0 = b.mesh("a.jpg", 0);
    // Runs of one bone, a lone vertex between them, bones the pose lacks, and back again.
    const std::int16_t bones[] = {0, 0, 0, 1, 0, 1, 1, 9, -1, 1, 0, 0};
    for (std::size_t i = 0; i < std::size(bones); ++i) {
        const auto k = static_cast<float>(i);
        b.vertex(m0, {10.0f + k, 3.0f * k - 5.0f, 0.5f * k}, bones[i],
                 glm::normalize(glm::vec3(1.0f, k, -2.0f)));
    }
    testkit::TextureSlots slots;
    auto m = model::Model::with_textures(b.build(), slots, "", 1, 1);
    model::Posed posed;
    m.pose(posed.bones, {}, model::IDENTITY, {0, 0}, 0.0f);
    // Two bones make indexes 9 and −1 the missing ones. The two also have to differ, or a vertex
    // taking the wrong one would go unnoticed.
    ASSERT_EQ(posed.bones.size(), 2u);
    ASSERT_NE(posed.bones[0], posed.bones[1]);
    const glm::vec3 origin{1.0f, 2.0f, 3.0f};
    m.transform_inflated(posed, origin, true, 1.25f, 0.75f);

    // Each point written out alone: origin + scale × (inflate × turned + translation), the
    // turn a row at a time; the same to the bit.
    const auto turn = [](const math::Mat34& r, const glm::vec3& v) {
        // The products are added in a fixed order, because floating-point sums depend on it and
        // the comparisons below are exact.
        return glm::vec3(r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
                         r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                         r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z);
    };
    const glm::vec3 light(0.0f, -1.5f, 0.0f);
    const auto& mesh = m.bmd.meshes[0];
    for (std::size_t i = 0; i < std::size(bones); ++i) {
        const bool posed_bone = bones[i] >= 0 && bones[i] < 2;
        // A bone the pose lacks counts as the identity, with no turn and a translation of 0.
        const math::Mat34& r =
            posed_bone ? posed.bones[static_cast<std::size_t>(bones[i])] : model::IDENTITY;
        const glm::vec3 t(r[0][3], r[1][3], r[2][3]);
        // Inflate 1.25 multiplies the turned point alone and scale 0.75 the sum with the
        // translation; the normals below take the turn and nothing else.
        const glm::vec3 want = origin + 0.75f * (1.25f * turn(r, mesh.vertices[i].position) + t);
        EXPECT_EQ(posed.positions[0][i], want) << i;
        const glm::vec3 normal = turn(r, mesh.normals[i].normal);
        EXPECT_EQ(posed.normals[0][i], normal) << i;
        EXPECT_EQ(posed.intensities[0][i], std::max(glm::dot(normal, light) * 0.8f + 0.4f, 0.2f))
            << i;
    }
}

TEST(Outline, GlowsTheBodyInTheOutlineColour) {
    Fixture f{"a.jpg", "b.tga", "c.jpg"};
    Draw d = pass(TEXTURED);
    d.blend_mesh = 2;
    d.lit = true;
    // Three meshes give two commands: the plain mesh glows in white, the mesh with the alpha
    // texture drops out, and the blend mesh is drawn with its own texture.
    f.m.render_outline(f.frame, f.posed, {{0.2f, 0.9f, 0.3f}, 1.2f}, {0, 0, 0}, d, 1.0f);
    EXPECT_EQ(commands(f.frame),
              (std::vector<Command>{{gfx::WHITE, st(false, true, false, false, ADD), 6},
                                    {f.tex("c.jpg"), st(false, true, false, false, ADD), 6}}));
    const auto v = testkit::command_vertices(f.frame, 0);
    // The outline colour stands in for the draw's light and is not dimmed, although lit is set.
    EXPECT_EQ(v[0].color, glm::vec4(0.2f, 0.9f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(v[1].pos.x, 12.0f);  // blown up by 1.2
}

TEST(Shadow, LeansAwayFlattensAndOnMapSevenIsTranslucent) {
    Fixture f{"a.jpg", "b.jpg", ""};
    // Raises one corner to height 100, since corners on the ground would show no lean. The new
    // position counts after skinning again.
    f.m.bmd.meshes[0].vertices[1].position = {10.0f, 0.0f, 100.0f};
    f.skin();
    const auto shadow = [&](std::uint8_t map, std::int32_t blend = -1, std::int32_t hidden = -1) {
        f.frame = {};
        f.m.render_body_shadow(f.frame, f.posed, blend, hidden, {0, 0, 0}, map);
        return commands(f.frame);
    };
    // The untextured mesh has texture index 2, not −1: every mesh casts a shadow.
    EXPECT_EQ(shadow(0),
              (std::vector<Command>{{gfx::WHITE, st(false, true, false, true, OPAQUE), 18}}));
    auto v = testkit::command_vertices(f.frame, 0);
    // The lean is 2010 × 100 / −3900, about −51.54, which takes x from 10 to −41.54. The height
    // then becomes 5.
    EXPECT_NEAR(v[1].pos.x, 10.0f + 2010.0f * 100.0f / -3900.0f, 1e-3f);
    EXPECT_EQ(v[1].pos.z, 5.0f);
    EXPECT_EQ(v[1].color, glm::vec4(0, 0, 0, 1));
    const float x0 = v[1].pos.x;
    shadow(30);
    v = testkit::command_vertices(f.frame, 0);
    EXPECT_NEAR(v[1].pos.x, 10.0f + 2510.0f * 100.0f / -3900.0f, 1e-3f);
    EXPECT_LT(v[1].pos.x, x0);

    EXPECT_EQ(shadow(7),
              (std::vector<Command>{{gfx::WHITE, st(false, true, false, false, ALPHA), 18}}));
    EXPECT_FLOAT_EQ(testkit::command_vertices(f.frame, 0)[0].color.a, 0.2f);
    // With mesh 1 as blend mesh and mesh 0 hidden, the third quad's 6 vertices remain.
    EXPECT_EQ(shadow(0, 1, 0)[0].vertices, 6u);  // blend mesh and hidden mesh left out
}

TEST(ChromeTime, TimeValuesAndTheUvOfEachBit) {
    const auto c = model::ChromeTime::at(12345.6f);
    // Both waves start from 2345, the whole part of the time without its leading 1: 2345 × 0.0001
    // = 0.2345 and 2345 × 0.00024 − 0.4 = 0.1628. Keeping the fraction would give 0.23456 and miss
    // the tolerance.
    EXPECT_NEAR(c.wave, 0.2345f, 1e-6f);
    EXPECT_NEAR(c.wave2, 2345 * 0.00024f - 0.4f, 1e-6f);
    EXPECT_NEAR(c.light.x, std::cos(12345.6 * 0.001), 1e-4);
    EXPECT_NEAR(c.light.y, std::sin(12345.6 * 0.002), 1e-4);
    EXPECT_EQ(c.light.z, 1.0f);
    // A negative time is cut toward zero and keeps its sign: −1234.9 counts as −1234, where
    // rounding down would give −0.1235.
    EXPECT_NEAR(model::ChromeTime::at(-1234.9f).wave, -0.1234f, 1e-6f);

    const glm::vec3 n(0.2f, -0.4f, 0.8f);
    const float d = glm::dot(c.light, n);
    struct Case {
        std::uint32_t flags;
        glm::vec2 want;
    };
    // For this normal it is −0.1 × −0.4 − 0.8 × 0.8 = −0.6, so the lit row expects (−0.6, 1.6).
    const float e = -0.1f * n.y - 0.8f * n.z;
    const float band = (n.z + n.x) * 0.8f + 2 * c.wave2;
    const float drift = (n.z + n.x) * 0.8f + c.time * 0.00006f;
    // Where two bits are set, the row expects the formula of the one that decides: swirl over
    // plain, lit over orbit, wide over band, band over drift, drift over mapped, mapped over
    // plain, plain over still. Changing the order in which uv looks at the bits would break these
    // rows.
    const Case cases[] = {
        {SHEEN_SWIRL | SHEEN, {band, (n.x + n.y) + 3 * c.wave2}},
        {SHEEN_LIT | SHEEN_ORBIT, {e, 1 - e}},
        {SHEEN_ORBIT, {3 * c.light.y + 0.5f * n.y + d, 1 - d - (0.5f * n.z + 3 * c.wave)}},
        {SHEEN_WIDE | SHEEN_BAND, {5 * c.light.y + 3 * n.y + d, 1 - d - (2.5f * n.z + c.wave)}},
        {SHEEN_BAND | SHEEN_DRIFT, {band, band}},
        {SHEEN_DRIFT | SHEEN_MAPPED, {drift, drift}},
        {SHEEN_MAPPED | SHEEN, {n.x, n.y}},
        {SHEEN | SHEEN_STILL, {0.5f * n.z + c.wave, 2 * c.wave + 0.5f * n.y}},
        {SHEEN_STILL, {0.5f * n.z + 0.2f, 0.5f * n.y + 0.5f}},
    };
    for (const Case& k : cases) {
        const glm::vec2 got = c.uv(k.flags, n);
        EXPECT_NEAR(got.x, k.want.x, 1e-5f) << k.flags;
        EXPECT_NEAR(got.y, k.want.y, 1e-5f) << k.flags;
    }
}

TEST(Passes, SheenCoordinatesOfMappedAndOrbit) {
    Fixture f{"a.jpg"};
    Draw d = pass(SHEEN_MAPPED);
    d.blend_u = 0.5f;
    d.blend_v = 0.25f;
    d.time = 3000.0f;
    f.body(d);
    const auto c = model::ChromeTime::at(3000.0f);
    const glm::vec2 uv = c.uv(SHEEN_MAPPED, {0, 0, 1});
    auto v = f.vertices(0);
    // Vertex 1 has texture coordinate (1, 1).
    EXPECT_EQ(v[1].uv, glm::vec2(0.5f + uv.x * 1.0f, 0.25f + uv.y * 1.0f));
    d.flags = SHEEN_ORBIT;
    // The orbit pass draws with the swirl texture, so one has to be set for the mesh to leave
    // vertices to read.
    d.swirl_texture = 3;
    f.body(d);
    EXPECT_EQ(f.vertices(0)[1].uv, glm::vec2(0.5f, 0.25f) + c.uv(SHEEN_ORBIT, {0, 0, 1}));
}

TEST(QuadVertex, CornersAlongTheAxesTurnedByTheRotation) {
    effects::Quad q;
    q.origin = {10.0f, 20.0f, 30.0f};
    q.right = {1.0f, 0.0f, 0.0f};
    q.up = {0.0f, 0.0f, 2.0f};
    q.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    // The corner's two figures are steps along the axes: x is 10 + 3 × 1 = 13 and z is 30 + 4 × 2
    // = 38. Neither axis has a y part, so y stays 20.
    auto v = effects::quad_vertex(q, {3.0f, 4.0f, {0.5f, 1.0f}});
    EXPECT_EQ(v.pos, glm::vec3(13.0f, 20.0f, 38.0f));
    EXPECT_EQ(v.uv, glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(v.color, q.colour);
    q.rotation = model::rotation_of({0.0f, 0.0f, 90.0f});  // (a, b) → (−b, a)
    v = effects::quad_vertex(q, {3.0f, 4.0f, {0.0f, 0.0f}});
    // The rotation acts on the corner before the axes scale it: (3, 4) becomes (−4, 3), so x is 6
    // and z is 30 + 2 × 3 = 36. Scaling first would put x at 10 − 8 = 2.
    EXPECT_NEAR(v.pos.x, 10.0f - 4.0f, 1e-4f);
    EXPECT_NEAR(v.pos.z, 30.0f + 2.0f * 3.0f, 1e-4f);
}
