#pragma once
// The pointer block of the world frame, run once per drawn frame on the previous frame's
// pointing: the whisper target, the head look and the turn, gates, the click decision with
// fresh and held clicks, the skill in hand and the raven's commands, the orders left for when
// the hero arrives, and the pick-up key. Main thread only.

#include "ground/ground.hpp"
#include "scenes/world/actions.hpp"
#include "scenes/world/pointer.hpp"
#include "tables/skills.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::scenes::world::block {

using actions::Cell;

// What the block keeps from frame to frame (the scene's fields).
struct State {
    std::uint8_t world_press = 0;  // a left press in the view waits to be carried out
    actions::Orders orders;
    bool charging = false;
    bool walk_blocked = false;
};

// The scene's counters the tick steps and the block reads and resets: ticks the hero has stood,
// and the pause before the next gate (set by a gate request and by the intake's placement).
struct Counters {
    std::uint32_t& idle_ticks;
    std::int32_t& placed_ticks;
};

// A ground item taken offline: its item word, and the bag slot it goes to (none for gold).
struct Taken {
    std::uint64_t word = 0;
    std::optional<std::uint8_t> slot;
    bool operator==(const Taken&) const = default;
};

// The frame's input and the previous frame's pointing, as the block reads them.
struct Input {
    std::optional<actions::Me> me;  // none without a snapshot; `alive` below
    bool alive = true;
    bool ticked = false;
    std::int32_t mx = 0, my = 0, vw = 640;
    bool left_pressed = false, left_held = false;
    bool right_pressed = false, right_held = false;
    bool shift = false;
    bool space = false;
    bool over_window = false;
    bool keys_taken = false;
    bool npc_window_open = false;
    std::uint8_t auto_attack = 0;
    float clock = 0.0f;

    std::optional<select::Target> pointed;
    std::optional<std::uint16_t> pointed_npc;
    std::optional<std::uint16_t> pointed_item;
    std::optional<pointer::Seat> pointed_seat;  // the pointed object as a seat
    bool pointed_object = false;                // an object is pointed (even past the list)

    // The skill in hand and what casting it reads.
    std::optional<std::uint8_t> skill;
    std::uint8_t class_byte = 0;
    std::uint16_t energy = 0;
    std::uint16_t leadership = 0;
    std::optional<std::uint16_t> hero_id;
    bool own_raven = false;
    const skills::SkillTable* skill_table = nullptr;

    // The ground cell under the pointer (asked lazily), the gate under the hero, and the bag
    // slot an item code would go to (none when the bag is full), besides the items already
    // taken offline this frame.
    std::function<std::optional<Cell>()> ground_cell;
    std::function<std::optional<std::uint8_t>(Cell, std::uint8_t class_code, std::uint16_t level)>
        gate;
    std::function<std::optional<std::uint8_t>(std::uint16_t code, std::span<const Taken> taken)>
        room;
    glm::vec3 focus{0.0f};
    // The scene's engagement after a skill request.
    std::function<void(std::uint8_t class_byte, std::uint8_t skill)> engage_after_skill;
};

// What the frame still has to do with the block's outcome.
struct Output {
    std::optional<std::uint16_t> whisper_to;    // the player whose name the chat line takes
    std::vector<Taken> picked_offline;  // items taken from the ground offline, in order
};

// One frame of the pointer block.
Output run(State& state, Counters counters, actions::World& world,
           std::map<std::uint16_t, ground::GroundItem>& items, const Input& input,
           actions::Requests* requests);

// Picks up a ground item: out of reach (unless by key) does nothing, a full bag makes the item
// hop with notice 375, else the request goes out (or, offline, the item leaves the ground and
// is handed back with its slot). `taken` holds what this frame took offline before.
std::optional<Taken> pick_up_item(actions::World& world,
                                  std::map<std::uint16_t, ground::GroundItem>& items,
                                  std::uint16_t id, bool from_key, const Input& input,
                                  std::span<const Taken> taken,
                                  actions::Requests* requests);

// The gold of a heap of coins taken offline (its item word's low 32 bits), or none for an item.
std::optional<std::uint32_t> offline_gold_of(std::uint64_t word);
// The item a ground item word becomes in the offline bag: group, index, level, durability 20
// and the wire bytes (index, level word, durability, the two option bytes, group × 16, 0).
vorn_client::items::Item offline_item(std::uint64_t word);

}  // namespace vorn_3d::scenes::world::block
