// What the pointer points at: the slab test, the category passes and their order, Alt, the
// party row, the tile rule, the sticky target, the first-hit seats and the item labels, and the
// tints the passes give.

#include "scenes/world/pointing.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::pointing;
using select::Drawn;
using select::Target;

namespace {

// A ray straight down the z axis through (x, y).
Segment down_at(float x, float y) {
    return {{x, y, 1000.0f}, {0.0f, 0.0f, -2000.0f}};
}

Drawn actor(std::uint16_t kind, std::uint16_t id, std::uint8_t category, glm::vec3 at) {
    Drawn d;
    d.kind = kind;
    d.id = id;
    d.category = category;
    d.position = at;
    d.low = at - glm::vec3(50.0f, 50.0f, 0.0f);
    d.high = at + glm::vec3(50.0f, 50.0f, 150.0f);
    return d;
}

Input ray_input(const std::vector<Drawn>& drawn, float x, float y) {
    Input in;
    in.segment = down_at(x, y);
    in.drawn = drawn;
    in.eye = {x, y, 1000.0f};
    return in;
}

}  // namespace

TEST(Slab, HitsAndMisses) {
    const glm::vec3 low{0, 0, 0}, high{10, 10, 10};
    struct Case {
        Segment s;
        bool hit;
    } cases[] = {
        {{{5, 5, 20}, {0, 0, -40}}, true},      // straight through
        {{{15, 5, 20}, {0, 0, -40}}, false},    // beside it, parallel to z
        {{{-10, 5, 5}, {40, 0, 0}}, true},      // along x
        {{{-10, -10, 5}, {10, 40, 0}}, false},  // passes by a corner
        {{{10, 10, 10}, {0, 0, 5}}, true},      // starts on the corner
        {{{5, 5, 20}, {0, 0, 40}}, false},      // points away
    };
    for (const auto& c : cases)
        EXPECT_EQ(slab_hit(c.s, low, high), c.hit) << c.s.origin.x << "," << c.s.origin.y;
}

TEST(Pointing, NearestActorWinsAndTiesKeepTheEarlier) {
    const std::vector<Drawn> drawn{
        actor(0, 7, select::CATEGORY_MONSTER, {0, 0, 0}),
        actor(0, 8, select::CATEGORY_MONSTER, {0, 0, 300}),
        actor(0, 9, select::CATEGORY_MONSTER, {0, 0, 300}),
    };
    const auto p = point(ray_input(drawn, 0, 0));
    EXPECT_EQ(p.pointed, (Target{0, 8}));
    EXPECT_EQ(p.engagement, 2);
}

TEST(Pointing, HeroDyingAndScaleZeroAndTrapsAreNeverPointed) {
    std::vector<Drawn> drawn{actor(2, 0, select::CATEGORY_PLAYER, {0, 0, 0}),
                             actor(1, 3, select::CATEGORY_PLAYER, {0, 0, 0}),
                             actor(0, 4, select::CATEGORY_MONSTER, {0, 0, 0}),
                             actor(0, 5, select::CATEGORY_TRAP, {0, 0, 0})};
    drawn[1].dying = 1;
    drawn[2].scale = 0.0f;
    const auto p = point(ray_input(drawn, 0, 0));
    EXPECT_FALSE(p.pointed);
    EXPECT_FALSE(p.npc);
}

TEST(Pointing, AltPointsTheItemBeforeANearerActor) {
    const std::vector<Drawn> drawn{actor(1, 3, select::CATEGORY_PLAYER, {0, 0, 500})};
    auto in = ray_input(drawn, 0, 0);
    int picks = 0;
    in.pick_item = [&](const Segment&) {
        ++picks;
        return std::optional<std::uint16_t>(42);
    };
    in.alt = true;
    auto p = point(in);
    EXPECT_EQ(p.item, 42);
    EXPECT_FALSE(p.pointed);
    // Without Alt the actor wins and the item is not even asked for.
    in.alt = false;
    picks = 0;
    p = point(in);
    EXPECT_EQ(p.pointed, (Target{1, 3}));
    EXPECT_FALSE(p.item);
    EXPECT_EQ(picks, 0);
}

TEST(Pointing, AltOrdersNpcsFirstAndPlainOrdersMonstersFirst) {
    const std::vector<Drawn> drawn{actor(0, 20, select::CATEGORY_NPC, {0, 0, 0}),
                                   actor(0, 21, select::CATEGORY_MONSTER, {0, 0, 0})};
    auto in = ray_input(drawn, 0, 0);
    auto p = point(in);
    EXPECT_EQ(p.pointed, (Target{0, 21}));
    EXPECT_FALSE(p.npc);
    in.alt = true;
    p = point(in);
    EXPECT_EQ(p.npc, 20);
    EXPECT_FALSE(p.pointed);
}

