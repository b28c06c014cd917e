/*
 * Checks how a frame turns drawing calls into data, with no graphics context involved: runs of
 * vertices go into one growing list, and commands refer to them by half-open ranges. Most tests
 * record a few runs of the same small triangle and then look at the ranges to see which runs were
 * merged and where a new command began. Views go into the same command list, so they also separate
 * draws. The remaining tests cover the two projection matrices, the draw state as a hash key, and
 * the reset that lets one frame be used again. Tests share only the helpers below, and every frame
 * is local to its test.
 */
#include "gfx/frame.hpp"

#include <gtest/gtest.h>

#include <array>
#include <unordered_set>

using namespace vorn_3d::gfx;
using state::State;

namespace {

// The x offset tells runs apart after they are merged: the third corner of tri(2) is (3, 1, 0).
std::array<Vertex, 3> tri(float x) {
    return {{{{x, 0, 0}, {0, 0}, {1, 1, 1, 1}},
             {{x, 1, 0}, {0, 1}, {1, 1, 1, 1}},
             {{x + 1, 1, 0}, {1, 1}, {1, 1, 1, 1}}}};
}

// Checks the index before touching the list, and get_if gives null when the command is a view.
// Either failure is non-fatal and yields a default Draw, so the calling test goes on without
// reading out of bounds.
Draw draw_at(const Frame& f, std::size_t i) {
    EXPECT_LT(i, f.cmds.size());
    const auto* d = i < f.cmds.size() ? std::get_if<Draw>(&f.cmds[i]) : nullptr;
    EXPECT_NE(d, nullptr) << "command " << i << " is not a draw";
    return d ? *d : Draw{};
}

// Returns the position before any division by w, so the callers' expected w of 1 also shows that
// the matrices are affine.
glm::vec4 clip(const glm::mat4& m, float x, float y, float z) {
    return m * glm::vec4(x, y, z, 1);
}

}  // namespace

// A run is copied whole into the frame's list, also one taken from that list itself while
// copying it makes the list move.
TEST(FrameDraw, RunsAreCopiedWholeAlsoFromTheFramesOwnList) {
    Frame f;
    std::vector<Vertex> run;
    for (int i = 0; i < 6; ++i)
        run.push_back({{float(i), 0, 0}, {0.5f, float(i)}, {0.1f * float(i), 0, 1, 1}});
    f.draw(WHITE, {}, run);
    // With no spare capacity the next append has to reallocate while its source still points into
    // the old storage. Shrinking is only a request to the library, hence the check of the capacity
    // that follows.
    f.vertices.shrink_to_fit();
    ASSERT_EQ(f.vertices.capacity(), 6u);
    // Elements 2 to 5 of the list are appended as elements 6 to 9.
    f.draw(WHITE, {}, std::span(f.vertices).subspan(2, 4));
    f.draw(WHITE, {}, std::span<const Vertex>());
    ASSERT_EQ(f.vertices.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // The first six come from the run itself and the rest from its part starting at 2, so i =
        // 6 compares with run[2] and i = 9 with run[5].
        const Vertex& want = run[i < 6 ? i : i - 4];
        SCOPED_TRACE(i);
        EXPECT_EQ(f.vertices[i].pos, want.pos);
        EXPECT_EQ(f.vertices[i].uv, want.uv);
        EXPECT_EQ(f.vertices[i].color, want.color);
    }
}

TEST(FrameDraw, EmptyRunRecordsNothing) {
    Frame f;
    f.draw(3, {}, {});
    EXPECT_TRUE(f.vertices.empty());
    EXPECT_TRUE(f.cmds.empty());
    f.draw(3, {}, tri(0));
    // Texture 4 differs from the last command's, so an empty run that was not dropped would show
    // up here as a second command.
    f.draw(4, {}, {});
    EXPECT_EQ(f.vertices.size(), 3u);
    EXPECT_EQ(f.cmds.size(), 1u);
}

