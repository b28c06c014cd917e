// Particle creation and motion for the fire, flame, spark and flash types, and the framework
// that hands the other types to their rows. Every random draw is taken in a fixed order: a
// skipped or reordered draw changes every later effect of the scene.

#include "effects/effects.hpp"
#include "effects/particle_steps.hpp"
#include "effects/random.hpp"
#include "effects/rotation.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::effects {

namespace {

using steps::grey;
using steps::Tick;
using steps::trunc_i32;

// The kind-specific start of the fire, flame, spark and flash types. A pair without a row
// keeps the common start.
void init_kind(Particle& p, Rand& r, float sa) {
    // The caller has already filled in the common start, so each row writes just the fields that
    // differ, and a kind with no branch lives for the common two ticks. Fields are reused between
    // types: gravity can be a fall speed, a climb per tick, a spin or an angle, so read a row
    // together with its case in step_type before changing a value.
    const std::uint32_t k = p.kind;
    switch (p.type) {
        case 1957:
            if (k == 0 || k == 6) {
                p.life = r() % 10 + 10;
                p.gravity = static_cast<float>(r() % 10 + 10);
                p.scale = sa * static_cast<float>(r() % 50 + 50) / 100.0f;
            } else if (k == 1) {
                p.life = 50;
            } else if (k == 7) {
                p.life = r() % 10 + 30;
                p.gravity = static_cast<float>(r() % 10 + 10);
                p.scale = sa * static_cast<float>(r() % 15 + 30) / 100.0f;
            } else if (k == 9) {
                // The life follows the scale argument: 2.0 gives 80 ticks and 1.0 gives 40. That
                // decides whether the step's brightening phase, which needs a life above 74,
                // happens at all.
                p.life = trunc_i32(sa * 40.0f);
            }
            return;
        case 1958:
            // The draw is taken before the kind is looked at, so kinds 1 to 4 use up one draw even
            // though they then overwrite the life. Moving it into an else branch would shift the
            // draws that follow.
            p.life = (r() & 7) + 20;
            if (k == 1) {
                p.life = 5;
                p.angles.x = static_cast<float>((r() & 3) - 2);
            } else if (k == 2) {
                p.life = 19;
                p.position.y += static_cast<float>(r() % 60 - 30);
            } else if (k == 3) {
                p.life = 7;
                // Changing drawn leaves type alone, and step_type selects by type, so the particle
                // still moves by the 1958 rows.
                p.drawn = 2038;
            } else if (k == 4) {
                p.life = 4;
                p.rotation = static_cast<float>(r() % 180 - 360);
                p.drawn = 2038;
            }
            return;
        case 1982:
            if (k == 0 || k == 2) {
                // Or-ing the two random bits with 4 gives 4 to 7, so the scale lies between 0.4
                // and 0.7. Kind 2 doubles that afterwards and triples the speed.
                p.scale = static_cast<float>((r() & 3) | 4) * 0.1f;
                p.life = (r() & 15) + 24;
                p.angles.z = static_cast<float>(r() % 360);
                p.gravity = static_cast<float>((r() & 15) + 6);
                float speed = static_cast<float>(r() % 20 + 20) * 0.1f;
                if (k == 2) {
                    p.scale *= 2.0f;
                    speed *= 3.0f;
                }
                // The new z angle has to be in place before this line, because the velocity is
                // turned by the particle's own angles. Before the turn it points along y, with the
                // drawn speed as its length.
                p.velocity = turn(rotation_matrix(p.angles), {0.0f, speed, 0.0f});
            } else if (k == 1) {
                p.scale = static_cast<float>((r() & 3) | 4) * 0.1f;
                p.life = (r() & 7) | 8;
            } else if (k == 7) {
                p.scale = static_cast<float>((r() & 3) | 4) * 0.1f;
                p.life = r() % 12 + 12;
            }
            return;
        case 1983:
            if (k == 1) {
                p.angles.x = static_cast<float>(r() % 360);
                p.angles.y = static_cast<float>(r() % 360);
                p.angles.z = static_cast<float>(r() % 360);
                p.velocity = turn(rotation_matrix(p.angles), {0.0f, -50.0f, 0.0f});
            } else if (k == 2) {
                p.life = 15;
                p.angles = glm::vec3(0.0f);
            } else if (k == 5) {
                p.life = 10;
                // With x and y cleared, just the z angle given by the caller steers the velocity.
                // The speed is 2 or 3, since one random bit is or-ed with 2.
                p.angles.x = p.angles.y = 0.0f;
                const auto s = static_cast<float>((r() & 1) | 2);
                p.velocity = turn(rotation_matrix(p.angles), {-s, 0.0f, 0.0f});
            } else if (k == 6) {
                // Unless the draw is a multiple of 50, the particle gets life 0. It still holds
                // its slot with live set until the next move_particles, which takes the life to -1
                // and frees it. The two draws for gravity and scale are taken just by the
                // survivors, so the number of draws depends on the outcome.
                if (r() % 50 != 0) {
                    p.life = 0;
                } else {
                    p.life = 50;
                    p.gravity = static_cast<float>(r() % 20) / 5.0f + 1.0f;
                    p.scale = static_cast<float>(r() % 5) / 10.0f + 1.0f;
                }
            } else if (k == 7) {
                p.fade = 1.0f;
                p.position.y += static_cast<float>(r() % 60 - 30);
                p.position.z += static_cast<float>(r() % 60 - 30);
                p.angles.x += static_cast<float>(r() % 60 - 30);
                p.life = 30;
                p.gravity = 1.3f;
                p.scale = static_cast<float>(r() % 5) / 10.0f + 1.0f;
            } else if (k == 10) {
                p.velocity.x = static_cast<float>((r() & 7) - 4);
                p.velocity.y = 0.0f;
                p.velocity.z = static_cast<float>((r() & 7) - 4);
                p.life = 20;
                p.scale = static_cast<float>(r() % 5) / 10.0f + 1.0f;
            }
            return;
        case 1987:
            if (k == 0) {
                p.scale = sa * static_cast<float>((r() & 7) + 6) * 0.1f;
                p.rotation = static_cast<float>(r() % 360);
                // For this type gravity is the spin: step_type adds it to the rotation on each
                // tick.
                p.gravity = 20.0f;
            }
            return;
        case 1998:
            if (k == 0) {
                p.scale = 0.15f;
                p.colour += 0.5f;
            } else if (k == 1) {
                p.life = 10;
                p.scale = 0.0f;
                p.colour += 0.5f;
            }
            return;
        case 2002:
        case 2004:
        case 2005:
            // Kinds 2 and 3 share the life, velocity and rotation but keep the scale argument
            // unchanged. Or-ing with 32 gives 32 to 47, so the y velocity starts between -3.2 and
            // -4.7.
            if (k <= 3 || k == 5 || k == 7) {
                p.life = 24;
                p.velocity = {0.0f, -static_cast<float>((r() & 15) | 32) * 0.1f, 0.0f};
                if (k == 0) {
                    p.scale = static_cast<float>((r() & 63) | 128) * 0.01f;
                } else if (k == 1) {
                    p.scale = static_cast<float>((r() & 3) + 10) * 0.01f;
                } else if (k == 5) {
                    p.scale = sa * static_cast<float>((r() & 63) | 128) * 0.01f;
                } else if (k == 7) {
                    // Kind 7 replaces the y velocity set above with a second draw, from -1.5 to
                    // 1.6, so it can go either way. Both draws are needed to keep the sequence.
                    p.velocity.y = static_cast<float>(16 - (r() & 31)) * 0.1f;
                    p.scale = sa + static_cast<float>((r() & 63) | 128) * 0.008f;
                }
                p.rotation = static_cast<float>(r() % 360);
            } else if (k == 12) {
                p.life = 24;
                p.velocity = {0.0f, -static_cast<float>((r() & 15) | 32) * 0.1f, 0.0f};
                // This rotation is overwritten two lines below by a fresh draw. The first draw
                // still counts, because the scale draw between them would otherwise get a
                // different number.
                p.rotation = static_cast<float>(r() % 360);
                p.scale = sa * static_cast<float>((r() & 15) + 150) * 0.012f;
                p.rotation = static_cast<float>(r() % 360);
            } else if (k == 13) {
                // The result is thrown away on purpose of order alone: the call moves the
                // generator on by one before the velocity is drawn.
                r();
                p.life = 20;
                p.velocity = {0.0f, 0.0f, static_cast<float>((r() & 127) | 128) * 0.15f};
                p.rotation = static_cast<float>(r() % 360);
                p.scale = static_cast<float>((r() & 15) + 150) * 0.012f;
            }
            return;
        case 2003:
            if (k == 0 || k == 1) {
                p.life = k == 0 ? 12 : 3;
                p.velocity = {0.0f, -static_cast<float>((r() & 7) | 32) * 0.3f, 0.0f};
                if (k == 0)
                    p.scale = 0.8f;
                p.rotation = static_cast<float>(r() % 360);
            }
            return;
        case 2007:
            if (k == 0) {
                p.life = 20;
                p.velocity = {0.0f, 0.0f, static_cast<float>((r() & 127) | 128) * 0.15f};
                p.scale = sa * static_cast<float>((r() & 63) | 64) * 0.01f;
            } else if (k == 7) {
                p.life = 33;
                p.scale = sa - static_cast<float>(r() % 20) / 100.0f;
                p.rotation = static_cast<float>(r() % 360 - 180);
                // The starting x is kept because the step compares it with the current x to pick
                // the direction of spin. The next line moves x by half the scale or not at all,
                // depending on one random bit.
                p.origin.x = p.position.x;
                p.position.x += p.scale * static_cast<float>(r() & 1) * 0.5f;
                // Here gravity is the climb per tick, in proportion to the size. The step also
                // shrinks the scale by gravity / 95: at scale 1 and gravity 1.9 that is 0.02 a
                // tick, about 0.66 over the 33 ticks.
                p.gravity = p.scale * (static_cast<float>(r() % 100) / 100.0f + 1.8f);
                // The branch that sets a sideways speed takes one more draw than the one that sets
                // zero, so the two must not be folded into a single expression that draws
                // regardless.
                if (r() % 10 > 2)
                    p.velocity.y = (static_cast<float>(r() % 20) / 10.0f - 1.0f) * p.scale;
                else
                    p.velocity.y = 0.0f;
                p.velocity.x = p.velocity.z = 0.0f;
                // This gives y the same shift that x just received, so the particle moves along
                // the diagonal or stays in place.
                p.position.y += p.position.x - p.origin.x;
            }
            return;
        case 2013: {
            // The caller's angles are saved because angles.x is replaced by a random one before
            // the velocity is worked out. Turning by p.angles instead would send the particle in
            // an unrelated direction.
            const glm::vec3 given = p.angles;
            p.life = 12;
            p.scale = static_cast<float>((r() & 3) | 8) * 0.05f;
            p.angles.x = static_cast<float>(r() % 360);
            const auto y = -static_cast<float>((r() & 15) + 8);
            const auto z = static_cast<float>(r() % 6 - 3);
            p.velocity = turn(rotation_matrix(given), {0.0f, y, z});
            return;
        }
        case 2022:
            if (k == 0 || k == 1)
                p.life = 20;
            return;
        case 2037:
            if (k == 0 || k == 1) {
                p.life = 18;
                p.angles.x = 45.0f;
            } else if (k == 3) {
                p.angles.x = 45.0f;
                p.velocity.x = static_cast<float>((r() & 7) - 4);
                p.velocity.y = static_cast<float>(r() & 3);
                p.velocity.z = static_cast<float>(r() & 3);
                p.life = 30;
                p.scale = static_cast<float>(r() % 10) / 20.0f + 0.5f;
            } else if (k == 5) {
                p.angles.x = 45.0f;
                p.life = r() % 10 + 10;
                p.scale = sa + static_cast<float>(r() % 10) * 0.02f;
                p.position.x += static_cast<float>(r() % 10 - 5);
                p.position.y += static_cast<float>(r() % 10 - 5);
                p.gravity = static_cast<float>(r() % 10) * -0.3f;
            }
            return;
        case 2041:
            if (k == 0) {
                p.life = 20;
            } else if (k == 1) {
                p.life = 15;
                p.gravity = 0.0f;
                p.rotation = static_cast<float>(r() % 360);
            }
            return;
        case 2056:
            // These kinds circle around origin, and velocity.x is a phase rather than a speed.
            // move_particles does add it to the position, but step_flare_2056 then recomputes x
            // and y from origin, so that move leaves no trace there. The angles are cleared so the
            // added move stays along x.
            if (k == 0 || k == 3 || k == 4 || k == 6 || k == 10 || k == 5) {
                if (k == 5) {
                    p.life = 40;
                    // The product is taken in another order than in the else branch. Float
                    // rounding can make the two forms differ in the last bit, so merging them
                    // could change results.
                    p.gravity = static_cast<float>(r() % 100) / 100.0f * 5.0f + 1.0f;
                } else {
                    p.life = k == 4 ? 40 : 60;
                    const float g = k == 4 ? 5.0f : 4.0f;
                    p.gravity = g * static_cast<float>(r() % 100) / 100.0f + 1.0f;
                }
                p.velocity.x = static_cast<float>(r() % 300 - 150);
                p.scale = sa + static_cast<float>(r() % 6) * 0.01f;
                p.rotation = static_cast<float>(r() % 360);
                p.angles = glm::vec3(0.0f);
                p.origin = p.position;
                // Kind 10 does not circle. Its origin is moved once to the point of the 40-unit
                // circle that its phase and starting life select, and the step then lifts it
                // straight up from there.
                if (k == 10) {
                    const float a = (p.velocity.x + static_cast<float>(p.life)) * 0.1f;
                    p.origin.x += std::sin(a) * 40.0f;
                    p.origin.y -= std::cos(a) * 40.0f;
                }
            }
            return;
        case 2084:
            if (k == 0) {
                p.life = r() % 10 + 30;
                p.colour = glm::vec3(1.0f);
                p.velocity = {0.0f, 0.0f, static_cast<float>(r() % 100) / 50.0f};
            }
            return;
        case 2211:
            if (k == 0 || k == 1) {
                p.life = 30;
                p.scale = static_cast<float>((r() & 63) | 64) * 0.01f;
                p.rotation = static_cast<float>(r() % 360);
                p.gravity = static_cast<float>((r() & 31) + 60) * 0.1f;
                if (k == 1) {
                    // The step raises kind 1 by 5 on each of its 30 ticks, 150 in all, so starting
                    // 45 lower lets it come up through the given position after nine ticks.
                    p.position.z -= 45.0f;
                    p.drawn = 2230;
                }
            }
            return;
        case 2238:
            p.life = 8;
            p.velocity = glm::vec3(0.0f);
            p.scale = sa * static_cast<float>((r() & 63) | 128) * 0.01f;
            p.rotation = static_cast<float>(r() % 360);
            return;
        case 2296:
            p.life = 7;
            return;
        default:
            return;
    }
}

// Both ranges include their ends: 13, 33, 56 and 60 pass, while 12, 34, 55 and 61 do not.
bool in_switch_range(std::uint64_t v) {
    return (v >= 13 && v <= 33) || (v >= 56 && v <= 60);
}

// Clearing live frees the slot for the next create_particle. The life is set below zero as well,
// so the two fields agree that the particle is over.
void end_now(Particle& p) {
    p.life = -1;
    p.live = 0;
}

// The angle is in radians and includes the life, which drops by one a tick, so the particle moves
// 0.1 radian a tick and needs about 63 ticks for a full circle. The phase in velocity.x keeps
// flares created together from moving in step.
void step_flare_2056(Particle& p, Tick& t, std::int32_t L) {
    const std::uint32_t k = p.kind;
    const float a = (p.velocity.x + static_cast<float>(L)) * 0.1f;
    if (k == 0 || k == 3 || k == 4 || k == 5 || k == 6) {
        p.position.x = p.origin.x + 40.0f * std::sin(a);
        p.position.y = p.origin.y - 40.0f * std::cos(a);
        if (k == 5) {
            p.position.z -= p.gravity;
            p.scale -= 0.002f;
            // Kind 5 sinks instead of climbing, and the centre of its circle slides along x, which
            // stretches the path into a moving spiral.
            p.origin.x += 2.5f;
        } else {
            p.position.z += p.gravity;
            p.scale -= k == 4 ? 0.004f : 0.002f;
        }
    } else if (k == 10) {
        p.position.x = p.origin.x;
        p.position.y = p.origin.y;
        p.position.z += p.gravity;
        p.scale -= 0.002f;
    }
    // The fade covers the last part of the life, and starts ten ticks earlier for kind 4. Dividing
    // by 1.1 a tick brings the colour to about half after seven ticks.
    if (p.life <= (k == 4 ? 30 : 20))
        p.colour /= 1.1f;
    if (p.has_owner != 0 && t.owner_lookup) {
        const auto v = t.owner_lookup(p.owner);
        // A kind 0 flare whose owner's value falls in the ranges becomes kind 1, which has no
        // motion branch above. Its velocity must be zeroed here: with no recomputation from
        // origin, the phase in velocity.x would act as a real speed of up to 150 a tick. The life
        // is cut to 20 at most, so the fade starts on the next tick.
        if (p.kind == 0 && v && in_switch_range(*v)) {
            p.kind = 1;
            p.life = std::min(p.life, 20);
            p.velocity = glm::vec3(0.0f);
            p.origin = p.position;
        }
    }
}

// L0 is the life before this tick's decrement, and L refers to p.life, which is already one lower;
// writing to L changes the particle. The step also runs on the tick where move_particles has just
// cleared live, so a life of N gives N steps, the last with L at 0.
void step_type(Particle& p, Tick& t, std::int32_t L0) {
    Rand& r = t.r;
    const std::uint32_t k = p.kind;
    std::int32_t& L = p.life;
    const auto Lf = [&] { return static_cast<float>(L); };
    switch (p.type) {
        case 2002:
        case 2004:
        case 2005: {
            // Gravity builds up by 0.004 a tick, and it drives both the climb and, for kinds 1 to
            // 4, the growth, so both speed up with age.
            p.gravity += 0.004f;
            bool named = true;
            if (k == 0 || k == 7) {
                p.scale -= 0.04f;
            } else if (k == 5) {
                p.scale -= 0.04f;
                p.rotation += 5.0f;
            } else if (k == 12 || k == 13) {
                p.rotation += static_cast<float>(r() % 10 + 10);
                p.scale -= 0.04f;
                grey(p.colour, Lf() / 24.0f);
            } else if (k >= 1 && k <= 4) {
                p.scale += p.gravity;
                p.velocity *= 0.98f;
            } else {
                named = false;
            }
            if (named) {
                // With a life of 24 this shows frames 0 to 3 for six ticks each: L0 of 24 gives 0,
                // 18 gives 1, and 1 gives 23 / 6 = 3. A longer life would make the first frames
                // negative.
                p.frame = (24 - L0) / 6;
                p.position.z += p.gravity * 10.0f;
            }
            return;
        }
        case 2003:
            if (k == 0) {
                p.gravity += 0.02f;
                p.velocity *= 1.05f;
                p.scale += p.gravity;
                p.position.z += p.gravity * 20.0f;
                grey(p.colour, Lf() * 0.2f);
            } else if (k == 1) {
                p.velocity *= 1.05f;
                p.position.z += p.gravity * 20.0f;
                grey(p.colour, Lf() * 0.2f);
            }
            return;
        case 2007:
            if (k == 7) {
                // The start either shifted x or left it equal to origin.x, so this comparison
                // turns that one random bit into the direction of spin.
                p.rotation += p.origin.x < p.position.x ? 2.0f : -2.0f;
                p.position.z += p.gravity;
                p.scale += p.gravity / -95.0f;
                if (p.scale <= 0.0f)
                    p.live = 0;
                p.colour /= 1.007f;
            }
            return;
        case 2238:
            p.scale -= 0.04f;
            p.rotation += 5.0f;
            // The divisor is shared with the 24-tick types, but this one lives for 8, so it starts
            // at (24 - 8) / 6 = 2 and ends on frame 3.
            p.frame = (24 - L0) / 6;
            p.gravity = 0.0f;
            return;
        case 1957:
            if (k == 0) {
                // The random part is at most 0.4 either way and the wind at most 1.7, so after
                // halving, the drift stays within 1.05 a tick on each axis.
                p.position.x += (static_cast<float>(r() % 2001 - 1000) * 0.0004f + t.wind.x) * 0.5f;
                p.position.y += (static_cast<float>(r() % 2001 - 1000) * 0.0004f + t.wind.y) * 0.5f;
                p.position.z += 2.5f;
                p.scale -= 0.05f;
                // The brightness is the scale itself, so size and light run out together. From
                // 0.5, losing 0.05 a tick, the particle reaches the 0.1 limit in about eight
                // ticks, before its shortest life of 10 is over.
                grey(p.colour, p.scale);
                if (p.scale <= 0.1f)
                    end_now(p);
            } else if (k == 1) {
                p.colour *= 0.9f;
                p.scale *= 0.95f;
            } else if (k == 6) {
                p.position.x += static_cast<float>(r() % 2001 - 1000) * 0.0002f;
                p.position.y += static_cast<float>(r() % 2001 - 1000) * 0.0002f;
                p.position.z += 2.5f;
                p.scale *= 0.95f;
                p.colour *= 0.95f;
                if (p.scale <= 0.1f)
                    end_now(p);
            } else if (k == 7) {
                p.position.z += std::sin(t.time + Lf()) * 5.0f + 10.0f;
                p.rotation += 30.0f;
                if (L <= 9)
                    p.colour /= 1.2f;
                if (p.scale <= 0.1f)
                    end_now(p);
            } else if (k == 9) {
                p.scale -= 0.011f;
                if (p.scale <= 0.0f) {
                    // Setting the life to 0 does not clear live. The particle keeps its slot until
                    // the next tick takes the life to -1.
                    L = 0;
                    p.colour /= 1.05f;
                } else if (L > 74) {
                    // The colour rises just while the life is above 74. A particle started with 80
                    // brightens for five ticks, at lives 79 to 75, and dims from then on; one
                    // started with 74 or less dims from the first tick.
                    p.colour *= 1.05f;
                } else {
                    p.colour /= 1.05f;
                }
            }
            return;
        case 1958:
            if (k == 2) {
                p.scale *= 0.92f;
            } else if (k == 3) {
                p.scale *= 1.3f;
                p.colour *= 0.9f;
            } else if (k == 0 || k == 1 || k >= 5) {
                // Kind 4 has no branch here, so it keeps its size and colour and just follows its
                // velocity.
                p.position.y -= 1.0f;
                p.position.z -= p.gravity;
                p.gravity += 1.0f;
                p.scale *= 0.95f;
            }
            return;
        case 1982:
            if (k == 0 || k == 1 || k == 2 || k == 7) {
                // Dividing by 16 leaves the grey above 1 while more than 16 ticks remain: a life
                // of 32 gives 2.0, 16 gives 1.0 and 8 gives 0.5.
                grey(p.colour, Lf() / 16.0f);
                float z = p.position.z + p.gravity;
                p.gravity -= k == 7 ? 0.6f : 2.0f;
                if (t.terrain) {
                    const float ground = t.terrain->height(p.position.x, p.position.y);
                    // A hit on the ground reverses the vertical speed and keeps 60 percent of it,
                    // so a fall of -10 becomes a rise of 6. It also costs five ticks of life
                    // instead of one. Since live is not looked at again here, a life pushed below
                    // 1 ends on the following tick.
                    if (z < ground) {
                        p.gravity *= -0.6f;
                        L = L0 - 5;
                        z = ground;
                    }
                }
                // This adds the velocity as it stands, on top of the move that move_particles
                // already made with the velocity turned by the angles.
                p.position.x += p.velocity.x;
                p.position.y += p.velocity.y;
                p.position.z = z + p.velocity.z;
            }
            return;
        case 1983:
            if (k == 0 || k == 1) {
                p.scale -= k == 0 ? 0.5f : 2.0f;
                if (p.scale < 0.2f)
                    p.live = 0;
            } else if (k == 2) {
                p.countdown -= 1;
                // When the countdown runs out the life is cut to 5. The grey below is the life
                // over 5, so the fade starts at full brightness at that moment and continues with
                // 0.8, 0.6 and so on.
                if (L > 5 && p.countdown < 1)
                    L = 5;
                grey(p.colour, Lf() / 5.0f);
                p.scale += 0.05f;
            } else if (k == 5) {
                p.scale *= 0.9f;
                p.colour /= 1.03f;
            } else if (k == 6) {
                p.position.y -= 1.0f;
                p.position.z -= p.gravity;
                p.gravity += 0.1f;
                p.colour.g = static_cast<float>(r() % 10) / 100.0f + 0.7f;
            } else if (k == 7) {
                p.scale -= 0.02f;
                p.fade -= 0.001f;
                if (p.fade <= 0.0f)
                    p.live = 0;
                p.position.z -= p.gravity;
                p.colour = {0.0f, static_cast<float>(r() % 50) / 100.0f + 0.2f, 0.0f};
            } else if (k == 10) {
                p.colour /= 1.08f;
                p.scale -= 0.03f;
            }
            return;
        case 1987:
            if (k == 0)
                p.rotation += p.gravity;
            return;
        case 1998:
            p.rotation = t.milli;
            // The light weakens with the remaining life: at 9 it adds 0.45, 0.9 and 0.72, and on
            // the last tick, at 0, it adds black.
            if (t.terrain)
                t.terrain->add_light({0.05f * Lf(), 0.1f * Lf(), 0.08f * Lf()}, 3, p.position.x,
                                     p.position.y);
            return;
        case 2013:
            // From a life of 12 this gives frames 0 to 4: 12 and 11 give 0, 10 gives 1, and 1
            // gives 12 / 3 = 4.
            p.frame = (13 - L0) / 3;
            p.velocity *= 0.95f;
            p.position += p.velocity;
            return;
        case 2022:
            // A life of 20 runs through frames 0 to 10, since (21 - 20) / 2 is 0 and (21 - 1) / 2
            // is 10. The start here and the flash in burst both use 20 for that reason of range.
            if (k == 0 || k == 1)
                p.frame = (21 - L0) / 2;
            return;
        case 2037:
            if (k == 0 || k == 1) {
                // The life is read as an angle of 10 degrees a tick. From 18 the first step sees
                // 17, so the scale starts near 0.17, peaks at 1 when 9 ticks remain and returns to
                // 0.
                p.scale = std::sin(Lf() * 10.0f * DEG);
                if (k == 1) {
                    p.scale *= 0.75f;
                    p.rotation -= 12.0f;
                }
            } else if (k == 3) {
                p.colour /= 1.05f;
                p.scale -= 0.04f;
            } else if (k == 5) {
                p.rotation += 10.0f;
                p.position.z += p.gravity;
                p.colour /= 1.02f;
                p.scale -= 0.01f;
            }
            return;
        case 2041:
            if (k == 0) {
                p.scale = std::sin(Lf() * 10.0f * DEG) * 3.0f + 2.0f;
                grey(p.colour, Lf() / 5.0f);
            } else if (k == 1) {
                p.scale = std::sin(p.gravity * DEG) * 3.0f + 1.5f;
                // For kind 1 gravity is an angle in degrees that opens faster and faster: from 0
                // it goes 6, 18, 36, 60 and 90, where it stays. The scale uses the value from
                // before the increase, so it grows from 1.5 to 4.5 and holds there.
                p.gravity = std::min(p.gravity + static_cast<float>(16 - L0) * 6.0f, 90.0f);
                if (L <= 5)
                    p.colour *= 0.5f;
            }
            return;
        case 2084:
            if (k == 0) {
                p.scale = 0.2f;
                // The velocity is raised after move_particles has used it, so the gain counts from
                // the next tick. From a standing start the cap of 8 is reached after 20 ticks.
                p.velocity.z = std::min(p.velocity.z + 0.4f, 8.0f);
                if (L <= 4)
                    p.colour /= 1.2f;
            }
            return;
        case 2211:
            if (k == 0 || k == 1) {
                grey(p.colour, Lf() / 20.0f);
                p.scale += k == 0 ? 0.05f : 0.19f;
                if (k == 1)
                    p.position.z += 5.0f;
            }
            return;
        case 2296:
            p.colour /= 1.8f;
            p.scale += 0.3f;
            return;
        case 2056:
            step_flare_2056(p, t, L);
            return;
        default:
            // The result of step_water is ignored: a type that nobody claims just gets the common
            // move and the life countdown.
            if (!steps::step_smoke(p, t, L0))
                steps::step_water(p, t, L0);
            return;
    }
}

}  // namespace

