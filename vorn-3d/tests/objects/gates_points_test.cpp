// The gate table (whole scrambled records, the built-in gates, the way out with gate 28's
// level rule) and the point markers' quads.
#include "effects/points.hpp"
#include "tables/gates.hpp"

#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/render.hpp>
#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

using namespace vorn_3d;
using gates::Gates;
using testkit::GateRecord;

namespace {

// Checks the gate table from its scrambled bytes to the gate found for a cell, and the point
// markers from their values to vertices. Gates::parse or Gates::load builds the records, and
// way_out then searches them by map, cell and level and answers with a record's index or none.
// Points::render_pass turns the live markers into one merged command, which the helpers cut into
// quads to check place, size and texture part. The key must be the same for writing and reading a
// table.
const data::TableKey KEY = testkit::test_table_key();

TEST(Gates, ShortFileGivesZeroRecordsAndBuiltIns) {
    // Eight bytes hold no whole record, so the table is filled up to 256 zero records and the
    // built-in gates are put over them.
    const Gates g = Gates::parse(std::vector<std::uint8_t>(8, 0x55), KEY);
    ASSERT_EQ(g.gates.size(), 256u);
    EXPECT_EQ(g.gates[0], gates::Gate{});
    EXPECT_EQ(g.gates[239], gates::Gate{});
    EXPECT_EQ(g.gates[240], (gates::Gate{1, 0, 24, 244, 26, 246, 241, 50}));
    EXPECT_EQ(g.gates[251], (gates::Gate{2, 33, 144, 92, 146, 93, 0, 0}));
    // Cell (25, 245) lies inside gate 240's corners (24, 244) and (26, 246) on map 0, and the
    // answer is the index of that record.
    EXPECT_EQ(g.way_out(0, 25, 245, 1, 400), std::optional<std::uint8_t>(240));
    EXPECT_FALSE(g.way_out(0, 100, 100, 1, 400));
}

TEST(Gates, KeepsFirst256AndOverwritesBuiltIns) {
    // The filler stands on map 9, which makes it easy to tell from a built-in gate. Records from
    // 256 on are dropped.
    std::vector<GateRecord> r(300, GateRecord{1, 9, 1, 1, 2, 2, 7, 0});
    // 513 doesn't fit in a byte, so a field read too narrow would show up in the comparison.
    r[5] = {1, 4, 10, 20, 12, 22, 513, 3};
    // The corners are written as zeros, so those found after parsing must come from the parser
    // itself.
    r[3] = {1, 1, 0, 0, 0, 0, 0, 0};
    auto file = testkit::gate_file(r, KEY);
    file.push_back(1);  // a trailing partial record
    const Gates g = Gates::parse(file, KEY);
    ASSERT_EQ(g.gates.size(), 256u);
    EXPECT_EQ(g.gates[5], (gates::Gate{1, 4, 10, 20, 12, 22, 513, 3}));
    EXPECT_EQ(g.gates[3], (gates::Gate{1, 1, 108, 248, 109, 249, 0, 0}));  // map 1's gate moved
    // The file's record 240 is filler on map 9; map 0 shows that the built-in gate was written
    // over it.
    EXPECT_EQ(g.gates[240].map, 0);
    // Border cells are inside.
    for (const auto& [x, y, hit] : std::vector<std::tuple<int, int, bool>>{{10, 20, true},
                                                                           {12, 22, true},
                                                                           {11, 21, true},
                                                                           {9, 21, false},
                                                                           {13, 22, false},
                                                                           {10, 23, false}}) {
        // Gate 5 carries level 3 and the caller has level 1, yet the cells inside are hits:
        // way_out doesn't apply a gate's level here, as it does for gate 28.
        EXPECT_EQ(g.way_out(4, x, y, 0, 1).has_value(), hit) << x << ',' << y;
    }
}

TEST(Gates, Gate28AsksForLevel) {
    std::vector<GateRecord> r(30);
    r[28] = {1, 7, 50, 50, 52, 52, 0, 60};
    // Gate 29 covers one cell inside gate 28. At (51, 51) gate 28 comes first if its level is met,
    // otherwise the search goes on to 29.
    r[29] = {1, 7, 51, 51, 51, 51, 0, 0};
    const Gates g = Gates::parse(testkit::gate_file(r, KEY), KEY);
    // The fourth argument changes the level needed: with 3, two thirds of 60 are enough, so 40
    // passes and 39 fails. With 1 the full 60 is needed.
    EXPECT_EQ(g.way_out(7, 50, 50, 3, 40), std::optional<std::uint8_t>(28));
    EXPECT_FALSE(g.way_out(7, 50, 50, 3, 39));
    EXPECT_FALSE(g.way_out(7, 50, 50, 1, 59));
    EXPECT_EQ(g.way_out(7, 51, 51, 1, 59), std::optional<std::uint8_t>(29));
    EXPECT_EQ(g.way_out(7, 51, 51, 1, 60), std::optional<std::uint8_t>(28));
}

TEST(Gates, MissingFileAnswersNone) {
    testkit::TempDir dir;
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    testkit::LogCapture log;
    const Gates g = Gates::load(*data, KEY);
    EXPECT_TRUE(log.contains("Gate.bmd not read: "));
    // A missing file differs from a short one: not even the built-in gates are there, so the cell
    // that answered 240 above now answers none.
    EXPECT_TRUE(g.gates.empty());
    EXPECT_FALSE(g.way_out(0, 25, 245, 1, 400));

    testkit::write_file(dir / "Gate.bmd", testkit::gate_file({{1, 2, 3, 3, 3, 3, 0, 0}}, KEY));
    data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // Index 0 is a real answer, which is why the result is an optional and not a number with 0 for
    // none.
    EXPECT_EQ(Gates::load(*data, KEY).way_out(2, 3, 3, 0, 0), std::optional<std::uint8_t>(0));
}

// Camera axes: right = +x, up = +z.
const math::Mat34 AXES{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}}};

