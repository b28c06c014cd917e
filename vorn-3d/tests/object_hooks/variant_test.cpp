// Maps 37 to 39: the variant textures and sounds, the later set and map 37's objects.
#include "stand.hpp"

#include "objects/variant.hpp"
#include "sound/sound.hpp"
#include "terrain/terrain.hpp"

#include <testkit/audio.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

using namespace hook_test;
using objects::Object;

namespace {

// Exercises the variant hooks of map 37: sparks, glow, texture and sound loading, ticks,
// after-draw effects and the two drawing passes. Most cases run on a Stand and read its
// recordings, while the drawing case puts this one-box model into real frames and looks at their
// commands. The hooks depend on the variant textures being present in Objects, even as an empty
// set. Tick and after-draw work together through `hidden_mesh`, and the first pass leaves the
// later kinds to the second.
model::Model box(testkit::TextureSlots& slots) {
    testkit::ModelBuilder b("Box");
    b.action(1);
    b.bone(-1);
    const auto m = b.mesh("box.jpg", 0);
    b.box(m, {-10, -10, 0}, {10, 10, 20});
    return model::Model::with_textures(b.build(), slots, "", 1, 0);
}

}  // namespace

TEST(VariantSparks, FourBonesMakeAndDrawNothing) {
    Stand st(37);
    st.set_bones(4);
    Object o;
    o.kind = 105;
    auto c = st.after_ctx(o);
    c.ticks = 3;
    // Sparks need bone 4, and four bones end at 3. The hook has to give up before its first draw,
    // even with three ticks due.
    const std::uint32_t start = st.rng;
    objects::variant_sparks(o, c, 8, 40.0f);
    EXPECT_EQ(st.rng, start);
    EXPECT_TRUE(st.effects.recording.calls.empty());

    st.set_bones(5);
    // The context is built again after the bones change, now with bone 4 at x = 4, where the
    // particles are expected.
    auto c5 = st.after_ctx(o);
    c5.ticks = 2;
    st.time = 1000.0f;
    c5.time = 1000.0f;
    objects::variant_sparks(o, c5, 8, 40.0f);
    const auto p = st.effects.recording.of<rec::Particle>();
    ASSERT_EQ(p.size(), 2u);  // one per tick, backdated
    // Two ticks fall into one call, so the first particle is dated 40 before the time 1000 and the
    // last one at 1000 itself. Otherwise both would look newly made.
    EXPECT_EQ(p[0].clock, 960.0f);
    EXPECT_EQ(p[1].clock, 1000.0f);
    EXPECT_EQ(p[0].position, glm::vec3(4.0f, 0.0f, 0.0f));
    const auto s = st.effects.recording.of<rec::Sprite>();
    // Particles follow the ticks, but the sprite comes once per call, so two ticks still give one.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].bitmap, 1983u);
    EXPECT_EQ(s[0].scale, 10.0f);
}

TEST(VariantGlow, FirstTenBonesAtMost) {
    Stand st(37);
    st.set_bones(14);
    objects::variant_glow_pass({st.bones, 1.0f, glm::vec3(0.0f)}, st.effects);
    EXPECT_EQ(st.effects.recording.of<rec::Sprite>().size(), 10u);
    st.set_bones(3);
    // Recorded calls pile up, so without this the second count would be 10 + 3 = 13 instead of 3.
    st.effects.recording.calls.clear();
    objects::variant_glow_pass({st.bones, 1.0f, glm::vec3(0.0f)}, st.effects);
    EXPECT_EQ(st.effects.recording.of<rec::Sprite>().size(), 3u);
}

TEST(VariantLoad, RegistersSoundsAndLoadsTheSheenTextures) {
    testkit::TempDir dir;
    // The first and last clip of map 37 exist as files: playing their ids is heard once they
    // are registered.
    testkit::write_file(dir / "Sound/w37/Balram_idle.wav", testkit::tone_wav(20));
    testkit::write_file(dir / "Sound/w37/Persona_idle2.wav", testkit::tone_wav(20));
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    sound::Sound sound(*data);
    testkit::TextureSlots slots;
    const auto v = objects::Objects::load_variant(*data, slots, sound, 37);
    // 619 and 657 belong to the two clips written above. 658 is past the last one and plays
    // nothing, so three calls are heard as two.
    for (const std::uint16_t id : {619, 657, 658})
        sound.play(id);
    ASSERT_EQ(sound.heard().size(), 2u);
    // No texture files were written, so the tower texture stays empty and loading still finishes.
    EXPECT_FALSE(v.tower);
}

