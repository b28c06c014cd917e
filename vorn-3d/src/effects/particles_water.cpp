// The rain and drop (133, 134, 2048), flower (2049 to 2051), water (2301 to 2305, 2377) and
// magic (2213, 2228, 2229, 2297, 2298, 2358) particle rows: their kind-specific start and their
// per-tick step. Draws are taken in the order written.

#include "effects/particle_steps.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::effects::steps {

namespace {

// V.x = (r() % 10 − 5) × 0.4; V.z = (r() % 10 + 5) × 0.2.
void fountain_start(Particle& p, Rand& r) {
    // With a non-negative draw, x runs from -2.0 to 1.6 and z from 1.0 to 2.8, so z is always
    // upward. V.y is left as the particle already has it.
    p.velocity.x = f(r() % 10 - 5) * 0.4f;
    p.velocity.z = f(r() % 10 + 5) * 0.2f;
}

// The spread of 2303, 2304 kinds 0 and 4 and 2305's waterfalls.
void spread_xyz(Particle& p, Rand& r) {
    // The offsets are added, so the position set before the call stays the middle of the spread:
    // -20 to 19 on x and y, -10 to 9 on z.
    p.position.x += f(r() % 40 - 20);
    p.position.y += f(r() % 40 - 20);
    p.position.z += f(r() % 20 - 10);
}

// The start of 2302 kinds 1 and 3 before their own part.
void fall_start(Particle& p, Rand& r) {
    // Callers overwrite several of these fields afterwards. The three draws must still happen,
    // because each one moves the generator on and so decides the values drawn later.
    p.life = 30;
    p.rotation = f(r() % 360);
    p.scale = f(r() % 6 + 6) * 0.1f;
    p.velocity.z = -f(r() % 3 + 3);
}

// The x velocity is always positive and y goes either way, so the particles lean towards +x while
// they rise. step_water moves them by this velocity itself.
void init_2228(Particle& p, Rand& r, const Start& s) {
    p.life = r() % 5 + 20;
    p.rotation = 0.0f;
    // This k is a speed factor, not the kind as in the other functions. Kinds other than 0 and 2
    // halve it, giving x 1.0 to 2.8 instead of 2.0 to 5.6.
    float k = 1.0f;
    if (p.kind == 0) {
        p.scale = f(r() % 10) * 0.02f + 0.5f;
    } else if (p.kind == 2) {
        // With s.sa at 1 this gives 0.5 to 0.68, the same range as kind 0.
        p.scale = s.sa * 0.5f + f(r() % 10) * 0.02f;
    } else {
        k = 0.5f;
        p.scale = f(r() % 10) * 0.1f + 1.0f;
    }
    p.velocity.x = k * f(r() % 10 + 5) * 0.4f;
    p.velocity.y = k * f(r() % 10 - 5) * 0.4f;
    p.velocity.z = k * f(r() % 10 + 5) * 0.2f;
}

// Kinds above 3 take no draws and keep their fields. Step 2302 covers the same four kinds.
void init_2302(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    if (k == 0 || k == 2) {
        p.life = 30;
        p.rotation = f(r() % 360);
        if (k == 2)
            p.life = 40;
        // The base size is 0.6 to 1.1, and kind 2 adds s.sa on top instead of multiplying by it.
        float size = f(r() % 6 + 6) * 0.1f;
        if (k == 2)
            size += s.sa;
        p.scale = size;
        p.velocity.z = -f(r() % 3 + 3);
        grey(p.colour, s.map == 54 ? 0.25f : 0.4f);
        jitter_position(p, r);
    } else if (k == 1) {
        fall_start(p, r);
        jitter_position(p, r);
        p.colour = {0.0f, 0.4f, 0.4f};
        // Replaces the life of 30 from fall_start. The downward speed is then drawn a second time
        // in the same range, -3 to -5, and only the second draw counts.
        p.life = 50;
        p.velocity.z = -f(r() % 3 + 3);
    } else if (k == 3) {
        fall_start(p, r);
        jitter_position(p, r);
        // Only drawn changes. The type stays 2302, and step_water chooses its branch by type, so
        // the particle still steps as 2302 kind 3.
        p.drawn = 1959;
        p.life = 12;
        p.rotation = f(r() % 360);
        p.scale = f(r() % 3 + 3) * 0.18f;
        // Turns the downward speed from fall_start into an upward one. Life, rotation and scale
        // from that call are replaced as well, the scale by 0.54 to 0.90.
        p.velocity.z = 2.0f;
        jitter_position(p, r);
    }
}

// 2303 and 2304 kinds 5 and 6, 2303 kinds 4 and 7 start with this pair.
void turn_and_size(Particle& p, Rand& r) {
    // Gives a scale of 0.20 to 0.38. Some callers replace one or both values, but the two draws
    // still count in the sequence.
    p.rotation = f(r() % 360);
    p.scale = f(r() % 10 + 10) * 0.02f;
}

// Serves both types. 2304 has only the kinds named in both, and its other kinds leave before any
// draw; step_2303 turns away 3, 4 and 7 for 2304 to match.
void init_2303(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    const bool both = k == 0 || k == 2 || k == 5 || k == 6;
    if (p.type == 2304 && !both)
        return;
    switch (k) {
        case 0:
            p.life = 20;
            p.velocity.z = f(r() % 5 + 2);
            turn_and_size(p, r);
            spread_xyz(p, r);
            return;
        case 2:
            p.life = 6;
            // thrown() adds this to z each tick, so it is a climb per tick. With angles.x at 10 it
            // lies between 12 and 15.96.
            p.gravity = p.angles.x * 1.2f + f(r() % 100) / 100.0f * 4.0f;
            p.scale = s.sa + f(r() % 6) * 0.1f;
            p.rotation = f(r() % 360);
            return;
        case 3:
            p.life = 60;
            p.velocity.z = -1.0f;
            p.scale = s.sa * f(r() % 10 + 15) * 0.02f;
            p.rotation = f(r() % 360);
            p.position.x += f(r() % 40 - 20);
            // The z spread is not centred: it runs from -10 to 14, while x runs from -20 to 19.
            p.position.z += f(r() % 25 - 10);
            return;
        case 4:
            turn_and_size(p, r);
            p.life = 20;
            p.velocity.z = f(r() % 5 + 2);
            // Replaces the scale from turn_and_size with s.sa plus 0.20 to 0.38. The rotation from
            // that call is kept.
            p.scale = s.sa + f(r() % 10 + 10) * 0.02f;
            spread_xyz(p, r);
            return;
        case 5:
        case 6:
            // Both results are overwritten below, so for kinds 5 and 6 the call matters only for
            // the two draws it takes.
            turn_and_size(p, r);
            p.life = 20;
            p.gravity = f(r() % 100) / 100.0f * 2.0f;
            p.scale = s.sa + f(r() % 10 + 10) * 0.02f;
            p.rotation = f(r() % 360);
            p.position.x += f(r() % 40 - 20);
            p.position.y += f(r() % 40 - 20);
            p.position.z -= 50.0f;
            return;
        case 7:
            turn_and_size(p, r);
            p.life = 60;
            p.velocity.z = f(r() & 3) * 0.1f + 0.8f;
            // Builds on the scale from turn_and_size, so the call must come first. The product
            // runs from 0.20 × 0.30 = 0.06 to 0.38 × 0.48, about 0.18.
            p.scale = p.scale * f(r() % 10 + 15) * 0.02f;
            p.rotation = f(r() % 360);
            p.position.x += f(r() % 18 - 9);
            p.position.z += f(r() % 18 - 9);
            return;
        default:
            return;
    }
}

// Kinds 0 and 6 start falling, 1 and 2 start 50 above the given position, and 4 is set up for
// thrown(). Other kinds are left alone, as they are in step_2305.
void init_2305(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    if (k == 0 || k == 6) {
        p.life = 30;
        p.rotation = f(r() % 360);
        // The two sizes agree when s.sa is 1; kind 6 follows s.sa while kind 0 is fixed.
        p.scale = k == 0 ? 1.6f : s.sa + 0.6f;
        p.velocity.z = k == 0 ? -f(r() % 5 + 7) : -f(r() % 5 + 12);
        grey(p.colour, 0.2f);
    } else if (k == 1 || k == 2) {
        p.life = 20;
        p.rotation = f(r() % 360);
        p.scale = k == 1 ? 1.0f : 0.5f;
        p.position.z += 50.0f;
        if (k == 2)
            p.velocity.z = f(r() % 5 + 10);
    } else if (k == 4) {
        p.life = 6;
        p.gravity = p.angles.x * 1.2f + f(r() % 100) / 100.0f * 4.0f;
        p.scale = s.sa + f(r() % 6) * 0.2f;
        p.rotation = f(r() % 360);
    }
}

// Each kind sets its own size, and the known kinds then share the life and position code at the
// end. An unknown kind returns before it, taking no draws.
void init_2358(Particle& p, Rand& r) {
    std::int32_t n = 20;
    switch (p.kind) {
        case 0:
            p.scale = f(r() % 5 + 20) * 0.1f;
            break;
        case 1:
            p.drawn = 2342;
            p.scale = f(r() % 10 + 20) * 0.01f;
            p.gravity = f(r() % 10 + 20) * 0.05f;
            break;
        case 2:
            p.scale = f(r() % 5 + 12) * 0.1f;
            // This life is replaced by the shared line below, which uses n = 40. The draw still
            // shifts the ones after it.
            p.life = r() % 3 + 20;
            n = 40;
            break;
        case 3:
            p.drawn = 2197;
            p.scale = f(r() % 5 + 10) * 0.01f;
            p.gravity = f(r() % 10 + 20) * 0.05f;
            break;
        default:
            return;
    }
    // The OR works as an addition because 20 and 40 both have their two lowest bits clear, giving
    // 20 to 22 or 40 to 42. A base such as 21 would not add up this way.
    p.life = n | (r() % 3);
    p.position.x += f(r() % 50 - 25);
    p.position.y += f(r() % 50 - 25);
    p.position.z += f(r() % 200 + 150);
}

void init_2377(Particle& p, Rand& r) {
    // a is the spread on y and the height on z, b the spread on x, w the base size, l the shortest
    // life and f the factor that turns the size into a scale.
    struct Shape {
        std::int32_t a, b, w, l;
        float f;
    };
    static constexpr Shape SHAPES[3] = {
        {100, 120, 140, 50, 0.01f}, {80, 80, 50, 20, 0.01f}, {40, 40, 50, 60, 0.02f}};
    // Keeps the index inside the three rows of SHAPES.
    if (p.kind > 2)
        return;
    const Shape& s = SHAPES[p.kind];
    p.life = s.l + r() % 10;
    // s.f is the table's factor and f() the conversion function. Kind 0 gives 0.01 × (140 to 171),
    // so 1.40 to 1.71.
    p.scale = s.f * f(s.w + (r() & 31));
    p.position.x += f(r() % s.b - s.b / 2);
    p.position.y += f(r() % s.a - s.a / 2);
    // Unlike x and y this is not centred: the particle starts at or above the given height, by 0
    // to 99 for kind 0.
    p.position.z += f(r() % s.a);
    p.angles.x = f(r() % 360);
    p.angles.z = f(r() % 360);
    p.gravity = f(r() % 10 + 20) * 0.1f;
}

// Map 34 sets a fixed tint every tick, so nothing fades there. Elsewhere a channel at 1.0 comes
// down to about 0 in 20 ticks, the life that kind 0 of 133 and 134 starts with.
void rain_colour(Particle& p, const Tick& t) {
    if (t.map == 34)
        p.colour = {1.0f, 1.0f, 0.7f};
    else
        p.colour -= 0.05f;
}

void step_2048(Particle& p, Tick& t) {
    Rand& r = t.r;
    // Read once, before any growth, so this tick's movement uses the old size. Larger particles of
    // kinds 0, 1 and 5 therefore wander and climb further per tick.
    const float S = p.scale;
    switch (p.kind) {
        case 0:
        case 5:
            p.frame += 1;
            p.position.x += f(r() % 20 - 10) * 2.5f * S;
            p.position.y += f(r() % 20 - 10) * 2.5f * S;
            p.position.z += S * f(r() % 20 + 10) * 2.5f;
            // Kind 5 ends by clearing live once above 550, whereas kind 4 below is held at 350 and
            // ends through its life.
            if (p.kind == 5 && p.position.z > 550.0f)
                p.live = 0;
            return;
        case 1: {
            p.frame += 1;
            // Separate locals fix the draw order as x, y, z. C++ does not fix the order in which
            // constructor arguments in parentheses are evaluated, so drawing inside the vec3 call
            // could swap them.
            const float dx = f(r() % 30 - 15);
            const float dy = f(r() % 30 - 15);
            const float dz = f(r() % 20 + 10) * 0.3f;
            p.position += glm::vec3(S * dx, S * dy, S * dz);
            p.scale = S + 0.002f;
            return;
        }
        case 2:
        case 4:
            p.position.z += f(r() % 20 + 10) * 0.3f;
            p.scale += 0.005f;
            if (p.kind == 4 && p.position.z > 350.0f) {
                p.position.z = 350.0f;
                p.life = 0;
            }
            return;
        default:
            return;
    }
}

// frame serves as the landed flag: 0 while falling, 1 once on the ground. Landing stops the
// movement here, but the rotation goes on. The number of draws per tick depends on the flag and
// the kind.
void step_flower(Particle& p, Tick& t) {
    Rand& r = t.r;
    if (p.frame == 0) {
        if (p.kind == 0) {
            p.velocity.x += f((r() & 31) - 16) * 0.1f;
            p.velocity.y += f((r() & 31) - 16) * 0.1f;
            p.velocity.z += f((r() & 31) - 16) * 0.1f;
        }
        p.position += p.velocity;
    }
    // Without a terrain the ground is taken as height 0. The height is read after the move, so it
    // belongs to the new x and y.
    const float ground = t.terrain ? t.terrain->height(p.position.x, p.position.y) : 0.0f;
    if (p.position.z < ground) {
        p.position.z = ground;
        p.velocity = glm::vec3(0.0f);
        p.frame = 1;
    }
    p.rotation += f(r() & 15);
}

// Brightens while life is above 20, holds from 20 down to 8, and dims below 8. Ten brightening
// ticks take a grey of 0.2 to about 0.52.
void waterfall_fade(Particle& p) {
    if (p.life < 8)
        p.colour /= 1.2f;
    if (p.life > 20)
        p.colour *= 1.1f;
}

// 2303, 2304 kind 2 and 2305 kind 4: a spray thrown along A.z (taken as radians).
void thrown(Particle& p) {
    // The horizontal step is 20 units per tick whatever the size or velocity. gravity is used as a
    // constant climb and is not changed here.
    p.position.x += 20.0f * std::cos(p.angles.z);
    p.position.y += 20.0f * std::sin(p.angles.z);
    p.position.z += p.gravity;
    p.rotation += 1.0f;
}

// Kinds 0, 3, 4 and 7 change only velocity, size or colour here, while 2, 5 and 6 move the
// position directly.
void step_2303(Particle& p) {
    const std::uint32_t k = p.kind;
    if (p.type == 2304 && (k == 3 || k == 4 || k == 7))
        return;
    switch (k) {
        case 0:
        case 4:
            p.scale += 0.005f;
            // A start of 6 goes to 3.5, 1.0 and then -1.5, so even the fastest particle turns
            // downward on the third tick.
            p.velocity.z -= 2.5f;
            p.colour /= 1.1f;
            return;
        case 2:
            thrown(p);
            p.colour /= 1.1f;
            return;
        case 3:
            p.scale += 0.005f;
            p.velocity.z -= 0.05f;
            p.colour *= 0.97f;
            return;
        case 5:
            // The sinking slows by 0.05 each tick and then reverses: with gravity at 0.5 it
            // reaches 0 after ten ticks, and the particle rises from there.
            p.position.z -= p.gravity;
            p.gravity -= 0.05f;
            p.colour /= 1.1f;
            return;
        case 6:
            p.position.z += p.gravity;
            p.gravity += 0.05f;
            p.colour /= 1.1f;
            p.fade -= 0.01f;
            return;
        case 7:
            p.velocity.z += 0.01f;
            p.colour *= 0.97f;
            return;
        default:
            return;
    }
}

void step_2305(Particle& p, Rand& r) {
    switch (p.kind) {
        case 0:
            p.scale -= 0.005f;
            p.velocity.z += 0.1f;
            break;
        case 1:
            p.scale += 0.1f;
            p.position.x += f(r() % 10 - 5);
            p.position.y += f(r() % 10 - 5);
            break;
        case 2:
            // Growth stops once the scale reaches 1.0, about five ticks after the start at 0.5.
            // Kind 1 has no such limit.
            if (p.scale < 1.0f)
                p.scale += 0.1f;
            p.position.x += f(r() % 10 - 5);
            p.position.y += f(r() % 10 - 5);
            p.velocity.z -= 1.0f;
            break;
        case 4:
            thrown(p);
            break;
        // Kind 6 breaks instead of returning so that it still gets the shared fade; unknown kinds
        // return and skip it.
        case 6:
            break;
        default:
            return;
    }
    waterfall_fade(p);
}

}  // namespace