TEST(FrameDraw, EqualTextureAndStateMergeIntoTheLastCommand) {
    Frame f;
    const State s{.alpha_test = true, .blend = state::BLEND_ALPHA};
    f.draw(2, s, tri(0));
    f.draw(2, s, tri(1));
    ASSERT_EQ(f.cmds.size(), 1u);
    const Draw merged = draw_at(f, 0);
    EXPECT_EQ(merged.first, 0u);
    // The end is one past the last vertex: two triangles give the range 0 to 6, and the next
    // command starts at 6.
    EXPECT_EQ(merged.end, 6u);

    f.draw(2, State{.alpha_test = true, .blend = state::BLEND_ADD}, tri(2));
    ASSERT_EQ(f.cmds.size(), 2u);
    const Draw next = draw_at(f, 1);
    EXPECT_EQ(next.first, 6u);
    EXPECT_EQ(next.end, 9u);
    EXPECT_EQ(next.state.blend, state::BLEND_ADD);
    EXPECT_EQ(f.vertices.size(), 9u);
    EXPECT_EQ(f.vertices[8].pos, glm::vec3(3, 1, 0));
}

TEST(FrameDraw, AnyDifferenceStartsANewCommand) {
    const State base{
        .alpha_test = false, .depth_test = true, .depth_write = true, .cull = true, .blend = 1};
    struct Case {
        const char* name;
        TexId tex;
        State state;
    };
    // The states are positional, in the order alpha test, depth test, depth write, cull, blend.
    // Each case differs from the base in exactly one value, so a field left out of the comparison
    // would fail under its own name.
    const Case cases[] = {
        {"texture", 8, base},
        {"alpha_test", 7, State{true, true, true, true, 1}},
        {"depth_test", 7, State{false, false, true, true, 1}},
        {"depth_write", 7, State{false, true, false, true, 1}},
        {"cull", 7, State{false, true, true, false, 1}},
        {"blend", 7, State{false, true, true, true, 5}},
    };
    for (const auto& c : cases) {
        Frame f;
        f.draw(7, base, tri(0));
        f.draw(c.tex, c.state, tri(1));
        EXPECT_EQ(f.cmds.size(), 2u) << c.name;
    }
}

TEST(FrameDraw, OnlyTheVeryLastCommandIsConsidered) {
    Frame f;
    f.draw(1, {}, tri(0));
    // The view stands between two otherwise equal draws. Merging across it would draw the second
    // run under the wrong view.
    f.view({0, 0, 10, 10}, glm::mat4(1.0f));
    f.draw(1, {}, tri(1));
    EXPECT_EQ(f.cmds.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<View>(f.cmds[1]));

    f.draw(2, {}, tri(2));
    f.draw(1, {}, tri(3));  // matches command 2, but command 3 is last
    ASSERT_EQ(f.cmds.size(), 5u);
    EXPECT_EQ(draw_at(f, 4).first, 9u);
    EXPECT_EQ(draw_at(f, 4).end, 12u);
}

