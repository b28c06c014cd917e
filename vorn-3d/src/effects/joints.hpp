#pragma once
// Joint records: chained ribbons (lightning, lasers, spirits, flares) with a head point and a
// trail of cross sections, kept in the effects' pool of 500. This file holds the record, its
// owner and carried follow-up, the queries a scene answers for the joint motion, and the
// geometry shared by creation and motion (sections, the homing turn, the laid trails).

#include "base/math.hpp"
#include "effects/ground.hpp"
#include "terrain/walk.hpp"

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vorn_3d::effects::joints {

inline constexpr std::uint16_t OWNER_ACTOR = 0;
inline constexpr std::uint16_t OWNER_MADE = 1;
inline constexpr std::uint16_t OWNER_NONE = 2;

// What a joint belongs to: an actor by key (tag 0), a model effect by slot (tag 1), nothing (2).
struct Owner {
    std::uint16_t tag = OWNER_NONE;
    std::uint16_t key = 0;
    std::uint64_t slot = 0;

    static Owner none() { return {}; }
    static Owner actor(std::uint16_t key) { return {OWNER_ACTOR, key, 0}; }
    static Owner made(std::uint64_t slot) { return {OWNER_MADE, 0, slot}; }

    friend bool operator==(const Owner&, const Owner&) = default;
};

// One trail section: corners 0 and 1 across the local x axis, 2 and 3 across the local z axis.
struct TrailPoint {
    std::array<glm::vec3, 4> corners{};
};

inline constexpr std::size_t TRAIL = 50;

// A joint's 50 trail sections, 0 the newest, kept as a ring: a push turns the ring by one
// instead of moving every section along (a joint pushes one or more sections every tick).
class Trail {
public:
    TrailPoint& operator[](std::size_t i) { return points_[slot(i)]; }
    const TrailPoint& operator[](std::size_t i) const { return points_[slot(i)]; }
    // Section i becomes section i + 1 for every i, the last becoming section 0, which the
    // caller writes next.
    void turn() { head_ = head_ == 0 ? TRAIL - 1 : head_ - 1; }
    // Calls `f` on sections 0 .. count − 1 (at most 50) in order, as the two runs the ring
    // keeps them in.
    template <class F>
    void each(std::size_t count, F&& f) {
        const std::size_t first = std::min(count, TRAIL - head_);
        for (std::size_t i = 0; i < first; ++i)
            f(points_[head_ + i]);
        for (std::size_t i = 0; first + i < count; ++i)
            f(points_[i]);
    }

private:
    std::size_t slot(std::size_t i) const {
        const std::size_t s = head_ + i;
        return s < TRAIL ? s : s - TRAIL;
    }

    std::array<TrailPoint, TRAIL> points_{};
    std::size_t head_ = 0;  // where section 0 is kept
};

struct Joint {
    Owner owner;
    std::uint64_t trail_len = 0;
    Trail trail;                // 0 is the newest
    std::uint32_t bitmap = 0;   // selects the behaviour
    std::uint32_t texture = 0;  // the bitmap drawn
    std::uint32_t sub_kind = 0;
    float scale = 0.0f;  // ribbon width
    glm::vec3 position{0.0f};
    glm::vec3 origin{0.0f};
    glm::vec3 angles{0.0f};  // degrees
    glm::vec3 colour{1.0f};  // multiplied into every vertex
    glm::vec3 target{0.0f};
    std::int32_t trail_used = 0;  // sections 0..trail_used are valid
    std::int32_t life = 0;        // ticks left
    float speed = 0.0f;           // units per tick along local −y
    glm::vec3 jitter{0.0f};
    std::int32_t turn = 0;
    float orbit = 0.0f;
    float climb = 0.0f;
    std::int16_t phase = 0;  // orbit divisor of the orbiting flares; −1 the default speed
    bool alive = false;
    bool auto_trail = false;  // the tick's common step pushes one section
    bool scroll = false;      // the texture scrolls along the ribbon with the clock
    std::uint8_t mode = 0;    // draw mode
    std::uint8_t strips = 0;  // bit 0: strip through corners 2, 3; bit 1: through 0, 1
    std::uint8_t delay = 0;
    std::uint8_t variant = 0;  // 1 turns an orbiting flare the other way
};

// The `level` value of a `Carried` entry that ends the scene's pass over the list.
inline constexpr std::uint8_t CARRIED_STOP = 2;

// A joint's request to the scene about a model effect it carries.
struct Carried {
    std::uint64_t slot = 0;
    glm::vec3 position{0.0f};
    bool keep = true;   // false: the model effect ends
    bool mark = false;  // a model effect with life 6 or more gets alpha 1
    // Bit 0: its first two angles become 0. The value 2 ends the scene's pass over the list
    // at this entry: neither it nor any later entry is applied.
    std::uint8_t level = 0;

    friend bool operator==(const Carried&, const Carried&) = default;
};

// The fields of a live model effect that joints read.
struct MadeView {
    std::optional<std::uint16_t> actor;  // the actor the model effect belongs to
    glm::vec3 position{0.0f};
    glm::vec3 point_a{0.0f};
    glm::vec3 angles2{0.0f};
    glm::vec3 point_b{0.0f};
    glm::vec3 point_c{0.0f};
    std::int32_t sub_kind = 0;
    std::uint16_t kind = 0;
    std::uint8_t piercing = 0;
};

// A model effect the scene creates for the joint motion (no parent, no actor, parameter 0).
struct MadeRequest {
    std::uint16_t kind = 0;
    glm::vec3 position{0.0f};
    glm::vec3 angles{0.0f};
    glm::vec3 light{0.0f};
    std::uint32_t sub_kind = 0;

    friend bool operator==(const MadeRequest&, const MadeRequest&) = default;
};

// What a scene hands to one joint tick: its random state, its answers about actors and model
// effects this tick, its terrain (absent: no light, the ground 200 below a joint), its clock in
// milliseconds and its tick number. The queries answer "nothing there" unless a scene
// overrides them.
class JointWorld {
public:
    JointWorld(std::uint32_t& rng, Ground* terrain, float clock, std::int32_t tick_count)
        : rng(rng), terrain(terrain), clock(clock), tick_count(tick_count) {}
    virtual ~JointWorld() = default;
    JointWorld(const JointWorld&) = delete;
    JointWorld& operator=(const JointWorld&) = delete;

    // Where an actor (tag 0) or a live model effect (tag 1) is now; never asked for tag 2.
    virtual std::optional<glm::vec3> owner_position(const Owner&) const { return std::nullopt; }
    // The second point the scene keeps for an actor this tick.
    virtual std::optional<glm::vec3> actor_point(std::uint16_t) const { return std::nullopt; }
    // The model effect in a slot, when the slot is in range and alive.
    virtual std::optional<MadeView> made_state(std::uint64_t) const { return std::nullopt; }
    // The action (animation) an actor is playing.
    virtual std::optional<std::uint64_t> actor_action(std::uint16_t) const { return std::nullopt; }
    // An actor's state bits; 0 when it is not in sight.
    virtual std::uint32_t actor_flags(std::uint16_t) const { return 0; }
    // Whether an actor other than `excluded` stands within `radius` of the point (x and y).
    virtual bool anyone_near(glm::vec3, std::optional<std::uint16_t>, float) const { return false; }

    std::uint32_t& rng;
    Ground* terrain = nullptr;
    float clock = 0.0f;
    std::int32_t tick_count = 0;
};

// The heading helpers the joints steer with: private copies of the walking module's, until
// that module lands; `joints::walk` is then replaced by an alias of it.
// The heading helpers of the walking code: the ground-plane direction between two points and
// a turn by at most a step the shorter way.
using vorn_3d::walk::create_angle;
using vorn_3d::walk::turn_angle;

// Turns `angles` toward `target` by at most `step` degrees on the heading (z) and the pitch
// (x), the shorter way round, and gives the straight distance from `position` to `target`.
float home(glm::vec3 position, glm::vec3& angles, glm::vec3 target, float step);

// Pushes a section at the joint's head across the given axes: the trail shifts by one, the
// oldest falling off once `trail_len` sections are held. Sections beyond the used ones hold
// nothing meaningful.
void push_point(Joint& joint, const math::Mat34& axes);

// Writes section 0 at the joint's head across the given axes, shifting nothing.
void set_head_section(Joint& joint, const math::Mat34& axes);

// The joint's set-up replaced by a straight line of sections from its position to `target`.
void lay_line(Joint& joint, glm::vec3 target, float scale);

// Rebuilds a falling bolt's trail from its origin down to its target; gives the target and
// the colour of the flash there.
std::pair<glm::vec3, glm::vec3> lay_bolt(Joint& joint, std::uint32_t& rng);

// The set-up of the growing spiral (bitmap 2085).
void arc_setup(Joint& joint, std::uint32_t& rng, float scale);

// A unit direction that drifts smoothly as `h` changes.
glm::vec3 wander(std::int32_t h, float fa, float fb, float fc);

// A joint's wander input for its slot at a tick: slot × 53731 plus the tick for odd slots,
// minus it for even ones.
std::int32_t wander_input(std::size_t slot, std::int32_t tick_count);

}  // namespace vorn_3d::effects::joints
