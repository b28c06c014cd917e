// The own character's state: experience, level, points, damage, death, relocation and summons.

#include "../session/test_shared.hpp"

#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/monsters.hpp>

#include <testkit/log_capture.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace std::chrono_literals;
using proto::msg::Pos;
using proto::msg::Stat;
using session::Report;

namespace {

// A character with known numbers, one creature in view, one player in view and one creature
// recently dead. Tests build a new one for each row, so neither state nor log lines carry over.
// The expected texts, such as "hp 50/100", are worked out from these values.
struct Fixture {
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    runtime::Watch<Snapshot> watch{Snapshot::empty(ClientState::Connecting{})};
    // Built from clock and watch, so it must stay declared after them: members are initialised in
    // the order of declaration.
    runner::Shared shared =
        test_shared::make({}, clock, watch, runtime::Broadcast<Event>::make(16));
    session::World world;
    testkit::LogCapture log;

    Fixture() {
        world.name = "Hero";
        world.pos = Pos{2, 100, 100};
        // Life and mana start below their maximum, so that a refill, or its absence, can be seen.
        world.stats.life = 80;
        world.stats.max_life = 100;
        world.stats.mana = 30;
        world.stats.max_mana = 50;
        world.stats.level = 10;
        add_monster(50, "Spider", 102, 100);
        view::Player bob;
        bob.id = 8;
        bob.name = "Bob";
        world.view.players.put(bob);
        // 60 died a moment ago.
        world.view.recent_dead.emplace_back(60, "Wolf");
    }

    // The default map 2 is the one the character stands on.
    void add_monster(std::uint16_t id, std::string name, std::uint8_t x, std::uint8_t y,
                         std::uint8_t map = 2) {
        Monster m;
        m.id = id;
        m.name = std::move(name);
        m.map = map;
        m.x = x;
        m.y = y;
        world.view.monsters.put(m);
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines_of("vorn_client::client::session"))
            out.push_back(l.message);
        return out;
    }

