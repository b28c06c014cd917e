/*
 * Decides what the pointer means for the hero without touching the scene: each function works from
 * its arguments alone, and click_step alone changes state, in the Clicks passed to it. Float input
 * goes through a few clamping helpers before it becomes an integer, and the direction bytes made
 * by step_direction feed the walk's pace. Seat handling runs from the object's type and position
 * through seat_of to seat_plan, which returns the changes for the caller to apply.
 */
#include "scenes/world/pointer.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::pointer {

namespace {

// A float as an integer truncated toward zero, held inside a range any caller can take.
std::int64_t trunc_clamped(double v) {
    // NaN is the one value unequal to itself. It must be caught here, as clamp would pass it on
    // and converting NaN or an out-of-range double to an integer is undefined.
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -1.0e12, 1.0e12));
}

// Rounds down where trunc_clamped rounds toward zero: -0.5 gives -1 here and 0 there.
std::int64_t floor_clamped(double v) {
    return trunc_clamped(std::floor(v));
}

// Wraps instead of clamping: 300 gives 44 and -1 gives 255.
std::uint8_t low_byte(float v) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(trunc_clamped(v)) & 0xFF);
}

}  // namespace

float screen_angle(float dx, float dy) {
    return walk::create_angle(0.0f, 0.0f, dx, dy);
}

// Each direction covers 45 degrees centred on its angle, counted from 1: 0 degrees gives 1.5 and
// so 1, 90 gives 3.5 and so 3. The mask folds 8 back to 0, as for 315, and makes 360 equal to 0.
std::uint8_t direction_of(float angle) {
    const float v = (angle + 22.5f) * 0.022222223f + 1.0f;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(trunc_clamped(v)) & 7);
}

std::optional<std::uint8_t> step_direction(int dx, int dy) {
    // Even values are the diagonal steps, which walk_pace relies on. The centre is -1 because
    // staying in place is no step; (1, 0) reads row 2, column 1 and gives 3.
    static constexpr std::int8_t table[3][3] = {
        // dy = -1, 0, +1 for each dx = -1, 0, +1
        {0, 7, 6},
        {1, -1, 5},
        {2, 3, 4},
    };
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return std::nullopt;
    const std::int8_t d = table[dx + 1][dy + 1];
    if (d < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(d);
}

std::pair<float, float> head_look_angles(std::int32_t mx, std::int32_t my, std::int32_t vw,
                                         float facing) {
    const float a = screen_angle(static_cast<float>(mx - vw / 2), static_cast<float>(my - 180));
    // The offset places straight ahead at 180, so the limits 120 and 240 let the head turn 60
    // degrees to either side.
    const std::int64_t g = (floor_clamped(static_cast<double>(facing + a)) + 315) % 360;
    const std::int64_t clamped = std::min<std::int64_t>(std::max<std::int64_t>(g, 120), 240);
    // Moves straight ahead from 180 to 0 and keeps the yaw within 0 to 359: 120 becomes 300, 180
    // becomes 0 and 240 becomes 60.
    const float yaw = static_cast<float>(clamped + (g < 180 ? 180 : -180));
    // The pitch falls from 9 at the top of the layout to -15 at y 480, below which it stays put.
    const float pitch = static_cast<float>(180 - std::min(my, 480)) * 0.05f;
    return {yaw, pitch};
}

// The offset runs from the pointer to the view's centre, the reverse of head_look_angles. A
// pointer straight above the centre gives 180 and a facing of 225, for which head_look_angles
// gives yaw 0, so a hero that has turned looks straight ahead.
float turn_angle(std::int32_t mx, std::int32_t my, std::int32_t vw) {
    const float a = screen_angle(static_cast<float>(vw / 2 - mx), static_cast<float>(180 - my));
    return static_cast<float>((405 - floor_clamped(a)) % 360);
}

// Fewer than two cells give no steps. A repeated cell or a jump is left out, so the result can be
// shorter than the number of pairs.
std::vector<std::uint8_t> path_steps(std::span<const Cell> cells) {
    std::vector<std::uint8_t> steps;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const int dx = int{cells[i].first} - int{cells[i - 1].first};
        const int dy = int{cells[i].second} - int{cells[i - 1].second};
        if (const auto d = step_direction(dx, dy))
            steps.push_back(*d);
    }
    return steps;
}

