/*
 * Advances an animation and turns its keys into bone matrices. `step_frames` moves the frame and,
 * on crossing a whole frame, records where it came from; `pose` then blends from that prior key to
 * the current one by the fraction of the frame. Local bone transforms are chained onto their
 * parents, with the caller's `transform` entering at the roots. Matrices are three rows of four,
 * with the translation in the last column.
 */
#include "model/model.hpp"

#include <cmath>
#include <limits>

namespace vorn_3d::model {

bool step_frames(Anim& a, float keys, float speed, std::int32_t trim, bool hold, float early) {
    const float old = a.frame;
    float f = old + speed;
    // The frame being left becomes the start of the blend: going from 3.8 to 4.3 stores prior
    // frame 3, so `pose` shows 30% of the way from key 3 to key 4.
    if (std::trunc(f) != std::trunc(old)) {
        a.prior_action = a.action;
        a.prior_frame = std::trunc(old);
    }
    // Backward play re-enters near the end: with 10 keys, -0.2 becomes 8.8.
    if (f <= 0.0f)
        f += keys - 1.0f;
    bool ended = false;
    if (hold) {
        if (f >= keys) {
            // Staying just below `keys` keeps the whole part on the last key; reaching `keys`
            // itself would make `pick` fall back to key 0.
            f = keys - 0.01f;
            ended = true;
        }
    } else {
        // `trim` shortens the loop by that many keys, unless less than one key would remain.
        float loop = keys - static_cast<float>(trim);
        if (loop < 1.0f)
            loop = keys;
        if (f + early >= loop) {
            // Only the whole part wraps, so the blend fraction survives: with a loop of 9, 9.3
            // becomes 0.3. When `early` alone reaches the limit, as with 8.6 + 0.5, the frame
            // stays at 8.6 and just the end is reported.
            f = (f - std::trunc(f)) + std::fmod(std::trunc(f), loop);
            ended = true;
        }
    }
    a.frame = f;
    return ended;
}

namespace {

using math::Mat34;

// One key of one action of one bone as posing reads it; missing keys read as zero.
struct Pick {
    std::size_t action = 0;
    std::size_t key = 0;
};

// The action and key an anim's (action, frame) chooses: action 0 beyond the actions, key 0
// for a frame below zero or beyond the action's keys.
Pick pick(const bmd::Bmd& bmd, std::uint32_t action, float frame) {
    // Needs at least one action in the file, which `pose` checks beforehand. A NaN frame fails the
    // range test and leaves key 0.
    Pick p;
    p.action = action < bmd.actions.size() ? action : 0;
    const auto count = bmd.actions[p.action].key_count;
    if (frame >= 0.0f && frame < static_cast<float>(count))
        p.key = static_cast<std::size_t>(frame);
    return p;
}

// The action index is not checked here; `pose` skips bones that lack either action. A null result
// makes the helpers below give no rotation and a zero position.
const bmd::BoneKey* key_of(const bmd::Bone& bone, const Pick& p) {
    const auto& keys = bone.actions[p.action].keys;
    return p.key < keys.size() ? &keys[p.key] : nullptr;
}

glm::quat quat_of(const bmd::BoneKey* k) {
    return k ? k->quaternion : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}
glm::vec3 euler_of(const bmd::BoneKey* k) {
    return k ? k->rotation : glm::vec3(0.0f);
}
glm::vec3 position_of(const bmd::BoneKey* k) {
    return k ? k->position : glm::vec3(0.0f);
}

// Expects a unit quaternion; another length would add scale to the rotation.
Mat34 from_quat(const glm::quat& q, const glm::vec3& t) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return Mat34{{{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w, t.x},
                  {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w, t.y},
                  {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y, t.z}}};
}

}  // namespace

// Turns about x first, then y, then z. With z at 90 degrees, the x axis lands on the y axis.
math::Mat34 rotation_of(const glm::vec3& degrees) {
    const float ax = degrees.x * DEG_TO_RAD, ay = degrees.y * DEG_TO_RAD,
                az = degrees.z * DEG_TO_RAD;
    const float sx = std::sin(ax), cx = std::cos(ax);
    const float sy = std::sin(ay), cy = std::cos(ay);
    const float sz = std::sin(az), cz = std::cos(az);
    return Mat34{{{cz * cy, cz * sy * sx - sz * cx, sz * sx + cz * sy * cx, 0},
                  {sz * cy, cz * cx + sz * sy * sx, sz * sy * cx - cz * sx, 0},
                  {-sy, cy * sx, cy * cx, 0}}};
}

