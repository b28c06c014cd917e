/*
 * Works out how the world is seen: the width left beside open windows, the camera around the focus
 * point, the viewport and aspect, the ground quad used for culling, and the boxes monsters are
 * picked by. The camera and the quad both take their row of ZOOM_ROWS from the distance goal, so
 * they must be given the same CameraState, and the quad also needs the finished camera. Nothing is
 * kept between calls. Positions are in world units, 100 to a terrain cell, while panel widths
 * count in a 640 by 480 layout scaled to the window.
 */
#include "scenes/world/view.hpp"

#include <cmath>

namespace vorn_3d::scenes::world::view {

namespace {

// The sine and cosine of 45 degrees. The unturned camera looks along the grid's diagonal, so a
// length along its view covers this share of it on x and on y.
constexpr float K = 0.70710677f;
constexpr float DEGREES = 57.29578f;

// The stretch of Vesper Spire's keep where the camera looks farther.
bool in_keep(const glm::vec3& focus) {
    return focus.x >= 16100.0f && focus.x <= 19000.0f && focus.y >= 18900.0f &&
           focus.y <= 21700.0f;
}

float radians(float degrees) {
    return degrees / DEGREES;
}

}  // namespace

float view_width(const WindowFlags& w) {
    // The case of two panels must be tested first, because the wider test below holds for it too.
    // Inventory with character leaves 260; inventory alone leaves 450.
    if (w.inventory && (w.character || w.npc_panel))
        return 260.0f;
    if (w.character || w.inventory || w.npc_panel || w.party || w.guild || w.npc_panel2)
        return 450.0f;
    return 640.0f;
}

std::size_t zoom_row(float goal) {
    // Takes the first row whose goal is not below the given one, which relies on the rows rising
    // by goal. The loop leaves out the last row, which serves any larger goal.
    for (std::size_t i = 0; i + 1 < ZOOM_ROWS.size(); ++i)
        if (goal <= ZOOM_ROWS[i].goal)
            return i;
    return ZOOM_ROWS.size() - 1;
}

// A yaw or pitch counts as turned only while the free camera is on.
bool camera_turned(const CameraState& s) {
    return s.free_camera && (s.yaw != 0.0f || s.pitch.has_value());
}

camera::Camera scene_camera(const CameraState& s) {
    const glm::vec3 f = s.focus;
    const float d = s.map == 30 ? 1100.0f : s.distance;
    camera::Camera c;
    c.angle_x = -48.5f;
    c.angle_y = 0.0f;
    c.angle_z = -45.0f;
    c.fov = 35.0f;
    c.distance = 2000.0f;
    // The camera stands off along +x and -y. At d = 1000 that is about 707 on each axis, so 1000
    // across the ground, and 850 up.
    float px = f.x + d * K;
    float py = f.y - d * K;
    float pz = f.z + d - 150.0f;
    if (s.pitch) {
        const float p = *s.pitch;
        // The pitch swings the camera around the focus at an unchanged distance r. For d = 1000, r
        // is about 1312 and a about 40.4 degrees; a pitch of 60 puts it 656 across and 1137 up,
        // with angle_x near -28.9. A pitch equal to a leaves angle_x at -48.5.
        const float h2 = (px - f.x) * (px - f.x) + (py - f.y) * (py - f.y);
        const float r = std::sqrt(h2 + (pz - f.z) * (pz - f.z));
        const float a = std::atan2(pz - f.z, std::sqrt(h2));
        // k rescales the ground offset to cos(p) * r. With no ground offset there is no direction
        // to scale, and the test avoids a division by zero.
        const float k = h2 > 0.0f ? std::cos(radians(p)) * r / std::sqrt(h2) : 0.0f;
        px = f.x + (px - f.x) * k;
        py = f.y + (py - f.y) * k;
        pz = f.z + std::sin(radians(p)) * r;
        c.angle_x = p - a * DEGREES - 48.5f;
    }
    // The yaw turns the ground offset around the focus; angle_z takes the opposite sign below so
    // that the camera keeps facing it.
    const float cy = std::cos(radians(s.yaw));
    const float sy = std::sin(radians(s.yaw));
    const float dx = px - f.x;
    const float dy = py - f.y;
    c.x = f.x + dx * cy - dy * sy;
    c.y = f.y + dx * sy + dy * cy;
    c.z = pz;
    c.angle_z = -45.0f - s.yaw;
    const std::size_t row = zoom_row(s.distance_goal);
    // This is how far the camera sees, not how far it stands from the focus, which is d. The keep
    // wins over map 30, and map 39 differs only at the first zoom row.
    c.distance = ZOOM_ROWS[row].view_distance;
    if (in_keep(f))
        c.distance = 3000.0f;
    else if (s.map == 30)
        c.distance = 2500.0f;
    else if (s.map == 39 && row == 0)
        c.distance = 2300.0f;
    // Scales whichever distance was chosen above, so it has to come after those cases.
    if (camera_turned(s))
        c.distance *= s.view_range;
    c.angle_x += s.shake;
    return c;
}

float view_aspect(float width, glm::vec2 size) {
    // A window of zero height gives an aspect of 1 instead of a division by zero.
    const float h = VIEW_HEIGHT * size.y / 480.0f;
    return h > 0.0f ? (width * size.x / 640.0f) / h : 1.0f;
}

glm::vec4 view_viewport(float width, glm::vec2 size) {
    return {0.0f, 0.0f, width * size.x / 640.0f, VIEW_HEIGHT * size.y / 480.0f};
}

terrain::Frustum2D scene_frustum(const CameraState& s, const camera::Camera& camera,
                                 float width, glm::vec2 size) {
    const float aspect = view_aspect(width, size);
    const glm::mat4 mvp = camera.mvp(aspect);
    // The tabled quad below fits only the standard view, so a turned camera has its quad computed
    // from the camera itself.
    if (camera_turned(s)) {
        // The band reaches from 500 below the hero to 1500 above, so tall things standing
        // beyond the ground's edge of the view stay in, and the quad is widened by 3 cells.
        auto f = terrain::Frustum2D::seen_by(camera, aspect, s.focus.z, s.focus.z - 500.0f,
                                             s.focus.z + 1500.0f, 300.0f);
        f.clip = mvp;
        return f;
    }
    const float w = width / 640.0f;
    const ZoomRow& row = ZOOM_ROWS[zoom_row(s.distance_goal)];
    float depth = row.depth, far = row.far_half, near = row.near_half;
    float factor = w + row.width_addend;
    const glm::vec3 f = s.focus;
    if (s.map == 30) {
        depth = 3300.0f, far = 1300.0f, near = 580.0f, factor = w;
        if (in_keep(f) && (f.x < 17100.0f || f.x > 18300.0f))
            depth = 5100.0f, far = 2250.0f, near = 540.0f;
    } else if (s.map == 39 && zoom_row(s.distance_goal) == 0) {
        depth = 2300.0f, far = 1190.0f, near = 540.0f, factor = w * 1.15f;
    }
    // Ahead is -x and +y, away from the camera. Since K cancels along the diagonal, the far edge
    // lies 0.53 of the depth from the focus and the near edge 0.28: 1749 and 924 for a depth of
    // 3300.
    const float ahead = 0.53f * depth * K;
    const float behind = 0.28f * depth * K;
    const float fw = far * factor * K;
    const float nw = near * factor * K;
    const std::array<glm::vec2, 4> corners{{
        {f.x - ahead - fw, f.y + ahead - fw},
        {f.x - ahead + fw, f.y + ahead + fw},
        {f.x + behind + nw, f.y - behind + nw},
        {f.x + behind - nw, f.y - behind - nw},
    }};
    const float cx = f.x / 100.0f;
    const float cy = f.y / 100.0f;
    const float c = std::cos(radians(s.yaw));
    const float sn = std::sin(radians(s.yaw));
    terrain::Frustum2D out;
    out.clip = mvp;
    // The corners become cells and turn around the focus by the yaw. It can be non-zero here with
    // the free camera off, and scene_camera applies it then too.
    for (std::size_t i = 0; i < 4; ++i) {
        const float dx = corners[i].x / 100.0f - cx;
        const float dy = corners[i].y / 100.0f - cy;
        out.quad_x[i] = cx + dx * c - dy * sn;
        out.quad_y[i] = cy + dx * sn + dy * c;
    }
    return out;
}

bool actor_inside(const terrain::Frustum2D& frustum, float x, float y) {
    return frustum.inside(x / 100.0f, y / 100.0f, -20.0f);
}

// The helper takes the height first, and the boxes start at height 0. Model 440 spans -60 to 100
// on x and y and is 150 high; unlisted models get the default box.
PickBox monster_box(std::uint16_t model) {
    auto box = [](float height, float lx, float ly, float hx, float hy) {
        return PickBox{{lx, ly, 0.0f}, {hx, hy, height}};
    };
    switch (model) {
        case 405: case 409: case 412: case 420: case 422: case 423:
            return box(80, -60, -60, 50, 50);
        case 414: case 434: case 442: case 445: case 447:
            return box(250, -60, -60, 70, 70);
        case 440:
            return box(150, -60, -60, 100, 100);
        case 463:
            return box(200, -90, -50, 90, 50);
        case 464:
            return box(300, -120, -120, 100, 100);
        case 473: case 474: case 475: case 626:
            return box(120, -60, -60, 40, 40);
        default:
            return box(150, -60, -60, 50, 50);
    }
}

}  // namespace vorn_3d::scenes::world::view
