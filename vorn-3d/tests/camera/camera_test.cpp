// The camera's matrices, the picking segment, the triangle test and label projection.

#include "view/camera.hpp"
#include "view/pick.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>

using vorn_3d::camera::Camera;
using vorn_3d::pick::project;
using vorn_3d::pick::Ray;

namespace {

constexpr glm::vec4 FULL{0, 0, 640, 480};

void expect_near(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

Camera at(glm::vec3 eye, float fov = 90.0f, float distance = 1000.0f) {
    Camera c;
    c.x = eye.x;
    c.y = eye.y;
    c.z = eye.z;
    c.fov = fov;
    c.distance = distance;
    return c;
}

// Clip depth (z / w) of a view-space point straight ahead.
float depth_ahead(const Camera& c, float ahead) {
    const glm::vec4 clip = c.mvp(1.0f) * glm::vec4(c.x, c.y, c.z - ahead, 1.0f);
    return clip.z / clip.w;
}

}  // namespace

TEST(Camera, ViewAtTheOriginIsTheIdentityAndLooksDownMinusZ) {
    const Camera c = at({0, 0, 0});
    EXPECT_EQ(c.view(), glm::mat4(1.0f));
    // A point straight ahead (−z) lands at the centre; +y is up on screen.
    const glm::vec4 ahead = c.mvp(1.0f) * glm::vec4(0, 0, -100, 1);
    EXPECT_NEAR(ahead.x / ahead.w, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.y / ahead.w, 0.0f, 1e-6f);
    const glm::vec4 up = c.mvp(1.0f) * glm::vec4(0, 50, -100, 1);
    EXPECT_GT(up.y / up.w, 0.0f);
}

TEST(Camera, ProjectionColumnsNearTwentyFarOnePointFourDistance) {
    const Camera c = at({0, 0, 0}, 90.0f, 1000.0f);
    const glm::mat4 p = c.projection(2.0f);
    const float r = 1400.0f / (20.0f - 1400.0f);
    const glm::vec4 want[4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, r, -1}, {0, 0, r * 20, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(p[i][j], want[i][j], 1e-6f) << "column " << i << " row " << j;
    EXPECT_NEAR(depth_ahead(c, 20.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth_ahead(c, 1400.0f), 1.0f, 1e-6f);
    EXPECT_GT(depth_ahead(c, 1000.0f), depth_ahead(c, 100.0f));
}

TEST(Camera, ViewTranslatesFirstThenTurnsAboutZThenXThenY) {
    Camera c = at({100, 200, 300});
    c.angle_x = 30.0f;
    c.angle_y = 45.0f;
    c.angle_z = 60.0f;
    // Against the composition written out as plain rotation matrices (column vectors).
    auto rx = [](float d) {
        const float a = glm::radians(d), s = std::sin(a), k = std::cos(a);
        return glm::transpose(glm::mat4(1, 0, 0, 0, 0, k, -s, 0, 0, s, k, 0, 0, 0, 0, 1));
    };
    auto ry = [](float d) {
        const float a = glm::radians(d), s = std::sin(a), k = std::cos(a);
        return glm::transpose(glm::mat4(k, 0, s, 0, 0, 1, 0, 0, -s, 0, k, 0, 0, 0, 0, 1));
    };
    auto rz = [](float d) {
        const float a = glm::radians(d), s = std::sin(a), k = std::cos(a);
        return glm::transpose(glm::mat4(k, -s, 0, 0, s, k, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    };
    glm::mat4 t(1.0f);
    t[3] = {-100, -200, -300, 1};
    const glm::mat4 want = ry(45) * rx(30) * rz(60) * t;
    const glm::mat4 got = c.view();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got[i][j], want[i][j], 1e-3f);
    // The eye maps to the origin whatever the angles.
    expect_near(glm::vec3(got * glm::vec4(100, 200, 300, 1)), {0, 0, 0});
}

TEST(Pick, RayThroughTheCentreReachesTheViewDistance) {
    const Ray ray = *Ray::from_mouse(at({0, 0, 0}), FULL, 640, 480, 320, 240);
    expect_near(ray.origin, {0, 0, 0});
    expect_near(ray.end, {0, 0, -1000});
    // Turned 90° about y, the camera looks along +x.
    Camera turned = at({100, 200, 300});
    turned.angle_y = 90.0f;
    const Ray side = *Ray::from_mouse(turned, FULL, 1280, 960, 640, 480);
    expect_near(side.origin, {100, 200, 300});
    expect_near(side.end, {1100, 200, 300}, 0.05f);
}

TEST(Pick, RayCornersFollowTheFieldOfView) {
    // fov 90 at aspect 1: the top-left pixel of a square viewport leans 45° both ways.
    const Camera c = at({0, 0, 0});
    const Ray ray = *Ray::from_mouse(c, {0, 0, 640, 480}, 480, 480, 0, 0);
    // px = 0 → nx = −1; the viewport is 480 × 480 units, so aspect 1.
    expect_near(ray.end, {-1000, 1000, -1000}, 0.1f);
}

TEST(Pick, MouseOutsideTheViewportGivesNoRay) {
    const Camera c = at({0, 0, 0});
    struct Case {
        glm::vec4 viewport;
        float mx, my;
        bool inside;
    };
    const Case cases[] = {
        {FULL, 1024, 100, false},                // x = W maps to 640: outside
        {FULL, 1023, 100, true},                 // x = W − 1 is inside
        {FULL, 100, 768, false},                 // y = H
        {{100, 50, 200, 100}, 159, 100, false},  // mx = 99 < 100
        {{100, 50, 200, 100}, 160, 100, true},   // mx = 100
        {{100, 50, 200, 100}, 480, 100, false},  // mx = 300 = x + width
        {{100, 50, 200, 100}, 200, 79, false},   // my = 49
        {{100, 50, 200, 100}, 200, 239, true},   // my = 149
        {{100, 50, 200, 100}, 200, 240, false},  // my = 150
    };
    for (const Case& k : cases)
        EXPECT_EQ(Ray::from_mouse(c, k.viewport, 1024, 768, k.mx, k.my).has_value(), k.inside)
            << k.mx << "," << k.my;
}

TEST(Pick, TrianglesAreHitOnlyFromTheFrontAndWithinTheSegment) {
    const Ray ray{{0, 0, 0}, {0, 0, -100}};
    const glm::vec3 a{-10, -10, -50}, b{10, -10, -50}, c{0, 10, -50};
    EXPECT_TRUE(ray.hits_triangle(a, b, c));   // counter-clockwise from the origin
    EXPECT_FALSE(ray.hits_triangle(a, c, b));  // clockwise: seen from behind
    EXPECT_TRUE(ray.hits_triangle(b, c, a));
    // The segment ends short of the plane (t = 1.25): no hit, though the ray would reach it.
    EXPECT_FALSE((Ray{{0, 0, 0}, {0, 0, -40}}).hits_triangle(a, b, c));
    // Ending exactly on the plane (t = 1) and starting on it (t = 0) both count.
    EXPECT_TRUE((Ray{{0, 0, 0}, {0, 0, -50}}).hits_triangle(a, b, c));
    EXPECT_TRUE((Ray{{0, 0, -50}, {0, 0, -60}}).hits_triangle(a, b, c));
    // The plane behind the origin (t < 0).
    EXPECT_FALSE((Ray{{0, 0, -60}, {0, 0, -160}}).hits_triangle(a, b, c));
    // Beside the triangle.
    EXPECT_FALSE((Ray{{20, 0, 0}, {20, 0, -100}}).hits_triangle(a, b, c));
    // Parallel to the plane.
    EXPECT_FALSE((Ray{{0, 0, -50}, {100, 0, -50}}).hits_triangle(a, b, c));
}

TEST(Pick, CornersAndEdgesCountAsHits) {
    const Ray ray{{0, 0, 0}, {0, 0, -100}};
    EXPECT_TRUE(ray.hits_triangle({0, 0, -50}, {10, 0, -50}, {0, 10, -50}));    // corner
    EXPECT_TRUE(ray.hits_triangle({-10, 0, -50}, {10, 0, -50}, {0, 10, -50}));  // edge
    EXPECT_FALSE(ray.hits_triangle({1, 0, -50}, {10, 0, -50}, {1, 10, -50}));   // just beside
}

TEST(Pick, PickingTheGroundUnderTheMouse) {
    // A camera 500 above a ground square, looking straight down (−z in view is −y in world).
    Camera c = at({0, 500, 0});
    c.angle_x = 90.0f;
    const auto ray = Ray::from_mouse(c, FULL, 640, 480, 320, 240);
    ASSERT_TRUE(ray);
    expect_near(ray->end, {0, -500, 0}, 0.05f);
    // The ground's upper face (counter-clockwise seen from above).
    const glm::vec3 p0{-100, 0, -100}, p1{-100, 0, 100}, p2{100, 0, 100}, p3{100, 0, -100};
    EXPECT_TRUE(ray->hits_triangle(p0, p1, p2) || ray->hits_triangle(p0, p2, p3));
    EXPECT_FALSE(ray->hits_triangle(p0, p2, p1) || ray->hits_triangle(p0, p3, p2));
}

TEST(Pick, ProjectMapsWorldPointsToInterfaceUnits) {
    const Camera c = at({0, 0, 0}, 90.0f, 1000.0f);
    EXPECT_EQ(project(c, FULL, {0, 0, -100}, 1024, 768), glm::ivec2(320, 240));
    // 10 units ahead lies before the near plane, yet its clip w is 10 > 0: still placed.
    EXPECT_EQ(project(c, FULL, {0, 0, -10}, 1024, 768), glm::ivec2(320, 240));
    EXPECT_FALSE(project(c, FULL, {0, 0, 10}, 1024, 768));  // behind the eye
    EXPECT_FALSE(project(c, FULL, {5, 5, 0}, 1024, 768));   // on the eye plane
    // fov 90, aspect 1: a point at 45° up-left lands on the viewport's top-left corner.
    EXPECT_EQ(project(c, {0, 0, 640, 480}, {-100, 100, -100}, 480, 480), glm::ivec2(0, 0));
    // A viewport offset inside the space moves its centre.
    EXPECT_EQ(project(c, {100, 50, 200, 100}, {0, 0, -100}, 1024, 768), glm::ivec2(200, 100));
}

TEST(Pick, ProjectAndPickAgree) {
    Camera c = at({300, 800, 1200}, 60.0f, 3000.0f);
    c.angle_x = 50.0f;
    c.angle_y = -20.0f;
    c.angle_z = 10.0f;
    const glm::vec4 vp{0, 0, 640, 480};
    const glm::vec3 point{250, 0, 600};
    const auto at2d = project(c, vp, point, 640, 480);
    ASSERT_TRUE(at2d);
    const auto ray = Ray::from_mouse(c, vp, 640, 480, float(at2d->x), float(at2d->y));
    ASSERT_TRUE(ray);
    // The picked segment passes within a couple of units (one pixel's width) of the point.
    const glm::vec3 d = glm::normalize(ray->end - ray->origin);
    const glm::vec3 off = (point - ray->origin) - d * glm::dot(point - ray->origin, d);
    EXPECT_LT(glm::length(off), 6.0f);
}
