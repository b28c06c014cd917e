/*
 * Works out what the pointer is on for one frame from data handed in by the caller. point() first
 * lets start() settle whether last frame's monster stays the target, then tries the category
 * passes, the ground items and the map objects in an order that depends on Alt, ending the search
 * at a deciding hit. All of these tests rest on slab_hit. The item and object picks write tints
 * straight into their lists, while actor tints are left to the caller, who gets the passes that
 * ran and asks pass_tint. AltLabels is the one piece that carries state from call to call.
 */
#include "scenes/world/pointing.hpp"

#include "scenes/world/pointer.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace vorn_3d::scenes::world::pointing {

Segment segment_of(const pick::Ray& ray) {
    // The direction is not normalised: parameter 0 is the eye and 1 the ray's end, the scale
    // slab_hit measures in.
    return {ray.origin, ray.end - ray.origin};
}

// Narrows one parameter range, near to far, axis by axis, and misses as soon as it is empty.
// Starting near at 0 rules out boxes behind the origin, while far has no limit: from 0 with
// direction 10, a box from 20 to 30 spans 2 to 3 and is hit although the segment ends at 1.
bool slab_hit(const Segment& segment, glm::vec3 low, glm::vec3 high) {
    float near = 0.0f;
    float far = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        const float o = segment.origin[a];
        const float d = segment.direction[a];
        // Dividing by such a small direction would give huge or undefined bounds, so the axis sets
        // none and only has to contain the origin.
        if (std::fabs(d) < 0.000001f) {
            if (o < low[a] || o > high[a])
                return false;
            continue;
        }
        const float t1 = (low[a] - o) / d;
        const float t2 = (high[a] - o) / d;
        // The inner min and max put the two faces in order for a negative direction: from 50 with
        // direction -10, the faces 20 and 30 give 3 and 2.
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
        if (near > far)
            return false;
    }
    return true;
}

bool passed_over(const TileRule& rule, glm::vec3 position) {
    std::uint8_t tile = 0;
    if (rule.map == 0)
        tile = 4;
    else if (rule.map == 2)
        tile = 3;
    else
        return false;
    // With the focus on the same kind of tile, the actors there can be pointed at.
    if (rule.focus_tile == tile)
        return false;
    // Truncation goes toward zero: 12850 is cell 128, and -50 still falls in cell 0, while -100
    // gives -1 and is refused below. The range test also stops NaN before the casts to an index.
    const double x = std::trunc(static_cast<double>(position.x) / 100.0);
    const double y = std::trunc(static_cast<double>(position.y) / 100.0);
    // Cells off the grid's low side or past the layer's end are never passed over.
    if (!(x >= 0.0 && y >= 0.0 && x < 256.0 && y < 65536.0))
        return false;
    const auto index = static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x);
    return index < rule.tiles.size() && rule.tiles[index] == tile;
}

std::optional<std::size_t> category_pass(std::span<const select::Drawn> drawn, std::uint8_t mask,
                                         const Segment& segment, glm::vec3 eye,
                                         const TileRule* tiles) {
    std::optional<std::size_t> best;
    float best_distance = 0.0f;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const select::Drawn& d = drawn[i];
        if (!in_pass(d.category, mask) || d.dying != 0 || !(d.scale > 0.0f) ||
            d.kind == select::HERO)
            continue;
        if (!slab_hit(segment, d.low, d.high))
            continue;
        // Squared distances keep the same order, so no root is needed.
        const glm::vec3 offset = d.position - eye;
        const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (best && !(distance < best_distance))
            continue;
        // Tested before the record becomes the best, so a hidden actor in front does not shut out
        // a visible one behind it.
        if (tiles != nullptr && passed_over(*tiles, d.position))
            continue;
        best = i;
        best_distance = distance;
    }
    return best;
}

// For monsters the colour kind outranks the tint index: kind 6 with index 3 takes the dark tint,
// not row 3. An index or hero level of 5 or more is past the rows and gives none.
std::optional<glm::vec3> pass_tint(std::uint16_t kind, const TintFacts& facts) {
    if (kind == select::HERO) {
        if (facts.hero_level < TINT_ROWS.size())
            return TINT_ROWS[facts.hero_level];
        return std::nullopt;
    }
    if (kind == select::PLAYER)
        return facts.status >= 6 ? std::optional(DARK_TINT) : std::nullopt;
    if (facts.colour_kind >= 6)
        return DARK_TINT;
    if (facts.tint_index < TINT_ROWS.size())
        return TINT_ROWS[facts.tint_index];
    return std::nullopt;
}

std::optional<std::size_t> pick_object(std::span<objects::Object> objects, const Segment& segment,
                                       bool picking_off) {
    // Runs before the picking_off test, so an object tinted as pointed loses that tint even while
    // picking is off. Linked objects are not reset here, though the search below can still hit
    // them.
    for (objects::Object& o : objects)
        if (o.pickable && o.live && o.link == objects::NO_LINK)
            o.tint = FREE_TINT;
    if (picking_off)
        return std::nullopt;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects::Object& o = objects[i];
        if (o.pickable && o.live &&
            slab_hit(segment, o.position + o.bbox_min, o.position + o.bbox_max)) {
            o.tint = POINTED_TINT;
            return i;
        }
    }
    return std::nullopt;
}

