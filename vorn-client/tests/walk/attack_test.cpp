/*
 * Drives the attack logic by hand in a small fixed arena, with a manual clock in place of timers.
 * An attack passes attack_check, is stored in the world by start and goes out through advance once
 * it is due; advance also ends it with NoReply when the answer is late, while finish ends it with
 * a result. The tests compare exact action lists, so the order of turn, event, cast and hit report
 * is fixed too. Charging, buffs and summons have checks of their own, and inputs that break
 * several rules at once show which refusal wins.
 */
#include "fixture.hpp"

#include <vorn_client/client/attack.hpp>
#include <vorn_client/speed.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

using namespace walk_tests;
using namespace std::chrono_literals;
namespace attack = vorn_client::client::attack;
using plan::Action;
using plan::Publish;
using plan::Write;
using proto::frame::FrameKind;

namespace {

using AttackReply = Reply<std::uint16_t, AttackError>;
using Bytes = std::vector<std::uint8_t>;
// The character's own object id. Its two bytes differ, so packets that carry it show the byte
// order: 0x12 first, then 0x34.
constexpr std::uint16_t own = 0x1234;

Monster creature(std::uint16_t id, std::uint8_t x, std::uint8_t y, bool npc = false,
                 std::optional<std::string> owner = std::nullopt) {
    Monster m;
    m.name = "m";
    m.id = id;
    m.npc = npc;
    m.owner = std::move(owner);
    // The argument has been moved from by now, so the flag must be read from the member. A
    // creature with an owner counts as a summon.
    m.summon = m.owner.has_value();
    m.x = x;
    m.y = y;
    return m;
}

// The character at (10, 10) facing 0, with creatures east of it, an NPC, a summon and a player.
session::World arena() {
    auto w = world_at();
    w.skills = {55, 9, 40, 5, 13, 24};
    w.stats.mana = 100;
    // Squared distances from (10, 10) order the hit lists below: 100 is at 4, 104 at 5 and 101 at
    // 9. Creatures 102 and 103 stand 9 and 10 cells off, on either side of the longer swing reach.
    // The NPC 200 and the summon 201 are closest, so a hit list that let them in would show it at
    // once.
    for (auto m : {creature(100, 12, 10), creature(101, 13, 10), creature(102, 19, 10),
                   creature(103, 20, 10), creature(104, 12, 11), creature(200, 11, 10, true),
                   creature(201, 11, 11, false, "bob")})
        w.view.monsters.put(m);
    view::Player p;
    p.id = 300;
    p.x = 10;
    p.y = 12;
    w.view.players.put(p);
    return w;
}

Aim swing(std::uint16_t t) {
    return Aim{Aim::Swing{t}};
}
Aim skill_at(std::uint16_t t, std::uint8_t s) {
    return Aim{Aim::Skill{t, s}};
}
Aim area(std::optional<std::uint16_t> t, std::uint8_t s) {
    return Aim{Aim::Area{t, s}};
}
Aim toward(std::uint8_t s, std::uint8_t x, std::uint8_t y) {
    return Aim{Aim::Toward{s, x, y}};
}

config::ClientConfig config_with(std::uint64_t swing_ms) {
    config::ClientConfig c;
    c.swing_ms = swing_ms;
    return c;
}

// An attack run as the attack command and the loop's attack timer run it.
struct Fighter {
    // Time moves only when a test advances it, so due and ready times can be compared exactly.
    testkit::ManualClock clock;
    session::World world = arena();
    config::ClientConfig config = config_with(700);

    bool start(Aim aim, AttackReply& reply) {
        // The check has to come first: the next line moves the aim away, and start is given an aim
        // that has already passed.
        EXPECT_TRUE(attack::attack_check(world, aim));
        return attack::start(world, std::move(aim), reply.take(), clock.now());
    }
    plan::Actions advance() { return attack::advance(world, config, own, clock.now()); }
    // One step of a new attack that is due at once.
    plan::Actions strike(Aim aim) {
        AttackReply reply;
        EXPECT_TRUE(start(std::move(aim), reply));
        auto actions = advance();
        // Dropping the unanswered attack and making the character ready lets the next strike go
        // out at the same clock time. Otherwise it would supersede this one and wait out the step
        // time.
        world.attack.reset();
        world.ready = clock.now();
        return actions;
    }
};

Write c1(Bytes b) {
    return Write{FrameKind::C1, std::move(b)};
}
Write c3(Bytes b) {
    return Write{FrameKind::C3, std::move(b)};
}

}  // namespace