void jitter_position(Particle& particle, Rand& r) {
    particle.position.x += static_cast<float>(r() % 20 - 10);
    particle.position.y += static_cast<float>(r() % 20 - 10);
    particle.position.z += static_cast<float>(r() % 40 - 20);
}

std::pair<bool, std::size_t> Effects::create_particle(std::uint32_t& rng, std::uint32_t type,
                                                      glm::vec3 position, glm::vec3 angles,
                                                      glm::vec3 colour, std::uint32_t kind,
                                                      float clock, float scale) {
    // The call is recorded before the search for a slot, so a request that is refused because the
    // pool is full is recorded too.
    recording.add(recording::Particle{type, position, angles, colour, kind, clock, scale});
    std::size_t slot = 0;
    while (slot < particles.size() && particles[slot].live != 0)
        ++slot;
    // A full pool returns false together with PARTICLES as the slot number, so check the flag
    // before indexing. No sound is queued and no draw is taken in this case.
    if (slot == particles.size())
        return {false, PARTICLES};
    if (type == 2022 || type == 2023)
        sound_queue.push_back(64);
    Particle& p = particles[slot];
    // The reset must come first, because the slot still holds the fields of its former particle,
    // and the rows set just some of them.
    p = Particle{};
    p.type = p.drawn = type;
    p.kind = kind;
    p.scale = scale;
    p.position = p.origin = position;
    p.angles = angles;
    p.colour = colour;
    p.life = 2;
    p.live = 1;
    p.moving = 1;
    Rand r(rng);
    const steps::Start start{scale, clock, map, sound_queue};
    // The order matters through short-circuiting: init_water is tried when init_smoke has not
    // claimed the type, and init_kind when neither has. One claim ends the search, so a type never
    // gets two starts.
    if (!steps::init_smoke(p, r, start) && !steps::init_water(p, r, start))
        init_kind(p, r, scale);
    return {true, slot};
}