TEST(Pointing, PartyRowPointsWithoutABoxTestUnlessAlt) {
    const std::vector<Drawn> drawn{actor(0, 21, select::CATEGORY_MONSTER, {0, 0, 0})};
    auto in = ray_input(drawn, 900, 900);  // the ray meets nobody
    in.party_candidate = Target{1, 55};
    EXPECT_EQ(point(in).pointed, (Target{1, 55}));
    in.alt = true;
    EXPECT_FALSE(point(in).pointed);
    // It needs a ray all the same.
    in.alt = false;
    in.segment.reset();
    EXPECT_FALSE(point(in).pointed);
}

TEST(Pointing, TileRuleOnMapZero) {
    std::vector<std::uint8_t> tiles(256 * 256, 0);
    tiles[3 * 256 + 2] = 4;  // cell (2, 3)
    const std::vector<Drawn> drawn{actor(1, 9, select::CATEGORY_PLAYER, {250, 350, 0})};
    auto in = ray_input(drawn, 250, 350);
    TileRule rule{0, tiles, 0};
    in.tiles = &rule;
    EXPECT_FALSE(point(in).pointed);
    rule.focus_tile = 4;
    EXPECT_EQ(point(in).pointed, (Target{1, 9}));
    // Another map has no such rule; map 2 hides tile 3 only.
    rule = TileRule{5, tiles, 0};
    EXPECT_EQ(point(in).pointed, (Target{1, 9}));
    rule = TileRule{2, tiles, 0};
    EXPECT_EQ(point(in).pointed, (Target{1, 9}));
    // A cell past the layer's end is not passed over.
    rule = TileRule{0, std::span<const std::uint8_t>(tiles).first(10), 0};
    EXPECT_EQ(point(in).pointed, (Target{1, 9}));
}

TEST(Pointing, TileRuleLetsTheNextNearestWin) {
    std::vector<std::uint8_t> tiles(256 * 256, 0);
    tiles[0] = 4;
    const std::vector<Drawn> drawn{actor(1, 1, select::CATEGORY_PLAYER, {50, 50, 0}),
                                   actor(1, 2, select::CATEGORY_PLAYER, {150, 50, 400})};
    auto in = ray_input(drawn, 100, 50);
    TileRule rule{0, tiles, 0};
    in.tiles = &rule;
    EXPECT_EQ(point(in).pointed, (Target{1, 2}));
}

namespace {

Input sticky_input(const std::vector<Drawn>& drawn) {
    Input in = ray_input(drawn, 900, 900);
    in.sticky.auto_attack = true;
    in.sticky.map = 0;
    in.sticky.previous = Target{0, 70};
    in.sticky.monster_present = true;
    in.sticky.monster_class = 5;
    in.sticky.hero_present = true;
    in.engagement = 0;
    return in;
}

}  // namespace

TEST(Pointing, StickyMonsterStaysUntilPressEngagementAutoOffOrDeath) {
    const std::vector<Drawn> drawn{actor(1, 3, select::CATEGORY_PLAYER, {0, 0, 0})};
    auto base = sticky_input(drawn);
    auto p = point(base);
    EXPECT_EQ(p.pointed, (Target{0, 70}));
    EXPECT_EQ(p.engagement, 0);
    // It stays without a ray too (the pointer over a window), and over another actor.
    auto in = base;
    in.segment.reset();
    EXPECT_EQ(point(in).pointed, (Target{0, 70}));
    in = base;
    in.segment = down_at(0, 0);
    EXPECT_EQ(point(in).pointed, (Target{0, 70}));

    struct Case {
        const char* name;
        void (*change)(Input&);
    } ends[] = {
        {"press", [](Input& i) { i.sticky.buttons = true; }},
        {"world press", [](Input& i) { i.sticky.world_press = true; }},
        {"engagement 2", [](Input& i) { i.engagement = 2; }},
        {"auto attack off", [](Input& i) { i.sticky.auto_attack = false; }},
        {"monster dying", [](Input& i) { i.sticky.monster_dying = true; }},
        {"monster gone", [](Input& i) { i.sticky.monster_present = false; }},
        {"guard class", [](Input& i) { i.sticky.monster_class = 105; }},
        {"npc class", [](Input& i) { i.sticky.monster_class = 240; }},
        {"map 6", [](Input& i) { i.sticky.map = 6; }},
        {"no hero", [](Input& i) { i.sticky.hero_present = false; }},
        {"hero dying", [](Input& i) { i.sticky.hero_dying = true; }},
    };
    for (const auto& c : ends) {
        in = base;
        c.change(in);
        p = point(in);
        EXPECT_FALSE(p.pointed) << c.name;
        EXPECT_EQ(p.engagement, 2) << c.name;
    }
}

