// Item effects, read from the effect pools' call recording and the requests they gather.

#include "items/fx.hpp"

#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>

#include <cmath>

using namespace vorn_3d;
using items::fx::ItemFx;
namespace rec = effects::recording;

namespace {

// Bones placed at (10 × i, 0, 100); the item stands at (1000, 2000, 0) drawn at scale 2.
std::vector<math::Mat34> bones(std::size_t n) {
    // Each bone has its own x and no rotation, so a recorded position tells which bone it came
    // from.
    std::vector<math::Mat34> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {{{1, 0, 0, 10.0f * float(i)}, {0, 1, 0, 0}, {0, 0, 1, 100}}};
    return out;
}

// The textures are declared before the pools because the pools are loaded from them.
struct Fixture {
    testkit::FakeTextures textures;
    effects::Effects pools = effects::Effects::load(textures, 0);
    std::uint32_t rng = 99;

    // Recording must be on before the first make, or the calls the tests read would not be kept.
    Fixture() { pools.recording.on = true; }
    // Each ItemFx starts with no requests but works on the fixture's pools, so recorded calls add
    // up until a test clears them.
    ItemFx fx(std::uint32_t ticks) {
        return ItemFx{{}, pools, rng, ticks, {1000.0f, 2000.0f, 0.0f}, 2.0f, {0, 0, 0}};
    }
};

// Where a bone lands once scaled: the scale applies to the bone's offset and not to the item's
// place, so bone 22 gives (1440, 2000, 200).
glm::vec3 point(std::size_t bone) {
    return glm::vec3(1000.0f, 2000.0f, 0.0f) + 2.0f * glm::vec3(10.0f * float(bone), 0, 100);
}

}  // namespace

TEST(ItemFx, WingsOfGroup12Index6ShowSpritesAndTrailOnlyOnTicks) {
    Fixture f;
    ItemFx still = f.fx(0);
    // Model 6784 is 634 + 12 × 512 + 6. It needs 31 bones because its first pair reaches bone 30.
    still.make(6784, bones(31), 0.0f);
    const auto sprites = f.pools.recording.of<rec::Sprite>();
    ASSERT_EQ(sprites.size(), 10u);
    EXPECT_TRUE(f.pools.recording.of<rec::Joint>().empty());
    // s = 0.3 × 10 + 20 at time 0; the first pair is (22, 30).
    EXPECT_EQ(sprites[0], (rec::Sprite{2084, 0, 23.0f / 28.0f, point(22), {0.6f, 0.3f, 0.8f}, 0}));
    // Recording does not replace the pool: the sprite is really placed as well.
    EXPECT_EQ(f.pools.sprites[0].live, 1);

    // Without this the joints would be counted together with the calls of the still frame.
    f.pools.recording.calls.clear();
    ItemFx ticking = f.fx(2);
    ticking.make(6784, bones(31), 0.0f);
    const auto joints = f.pools.recording.of<rec::Joint>();
    // Ten pairs give two joints each, and the 2 ticks do not double them.
    ASSERT_EQ(joints.size(), 20u);  // once per frame, however many ticks
    EXPECT_EQ(joints[0].bitmap, 2061u);
    EXPECT_EQ(joints[0].position, point(30));
    // The first joint runs from bone 30 to bone 22 with the size s = 23; the second sits on bone
    // 22 with the fixed divisor 28 as its scale.
    EXPECT_EQ(joints[0].target, point(22));
    EXPECT_EQ(joints[0].sub_kind, 14u);
    EXPECT_FLOAT_EQ(joints[0].scale, 23.0f);
    EXPECT_EQ(joints[1].bitmap, 2060u);
    EXPECT_EQ(joints[1].position, point(22));
    EXPECT_EQ(joints[1].sub_kind, 4u);
    EXPECT_FLOAT_EQ(joints[1].scale, 28.0f);
    EXPECT_TRUE(ticking.requests.empty());
}

TEST(ItemFx, MissingBonesLackTheirSpritesAndJoints) {
    Fixture f;
    ItemFx fx = f.fx(1);
    // Only bones 0 to 19 exist. Three of the ten sprites drop out, leaving 7, and the five whole
    // pairs give 5 × 2 = 10 joints.
    fx.make(6784, bones(20), 0.0f);
    // Pairs led by bones 22, 21 and 20 lack their sprite; (19, 27) keeps its sprite but no
    // joints; the five pairs of low bones are whole.
    EXPECT_EQ(f.pools.recording.of<rec::Sprite>().size(), 7u);
    EXPECT_EQ(f.pools.recording.of<rec::Joint>().size(), 10u);
    f.pools.recording.calls.clear();
    fx.make(6815, bones(3), 0.0f);
    EXPECT_TRUE(f.pools.recording.calls.empty());
}

