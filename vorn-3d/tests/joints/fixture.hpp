/*
 * Gives a test its own Scene, whose random state is passed both to the creation of joints and to
 * the fake world. A test makes joints by slot, fills in the actors or model effects they should
 * find, then ticks and reads the outcome from the joints, the effects or the returned requests.
 * World entries have to be in place before the tick that should see them.
 */
#pragma once
// Shared pieces of the joint tests: effects loaded over fake joint textures, a fake scene
// world, and small helpers to make and tick joints.

#include "../effects/fixture.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/joint_world.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace joint_test {

using vorn_3d::effects::Effects;
using vorn_3d::effects::joints::Joint;
using vorn_3d::effects::joints::Owner;

using fx_test::draws_between;
using fx_test::nth_draw;

inline testkit::FakeTextures joint_textures() {
    testkit::FakeTextures t;
    for (const char* name :
         {"Effect\\JointSpirit01.jpg", "Effect\\JointSpirit02.jpg", "Effect\\JointThunder01.jpg",
          "Effect\\JointLaser01.jpg",  "Effect\\JointLaser02.jpg",  "Effect\\motion_blur.jpg",
          "Effect\\Spark01.jpg",       "Effect\\Flare.jpg",         "Effect\\Flare02.jpg",
          "Effect\\JointEnergy01.jpg", "Effect\\NSkill.jpg",        "Effect\\motion_blur_r2.jpg",
          "Effect\\Piercing.jpg",      "Effect\\flareBlue.jpg",     "Effect\\flare01.jpg",
          "Effect\\Shiny02.jpg",       "Effect\\Fire01.jpg",        "Effect\\Thunder01.jpg",
          "Effect\\lightning2.jpg",    "Effect\\smoke01.jpg"})
        t.add(name, 64, 64);
    return t;
}

// Members are initialised in declaration order, so the textures must stay above the effects loaded
// from them, and rng above the world built from it.
struct Scene {
    testkit::FakeTextures textures = joint_textures();
    Effects fx = Effects::load(textures, 1);
    std::uint32_t rng = 12345;
    testkit::FakeJointWorld world{rng};

    // A joint that must be created; its slot.
    std::size_t make(std::uint32_t bitmap, std::uint32_t sub, glm::vec3 position = {0, 0, 0},
                     glm::vec3 target = {0, 0, 0}, glm::vec3 angles = {0, 0, 0},
                     Owner owner = Owner::none(), float scale = 20.0f) {
        const auto [ok, slot] =
            fx.create_joint(rng, bitmap, position, target, angles, sub, owner, scale);
        EXPECT_TRUE(ok) << bitmap << "/" << sub;
        return slot;
    }
    // Tests hold this reference across later make and tick calls, so it relies on the joints
    // staying where they are in storage.
    Joint& at(std::size_t slot) { return fx.joints[slot]; }
    std::vector<vorn_3d::effects::joints::MadeRequest> tick() {
        auto made = fx.move_joints(world);
        // Advanced after the move: with the clock set to 100, the next tick still sees 100 and the
        // one after it sees 140.
        world.tick_count += 1;
        world.clock += 40.0f;
        return made;
    }
    std::size_t live() const {
        std::size_t n = 0;
        for (const Joint& j : fx.joints)
            n += j.alive ? 1 : 0;
        return n;
    }
};

}  // namespace joint_test