std::uint32_t click_delay_for(std::size_t cells) {
    if (cells < 3)
        return 0;
    if (cells == 3)
        return 5;
    // Four cells give 16 and ten give 34. The cap keeps the product within 32 bits.
    return static_cast<std::uint32_t>(std::min<std::size_t>(cells, 1u << 28) * 3 + 4);
}

std::uint64_t walk_pace(std::uint32_t ticks, std::span<const std::uint8_t> steps) {
    float weight = 0.0f;
    // A tick counts as 40 ms. For 25 ticks over one straight and one diagonal step the pace is
    // 1000 / 2.4, rounded to 417; the floor of 1 on the weight avoids dividing by zero when there
    // are no steps.
    for (const std::uint8_t d : steps)
        weight += (d % 2 == 0) ? 1.4f : 1.0f;
    const float pace = static_cast<float>(ticks) * 40.0f / std::max(weight, 1.0f);
    return static_cast<std::uint64_t>(std::round(pace));
}

std::optional<std::pair<std::int32_t, std::int32_t>> layout_point(float x, float y, float width,
                                                                  float height) {
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(width > 0.0f) || !(height > 0.0f))
        return std::nullopt;
    const auto mx = floor_clamped(static_cast<double>(x) * 640.0 / width);
    const auto my = floor_clamped(static_cast<double>(y) * 480.0 / height);
    const auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -1'000'000, 1'000'000));
    };
    return std::pair{fit(mx), fit(my)};
}

// A press is remembered until a tick can act on it, so one that arrives between ticks or during
// the delay still fires while the button stays down. The caller advances click_ticks; firing sets
// it back to 0.
Fire click_step(Clicks& clicks, const ClickInput& input) {
    if (input.left_pressed && !input.over_window)
        clicks.world_press = 1;
    const bool act = input.ticked && !input.over_window &&
                     (clicks.world_press == 1 || input.left_held ||
                      (input.auto_variant && input.auto_attackable));
    Fire fire = Fire::None;
    if (act && clicks.click_ticks >= clicks.click_delay) {
        // A remembered press fires as fresh once; holding the button or auto attack then repeats
        // as held, at the same delay.
        fire = clicks.world_press == 1 ? Fire::Fresh : Fire::Held;
        clicks.world_press = 0;
        clicks.click_ticks = 0;
    }
    // Cleared after the firing test, so a press and release seen in one ticked call can still
    // fire.
    if (!input.left_held)
        clicks.world_press = 0;
    return fire;
}

SeatKind seat_kind(std::uint8_t map, std::uint64_t type) {
    struct Row {
        std::uint8_t map;
        std::uint64_t type;
        SeatKind kind;
    };
    static constexpr Row rows[] = {
        {0, 6, SeatKind::Sit},        {0, 146, SeatKind::Sit},       {0, 145, SeatKind::SitFacing},
        {0, 133, SeatKind::Lean},     {1, 59, SeatKind::Sit},        {1, 60, SeatKind::Lean},
        {2, 45, SeatKind::Sit},       {2, 73, SeatKind::Sit},        {2, 22, SeatKind::SitFacing},
        {2, 25, SeatKind::SitFacing}, {2, 40, SeatKind::SitFacing},  {2, 55, SeatKind::SitFacing},
        {2, 91, SeatKind::Lean},      {3, 8, SeatKind::Sit},         {3, 38, SeatKind::Heal},
        {7, 39, SeatKind::Lean},      {8, 78, SeatKind::Sit},        {30, 84, SeatKind::SitFacing},
        {38, 3, SeatKind::Sit},       {71, 63, SeatKind::SitFacing}, {72, 4, SeatKind::Sit},
        {72, 74, SeatKind::Sit},      {72, 75, SeatKind::Sit},
    };
    // Map and type must both match, since the same object type can mean something else on another
    // map.
    for (const Row& r : rows)
        if (r.map == map && r.type == type)
            return r.kind;
    return SeatKind::Stand;
}

// The cell is the position over 100 with the fraction cut off, so x 12350 gives 123.
Seat seat_of(std::uint64_t type, glm::vec3 position, float angle) {
    return {type, angle, low_byte(position.x * 0.01f), low_byte(position.y * 0.01f)};
}