void Effects::create_fire(std::uint32_t& rng, Ground* light, std::uint32_t what, glm::vec3 position,
                          glm::vec3 angles, glm::vec3 colour, glm::vec3 offset, float clock) {
    recording.add(recording::Fire{what, position, angles, colour, offset, clock, light != nullptr});
    Rand r(rng);
    // The offset is given in the emitter's own frame, so it is turned by the angles before it is
    // added to the position. The scatter that follows is between -8 and 7 on each axis.
    glm::vec3 p = position + turn(rotation_matrix(angles), offset);
    p.x += static_cast<float>((r() & 15) - 8);
    p.y += static_cast<float>((r() & 15) - 8);
    p.z += static_cast<float>((r() & 15) - 8);
    const std::uint32_t kind = what & 0xFF;
    if (kind == 1 || kind == 2) {
        // Smoke appears on half of the outcomes of this draw. The three scatter draws above are
        // taken in either case, and also for kinds that create nothing.
        if (r() % 2 == 0)
            create_particle(rng, 2027, p, angles, colour, kind == 1 ? 0 : 2, clock, 1.0f);
    } else if (kind == 0) {
        // One strength sets the whole colour, with green at 60 percent and blue at 40 percent of
        // red. The light is added even when no flame is created, so the glow flickers on without
        // gaps.
        const float w = static_cast<float>(r() % 6 + 6) * 0.1f;
        const glm::vec3 lit{w, 0.6f * w, 0.4f * w};
        if (r() % 2 == 0) {
            const auto sub = static_cast<std::uint32_t>(r() & 3);
            create_particle(rng, 2002, p, angles, lit, sub, clock, 1.0f);
        }
        if (light)
            light->add_light(lit, 4, p.x, p.y);
    }
}