TEST(FrameDraw, IndexedRunsMergeOnlyWithIndexedRunsTheyContinue) {
    Frame f;
    // Appends a triangle and its indices straight to the frame's lists, then records the indices
    // from the old end onwards. The old sizes must be read first, because they give the start of
    // the range and the offset that turns corners into frame vertices.
    const auto indexed = [&](TexId tex, std::initializer_list<std::uint32_t> corners) {
        const std::size_t from = f.indices.size();
        const auto base = static_cast<std::uint32_t>(f.vertices.size());
        for (const Vertex& v : tri(0))
            f.vertices.push_back(v);
        for (const std::uint32_t c : corners)
            f.indices.push_back(base + c);
        f.draw_appended_indexed(tex, {}, from);
    };
    indexed(1, {0, 1, 2});
    indexed(1, {2, 1, 0, 0, 1, 2});  // same texture and state: one command over both
    ASSERT_EQ(f.cmds.size(), 1u);
    EXPECT_TRUE(draw_at(f, 0).indexed);
    EXPECT_EQ(draw_at(f, 0).first, 0u);
    EXPECT_EQ(draw_at(f, 0).end, 9u);
    // The second run's vertices start at 3, so its first corner, 2, becomes 3 + 2 = 5.
    EXPECT_EQ(f.indices[3], 5u);  // the indices name vertices of the frame, not of the run

    f.draw(1, {}, tri(1));  // a list run of the same texture and state is a command of its own
    indexed(1, {0, 1, 2});
    ASSERT_EQ(f.cmds.size(), 3u);
    EXPECT_FALSE(draw_at(f, 1).indexed);
    // An unindexed range counts vertices, and two triangles of three came before it. The indexed
    // range after it counts indices instead: 3 + 6 = 9.
    EXPECT_EQ(draw_at(f, 1).first, 6u);
    EXPECT_EQ(draw_at(f, 2).first, 9u);

    const std::size_t before = f.cmds.size();
    f.draw_appended_indexed(1, {}, f.indices.size());  // no indices: nothing recorded
    EXPECT_EQ(f.cmds.size(), before);
}

TEST(FrameBitmap, SixVerticesAsTwoCounterClockwiseTriangles) {
    Frame f;
    const glm::vec4 color{0.1f, 0.2f, 0.3f, 0.4f};
    f.bitmap(5, {}, {10, 20, 30, 40}, {0, 0, 1, 1}, color);
    ASSERT_EQ(f.vertices.size(), 6u);
    // The rectangle is (x, y, width, height), so the far corner is (10 + 30, 20 + 40) = (40, 60).
    // Both triangles start at the top left corner and share the diagonal.
    const glm::vec2 pos[] = {{10, 20}, {10, 60}, {40, 60}, {10, 20}, {40, 60}, {40, 20}};
    const glm::vec2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.vertices[i].pos, glm::vec3(pos[i], 0)) << i;
        EXPECT_EQ(f.vertices[i].uv, uv[i]) << i;
        EXPECT_EQ(f.vertices[i].color, color) << i;
    }
    ASSERT_EQ(f.cmds.size(), 1u);
    EXPECT_EQ(draw_at(f, 0).tex, 5u);

    // A part of a texture: (u, v, du, dv).
    f.bitmap(5, {}, {0, 0, 1, 1}, {0.25f, 0.5f, 0.5f, 0.25f}, color);
    EXPECT_EQ(f.vertices[6].uv, glm::vec2(0.25f, 0.5f));
    // The far corner adds the extent to the origin: 0.25 + 0.5 and 0.5 + 0.25 both give 0.75.
    EXPECT_EQ(f.vertices[8].uv, glm::vec2(0.75f, 0.75f));
    EXPECT_EQ(f.vertices[11].uv, glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(f.cmds.size(), 1u) << "consecutive bitmaps of one texture and state merge";
}

TEST(Matrices, ScreenSpaceCornersAndDepth) {
    const glm::mat4 m = screen_matrix();
    EXPECT_EQ(clip(m, 0, 0, 0), glm::vec4(-1, 1, 0.5f, 1));
    EXPECT_EQ(clip(m, 640, 480, 0), glm::vec4(1, -1, 0.5f, 1));
    // Depth runs backwards: z = 1 maps to 0, z = 0 to 0.5 and z = -1 to 1.
    EXPECT_EQ(clip(m, 320, 240, 1).z, 0.0f);
    EXPECT_EQ(clip(m, 320, 240, -1).z, 1.0f);
    EXPECT_EQ(m[3], glm::vec4(-1, 1, 0.5f, 1));

    const glm::mat4 t = text_matrix({1024, 768});
    EXPECT_EQ(clip(t, 0, 0, 0), glm::vec4(-1, 1, 0.5f, 1));
    EXPECT_EQ(clip(t, 1024, 768, 0), glm::vec4(1, -1, 0.5f, 1));
    // Y points down on the screen and up in clip space, so 192 of 768 gives 1 - 2 × 192 / 768 =
    // 0.5.
    EXPECT_EQ(clip(t, 512, 192, 0), glm::vec4(0, 0.5f, 0.5f, 1));
}