std::optional<SeatPlan> seat_plan(std::uint8_t map, const Seat& seat, const SeatHero& hero) {
    // The seat may be the hero's own cell or one of the eight around it. The bytes are widened to
    // int so that the difference can be negative.
    if (std::abs(int{seat.x} - int{hero.cell.first}) > 1 ||
        std::abs(int{seat.y} - int{hero.cell.second}) > 1)
        return std::nullopt;
    // The top three bits of the byte hold the class, so 64 to 95 pass.
    const bool elf = (hero.class_byte >> 5) == 2;
    const Cell cell{seat.x, seat.y};
    SeatPlan plan;
    switch (seat_kind(map, seat.type)) {
        case SeatKind::SitFacing:
        case SeatKind::Sit: {
            float facing = hero.facing;
            if (seat_kind(map, seat.type) == SeatKind::SitFacing) {
                facing = seat.angle;
                plan.facing = facing;
            }
            plan.cell = cell;
            plan.direction = direction_of(facing);
            const bool ridden = hero.pet && hero.pet->first == 13 &&
                                (hero.pet->second == 2 || hero.pet->second == 3 ||
                                 hero.pet->second == 4 || hero.pet->second == 37);
            // Outside a safe zone a hero with one of these pets still settles on the cell and
            // turns, but gets no action, pose or sound.
            if (!hero.safe_zone && ridden)
                return plan;
            plan.action = elf ? 201 : 199;
            plan.pose = 0;
            plan.sound = true;
            return plan;
        }
        case SeatKind::Lean:
            plan.facing = seat.angle;
            plan.action = elf ? 206 : 205;
            plan.cell = cell;
            plan.pose = 1;
            plan.direction = direction_of(seat.angle);
            plan.sound = true;
            return plan;
        case SeatKind::Heal:
            // No cell is set, so the hero stays where it is, and no sound is asked for.
            plan.facing = seat.angle;
            plan.action = elf ? 204 : 203;
            plan.pose = 2;
            plan.direction = direction_of(seat.angle);
            return plan;
        case SeatKind::Stand:
            break;
    }
    // An object that is no seat still moves the hero to its cell, keeping its facing and action.
    plan.cell = cell;
    plan.direction = direction_of(hero.facing);
    plan.sound = true;
    return plan;
}

Talk talk_kind(std::uint16_t class_, std::uint16_t level, bool has_house) {
    // Tested before the switch, so at level 9 class 238 gives the notice and from level 10 it
    // opens its window.
    if (class_ == 238 && level <= 9)
        return Talk::TooLow;
    switch (class_) {
        case 232:
        case 233:
        case 237:
        case 241:
            return Talk::Speak;
        case 238:
            return Talk::OpenChaos;
        case 240:
            return Talk::OpenWarehouse;
        case 226:
            return Talk::OpenTrainer;
        default:
            return has_house ? Talk::OpenHarmony : Talk::Talk;
    }
}

// Distance counts height too and must be below 300. The lowest id wins over the nearest: id 4 at
// 200 is taken before id 9 at 50.
std::optional<std::uint16_t> key_pick(std::span<const NearItem> items, glm::vec3 from) {
    std::optional<std::uint16_t> best;
    for (const NearItem& item : items) {
        if (!item.live)
            continue;
        const glm::vec3 d = item.position - from;
        if (!(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 300.0f))
            continue;
        if (!best || item.id < *best)
            best = item.id;
    }
    return best;
}

Cell cell_of(glm::vec3 position) {
    const auto axis = [](float v) {
        return static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(floor_clamped(static_cast<double>(v * 0.01f)), 0, 255));
    };
    return {axis(position.x), axis(position.y)};
}

glm::vec3 cell_centre(Cell cell) {
    return {(static_cast<float>(cell.first) + 0.5f) * 100.0f,
            (static_cast<float>(cell.second) + 0.5f) * 100.0f, 0.0f};
}

// Height is ignored and the distance runs to the centre of the item's cell: an item at x 10010
// lies in the cell centred on 10050, so a hero level with that centre at x 9900 is exactly 150
// away and still reaches it.
bool within_pick_up(glm::vec3 hero, glm::vec3 item) {
    const glm::vec3 centre = cell_centre(cell_of(item));
    const float dx = hero.x - centre.x;
    const float dy = hero.y - centre.y;
    return std::sqrt(dx * dx + dy * dy) <= 150.0f;
}

}  // namespace vorn_3d::scenes::world::pointer
