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