TEST(Matrices, WholeAreaViewsWhateverThePixelSize) {
    Frame f;
    f.size = {1000, 700};
    f.base = {1024, 768};
    // The rectangle follows the pixel size while the text matrix follows the base size, so the two
    // are given different values here.
    f.screen_view();
    f.text_view();
    ASSERT_EQ(f.cmds.size(), 2u);
    const auto& screen = std::get<View>(f.cmds[0]);
    const auto& text = std::get<View>(f.cmds[1]);
    EXPECT_EQ(screen.rect, glm::vec4(0, 0, 1000, 700));
    EXPECT_EQ(screen.matrix, screen_matrix());
    EXPECT_EQ(text.rect, glm::vec4(0, 0, 1000, 700));
    EXPECT_EQ(text.matrix, text_matrix({1024, 768}));
}

TEST(DrawState, EveryCombinationIsADistinctKey) {
    // The set needs both hash and equality. Two states that compared equal would collapse into one
    // entry and leave fewer than 16 × 6 = 96.
    std::unordered_set<State> seen;
    for (int bits = 0; bits < 16; ++bits)
        for (std::uint8_t blend = 0; blend < 6; ++blend)
            seen.insert(
                State{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, blend});
    EXPECT_EQ(seen.size(), 96u);
    EXPECT_EQ(seen.count(State{false, true, true, false, 2}), 1u);
    EXPECT_EQ(debug_form(State{true, false, true, false, 3}),
              "State { alpha_test: true, depth_test: false, depth_write: true, cull: false, "
              "blend: 3 }");
}

// A frame kept from picture to picture: the next picture starts from a default frame (nothing
// of the last one's area, clear colour or commands leaks into it) but keeps the lists' storage.
TEST(Frame, ResetStartsAnewAndKeepsTheStorage) {
    Frame f;
    f.origin = {3, 4};
    f.target = {640, 480};
    f.base = {320.0f, 240.0f};
    f.clear = {1.0f, 0.5f, 0.25f, 1.0f};
    f.size = {320, 240};
    f.scale = 2.0f;
    f.screen_view();
    f.bitmap(1, {}, {0, 0, 10, 10}, {0, 0, 1, 1}, {1, 1, 1, 1});
    f.indices.assign({0, 1, 2});
    ASSERT_FALSE(f.vertices.empty());
    ASSERT_FALSE(f.cmds.empty());
    const auto index_room = f.indices.capacity();
    const auto vertex_room = f.vertices.capacity();
    const auto cmd_room = f.cmds.capacity();
    // Equal capacity alone could also come from a new allocation of the same size, so the address
    // is compared too.
    const Vertex* storage = f.vertices.data();

    f.reset();
    // Comparing with a new frame keeps the default values from being repeated here.
    const Frame fresh;
    EXPECT_TRUE(f.vertices.empty());
    EXPECT_TRUE(f.indices.empty());
    EXPECT_TRUE(f.cmds.empty());
    EXPECT_EQ(f.indices.capacity(), index_room);
    EXPECT_EQ(f.origin, fresh.origin);
    EXPECT_EQ(f.target, fresh.target);
    EXPECT_EQ(f.base, fresh.base);
    EXPECT_EQ(f.clear, fresh.clear);
    EXPECT_EQ(f.size, fresh.size);
    EXPECT_EQ(f.scale, fresh.scale);
    EXPECT_EQ(f.vertices.capacity(), vertex_room);
    EXPECT_EQ(f.cmds.capacity(), cmd_room);
    EXPECT_EQ(f.vertices.data(), storage);
}