// The result tells whether the type belongs to this family, not whether anything was set: a known
// type with an unused kind still returns true. For false, the particle and the generator are
// untouched.
bool init_water(Particle& p, Rand& r, const Start& s) {
    const std::uint32_t k = p.kind;
    switch (p.type) {
        case 133:
        case 134:
            if (k == 0) {
                p.life = 20;
                p.scale = f(r() % 6 + 8) * 0.1f;
                if (p.type == 134) {
                    p.position.x += f(r() % 10 - 5);
                    p.position.y += f(r() % 10 - 5);
                    p.position.z += f(r() % 10 - 5);
                }
            }
            return true;
        case 2048:
            if (k <= 2 || k == 4 || k == 5) {
                p.life = r() % 10 + 30;
                p.scale = (k == 5 ? 0.04f : 0.03f) * f(r() % 6 + 4);
                p.colour = glm::vec3(1.0f);
                if (k == 2)
                    s.sound_queue.push_back(472);
            }
            return true;
        case 2049:
        case 2050:
        case 2051:
            p.life = r() % 10 + 15;
            p.scale = f((r() & 7) + 4) * 0.03f;
            p.colour = glm::vec3(1.0f);
            p.velocity.x = f((r() & 31) - 16) * 0.1f;
            p.velocity.y = f((r() & 31) - 16) * 0.1f;
            // Subtracting 32 instead of 16 keeps z between -3.2 and -0.1, so a flower always
            // starts downward.
            p.velocity.z = f((r() & 31) - 32) * 0.1f;
            return true;
        case 2213:
            p.life = 32;
            p.scale = f(r() % 170 + 1) * 0.01f;
            return true;
        case 2228:
            init_2228(p, r, s);
            return true;
        case 2229:
            if (k == 0) {
                // The result is dropped on purpose of the sequence: without this draw, the
                // rotation and both velocities would take different values.
                r();
                p.rotation = f(r() % 360);
                p.scale = 0.5f;
                p.velocity.x = f(r() % 10 + 5) * 0.4f;
                p.velocity.y = 0.0f;
                p.velocity.z = f(r() % 10 + 5) * 0.2f;
                p.life = 24;
            }
            return true;
        case 2297:
            if (k == 0 || k == 5 || k == 6) {
                p.life = k == 0 ? 24 : k == 5 ? 20 : 32;
                fountain_start(p, r);
            }
            return true;
        case 2298:
            if (k == 0 || k == 1) {
                p.life = 24;
                fountain_start(p, r);
            }
            return true;
        case 2301:
            if (k == 0 || k == 2) {
                p.life = 30;
                p.rotation = f(r() % 360);
                p.velocity.z = -f(r() % 5 + 7);
                grey(p.colour, 0.2f);
                p.scale = k == 0 ? 1.6f : s.sa + 1.6f;
            }
            return true;
        case 2302:
            init_2302(p, r, s);
            return true;
        case 2303:
        case 2304:
            init_2303(p, r, s);
            return true;
        case 2305:
            init_2305(p, r, s);
            return true;
        case 2358:
            init_2358(p, r);
            return true;
        case 2377:
            init_2377(p, r);
            return true;
        default:
            return false;
    }
}