void Effects::burst(std::uint32_t& rng, glm::vec3 position, float clock) {
    recording.add(recording::Burst{position, clock});
    Rand r(rng);
    const glm::vec3 c = position + glm::vec3(0.0f, 0.0f, 80.0f);
    // Declared outside the loop because the flash below takes over the angles of the last spark.
    glm::vec3 angles{0.0f};
    for (int i = 0; i < 20; ++i) {
        const auto x = static_cast<float>(r() % 60 + 150);
        const auto z = static_cast<float>(r() % 30);
        angles = {x, 0.0f, z};
        create_particle(rng, 1982, c, angles, glm::vec3(1.0f), 2, clock, 1.0f);
    }
    // The flash is written straight into the first free slot, so its values must match what the
    // 2022 step expects, above all the life of 20 for its frames. With no free slot there is
    // neither flash nor sound.
    for (Particle& p : particles) {
        if (p.live != 0)
            continue;
        sound_queue.push_back(64);
        p = Particle{};
        p.type = p.drawn = 2022;
        p.kind = 0;
        p.scale = 1.0f;
        p.position = p.origin = c;
        p.angles = angles;
        p.colour = glm::vec3(0.7f);
        p.life = 20;
        p.live = 1;
        p.moving = 1;
        return;
    }
}

