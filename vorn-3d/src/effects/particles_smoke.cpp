// The smoke (2027, 2028, 2030, 2031, 2197) and cloud (2075) particle rows: their kind-specific
// start and their per-tick step. Draws are taken in the order written; a row that a kind does
// not name leaves the common start (or adds no step).

#include "effects/particle_steps.hpp"
#include "effects/rotation.hpp"

#include <cmath>

namespace vorn_3d::effects::steps {

namespace {

// The fraction is cut off before the remainder, so 725.9 gives 5. A negative clock gives a
// negative angle, -30 for -30, which is the same direction as 330.
float clock_degrees(float clock) {
    return f(trunc_i32(clock) % 360);
}

// The lift of kinds 1, 11, 14 and 40.
void rising_start(Particle& p, Rand& r) {
    // The offsets are -32 to 31 in x and y, and 32 to 95 in z, so the smoke starts above the given
    // point and never below it.
    p.position.x += f((r() & 63) - 32);
    p.position.y += f((r() & 63) - 32);
    p.position.z += f((r() & 63) + 32);
}

void tilt_start(Particle& p, Rand& r) {
    // The y angle is left as the caller gave it. Where a velocity follows, these angles steer it,
    // because move_particles turns the velocity by them on each tick.
    p.angles.x = f(r() % 90 - 45);
    p.angles.z = f(r() % 360);
}

// The start shared by kinds 2, 13, 21, 22, 25 and 26: S, then R and G.
void puff_start(Particle& p, Rand& r, float scale_factor, float sa_factor) {
    // Or-ing with 64 gives 64 to 127, so a factor of 0.01 yields scales from 0.64 to 1.27. The
    // gravity drawn last lies between 6.0 and 9.1.
    p.scale = sa_factor * f((r() & 63) | 64) * scale_factor;
    p.rotation = f(r() % 360);
    p.gravity = f((r() & 31) + 60) * 0.1f;
}

void init_2027(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    const float sa = s.sa;
    switch (k) {
        case 0:
        case 4:
        case 42:
            p.life = 16;
            // Kind 42 differs from 0 and 4 just in size: 0.288 to 0.474 against 0.48 to 0.79. The
            // conditional picks a factor and takes no draw, so the sequence is the same for all
            // three.
            p.scale = f((r() & 31) + 48) * (k == 42 ? 0.006f : 0.01f);
            p.angles.x = f(r() % 360);
            p.rotation = clock_degrees(s.clock);
            return;
        case 1:
        case 40:
            p.life = 50;
            p.scale = f((r() & 31) + 80) * 0.01f;
            rising_start(p, r);
            tilt_start(p, r);
            // The speed is 40 to 47, but the step multiplies it by 0.4 after each move. A start of
            // 40 travels 40, then 16, then 6.4, and comes to rest after about 67 units.
            p.velocity = {0.0f, -f((r() & 7) | 40), 0.0f};
            return;
        case 2:
            p.life = 50;
            puff_start(p, r, 0.01f, 1.0f);
            return;
        case 3:
            p.life = 10;
            p.scale = f((r() & 31) + 80) * 0.01f;
            tilt_start(p, r);
            p.velocity = {0.0f, -f((r() & 7) | 40), 0.0f};
            return;
        case 6:
            p.life = 30;
            // A random phase that the step adds to the clock, so that neighbouring smokes do not
            // bob and pulse together.
            p.gravity = f(r() % 1000);
            p.scale = f(r() % 20 + 180) * 0.01f;
            p.position.x += sa * f(r() % 200 - 100);
            p.position.y += sa * f(r() % 200 - 100);
            p.position.z += f(r() % 20 + 20);
            // It is stored after the z offset has been added, because the step rebuilds z from
            // this value on each tick. Using rotation as an angle for this kind would break the
            // height.
            p.rotation = p.position.z;  // the base height of the smoke
            p.velocity = glm::vec3(0.0f);
            return;
        case 7:
            p.life = 30;
            // The speed is taken from the scale argument, so it must be set before the scale is
            // enlarged two lines below.
            p.velocity = {0.0f, p.scale * f((r() & 3) + 6), 0.0f};
            p.gravity = f(r() % 200) / 200.0f;
            p.scale = p.scale * f(r() % 20 + 120) * 0.01f;
            p.rotation = f(r() % 360);
            return;
        case 8:
            p.life = 24;
            p.velocity = {0.0f, -f((r() & 7) | 32) * 0.3f, 0.0f};
            p.scale *= 0.8f;
            p.rotation = f(r() % 360);
            return;
        case 11:
        case 14:
            p.life = 50;
            rising_start(p, r);
            tilt_start(p, r);
            p.rotation = f(r() % 360);
            // The original colour is kept because the step sets the colour to this base times L /
            // 50. Scaling the current colour instead would compound the fade from tick to tick.
            p.base_colour = p.colour;
            p.velocity = {0.0f, -f((r() & 7) | 40), 0.0f};
            return;
        case 13:
            p.life = 20;
            puff_start(p, r, 0.01f, 1.0f);
            return;
        case 17:
        case 19:
        case 20:
            if (k != 20)
                p.base_colour = p.colour;
            p.life = k == 17 ? 12 : 40;
            p.scale = sa * f((r() & 31) + 8) * 0.01f;
            p.angles.x = f(r() % 360);
            p.rotation = clock_degrees(s.clock);
            return;
        case 21:
        case 22:
            p.life = k == 21 ? 80 : 60;
            puff_start(p, r, 0.005f, sa);
            return;
        case 25:
        case 26:
            p.life = 25;
            puff_start(p, r, 0.01f, 1.0f);
            return;
        case 27:
            p.life = 30;
            p.rotation = f(r() % 360);
            p.drawn = 2234;
            return;
        case 28:
        case 29:
            p.life = 12;
            p.scale = 2.3f;
            p.rotation = f(r() % 360);
            p.gravity = 33.0f;
            p.position.z += 15.0f;
            if (k == 28)
                p.drawn = 2230;
            return;
        case 30:
            p.life = 4;
            p.scale = 1.8f;
            p.gravity = 15.0f;
            p.rotation = f(r() % 360);
            p.position.z += 15.0f;
            // Both axes get the same offset from the clock, so the start swings along the diagonal
            // by at most 5 on each axis.
            p.position.x += std::sin(s.clock) * 5.0f;
            p.position.y += std::sin(s.clock) * 5.0f;
            return;
        case 31:
            p.life = 15;
            p.rotation = f(r() % 360);
            p.gravity = f((r() & 31) + 60) * 0.1f;
            return;
        case 33:
            // The life can come out as 0, in which case the particle ends on the next tick.
            p.life = r() % 150;
            p.scale = sa + 0.1f;
            tilt_start(p, r);
            p.velocity = {0.0f, -f(r() & 7), 0.0f};
            return;
        case 34:
        case 35:
            // The colour passed by the caller is replaced, so both kinds start red. They differ
            // just in motion: 35 moves at 5 a tick and 34 stays where it is.
            p.colour = {1.0f, 0.2f, 0.2f};
            p.life = 30;
            p.rotation = f(r() % 360);
            p.velocity = {0.0f, k == 35 ? -5.0f : 0.0f, 0.0f};
            return;
        case 46:
            // Larger smoke lasts longer: a scale argument of 1 gives 70 ticks and 2.5 gives 85.
            p.life = trunc_i32(sa * 10.0f) + 60;
            p.scale = sa + f(r() % 50) * 0.01f;
            p.rotation = f(r() % 360);
            p.gravity = f(r() % 30 + 50) * 0.05f;
            return;
        default:
            return;
    }
}

void init_2028(Particle& p, Rand& r, const Start& s) {
    p.life = 32;
    p.position.x += f((r() & 15) - 8);
    p.position.y += f((r() & 15) - 8);
    p.scale = s.sa * f((r() & 31) | 32) * 0.01f;
    float yaw = p.angles.z;
    float speed = 3.0f;
    // Kind 0 goes slowly along the caller's z angle, while the others draw a direction of their
    // own and move five times as fast. That extra draw makes kind 0 one draw shorter than the
    // rest.
    if (p.kind != 0) {
        yaw = f(r() % 360);
        p.angles.z = yaw;
        speed = 15.0f;
    }
    p.velocity = turn(rotation_matrix({p.angles.x, p.angles.y, yaw}), {0.0f, speed, 0.0f});
    // This comes after the velocity on purpose of order: the velocity must be turned by the given
    // x angle, not by the random one.
    p.angles.x = f(r() % 360);
    if (p.kind == 1) {
        p.life = 40;
        // Kind 1 stays in place. Its velocity is cleared after the shared path has run, so the
        // draw for the direction is still taken.
        p.velocity = glm::vec3(0.0f);
        p.position.z += f((r() & 15) - 8);
    }
}

void init_2030(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    if (k <= 2) {
        p.base_colour = p.colour;
        p.life = k == 1 ? 30 : 55;
        // For these kinds angles.x is the spin, from -2 to 1 degrees a tick, which rise_2030 adds
        // to the rotation.
        p.angles.x = f((r() & 3) - 2);
        p.rotation = clock_degrees(s.clock);
    } else if (k == 3 || k == 4) {
        p.drawn = k == 3 ? 2197 : 2303;
        p.life = k == 3 ? 60 : 30;
        p.scale = p.scale * f((r() & 63) | 64) * 0.02f;
        p.rotation = f(r() % 360);
        p.position.x += f(r() % 250 - 125);
        p.position.y += f(r() % 250 - 125);
        p.position.z -= f(r() % 45);
        p.gravity = f(r() % 100 - 50) * 0.1f;
        p.colour = glm::vec3(1.0f);
    }
}

void init_2075(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    const float sa = s.sa;
    // The origin does not hold a position for these kinds: y is the phase of the spin and z the
    // height around which the cloud bobs. The height is stored after the random lift, since the
    // step rebuilds z from it.
    if (k <= 5 || k == 7 || k == 20) {
        p.life = 30;
        p.gravity = f(r() % 1000);
        p.position.x += f(r() % 500 - 250);
        p.position.y += f(r() % 500 - 250);
        p.position.z += f(r() % 20 + 20);
        p.origin.y = f(r() % 100) / 100.0f;  // spin phase
        p.origin.z = p.position.z;
        p.scale = f(r() % 20 + 180) * 0.01f;
        p.base_colour.r = sa + f(r() % 30) / 100.0f;  // spin rate
    } else if (k == 6) {
        p.life = r() % 5 + 25;
        p.rotation = f(r() % 360);
        p.scale = 0.2f;
        p.velocity.x = f(r() % 10 + 5) * 0.4f;
        p.velocity.y = 0.0f;
        p.velocity.z = f(r() % 10 + 5) * 0.2f;
    } else if (k == 8 || k == 9) {
        p.life = 300;
        p.gravity = f(r() % 1000);
        // The cloud starts almost faded out, and the step brings it up during the first half of
        // the 300 ticks.
        p.fade = 0.1f;
        p.position.x += f(r() % 500 - 250);
        p.position.y += f(r() % 500 - 250);
        p.position.z += f(r() % 20 - 20);
        p.origin.y = f(r() % 100) / 100.0f;
        p.origin.z = p.position.z;
        const float size = f(r() % 20 + 180) * 0.01f;
        if (k == 9) {
            p.scale = sa * size;
            p.base_colour.r = f(r() % 10) / 100.0f;
        } else {
            p.scale = size;
            p.base_colour.r = sa + f(r() % 30) / 100.0f;
        }
    } else if (k == 10 || k == 11) {
        if (k == 10)
            p.colour = glm::vec3(0.0f);
        p.life = 500;
        p.position.x += f(r() % 400 - 200);
        p.position.y += f(r() % 400 - 200);
        p.position.z += f(r() % 400 - 200);
        // Taken after the scatter, because the step measures the distance from here to decide on
        // brightening, fading and the end.
        p.origin = p.position;
        const float a = k == 10 ? 10.0f : 15.0f;
        const float b = k == 10 ? 15.0f : 30.0f;
        p.scale = sa + (a + f(r() % 15)) / b;
        const float v = f(r() % 10 + 5) * 0.12f;
        p.velocity = {v, v, 0.0f};
    }
}

void init_2197(Particle& p, Rand& r) {
    if (p.kind != 0)
        return;
    // Two random bits decide the look: three of the four values switch to 2027 and the zero value
    // keeps 2197. The motion is the same for both, as the step goes by type.
    if ((r() & 3) != 0)
        p.drawn = 2027;
    p.life = 40;
    p.scale = f(r() % 20 + 250) * 0.01f;
    p.rotation = f(r() % 360);
    p.position.x += f(r() % 20 - 10);
    p.position.y += f(r() % 20 - 10);
    p.position.z -= 20.0f;
    p.gravity = f(r() % 10 + 5) * 0.1f;
}

// The smoke rises faster each tick.
void climb(Particle& p) {
    p.gravity += 0.2f;
    p.position.z += p.gravity;
    p.scale += 0.05f;
}

// The smoke is held back and grows by `grow`.
void held(Particle& p, float grow) {
    // The velocity has already been used for this tick's move, so the braking counts from the next
    // one.
    p.velocity *= 0.4f;
    p.scale += grow;
}

void step_2027(Particle& p, Tick& t) {
    Rand& r = t.r;
    const float L = f(p.life);
    glm::vec3& C = p.colour;
    switch (p.kind) {
        case 0:
            // The grey is above 1 while more than 8 ticks remain, 15 / 8 = 1.875 on the first
            // step, so the visible fade is packed into the last eight.
            grey(C, L / 8.0f);
            climb(p);
            return;
        case 1:
            C = glm::vec3(0.5f, 1.0f, 0.8f) * (L / 50.0f);
            held(p, 0.05f);
            return;
        case 2:
        case 21:
            grey(C, L / 50.0f);
            // The climb and the sideways drift both come from gravity, which loses 0.1 a tick.
            // Kind 2 begins at 6.0 or more and keeps rising for its 50 ticks. Kind 21 lives for
            // 80, so a start of 6.0 turns negative after about 60, and the smoke sinks and drifts
            // back.
            p.gravity -= 0.1f;
            p.position.z += p.gravity;
            p.scale -= 0.01f;
            p.position.x -= 0.2f * p.gravity;
            return;
        case 3:
            C = glm::vec3(0.8f, 0.8f, 1.0f) * (L / 8.0f);
            held(p, 0.1f);
            return;
        case 4: {
            const float c = L / 8.0f;
            C = {c * 120.0f / 255.0f, c * 100.7f / 255.0f, c * 80.0f / 255.0f};
            climb(p);
            return;
        }
        case 6:
            // The refill sets the life back on each step, so the countdown in move_particles
            // always starts again from 10.
            p.life = 10;  // never runs out
            p.position.z = p.rotation + std::sin((t.time.wave + p.gravity) / 5000.0f) * 20.0f;
            // The remainder spans 180 degrees over 1800 units of time.ms, which is the positive
            // half of the sine. The scale therefore swells from 1.8 to 2.3 and back without a jump
            // at the wrap.
            p.scale =
                std::sin(f(trunc_i32(t.time.ms + p.gravity) % 1800) * 0.1f * DEG) * 0.5f + 1.8f;
            C = {0.36f, 0.3f, 0.24f};
            return;
        case 7: {
            p.scale += 0.03f;
            p.gravity += 1.0f;
            p.velocity.y -= 0.1f;
            p.position.z -= p.gravity;
            float c = 1.0f;
            // The colour is steady until four ticks are left, then drops at once to 4 / 8 = 0.5 of
            // itself and on towards zero, while the smoke shrinks by a net 0.07 a tick.
            if (p.life < 5) {
                c = L / 8.0f;
                p.scale -= 0.1f;
            }
            C = glm::vec3(0.725f, 0.572f, 0.333f) * c;
            return;
        }
        case 8:
            p.gravity += 0.02f;
            // Near the end the smoke stops rising, growing and moving, and its colour halves on
            // each remaining tick.
            if (p.life <= 5) {
                C *= 0.5f;
                p.velocity = glm::vec3(0.0f);
            } else {
                p.scale += p.gravity;
                p.position.z += p.gravity * 20.0f;
                grey(C, L / 24.0f);
                p.velocity *= 0.42f;
            }
            return;
        case 11:
        case 14:
            C = p.base_colour * (L / 50.0f);
            held(p, 0.05f);
            p.position.z -= 1.0f;
            return;
        case 13:
            C = glm::vec3(1.0f, 0.5f, 0.1f) * (L / 20.0f);
            p.scale += 0.09f;
            return;
        case 17: {
            const float c = L / 8.0f;
            // At lives 11, 10 and 9 the value c is above 1, so 1 - c is negative and is clamped to
            // black. From 8 on the base colour starts at full strength and fades evenly to zero.
            const float fall = c <= 1.0f ? c : 1.0f - c;
            C = p.base_colour * (fall < 0.0f ? 0.0f : fall);
            climb(p);
            return;
        }
        case 19:
        case 20:
            // With a life of 40 for both, kind 19 starts at about half brightness, 39 / 80, and
            // kind 20 at nearly full, 39 / 40.
            grey(C, L / (p.kind == 19 ? 80.0f : 40.0f));
            p.gravity += f(r() % 20) / 500.0f;
            p.position.x += f(r() % 100 - 20) / 100.0f;
            p.position.y += f(r() % 100 - 20) / 100.0f;
            p.scale += f(r() % 10) / 1000.0f;
            p.position.z += p.gravity;
            p.rotation = p.scale;
            return;
        case 22:
            C = glm::vec3(0.9f, 0.5f, 0.5f) * (L / 50.0f);
            p.gravity -= 0.1f;
            p.position.z += p.gravity;
            p.scale += 0.04f;
            // The sway grows with the climb speed and takes its sign from the shared sine, so
            // smokes that rise at the same time lean the same way.
            p.position.x += t.sin_time * p.gravity * 0.05f;
            return;
        case 25:
            grey(C, L / 20.0f);
            p.scale += 0.09f;
            return;
        case 26:
            // The factor is applied to the current colour, so it compounds. It brightens while the
            // life is above 20, to about 1.59 times after lives 24 to 21, and then darkens faster
            // and faster. Kind 25 sets its grey afresh instead.
            C *= L / 20.0f;
            p.scale += 0.15f;
            return;
        case 27:
            C *= 0.92f;
            p.scale -= 0.05f;
            return;
        case 28:
        case 29:
            p.position.z += p.gravity;
            // The puff first draws in and then bursts out. From 2.3 it loses 0.4 at lives 11, 10
            // and 9, which leaves 1.1, and nine steps of 1.2 then bring it to about 5.7.
            if (p.life < 9)
                p.scale *= 1.2f;
            else
                p.scale -= 0.4f;
            if (p.kind == 28)
                C *= 0.92f;
            else
                C = glm::vec3(1.0f);
            return;
        case 30:
            p.scale += 0.15f;
            p.position.z += p.gravity;
            C = {1.0f, 3.0f, 1.0f};
            return;
        case 31:
            p.scale -= 0.05f;
            C /= 1.1f;
            if (p.scale <= 0.0f && C.b <= 0.0f)
                p.live = 0;
            return;
        case 33:
            C = glm::vec3(0.4f, 0.4f, 1.0f) * (L / 8.0f);
            // This stops the smoke after its first move, and from there it rises by its own
            // growing scale.
            p.velocity *= 0.001f;
            p.scale += 0.02f;
            p.position.z += p.scale;
            return;
        case 34:
        case 35:
            C /= 1.04f;
            p.scale += 0.06f;
            return;
        case 40:
            C = glm::vec3(0.5f, 0.5f, 1.0f) * (L / 50.0f);
            held(p, 0.05f);
            return;
        case 42: {
            const float c = L / 8.0f;
            C = {c * 127.0f / 255.0f, c, c * 200.0f / 255.0f};
            climb(p);
            return;
        }
        case 46:
            C /= 1.02f;
            // A dim colour ends the smoke early; live is cleared on the following tick. A red of 1
            // would need about 151 ticks to fall this low, so bright smoke runs out of life first.
            if (C.r <= 0.05f)
                p.life = 0;
            p.gravity -= 0.05f;
            p.position.z += (p.gravity + p.scale) * 1.5f;
            p.scale += p.scale / 100.0f;
            return;
        default:
            return;
    }
}

void step_2028(Particle& p, Tick& t) {
    grey(p.colour, f(p.life) / 32.0f);
    p.scale += 0.08f;
    // This move uses the velocity as it stands and adds to the turned move made by move_particles.
    p.position += p.velocity;
    p.velocity *= 0.9f;
    if (t.terrain && p.kind != 5) {
        const float h = p.type == 2028 ? t.smoke_2028 : t.smoke_2031;
        // The centre is set half the drawn height above the ground, so the lower edge follows the
        // terrain as the smoke grows: height 64 at scale 0.5 gives 16. Any earlier z is
        // overwritten, except for kind 5 or without terrain.
        p.position.z = t.terrain->height(p.position.x, p.position.y) + h * p.scale * 0.5f;
    }
}

void rise_2030(Particle& p) {
    // The divisor is 55 for all three kinds, so kind 1, which lives for 30 ticks, starts at 29 /
    // 55, a little over half brightness.
    p.colour = p.base_colour * (f(p.life) / 55.0f);
    p.gravity += p.kind == 1 ? 0.1f : 0.2f;
    p.position.z += p.gravity;
    p.scale += 0.03f;
    p.rotation += p.angles.x;
}

void step_2030(Particle& p) {
    glm::vec3& B = p.base_colour;
    switch (p.kind) {
        case 0:
            // The base colour itself shifts before rise_2030 applies the fade. Here red drains
            // three times as fast as green, while in kind 2 blue is the fast one. A channel stops
            // draining once it is at 0.1 or below.
            if (B.r > 0.1f)
                B.r -= 0.015f;
            if (B.g > 0.1f)
                B.g -= 0.005f;
            rise_2030(p);
            return;
        case 1:
            rise_2030(p);
            return;
        case 2:
            if (B.g > 0.1f)
                B.g -= 0.005f;
            if (B.b > 0.1f)
                B.b -= 0.015f;
            rise_2030(p);
            return;
        case 3:
        case 4:
            if (p.colour.r <= 0.05f)
                p.live = 0;
            p.colour /= 1.012f;
            p.scale += 0.01f;
            p.rotation += p.gravity * 0.5f;
            p.gravity = std::fabs(p.gravity);
            p.position.z += p.gravity;
            return;
        default:
            return;
    }
}

// A cloud tied to a map object lives while the object keeps it; an index outside the list
// counts as unbound.
void bound_object(Particle& p, Tick& t) {
    // The size test comes before the index is narrowed and used. An unbound cloud leaves here and
    // simply lives out its starting life.
    if (p.bound == 0 || !t.objects || p.object >= t.objects->size())
        return;
    const auto index = static_cast<std::size_t>(p.object);
    if (t.objects->keeps_alive(index)) {
        // The refill after each countdown keeps the cloud alive. Once the object lets go, it has
        // 50 more ticks, and at life 0 its entry is cleared so that the object no longer refers to
        // a slot that may be reused.
        p.life = 50;
    } else if (p.life < 1) {
        t.objects->clear_particle(index);
        p.live = 0;
    }
}

void step_2075(Particle& p, Tick& t) {
    const std::uint32_t k = p.kind;
    if (k <= 5 || k == 7 || k == 20) {
        bound_object(p, t);
        p.position.z = p.origin.z + std::sin((t.time.wave + p.gravity) / 5000.0f) * 20.0f;
        // Kinds 1 and 4 turn one way and 2 and 5 the other, at the rate and phase drawn at the
        // start. The angle is computed from the clock rather than added up. The other kinds of
        // this group do not turn.
        if (k == 1 || k == 4)
            p.rotation = t.spin * p.base_colour.r + p.origin.y;
        else if (k == 2 || k == 5)
            p.rotation = p.origin.y - t.spin * p.base_colour.r;
    } else if (k == 6) {
        drifting_ember(p, t.r, f(p.life) / 50.0f);
    } else if (k == 8 || k == 9) {
        // At 0.04 a tick the fade needs about 23 ticks to go from 0.1 to 1. The cloud rises by 149
        // during the first half and sinks by about 75 in the second, so it ends higher than it
        // began.
        if (p.life > 150) {
            if (p.fade < 1.0f)
                p.fade += 0.04f;
            p.position.z += 1.0f;
        } else {
            if (p.fade > 0.1f)
                p.fade -= 0.025f;
            p.position.z -= 0.5f;
        }
    } else if (k == 10 || k == 11) {
        p.position += p.velocity;
        const glm::vec3 d3 = p.position - p.origin;
        const float d = std::sqrt(d3.x * d3.x + d3.y * d3.y + d3.z * d3.z);
        if (k == 10) {
            // Kind 10 starts black and brightens to a grey of 0.15 in about 15 ticks. Testing red
            // alone is enough, since the three channels are equal. Past 300 units from its origin
            // it darkens, and past 500 it ends.
            if (d <= 300.0f) {
                p.colour += 0.01f;
                if (p.colour.r >= 0.15f)
                    grey(p.colour, 0.15f);
            } else if (d <= 500.0f) {
                p.colour /= 1.05f;
            } else {
                p.live = 0;
            }
        } else {
            p.rotation += f(t.r() & 1) + 0.5f;
            if (d > 500.0f)
                p.live = 0;
        }
    }
}

void step_2197(Particle& p) {
    if (p.kind != 0)
        return;
    grey(p.colour, f(p.life) / 10.0f);
    // The smoke sinks, more slowly each tick. The smallest start of 0.5 loses 0.4 over the 40
    // ticks, so the direction does not reverse within its life.
    p.gravity -= 0.01f;
    p.position.z -= p.gravity;
    p.scale -= 0.03f;
}

}  // namespace

void drifting_ember(Particle& p, Rand& r, float c) {
    // The copy keeps the old velocity for this tick's move, so the lift added to z on the next
    // line counts from the next tick.
    const glm::vec3 v = p.velocity;
    p.velocity.z += 0.6f;
    // The three draws are separate statements because the order in which the arguments of the vec3
    // constructor are evaluated is not fixed by the language. Each gives -2 to 1 before scaling.
    const float jx = f((r() & 3) - 2);
    const float jy = f((r() & 3) - 2) * 1.0f;
    const float jz = f((r() & 3) - 2) * 0.8f;
    p.position += glm::vec3(v.x + jx, v.y + jy, v.z + jz);
    p.velocity.x *= 0.95f;
    p.velocity.y *= 0.95f;
    p.scale += 0.05f;
    grey(p.colour, c);
    p.rotation += f((r() & 1) + 1);
}

// True means that the type belongs here, even if the kind has no row, and it keeps create_particle
// from trying the other tables.
bool init_smoke(Particle& p, Rand& r, const Start& s) {
    switch (p.type) {
        case 2027:
            init_2027(p, r, s);
            return true;
        case 2028:
        case 2031:
            init_2028(p, r, s);
            return true;
        case 2030:
            init_2030(p, r, s);
            return true;
        case 2075:
            init_2075(p, r, s);
            return true;
        case 2197:
            init_2197(p, r);
            return true;
        default:
            return false;
    }
}

// The third parameter is unnamed because the smoke steps work from p.life after the countdown; it
// keeps the signature in line with step_water.
bool step_smoke(Particle& p, Tick& t, std::int32_t) {
    switch (p.type) {
        case 2027:
            step_2027(p, t);
            return true;
        case 2028:
        case 2031:
            step_2028(p, t);
            return true;
        case 2030:
            step_2030(p);
            return true;
        case 2075:
            step_2075(p, t);
            return true;
        case 2197:
            step_2197(p);
            return true;
        default:
            return false;
    }
}

}  // namespace vorn_3d::effects::steps