TEST(AttackCheck, RefusalsInOrderAndTargetPositions) {
    using E = AttackError;
    struct Case {
        const char* what;
        std::uint8_t class_byte;
        Aim aim;
        std::expected<std::optional<Pos>, AttackError> want;
    };
    const auto at = [](std::uint8_t x, std::uint8_t y) {
        return std::expected<std::optional<Pos>, AttackError>(Pos{0, x, y});
    };
    // Several rows sit right at a limit: swings reach 2 cells, or 9 with class byte 0x40, and
    // skill 5 reaches 6, from x 10 to 16. Skill 1 at the absent target 999 must give NoSkill and
    // not Gone, which puts the skill check ahead of the target lookup. Skill 13 is known, so its
    // row gets past NoSkill and fails on the 100 mana. An area cast without a target succeeds with
    // an empty position, which is not a refusal.
    const std::vector<Case> cases = {
        {"swing reach 2", 0x00, swing(100), at(12, 10)},
        {"swing beyond 2", 0x00, swing(101), std::unexpected(E::TooFar)},
        {"class 2 swing at 9", 0x40, swing(102), at(19, 10)},
        {"class 2 swing at 10", 0x40, swing(103), std::unexpected(E::TooFar)},
        {"npc", 0x40, swing(200), std::unexpected(E::Npc)},
        {"somebody's summon", 0x40, swing(201), std::unexpected(E::Npc)},
        {"not in view", 0x40, swing(999), std::unexpected(E::Gone)},
        {"player", 0x00, swing(300), at(10, 12)},
        {"skill at a target", 0x00, skill_at(101, 55), at(13, 10)},
        {"skill out of range", 0x00, skill_at(102, 55), std::unexpected(E::TooFar)},
        {"no target skill", 0x00, skill_at(101, 66), std::unexpected(E::NoSkill)},
        {"unknown skill", 0x00, skill_at(101, 1), std::unexpected(E::NoSkill)},
        {"skill check before target", 0x00, skill_at(999, 1), std::unexpected(E::NoSkill)},
        {"mana", 0x00, skill_at(101, 13), std::unexpected(E::NoMana)},
        {"area without target", 0x00, area(std::nullopt, 9), std::optional<Pos>{}},
        {"area at a target", 0x00, area(101, 9), at(13, 10)},
        {"area target too far", 0x00, area(102, 9), std::unexpected(E::TooFar)},
        {"not an area skill", 0x00, area(std::nullopt, 5), std::unexpected(E::NoSkill)},
        {"toward within range", 0x00, toward(5, 16, 10), at(16, 10)},
        {"toward beyond kind-4 range", 0x00, toward(5, 17, 10), std::unexpected(E::TooFar)},
        {"toward kind 3 has no reach", 0x00, toward(24, 60, 60), at(60, 60)},
        {"toward a target skill of kind 0", 0x00, toward(1, 11, 10), std::unexpected(E::NoSkill)},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh arena, so a class byte set for one does not carry over to the
        // next.
        auto w = arena();
        w.class_ = c.class_byte;
        EXPECT_EQ(attack::attack_check(w, c.aim), c.want) << c.what;
    }
    auto w = arena();
    // The walk holds next to nothing; being there is enough to refuse a swing that would otherwise
    // pass. It stays in place for the last check, so Dead is shown to take precedence over
    // Walking.
    w.walk.emplace(
        session::Walking{{}, {}, {}, {}, {}, {}, Reply<Pos, WalkError>().take(), 400, false});
    EXPECT_EQ(attack::attack_check(w, swing(100)), std::unexpected(E::Walking));
    w.alive = false;
    EXPECT_EQ(attack::attack_check(w, swing(100)), std::unexpected(E::Dead));
}

