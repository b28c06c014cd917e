/*
 * Turns a mouse position into a world segment, tests segments against triangles, and maps world
 * points to interface units. The mouse goes from picture units to the 640 × 480 grid and back,
 * then through the inverted projection and view; `project` runs the other way. A mouse outside the
 * viewport or a point behind the eye gives an empty result.
 */
#include "view/pick.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn_3d::pick {

namespace {

// The viewport in the units of W and H.
glm::vec4 scaled(glm::vec4 viewport, float w, float h) {
    return {w * viewport.x / 640.0f, h * viewport.y / 480.0f, w * viewport.z / 640.0f,
            h * viewport.w / 480.0f};
}

// Truncates towards zero, saturating at the ends of the range (NaN gives 0).
std::int64_t trunc_i32(float v) {
    // NaN fails both comparisons below and would reach the integer cast, where it is undefined.
    if (std::isnan(v))
        return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // The largest 32-bit integer has no exact float: `hi` becomes 2147483648, so `>=` stops the
    // first value that is out of range.
    constexpr float hi = static_cast<float>(std::numeric_limits<std::int32_t>::max());
    if (v <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (v >= hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::trunc(v));
}

std::int32_t clamp_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::optional<Ray> Ray::from_mouse(const camera::Camera& camera, glm::vec4 viewport, float w,
                                   float h, float mouse_x, float mouse_y) {
    const float mx = std::floor(mouse_x * 640.0f / w);
    const float my = std::floor(mouse_y * 480.0f / h);
    if (mx < viewport.x || my < viewport.y || mx >= viewport.x + viewport.z ||
        my >= viewport.y + viewport.w)
        return std::nullopt;

    // Starts from the whole interface unit, so the ray moves in grid steps: at a width of 1280,
    // mouse x 101 gives mx 50 and px 100.
    const float px = std::floor(w * mx / 640.0f);
    const float py = std::floor(h * my / 480.0f);
    const glm::vec4 vp = scaled(viewport, w, h);
    // Maps the viewport to -1..1, with y turned over because it grows downwards in the picture and
    // upwards in clip space.
    const float nx = 2.0f * (px - vp.x) / vp.z - 1.0f;
    const float ny = 1.0f - 2.0f * (py - vp.y) / vp.w;

    // Depth 1 picks the point on the far plane, and dividing by w undoes the perspective.
    glm::vec4 q = glm::inverse(camera.projection(vp.z / vp.w)) * glm::vec4(nx, ny, 1.0f, 1.0f);
    q /= q.w;
    // Pulls the point back until its depth, not its length along the ray, equals `distance`; away
    // from the centre the segment is therefore longer.
    const glm::vec3 e = glm::vec3(q) * (camera.distance / -q.z);
    return Ray{camera.eye(), glm::vec3(glm::inverse(camera.view()) * glm::vec4(e, 1.0f))};
}

bool Ray::hits_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) const {
    const glm::vec3 n = glm::cross(b - a, c - a);
    const glm::vec3 d = end - origin;
    const float nd = glm::dot(n, d);
    if (!(nd < 0.0f))
        return false;  // seen from behind, parallel, or degenerate
    // `t` is 0 at the origin and 1 at the end, so a plane met beyond 1 is out of reach.
    const float t = (glm::dot(n, a) - glm::dot(n, origin)) / nd;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    const glm::vec3 p = origin + d * t;
    // The point is inside when it lies on the inner side of the three edges or on one of them.
    return glm::dot(glm::cross(b - a, p - a), n) >= 0.0f &&
           glm::dot(glm::cross(c - b, p - b), n) >= 0.0f &&
           glm::dot(glm::cross(a - c, p - c), n) >= 0.0f;
}

std::optional<glm::ivec2> project(const camera::Camera& camera, glm::vec4 viewport, glm::vec3 point,
                                  float w, float h) {
    const glm::vec4 vp = scaled(viewport, w, h);
    const glm::vec4 clip = camera.mvp(vp.z / vp.w) * glm::vec4(point, 1.0f);
    if (!(clip.w > 0.0f))
        return std::nullopt;
    const float sx = vp.x + vp.z * (clip.x / clip.w + 1.0f) / 2.0f;
    const float sy = vp.y + vp.w * (1.0f - clip.y / clip.w) / 2.0f;
    const std::int64_t tw = trunc_i32(w), th = trunc_i32(h);
    if (tw == 0 || th == 0)
        return std::nullopt;  // no picture to place the point in
    // The product is made in 64 bits because a saturated coordinate times 640 overflows 32. In a
    // 1280-wide picture, sx 400.7 gives 400 × 640 / 1280 = 200.
    return glm::ivec2(clamp_i32(trunc_i32(sx) * 640 / tw), clamp_i32(trunc_i32(sy) * 480 / th));
}

}  // namespace vorn_3d::pick
