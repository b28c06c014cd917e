// Action events over spy pools: appearing and teleport visuals, damage numbers, monster attack
// starts, skill uses, effect ends, and the action-speed list.

#include "scenes/world/action_events.hpp"

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vis_test;
using namespace vorn_3d::scenes::world::visuals;

// The speed an action is left with: the last entry for it.
float speed_of(const std::vector<std::pair<std::size_t, float>>& list, std::size_t action) {
    // The list may name an action more than once, and a later entry overwrites an earlier one when
    // it is applied in order. So the loop runs to the end and does not stop at the first match. An
    // action that is not in the list gives -1.
    float v = -1.0f;
    for (const auto& [a, s] : list)
        if (a == action)
            v = s;
    return v;
}

// Marks and pending casts of the hero are kept under this key with id 0, not under the hero's own
// id, which is 3 in these tests.
const select::Target HERO_KEY{select::HERO, 0};
const select::Target PLAYER_5{select::PLAYER, 5};

// Handles a batch of events on a stage built for this call. The state lives in the fixture, so a
// second run in the same test continues from the first. The default hook does nothing, and the
// default clock of 10000 is what the teleport times below are measured against.
void run(Fixture& f, std::vector<ActionEvent> events, float clock = 10000.0f,
         const EventHooks& hooks = {[] {}}) {
    auto s = f.stage();
    action_events(s, events, clock, hooks);
}

TEST(ActionSpeeds, ListOrderAndOverwrites) {
    const auto slow = action_speeds(0, 0);
    // The 84 entries include repeats: action 46 is in the list twice, so this is not the number of
    // different actions.
    ASSERT_EQ(slow.size(), 84u);
    EXPECT_EQ(slow.front().first, 34u);
    EXPECT_EQ(slow.back().first, 193u);
    EXPECT_EQ(std::count_if(slow.begin(), slow.end(), [](auto& e) { return e.first == 46; }), 2);
    EXPECT_FLOAT_EQ(speed_of(slow, 34), 0.6f);
    EXPECT_FLOAT_EQ(speed_of(slow, 46), 0.3f);
    const auto fast = action_speeds(250, 0);
    // With 250 as the first value both actions gain exactly 1.0 over the slow list: 0.6 becomes
    // 1.6 and 0.3 becomes 1.3.
    EXPECT_FLOAT_EQ(speed_of(fast, 34), 1.6f);
    EXPECT_FLOAT_EQ(speed_of(fast, 46), 1.3f);
    EXPECT_FLOAT_EQ(speed_of(fast, 62), 0.38f);
    const auto magic = action_speeds(0, 100);
    EXPECT_FLOAT_EQ(speed_of(magic, 146), 0.65f);
    EXPECT_FLOAT_EQ(speed_of(magic, 149), 0.8f);
}

TEST(ActionSpeeds, WrittenIntoTheLoadedPlayerModelOnly) {
    Fixture f;
    f.vis.hero_speeds = {250, 0};
    // The list reaches action 193 but there are only 50 entries here, so this also runs through
    // actions that have no place to be written to.
    f.players.player_play.assign(50, {});
    auto s = f.stage();
    apply_action_speeds(s);
    EXPECT_EQ(f.players.player_play[34].speed, 0.0f);  // no player model
    // An empty model is enough, as only its presence counts. The same stage is used again and sees
    // the change, because it refers to the fixture's pools.
    f.players.player = model::Model{};
    apply_action_speeds(s);
    EXPECT_FLOAT_EQ(f.players.player_play[34].speed, 1.6f);
    EXPECT_FLOAT_EQ(f.players.player_play[46].speed, 1.3f);
}

TEST(ActionEvents, OneAppearingEffectPerPlacement) {
    Fixture f;
    f.add_hero(3, 10, 10);
    // All three events carry placement 7, so they count as one arrival and give one effect. The
    // number is remembered between runs, and the 8 below is a new arrival that adds a second.
    run(f, {act::HeroPlaced{7}, act::HeroPlaced{7}, act::Relocated{7, 0}});
    ASSERT_EQ(f.kinds(), (std::vector<std::uint16_t>{2072}));
    EXPECT_EQ(f.creates()[0].made.actor, std::optional<std::uint16_t>(3));
    EXPECT_TRUE(f.creates()[0].terrain == false);  // the stage has no terrain
    run(f, {act::HeroPlaced{8}});
    EXPECT_EQ(f.kinds().size(), 2u);
}

