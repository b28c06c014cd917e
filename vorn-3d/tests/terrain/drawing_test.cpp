// The draw lists of the ground: which tile each cell draws with in which pass, holes, water,
// grass, the visible cell lists and textures lying on the ground. Textures are fake ids: the
// frame only records them.
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace vorn_3d;
using gfx::TexId;
using terrain_test::at;
using terrain_test::flat;

namespace {

constexpr TexId tile_id(std::size_t n) {
    return static_cast<TexId>(100 + n);
}
constexpr TexId grass_id(std::size_t n) {
    return static_cast<TexId>(200 + n);
}

struct Drawn {
    std::size_t vertices = 0;
    gfx::state::State state;
};

// Vertices per texture, with the state they were drawn in.
std::map<TexId, Drawn> by_texture(const gfx::Frame& f) {
    std::map<TexId, Drawn> out;
    for (const auto& cmd : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&cmd)) {
            out[d->tex].vertices += d->end - d->first;
            out[d->tex].state = d->state;
        }
    return out;
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t n = 0; n < 30; ++n)
            t.tiles[n] = tile_id(n);
        // Only cells 10..11 × 10 are in view.
        view = terrain_test::area(10.0f, 10.0f, 12.0f, 11.0f);
    }
    std::map<TexId, Drawn> draw(float time = 0.0f) {
        frame = gfx::Frame{};
        t.render(frame, view, time);
        return by_texture(frame);
    }
    void weights(int x, int y, std::array<float, 4> w) {  // P00, P10, P11, P01
        const std::size_t i = at(x, y);
        t.alpha[i] = w[0];
        t.alpha[(i + 1) % 65536] = w[1];
        t.alpha[(i + 257) % 65536] = w[2];
        t.alpha[(i + 256) % 65536] = w[3];
    }

    terrain::Terrain t = flat();
    terrain::Frustum2D view;
    gfx::Frame frame;
};

TEST_F(DrawTest, BaseTilesAndHoles) {
    t.layer1[at(10, 10)] = 2;
    t.layer1[at(11, 10)] = 4;
    auto d = draw();
    EXPECT_EQ(d[tile_id(2)].vertices, 6u);
    EXPECT_EQ(d[tile_id(4)].vertices, 6u);
    EXPECT_EQ(d[tile_id(2)].state, (gfx::state::State{false, true, true, true, 0}));
    EXPECT_EQ(frame.vertices.size(), 12u);
    // Corner positions and texture coordinates: 64 texels a cell on a 1 × 1 "texture".
    EXPECT_EQ(frame.vertices[0].pos, glm::vec3(1000, 1000, 0));
    EXPECT_EQ(frame.vertices[2].pos, glm::vec3(1100, 1100, 0));
    EXPECT_EQ(frame.vertices[0].uv, glm::vec2(640, 640));
    EXPECT_EQ(frame.vertices[1].uv, glm::vec2(704, 640));

    t.attributes[at(11, 10)] = 0x08;
    d = draw();
    EXPECT_EQ(d.count(tile_id(4)), 0u);
    EXPECT_EQ(t.ground_faces(view), (std::vector<std::pair<int, int>>{{10, 10}}));
    t.layer1[at(11, 10)] = 5;
    EXPECT_TRUE(t.water_faces(view).empty());
}

TEST_F(DrawTest, OverlayWeights) {
    view = terrain_test::area(10.0f, 10.0f, 11.0f, 11.0f);
    t.layer1[at(10, 10)] = 1;
    t.layer2[at(10, 10)] = 3;
    weights(10, 10, {1, 1, 1, 1});
    auto d = draw();
    EXPECT_EQ(d[tile_id(3)].vertices, 6u);  // layer2 as the base, no overlay
    EXPECT_EQ(d[tile_id(3)].state.blend, 0);
    EXPECT_EQ(d.count(tile_id(1)), 0u);

    weights(10, 10, {1, 1, 1, 0.5f});
    d = draw();
    EXPECT_EQ(d[tile_id(1)].vertices, 6u);
    EXPECT_EQ(d[tile_id(3)].vertices, 6u);
    EXPECT_EQ(d[tile_id(3)].state, (gfx::state::State{true, true, true, false, 1}));
    // The overlay's corner alphas are the weights: P01 is the sixth vertex of its quad.
    EXPECT_EQ(frame.vertices[6 + 5].color.a, 0.5f);
    EXPECT_EQ(frame.vertices[6 + 0].color.a, 1.0f);

    t.layer2[at(10, 10)] = 255;
    d = draw();
    EXPECT_EQ(d.size(), 1u);  // the base alone
}