// Applies `b` first, then `a`. The absent fourth row counts as 0 0 0 1, which is why `a`'s own
// translation is added in the last column alone.
math::Mat34 multiply(const math::Mat34& a, const math::Mat34& b) {
    Mat34 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
            if (j == 3)
                s += a[i][3];
            r[i][j] = s;
        }
    }
    return r;
}

glm::vec3 BoneAt::point(const glm::vec3& offset) const {
    return position + scale * math::transform(offset, matrix);
}

std::array<BonePoint, 8> bone_points(const std::array<BonePoint, 8>& records,
                                     std::span<const math::Mat34> bones, float scale,
                                     const glm::vec3& base) {
    std::array<BonePoint, 8> out = records;
    for (BonePoint& r : out)
        r.offset = bones.size() < 5 ? base : base + scale * math::transform(r.offset, bones[4]);
    return out;
}

void Model::pose(std::vector<math::Mat34>& bones, const Anim& anim, const math::Mat34& transform,
                 glm::vec2 head_angles, float body_height) const {
    const std::size_t count = bmd.bones.size();
    // Bones skipped below keep this identity, and their children build on it.
    bones.assign(count, IDENTITY);
    if (bmd.actions.empty())
        return;

    const Pick cur = pick(bmd, anim.action, anim.frame);
    const Pick pri = pick(bmd, anim.prior_action, anim.prior_frame);
    float t = anim.frame - std::trunc(anim.frame);
    if (!std::isfinite(t))
        t = 0.0f;
    const bool locked =
        bmd.actions[cur.action].lock_positions || bmd.actions[pri.action].lock_positions;

    for (std::size_t i = 0; i < count; ++i) {
        const bmd::Bone& bone = bmd.bones[i];
        if (bone.dummy || cur.action >= bone.actions.size() || pri.action >= bone.actions.size())
            continue;
        const bmd::BoneKey* kc = key_of(bone, cur);
        const bmd::BoneKey* kp = key_of(bone, pri);

        glm::quat qc, qp;
        // The head is built from Euler angles so the look angles can be subtracted. Both keys get
        // the same turn, so it holds through the blend.
        if (static_cast<std::int64_t>(i) == head_bone) {
            const glm::vec3 head(head_angles.x / HEAD_DEGREES, 0.0f, head_angles.y / HEAD_DEGREES);
            qc = math::euler_to_quaternion(euler_of(kc) - head);
            qp = math::euler_to_quaternion(euler_of(kp) - head);
        } else {
            qc = quat_of(kc);
            qp = quat_of(kp);
        }
        const bool same = qc.x == qp.x && qc.y == qp.y && qc.z == qp.z && qc.w == qp.w;
        const glm::quat q = same ? qp : math::quaternion_slerp(qp, qc, t);

        const glm::vec3 pc = position_of(kc), pp = position_of(kp);
        glm::vec3 pos = (1.0f - t) * pp + t * pc;
        // A locked action pins the root's x and y to its first key, so the keys do not carry the
        // body sideways. Height still blends: prior 10, current 14, t 0.25 and body height 5 give
        // 16.
        if (i == 0 && locked) {
            const auto& keys0 = bone.actions[cur.action].keys;
            const glm::vec3 first = keys0.empty() ? glm::vec3(0.0f) : keys0[0].position;
            pos = {first.x, first.y, body_height + (1.0f - t) * pp.z + t * pc.z};
        }

        const Mat34 local = from_quat(q, pos);
        // A parent has to come before its children in the bone list, because its matrix is read
        // here as already finished. An invalid parent index leaves the bone without `transform`.
        const std::int16_t parent = bone.parent;
        if (parent == -1)
            bones[i] = multiply(transform, local);
        else if (parent >= 0 && static_cast<std::size_t>(parent) < count)
            bones[i] = multiply(bones[static_cast<std::size_t>(parent)], local);
        else
            bones[i] = local;
    }
}

void Model::animate(std::vector<math::Mat34>& bones, const Anim& anim, const glm::vec3& angles,
                    glm::vec2 head_angles, float body_height) const {
    pose(bones, anim, rotation_of(angles), head_angles, body_height);
}

}  // namespace vorn_3d::model