// Returns true for the same types as init_water, and the kind tests mostly mirror the ones there.
// Colour formulas use the life as it stands on entry.
bool step_water(Particle& p, Tick& t, std::int32_t L0) {
    Rand& r = t.r;
    const std::uint32_t k = p.kind;
    const float L = f(p.life);
    switch (p.type) {
        case 2213:
            // Integer division moves the frame on every four counts: an L0 of 32 gives 0, 29 gives
            // 1 and 1 gives 8.
            p.frame = (33 - L0) / 4;
            return true;
        case 2297:
        case 2298:
            if (p.type == 2297 ? (k == 0 || k == 5 || k == 6) : (k == 0 || k == 1)) {
                // The floor at 0 keeps the repeated shrinking from making the scale negative.
                p.scale = std::max(p.scale - 0.02f, 0.0f);
                p.velocity.x *= 0.95f;
                p.velocity.y *= 0.95f;
                p.position.z += 1.0f;
                grey(p.colour, L / 25.0f);
            }
            return true;
        case 2228: {
            grey(p.colour, L / 10.0f);
            // The move comes before the velocity changes, so the first step uses the starting
            // velocity unchanged.
            p.position += p.velocity;
            p.scale += k == 0 || k == 2 ? 0.07f : 0.09f;
            p.velocity.z += 0.3f;
            p.velocity.x *= 0.95f;
            p.velocity.y *= 0.95f;
            return true;
        }
        case 2229:
            // For kind 2 the value falls twice as fast and passes through zero: life 25 gives 1.0,
            // 12.5 gives 0, and lower values are negative.
            drifting_ember(p, r, k == 2 ? 2.0f * L / 25.0f - 1.0f : L / 25.0f);
            return true;
        case 133:
        case 134:
            p.scale += k == 1 ? p.gravity : 0.03f;
            rain_colour(p, t);
            return true;
        case 2048:
            step_2048(p, t);
            return true;
        case 2049:
        case 2050:
        case 2051:
            step_flower(p, t);
            return true;
        case 2301:
            if (k == 0 || k == 2) {
                p.scale -= 0.005f;
                if (p.life < 5)
                    p.colour /= 1.2f;
                if (p.life > 20)
                    p.colour *= 1.1f;
                p.velocity.z += 0.1f;
            }
            return true;
        case 2302:
            if (k <= 3) {
                p.scale += 0.03f;
                // x and y are drawn afresh each tick, -1.0 to 0.9, so the sideways motion flutters
                // instead of building up. Only z accumulates.
                p.velocity.x = f(r() % 20 - 10) * 0.1f;
                p.velocity.y = f(r() % 20 - 10) * 0.1f;
                p.velocity.z += 0.1f;
                if (p.life <= 9)
                    p.colour /= 1.1f;
                if (k == 3) {
                    // Taken with the shared +0.03 above, kind 3 shrinks by 0.008 per tick, and its
                    // z velocity gains 0.08 instead of 0.1.
                    p.scale -= 0.038f;
                    p.velocity.z -= 0.02f;
                    p.colour /= 1.02f;
                } else if (k == 1) {
                    p.colour /= 1.05f;
                }
            }
            return true;
        case 2303:
        case 2304:
            step_2303(p);
            return true;
        case 2305:
            step_2305(p, r);
            return true;
        case 2358:
            if (k == 2) {
                p.colour /= 1.03f;
            } else if (p.life >= 10) {
                p.colour *= 1.16f;
            } else {
                p.colour /= 1.16f;
            }
            // Runs for every kind, though init_2358 sets gravity only for kinds 1 and 3; the
            // others move by whatever value the particle already holds.
            p.position.z += p.gravity;
            return true;
        case 2377:
            if (k <= 2) {
                p.scale -= k == 2 ? 0.026f : 0.013f;
                p.position.z += p.gravity;
                p.colour /= 1.02f;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace vorn_3d::effects::steps