TEST(Attack, SecondAttackSupersedesAndWaitsForReady) {
    Fighter f;
    const auto t0 = f.clock.now();
    AttackReply first, second;
    EXPECT_TRUE(f.start(swing(100), first));
    auto step = f.advance();
    EXPECT_FALSE(step.empty());            // the step went out
    EXPECT_EQ(f.world.ready, t0 + 700ms);  // swing_ms without an item speed table
    EXPECT_TRUE(f.world.attack->sent);
    // Once the step is sent, due changes its meaning: it is now the deadline for an answer, one
    // second after sending.
    EXPECT_EQ(f.world.attack->due, t0 + 1s);

    f.clock.advance(100ms);
    // The first step keeps the character busy until 700 ms, so at 100 ms the new attack is stored
    // but has to wait. start returns false, the earlier caller is answered at once, and due
    // becomes the ready time.
    EXPECT_FALSE(f.start(swing(100), second));
    EXPECT_EQ(first.answer(), (commands::Attack::Result(std::unexpected(AttackError::Superseded))));
    EXPECT_EQ(f.world.attack->due, t0 + 700ms);
    EXPECT_FALSE(f.world.attack->sent);

    f.clock.advance(600ms);
    step = f.advance();
    // No turn is sent this time, because the first step left the character facing 3. Id 100
    // travels as 0x00, 0x64, and the last byte is the facing.
    EXPECT_EQ(step, (std::vector<Action>{Event{events::OwnAttack{100}},
                                         c1({0xD9, 0x00, 0x64, 0x78, 0x03})}));
    // The step time counts from the send at 700 ms, not from the request at 100 ms.
    EXPECT_EQ(f.world.ready, t0 + 1400ms);

    // No answer within a second.
    f.clock.advance(1s);
    // The step left at 700 ms, so at 1700 ms its deadline is just reached, and that moment already
    // counts as too late.
    EXPECT_TRUE(f.advance().empty());
    EXPECT_EQ(second.answer(), (commands::Attack::Result(std::unexpected(AttackError::NoReply))));
    EXPECT_FALSE(f.world.attack);
}

TEST(Attack, StepTimeFromTheSpeedsWithAnItemSpeedTable) {
    Fighter f;
    // An empty table is enough: its presence switches the step time from the fixed 700 ms to one
    // worked out from the speeds.
    f.config.item_speeds = std::make_shared<speed::ItemSpeeds>();
    const auto t0 = f.clock.now();
    AttackReply bare, nova;
    f.start(swing(100), bare);
    f.advance();
    // 7 / 0.6 = 11.67 is rounded up to 12, and a tick is 40 ms.
    EXPECT_EQ(f.world.ready, t0 + 480ms);  // bare hands: 7 frames at 0.6 a tick, 12 ticks
    f.world.attack.reset();
    // The clock has not moved, so without this the next attack would be held until 480 ms and
    // advance would send nothing.
    f.world.ready = t0;
    f.start(area(std::nullopt, 40), nova);
    f.advance();
    EXPECT_EQ(f.world.ready, t0 + 960ms);  // skill 40 takes 24 ticks at any speed
}

TEST(Attack, SwingTurnsFirstWhenTheFacingChanges) {
    Fighter f;
    // The arena starts at facing 0 and east is 3. The turn is published and sent before the swing,
    // whose last byte repeats the new facing.
    EXPECT_EQ(f.strike(swing(100)),
              (std::vector<Action>{Publish{}, c1({0x18, 0x03, 0x7A}), Event{events::OwnAttack{100}},
                                   c1({0xD9, 0x00, 0x64, 0x78, 0x03})}));
    // The facing is kept in the world, so a later attack toward the same side needs no turn.
    EXPECT_EQ(f.world.dir, 3);
    // Toward the player straight south.
    EXPECT_EQ(f.strike(swing(300)),
              (std::vector<Action>{Publish{}, c1({0x18, 0x05, 0x7A}), Event{events::OwnAttack{300}},
                                   c1({0xD9, 0x01, 0x2C, 0x78, 0x05})}));
}