TEST(Pointing, NothingHitFallsToItemsThenObjects) {
    const std::vector<Drawn> drawn;
    auto in = ray_input(drawn, 0, 0);
    std::vector<vorn_3d::objects::Object> seats(3);
    seats[0].position = {550, 550, 0};
    seats[1].position = {0, 0, 0};
    seats[2].position = {0, 0, 200};
    for (auto& o : seats)
        o.pickable = true;
    in.pick_object = [&](const Segment& s) { return pick_object(seats, s, false); };
    auto p = point(in);
    // The earlier of two seats on the ray wins, though the later is nearer the eye.
    EXPECT_EQ(p.object, 1u);
    in.pick_item = [](const Segment&) { return std::optional<std::uint16_t>(3); };
    p = point(in);
    EXPECT_EQ(p.item, 3);
    EXPECT_FALSE(p.object);
    seats[1].live = false;
    in.pick_item = nullptr;
    EXPECT_EQ(point(in).object, 2u);
}

TEST(Pointing, SeatsTakeTheFreeTintAndThePickedOneThePointedTint) {
    std::vector<vorn_3d::objects::Object> objects(5);
    objects[0].position = {0, 0, 0};      // pickable, on the ray: picked
    objects[1].position = {0, 0, 200};    // pickable, on the ray, later: free tint only
    objects[2].position = {500, 0, 0};    // pickable but held by someone: keeps its tint
    objects[2].link = 7;
    objects[3].position = {0, 0, 0};      // not a seat: never tinted nor picked
    objects[4].position = {900, 0, 0};    // a seat gone from the map
    objects[4].live = false;
    for (const std::size_t i : {0u, 1u, 2u, 4u})
        objects[i].pickable = true;
    const glm::vec3 old{-1.0f};
    for (auto& o : objects)
        o.tint = old;
    EXPECT_EQ(pick_object(objects, down_at(0, 0), false), 0u);
    EXPECT_EQ(objects[0].tint, POINTED_TINT);
    EXPECT_EQ(objects[1].tint, FREE_TINT);
    EXPECT_EQ(objects[2].tint, old);
    EXPECT_EQ(objects[3].tint, old);
    EXPECT_EQ(objects[4].tint, old);
    // Map 30's no-pick flag: the seats still take the free tint, none is picked.
    EXPECT_FALSE(pick_object(objects, down_at(0, 0), true));
    EXPECT_EQ(objects[0].tint, FREE_TINT);
    // A held seat is still picked when the ray hits it first.
    EXPECT_EQ(pick_object(objects, down_at(500, 0), false), 2u);
    EXPECT_EQ(objects[2].tint, POINTED_TINT);
}

TEST(Pointing, SeatKindsOfTheMapArePickable) {
    std::vector<vorn_3d::objects::Object> objects(3);
    objects[0].kind = 133;  // map 0's lean box
    objects[1].kind = 6;    // a chair
    objects[2].kind = 30;   // a stone
    mark_seats(objects, 0);
    EXPECT_TRUE(objects[0].pickable);
    EXPECT_TRUE(objects[1].pickable);
    EXPECT_FALSE(objects[2].pickable);
    mark_seats(objects, 5);  // no seats on map 5
    EXPECT_FALSE(objects[0].pickable);
}

TEST(Tints, RowsByLevelStatusAndKind) {
    const glm::vec3 rows[] = {{0.2f, 0.2f, 0.2f}, {-0.4f, -0.4f, -0.4f}, {0.2f, -0.6f, -0.6f},
                              {1.5f, 1.5f, 1.5f}, {0.3f, 0.2f, -0.5f}};
    struct Case {
        const char* name;
        std::uint16_t kind;
        TintFacts facts;
        std::optional<glm::vec3> tint;
    } cases[] = {
        {"hero level 0", select::HERO, {0, 0, 0, 0}, rows[0]},
        {"hero level 4", select::HERO, {4, 0, 0, 0}, rows[4]},
        {"hero level 5 keeps", select::HERO, {5, 0, 0, 0}, std::nullopt},
        {"player status 5 keeps", select::PLAYER, {0, 5, 0, 0}, std::nullopt},
        {"player status 6 darkens", select::PLAYER, {0, 6, 0, 0}, rows[1]},
        {"monster row 2", select::MONSTER, {0, 0, 2, 0}, rows[2]},
        {"monster row 3", select::MONSTER, {0, 0, 3, 5}, rows[3]},
        {"monster index 5 keeps", select::MONSTER, {0, 0, 5, 0}, std::nullopt},
        {"monster colour 6 darkens over its row", select::MONSTER, {0, 0, 3, 6}, rows[1]},
        {"monster colour 9 darkens without a row", select::MONSTER, {0, 0, 9, 9}, rows[1]},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pass_tint(c.kind, c.facts), c.tint) << c.name;
}

