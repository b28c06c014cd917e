// The gate event of maps 11..17, their after-draw sparks and map 30's castle states.
#include "stand.hpp"

#include "terrain/terrain.hpp"

#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

using namespace hook_test;
using objects::Object;

namespace {

// Marks the object as seen by hand, because these tests call the hooks and the tick without a
// render pass that would set the flag.
Object object(std::uint32_t kind) {
    Object o;
    o.kind = kind;
    o.seen = true;
    return o;
}

// Sizes all four grids to 256 * 256 cells, so an index of the form row * 256 + column is in range,
// and zeroes them, so a later non-zero light or attribute was put there by the test or by the code
// under test.
terrain::Terrain flat_terrain() {
    terrain::Terrain t;
    t.heights.assign(256 * 256, 0.0f);
    t.light.assign(256 * 256, glm::vec3(0.0f));
    t.base_light = t.light;
    t.attributes.assign(256 * 256, 0);
    return t;
}

// Ties the event to the map the stand already has, so call it after the map is set. Passing
// countdown and speed lets a test enter the event midway, for instance at its last tick.
void start_event(objects::Objects& s, std::int32_t kind, std::int32_t countdown, float speed) {
    s.event_map = s.map;
    s.event_kind = kind;
    s.event_countdown = countdown;
    s.event_speed = speed;
}

}  // namespace

TEST(GateEvent, SwingsFasterBouncesAndEnds) {
    Stand st(12);
    terrain::Terrain t = flat_terrain();
    // One cell carries an extra bit next to HIDDEN and the other carries HIDDEN alone. The checks
    // at the end thus show that opening the gate clears just that flag and keeps 0x04.
    t.attributes[70 * 256 + 13] = terrain::HIDDEN | 0x04;
    t.attributes[75 * 256 + 15] = terrain::HIDDEN;
    Object gate = object(20);
    gate.hidden_mesh = -2;
    start_event(st.objects, 20, 20, 0.0f);
    std::vector<float> angles;
    auto c = st.tick_ctx();
    c.terrain = &t;
    // Plays the whole event from countdown 20, one gate_event call per tick. Entry n of angles
    // therefore belongs to countdown 20 - n as long as the loop runs.
    while (st.objects.event_countdown >= 0) {
        st.objects.gate_event(gate, c);
        angles.push_back(gate.angles.x);
        if (st.objects.event_countdown >= 0)
            st.objects.event_countdown -= 1;  // what the tick does after the hooks
    }
    ASSERT_GE(angles.size(), 5u);
    // The speed grows by 1.5 a tick from 0, so before the first bounce entry n is 35 + 1.5 * n(n +
    // 1) / 2: entry 3 gives 35 + 9 = 44 and entry 8 gives 35 + 54 = 89.
    EXPECT_FLOAT_EQ(angles[0], 35.0f);
    EXPECT_FLOAT_EQ(angles[1], 36.5f);
    EXPECT_FLOAT_EQ(angles[2], 39.5f);
    EXPECT_FLOAT_EQ(angles[3], 44.0f);
    // 89 at countdown 12, then 102.5 at countdown 11: sent back by 11 and the speed drops to
    // 2; 93.5 at countdown 10 is sent back again; then it climbs by 2.
    EXPECT_FLOAT_EQ(angles[8], 89.0f);
    EXPECT_FLOAT_EQ(angles[9], 91.5f);
    EXPECT_FLOAT_EQ(angles[10], 83.5f);
    EXPECT_FLOAT_EQ(angles[11], 85.5f);
    // The gate is sent back more than once, yet the whole event leaves a single entry in the
    // queue.
    EXPECT_EQ(st.effects.sound_queue, std::vector<std::uint16_t>{137});
    EXPECT_EQ(gate.hidden_mesh, -2);
    // The bounces leave the angle short of or past the stop, so the end of the event sets exactly
    // 90, and event_map -1 releases the event.
    EXPECT_EQ(gate.angles.x, 90.0f);
    EXPECT_EQ(st.objects.event_map, -1);
    EXPECT_EQ(st.objects.event_speed, -1.0f);
    EXPECT_EQ(t.attributes[70 * 256 + 13], 0x04);
    EXPECT_EQ(t.attributes[75 * 256 + 15], 0);
}

TEST(GateEvent, DustOnlyAtExactlyEighty) {
    // The speed is 0, so the angle alone decides. At countdown 10 a gate at 90 is sent back by 10
    // to exactly 80, which gives the ten particles and speed 2. A gate at 88 is not sent back, and
    // its speed just grows from 0 to 1.5.
    for (const float angle : {88.0f, 90.0f}) {
        Stand st(13);
        Object gate = object(20);
        gate.angles.x = angle;
        start_event(st.objects, 20, 10, 0.0f);
        auto c = st.tick_ctx();
        st.objects.gate_event(gate, c);
        EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), angle == 90.0f ? 10u : 0u);
        EXPECT_EQ(st.objects.event_speed, angle == 90.0f ? 2.0f : 1.5f);
    }
}

