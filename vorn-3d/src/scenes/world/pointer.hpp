#pragma once
// The rules of the pointer block: the angles the hero's head and body turn to, the steps and
// pace of a walk request, when a click fires, which pose a seat gives and which window an NPC
// opens. The scene feeds them its state and carries out what they decide. Main thread only.

#include "terrain/walk.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::scenes::world::pointer {

using Cell = walk::Cell;

// Degrees clockwise from screen-up toward (dx, dy), screen y growing downward.
float screen_angle(float dx, float dy);
// The direction byte (0 to 7) of an angle, as the session's turns and walks count them.
std::uint8_t direction_of(float angle);
// The direction of a step to a neighbouring cell; none for anything else.
std::optional<std::uint8_t> step_direction(int dx, int dy);

// Where the hero's head turns for the pointer at layout point (mx, my) over a view vw wide:
// (yaw, pitch) in degrees.
std::pair<float, float> head_look_angles(std::int32_t mx, std::int32_t my, std::int32_t vw,
                                         float facing);
// The facing the whole hero turns to after standing still.
float turn_angle(std::int32_t mx, std::int32_t my, std::int32_t vw);

// The directions of the steps between consecutive cells; pairs that are not steps give none.
std::vector<std::uint8_t> path_steps(std::span<const Cell> cells);
// Ticks the next click waits after a walk of n cells.
std::uint32_t click_delay_for(std::size_t cells);
// Milliseconds per straight step of a walk taking `ticks` ticks (diagonals weigh 1.4).
std::uint64_t walk_pace(std::uint32_t ticks, std::span<const std::uint8_t> steps);

// The pointer in the 640 × 480 layout; none for a frame without area (the mapping divides by
// its size).
std::optional<std::pair<std::int32_t, std::int32_t>> layout_point(float x, float y, float width,
                                                                  float height);

// The click decision. Fields are the scene's; `step` gives what fired.
enum class Fire : std::uint8_t { None, Fresh, Held };
struct Clicks {
    std::uint8_t world_press = 0;
    std::uint32_t click_ticks = 0;
    std::uint32_t click_delay = 0;
};
struct ClickInput {
    bool ticked = false;
    bool over_window = false;
    bool left_pressed = false;
    bool left_held = false;
    bool auto_variant = false;  // auto attack, engaged by the weapon, something pointed
    bool auto_attackable = false;
};
Fire click_step(Clicks& clicks, const ClickInput& input);

// A ground cell the click cannot be walked on (the cursor shows it).
constexpr bool blocked_cell(std::uint16_t attribute) {
    return (attribute & 0x60) == 0 && attribute > 7;
}

// The seats: what an object of `type` on `map` lets the hero do.
enum class SeatKind : std::uint8_t { Sit, SitFacing, Lean, Heal, Stand };
SeatKind seat_kind(std::uint8_t map, std::uint64_t type);

// The seat to take: object type, angle and the seat cell.
struct Seat {
    std::uint64_t type = 0;
    float angle = 0.0f;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    friend bool operator==(const Seat&, const Seat&) = default;
};
Seat seat_of(std::uint64_t type, glm::vec3 position, float angle);

// What taking a seat does to the hero and asks of the session.
inline constexpr std::uint8_t NO_POSE = 255;
struct SeatPlan {
    std::optional<float> facing;          // the hero's new facing
    std::optional<std::uint16_t> action;  // the action the hero switches to
    std::optional<Cell> cell;             // the cell settled on (none to heal in place)
    std::uint8_t pose = NO_POSE;          // 0 sit, 1 lean, 2 heal, 255 none
    std::uint8_t direction = 0;
    bool sound = false;  // clip 30
    friend bool operator==(const SeatPlan&, const SeatPlan&) = default;
};
struct SeatHero {
    Cell cell{0, 0};
    float facing = 0.0f;
    std::uint8_t class_byte = 0;
    bool safe_zone = false;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> pet;  // (group, index)
};
// None when the seat is more than one cell from the hero.
std::optional<SeatPlan> seat_plan(std::uint8_t map, const Seat& seat, const SeatHero& hero);

// Which request talking to an NPC makes.
enum class Talk : std::uint8_t {
    TooLow,  // the fusion kiln below level 10: notice 663 with 10
    Speak,
    OpenChaos,
    OpenWarehouse,
    OpenTrainer,
    OpenHarmony,
    Talk,
};
Talk talk_kind(std::uint16_t class_, std::uint16_t level, bool has_house);
inline constexpr std::uint16_t NOTICE_KILN_LEVEL = 663;

// The item the pick-up key takes: the lowest id among live items nearer than 300 to `from`.
struct NearItem {
    std::uint16_t id = 0;
    bool live = false;
    glm::vec3 position{0.0f};
};
std::optional<std::uint16_t> key_pick(std::span<const NearItem> items, glm::vec3 from);

// A click's pick-up reaches only items whose cell centre lies within 150 of the hero.
bool within_pick_up(glm::vec3 hero, glm::vec3 item);

// The cell of a world position, clamped to the grid (a negative or NaN coordinate reads 0).
Cell cell_of(glm::vec3 position);
// The index x + 256·y of a cell in the terrain's attribute and walk grids.
inline std::size_t cell_index(Cell cell) {
    return std::size_t{cell.first} + 256 * std::size_t{cell.second};
}
// A cell's centre in world units.
glm::vec3 cell_centre(Cell cell);

}  // namespace vorn_3d::scenes::world::pointer
