// The model-effect pool stand-in: slots, full pools and the recorded calls.

#include "model_effects/model_effects.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d::model_effects;

TEST(ModelEffects, FillsTheFirstFreeSlotUntilFull) {
    ModelEffects fx;
    std::uint32_t rng = 7;
    Request r;
    r.kind = 304;
    r.position = {1.0f, 2.0f, 3.0f};
    for (std::size_t i = 0; i < SLOTS; ++i) {
        r.link = i;
        const Created c = fx.create(rng, nullptr, nullptr, r);
        ASSERT_TRUE(c.created);
        ASSERT_EQ(c.slot, i);
    }
    EXPECT_EQ(fx.live(), SLOTS);
    EXPECT_FALSE(fx.create(rng, nullptr, nullptr, r).created);

    fx.made[17].live = false;
    r.link = 999;
    const Created again = fx.create(rng, nullptr, nullptr, r);
    EXPECT_TRUE(again.created);
    EXPECT_EQ(again.slot, 17u);
    const Made& m = fx.made[17];
    EXPECT_EQ(m.request, r);
    EXPECT_EQ(m.hold, 0);
    EXPECT_EQ(m.marker, 0);
    EXPECT_EQ(m.time, 0.0f);
    EXPECT_EQ(m.velocity, glm::vec3(0.0f));

    ASSERT_EQ(fx.calls.size(), SLOTS + 2);
    const auto& full = std::get<CreateCall>(fx.calls[SLOTS]);
    EXPECT_FALSE(full.result.created);
    EXPECT_EQ(full.rng, 7u);
    EXPECT_EQ(std::get<CreateCall>(fx.calls.back()).request.link, 999u);
}

TEST(ModelEffects, OwnedEffectsCarryTheMonsterAndModel) {
    ModelEffects fx;
    std::uint32_t rng = 1;
    const Created c =
        fx.create_owned(rng, nullptr, 0x10123, {1, 2, 3}, {0, 0, 90}, {1, 0.5f, 0}, 4, 42, 615);
    ASSERT_TRUE(c.created);
    const Request& r = fx.made[c.slot].request;
    EXPECT_EQ(r.owner, (Owner{1, 42}));
    EXPECT_EQ(r.model, 615);
    EXPECT_EQ(r.kind, 0x0123);
    EXPECT_EQ(r.sub_kind, 4);
    EXPECT_EQ(r.angles, glm::vec3(0, 0, 90));

    ASSERT_EQ(fx.calls.size(), 2u);
    const auto& owned = std::get<CreateOwnedCall>(fx.calls[0]);
    EXPECT_EQ(owned.kind, 0x10123);
    EXPECT_EQ(owned.monster, 42);
    EXPECT_EQ(owned.result.slot, c.slot);
    const auto& inner = std::get<CreateCall>(fx.calls[1]);
    EXPECT_FALSE(inner.terrain);
    EXPECT_FALSE(inner.effects);
    EXPECT_EQ(inner.request, r);
}