    // The receiving end is dropped on return, so nobody waits for this walk's answer. That is
    // enough here, since the tests only check whether the walk is handed back.
    session::Walking walking() {
        auto [tx, rx] = runtime::OneShot<std::expected<Pos, WalkError>>::make();
        return session::Walking{{}, {}, std::nullopt, {}, {}, {}, std::move(tx), 400, false};
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Experience, SaturatesAndNamesTheCreatureFromViewOrRecentDead) {
    struct Case {
        std::uint32_t exp;
        std::uint16_t from, amount;
        std::uint32_t total;
        std::string line;
    };
    // The name is looked for in the view, then among the recent dead, and is left out if neither
    // has it. In the last row only 15 of the 100 points fit below the 32-bit limit, so the total
    // stops at 4294967295.
    const Case cases[] = {
        {100, 50, 25, 125, "+25 exp for Spider, total 125"},
        {100, 60, 25, 125, "+25 exp for Wolf, total 125"},  // died just before
        {100, 99, 25, 125, "+25 exp, total 125"},
        {0xFFFFFFF0u, 50, 100, 0xFFFFFFFFu, "+100 exp for Spider, total 4294967295"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.world.stats.exp = c.exp;
        // The first field of a Report says whether to publish, the second is the event. The event
        // carries the amount as received, even when the total was capped.
        EXPECT_EQ(f.world.on_exp(c.from, c.amount),
                  (Report{true, events::ExpGained{c.from, c.amount}}));
        EXPECT_EQ(f.world.stats.exp, c.total);
        EXPECT_EQ(f.lines(), Lines{c.line});
    }
}

TEST(Level, OnlyAHigherLevelRefillsAndIsAnnounced) {
    struct Case {
        std::uint16_t level;
        Report report;
        std::uint16_t life, mana;
        Lines lines;
    };
    // Going from 10 to 11 fills life to 120 and mana to 60. With level 10 or 9 they stay at 80 and
    // 30, and there is no event and no log line.
    const Case cases[] = {
        {11, {true, events::LevelUp{11, 5}}, 120, 60, {"level up: 10 -> 11, 5 point(s) to spend"}},
        {10, {true, std::nullopt}, 80, 30, {}},
        {9, {true, std::nullopt}, 80, 30, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Fixture f;
        EXPECT_EQ(f.world.on_level_stats(c.level, 5, 120, 60), c.report);
        // The level is stored as sent, even when it is lower than before; only the refill and the
        // announcement depend on a rise.
        EXPECT_EQ(f.world.stats.level, c.level);
        EXPECT_EQ(f.world.stats.points, 5);
        EXPECT_EQ(f.world.stats.max_life, 120);
        EXPECT_EQ(f.world.stats.max_mana, 60);
        EXPECT_EQ(f.world.stats.life, c.life);
        EXPECT_EQ(f.world.stats.mana, c.mana);
        EXPECT_EQ(f.lines(), c.lines);
    }
}

TEST(Points, EachStatTakesItsAnswer) {
    struct Case {
        Stat stat;
        std::uint16_t points;
        session::Stats want;
        std::string line;
    };
    session::Stats base;
    base.points = 3;
    base.strength = 20;
    base.agility = 21;
    base.vitality = 22;
    base.energy = 23;
    base.command = 24;
    base.max_life = 100;
    base.max_mana = 50;
    // Builds the expected stats from base with one point spent (3 to 2), then applies the row's
    // own change.
    auto with = [&](auto change) {
        auto s = base;
        s.points = 2;
        change(s);
        return s;
    };
    // The 40 in the answer means different things. For strength, agility and command it is the new
    // value. For vitality it is the new maximum life and for energy the new maximum mana, while
    // the stat itself goes up by one, 22 to 23 or 23 to 24.
    const Case cases[] = {
        {Stat::Strength, 3, with([](auto& s) { s.strength = 40; }), "+1 str (40), 2 point(s) left"},
        {Stat::Agility, 3, with([](auto& s) { s.agility = 40; }), "+1 agi (40), 2 point(s) left"},
        {Stat::Command, 3, with([](auto& s) { s.command = 40; }), "+1 cmd (40), 2 point(s) left"},
        {Stat::Vitality, 3, with([](auto& s) { s.vitality = 23, s.max_life = 40; }),
         "+1 vit (40), 2 point(s) left"},
        {Stat::Energy, 3, with([](auto& s) { s.energy = 24, s.max_mana = 40; }),
         "+1 ene (40), 2 point(s) left"},
        {Stat::Strength, 0, with([](auto& s) { s.strength = 40, s.points = 0; }),
         "+1 str (40), 0 point(s) left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Fixture f;
        f.world.stats = base;
        // Set after the copy, because the last row starts with no points: the count must stay at 0
        // and not wrap round.
        f.world.stats.points = c.points;
        f.world.on_point_added(c.stat, 40);
        EXPECT_EQ(f.world.stats, c.want);
        EXPECT_EQ(f.lines(), Lines{c.line});
    }
}

TEST(Damage, TheAttackerIsKnownWithinHalfASecond) {
    struct Case {
        std::optional<std::chrono::milliseconds> ago;  // since the attacker struck; none: never
        std::uint16_t damage;
        std::optional<std::uint16_t> attacker;
        std::uint16_t life;
        std::string line;
    };
    // The limit is exclusive: at 499 ms the attacker is still known, at exactly 500 ms no longer.
    // The damage is applied either way.
    const Case cases[] = {
        {400ms, 30, 50, 50, "Spider hit us for 30, hp 50/100"},
        {499ms, 30, 50, 50, "Spider hit us for 30, hp 50/100"},
        {500ms, 30, std::nullopt, 50, "? hit us for 30, hp 50/100"},
        {600ms, 30, std::nullopt, 50, "? hit us for 30, hp 50/100"},
        {std::nullopt, 30, std::nullopt, 50, "? hit us for 30, hp 50/100"},
        {100ms, 0, 50, 80, "Spider missed us"},
        {100ms, 500, 50, 0, "Spider hit us for 500, hp 0/100"},  // never below 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Fixture f;
        if (c.ago)
            f.world.last_attacker = {50, f.clock->now()};
        // The strike is stamped first and the clock moved afterwards, which makes it exactly c.ago
        // old when the damage arrives.
        f.clock->advance(c.ago.value_or(0ms));
        // The second argument is the one struck. It equals our own id 1 here, so the blow counts
        // as taken; with another id it counts as dealt.
        EXPECT_EQ(f.world.on_damage(1, 1, c.damage, 2, 9, f.clock->now()),
                  (Report{true, events::DamageTaken{c.attacker, 2, 9, c.damage}}));
        EXPECT_EQ(f.world.stats.life, c.life);
        // Cleared even when the strike was too old to be named, so one strike never explains two
        // blows.
        EXPECT_FALSE(f.world.last_attacker);  // taken by the damage
        EXPECT_EQ(f.lines(), Lines{c.line});
    }

    // An attacker that died just before the blow is named from the recent dead.
    Fixture f;
    // Creature 60 is no longer in the view, so its name can only come from the recent dead.
    f.world.last_attacker = {60, f.clock->now()};
    f.world.on_damage(1, 1, 5, 0, 0, f.clock->now());
    EXPECT_EQ(f.lines(), Lines{"Wolf hit us for 5, hp 75/100"});
}

TEST(Damage, DealtIsReportedWithoutPublishing) {
    struct Case {
        std::uint16_t target, damage;
        std::string line;
    };
    // Targets are named from creatures in view, the recent dead and players in view; an id found
    // in none of them is logged as "?". Damage 0 is a miss.
    const Case cases[] = {
        {50, 12, "hit Spider (50) for 12"}, {60, 12, "hit Wolf (60) for 12"},
        {8, 12, "hit Bob (8) for 12"},      {99, 12, "hit ? (99) for 12"},
        {50, 0, "missed Spider (50)"},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Publishing is false because hitting someone else leaves our own state as it was, which
        // the check on life confirms.
        EXPECT_EQ(f.world.on_damage(1, c.target, c.damage, 3, 4, f.clock->now()),
                  (Report{false, events::DamageDealt{3, 4, c.target, c.damage}}));
        EXPECT_EQ(f.world.stats.life, 80);
        EXPECT_EQ(f.lines(), Lines{c.line});
    }
}

TEST(Death, OnceUntilRelocated) {
    Fixture f;
    f.world.walk.emplace(f.walking());
    auto died = f.world.on_died();
    ASSERT_TRUE(died);
    EXPECT_EQ(died->report, (Report{true, events::Died{}}));
    // The walk in progress is moved out of the world and handed to the caller, so the world no
    // longer holds it after the death.
    EXPECT_TRUE(died->walk);
    EXPECT_FALSE(f.world.walk);
    EXPECT_FALSE(f.world.alive);
    EXPECT_EQ(f.world.stats.life, 0);
    // Counts lines of every target, not just the session's, so the later check also shows that the
    // second death logs nothing.
    ASSERT_EQ(f.log.lines().size(), 1u);
    EXPECT_EQ(f.log.lines()[0].level, log::Level::warn);
    EXPECT_EQ(f.lines(), Lines{"died at map 2 (100,100)"});

    EXPECT_FALSE(f.world.on_died());  // already dead: nothing
    EXPECT_EQ(f.log.lines().size(), 1u);

    // The place is the same as before; it is the relocation itself that brings the character back
    // to life, after which a new death counts again.
    f.world.relocate(Pos{2, 100, 100}, RelocateKind::Respawn, f.shared);
    EXPECT_TRUE(f.world.alive);
    EXPECT_TRUE(f.world.on_died());
}

TEST(Relocate, AnotherMapClearsTheViewAndTheArenaState) {
    struct Case {
        Pos to;
        RelocateKind kind;
        bool cleared;
        std::string line;
    };
    // The character starts on map 2, so the first row stays on the map and the second leaves it.
    const Case cases[] = {
        {{2, 10, 11}, RelocateKind::Teleport, false, "Teleport: now map 2 (10,11)"},
        {{0, 130, 120}, RelocateKind::Respawn, true, "Respawn: now map 0 (130,120)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Fixture f;
        auto& w = f.world;
        // Everything that relocating may reset is filled in first, so that each check below can
        // tell cleared from kept.
        w.alive = false;
        w.walk.emplace(f.walking());
        w.shop.emplace();
        w.warehouse.emplace();
        w.chaos_box.emplace();
        w.pet_box.emplace();
        w.castle.emplace();
        w.square = SquareEntry{3, 7};
        w.fortress.state = 1;
        w.fallen_rings = {true, true, false};
        f.shared.placements = 4;

        auto r = w.relocate(c.to, c.kind, f.shared);
        // The 5 is the placement count after this call: it was set to 4 above and goes up by one
        // with the relocation.
        EXPECT_EQ(r.report, (Report{true, events::Relocated{5, c.to, c.kind}}));
        EXPECT_TRUE(r.walk);
        EXPECT_FALSE(w.walk);
        EXPECT_TRUE(w.alive);
        EXPECT_EQ(w.pos, c.to);
        // Shop, warehouse and both boxes close on any relocation, even within the map; castle,
        // square, fortress and rings are reset only when the map changes.
        EXPECT_FALSE(w.shop || w.warehouse || w.chaos_box || w.pet_box);
        EXPECT_EQ(f.shared.placements, 5u);
        EXPECT_EQ(f.shared.last_place, (runner::LastPlace{"Hero", c.to}));
        EXPECT_EQ(w.view.monsters.empty(), c.cleared);
        EXPECT_EQ(w.view.players.empty(), c.cleared);
        EXPECT_EQ(w.view.recent_dead.size(), 1u);  // kept either way
        EXPECT_EQ(!w.castle, c.cleared);
        EXPECT_EQ(w.square == SquareEntry{}, c.cleared);
        EXPECT_EQ(w.fortress == FortressStatus{}, c.cleared);
        EXPECT_EQ(w.fallen_rings == (std::array<bool, 3>{}), c.cleared);
        EXPECT_EQ(f.lines(), Lines{c.line});
    }
}

TEST(Summons, TrackedFromTheServersState) {
    struct Step {
        std::uint16_t id;
        std::uint8_t percent;
        std::uint32_t life;
        bool changed;
        std::vector<OurSummon> after;
    };
    // The steps build on each other. The maximum is estimated from life and percent: 300 at 50
    // gives 600. At 40, 200 would give only 500, so 600 is kept, while 700 at 50 exceeds it and
    // gives 1400. For id 9, full 32-bit life at 1 percent is capped at the same limit. Life 0 at
    // 20 percent keeps the entry, and 0 with 0 removes it.
    const Step steps[] = {
        {7, 0, 0, false, {}},  // unknown and gone: nothing
        {7, 50, 300, true, {{300, 600, 7, 31, 50}}},
        {7, 40, 200, true, {{200, 600, 7, 31, 40}}},  // below the old maximum: kept
        {7, 40, 200, false, {{200, 600, 7, 31, 40}}},
        {7, 50, 700, true, {{700, 1400, 7, 31, 50}}},   // above it: estimated again
        {7, 250, 900, true, {{900, 900, 7, 31, 100}}},  // capped at 100: life is the maximum
        {9, 1, 0xFFFFFFFFu, true, {{900, 900, 7, 31, 100}, {0xFFFFFFFFu, 0xFFFFFFFFu, 9, 31, 1}}},
        {9, 20, 0, true, {{900, 900, 7, 31, 100}, {0, 0, 9, 31, 20}}},
        {7, 0, 0, true, {{0, 0, 9, 31, 20}}},
    };
    std::vector<OurSummon> summons;
    for (const auto& s : steps) {
        // The braces turn the percent into an int; as an 8-bit value it would be printed as a
        // character.
        SCOPED_TRACE(testing::Message() << s.id << " " << int{s.percent} << " " << s.life);
        EXPECT_EQ(session::track_summon(summons, s.id, 31, s.percent, s.life), s.changed);
        EXPECT_EQ(summons, s.after);
    }
}

TEST(Drink, TicksInThirtyTwoBits) {
    // One unit is 24 ticks, so 100 gives 2400. Those last 96 s, which makes a tick 40 ms.
    EXPECT_EQ(session::drink_ticks(100), 2400u);
    EXPECT_EQ(session::drink_time(100), 96s);
    // 2731 is the first input whose result no longer fits: 2730 * 24 is 65520, one step more is
    // 65544. In 16 bits it would wrap to 8.
    EXPECT_EQ(session::drink_ticks(2731), 65544u);  // past 16 bits
    EXPECT_EQ(session::drink_ticks(65535), 1572840u);
}
