/*
 * Plans, paces and ends walks in a World, one leg of steps at a time. plan() checks a request and
 * settles its starting cell, start() cuts the plan into legs and stores it in world.walk, and
 * successive advance() calls turn those legs into packets. Once no legs are left, advance() hands
 * the walk back as a WalkOver, whose answer() settles the replies. halt() drops the legs not yet
 * sent. Throughout, world.pos is the end of the last leg sent, which may lie ahead of the cell
 * reached by now.
 */
#include <vorn_client/client/walk.hpp>

#include <vorn_client/client/session/within.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>

#include <algorithm>
#include <limits>

namespace vorn_client::client::walk {

namespace {

// Shares the session's log target, so one filter directive governs both.
spdlog::logger& logger() {
    return log::logger("vorn_client::client::session");
}

constexpr std::uint8_t blocking = 2;  // attributes from 2 up block a cell

// Never returns 0, on which fits() would divide by zero and cut() would loop without end.
std::uint64_t leg_size(std::uint64_t packet_steps) {
    return std::clamp<std::uint64_t>(packet_steps, 1, proto::msg::max_walk_steps);
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    // Dividing the limit tests for overflow before it happens; the check on `a` keeps that
    // division defined.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

// Whether every instant the walk may set lies within the clock's range: all its step times,
// plus the longest pause after each leg when pauses are drawn at all, counted from `now`.
// Each leg starts when the one before it is due, so the last due time is `now` plus this sum.
bool fits(std::span<const Dir> steps, std::uint64_t step_ms, const Pacing& pacing,
          runtime::Instant now) {
    std::uint64_t total = 0;
    for (Dir d : steps)
        total =
            saturating_sum(total, static_cast<std::uint64_t>(leg::step_time(d, step_ms).count()));
    if (pacing.pause_odds != 0) {
        const std::uint64_t size = leg_size(pacing.packet_steps);
        // Rounds up, since a short last leg may pause too: 11 steps in legs of 5 make (11 + 4) / 5
        // = 3 legs.
        const std::uint64_t legs = (steps.size() + size - 1) / size;
        const std::uint64_t longest = std::max(pacing.pause_ms.start, pacing.pause_ms.end);
        total = saturating_sum(total, saturating_product(legs, longest));
    }
    const auto room = std::chrono::duration_cast<leg::Ms>(leg::room_after(now));
    return total < static_cast<std::uint64_t>(room.count());
}

WalkError relocated() {
    return WalkError::Interrupted{InterruptCause::Relocated};
}

}  // namespace

Pacing Pacing::of(const config::ClientConfig& config) {
    return {config.step_ms, config.packet_steps, config.pause_odds, config.pause_ms};
}

// Walks the steps cell by cell from `start`, which is not itself tested. Blocked carries the index
// of the failing step and a cell: the one being left when leg::step gives no next cell, or the one
// being entered when its attribute blocks.
std::expected<void, WalkError> check_steps(const terrain::Grid* grid, Pos start,
                                           std::span<const Dir> steps) {
    if (steps.empty())
        return std::unexpected(WalkError::Empty{});
    if (!grid)
        return std::unexpected(WalkError::NoTerrain{start.map});
    leg::Cell at{start.x, start.y};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto next = leg::step(at, steps[i]);
        if (!next)
            return std::unexpected(WalkError::Blocked{i, at.x, at.y});
        at = *next;
        if (grid->at(at.x, at.y) >= blocking)
            return std::unexpected(WalkError::Blocked{i, at.x, at.y});
    }
    return {};
}

// Looks up the grid of the start's map, then runs the check above on it. Empty steps are refused
// first, so they never touch the terrain, and the lock is used for the lookup alone, not for the
// pass over the cells.
std::expected<void, WalkError> check_steps(runtime::Locked<terrain::Terrain>& terrain, Pos start,
                                           std::span<const Dir> steps) {
    if (steps.empty())
        return std::unexpected(WalkError::Empty{});
    const terrain::GridHandle grid =
        terrain.with([&](terrain::Terrain& t) { return t.get(start.map); });
    return check_steps(grid.get(), start, steps);
}

// Decides whether a request can become a walk without changing `world`, so a refusal leaves the
// current walk running. The result is meant for start() with the same `now`, because `carry` is
// measured at that instant.
std::expected<Plan, WalkError> plan(const World& world, const Pacing& pacing, const Checks& checks,
                                    const commands::Walk& request, runtime::Instant now) {
    if (!world.alive)
        return std::unexpected(WalkError::Dead{});
    if (checks.hold != 0)
        return std::unexpected(WalkError::Held{});
    if (checks.teleport_waiting)
        return std::unexpected(relocated());

    Plan out{world.pos, request.steps, {}, request.pace.value_or(pacing.step_ms)};
    if (request.start) {
        const leg::Cell declared{request.start->first, request.start->second};
        // A declared start is compared with the leg last sent, since world.pos already stands at
        // that leg's end.
        const leg::Leg* sent = world.walk && world.walk->leg ? &*world.walk->leg : nullptr;
        if (!sent) {
            if (declared != leg::Cell{world.pos.x, world.pos.y})
                return std::unexpected(relocated());
        } else if (auto step = sent->under_way(now); step && step->cell == declared) {
            // In mid-step towards the declared cell: walk that step again from where it began,
            // counting the time already spent on it.
            const auto [dx, dy] = step->dir.step();
            // Steps back from the declared cell in int, where leaving the map shows as a value
            // outside 0 to 255 and doesn't wrap. With declared (11,20) and a step of (1,0), the
            // walk restarts from (10,20).
            const int x = int(declared.x) - dx;
            const int y = int(declared.y) - dy;
            if (x < 0 || x > 255 || y < 0 || y > 255)
                return std::unexpected(relocated());
            // The repeated step goes in front of the requested ones, so even a request without
            // steps has one to walk here.
            out.steps.insert(out.steps.begin(), step->dir);
            out.start.x = static_cast<std::uint8_t>(x);
            out.start.y = static_cast<std::uint8_t>(y);
            out.carry = step->elapsed;
        } else if (sent->passes(declared.x, declared.y)) {
            out.start.x = declared.x;
            out.start.y = declared.y;
        } else {
            return std::unexpected(relocated());
        }
    }

    // No steps from a declared start equal to world.pos is a valid request to stay put: it skips
    // check_steps, which would answer Empty, and yields a walk with no legs that the first
    // advance() ends. Without a declared start, no steps is still an error.
    const bool standing_still = out.steps.empty() && request.start && out.start == world.pos;
    if (!standing_still) {
        auto checked = checks.terrain ? check_steps(*checks.terrain, out.start, out.steps)
                                      : check_steps(nullptr, out.start, out.steps);
        if (!checked)
            return std::unexpected(checked.error());
    }
    if (!fits(out.steps, out.step_ms, pacing, now))
        return std::unexpected(WalkError::TooSlow{});
    return out;
}

std::vector<std::vector<Dir>> cut(std::span<const Dir> steps, std::uint64_t packet_steps) {
    const std::size_t size = leg_size(packet_steps);
    std::vector<std::vector<Dir>> legs;
    for (std::size_t i = 0; i < steps.size(); i += size) {
        const auto rest = steps.subspan(i, std::min(size, steps.size() - i));
        legs.emplace_back(rest.begin(), rest.end());
    }
    return legs;
}

// Replaces any current walk with `plan`. The first leg is due at `now`, and nothing is sent until
// advance() is called.
void start(World& world, Plan plan, const Pacing& pacing, ReplyTo<Pos, WalkError> reply,
           runtime::Instant now) {
    if (world.walk) {
        // The old walk is moved out and the slot emptied before its caller is told, so by then
        // world.walk no longer holds it.
        Walking old = std::move(*world.walk);
        world.walk.reset();
        old.reply.send(std::unexpected(WalkError::Superseded{}));
        // Its halt waiters close unanswered as `old` goes.
    }
    // Moves the position back from the end of the old leg to the cell where the plan begins;
    // advance() sends its packet from there.
    world.pos.x = plan.start.x;
    world.pos.y = plan.start.y;
    auto legs = cut(plan.steps, pacing.packet_steps);
    world.walk.emplace(Walking{
        .legs = {std::make_move_iterator(legs.begin()), std::make_move_iterator(legs.end())},
        .waiters = {},
        .leg = std::nullopt,
        .next_due = now,
        .pause = {},
        .carry = plan.carry,
        .reply = std::move(reply),
        .step_ms = plan.step_ms,
        .held = false,
    });
}

// Consumes the finished walk. A walk cut short by halt() gets Held, a completed one its final
// position, and the callers waiting on halt() are answered in both cases.
void WalkOver::answer() && {
    if (walk.held)
        walk.reply.send(std::unexpected(WalkError::Held{}));
    else
        walk.reply.send(pos);
    for (auto& waiter : walk.waiters)
        waiter.send(std::monostate{});
}

// Takes the walk one stage further: nothing without a walk, WalkOver when the legs have run out,
// otherwise the next leg as LegSent. It doesn't compare `now` with next_due, so the caller has to
// wait for that instant, including after the last leg, or the walk is reported over too early.
Advance advance(World& world, const Pacing& pacing, Rng& rng, runtime::Instant now) {
    if (!world.walk)
        return std::monostate{};
    Walking& walk = *world.walk;
    if (walk.legs.empty()) {
        WalkOver over{std::move(walk), world.pos};
        world.walk.reset();
        return over;
    }

    std::vector<Dir> steps = std::move(walk.legs.front());
    walk.legs.pop_front();
    const Pos from = world.pos;
    std::vector<std::uint8_t> dirs;
    dirs.reserve(steps.size());
    for (Dir d : steps)
        dirs.push_back(d.value);
    LegSent sent{proto::msg::walk(from.x, from.y, dirs), from, from, steps.size()};

    leg::Cell at{from.x, from.y};
    for (Dir d : steps) {
        if (auto next = leg::step(at, d))
            at = *next;
    }
    // The position jumps to the leg's end as soon as the leg is made, so the next one starts where
    // this one stops.
    world.pos.x = at.x;
    world.pos.y = at.y;
    if (!steps.empty())
        world.dir = steps.back().value & 7;
    sent.to = world.pos;

    walk.pause = pick_pause(rng, pacing.pause_odds, pacing.pause_ms);
    if (walk.pause != runtime::Duration::zero()) {
        logger().debug("stopping {} ms after this leg",
                       std::chrono::duration_cast<leg::Ms>(walk.pause).count());
    }
    // Backdates the leg by the time already spent on its first step. With a carry of 150 ms, a leg
    // lasting 400 ms is due 250 ms from `now`, before any pause. The carry is then cleared so that
    // later legs run their full time.
    const runtime::Instant begun = leg::checked_sub(now, walk.carry).value_or(now);
    walk.carry = {};
    leg::Leg sent_leg{std::move(steps), begun, walk.step_ms, from.x, from.y};
    walk.next_due =
        leg::saturating_add(leg::saturating_add(begun, sent_leg.duration()), walk.pause);
    walk.leg = std::move(sent_leg);

    logger().trace("walk {} -> ({},{}), {} steps", debug::form(from), at.x, at.y, sent.steps);
    return sent;
}

// Odds of 0 never pause and odds of 1 always draw a length; otherwise a pause comes only when the
// draw from 0 to odds - 1 gives 0. The bounds are sorted first, so a reversed range works too.
runtime::Duration pick_pause(Rng& rng, std::uint32_t odds, config::MsRange pause_ms) {
    if (odds == 0)
        return {};
    if (odds != 1 && rng.uniform(0, odds - 1) != 0)
        return {};
    const auto lo = std::min(pause_ms.start, pause_ms.end);
    const auto hi = std::max(pause_ms.start, pause_ms.end);
    return leg::ms_duration(rng.uniform(lo, hi));
}

// Lets the leg already sent finish and drops the rest. Without a walk the reply goes out at once;
// otherwise it waits in `waiters` until WalkOver::answer().
void halt(World* world, runtime::OneShot<std::monostate>::Sender reply) {
    if (!world || !world->walk) {
        reply.send(std::monostate{});
        return;
    }
    Walking& walk = *world->walk;
    // Only a walk that loses legs counts as held; one already on its last leg still reports its
    // position.
    if (!walk.legs.empty())
        walk.held = true;
    walk.legs.clear();
    // Takes the pause back out of the due time, so the halt is answered when the leg ends. Zeroing
    // it keeps a second halt from subtracting it again.
    walk.next_due = leg::checked_sub(walk.next_due, walk.pause).value_or(walk.next_due);
    walk.pause = {};
    walk.waiters.push_back(std::move(reply));
}

// The first failing test decides the error, so the order matters: a dead character with no mana
// gets Dead.
std::expected<void, TeleportError> teleport_check(const World& world, const terrain::Grid* grid,
                                                  std::uint8_t x, std::uint8_t y,
                                                  bool replies_waiting) {
    constexpr std::uint8_t teleport_skill = 6;
    constexpr std::uint16_t teleport_mana = 30;
    constexpr std::uint8_t reach = 8;
    if (!world.alive)
        return std::unexpected(TeleportError::Dead);
    if (std::find(world.skills.begin(), world.skills.end(), teleport_skill) == world.skills.end())
        return std::unexpected(TeleportError::NotHeld);
    if (world.stats.mana < teleport_mana)
        return std::unexpected(TeleportError::Mana);
    if (world.walk || replies_waiting)
        return std::unexpected(TeleportError::Busy);
    const Pos target{world.pos.map, x, y};
    if (grid) {
        if (grid->at(world.pos.x, world.pos.y) == 1)
            return std::unexpected(TeleportError::SafeZone);
        if (!session::within(world.pos, target, reach))
            return std::unexpected(TeleportError::TooFar);
        if (grid->at(x, y) >= blocking)
            return std::unexpected(TeleportError::Blocked);
        return {};
    }
    // Without a grid the target can't be shown to be free, so the check never succeeds: distance
    // is still reported, and a target within reach counts as Blocked.
    if (!session::within(world.pos, target, reach))
        return std::unexpected(TeleportError::TooFar);
    return std::unexpected(TeleportError::Blocked);
}

}  // namespace vorn_client::client::walk
