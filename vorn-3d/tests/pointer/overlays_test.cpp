// The minimap outline under the view's corners and the head-bar points of party members.

#include "scenes/world/overlays.hpp"
#include "scenes/world/view.hpp"

#include "view/pick.hpp"

#include <gtest/gtest.h>

using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::overlays;

namespace {

vorn_3d::camera::Camera game_camera(glm::vec3 focus) {
    view::CameraState s;
    s.focus = focus;
    return view::scene_camera(s);
}

// The cross product sign of every edge agrees for a point inside a convex quadrilateral.
bool inside(const std::array<glm::vec2, 4>& q, glm::vec2 p) {
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], b = q[(i + 1) % 4];
        const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign)
            return false;
        if (s != 0)
            sign = s;
    }
    return true;
}

}  // namespace

TEST(Overlays, MinimapOutlineSurroundsTheFocus) {
    const glm::vec3 focus{5050.0f, 6050.0f, 0.0f};
    const auto cam = game_camera(focus);
    for (const float vw : {640.0f, 450.0f, 260.0f}) {
        const auto outline = minimap_outline(cam, vw, {800.0f, 600.0f}, focus.z);
        ASSERT_TRUE(outline) << vw;
        // The focus shows in the view's middle column when the whole width is open.
        if (vw == 640.0f) {
            EXPECT_TRUE(inside(*outline, {50.5f, 60.5f}));
        }
        // The far corners lie farther from the eye than the near ones.
        const glm::vec2 eye{cam.x / 100.0f, cam.y / 100.0f};
        EXPECT_GT(glm::distance((*outline)[0], eye), glm::distance((*outline)[3], eye));
    }
}

TEST(Overlays, HeadBarsForMembersInSight) {
    const glm::vec3 focus{5050.0f, 5050.0f, 0.0f};
    const auto cam = game_camera(focus);
    std::vector<select::Drawn> drawn(2);
    drawn[0].kind = select::PLAYER;
    drawn[0].id = 12;
    drawn[0].position = {5150.0f, 5050.0f, 0.0f};
    drawn[0].high = {5200.0f, 5100.0f, 120.0f};
    drawn[1].kind = select::HERO;
    drawn[1].position = focus;
    drawn[1].high = focus + glm::vec3(50.0f, 50.0f, 150.0f);
    const std::vector<Member> members{{"Ash", 7}, {"Gone", 3}, {"Me", 10}, {"Far", 5}};
    const auto find = [](std::string_view name,
                         std::string_view own) -> std::optional<select::Target> {
        if (name == own)
            return select::Target{select::HERO, 0};
        if (name == "Ash")
            return select::Target{select::PLAYER, 12};
        if (name == "Far")
            return select::Target{select::PLAYER, 99};  // known but not drawn
        return std::nullopt;
    };
    const glm::vec4 viewport{0.0f, 0.0f, 640.0f, 432.0f};
    const auto bars = head_bar_points(members, "Me", find, drawn, cam, viewport, {640.0f, 480.0f});
    ASSERT_EQ(bars.size(), 2u);
    const auto ash = vorn_3d::pick::project(cam, viewport, {5150.0f, 5050.0f, 220.0f}, 640, 480);
    const auto me = vorn_3d::pick::project(cam, viewport, {5050.0f, 5050.0f, 250.0f}, 640, 480);
    ASSERT_TRUE(ash && me);
    EXPECT_EQ(bars[0], (HeadBar{ash->x, ash->y, 7}));
    EXPECT_EQ(bars[1], (HeadBar{me->x, me->y, 10}));
}