TEST_F(DrawTest, Map39DropsTile100AndOverlaysTile3) {
    t.map = 39;
    t.layer1[at(10, 10)] = 100;
    t.layer1[at(11, 10)] = 3;
    auto d = draw();
    EXPECT_EQ(d.count(gfx::WHITE), 0u);  // list 100 would use the white texture
    EXPECT_EQ(d[tile_id(3)].state.blend, 1);
    t.map = 38;
    d = draw();
    EXPECT_EQ(d[gfx::WHITE].vertices, 6u);
}

TEST_F(DrawTest, WaterScrollsAndRipples) {
    view = terrain_test::area(10.0f, 10.0f, 11.0f, 11.0f);
    t.layer1[at(10, 10)] = 5;
    draw(0.0f);
    const glm::vec2 still = frame.vertices[0].uv;
    draw(1000.0f);
    EXPECT_NEAR(frame.vertices[0].uv.x - still.x, 0.05f, 1e-3f);
    EXPECT_NE(frame.vertices[0].uv.y, still.y);
    t.map = 30;
    draw(1000.0f);
    EXPECT_NEAR(frame.vertices[0].uv.x - still.x, -0.05f, 1e-3f);
}

TEST_F(DrawTest, WaterFaces) {
    t.layer1[at(10, 10)] = 5;
    t.layer2[at(10, 10)] = 5;
    weights(10, 10, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(t.water_faces(view), (std::vector<std::pair<int, int>>{{10, 10}, {10, 10}}));
    t.map = 7;
    EXPECT_EQ(t.water_faces(view), (std::vector<std::pair<int, int>>{{10, 10}}));
    weights(10, 10, {1, 1, 1, 1});
    EXPECT_TRUE(t.water_faces(view).empty());
    // Overlay water over a dry base is not listed.
    t.map = 1;
    t.layer1[at(10, 10)] = 2;
    weights(10, 10, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(t.water_faces(view).empty());
}

TEST_F(DrawTest, Map7WaterFrames) {
    t.map = 7;
    t.water_frames = {{300, 16.0f, 16.0f}, {301, 16.0f, 16.0f}};
    t.water_frame = 1;
    t.layer2[at(10, 10)] = 5;
    weights(10, 10, {0.25f, 0.25f, 0.25f, 0.25f});
    auto d = draw();
    EXPECT_EQ(d[301].vertices, 6u);
    EXPECT_EQ(d[301].state, (gfx::state::State{false, true, false, false, 2}));
    EXPECT_EQ(d.count(tile_id(5)), 0u);  // no overlay for the cell
    t.water_frame = 2;  // past the frames: nothing, and still no overlay
    d = draw();
    EXPECT_EQ(d.count(301), 0u);
    EXPECT_EQ(d.count(tile_id(5)), 0u);
}

TEST_F(DrawTest, GrassRules) {
    t.grass = {grass_id(0), grass_id(1), grass_id(2)};
    t.grass_heights = {64.0f, 64.0f, 64.0f};
    t.layer1[at(10, 10)] = 1;
    t.layer1[at(11, 10)] = 3;
    struct Case {
        std::uint8_t map;
        bool allowed;
        bool drawn;
    };
    for (const Case c : {Case{1, true, true}, {7, true, false}, {11, true, false}, {17, true, false},
                         {18, false, false}, {30, false, false}, {31, true, true}}) {
        t.map = c.map;
        t.grass_allowed = c.allowed;
        auto d = draw();
        EXPECT_EQ(d.count(grass_id(1)), c.drawn ? 1u : 0u) << int(c.map);
        EXPECT_EQ(d.count(grass_id(2)), 0u);
    }
    t.map = 1;
    t.grass_allowed = true;
    weights(10, 10, {0, 0, 0.1f, 0});
    EXPECT_EQ(draw().count(grass_id(1)), 0u);
    weights(10, 10, {0, 0, 0, 0});
    t.grass[1].reset();
    EXPECT_EQ(draw().count(grass_id(1)), 0u);
}

// The vertices one texture was drawn with (its first run of draws).
std::vector<gfx::Vertex> drawn_with(const gfx::Frame& f, TexId tex) {
    for (const auto& cmd : f.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&cmd); d && d->tex == tex)
            return {f.vertices.begin() + d->first, f.vertices.begin() + d->end};
    return {};
}

void expect_vertex(const gfx::Vertex& v, glm::vec3 pos, glm::vec2 uv, glm::vec4 colour) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(v.pos[k], pos[k], 1e-3f) << "position " << k;
    EXPECT_NEAR(v.uv.x, uv.x, 1e-5f);
    EXPECT_NEAR(v.uv.y, uv.y, 1e-5f);
    EXPECT_EQ(v.color, colour);
}