TEST(Attack, CastsAndTheirHitReports) {
    testkit::LogCapture log;
    Fighter f;
    // With no turn needed, the cast and its hit report are what remains. The report holds the
    // caster's cell, a count, and three bytes per creature: the id, high byte first, and a zero.
    // The aimed creature 101 is named in the cast and not in the report, which lists 100 and 104.
    f.world.dir = 3;  // already facing east
    // A fan skill (kind 2) at a creature: the cast, then the others in the fan.
    EXPECT_EQ(f.strike(skill_at(101, 55)),
              (std::vector<Action>{
                  c3({0x00, 0x19, 55, 0x00, 101}),
                  c3({0x00, 0x1D, 55, 10, 10, 0x00, 2, 0x00, 100, 0x00, 0x00, 104, 0x00})}));
    // The log writes skill numbers in hexadecimal: 37 is skill 55.
    EXPECT_TRUE(log.contains("casting skill 37 at 101, sweeping [100, 104]"));

    // The same skill at a player reports no hits.
    EXPECT_EQ(f.strike(skill_at(300, 55)), (std::vector<Action>{Publish{}, c1({0x18, 0x05, 0x7A}),
                                                                c3({0x00, 0x19, 55, 0x01, 0x2C})}));
    EXPECT_TRUE(log.contains("casting skill 37 at 300"));

    // An area skill around the caster: the area cast at its own cell with the facing's angle,
    // then every creature within reach, nearest first.
    f.world.dir = 3;
    // The time stored with a cast is when it lapses. This one lapsed a millisecond ago, while the
    // new cast of skill 9 gets three seconds from now.
    f.world.recent_casts.emplace_back(10, f.clock.now() - 1ms);
    // Nothing is aimed at, so 101 is in the report as well. The NPC 200 and the summon 201 stand
    // nearer than all three and are still left out, and 102 is out of reach at 9 cells. Facing 3
    // gives the angle byte 64.
    EXPECT_EQ(f.strike(area(std::nullopt, 9)),
              (std::vector<Action>{c3({0x00, 0x1E, 9, 10, 10, 64, 0x00, 0x00, 0xFF, 0xFF, 0x00}),
                                   c3({0x00, 0x1D, 9, 10, 10, 0x00, 3, 0x00, 100, 0x00, 0x00, 104,
                                       0x00, 0x00, 101, 0x00})}));
    EXPECT_TRUE(log.contains("casting skill 09 at (10,10), hitting [100, 104, 101]"));
    ASSERT_EQ(f.world.recent_casts.size(), 1u);  // the expired cast is dropped
    EXPECT_EQ(f.world.recent_casts.front(), std::make_pair(std::uint8_t{9}, f.clock.now() + 3s));

    // A kind-4 skill toward a cell casts at that cell; nothing stands there.
    const auto toward_cell = f.strike(toward(5, 16, 10));
    // An empty hit list sends no report, so the cast stands alone. The cell is straight east, so
    // no turn precedes it either.
    ASSERT_EQ(toward_cell.size(), 1u);
    EXPECT_EQ(toward_cell[0],
              Action(c3({0x00, 0x1E, 5, 16, 10, 64, 0x00, 0x00, 0xFF, 0xFF, 0x00})));
}