TEST(ActionEvents, TeleportVisualWithinFiveSecondsOfTheRequest) {
    struct Row {
        std::optional<float> teleport_at, command_at;
        bool fade;
    };
    // At clock 10000 a request at 9000 is 1000 old and fades, while one at 4000 is 6000 old and
    // does not. In the last row the request is recent too, but a sent command takes precedence and
    // there is no fade.
    const Row rows[] = {{9000.0f, std::nullopt, true},
                        {4000.0f, std::nullopt, false},
                        {std::nullopt, std::nullopt, false},
                        {9000.0f, 9500.0f, false}};
    for (const Row& r : rows) {
        Fixture f;
        auto& hero = f.add_hero(3, 10, 10);
        f.vis.teleport_at = r.teleport_at;
        f.vis.command_sent_at = r.command_at;
        run(f, {act::Relocated{4, 1}});
        // Both times are used up by the relocation whichever visual was chosen, so they cannot
        // affect the next one.
        EXPECT_FALSE(f.vis.teleport_at);
        EXPECT_FALSE(f.vis.command_sent_at);
        if (r.fade) {
            EXPECT_EQ(hero.anim.action, 147u);
            EXPECT_EQ(hero.anim.frame, 5.0f);
            EXPECT_EQ(f.kinds(), (std::vector<std::uint16_t>{1983}));
            EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{118}));
            EXPECT_EQ(hero.fade, 3);
        } else {
            // Without the fade the hero gets the same effect as on being placed in the world.
            EXPECT_EQ(f.kinds(), (std::vector<std::uint16_t>{2072}));
        }
        // A relocation that follows a command also resets the camera; the other rows end with a
        // yaw of 30.
        if (r.command_at) {
            EXPECT_EQ(f.yaw, 0.0f);
            EXPECT_FALSE(f.pitch);
            EXPECT_FALSE(f.returning);
        } else {
            EXPECT_EQ(f.yaw, 30.0f);
        }
    }
}

TEST(ActionEvents, DamageNumbersAndColours) {
    struct Row {
        bool hero;
        std::uint16_t damage;
        std::uint8_t kind;
        std::int32_t value;
        glm::vec3 colour;
        float size;
    };
    // A damage of 0 is stored as -1, white for the hero and grey for others. Kind 0 is red on the
    // hero and orange on others. Kinds 1 and 3 are drawn at size 50 instead of 15, and kind 9,
    // which has no colour of its own, comes out white.
    const Row rows[] = {
        {true, 0, 0, -1, glm::vec3{1.0f}, 15},  {false, 0, 0, -1, glm::vec3{0.5f}, 15},
        {true, 12, 0, 12, {1, 0, 0}, 15},       {false, 12, 0, 12, {1, 0.6f, 0}, 15},
        {false, 30, 1, 30, {0, 1, 1}, 50},      {false, 30, 3, 30, {0, 0.6f, 1}, 50},
        {false, 30, 5, 30, {0, 1, 0}, 15},      {false, 30, 9, 30, glm::vec3{1.0f}, 15},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.add_hero(3, 10, 10);
        f.add_monster(8, 10, 20, 20);
        // Damage to the hero carries no id; any other damage names its target, here monster 8.
        if (r.hero)
            run(f, {act::HeroDamage{r.kind, r.damage}});
        else
            run(f, {act::Damage{r.kind, 8, r.damage}});
        const auto& p = f.points.points[0];
        SCOPED_TRACE(r.damage);
        EXPECT_TRUE(p.live);
        EXPECT_EQ(p.value, r.value);
        EXPECT_EQ(p.colour, r.colour);
        EXPECT_EQ(p.size, r.size);
        EXPECT_EQ(p.position.z, 140.0f);
        // One hit takes one slot only.
        EXPECT_FALSE(f.points.points[1].live);
    }
}

TEST(ActionEvents, FullPointsDropTheNumberAndMissingActorsShowNone) {
    Fixture f;
    f.add_monster(8, 10, 20, 20);
    // With every slot live there is no room, so the hit on monster 8 has to be dropped and must
    // not replace a number on show. The second event names id 99, which nobody has.
    for (auto& p : f.points.points)
        p.live = true;
    const auto before = f.points.points;
    run(f, {act::Damage{0, 8, 5}, act::Damage{0, 99, 5}});
    EXPECT_EQ(f.points.points[0].value, before[0].value);
}

TEST(ActionEvents, MonsterAttackTargets) {
    Fixture f;
    f.add_hero(3, 10, 10);
    auto& plain = f.add_monster(8, 10, 20, 20);
    auto& guard = f.add_monster(9, 611, 20, 22);
    // Both events name 44. Monster 8 still ends up aiming at the hero, id 3, while monster 9, made
    // with 611, keeps 44. The third number is the direction, in steps of 45 degrees from 1: 3
    // gives 90 and 5 gives 180.
    run(f, {act::MonsterAttack{1, 44, 3, 8}, act::MonsterAttack{1, 44, 5, 9}});
    EXPECT_EQ(plain.target, std::optional<std::uint16_t>(3));
    EXPECT_EQ(guard.target, std::optional<std::uint16_t>(44));
    EXPECT_EQ(plain.attack_timer, 1);
    EXPECT_FLOAT_EQ(plain.walker.facing, 90.0f);
    EXPECT_FLOAT_EQ(guard.walker.facing, 180.0f);
    // A cast turns toward its target and sounds its skill.
    run(f, {act::MonsterAttack{2, 3, 3, 8}});
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{80}));
    EXPECT_FLOAT_EQ(plain.walker.facing, 315.0f);  // toward −x and −y
}