// The quads of a frame's one merged command, six vertices each.
std::vector<std::vector<gfx::Vertex>> quads(const gfx::Frame& frame) {
    const auto v = testkit::command_vertices(frame, 0);
    std::vector<std::vector<gfx::Vertex>> out;
    // Fewer than six vertices at the end are left out, so a broken quad shows up as a wrong count.
    for (std::size_t i = 0; i + 6 <= v.size(); i += 6)
        out.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(i),
                         v.begin() + static_cast<std::ptrdiff_t>(i + 6));
    return out;
}

glm::vec3 centre(const std::vector<gfx::Vertex>& v) {
    // Vertices 0 and 2 are opposite corners, so their mean is the middle of the quad.
    return (v[0].pos + v[2].pos) * 0.5f;
}

TEST(Points, DigitsFromTheLeft) {
    points::Points p;
    p.texture = 5;
    p.points.push_back({1234, {1000, 2000, 100}, {1, 1, 1}, 0.5f, 16.0f, true});
    auto frame = testkit::blank_frame(8, 8);
    p.render_pass(frame, AXES, 0);
    const auto c = testkit::commands(frame);
    ASSERT_EQ(c.size(), 1u);
    // Four digits with six vertices each give 24 in a single command.
    EXPECT_EQ(c[0], (testkit::Command{5, testkit::st(true, false, true, false, 1), 24}));
    const auto q = quads(frame);
    const auto& v0 = q[0];
    // The row starts at (-28, -8) from the marker and moves by 8 in both x and y per digit, so the
    // fourth lies at 972 + 3 * 8 = 996 and 1992 + 24 = 2016.
    EXPECT_EQ(centre(v0), glm::vec3(972, 1992, 100));
    EXPECT_FLOAT_EQ(v0[2].pos.x - v0[0].pos.x, 16.0f);  // half size 8
    EXPECT_FLOAT_EQ(v0[0].color.a, 0.2f);
    // Digit d starts at d/16 of the texture's width.
    EXPECT_FLOAT_EQ(v0[0].uv.x, 1.0f / 16.0f);  // digit 1
    EXPECT_EQ(centre(q[3]), glm::vec3(996, 2016, 100));
    EXPECT_FLOAT_EQ(q[3][0].uv.x, 4.0f / 16.0f);
}

TEST(Points, PassTwoNegativeValuesAndThePicture) {
    points::Points p;
    p.points.push_back({-7, {0, 0, 300}, {1, 1, 1}, 1, 16, true});
    // Pass 2 takes only markers above 300: the one at exactly 300 is left out and this one is
    // drawn.
    p.points.push_back({-7, {0, 0, 300.5f}, {1, 1, 1}, 1, 16, true});
    p.points.push_back({3, {0, 0, 500}, {1, 1, 1}, 1, 16, false});
    // -1 stands for a picture of 45 by 20 instead of a number, while other negative values such as
    // -7 are written as 0.
    p.points.push_back({-1, {0, 0, 500}, {1, 1, 1}, 1, 16, true});
    auto frame = testkit::blank_frame(8, 8);
    p.render_pass(frame, AXES, 0);
    EXPECT_TRUE(testkit::commands(frame).empty());  // no texture
    p.texture = 2;
    p.render_pass(frame, AXES, 2);
    auto q = quads(frame);
    ASSERT_EQ(q.size(), 2u);
    const auto& digit = q[0];
    EXPECT_EQ(centre(digit).z, 300.5f);
    EXPECT_FLOAT_EQ(digit[0].uv.x, 0.0f);  // -7 written as 0
    const auto& pic = q[1];
    EXPECT_FLOAT_EQ(pic[2].pos.x - pic[0].pos.x, 45.0f);
    EXPECT_FLOAT_EQ(pic[0].pos.z - pic[2].pos.z, 20.0f);
    EXPECT_FLOAT_EQ(pic[0].uv.y, 0.53125f);
    frame = testkit::blank_frame(8, 8);
    p.render_pass(frame, AXES, 0);
    // Pass 0 has no height limit and draws the three live markers; the one that is off is missing
    // from both passes.
    EXPECT_EQ(quads(frame).size(), 3u);
}

}  // namespace