TEST(Attack, ChargedSkillFortyLetsOffWithoutTheCharge) {
    testkit::LogCapture log;
    // In the packets below 0x3A marks the charge and 0x28, which is 40, the release. Both carry
    // the character's own id where a cast at a creature has its target.
    Fighter f;
    // Not charged: the charge goes out first.
    EXPECT_EQ(f.strike(area(std::nullopt, 40)),
              (std::vector<Action>{c3({0x00, 0x19, 0x3A, 0x12, 0x34}),
                                   c3({0x00, 0x19, 0x28, 0x12, 0x34})}));
    EXPECT_TRUE(log.contains("letting off 曜轮迸发, charged: false"));

    // charge returns the payload for the caller to send and sets the flag. The next release sees
    // the flag, sends one packet instead of two and clears it.
    auto payload = attack::charge(f.world, own);
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, (Bytes{0x00, 0x19, 0x3A, 0x12, 0x34}));
    EXPECT_TRUE(f.world.charging);
    EXPECT_TRUE(log.contains("charging 曜轮迸发"));
    EXPECT_EQ(f.strike(area(std::nullopt, 40)),
              (std::vector<Action>{c3({0x00, 0x19, 0x28, 0x12, 0x34})}));
    EXPECT_FALSE(f.world.charging);
    EXPECT_TRUE(log.contains("letting off 曜轮迸发, charged: true"));

    // Any other step clears the charge.
    ASSERT_TRUE(attack::charge(f.world, own));
    // A charge left standing after a swing would make a later release leave out its charge packet.
    f.strike(swing(100));
    EXPECT_FALSE(f.world.charging);

    // The charge is refused like an area cast of skill 40.
    f.world.stats.mana = 49;
    // Faults pile up from here without the earlier ones being cleared, so the order is tested too:
    // Walking outranks NoSkill, which outranks NoMana. The flag stays clear through all three
    // refusals.
    EXPECT_EQ(attack::charge(f.world, own), std::unexpected(AttackError::NoMana));
    f.world.skills = {};
    EXPECT_EQ(attack::charge(f.world, own), std::unexpected(AttackError::NoSkill));
    f.world.walk.emplace(
        session::Walking{{}, {}, {}, {}, {}, {}, Reply<Pos, WalkError>().take(), 400, false});
    EXPECT_EQ(attack::charge(f.world, own), std::unexpected(AttackError::Walking));
    EXPECT_FALSE(f.world.charging);
}