TEST(ActionEvents, SkillUseRecordsTheCast) {
    Fixture f;
    f.add_hero(3, 10, 10);
    auto& other = f.add_character(5, 12, 10);
    // The top byte of the second aim is a turn, where 255 steps make a full circle: 64 gives about
    // 90.35 degrees. The last event comes from id 77, which is not in the scene: its sound 112 is
    // still played, but no cast is recorded, so two remain.
    run(f, {act::SkillUsed{3u << 16, 3, 19}, act::SkillUsed{1u | 64u << 24, 5, 62},
            act::SkillUsed{3u << 16, 77, 19}});
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{112, 462, 112}));
    EXPECT_EQ((f.vis.pending_casts.at({select::HERO, 0})), 3u << 16);
    EXPECT_EQ((f.vis.pending_casts.at({select::PLAYER, 5})), 1u | 64u << 24);
    EXPECT_EQ(f.vis.pending_casts.size(), 2u);
    EXPECT_EQ(f.vis.marks[HERO_KEY].skill, 19);
    EXPECT_NEAR(other.walker.facing, 64.0f * 360.0f / 255.0f, 1e-4f);
    // A plain attack of the player drops its cast.
    run(f, {act::PlayerAttack{5, 3}});
    EXPECT_FALSE(f.vis.pending_casts.contains({select::PLAYER, 5}));
    EXPECT_FLOAT_EQ(other.walker.facing, 90.0f);
}

TEST(ActionEvents, EffectEndedSkill16OnCharacterAndMonster) {
    Fixture f;
    auto& c = f.add_character(5, 12, 10);
    auto& m = f.add_monster(8, 10, 20, 20);
    auto s = f.stage();
    const auto info = caster_info(0, 626, false);
    hit_visuals(s, 16, 5, {}, info, {c.walker.position, 0.0f}, 0.0f);
    hit_visuals(s, 16, 8, {}, info, {m.walker.position, 0.0f}, 0.0f);
    // Both actors' joints are in one pool, so they are counted by owner as well as by bitmap.
    const auto live = [&](std::uint16_t id) {
        return std::count_if(f.fx.joints.begin(), f.fx.joints.end(), [&](const auto& j) {
            return j.alive && j.bitmap == 300 && j.owner == effects::joints::Owner::actor(id);
        });
    };
    // Makes sure the joints exist first; otherwise the count of 0 after the end would prove
    // nothing.
    ASSERT_EQ(live(5), 5);
    ASSERT_EQ(live(8), 5);
    run(f, {act::EffectEnded{5, 16}, act::EffectEnded{8, 16}});
    // The flag is bit 256 for both, kept in `aura` for a character and in `effects` for a monster.
    EXPECT_EQ(c.aura & 256u, 0u);
    EXPECT_EQ(m.effects & 256u, 0u);
    EXPECT_EQ(live(5), 0);
    // Ending the effect removes the joints of the character only; the monster's five stay alive
    // although its bit is clear.
    EXPECT_EQ(live(8), 5);
}

TEST(ActionEvents, EffectEndsOfMonstersClearTheirBits) {
    Fixture f;
    auto& m = f.add_monster(8, 10, 20, 20);
    m.effects = 256u;
    // Effect 201 belongs to bit 256 and effect 202 to bit 8.
    run(f, {act::EffectEnded{8, 201}});
    EXPECT_EQ(m.effects, 0u);
    m.effects = 8u;
    run(f, {act::EffectEnded{8, 202}});
    EXPECT_EQ(m.effects, 0u);
    // Starts from 12 to show that just the one bit goes: 12 without 8 leaves 4.
    m.effects = 8u | 4u;
    run(f, {act::EffectEnded{8, 202}});
    EXPECT_EQ(m.effects, 4u);
}

