// The model-effect pool as the model code's callers use it: slots, full pools, owned effects
// and the recorded calls.

#include "model_effects/model_effects.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d::model_effects;

TEST(ModelEffects, FillsTheFirstFreeSlotUntilFull) {
    ModelEffects fx;
    fx.recording.on = true;
    std::uint32_t rng = 7;
    Made r;
    r.kind = 304;
    r.position = {1.0f, 2.0f, 3.0f};
    for (std::size_t i = 0; i < SLOTS; ++i) {
        // The counter tags each request, so the later refill with 99 can be told apart from the
        // effect that held the slot before.
        r.counter = static_cast<std::uint8_t>(i);
        const Created c = fx.create(rng, nullptr, nullptr, r);
        ASSERT_TRUE(c.created);
        ASSERT_EQ(c.slot, i);
    }
    EXPECT_EQ(fx.live(), SLOTS);
    EXPECT_FALSE(fx.create(rng, nullptr, nullptr, r).created);

    // Clearing alive is all it takes to free a slot; the next create must then pick 17, the one
    // gap in a full pool.
    fx.slots[17].alive = 0;
    r.counter = 99;
    const Created again = fx.create(rng, nullptr, nullptr, r);
    EXPECT_TRUE(again.created);
    EXPECT_EQ(again.slot, 17u);
    const MadeSlot& m = fx.slots[17];
    EXPECT_EQ(m.counter, 99);
    EXPECT_EQ(m.position, r.position);
    // Fields that the request does not set must start from zero again in a reused slot.
    EXPECT_EQ(m.latched, 0);
    EXPECT_EQ(m.stamp, 0.0f);
    EXPECT_EQ(m.velocity, glm::vec3(0.0f));

    // Refused creates are recorded too: SLOTS successes, one refusal and one refill.
    ASSERT_EQ(fx.recording.calls.size(), SLOTS + 2);
    const auto& full = std::get<recording::Create>(fx.recording.calls[SLOTS]);
    EXPECT_FALSE(full.result.created);
    // A refusal reports SLOTS, one past the last valid index, so callers must test created before
    // they use slot.
    EXPECT_EQ(full.result.slot, SLOTS);
    EXPECT_EQ(full.rng, 7u);
    EXPECT_EQ(std::get<recording::Create>(fx.recording.calls.back()).made.counter, 99);
}

TEST(ModelEffects, OwnedEffectsCarryTheActorAndModel) {
    ModelEffects fx;
    fx.recording.on = true;
    std::uint32_t rng = 1;
    const Created c =
        fx.create_owned(rng, nullptr, 304, {1, 2, 3}, {0, 0, 90}, {1, 0.5f, 0}, 1, 42, 615);
    ASSERT_TRUE(c.created);
    const MadeSlot& m = fx.slots[c.slot];
    EXPECT_EQ(m.actor, std::optional<std::uint16_t>(42));
    EXPECT_EQ(m.actor_model, 615);
    EXPECT_EQ(m.kind, 304);
    EXPECT_EQ(m.sub_kind, 1);
    EXPECT_EQ(m.angles, glm::vec3(0, 0, 90));
    EXPECT_FALSE(m.parent.has_value());
    EXPECT_FALSE(m.item.has_value());

    // An owned create leaves a single CreateOwned record, with no extra Create record beside it.
    ASSERT_EQ(fx.recording.calls.size(), 1u);
    const auto& owned = std::get<recording::CreateOwned>(fx.recording.calls[0]);
    EXPECT_EQ(owned.kind, 304);
    EXPECT_EQ(owned.actor, 42);
    EXPECT_EQ(owned.result, c);
    EXPECT_FALSE(owned.terrain);
}
