#pragma once
// What the window tests share on top of the HUD helpers: colours compared to a float's noise.

#include "../hud/hud.hpp"

#include <glm/glm.hpp>

namespace windows_test {

using namespace hud_test;

inline ::testing::AssertionResult near(glm::vec4 got, glm::vec4 want) {
    if (glm::all(glm::lessThan(glm::abs(got - want), glm::vec4(1e-5f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", "
                                         << got.a << ") is not (" << want.r << ", " << want.g
                                         << ", " << want.b << ", " << want.a << ")";
}

}  // namespace windows_test