TEST(ItemFx, WingsOfIndex36AskForModelEffectsOnlyPerTick) {
    Fixture f;
    ItemFx still = f.fx(0);
    // A frame without ticks must not use up random numbers, so the state is compared afterwards.
    const std::uint32_t before = f.rng;
    still.make(6814, bones(107), 300.0f);
    EXPECT_TRUE(still.requests.empty());
    EXPECT_EQ(f.rng, before);
    EXPECT_EQ(f.pools.recording.of<rec::Sprite>().size(), 25u + 22u);

    // The number of requests is not fixed here, only that 200 ticks bring at least one; the later
    // checks compare against the list's own size.
    ItemFx ticking = f.fx(200);
    ticking.make(6814, bones(107), 300.0f);
    ASSERT_FALSE(ticking.requests.empty());
    for (const auto& r : ticking.requests) {
        EXPECT_EQ(r.kind, 363);
        EXPECT_TRUE(r.live);
        EXPECT_EQ(r.colour, glm::vec3(0.6f, 0.6f, 0.9f));
    }
    // Each request becomes one creation of that kind with sub kind 0, a pair the pool
    // refuses, so nothing stays alive.
    model_effects::ModelEffects made;
    made.recording.on = true;
    // make only gathers requests; this call turns them into model effects. The pools are passed
    // along, which is what the effects flag below confirms.
    items::fx::create_requested(ticking.requests, made, f.rng, nullptr, &f.pools);
    const auto calls = made.recording.of<model_effects::recording::Create>();
    ASSERT_EQ(calls.size(), ticking.requests.size());
    EXPECT_EQ(calls[0].made.kind, 363);
    EXPECT_EQ(calls[0].made.sub_kind, 0);
    EXPECT_EQ(calls[0].made.position, ticking.requests[0].position);
    EXPECT_EQ(calls[0].made.light, ticking.requests[0].colour);
    EXPECT_TRUE(calls[0].effects);
    // The recording keeps a creation even when the pool refuses it, so both the call and its
    // failure can be read.
    EXPECT_FALSE(calls[0].result.created);
    EXPECT_EQ(made.live(), 0u);
}

TEST(ItemFx, ParticlesPerTickAndUnscaledJewelGlints) {
    Fixture f;
    ItemFx fx = f.fx(3);
    fx.make(6817, bones(64), 0.0f);
    const auto particles = f.pools.recording.of<rec::Particle>();
    // Particles come with every tick, 38 each time, unlike the joints above, which come once per
    // frame.
    ASSERT_EQ(particles.size(), 3u * 38u);
    EXPECT_EQ(particles[0],
              (rec::Particle{2238, point(7), {0, 0, 0}, {0.6f, 0.4f, 0.7f}, 0, 0.0f, 0.1f}));

    f.pools.recording.calls.clear();
    ItemFx jewel = f.fx(0);
    jewel.make(7821, bones(11), 0.0f);
    const auto glints = f.pools.recording.of<rec::Sprite>();
    ASSERT_EQ(glints.size(), 2u);
    EXPECT_EQ(glints[0].bitmap, 1983u);
    // Scaled like the others, bone 9 would land at (1180, 2000, 200).
    EXPECT_EQ(glints[0].position, glm::vec3(1090.0f, 2000.0f, 100.0f));  // bone 9, not scaled
    EXPECT_FLOAT_EQ(glints[0].scale, 0.8f * 0.65f);
}

TEST(ItemFx, AFullSpriteListDropsQuietly) {
    Fixture f;
    // Marking every slot as live leaves no room for a new sprite.
    for (auto& s : f.pools.sprites)
        s.live = 1;
    ItemFx fx = f.fx(0);
    fx.make(6815, bones(60), 0.0f);
    EXPECT_EQ(f.pools.recording.of<rec::Sprite>().size(), 28u);  // asked for, none placed
    // A bitmap still at 0 shows that no live slot was overwritten.
    for (const auto& s : f.pools.sprites)
        EXPECT_EQ(s.bitmap, 0u);
    // The recording is not cleared first, so a total that stays at 28 proves this model made no
    // call.
    fx.make(12345, bones(60), 0.0f);  // a model without effects
    EXPECT_EQ(f.pools.recording.calls.size(), 28u);
}