void mark_seats(std::span<objects::Object> objects, std::uint8_t map) {
    // Sets the flag both ways, so an object that is no seat on this map loses an earlier mark.
    for (objects::Object& o : objects)
        o.pickable = pointer::seat_kind(map, o.kind) != pointer::SeatKind::Stand;
}

std::optional<std::uint16_t> pick_ground_item(std::map<std::uint16_t, ground::GroundItem>& items,
                                              const Segment& segment) {
    // A loop of its own, because the search below returns at the first hit and would leave later
    // items with last frame's mark and tint.
    for (auto& entry : items)
        if (entry.second.seen) {
            entry.second.mark = 1;
            entry.second.tint = FREE_TINT;
        }
    for (auto& [id, item] : items)
        if (item.seen && slab_hit(segment, item.pick_min, item.pick_max)) {
            item.mark = 0;
            item.tint = POINTED_TINT;
            return id;
        }
    return std::nullopt;
}

std::vector<std::pair<std::uint16_t, glm::vec2>> ground_item_labels(
    const std::map<std::uint16_t, ground::GroundItem>& items,
    std::optional<std::uint16_t> pointed) {
    std::vector<std::pair<std::uint16_t, glm::vec2>> out;
    for (const auto& [id, item] : items)
        if (item.seen && item.label && id != pointed)
            out.emplace_back(id, *item.label);
    return out;
}

namespace {

// The start state: the sticky monster, or nobody with engagement ended.
void start(const Input& input, Pointing& out) {
    const Sticky& s = input.sticky;
    out.engagement = input.engagement;
    // Every condition must hold for the previous monster to stay engaged; if one fails, engagement
    // becomes 2, the value for nobody.
    const bool holds = s.auto_attack && auto_attack_map(s.map) && s.previous &&
                       s.previous->kind == select::MONSTER && s.monster_present &&
                       !s.monster_dying && attackable_class(s.monster_class);
    if (!holds) {
        out.engagement = 2;
        out.pointed.reset();
        return;
    }
    // Here the target is let go but the engagement is kept for now, so the passes can find a
    // target afresh. If they find none, point() sets it to 2 at its end.
    if (!s.hero_present || input.engagement == 2 || s.buttons || s.world_press || s.hero_dying)
        out.pointed.reset();
    else
        out.pointed = s.previous;
}

}  // namespace

Pointing point(const Input& input) {
    Pointing out;
    start(input, out);
    if (input.segment) {
        const Segment& segment = *input.segment;
        const auto pick_item = [&] {
            return input.pick_item ? input.pick_item(segment) : std::nullopt;
        };
        std::array<std::uint8_t, 3> order{MASK_MONSTER, MASK_PLAYER, MASK_NPC};
        bool done = false;
        if (input.alt) {
            out.item = pick_item();
            // An item under Alt ends the search only when no sticky target is held; otherwise the
            // passes still run and may replace that target.
            done = out.item && !out.pointed;
            order = {MASK_NPC, MASK_MONSTER, MASK_PLAYER};
        } else if (input.party_candidate) {
            // A party candidate replaces even a sticky target, and no pass runs.
            out.pointed = input.party_candidate;
            done = true;
        } else if (out.pointed) {
            done = true;
        }
        for (std::size_t p = 0; !done && p < order.size(); ++p) {
            // Recorded before the test, so a pass that misses is listed too: a player hit without
            // Alt leaves the monster and player masks, and the NPC pass never runs.
            out.passes.push_back(order[p]);
            const auto hit = category_pass(input.drawn, order[p], segment, input.eye, input.tiles);
            if (!hit)
                continue;
            const select::Drawn& d = input.drawn[*hit];
            if (order[p] == MASK_NPC)
                out.npc = d.id;
            else
                out.pointed = select::Target{d.kind, d.id};
            done = true;
        }
        // Under Alt the items were already searched above.
        if (!done && !input.alt) {
            out.item = pick_item();
            done = out.item.has_value();
        }
        if (!done && input.pick_object)
            out.object = input.pick_object(segment);
    }
    // An NPC, item or object does not count as a target, so pointing at one of these alone ends
    // the engagement.
    if (!out.pointed)
        out.engagement = 2;
    return out;
}

bool AltLabels::step(bool alt) {
    // Toggles on the first frame of a press only. After one press and release the labels stay; a
    // second press turns `shown` off, yet they are drawn until Alt is let go.
    if (alt && !was_held)
        shown = !shown;
    was_held = alt;
    return shown || alt;
}

std::uint8_t break_level(std::uint8_t stage, std::uint8_t level) {
    return stage <= 2 ? static_cast<std::uint8_t>(stage * 3) : level;
}

}  // namespace vorn_3d::scenes::world::pointing