TEST(Attack, WhichAnswerASentStepWaitsFor) {
    struct Case {
        Aim aim;
        bool damage_to_100;                // the damage dealt to creature 100
        std::optional<std::uint8_t> echo;  // the echo of an area cast of this skill
    };
    // A step at one target is answered by damage to it, a cast without a target by its echo, and
    // an area cast with a target by either. The two casts without a target must not take damage to
    // 100 as their answer, although it stands nearby.
    const std::vector<Case> cases = {
        {swing(100), true, std::nullopt}, {skill_at(100, 55), true, std::nullopt},
        {area(100, 9), true, 9},          {area(std::nullopt, 9), false, 9},
        {toward(5, 16, 10), false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(debug_form(c.aim));
        Fighter f;
        AttackReply reply;
        f.start(c.aim, reply);
        EXPECT_FALSE(attack::awaits_damage(f.world, 100));  // not sent yet
        // A swing has no skill, so 0 is asked about in its place.
        EXPECT_FALSE(attack::awaits_echo(f.world, c.aim.skill().value_or(0)));
        f.advance();
        EXPECT_EQ(attack::awaits_damage(f.world, 100), c.damage_to_100);
        EXPECT_FALSE(attack::awaits_damage(f.world, 101));
        // An empty optional equals no number, so the swing and the targeted skill expect false for
        // all three skills.
        for (std::uint8_t skill : {5, 9, 55})
            EXPECT_EQ(attack::awaits_echo(f.world, skill), c.echo == skill);
        // finish answers the caller and removes the attack together, so nothing is left that could
        // time out later.
        attack::finish(f.world, 7);
        EXPECT_EQ(reply.answer(), (commands::Attack::Result(7)));
        EXPECT_FALSE(f.world.attack);
    }
}

TEST(Attack, StepRefusedWhenTheTargetChangedMeanwhile) {
    Fighter f;
    AttackReply first, second;
    f.start(swing(100), first);
    f.advance();
    f.start(swing(100), second);  // waits for ready
    // The second swing has passed its check by now. The creature then goes from 2 cells away to 5,
    // beyond the reach of 2.
    f.world.view.monsters.update(100, [](Monster& m) { m.x = 15; });
    f.clock.advance(700ms);
    // advance checks the aim again when the step comes due. Nothing is sent, and the attack ends
    // with the refusal as its answer.
    EXPECT_TRUE(f.advance().empty());
    EXPECT_EQ(second.answer(), (commands::Attack::Result(std::unexpected(AttackError::TooFar))));
    EXPECT_FALSE(f.world.attack);
}

TEST(Buff, ChecksInOrder) {
    using E = AttackError;
    // The world is built anew for each row. Its 25 mana is enough for skill 26 and too little for
    // 27, while 16 and 28 are not among the known skills.
    auto elf = [] {
        auto w = arena();
        w.class_ = 0x40;
        w.skills = {26, 27};
        w.stats.mana = 25;
        view::Player near;
        near.id = 301;
        near.x = 22;  // 12 cells east: 144 < 145
        near.y = 10;
        // Both copies differ from near in one respect besides the id: far is a cell further out,
        // where 13 * 13 = 169 is over the limit, and elsewhere is the same cell on another map.
        view::Player far = near;
        far.id = 302;
        far.x = 23;
        view::Player elsewhere = near;
        elsewhere.id = 303;
        elsewhere.map = 1;
        for (const auto& p : {near, far, elsewhere})
            w.view.players.put(p);
        return w;
    };
    struct Case {
        const char* what;
        std::uint8_t skill;
        std::uint16_t target;
        std::expected<void, AttackError> want;
    };
    // The summon 201, which attack_check refuses as Npc, is a valid target here. A monster is
    // refused as Gone although it is in view, just like an id that is absent.
    const std::vector<Case> cases = {
        {"on oneself", 26, own, {}},
        {"player 12 away", 26, 301, {}},
        {"player 13 away", 26, 302, std::unexpected(E::TooFar)},
        {"another map", 26, 303, std::unexpected(E::TooFar)},
        {"our summon", 26, 201, {}},
        {"a monster", 26, 100, std::unexpected(E::Gone)},
        {"not in view", 26, 999, std::unexpected(E::Gone)},
        {"another class's buff", 16, own, std::unexpected(E::NoSkill)},
        {"not known", 28, own, std::unexpected(E::NoSkill)},
        {"mana", 27, own, std::unexpected(E::NoMana)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attack::buff_check(elf(), own, c.skill, c.target), c.want) << c.what;
    auto dead = elf();
    dead.alive = false;
    // Skill 16 would give NoSkill on its own, so this also shows that death is checked first.
    EXPECT_EQ(attack::buff_check(dead, own, 16, own), std::unexpected(E::Dead));
}

TEST(Summon, ChecksInOrder) {
    using E = AttackError;
    // Class, known skills and mana decide these cases, so the plain world will do without the
    // arena's creatures.
    auto caster = [](std::uint8_t class_byte, std::uint16_t mana) {
        auto w = world_at();
        w.class_ = class_byte;
        w.skills = {30, 31};
        w.stats.mana = mana;
        return w;
    };
    // Skill 30 is known and mana is plentiful, so it is the class that gets refused.
    EXPECT_EQ(attack::summon_check(caster(0x00, 500), 30), std::unexpected(E::NoSkill));
    EXPECT_EQ(attack::summon_check(caster(0x40, 500), 32), std::unexpected(E::NoSkill));
    EXPECT_EQ(attack::summon_check(caster(0x40, 500), 40), std::unexpected(E::NoSkill));
    // 30 mana is exactly enough for skill 30; the next line shows that one less is not.
    EXPECT_TRUE(attack::summon_check(caster(0x40, 30), 30));
    EXPECT_EQ(attack::summon_check(caster(0x40, 29), 30), std::unexpected(E::NoMana));
    // The same kind already out needs no mana; another kind does.
    auto out = caster(0x40, 0);
    out.summons.push_back(OurSummon{100, 100, 9, 400, 100});
    EXPECT_TRUE(attack::summon_check(out, 30));
    EXPECT_EQ(attack::summon_check(out, 31), std::unexpected(E::NoMana));
    // Nothing listed while a summon percentage is shown.
    auto shown = caster(0x40, 0);
    // With the list empty, the percentage alone waives the mana. Skill 31, refused just above at 0
    // mana, now passes.
    shown.percent = 50;
    EXPECT_TRUE(attack::summon_check(shown, 31));
    auto dead = caster(0x40, 500);
    dead.alive = false;
    // Class, skill and mana are all in order, so the refusal can come from death alone.
    EXPECT_EQ(attack::summon_check(dead, 30), std::unexpected(E::Dead));
}