TEST(ActionEvents, LevelUpDeathMarksAndRepeats) {
    Fixture f;
    auto& hero = f.add_hero(3, 10, 10);
    f.add_character(5, 12, 10);
    bool cleared = false;
    EventHooks hooks;
    hooks.clear_attack_target = [&] { cleared = true; };
    // Set beforehand so that the stop caused by the death can be seen.
    hero.walker.walking = true;
    // The death event has no id and applies to the hero. Of the two repeats, id 3 is the hero's
    // and lands under HERO_KEY, while id 5 lands under PLAYER_5.
    run(f, {act::LevelUp{5}, act::Died{}, act::SkillRepeat{3, 4}, act::SkillRepeat{5, 1}}, 0.0f,
        hooks);
    // The joints, the effect and the sound come from the level-up of character 5.
    EXPECT_EQ(f.joints().size(), 15u);
    EXPECT_EQ(f.kinds(), (std::vector<std::uint16_t>{2071}));
    EXPECT_EQ(f.sounds, (std::vector<std::uint16_t>{152}));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(hero.dying, 1);
    EXPECT_FALSE(hero.walker.walking);
    EXPECT_EQ(f.vis.marks[HERO_KEY].repeat, 4);
    EXPECT_EQ(f.vis.marks[PLAYER_5].repeat, 1);
}

TEST(ActionEvents, RavenAttackStartsTheOwnersDiveOrStrike) {
    // The hero's raven has tag 0; another player's raven is found by its owner's id.
    struct Case {
        std::uint16_t owner;
        std::uint8_t value;
        std::size_t raven;  // the raven expected to start
        std::uint8_t state;
        std::uint16_t clip;
    };
    const Case cases[] = {
        {3, 0, 0, raven::DIVING, raven::CLIP_DIVE},
        {3, 1, 0, raven::STRIKING, raven::CLIP_STRIKE},
        {7, 0, 1, raven::DIVING, raven::CLIP_DIVE},
        {7, 1, 1, raven::STRIKING, raven::CLIP_STRIKE},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.add_hero(3, 10, 10);
        f.add_character(7, 12, 10);
        // The second raven's tag and owner id differ on purpose, so a search by the wrong one
        // would not find it.
        f.ravens.ravens.resize(2);
        f.ravens.ravens[0].owner_tag = 0;
        f.ravens.ravens[1].owner_tag = 1;
        f.ravens.ravens[1].owner_id = 7;
        run(f, {act::RavenAttack{c.owner, 40, c.value}});
        const raven::Raven& started = f.ravens.ravens[c.raven];
        // With exactly two ravens, 1 minus the index gives the other one, which must stay
        // untouched.
        const raven::Raven& other = f.ravens.ravens[1 - c.raven];
        EXPECT_EQ(started.state, c.state) << c.owner << "/" << int(c.value);
        EXPECT_EQ(started.strike_target, std::optional<std::uint16_t>{40});
        EXPECT_EQ(other.state, raven::FAST);
        EXPECT_FALSE(other.strike_target);
        EXPECT_EQ(f.ravens.sounds, (std::vector<std::uint16_t>{c.clip}));
    }

    // Without a known hero id even id 3 names another player's raven: none here, nothing starts.
    Fixture f;
    f.ravens.ravens.resize(1);
    run(f, {act::RavenAttack{3, 40, 0}, act::RavenAttack{9, 40, 1}});
    EXPECT_EQ(f.ravens.ravens[0].state, raven::FAST);
    EXPECT_TRUE(f.ravens.sounds.empty());
}

TEST(ActionEvents, SessionEventsTranslate) {
    namespace ev = vorn_client::client::events;
    using vorn_client::client::CastAim;
    const auto cast = action_event_of(ev::SkillCast{CastAim{CastAim::Ground{12, 34, 64}}, 5, 9});
    ASSERT_TRUE(cast);
    // The aim is packed into four bytes: 1 in the lowest for a ground target, then x, y and the
    // turn. Here that is 1 + 12 × 256 + 34 × 65536 + 64 × 16777216 = 1075973121.
    EXPECT_EQ(std::get<act::SkillUsed>(*cast).aim, 1u | 12u << 8 | 34u << 16 | 64u << 24);
    const auto hit = action_event_of(ev::DamageDealt{1, 0, 8, 30});
    ASSERT_TRUE(hit);
    EXPECT_EQ(std::get<act::Damage>(*hit).id, 8);
    // An event with no visual gives an empty result, not a default event.
    EXPECT_FALSE(action_event_of(ev::Notice{"x"}));
    // Entering the world places the hero; another player's effect 16 is its level-up.
    vorn_client::client::Me me;
    // This count becomes the placement number, which is what keeps one arrival from being shown
    // twice.
    me.placements = 3;
    const auto placed = action_event_of(ev::EnteredWorld{me});
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::get<act::HeroPlaced>(*placed).placement, 3u);
    const auto up = action_event_of(ev::PlayerEffect{0x404});
    ASSERT_TRUE(up);
    // The id 0x404 is 1028, more than one byte holds, so a cut-off id would fail here.
    EXPECT_EQ(std::get<act::LevelUp>(*up).id, 0x404);
    // Our own effect's end comes again as `EffectEnded` with our id: it is taken once.
    EXPECT_FALSE(action_event_of(ev::OwnEffectEnded{16}));
}

}  // namespace
