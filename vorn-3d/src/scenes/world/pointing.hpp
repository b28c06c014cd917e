#pragma once
// What the mouse points at in the 3D view: the segment from the eye through the pointer tested
// against the drawn actors' boxes (one pass per category, the nearest hit winning), the ground
// items and the pickable map objects (the first hit winning), with the sticky attack target
// that outlives the pointer. The frame after this one acts on the result. Main thread only.

#include "ground/ground.hpp"
#include "objects/object.hpp"
#include "scenes/world/select.hpp"
#include "view/pick.hpp"

#include <vorn_client/terrain.hpp>

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorn_3d::scenes::world::pointing {

// A picking segment as origin plus the vector to its far end.
struct Segment {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
};
Segment segment_of(const pick::Ray& ray);

// Does the segment (extended beyond its far end) pass through the axis-aligned box? Axes along
// which the segment barely moves are tested by the origin alone.
bool slab_hit(const Segment& segment, glm::vec3 low, glm::vec3 high);

// The masks of the category passes. The monster mask carries a bit that no record has.
inline constexpr std::uint8_t MASK_NPC = 4;
inline constexpr std::uint8_t MASK_MONSTER = 0x22;
inline constexpr std::uint8_t MASK_PLAYER = 1;
// A record belongs to a pass when its category has no bit outside the mask.
constexpr bool in_pass(std::uint8_t category, std::uint8_t mask) {
    return (category & static_cast<std::uint8_t>(~mask)) == 0;
}

// Monster classes that are never attacked nor named: the guards' range and the NPCs'.
constexpr bool attackable_class(std::uint16_t class_) {
    return !(class_ >= 100 && class_ <= 110) && !(class_ >= 201 && class_ <= 259);
}

// Maps 6 and 18 to 23 keep nobody engaged by the auto-attack option.
constexpr bool auto_attack_map(std::uint8_t map) {
    return map != 6 && !vorn_client::terrain::fortress_map(map);
}

// Tiles that hide the actors standing on them from a pointer outside them: map 0 tile 4, map 2
// tile 3. `tiles` is the terrain's first tile layer, indexed x + 256·y.
struct TileRule {
    std::uint8_t map = 0;
    std::span<const std::uint8_t> tiles;
    std::uint8_t focus_tile = 0;
};
bool passed_over(const TileRule& rule, glm::vec3 position);

// The category pass: the index in `drawn` of the nearest hit candidate (by squared distance of
// its position to `eye`; the earlier record on a tie), or none. The hero, dying records and
// records of scale 0 are never candidates.
std::optional<std::size_t> category_pass(std::span<const select::Drawn> drawn, std::uint8_t mask,
                                         const Segment& segment, glm::vec3 eye,
                                         const TileRule* tiles);

// The tints the passes give: colour offsets added to the light a thing is drawn with. The rows
// are chosen by the hero's level and by a monster kind's tint index; every pickable thing the
// pointer passes over takes the free tint, the one it picks the pointed tint.
inline const std::array<glm::vec3, 5> TINT_ROWS{
    glm::vec3{0.2f, 0.2f, 0.2f}, glm::vec3{-0.4f, -0.4f, -0.4f}, glm::vec3{0.2f, -0.6f, -0.6f},
    glm::vec3{1.5f, 1.5f, 1.5f}, glm::vec3{0.3f, 0.2f, -0.5f}};
inline const glm::vec3 DARK_TINT{-0.4f, -0.4f, -0.4f};
inline const glm::vec3 FREE_TINT{0.2f, 0.2f, 0.2f};
inline const glm::vec3 POINTED_TINT{1.5f, 1.5f, 1.5f};

// What an actor's tint depends on: the hero's level, a character's status byte, a monster
// kind's tint index and colour kind.
struct TintFacts {
    std::uint16_t hero_level = 0;
    std::uint8_t status = 0;
    std::uint16_t tint_index = 0;
    std::uint8_t colour_kind = 0;
};
// The tint an actor of a category pass takes; none keeps the tint it has.
std::optional<glm::vec3> pass_tint(std::uint16_t kind, const TintFacts& facts);

// The map objects' step: every free, live, pickable object takes the free tint; then, unless
// picking is off, the first live pickable object in list order whose box the segment hits takes
// the pointed tint and is the result (the first hit, not the nearest).
std::optional<std::size_t> pick_object(std::span<objects::Object> objects, const Segment& segment,
                                       bool picking_off);

// Marks the objects of `map` that are seats, lean or healing places as pickable.
void mark_seats(std::span<objects::Object> objects, std::uint8_t map);

// The ground items: every item in view takes mark 1 and the free tint; the first of them in id
// order whose pick box the segment hits takes mark 0 and the pointed tint and is the result.
std::optional<std::uint16_t> pick_ground_item(std::map<std::uint16_t, ground::GroundItem>& items,
                                              const Segment& segment);
// Every item in view with a label point, in id order, except the pointed one.
std::vector<std::pair<std::uint16_t, glm::vec2>> ground_item_labels(
    const std::map<std::uint16_t, ground::GroundItem>& items, std::optional<std::uint16_t> pointed);

// What the previous frame's pointed monster looks like now, for the sticky target.
struct Sticky {
    bool auto_attack = false;
    std::uint8_t map = 0;
    std::optional<select::Target> previous;
    bool monster_present = false;  // the previous target is a monster still in view
    bool monster_dying = false;
    std::uint16_t monster_class = 0;
    bool hero_present = false;
    bool hero_dying = false;
    bool buttons = false;  // left or right held or pressed
    bool world_press = false;
};

// Everything a frame's pointing reads.
struct Input {
    std::optional<Segment> segment;  // none over the interface, with an item carried, off view
    bool alt = false;
    std::optional<select::Target> party_candidate;
    Sticky sticky;
    std::uint8_t engagement = 2;
    std::span<const select::Drawn> drawn;
    glm::vec3 eye{0.0f};
    const TileRule* tiles = nullptr;
    // The ground item pick and the map object pick along the segment; each is asked at most
    // once a frame. Either may be empty (nothing to pick).
    std::function<std::optional<std::uint16_t>(const Segment&)> pick_item;
    std::function<std::optional<std::size_t>(const Segment&)> pick_object;
};

struct Pointing {
    std::optional<select::Target> pointed;
    std::optional<std::uint16_t> npc;
    std::optional<std::uint16_t> item;
    std::optional<std::size_t> object;
    std::uint8_t engagement = 2;
    // The masks of the category passes that ran, in order: their actors take their tints.
    std::vector<std::uint8_t> passes;
    friend bool operator==(const Pointing&, const Pointing&) = default;
};

Pointing point(const Input& input);

// The permanent item labels: pressing Alt toggles them once per press. Gives whether the
// labels are drawn this frame.
struct AltLabels {
    bool shown = false;
    bool was_held = false;
    bool step(bool alt);
};

// The ground-break level a riven bar stage sets: stages 0, 1 and 2 give 0, 3 and 6; other
// stages keep the level.
std::uint8_t break_level(std::uint8_t stage, std::uint8_t level);

}  // namespace vorn_3d::scenes::world::pointing