TEST(Map37, LaterKindsOnlyInTheLaterPass) {
    testkit::TextureSlots slots;
    const model::Model m = box(slots);
    terrain::Terrain t;
    objects::Objects s;
    s.map = 37;
    // An empty set is enough to switch the variant hooks on; they test for the set as a whole.
    s.variant = objects::VariantTextures{};
    for (const std::uint32_t kind : {77u, 85u, 44u}) {
        // Each kind gets its own frame, so commands left by one kind can't be mistaken for those
        // of the next.
        gfx::Frame frame;
        model::Posed posed;
        m.transform_inflated(posed, glm::vec3(0.0f), false, 1.0f, 1.0f);
        model::Draw d;
        d.flags = model::DrawFlags::TEXTURED;
        glm::vec3 light(1.0f);
        objects::BodyCtx body{frame, posed, d, light, std::nullopt, 2, t, 0.0f};
        Object o;
        o.kind = kind;
        // The answer tells the caller whether the object is dealt with. True can also mean that
        // nothing was drawn yet, as for kind 77; false asks for the plain draw.
        const bool answered = s.draw_variant(o, m, body);
        if (kind == 77) {
            EXPECT_TRUE(answered);  // left to the later pass
            EXPECT_TRUE(testkit::commands(frame).empty());
            effects::Effects fx;
            s.draw_later_variant(o, m, body, std::nullopt, fx);
            EXPECT_FALSE(testkit::commands(frame).empty());
        } else if (kind == 85) {
            EXPECT_TRUE(answered);
            EXPECT_FALSE(testkit::commands(frame).empty());
        } else {
            EXPECT_FALSE(answered);  // the plain draw
        }
    }
    const auto later = objects::later_kinds(37);
    // The order counts too, since the vectors are compared element by element.
    EXPECT_EQ(std::vector<std::uint32_t>(later.begin(), later.end()),
              (std::vector<std::uint32_t>{76, 77, 91, 92, 95, 105}));
}

TEST(Map37, TickAndAfterDraw) {
    Stand st(37);
    st.objects.variant = objects::VariantTextures{};
    Object lamp;
    lamp.kind = 60;
    auto c = st.tick_ctx();
    const std::uint32_t start = st.rng;
    st.objects.tick_variant(lamp, c);
    EXPECT_EQ(st.rng, Stand::after_draws(start, 1));  // drawn without a terrain too
    EXPECT_EQ(lamp.hidden_mesh, -2);
    Object glass;
    glass.kind = 76;
    st.objects.tick_variant(glass, c);
    // Kind 76 is made half transparent by its tick and is also one of the later kinds above.
    EXPECT_EQ(glass.alpha, 0.5f);

    Object emitter;
    emitter.kind = 107;
    auto a = st.after_ctx(emitter, false);
    a.index = 3;
    st.objects.effects_variant(emitter, a);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 20u);
    EXPECT_EQ(st.effects.particles[0].object, 3u);
    // Unlike map 10's hook, this one is not expected to hide the object itself, so the flag is set
    // by hand. Without it a burst would come on every call.
    emitter.hidden_mesh = -2;  // the tick hides it: no second burst
    st.objects.effects_variant(emitter, a);
    EXPECT_EQ(st.effects.recording.of<rec::Particle>().size(), 20u);

    // Per tick taken: kind 82 makes one particle per tick.
    Stand fx(37);
    fx.objects.variant = objects::VariantTextures{};
    Object vent;
    vent.kind = 82;
    auto vc = fx.after_ctx(vent, false);
    // A frame in which no tick ran makes no particles, so the rate follows the ticks and not the
    // frame rate.
    vc.ticks = 0;
    fx.objects.effects_variant(vent, vc);
    EXPECT_TRUE(fx.effects.recording.calls.empty());
    vc.ticks = 2;
    fx.objects.effects_variant(vent, vc);
    EXPECT_EQ(fx.effects.recording.of<rec::Particle>().size(), 2u);

    // Without variant textures (any other map) nothing runs.
    Stand none(37);
    Object v2;
    v2.kind = 82;
    auto nc = none.after_ctx(v2, false);
    none.objects.effects_variant(v2, nc);
    EXPECT_TRUE(none.effects.recording.calls.empty());
}
