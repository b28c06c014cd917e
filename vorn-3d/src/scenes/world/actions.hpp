#pragma once
// The hero's actions of the pointer block carried out on the scene's state: walking a found
// path, closing in on and attacking a monster, taking a seat, talking to an NPC, picking up a
// ground item and the orders left for when the hero arrives. What goes to the server goes
// through `Requests`, which the game backs by the session (and tests by a recorder). Main
// thread only.

#include "character/character.hpp"
#include "character/player_models.hpp"
#include "ground/ground.hpp"
#include "monster/monster.hpp"
#include "scenes/world/pointer.hpp"
#include "scenes/world/select.hpp"
#include "tables/skills.hpp"
#include "terrain/path.hpp"
#include "terrain/terrain.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::session {
class Session;
}
namespace vorn_3d::ui::interface {
class Interface;
}

namespace vorn_3d::scenes::world::actions {

using Cell = walk::Cell;

// What the pointer block asks of the server. Every call returns at once.
class Requests {
public:
    virtual ~Requests() = default;
    virtual void walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                            std::uint64_t pace_ms) = 0;
    virtual void turn(std::uint8_t dir) = 0;
    // pose: 0 sit, 1 lean, 2 heal, 255 none.
    virtual void settle(std::optional<Cell> cell, std::uint8_t pose, std::uint8_t dir) = 0;
    virtual void enter_gate(std::uint8_t gate) = 0;
    virtual void attack(std::uint16_t id) = 0;
    virtual void cast(std::uint8_t skill, std::uint16_t id) = 0;
    virtual void cast_toward(std::uint8_t skill, std::uint8_t x, std::uint8_t y) = 0;
    virtual void cast_area(std::uint8_t skill) = 0;
    virtual void buff(std::uint8_t skill, std::uint16_t id) = 0;
    virtual void summon(std::uint8_t skill) = 0;
    virtual void teleport(std::uint8_t x, std::uint8_t y) = 0;
    virtual void charge_nova() = 0;
    virtual void raven_stance(std::uint8_t stance, std::optional<std::uint16_t> target) = 0;
    virtual void pick_up(std::uint16_t id) = 0;
    virtual void talk(pointer::Talk kind, std::uint16_t npc) = 0;
    // The close byte of the NPC window the interface closed.
    virtual void close_npc(std::uint8_t close_byte) = 0;
};

// The session behind `Requests`; it sends nothing without a connection.
class SessionRequests final : public Requests {
public:
    explicit SessionRequests(const session::Session& session) : session_(session) {}
    void walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                    std::uint64_t pace_ms) override;
    void turn(std::uint8_t dir) override;
    void settle(std::optional<Cell> cell, std::uint8_t pose, std::uint8_t dir) override;
    void enter_gate(std::uint8_t gate) override;
    void attack(std::uint16_t id) override;
    void cast(std::uint8_t skill, std::uint16_t id) override;
    void cast_toward(std::uint8_t skill, std::uint8_t x, std::uint8_t y) override;
    void cast_area(std::uint8_t skill) override;
    void buff(std::uint8_t skill, std::uint16_t id) override;
    void summon(std::uint8_t skill) override;
    void teleport(std::uint8_t x, std::uint8_t y) override;
    void charge_nova() override;
    void raven_stance(std::uint8_t stance, std::optional<std::uint16_t> target) override;
    void pick_up(std::uint16_t id) override;
    void talk(pointer::Talk kind, std::uint16_t npc) override;
    void close_npc(std::uint8_t close_byte) override;

private:
    const session::Session& session_;
};

// The frame's copy of what the session knows of our character.
struct Me {
    bool walk_pending = false;
    Cell walk_start{0, 0};
    std::uint16_t level = 0;
    std::uint16_t mana = 0;
};

// Orders left for when the hero has arrived.
struct Orders {
    std::optional<std::uint16_t> attack;
    std::optional<std::uint8_t> attack_skill;
    std::optional<std::uint16_t> pickup;
    std::optional<std::uint16_t> talk;
    std::optional<pointer::Seat> seat;
};