void Effects::move_particles(std::uint32_t& rng, Ground* terrain, const OwnerLookup& owner_lookup,
                             ObjectList* objects, game_clock::Time time) {
    Rand r(rng);
    Tick t{r, terrain, owner_lookup, objects, wind, time, 0.0f};
    // Without the bitmap the height stays 0, and smoke that follows the terrain is centred at
    // ground level.
    if (const Bitmap* b = bitmap(2028))
        t.smoke_2028 = b->size.y;
    if (const Bitmap* b = bitmap(2031))
        t.smoke_2031 = b->size.y;

    // The wind wanders in two stages: a random change moves the rate, and the rate moves the wind.
    // Each stage is clamped, to 0.6 and 1.7, so the direction shifts gradually. These two draws
    // are taken on each call, even with no live particle.
    wind_rate.x =
        std::clamp(wind_rate.x + static_cast<float>(r() % 2001 - 1000) * 0.0006f, -0.6f, 0.6f);
    wind_rate.y =
        std::clamp(wind_rate.y + static_cast<float>(r() % 2001 - 1000) * 0.0006f, -0.6f, 0.6f);
    wind.x = std::clamp(wind.x + wind_rate.x, -1.7f, 1.7f);
    wind.y = std::clamp(wind.y + wind_rate.y, -1.7f, 1.7f);
    // The Tick was built with the wind from before the update, so it has to be refreshed here or
    // the particles would lag one tick behind.
    t.wind = wind;

    t.spin = time.ms * 0.02f;
    t.milli = static_cast<float>(trunc_i32(time.ms) % 1000) * 0.001f;
    t.sin_time = std::sin(time.ms);
    t.map = map;

    for (Particle& p : particles) {
        // Just the value 1 is moved, while create_particle treats any nonzero live as taken. A
        // slot with another value therefore keeps its place without ageing.
        if (p.live != 1)
            continue;
        const std::int32_t L0 = p.life;
        // The life goes down first, then live is settled, then the common move is made, and the
        // type's step comes last. Steps depend on this order: they may refill the life, or
        // overwrite the position that the move produced.
        p.life = L0 - 1;
        if (p.life < 1)
            p.live = 0;
        if (p.moving == 1)
            p.position += turn(rotation_matrix(p.angles), p.velocity);
        step_type(p, t, L0);
    }
}

}  // namespace vorn_3d::effects
