// Joint creation by (bitmap, sub kind) and deletion by owner. Each row's random draws happen in
// the order written here: a reordered draw changes every later effect of the scene.

#include "effects/effects.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::effects {

namespace {

using joints::Joint;

float f(std::int32_t v) {
    return static_cast<float>(v);
}

// create_joint has already filled in the defaults; a row calls this and then overrides what it
// needs. Where a draw decides life or speed, the 0 passed here is replaced right after.
void start(Joint& j, std::uint64_t trail_len, std::int32_t life, float speed) {
    j.trail_len = trail_len;
    j.life = life;
    j.speed = speed;
}

// The kind's own start. False when the pair has no row (then nothing was drawn).
bool init_row(Joint& j, std::uint32_t& rng, float scale) {
    // `r` advances the caller's `rng`. Sub kinds are tested before the first draw, so a refused
    // pair leaves the random stream as it was; a new row has to keep to that.
    Rand r(rng);
    const std::uint32_t k = j.sub_kind;
    const bool spirit = j.bitmap == 2299;
    switch (j.bitmap) {
        // Bitmap 300 is not in the load table, so its joints borrow texture 2084 or 2085.
        case 300:
            if (k == 0) {
                // Read as 40 ms ticks, 999999 is about eleven hours: in practice such a joint
                // stays until something else ends it.
                start(j, 30, 999999, 0);
                j.texture = 2084;
            } else if (k == 2) {
                start(j, 5, 20, 0);
                j.texture = 2085;
                j.colour = {1.0f, 0.3f, 0.3f};
            } else if (k == 4) {
                start(j, 30, 10000, 0);
                j.texture = 2084;
                j.colour = {0.4f, 0.8f, 0.2f};
            } else {
                return false;
            }
            return true;
        case 1957:
            if (k != 1)
                return false;
            start(j, 20, 10, 0);
            // Three draws in fixed order: variant 0 to 4, speed 1 to 5 in place of the 0 above,
            // then angles.z in whole degrees.
            j.variant = static_cast<std::uint8_t>(r() % 5);
            j.speed = f(r() % 5 + 1);
            j.angles = {30.0f, 0.0f, f(r() % 360)};
            j.auto_trail = false;
            j.colour = {1.0f, 0.8f, 0.6f};
            j.origin = j.position;
            return true;
        case 1973:
        case 2068:
            // Two bitmaps share this row, and no sub kind is refused. Sub kind 3 gets life 20 and
            // speed 0, the others life 2 and speed 40. The caller's scale gives way to 60, and sub
            // kinds 0 and 3 keep the white set by create_joint.
            start(j, 50, k == 3 ? 20 : 2, k == 3 ? 0.0f : 40.0f);
            j.scale = 60.0f;
            j.scroll = j.bitmap == 2068;
            if (k != 0 && k != 3)
                j.colour =
                    j.bitmap == 2068 ? glm::vec3(0.35f, 0.1f, 1.0f) : glm::vec3(0.0f, 0.3f, 1.0f);
            return true;
        case 2027:
            if (k != 0)
                return false;
            start(j, 20, 20, 0);
            j.texture = 2056;
            return true;
        case 2056:
            if (k == 0 || k == 18) {
                start(j, 20, 100, 40);
                if (k == 18)
                    j.mode = 4;
                j.climb = f(r() % 150) / 100.0f;
                j.orbit = f(r() % 500 - 250);
                // A large scale draws climb again, now 2.00 to 4.49, so it uses three numbers
                // where a small one uses two.
                if (scale > 10.0f) {
                    j.life = 50;
                    j.climb = f(r() % 250 + 200) / 100.0f;
                }
            } else if (k == 2) {
                start(j, 20, 0, 0);
                j.jitter.z = f(r() % 20 + 35);
                j.life = r() % 50 + 25;
            } else if (k == 7 || k == 11) {
                start(j, 15, 30, 0);
                j.scale = 30.0f;
                j.colour = {0.2f, 0.2f, 1.0f};
                j.turn = 0;
                if (k == 7) {
                    // Sub kind 7 adds its drawn turn to the life: turn 4 gives life 34. Sub kind
                    // 11 skips this draw and takes only the one below.
                    j.turn = r() % 10;
                    j.life = j.turn + 30;
                }
                j.jitter.x = f(r() % 3000);
            } else if (k == 12) {
                start(j, 50, 70, 0);
                j.colour = {0.1f, 0.1f, 1.0f};
                j.jitter.x = f(r() % 360);
                // The factor turns degrees into radians. The result is a vector of length 4:
                // angles.z of 0 gives (0, -4) in y and z, 90 gives (4, 0).
                const float a = j.angles.z * 0.017453292f;
                j.jitter.y = 4.0f * std::sin(a);
                j.jitter.z = -4.0f * std::cos(a);
            } else {
                return false;
            }
            return true;
        case 2057:
            // `k` is unsigned, so this test alone keeps the PHASE index in range. The phase is
            // stored in `speed`: sub kind 2 starts at 180. jitter.x uses the caller's scale, 40
            // giving 60, though the joint's own scale becomes 20.
            if (k <= 3) {
                static constexpr float PHASE[] = {0.0f, 90.0f, 180.0f, 240.0f};
                start(j, 50, 30, PHASE[k]);
                j.scale = 20.0f;
                j.colour = glm::vec3(0.5f);
                j.jitter.x = 1.5f * scale;
                j.jitter.z = 0.0f;
            } else if (k == 5) {
                start(j, 8, 50, 3);
                j.mode = 4;
                j.strips = 2;
            } else if (k == 6) {
                start(j, 16, 0, 5);
                j.mode = 4;
            } else if (k == 7) {
                start(j, 16, 0, 10);
                j.mode = 4;
                j.texture = 2056;
                j.jitter = {15.0f, 0.0f, 0.0f};
                const float a = f(r() % 360);
                const float b = f(r() % 360);
                // x and y land within 40 units of the target and z stays the caller's. `origin` is
                // copied after the move, so it holds the new point.
                j.position.x = j.target.x + 40.0f * std::cos(a);
                j.position.y = j.target.y - 40.0f * std::sin(b);
                j.origin = j.position;
            } else if (k == 12) {
                start(j, 16, 80, 70);
                j.mode = 4;
                j.colour = {0.6f, 0.2f, 0.8f};
            } else if (k == 14 || k == 15) {
                start(j, 16, 40, 70);
                j.mode = 1;
                if (k == 15)
                    j.colour = {0.4f, 0.9f, 0.5f};
            } else {
                return false;
            }
            return true;
        case 2060:
        case 2299:
            // 2060 and 2299 share these rows. Sub kinds 0, 1, 2, 4, 6 and 7 belong to 2060 alone;
            // for 2299 they fail every test and end in the refusal below. Some shared rows also
            // pick a different mode for 2299.
            if (!spirit && (k == 0 || k == 1)) {
                start(j, 6, 49, 70);
                j.mode = 3;
            } else if (!spirit && k == 2) {
                start(j, 3, 20, 50);
                j.strips = 2;
                j.colour = glm::vec3(0.5f);
                j.origin = j.position;
            } else if (k == 3) {
                start(j, 10, 49, 140);
                j.mode = spirit ? 3 : 1;
                if (!spirit)
                    j.colour = {1.0f, 0.5f, 0.1f};
            } else if (!spirit && k == 4) {
                joints::lay_line(j, j.target, scale);
            } else if (!spirit && k == 6) {
                start(j, 5, 20, 50);
                j.strips = 2;
                // Phase is 0 to 4 and only 0 keeps `auto_trail` on: a draw of 10 does, a draw of
                // 12 (phase 2) turns it off.
                j.phase = static_cast<std::int16_t>(r() % 5);
                j.auto_trail = j.phase == 0;
                j.colour = {0.3f, 0.3f, 1.0f};
                j.origin = j.position;
            } else if (!spirit && k == 7) {
                start(j, 5, 20, 10);
                j.strips = 0;
                j.colour = {0.3f, 0.3f, 1.0f};
                j.origin = j.position;
            } else if (k == 8) {
                start(j, 15, 49, 0);
                j.mode = 3;
            } else if (k == 9) {
                start(j, 15, 20, 10);
                j.mode = 3;
                j.strips = 2;
                j.angles = {-90.0f, 0.0f, 0.0f};
                j.origin = j.position;
            } else if (k == 13) {
                start(j, 10, 20, 40);
                j.mode = spirit ? 3 : 1;
                j.colour = {1.0f, 0.6f, 0.4f};
            } else if (k == 14) {
                start(j, 1, 10, 0);
                j.mode = 3;
                j.angles.x = 20.0f;
            } else if (k == 15) {
                start(j, 1, 20, 0);
                j.mode = 3;
            } else if (k == 18) {
                start(j, 15, 39, 50);
                j.mode = spirit ? 1 : 3;
                j.colour = glm::vec3(0.7f);
            } else {
                return false;
            }
            return true;
        case 2061:
            switch (k) {
                case 0:
                    start(j, 50, 2, 50);
                    return true;
                case 1:
                    start(j, 50, 0, 0);
                    // Speed is drawn before life here, while sub kind 6 draws life first; swapping
                    // either changes what the same seed gives.
                    j.speed = f(r() % 10 + 20);
                    // Keeps the low three bits and sets the fourth, so life is 8 to 15: a draw of
                    // 23 gives 7, then 15.
                    j.life = (r() & 7) | 8;
                    return true;
                case 2:
                case 21:
                    start(j, 50, 2, 50);
                    j.colour = k == 2 ? glm::vec3(1.0f, 0.1f, 0.0f) : glm::vec3(1.0f, 0.5f, 0.4f);
                    return true;
                case 3:
                    start(j, 10, 10, 10);
                    j.colour = {0.5f, 0.5f, 1.0f};
                    j.origin = j.position;
                    return true;
                case 6: {
                    start(j, 50, 0, 0);
                    j.life = r() % 20 + 6;
                    j.speed = f(r() % 10 + 15);
                    j.auto_trail = false;
                    // One draw serves all three channels, giving a grey from 0.1 to 0.7: a draw of
                    // 17 gives 7 / 15 + 0.1, about 0.57.
                    j.colour = glm::vec3(f(r() % 10) / 15.0f + 0.1f);
                    j.origin = j.position;
                    return true;
                }
                case 7:
                    start(j, 3, 1, 5);
                    j.scroll = true;
                    j.colour = {0.5f, 0.5f, 1.0f};
                    j.origin = j.position;
                    joints::home(j.position, j.angles, j.target, 360.0f);
                    return true;
                case 8:
                    start(j, 2, 0, 0);
                    j.speed = f(r() % 10 + 6);
                    j.life = (r() & 7) | 8;
                    j.scale = 5.0f;
                    return true;
                case 14:
                    joints::lay_line(j, j.target, scale);
                    return true;
                case 16:
                    start(j, 50, 0, 0);
                    j.speed = f(r() % 10 + 20);
                    j.life = (r() & 1) | 2;
                    return true;
                case 18:
                    start(j, 5, 10, 80);
                    j.origin = j.position;
                    return true;
                case 19:
                    start(j, 30, 2, 3.0f * scale);
                    j.origin = j.position;
                    return true;
                default:
                    return false;
            }
        case 2062:
            // 2062 has no texture of its own in the load table and borrows 2061 in all its rows.
            if (k == 0 || k == 11) {
                start(j, k == 0 ? 50 : 30, k == 0 ? 20 : 5, f(r() % 20 + 80));
                j.texture = 2061;
                // Sub kind 0: the blue channel counts the bolt's drawn segments down.
                j.colour.b = k == 0 ? 50.0f : 1.2f;
                j.origin = j.position;
            } else if (k == 2 || k == 5 || k == 6 || k == 8) {
                start(j, 50, 20, k == 6 ? 0.3f : 0.0f);
                j.texture = 2061;
                j.auto_trail = k != 8;
                j.position.x += f(r() % 10 - 5);
                j.position.y += f(r() % 10 - 5);
                j.position.z += k == 8 ? 1100.0f : 800.0f;
                j.angles = glm::vec3(0.0f);
                j.origin = j.position;
                if (k == 5)
                    j.colour = {1.0f, 0.5f, 0.2f};
                // Raised after `origin` was saved: from a given z of 100, sub kind 6 has origin.z
                // 900 and position.z 1600.
                if (k == 6)
                    j.position.z += 700.0f;
            } else if (k == 9 || k == 10) {
                start(j, 50, 20, 0);
                j.texture = 2061;
                j.auto_trail = false;
                if (k == 9)
                    j.position.x -= 50.0f;
                else
                    j.position.y -= 350.0f;
                j.angles = glm::vec3(0.0f);
                j.origin = j.position;
            } else {
                return false;
            }
            return true;
        case 2064:
            if (k != 0 && k != 3)
                return false;
            start(j, 2, 0, 0);
            j.speed = f(r() % 20 + 6);
            j.life = (r() & 7) | 8;
            j.scale = 2.0f;
            return true;
        case 2065:
            if (k == 0) {
                start(j, 8, 120, 3);
                j.colour = {0.4f, 0.3f, 0.2f};
            } else if (k == 5 || k == 10 || k == 11) {
                start(j, k == 5 ? 10 : k == 10 ? 5 : 20, 999999999, 0);
            } else if (k == 16) {
                start(j, 8, 120, 10);
                // An odd draw gives turn 1, an even one -1; the two angles then take a draw each,
                // 0 to 44.
                j.turn = r() % 2 == 1 ? 1 : -1;
                j.angles.x = f(r() % 45);
                j.angles.y = f(r() % 45);
                j.colour = {0.4f, 0.2f, 0.4f};
            } else {
                return false;
            }
            return true;
        case 2066:
            if (k >= 1 && k <= 3) {
                start(j, 2, 12, 0);
            } else if (k == 8) {
                start(j, 3, 17, 0);
                j.colour = {0.5f, 0.5f, 0.5f + f(r() & 0x7F) / 255.0f};
                j.target.z += 100.0f;
            } else if (k == 9) {
                start(j, 20, 90, 0);
                // Converting a NaN or out-of-range float to an integer is undefined in C++.
                // std::clamp lets NaN through, hence the separate test; 1e9 fits in 32 bits, and
                // 2.7 becomes 2.
                j.turn = std::isnan(j.angles.z)
                             ? 0
                             : static_cast<std::int32_t>(std::clamp(j.angles.z, -1e9f, 1e9f));
                j.jitter.x = 50.0f;
                j.colour = {1.0f / 11.0f, 1.0f / 22.0f, 1.0f / 11.0f};
                j.position = j.target;
            } else {
                return false;
            }
            return true;
        case 2069:
            if (k != 0)
                return false;
            start(j, 18, 20, 0);
            j.auto_trail = false;
            j.trail_used = -1;
            // Order matters: `target` keeps the given position before the joint moves, and
            // angles.z gains 30 before it is saved in `jitter` and used for the matrix. The joint
            // ends 180 units from the target, since a turn keeps lengths.
            j.target = j.position;
            j.angles.z += 30.0f;
            j.jitter = j.angles;
            j.position += turn(rotation_matrix(j.angles), {0.0f, -180.0f, 0.0f});
            return true;
        case 2084:
            if (k != 19)
                return false;
            start(j, 20, 0, 0);
            j.jitter.z = -f(r() % 20 + 35);
            j.life = r() % 50 + 25;
            return true;
        case 2085:
            if (k > 4)
                return false;
            joints::arc_setup(j, rng, scale);
            return true;
        case 2292:
            if (k != 0)
                return false;
            start(j, 30, 10, 20);
            j.auto_trail = false;
            j.angles = {-90.0f, 0.0f, j.angles.z};
            j.colour = r() % 2 == 0 ? glm::vec3(1.0f, 0.8f, 0.6f) : glm::vec3(1.0f);
            j.origin = j.position;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Takes the lowest free slot, resets it, then lets init_row set what the bitmap and sub kind need.
// The recording gets the call first, so refused calls appear in it too.
std::pair<bool, std::size_t> Effects::create_joint(std::uint32_t& rng, std::uint32_t bitmap,
                                                   glm::vec3 position, glm::vec3 target,
                                                   glm::vec3 angles, std::uint32_t sub_kind,
                                                   joints::Owner owner, float scale) {
    recording.add(recording::Joint{bitmap, position, target, angles, sub_kind, owner, scale});
    std::size_t slot = 0;
    while (slot < joints.size() && joints[slot].alive)
        ++slot;
    if (slot == joints.size())
        return {false, JOINTS};
    Joint& j = joints[slot];
    // A freed slot still holds its last joint's values, so they are reset before init_row; a field
    // added to Joint needs its default here, or it carries over from one joint to the next.
    j.owner = owner;
    j.trail = {};
    j.trail_len = 0;
    j.bitmap = bitmap;
    j.texture = bitmap;
    j.sub_kind = sub_kind;
    j.scale = scale;
    j.position = position;
    j.origin = glm::vec3(0.0f);
    j.angles = angles;
    j.colour = glm::vec3(1.0f);
    j.target = target;
    j.trail_used = 0;
    j.life = 0;
    j.speed = 0.0f;
    j.jitter = glm::vec3(0.0f);
    j.turn = 0;
    j.orbit = 0.0f;
    j.climb = 0.0f;
    j.phase = -1;
    j.alive = true;
    j.auto_trail = true;
    j.scroll = false;
    j.mode = 1;
    j.strips = 3;
    j.delay = 0;
    j.variant = 0;
    // A refused pair only loses `alive`; the slot counts as free again and is reset when next
    // taken.
    if (!init_row(j, rng, scale))
        j.alive = false;
    // Comes after init_row because the row may have replaced the angles.
    joints::set_head_section(j, rotation_matrix(j.angles));
    // Caps whatever length the row, lay_line or arc_setup left.
    if (j.trail_len > joints::TRAIL)
        j.trail_len = joints::TRAIL;
    return {j.alive, slot};
}

bool Effects::create_joint_living(std::uint32_t& rng, std::uint32_t bitmap, glm::vec3 position,
                                  glm::vec3 target, glm::vec3 angles, std::uint32_t sub_kind,
                                  joints::Owner owner, float scale, std::int32_t life) {
    const auto [made, slot] =
        create_joint(rng, bitmap, position, target, angles, sub_kind, owner, scale);
    // Replaces the row's life after its draws are done, so the random stream is the same as with
    // create_joint.
    if (made)
        joints[slot].life = life;
    return made;
}

void Effects::delete_joints(std::uint32_t bitmap, joints::Owner owner, bool match_sub_kind,
                            std::uint32_t sub_kind) {
    for (Joint& j : joints) {
        if (!j.alive || j.bitmap != bitmap || (match_sub_kind && j.sub_kind != sub_kind))
            continue;
        // OWNER_NONE skips the owner test and so frees joints of any owner.
        if (owner.tag != joints::OWNER_NONE) {
            if (j.owner.tag != owner.tag)
                continue;
            // Odd tags are told apart by slot, even ones by key: tag 1 with slot 7 frees only
            // joints whose owner has tag 1 and slot 7.
            if (owner.tag % 2 == 1 ? j.owner.slot != owner.slot : j.owner.key != owner.key)
                continue;
        }
        // Clearing the flag is enough: create_joint searches by it and resets the rest.
        j.alive = false;
    }
}

}  // namespace vorn_3d::effects