// The parts of the scene the actions read and change.
struct World {
    std::optional<vorn_3d::character::Character>& hero;
    std::map<std::uint16_t, vorn_3d::character::Character>& characters;
    std::map<std::uint16_t, monster::Monster>& monsters;
    const terrain::Terrain* terrain;
    // The scene's player models: the hero's own swings and casts write their speeds first.
    vorn_3d::character::PlayerModels& player_models;
    const std::pair<std::uint16_t, std::uint16_t>& hero_speeds;  // attack, magic
    path::PathFinder& path_finder;
    std::vector<std::uint16_t>& walk_grid;
    std::uint32_t& rng;
    std::vector<std::uint16_t>& pending_sounds;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint64_t>>>& pending_notices;
    std::uint32_t& click_delay;
    std::uint32_t& click_ticks;
    std::uint8_t& engagement;
    // The aim words of the casts the tick is still to show; the hero's entry is (HERO, 0).
    std::map<select::Target, std::uint32_t>& pending_casts;
    std::optional<float>& teleport_at;  // when the last teleport was asked for
    std::uint8_t map = 0;
    // The in-world interface: a walk closes its NPC window, a talk ends its repair mode.
    ui::interface::Interface& interface;
};

// The hero stands in the safe zone (a hero and a terrain are needed).
bool hero_in_safe_zone(const std::optional<vorn_3d::character::Character>& hero,
                       const terrain::Terrain* terrain);
bool hero_in_safe_zone(const World& world);
// The boots and gloves word the walk timing reads.
std::uint32_t equipment_word(const std::optional<vorn_3d::character::Character>& hero);
// The id of the pointed monster when it may be attacked from where the hero stands.
std::optional<std::uint16_t> points_at_attackable(const World& world,
                                                  std::optional<select::Target> pointed);
// The reach of the hero's weapons, in cells.
float weapon_reach(const World& world);

// The path finder's grid: the terrain's attributes with the living actors' cells occupied.
void refresh_walk_grid(World& world);
// A path from the walk's start toward `goal` (the grid rebuilt first when empty).
std::optional<std::vector<Cell>> find_path(World& world, const Me& me, Cell goal);
// Asks for the walk along a found path and starts the hero on it.
void walk_path(World& world, std::span<const Cell> cells, Requests* requests);

// Turns the hero toward the centre of cell (x, y) (nothing when it stands on it).
void face_cell(World& world, std::uint8_t x, std::uint8_t y);
// True when the hero may act on monster `id` now; else it may have asked for a walk and left
// the attack order.
bool approach(World& world, Orders& orders, const Me& me, std::uint16_t id, float reach,
              Requests* requests);
// The weapon attack itself, when the monster is within reach.
void attack_monster(World& world, std::uint16_t id, Requests* requests);
// The weapon attack on the pointed monster, walking first when needed.
void attack_pointed(World& world, Orders& orders, const Me& me, std::uint16_t id,
                    Requests* requests);

// Takes a seat, a lean or a healing place one cell from the hero at most.
void take_seat(World& world, const pointer::Seat& seat, Requests* requests);
// Opens the NPC's window or talks to it.
void talk_to_npc(World& world, std::uint16_t id, std::uint16_t level, Requests* requests);
inline constexpr std::uint16_t NOTICE_BAG_FULL = 375;

// The hero's side of a cast: its motion and the aim it remembers.
void hero_cast(World& world, std::uint8_t skill, std::uint32_t aim);
// A skill on a monster within the skill's reach, with the mana it costs.
void cast_at_monster(World& world, std::uint16_t id, std::uint8_t skill, std::uint16_t mana,
                     const skills::SkillTable& table, Requests* requests);

// The orders carried out once the hero stands, in order: the attack (or its skill), the
// pick-up (through `pick_up`, as the caller owns the ground items and the bag), the talk and
// the seat.
void carry_out_orders(World& world, Orders& orders, const Me& me, const skills::SkillTable& table,
                      Requests* requests, const std::function<void(std::uint16_t)>& pick_up = {});

}  // namespace vorn_3d::scenes::world::actions