TEST(GateEvent, KindNineShowsNinesAndTensAtTheEnd) {
    Stand st(11);
    Object nine = object(9), ten = object(10), other = object(20);
    nine.angles.x = ten.angles.x = 5.0f;
    // Starts at countdown 1 so that the first round shows nothing changing yet; the second round,
    // at countdown 0, is the one that acts.
    start_event(st.objects, 9, 1, 0.0f);
    auto c = st.tick_ctx();
    for (Object* o : {&nine, &ten, &other})
        st.objects.gate_event(*o, c);
    EXPECT_EQ(nine.state, 0);
    st.objects.event_countdown = 0;
    for (Object* o : {&nine, &ten, &other})
        st.objects.gate_event(*o, c);
    EXPECT_EQ(nine.state, 4);
    EXPECT_EQ(ten.state, 4);
    EXPECT_EQ(nine.hidden_mesh, -1);
    // The kind 20 object gets the same calls, but an event of kind 9 leaves it alone.
    EXPECT_EQ(other.state, 0);
    EXPECT_EQ(nine.angles.x, 5.0f);  // not moved
    // Another map's event does nothing.
    Stand away(11);
    start_event(away.objects, 9, 0, 0.0f);
    // Kind and countdown would match here, so the differing event_map is the sole reason for the
    // hook to do nothing.
    away.objects.event_map = 12;
    Object n2 = object(9);
    auto c2 = away.tick_ctx();
    away.objects.gate_event(n2, c2);
    EXPECT_EQ(n2.state, 0);
}

TEST(SpireSparks, KindElevenStopsAtTheFirstMissingBoneAndKind37PerTick) {
    Stand st(14);
    // Bones 0 to 4 exist, and bone k sits k units along x. Three points find their bone, at x = 1,
    // 2 and 4, and the walk ends at the next one.
    st.set_bones(5);
    Object o = object(11);
    auto c = st.after_ctx(o);
    st.objects.effects_map11(o, c);
    const auto s = st.effects.recording.of<rec::Sprite>();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].position, glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(s[1].position.x, 2.0f);
    EXPECT_EQ(s[2].position.x, 4.0f);

    Stand sp(15);
    Object k = object(37);
    auto kc = sp.after_ctx(k, false);
    // A frame without a tick must leave the generator untouched, or the random sequence would
    // depend on the frame rate.
    kc.ticks = 0;
    const std::uint32_t start = sp.rng;
    sp.objects.effects_map11(k, kc);
    EXPECT_EQ(sp.rng, start);
    kc.ticks = 3;
    sp.objects.effects_map11(k, kc);
    EXPECT_GT(k.phase, 0.0f);
}

TEST(Castle, ClosedShowsTheExtrasHidesKind53AndKind0LightsUndrawn) {
    Stand st(30);
    terrain::Terrain t = flat_terrain();
    st.objects.objects.push_back(object(53));
    st.objects.objects.push_back(object(0));
    // Cells are 100 units wide, so 1000, 1000 falls in cell 10, 10, the one whose light is read
    // below.
    st.objects.objects.back().position = {1000.0f, 1000.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        st.objects.objects.push_back(object(objects::MAP30_EXTRA_KIND));
        st.objects.objects.back().hidden_mesh = -2;
    }
    st.objects.castle_open = false;
    float out = 0.0f;
    // The second round matters: kind 0 may already be hidden by the first tick, and its light has
    // to be added all the same.
    for (int tick = 0; tick < 2; ++tick) {
        const glm::vec3 before = t.light[10 * 256 + 10];
        st.objects.tick({}, nullptr, 0, st.rng, &t, st.effects, nullptr, 0.0f, out);
        EXPECT_GT(t.light[10 * 256 + 10].x, before.x) << tick;  // lit on every tick
    }
    EXPECT_EQ(st.objects.objects[0].hidden_mesh, -2);
    EXPECT_EQ(st.objects.objects[1].hidden_mesh, -2);
    for (std::size_t i = 2; i < 7; ++i)
        EXPECT_EQ(st.objects.objects[i].hidden_mesh, -1);
    st.objects.castle_open = true;
    st.objects.tick({}, nullptr, 0, st.rng, &t, st.effects, nullptr, 0.0f, out);
    for (std::size_t i = 2; i < 7; ++i)
        EXPECT_EQ(st.objects.objects[i].hidden_mesh, -2);
    EXPECT_EQ(st.effects.sound_queue.front(), 482);

    // After draw: smoke per tick taken, by state.
    Stand fx(30);
    Object zero = object(0), vent = object(52);
    auto c = fx.after_ctx(zero, false);
    c.ticks = 2;
    fx.objects.effects_map30(vent, c);
    EXPECT_EQ(fx.effects.recording.of<rec::Particle>().size(), 2u);
    fx.objects.castle_open = true;
    fx.objects.effects_map30(vent, c);
    // The recording was not cleared, so the total staying at 2 means that the open castle added no
    // smoke.
    EXPECT_EQ(fx.effects.recording.of<rec::Particle>().size(), 2u);
}

TEST(Castle, KindNineteenDrawsClosedOnlyWithFewerThanFourMeshes) {
    testkit::ModelBuilder b("Tower");
    b.action(1);
    b.bone(-1);
    // Three meshes keep the model below the limit of four, the case in which the open castle
    // suppresses the body.
    for (int i = 0; i < 3; ++i)
        b.box(b.mesh("tower.jpg", 0), {-10, -10, 0}, {10, 10, 20});
    testkit::TextureSlots slots;
    const model::Model m = model::Model::with_textures(b.build(), slots, "", 1, 0);
    terrain::Terrain t;
    for (const bool open : {false, true}) {
        objects::Objects s;
        s.map = 30;
        s.castle_open = open;
        gfx::Frame frame;
        model::Posed posed;
        m.transform_inflated(posed, glm::vec3(0.0f), false, 1.0f, 1.0f);
        model::Draw d;
        d.flags = model::DrawFlags::TEXTURED;
        glm::vec3 light(1.0f);
        objects::BodyCtx body{frame, posed, d, light, std::nullopt, 2, t, 0.0f};
        Object o = object(19);
        // The hook answers true in both states, so an open castle does not fall through to the
        // plain draw; the empty frame alone tells the states apart.
        EXPECT_TRUE(s.draw_map30(o, m, body));
        EXPECT_EQ(frame.vertices.empty(), open) << open;
    }
}
