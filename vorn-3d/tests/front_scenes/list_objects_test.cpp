// The character scene's map objects are the list scene's: their looping animations are tested
// for the wrap two frames early.

#include "scenes/front/character.hpp"
#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using ListObjects = front_test::FrontData;

TEST_F(ListObjects, AreTheListScenesObjectsOfMap54) {
    vorn_3d::scenes::character::CharacterScene scene(*ctx);
    EXPECT_TRUE(scene.objects.hold_frames);
    EXPECT_EQ(scene.objects.map, 54);
}

}  // namespace
