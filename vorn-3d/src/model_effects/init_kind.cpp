// The initial values of every kind the parent-aware step leaves alone. The kinds listed here
// are all the kinds there are: any other kind and sub kind pair is refused.

#include "effects/random.hpp"
#include "effects/rotation.hpp"
#include "model_effects/model_effects.hpp"
#include "terrain/terrain.hpp"

#include <cmath>

namespace vorn_3d::model_effects {

namespace {

// Sets the starting values of a new effect slot, chosen by its kind and sub kind. The slot arrives
// with its position, angles, light and param already filled, and the cases read these as input
// before overwriting or shifting them. Four group functions are tried in turn, and the first that
// claims the kind ends the search; a pair that none claims leaves the slot dead. Joints, sprites
// and child effects are not made here but appended to a follow-up list. Random draws come from one
// shared sequence, so adding, dropping or reordering a draw changes the values that follow it.
float f(std::int32_t v) {
    return static_cast<float>(v);
}

// Moves the position by `v` turned by the current angles.
void offset(MadeSlot& m, glm::vec3 v) {
    // The turn reads the angles as they are now, so a case that also changes the angles must
    // choose which comes first. Shots of kind 278 offset first and roll afterwards, which keeps
    // the starting point free of the roll.
    m.position += turn_by(m.angles, v);
}

// The launch of a falling stone, bone, snow or ice piece; a fixed speed of 0 skips its draw.
void debris_launch(MadeSlot& m, Rand& r, bool with_speed) {
    // The mask keeps the draw within 0 to 255, so the speed runs from 6.4 to 31.9. Without speed
    // there is one draw fewer, and the life, scale, heading and fall take the draws one place
    // earlier in the sequence.
    const float speed = with_speed ? f((r() & 255) + 64) * 0.1f : 0.0f;
    m.life = 32 + (r() & 15);
    m.scale = f(8 + (r() & 3)) * 0.1f;
    m.angles.z = f(r() % 360);
    // The new random heading must be in the angles before this line, because the velocity is
    // stored already turned. The x and y angles the slot came with still tilt the throw.
    m.velocity = turn_by(m.angles, {0.0f, speed, 0.0f});
    // The fall speed starts at 8 to 23. A positive value rises at first, since drop_and_bounce
    // adds it to the height and then lowers it by one.
    m.fall = f(8 + (r() & 15));
}

// The start of a bow or crossbow shot: from the shooter's hand, 30 ticks of flight.
void shot_start(MadeSlot& m) {
    // The offset uses the angles the slot came with. Callers copy the slot into a child only after
    // this call, so the child starts from the moved position as well. The velocity is left to the
    // caller.
    m.anim_speed = 1.0f;
    m.life = 30;
    offset(m, {-10.0f, -60.0f, 135.0f});
}

// Copies only the place, angles and light; the other fields keep the defaults of Made. The copy is
// taken at the moment of the call, so later changes to the parent's slot do not reach the child.
Made child_of(const MadeSlot& m, std::uint16_t kind, std::int32_t sub_kind) {
    Made c;
    c.position = m.position;
    c.angles = m.angles;
    c.light = m.light;
    c.sub_kind = sub_kind;
    c.kind = kind;
    return c;
}

// The kind-290 trail of a piercing shot.
void piercing_child(const MadeSlot& m, std::vector<FollowUp>& out) {
    out.emplace_back(ChildEffect{child_of(m, 290, 0)});
}

// Leaves the first field 0 and the point and angles empty. Cases that give a joint its own point
// and angles, such as 276, build JointAtEffect themselves and put 1 in that field.
void joint(std::vector<FollowUp>& out, std::uint32_t bitmap, std::uint32_t sub_kind, float scale,
           std::uint8_t variant = 0) {
    out.emplace_back(JointAtEffect{0, {}, {}, bitmap, sub_kind, scale, variant});
}

// Without a terrain the height is 0, not the lowest float that ground_at gives, so the target
// points worked out from it stay within ordinary range.
float ground(const terrain::Terrain* terrain, const MadeSlot& m) {
    return terrain != nullptr ? terrain->height(m.position.x, m.position.y) : 0.0f;
}

// The bows, crossbows and skill projectiles. False for any other kind.
bool shots(MadeSlot& m, Rand& r, std::vector<FollowUp>& out) {
    // A copy of the sub kind as it came in. Some cases in the other groups rewrite the slot's sub
    // kind, and the tests go by the value it arrived with.
    const std::int32_t sub = m.sub_kind;
    switch (m.kind) {
        case 247:
        case 248:
        case 249:
        case 250:
        case 251:
        case 252:
        case 253:
        case 255:
            // Kinds 248 and 252 match none of these branches and keep the texture they came with;
            // 249, 250, 251 and 255 take 0.
            if (m.kind == 247)
                m.texture = 1;
            else if (m.kind == 253)
                m.texture = -2;
            else if (m.kind != 248 && m.kind != 252)
                m.texture = 0;
            shot_start(m);
            if (m.kind == 255) {
                m.scale = 1.8f;
                // Only the y part is written, so x and z keep what the slot held. The velocity is
                // stored unturned, unlike debris_launch, which turns it by the heading before
                // storing it.
                m.velocity.y = -50.0f;
                m.fall = -10.0f;
            } else {
                m.scale = 0.8f;
                m.velocity.y = -70.0f;
            }
            // Sub kind 2 is the piercing form: it sets the flag and adds the trail. It comes after
            // shot_start so that the trail copies the moved position.
            if (sub == 2) {
                m.piercing = 1;
                piercing_child(m, out);
            }
            return true;
        case 277:
            shot_start(m);
            m.scale = 1.0f;
            m.velocity.y = -70.0f;
            if (sub == 2)
                m.piercing = 1;
            // The joint is queued ahead of the piercing child here, while 278, 313 and 302 queue
            // the child first. The list keeps that order.
            joint(out, 2057, 14, 50.0f);
            if (sub == 2)
                piercing_child(m, out);
            return true;
        case 278:
        case 313:
            shot_start(m);
            m.scale = 0.8f;
            m.velocity.y = -70.0f;
            if (sub == 2)
                m.piercing = 1;
            // Kind 278 replaces the scale of 0.8 with 1.0, while 313 keeps it. They also differ in
            // texture and, further down, in the sub kind and size of their joint.
            if (m.kind == 278) {
                m.texture = 0;
                m.scale = 1.0f;
                m.velocity.y = -70.0f;
            } else {
                m.texture = 1;
            }
            // Rolls the shot by a random angle once the offset is done, so the starting point does
            // not swing around with it. The piercing child is copied after this line and takes the
            // same roll.
            m.angles.y = f(r() % 360);
            if (sub == 2)
                piercing_child(m, out);
            if (m.kind == 278)
                joint(out, 2057, 15, 50.0f);
            else
                joint(out, 2057, 12, 40.0f);
            return true;
        case 254:
            m.anim_speed = 1.0f;
            m.texture = 0;
            offset(m, {-10.0f, -60.0f, 135.0f});
            m.scale = 1.0f;
            m.velocity.y = -30.0f;
            m.fall = -10.0f;
            m.life = 40;
            // Unlike the other bow shots, this kind sets the flag for sub kind 2 but adds no trail
            // child. It flies 40 ticks instead of 30, so it repeats the hand offset rather than
            // calling shot_start.
            m.piercing = sub == 2 ? 1 : 0;
            return true;
        case 275:
        case 299:
            m.life = 30;
            m.texture = -2;
            m.scale = 1.0f;
            // Raised straight up in world space, with no turn by the angles. The raise must come
            // before point_b is stored and before the child is copied, since both take the raised
            // position.
            m.position.z += 130.0f;
            m.velocity = {0.0f, -70.0f, 0.0f};
            m.point_b = m.position;
            joint(out, 2065, 5, 100.0f);
            // Any sub kind other than 0 pierces here, where the other shots ask for exactly 2.
            if (sub != 0) {
                m.piercing = 1;
                piercing_child(m, out);
            }
            return true;
        case 276: {
            m.position.z += 130.0f;
            // The point is measured from the position already raised by 130, so with level angles
            // it lies 145 above the original height.
            m.point_a = m.position + turn_by(m.angles, {-10.0f, -100.0f, 15.0f});
            m.life = 30;
            m.texture = -2;
            m.velocity = {0.0f, -60.0f, 0.0f};
            m.anim_speed = 1.0f;
            // The joints take only the heading, with x and y set to 0, although the point they
            // start from was turned by the full angles.
            const glm::vec3 heading{0.0f, 0.0f, m.angles.z};
            for (const std::uint8_t variant : {0, 1, 0, 0})
                out.emplace_back(JointAtEffect{1, m.point_a, heading, 2056, 11, 50.0f, variant});
            return true;
        }
        case 290: {
            // Refuses by clearing alive and still returns true, so that the later groups are not
            // asked about a kind that belongs here.
            if (sub != 0 && sub != 1) {
                m.alive = 0;
                return true;
            }
            m.life = 100;
            m.texture = 0;
            m.brightness = 1.0f;
            m.fall = 0.0f;
            float s = 12.0f;
            if (sub == 0) {
                // Sub kind 0 remembers where it started and uses joints of size 12; sub kind 1
                // sets hidden_mesh instead and doubles the size to 24.
                m.point_a = m.position;
            } else {
                m.hidden_mesh = 0;
                s = 24.0f;
            }
            m.scale = 1.0f;
            // Four joints with sub kinds 0 to 3, alike in size. Sub kind 1 of the effect also
            // passes variant 1 to each of them.
            for (std::uint32_t k = 0; k < 4; ++k)
                joint(out, 2057, k, s, sub == 1 ? 1 : 0);
            return true;
        }
        case 291:
            m.anim_speed = 1.0f;
            m.life = 30;
            offset(m, {-10.0f, -60.0f, 135.0f});
            m.scale = 0.8f;
            m.velocity.y = -70.0f;
            // The child takes this shot's own sub kind, where piercing_child passes 0. Case 290
            // accepts only 0 and 1, so another value would give a child that is refused there.
            out.emplace_back(ChildEffect{child_of(m, 290, m.sub_kind)});
            return true;
        case 302:
            if (sub != 0 && sub != 2) {
                m.alive = 0;
                return true;
            }
            m.life = 30;
            m.texture = -2;
            m.scale = 1.0f;
            m.fall = -10.0f;
            m.position.z += 130.0f;
            if (sub == 2)
                m.piercing = 1;
            m.velocity = {0.0f, -70.0f, 0.0f};
            // Stored after the raise by 130, so it holds the point where flight begins and not the
            // position passed in.
            m.point_b = m.position;
            if (sub == 2)
                piercing_child(m, out);
            joint(out, 2065, 5, 100.0f);
            return true;
        default:
            return false;
    }
}

// Coffin lids, boss pieces, stones, bones, snow and ice. False for any other kind.
bool pieces(MadeSlot& m, Rand& r, const terrain::Terrain* terrain) {
    const std::int32_t sub = m.sub_kind;
    switch (m.kind) {
        case 295:
        case 296: {
            // The masked draw gives a speed from 3.2 to 15.9, about half that of debris_launch.
            const float speed = f((r() & 127) + 32) * 0.1f;
            m.position.z += 50.0f;
            m.life = 32 + (r() & 15);
            m.scale = f(8 + (r() & 3)) * 0.1f;
            const float t = f(r() % 360);
            const std::int32_t n = r() % 5 + 2;
            // The throw uses its own random heading t, with the x and y angles the slot came with.
            // The three angles drawn further down set only how the piece is turned at the start,
            // so they must stay after this line.
            m.velocity = turn_by({m.angles.x, m.angles.y, t}, {0.0f, speed, 0.0f});
            m.fall = f(n);
            // Sub kind 0 of 296 is turned into 1 and takes one more draw, which adds 0 to 4 to the
            // fall speed. A base of 6 can so become 10. A 296 that comes in as 1 keeps the base
            // alone.
            if (m.kind == 296 && sub == 0) {
                m.sub_kind = 1;
                m.fall = f(n + r() % 5);
            }
            m.angles.x = f(r() % 360);
            m.angles.y = f(r() % 360);
            m.angles.z = f(r() % 360);
            return true;
        }
        case 314:
        case 315:
        case 316:
        case 317:
        case 318:
        case 319:
        case 320:
        case 321: {
            const float h = ground(terrain, m);
            if (sub == 2 || sub == 3) {
                // param comes in as a depth below the ground, and the target lies another 80
                // lower. With ground at 200 and param 50, the target height is 70.
                m.point_a = {m.position.x, m.position.y, h - f(m.param) - 80.0f};
                m.velocity = glm::vec3(0.0f);
                m.life = 500;
                // Drawn for sub kind 2 as well, though only 3 uses it, so both move the random
                // sequence on by the same amount.
                const std::int32_t v = r();
                m.angles2.x = sub == 3 ? f(v & 1) : 0.0f;
                m.scale = 2.0f;
            } else if (sub == 1) {
                m.life = 100;
                m.scale = 2.0f;
            } else if (sub == 4) {
                // The same target as for sub kinds 2 and 3 but without the extra 80: ground at 200
                // and param 50 give 150.
                m.point_a = {m.position.x, m.position.y, h - f(m.param)};
                m.velocity = glm::vec3(0.0f);
                m.anim.action = 0;
                m.life = 170;
                m.scale = 2.0f;
            } else if (sub == 5) {
                m.anim.action = 0;
                m.life = 170;
                m.scale = 2.0f;
            }
            // param has served as input by now and is reset for every sub kind, including those
            // that did not read it. A sub kind outside 1 to 5 gets nothing else from this case and
            // is not refused.
            m.param = -1;
            return true;
        }
        case 218:
        case 219:
        case 244:
        case 245:
            // Sub kind 1 starts with no sideways speed and skips that draw; 0 and 2 are launched
            // alike. Other sub kinds are refused by clearing alive.
            if (sub == 0 || sub == 2)
                debris_launch(m, r, true);
            else if (sub == 1)
                debris_launch(m, r, false);
            else
                m.alive = 0;
            return true;
        case 220:
            if (sub != 0) {
                m.alive = 0;
                return true;
            }
            m.texture = 0;
            m.brightness = 0.3f;
            {
                // The same ranges and the same order of draws as debris_launch with speed. A
                // change to one does not reach the other.
                const float speed = f((r() & 255) + 64) * 0.1f;
                m.position.z += 50.0f;
                m.life = 32 + (r() & 15);
                m.scale = f(8 + (r() & 3)) * 0.1f;
                m.angles.z = f(r() % 360);
                m.velocity = turn_by(m.angles, {0.0f, speed, 0.0f});
                m.fall = f(8 + (r() & 15));
            }
            return true;
        case 241:
        case 242:
            if (sub != 0) {
                m.alive = 0;
                return true;
            }
            // The drop height differs by kind; the launch itself does not read the position.
            m.position.z += m.kind == 241 ? 150.0f : 100.0f;
            debris_launch(m, r, true);
            return true;
        case 257:
        case 258:
            if (sub == 0) {
                // Scatters the piece by -64 to 63 on x and y and by up to 179 upwards, in world
                // axes. These three draws come before those of the launch.
                m.position.x += f((r() & 127) - 64);
                m.position.y += f((r() & 127) - 64);
                m.position.z += f(r() % 180);
                debris_launch(m, r, true);
            } else if (sub == 10) {
                // Twice the speed of debris_launch, from 12.8 to 63.8, with a scale of 0.75 to 0.9
                // and a stronger fall value of 28 to 43, so the pieces go further and higher.
                const float speed = f((r() & 255) + 64) * 0.2f;
                m.life = 32 + (r() & 15);
                m.scale = f(15 + (r() & 3)) * 0.05f;
                m.angles.z = f(r() % 360);
                m.velocity = turn_by(m.angles, {0.0f, speed, 0.0f});
                m.fall = f(28 + (r() & 15));
            } else {
                m.alive = 0;
            }
            return true;
        case 246: {
            m.life = 24 + (r() & 15);
            m.scale = f(6 + (r() & 7)) * 0.1f;
            // The value is 0 to -3, so the piece starts at rest or already sinking, where the
            // launched pieces are thrown upwards first.
            m.fall = -f(r() & 3);
            const std::int32_t a = (r() & 63) - 32;
            const std::int32_t b = (r() & 31) + 50;
            const std::int32_t c = (r() & 127) + 200;
            // Placed relative to the slot's angles: up to 32 to either side, 50 to 81 along
            // negative y and 200 to 327 up. The draws are named first, which keeps their order
            // plain.
            offset(m, {f(a), -f(b), f(c)});
            return true;
        }
        default:
            return false;
    }
}

// Spells, strikes and scenery. False for any other kind (or a refused sub kind).
bool spells(MadeSlot& m, Rand& r, const terrain::Terrain* terrain, std::vector<FollowUp>& out) {
    const std::int32_t sub = m.sub_kind;
    switch (m.kind) {
        case 174:
            m.life = 250;
            m.anim_speed = 0.3f;
            m.lit = 0;
            m.flip = static_cast<std::uint8_t>(r() & 1);
            m.velocity = glm::vec3(0.0f);
            m.scale = sub == 3 ? 0.9f : 0.25f;
            return true;
        case 179: {
            m.flip = 0;
            m.brightness = 1.0f;
            m.life = 1000;
            m.fall = 1.0f;
            m.drift = 1.0f;
            // Drawn into names first because the order in which constructor arguments are
            // evaluated is not fixed in C++. The uses below take them out of order: r3, r2 and r1
            // go to x, y and z.
            const std::int32_t r1 = r(), r2 = r(), r3 = r(), r4 = r(), r5 = r(), r6 = r();
            m.anim_speed = 1.0f;
            // The masked draw of 0 to 7 gives a y speed between -5.0 and -4.3.
            m.velocity = {0.0f, f(r5 & 7) * 0.1f - 5.0f, 0.0f};
            m.scale += f(r6 % 5) * 0.025f;
            m.position += glm::vec3(f(r3 % 200 - 100), f(r2 % 200 - 100), f(r1 % 200 - 100));
            // Stored after the scatter, so it is the effect's actual starting point and not the
            // position passed in.
            m.point_a = m.position;
            m.angles.z += f(r4 % 360);
            m.light = {0.01f, 0.01f, 0.03f};
            return true;
        }
        case 187:
            m.life = 2;
            m.texture = 0;
            m.lit = 0;
            m.scale = 10.0f;
            // The shift is along the world axes; the angles play no part in it.
            m.position.x += 200.0f;
            m.position.y -= 190.0f;
            return true;
        case 211:
            if (sub != 0)
                return false;
            m.life = 50;
            m.scale = 0.8f;
            m.anim_speed = 1.0f;
            m.angles.x = 0.0f;
            m.texture = 0;
            return true;
        case 212:
            if (sub == 0) {
                m.texture = 1;
                m.life = 40;
                m.scale = f((r() & 7) + 10) * 0.1f;
                m.position.x += f((r() & 31) + 130);
                m.position.z += 400.0f;
                m.velocity = {0.0f, 0.0f, -50.0f};
                m.angles = {0.0f, 20.0f, 0.0f};
            } else if (sub == 1) {
                m.texture = 1;
                m.life = 60;
                m.scale = f(8 + (r() & 3)) * 0.1f;
                m.position.z += 120.0f;
                m.velocity = {0.0f, -50.0f, 0.0f};
            } else if (sub == 7 || sub == 8) {
                m.texture = 1;
                m.life = 40;
                m.hidden_mesh = -2;
                m.scale = f((r() & 7) + 15) * 0.1f;
                // param carries the animation speed for these two sub kinds. It must be read
                // before the next line resets it to -1.
                m.anim_speed = f(m.param);
                m.param = -1;
                // Only sub kind 7 is scattered sideways. Sub kind 8 drops straight down over its
                // point and makes two draws fewer here.
                if (sub == 7) {
                    m.position.x += f(r() % 100 + 200);
                    m.position.y += f(r() % 100 - 50);
                }
                m.position.z += f(r() % 300 + 500);
                m.velocity = {0.0f, 0.0f, -50.0f - f(r() % 50)};
                if (sub == 7)
                    m.angles2 = {0.0f, 20.0f, 0.0f};
                else
                    m.angles2 = {0.0f, f(r() % 5 + 5), 0.0f};
                // Needs the final position and the tilt just drawn, so it comes last. The joint
                // copies both values as they are now.
                if (sub == 8)
                    out.emplace_back(JointAtEffect{
                        1, m.position, {m.angles2.x, m.angles2.y, 0.0f}, 2027, 0, 60.0f, 0});
            } else {
                return false;
            }
            return true;
        case 213:
            m.texture = 1;
            m.life = 40;
            m.scale = 1.0f;
            return true;
        case 221:
            // Sub kind 0 keeps the scale it came with, while 1 and 3 set it to 1.0. Sub kind 2 is
            // refused, as is anything above 3.
            if (sub == 0) {
                m.life = 45;
                m.texture = 0;
            } else if (sub == 1) {
                m.scale = 1.0f;
                m.texture = 0;
                m.life = 45;
                m.hidden_mesh = -2;
            } else if (sub == 3) {
                m.life = 30;
                m.texture = 0;
                m.scale = 1.0f;
            } else {
                return false;
            }
            return true;
        case 222:
            if (sub == 0) {
                m.life = 40;
                m.texture = 0;
            } else if (sub == 4) {
                m.life = 20;
                m.texture = 0;
                m.scale = 1.0f;
            } else {
                return false;
            }
            return true;
        case 224:
            if (sub != 0 && sub != 2)
                return false;
            m.life = 20;
            m.texture = 0;
            m.velocity = {0.0f, -60.0f, 0.0f};
            return true;
        case 225:
            if (sub == 0) {
                m.life = 59;
                m.texture = 0;
                m.velocity = {0.0f, -10.0f, 0.0f};
                // The height is set only where there is a terrain. The ground helper would return
                // 0 without one and move the effect there, whereas this keeps the height passed
                // in.
                if (terrain != nullptr)
                    m.position.z = terrain->height(m.position.x, m.position.y);
            } else if (sub >= 3 && sub <= 7) {
                // Indexed by sub - 3, which the test above keeps within the five entries. Sub kind
                // 4 takes entry 1 and moves by 7 on x and -6 on y.
                constexpr float VX[] = {0.0f, 7.0f, -7.0f, 4.0f, -4.0f};
                constexpr float VY[] = {-12.0f, -6.0f, -6.0f, 5.0f, 5.0f};
                m.life = 60;
                m.hidden_mesh = -2;
                m.scale = 1.0f;
                m.velocity = {VX[sub - 3], VY[sub - 3], 0.0f};
            } else {
                return false;
            }
            return true;
        case 226:
            if (sub != 0 && sub != 3)
                return false;
            m.life = 1;
            m.texture = 0;
            // The red part of the incoming light serves as the brightness, so the light has to be
            // set before this step.
            m.brightness = m.light.x;
            m.scale = 1.3f;
            m.shade = 1;
            return true;
        case 243:
            m.velocity = {0.0f, -40.0f, 10.0f};
            m.life = 20;
            offset(m, {0.0f, -40.0f, 150.0f});
            m.scale = 1.2f;
            return true;
        case 271:
            m.life = 5;
            return true;
        case 272:
            m.life = 25;
            return true;
        case 273:
            if (sub != 0)
                return false;
            m.life = 30;
            m.texture = 0;
            m.scale = f((r() & 7) + 10) * 0.1f;
            m.position.x += f(r() % 100 + 200);
            m.position.y += f(r() % 100 - 50);
            m.position.z += f(r() % 500 + 300);
            m.velocity = {0.0f, 0.0f, -50.0f - f(r() % 50)};
            m.angles = {0.0f, 20.0f, 0.0f};
            // Taken after the scatter and the raise of at least 300, so it marks the top of the
            // fall.
            m.point_b = m.position;
            return true;
        case 274:
            if (sub == 0 || sub == 5) {
                m.texture = -2;
                m.scale = 0.9f;
                m.anim_speed = 0.5f;
                m.light = glm::vec3(0.8f);
                m.life = 15;
            } else if (sub == 2) {
                m.texture = -2;
                m.brightness = 0.1f;
                m.anim_speed = 0.5f;
                m.life = 12;
                m.hidden_mesh = 0;
                // param is a scale in percent: 90 gives 0.9. It is then reset to -1, so it has to
                // be read first.
                m.scale = f(m.param) * 0.01f;
                m.param = -1;
            } else if (sub == 9) {
                m.texture = -2;
                m.brightness = 0.1f;
                m.anim_speed = 0.5f;
                m.light = {0.1f, 1.0f, 0.2f};
                m.life = 13;
                m.scale = 0.45f;
                m.fall = 2.0f;
            } else {
                return false;
            }
            return true;
        case 279: {
            m.angles2 = m.angles;
            m.point_a = m.position;
            m.life = 20;
            // The incoming sub kind is not checked but replaced by a random number from 0 to 99.
            m.sub_kind = r() % 100;
            // Keeps the original heading, because both angles are worked out from it. A heading of
            // 30 gives 360 for angles.z and 210 for angles2.z; the sums are not wrapped.
            const float h = m.angles.z;
            m.angles.z = h + 330.0f;
            m.angles2.x += 80.0f;
            m.angles2.z = h + 180.0f;
            m.fall = 50.0f;
            return true;
        }
        case 280:
        case 281:
        case 282:
        case 283:
        case 284:
        case 285:
        case 286:
        case 287:
            if (sub != 0)
                return false;
            // Also a scale in percent, but param keeps its value afterwards, unlike in sub kind 2
            // of 274.
            m.scale = f(m.param) * 0.01f;
            // Kinds 280, 282, 283 and 285 fall through to 35 ticks.
            m.life = (m.kind == 284 || m.kind == 286 || m.kind == 287) ? 40
                     : m.kind == 281                                   ? 20
                                                                       : 35;
            // Kinds 282 and 285 keep the texture they came with.
            if (m.kind != 282 && m.kind != 285)
                m.texture = 0;
            return true;
        case 288:
            m.texture = 0;
            m.brightness = 1.5f;
            m.scale = 0.5f;
            m.life = 15;
            m.position.z -= 15.0f;
            m.light = glm::vec3(1.0f);
            return true;
        case 289:
            m.texture = -2;
            m.life = 6;
            m.scale = 1.0f;
            m.fall = 80.0f;
            m.light = glm::vec3(0.5f);
            m.angles = {0.0f, 0.0f, 45.0f};
            return true;
        case 311:
            m.texture = -2;
            m.brightness = 0.2f;
            m.scale = 0.4f;
            m.life = 20;
            m.fall = 120.0f;
            m.anim_speed = -40.0f;
            m.velocity = {0.0f, -40.0f, 0.0f};
            m.light = glm::vec3(1.0f);
            m.point_a = m.position;
            return true;
        case 312:
            if (sub == 0) {
                m.life = 1;
                m.scale = 2.3f;
            } else if (sub == 1) {
                m.life = 49;
                m.scale = 2.0f;
                m.texture = -2;
                m.brightness = 0.5f;
                m.angles2 = glm::vec3(0.0f);
                m.velocity = {0.0f, -45.0f, 0.0f};
                // All three points start together at the position, so none of them holds an old
                // place from the slot's earlier use.
                m.point_a = m.point_b = m.point_c = m.position;
                joint(out, 2065, 10, 30.0f);
                joint(out, 2065, 11, 30.0f);
            } else {
                return false;
            }
            return true;
        case 322: {
            m.life = 30;
            m.texture = -2;
            m.scale = 1.0f;
            m.light = glm::vec3(0.5f);
            m.alpha = 0.0f;
            // The joint below is given the original angles, so they are saved before the effect's
            // own are replaced.
            const glm::vec3 a = m.angles;
            m.position.z += 100.0f;
            const float v = f(r() % 360);  // taken as radians
            // The joint's point lies 200 to 799 away from the effect on the ground plane, in the
            // random direction v and at height 0, whatever the effect's own height.
            const float d = f(r() % 600 + 200);
            m.angles = {-30.0f, 0.0f, f(r() % 360)};
            out.emplace_back(
                JointAtPoint{{m.position.x + std::sin(v) * d, m.position.y + std::cos(v) * d, 0.0f},
                             a,
                             2299,
                             18,
                             100.0f,
                             0});
            return true;
        }
        case 323:
            m.life = 20;
            m.texture = -2;
            m.scale = 0.7f;
            m.light = glm::vec3(0.5f);
            m.alpha = 0.0f;
            m.anim_speed = 0.34f;
            // Starts at a random frame from 0 to 4, so that several made at once do not move in
            // step.
            m.anim.frame = f(r() % 5);
            out.emplace_back(JointAtPoint{
                m.position, {0.0f, 0.0f, m.angles.z * effects::DEG}, 2060, 15, 100.0f, 0});
            return true;
        case 324:
            m.anim_speed = 0.08f;
            m.life = 200;
            m.texture = -2;
            m.scale = 1.8f;
            m.light = glm::vec3(0.5f);
            return true;
        case 325:
            if (sub == 0 || sub == 1) {
                m.life = 30;
            } else if (sub == 2) {
                // Sub kind 2 also brings a kind 324 effect at the same place, with the same angles
                // and light. The child's param is -1 while this slot's own is 0.
                m.life = 40;
                m.param = 0;
                Made c = child_of(m, 324, 0);
                c.param = -1;
                out.emplace_back(ChildEffect{c});
            } else {
                return false;
            }
            return true;
        case 338:
            m.life = 100;
            m.brightness = 0.3f;
            m.point_a = m.position;
            return true;
        case 350:
            m.position.z += 20.0f;
            m.life = 20;
            m.lit = 0;
            m.scale = 0.05f;
            return true;
        case 363: {
            if (sub != 1)
                return false;
            m.life = 100;
            m.alpha = 1.0f;
            m.once = 0;
            // As in 179, the draws are named to fix their order. The first goes to the scale,
            // which comes out between 0.3 and 0.498.
            const std::int32_t r1 = r(), r2 = r(), r3 = r(), r4 = r(), r5 = r(), r6 = r(), r7 = r();
            m.angles = {f(r2 % 360), f(r3 % 360), f(r4 % 360)};
            m.position += glm::vec3(f(r5 % 40 - 20), f(r6 % 40 - 20), f(r7 % 40 - 20));
            m.scale = f(r1 % 100) * 0.002f + 0.3f;
            // The sprite takes the effect's light with 0.3 taken off each channel: 1.0 becomes
            // 0.7.
            out.emplace_back(SpriteAtEffect{1957, 2.0f, m.light - glm::vec3(0.3f)});
            return true;
        }
        case 378:
            if (sub == 0) {
                // The height is put at world zero, whatever was passed in and whether or not there
                // is a terrain.
                m.position.z = 0.0f;
                m.alpha = 1.0f;
                m.life = 200;
                m.toggle = 0;
            } else if (sub == 1 || sub == 2) {
                m.position.z = 0.0f;
                m.alpha = 1.0f;
                m.life = 50;
                m.scale = 3.5f;
            } else {
                return false;
            }
            return true;
        default:
            return false;
    }
}

// The kinds named by a bitmap id: no model, only what their behaviours make.
bool bitmap_kinds(MadeSlot& m, Rand& r) {
    const std::int32_t sub = m.sub_kind;
    switch (m.kind) {
        case 1957:
            if (sub == 0) {
                m.light = glm::vec3(0.3f);
                // Converted to float before halving, so half steps survive: 9 gives 4.5 and 13
                // gives 6.5.
                const float s = f(r() % 5 + 9) / 2.0f;
                // The three factors form a unit vector leaning 20 degrees from straight up, so s
                // is the full speed.
                m.velocity = {0.1710103f * s, 0.29619852f * s, 0.93969244f * s};
                m.scale = 3.0f;
                m.life = 400;
            } else if (sub == 3) {
                m.life = 30;
                m.anim_speed = 0.0f;
            } else {
                return false;
            }
            return true;
        case 1975:
            m.life = 30;
            m.light = glm::vec3(0.8f);
            m.angles2 = {0.0f, 0.0f, m.angles.z + 45.0f};
            m.point_a = m.position;
            return true;
        case 1983:
            m.life = 10;
            return true;
        case 1987:
            if (sub != 0 && sub != 1)
                return false;
            m.life = 20;
            m.velocity = {0.0f, -60.0f, 0.0f};
            m.position.z += 100.0f;
            // Sub kind 0 keeps the scale it came with.
            if (sub == 1)
                m.scale = 1.5f;
            return true;
        case 2007:
            if (sub == 0) {
                m.life = 40;
            } else if (sub == 1 || sub == 2) {
                m.life = 10;
                m.angles = glm::vec3(0.0f);
            } else {
                return false;
            }
            return true;
        case 2017:
            if (sub == 0) {
                m.light = {0.5f, 0.7f, 1.0f};
                m.life = 20;
                m.scale = 16.0f;
            } else if (sub == 1) {
                m.life = 20;
                m.light = glm::vec3(1.0f);
                m.scale = 3.0f;
            } else {
                return false;
            }
            // Shared by both sub kinds, and turned here by the angles, so the stored velocity is
            // already in world directions.
            m.velocity = turn_by(m.angles, {0.0f, -50.0f, 0.0f});
            return true;
        case 2018:
            m.light = {1.0f, 0.4f, 0.2f};
            m.life = 20;
            m.scale = 16.0f;
            m.velocity = turn_by(m.angles, {0.0f, -50.0f, 0.0f});
            return true;
        case 2062:
            if (sub != 0)
                return false;
            m.life = 10;
            return true;
        case 2069:
            if (sub != 1)
                return false;
            m.life = 20;
            m.velocity = {0.0f, -250.0f, 0.0f};
            // Tips the effect over but keeps the heading in z as it came in. The random turn goes
            // to angles2 instead.
            m.angles.x = -90.0f;
            m.angles.y = 0.0f;
            m.angles2 = {0.0f, 0.0f, f(r() % 360)};
            m.point_a = m.position;
            return true;
        case 2070:
            if (sub != 3)
                return false;
            m.life = 20;
            m.scale = 0.5f;
            return true;
        case 2071:
            if (sub >= 0 && sub <= 3) {
                m.life = 20;
            } else if (sub == 4) {
                m.life = 40;
                m.scale = f(r() % 50 + 50) * 0.04f;
            } else {
                return false;
            }
            return true;
        case 2072:
            if (sub != 0)
                return false;
            m.life = 20;
            return true;
        case 2074:
            if (sub == 0) {
                m.life = 10;
                // The step back of 100 follows the effect's angles, while the raise of 150 that
                // comes next is straight up in world space.
                offset(m, {0.0f, -100.0f, 0.0f});
                m.position.z += 150.0f;
            } else if (sub == 1 || sub == 2) {
                m.life = 20;
                m.point_a = m.position;
            } else {
                return false;
            }
            return true;
        case 2078: {
            // These two draws come first for both forms: r1 sets a life of 15 to 29 and r2 a value
            // from 0 to 359 that is kept in anim_speed.
            const std::int32_t r1 = r(), r2 = r();
            m.fall = -20.0f;
            m.anim_speed = f(r2 % 360);
            m.light = glm::vec3(0.0f);
            m.life = 15 + r1 % 15;
            std::int32_t spread = 200, centre = 100;
            if (sub == 1) {
                // Sub kind 1 makes one more draw, giving a fall of -30 to -49, and scatters over a
                // square of 300 instead of 200.
                m.fall = -20.0f - f(r() % 20 + 10);
                spread = 300;
                centre = 150;
                m.scale = 0.5f;
            } else {
                m.scale = 0.0f;
            }
            // The extra 100 moves the square along x only. A spread of 200 gives 0 to 199 on x and
            // -100 to 99 on y; a spread of 300 gives -50 to 249 and -150 to 149.
            m.position.x += f(r() % spread - centre + 100);
            m.position.y += f(r() % spread - centre);
            m.position.z += 500.0f;
            m.point_a = m.position;
            return true;
        }
        case 2095: {
            if (sub < 0 || sub > 2)
                return false;
            constexpr std::int32_t LIFE[] = {60, 30, 40};
            constexpr float SIZE[] = {4.5f, 2.5f, 3.0f};
            m.life = LIFE[sub];
            // point_a carries a size here, not a place: x and y hold the same number and z is left
            // alone. Sub kind 1 gets 2.5 and lives 30 ticks.
            m.point_a.x = m.point_a.y = SIZE[sub];
            m.light = glm::vec3(1.0f);
            return true;
        }
        case 2170:
            m.life = 10;
            return true;
        case 2296:
            if (sub != 8)
                return false;
            m.life = 10;
            m.scale = f(r() % 10 + 10) * 0.2f;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Only ever clears alive, so the caller has to mark the slot live beforehand and test it
// afterwards. The terrain may be null. Follow-ups are added behind whatever the list already
// holds.
void ModelEffects::init_kind(MadeSlot& m, std::uint32_t& rng, const terrain::Terrain* terrain,
                             std::vector<FollowUp>& follow_ups) {
    Rand r(rng);
    // A refusal comes before any draw or follow-up, so nothing of it survives.
    if (shots(m, r, follow_ups) || pieces(m, r, terrain) || spells(m, r, terrain, follow_ups) ||
        bitmap_kinds(m, r))
        return;
    // Reached by an unlisted kind and by a sub kind that spells or bitmap_kinds turned down. Those
    // paths return before writing to the slot, so alive is the only field that changes.
    m.alive = 0;
}

}  // namespace vorn_3d::model_effects