// One grass quad per case, worked by hand: the wave is 10·sin((t mod 720000)·0.002 + k·d) with
// d = 50 on map 8 and 5 elsewhere, the tops lean 50 units west and east of the diagonal's ends,
// stand the grass height above the corner heights (1200 for a raised corner), and the texture
// column is 0.25·x plus the jitter of the row.
TEST_F(DrawTest, GrassQuadKnownAnswers) {
    struct Case {
        std::uint8_t map;
        float time;
        int x, y;
        std::uint8_t tile;
        float h00, h11, grass_height, row_jitter;
        bool raised;                   // the cell's own corner stands at 1200
        glm::vec3 top_near, top_far;  // the bottoms are P00 and P11
        float s;
    };
    const Case cases[] = {
        // wave[10] = 10 sin 50, wave[11] = 10 sin 55.
        {1, 0.0f, 10, 10, 1, 12.0f, 20.0f, 64.0f, 0.5f, false,
         {950.0f, 997.376251f, 76.0f}, {1050.0f, 1090.002449f, 84.0f}, 3.0f},
        // 720785 ms wraps to 785: wave[3] = 10 sin(1.57 + 150), wave[4] = 10 sin(1.57 + 200).
        {8, 720785.0f, 3, 7, 0, 30.0f, 70.0f, 32.0f, 0.25f, false,
         {250.0f, 706.986866f, 62.0f}, {350.0f, 804.864985f, 102.0f}, 1.0f},
        // The last column: the far corners wrap to column 0 of the next rows, wave[(x + 1) mod 256]
        // is wave[0] = 10 sin 2, wave[255] = 10 sin(2 + 1275).
        {1, 1000.0f, 255, 2, 2, 1200.0f, 44.0f, 16.0f, 0.75f, true,
         {25450.0f, 209.983522f, 1216.0f}, {25550.0f, 309.092974f, 60.0f}, 64.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        t = flat(c.map);
        for (std::size_t n = 0; n < 30; ++n)
            t.tiles[n] = tile_id(n);
        t.grass = {grass_id(0), grass_id(1), grass_id(2)};
        t.grass_heights[c.tile] = c.grass_height;
        const std::size_t i = at(c.x, c.y), far = (i + 257) % 65536;
        t.layer1[i] = c.tile;
        t.heights[i] = c.raised ? 10.0f : c.h00;
        t.attributes[i] = c.raised ? 0x40 : 0;
        t.heights[far] = c.h11;
        // The table is read by row: the cell's own entry must not be used.
        t.jitter[static_cast<std::size_t>(c.y)] = c.row_jitter;
        t.jitter[i] = 0.125f;
        const glm::vec3 l00{0.1f, 0, 0}, l10{0, 0.2f, 0}, l11{0, 0, 0.3f}, l01{0.4f, 0.4f, 0.4f};
        t.light[i] = l00;
        t.light[(i + 1) % 65536] = l10;
        t.light[far] = l11;
        t.light[(i + 256) % 65536] = l01;
        view = terrain_test::area(c.x, c.y, c.x + 1.0f, c.y + 1.0f);
        draw(c.time);

        const auto v = drawn_with(frame, grass_id(c.tile));
        ASSERT_EQ(v.size(), 6u);
        const glm::vec3 p00(100.0f * c.x, 100.0f * c.y, c.h00);
        const glm::vec3 p11(p00.x + 100.0f, p00.y + 100.0f, c.h11);
        // (top-near, top-far, bottom-far) then (top-near, bottom-far, bottom-near).
        expect_vertex(v[0], c.top_near, {c.s, 0.0f}, glm::vec4(l00, 1.0f));
        expect_vertex(v[1], c.top_far, {c.s + 0.25f, 0.0f}, glm::vec4(l10, 1.0f));
        expect_vertex(v[2], p11, {c.s + 0.25f, 1.0f}, glm::vec4(l11, 1.0f));
        expect_vertex(v[3], c.top_near, {c.s, 0.0f}, glm::vec4(l00, 1.0f));
        expect_vertex(v[4], p11, {c.s + 0.25f, 1.0f}, glm::vec4(l11, 1.0f));
        expect_vertex(v[5], p00, {c.s, 1.0f}, glm::vec4(l01, 1.0f));
        // Grass is the last pass, drawn over the ground with the overlay state.
        const auto& last = std::get<gfx::Draw>(frame.cmds.back());
        EXPECT_EQ(last.tex, grass_id(c.tile));
        EXPECT_EQ(last.state, (gfx::state::State{true, true, true, false, 1}));
    }
}

// Map 7's water frame: 16 texels a cell over the frame's own size, each corner grey by its weight.
TEST_F(DrawTest, WaterFrameTextureKnownAnswers) {
    struct Case {
        int x, y;
        std::uint64_t frame;
        std::array<float, 4> weights;  // P00, P10, P11, P01
        glm::vec2 uv0, uv1;            // at P00 and at P11
    };
    const Case cases[] = {
        {10, 10, 0, {0.25f, 0.5f, 0.75f, 1.0f}, {10.0f, 10.0f}, {11.0f, 11.0f}},
        {3, 200, 1, {1, 1, 1, 1}, {0.75f, 100.0f}, {1.0f, 100.5f}},
        // The last column: the east corners' weights come from column 0 of the next rows.
        {255, 0, 2, {0.5f, 0.0f, 0.125f, 1.0f}, {31.875f, 0.0f}, {32.0f, 0.0625f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        t = flat(7);
        t.water_frames = {{300, 16.0f, 16.0f}, {301, 64.0f, 32.0f}, {302, 128.0f, 256.0f}};
        t.water_frame = c.frame;
        t.layer2[at(c.x, c.y)] = 5;
        weights(c.x, c.y, c.weights);
        view = terrain_test::area(c.x, c.y, c.x + 1.0f, c.y + 1.0f);
        draw(5000.0f);

        const auto v = drawn_with(frame, static_cast<TexId>(300 + c.frame));
        ASSERT_EQ(v.size(), 6u);
        const std::array<glm::vec2, 4> uv{
            {c.uv0, {c.uv1.x, c.uv0.y}, c.uv1, {c.uv0.x, c.uv1.y}}};
        constexpr std::array<int, 6> corner{0, 1, 2, 0, 2, 3};
        for (std::size_t k = 0; k < 6; ++k) {
            const float a = c.weights[corner[k]];
            EXPECT_EQ(v[k].uv, uv[corner[k]]) << k;
            EXPECT_EQ(v[k].color, glm::vec4(a, a, a, 1.0f)) << k;
        }
        EXPECT_EQ(v[0].pos, glm::vec3(100.0f * c.x, 100.0f * c.y, 0.0f));
        EXPECT_EQ(v[2].pos, glm::vec3(100.0f * c.x + 100, 100.0f * c.y + 100, 0.0f));
    }
}

TEST(TerrainBitmap, CoversTheSquareAroundThePoint) {
    auto t = flat();
    t.heights[at(7, 7)] = 40.0f;
    gfx::Frame f;
    t.render_bitmap(f, 7, gfx::state::State{}, {1, 0.5f, 0.25f}, 1050.0f, 1050.0f, 2.0f, 2.0f, 0.0f,
                    0.75f, 5.0f);
    ASSERT_EQ(f.vertices.size(), 49u * 6u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : f.vertices) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
        EXPECT_EQ(v.color, glm::vec4(1, 0.5f, 0.25f, 0.75f));
    }
    EXPECT_EQ(glm::vec2(lo), glm::vec2(700, 700));
    EXPECT_EQ(glm::vec2(hi), glm::vec2(1400, 1400));
    EXPECT_EQ(lo.z, 5.0f);
    EXPECT_EQ(hi.z, 45.0f);
    // The texture's centre lies at the point: corner (10, 10) is 0.5 cells from (10.5, 10.5).
    for (const auto& v : f.vertices)
        if (v.pos.x == 1000 && v.pos.y == 1000) {
            EXPECT_EQ(v.uv, glm::vec2(0.25f, 0.25f));
        }

    // Near the edge only cells 0 to 254 are drawn; a huge size stays within the grid.
    gfx::Frame edge;
    t.render_bitmap(edge, 7, {}, {1, 1, 1}, 50.0f, 25450.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(edge.vertices.size(), 3u * 3u * 6u);  // rows 252..254, columns 0..2
    gfx::Frame huge;
    t.render_bitmap(huge, 7, {}, {1, 1, 1}, 50.0f, 50.0f, 1e8f, 1e8f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(huge.vertices.size(), 255u * 255u * 6u);
}

}  // namespace