TEST(Tints, OnlyThePassesThatRanAreListed) {
    const std::vector<Drawn> drawn{actor(select::MONSTER, 1, select::CATEGORY_MONSTER, {0, 0, 0}),
                                   actor(select::PLAYER, 2, select::CATEGORY_PLAYER, {500, 0, 0})};
    auto in = ray_input(drawn, 0, 0);
    // The monster pass finds the monster: the other passes never run.
    EXPECT_EQ(point(in).passes, (std::vector<std::uint8_t>{MASK_MONSTER}));
    in.segment = down_at(500, 0);
    EXPECT_EQ(point(in).passes, (std::vector<std::uint8_t>{MASK_MONSTER, MASK_PLAYER}));
    in.segment = down_at(2000, 0);
    EXPECT_EQ(point(in).passes, (std::vector<std::uint8_t>{MASK_MONSTER, MASK_PLAYER, MASK_NPC}));
    // With Alt the NPCs come first; a party row or no ray runs none.
    in.alt = true;
    EXPECT_EQ(point(in).passes, (std::vector<std::uint8_t>{MASK_NPC, MASK_MONSTER, MASK_PLAYER}));
    in.alt = false;
    in.party_candidate = Target{select::PLAYER, 2};
    EXPECT_TRUE(point(in).passes.empty());
    in.party_candidate.reset();
    in.segment.reset();
    EXPECT_TRUE(point(in).passes.empty());
}

TEST(Pointing, GroundItemsPickFirstShownInIdOrderAndLabelTheOthers) {
    std::map<std::uint16_t, vorn_3d::ground::GroundItem> items;
    const auto put = [&](std::uint16_t id, glm::vec3 at, bool seen, bool label) {
        auto& g = items[id];
        g.pick_min = at - glm::vec3(30.0f);
        g.pick_max = at + glm::vec3(30.0f);
        g.seen = seen;
        if (label)
            g.label = glm::vec2(at.x, at.y);
    };
    put(9, {0, 0, 0}, true, true);
    put(4, {0, 0, 100}, false, true);  // hit but not in view
    put(6, {0, 0, 50}, true, false);
    EXPECT_EQ(pick_ground_item(items, down_at(0, 0)), 6);
    // The hit item is marked 0 and lit up, the others in view marked 1 with the free tint; the
    // one out of view is left alone.
    EXPECT_EQ(items[6].mark, 0);
    EXPECT_EQ(items[6].tint, POINTED_TINT);
    EXPECT_EQ(items[9].mark, 1);
    EXPECT_EQ(items[9].tint, FREE_TINT);
    EXPECT_EQ(items[4].mark, 0);
    EXPECT_EQ(items[4].tint, glm::vec3(0.0f));
    EXPECT_FALSE(pick_ground_item(items, down_at(500, 0)));
    EXPECT_EQ(items[6].mark, 1);
    EXPECT_EQ(items[6].tint, FREE_TINT);
    const auto labels = ground_item_labels(items, 9);
    EXPECT_TRUE(labels.empty());
    ASSERT_EQ(ground_item_labels(items, std::nullopt).size(), 1u);
    EXPECT_EQ(ground_item_labels(items, std::nullopt)[0].first, 9);
}

TEST(Pointing, AltTogglesLabelsOncePerPress) {
    AltLabels labels;
    EXPECT_TRUE(labels.step(true));   // shown while held, and toggled on
    EXPECT_TRUE(labels.step(true));   // held on: no second toggle
    EXPECT_TRUE(labels.step(false));  // stays shown
    EXPECT_TRUE(labels.step(true));   // toggled off, shown while held
    EXPECT_FALSE(labels.step(false));
}

TEST(Pointing, RivenStageSetsTheBreakLevel) {
    EXPECT_EQ(break_level(0, 5), 0);
    EXPECT_EQ(break_level(1, 5), 3);
    EXPECT_EQ(break_level(2, 5), 6);
    EXPECT_EQ(break_level(3, 5), 5);
    EXPECT_EQ(break_level(200, 1), 1);
}
