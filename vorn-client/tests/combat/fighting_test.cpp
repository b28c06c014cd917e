// Attacks, casts, the charge, support skills, summons and stat points run through the client
// against the fake server on a stepped clock: their pacing, the bytes each sends, the answers
// that complete them and the refusals in their order.

#include "fight.hpp"

#include <vorn_client/speed.hpp>

#include <functional>

namespace fight_test {
namespace {

using AttackResult = commands::Attack::Result;

Aim swing(std::uint16_t target) {
    return Aim{Aim::Swing{target}};
}

// C1: a level of 21 with `points` to spend.
Bytes level_up(std::uint16_t points) {
    return {0xF3, 0x05, 21, 0, static_cast<std::uint8_t>(points), 0, 100, 0, 200, 0};
}

bool is_skill_event(const Event& e) {
    return std::holds_alternative<events::SkillCast>(e) ||
           std::holds_alternative<events::SkillHit>(e) ||
           std::holds_alternative<events::SkillOnUs>(e);
}

TEST_F(Fight, AttacksArePacedByTheSpeedsAndAnsweredByTheirDamage) {
    auto c = fight_config();
    c.item_speeds = std::make_shared<speed::ItemSpeeds>();  // bare hands: 480 ms a swing
    enter(0x00, {}, c);
    conn->send_c2(monsters({{0x0101, 131, 45}, {0x0102, 140, 45}}));
    ASSERT_TRUE(eventually([&] { return client->snapshot().monsters().size() == 2; }));

    auto first = client->attack(swing(0x0101));
    EXPECT_EQ(sent(), c1({0xD9, 0x01, 0x01, 0x78, 0x03}));
    EXPECT_EQ(event_of<events::OwnAttack>(), (events::OwnAttack{0x0101}));
    // A second attack supersedes the first and waits for the swing's time.
    auto second = client->attack(swing(0x0101));
    EXPECT_EQ(answer(first), AttackResult(std::unexpected(AttackError::Superseded)));
    clock->advance(479ms);
    EXPECT_TRUE(quiet());
    clock->advance(1ms);
    EXPECT_EQ(sent().second, (Bytes{0xD9, 0x01, 0x01, 0x78, 0x03}));
    conn->send_c1(damage(0x0101, 25));
    EXPECT_EQ(answer(second), AttackResult(25));
    EXPECT_EQ(event_of<events::DamageDealt>(), (events::DamageDealt{0, 0, 0x0101, 25}));

    // Refused at once: beyond reach, not in view.
    auto far = client->attack(swing(0x0102));
    EXPECT_EQ(answer(far), AttackResult(std::unexpected(AttackError::TooFar)));
    auto gone = client->attack(swing(0x0999));
    EXPECT_EQ(answer(gone), AttackResult(std::unexpected(AttackError::Gone)));

    // Unanswered for a second.
    auto third = client->attack(swing(0x0101));
    clock->advance(480ms);
    ASSERT_EQ(sent().first, FrameKind::C1);
    clock->advance(999ms);
    EXPECT_TRUE(unanswered(third));
    clock->advance(1ms);
    EXPECT_EQ(answer(third), AttackResult(std::unexpected(AttackError::NoReply)));

    // A relocation ends the attack waiting for its answer, and so does the own death.
    auto moved = client->attack(swing(0x0101));
    ASSERT_EQ(sent().first, FrameKind::C1);
    conn->send_c3(teleported(0, {0, 130, 45}));
    EXPECT_EQ(answer(moved), AttackResult(std::unexpected(AttackError::Gone)));
    clock->advance(480ms);
    auto killed = client->attack(swing(0x0101));
    ASSERT_EQ(sent().first, FrameKind::C1);
    conn->send_c1(died(own));
    EXPECT_EQ(answer(killed), AttackResult(std::unexpected(AttackError::Dead)));
}

TEST_F(Fight, CastsReportTheirHitsAndTheServersCastsForUs) {
    enter(0x00, {9, 10});
    conn->send_c2(monsters({{0x0101, 131, 45}, {0x0102, 132, 45}, {0x0103, 130, 47}}));
    conn->send_c2(player(0x0200, 128, 45));
    ASSERT_TRUE(eventually([&] {
        const auto s = client->snapshot();
        return s.monsters().size() == 3 && s.players().size() == 1;
    }));

    // Our area cast, then every creature within its reach, nearest first.
    auto cast9 = client->attack(Aim{Aim::Area{std::nullopt, 9}});
    EXPECT_EQ(sent(), c3({0x00, 0x1E, 9, 130, 45, 64, 0x00, 0x00, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(sent(), c3({0x00, 0x1D, 9, 130, 45, 0x00, 3, 0x01, 0x01, 0x00, 0x01, 0x02, 0x00, 0x01,
                          0x03, 0x00}));
    // Its echo answers the attack and reports nothing again.
    conn->send_c3(area_cast(own, 9, 130, 45, 64));
    EXPECT_EQ(answer(cast9), AttackResult(0));
    EXPECT_EQ(event_of<events::SkillCast>(),
              (events::SkillCast{CastAim{CastAim::Ground{130, 45, 64}}, own, 9}));
    EXPECT_TRUE(quiet());

    // A cast the server made for us: one report naming all three.
    conn->send_c3(area_cast(own, 10, 130, 45, 64));
    EXPECT_EQ(sent(), c3({0x00, 0x1D, 10, 130, 45, 0x00, 3, 0x01, 0x01, 0x00, 0x01, 0x02, 0x00,
                          0x01, 0x03, 0x00}));
    EXPECT_TRUE(logged("server cast 0A for us at (130,45), hitting [257, 258, 259]"));
    EXPECT_EQ(event_of<events::SkillCast>(),
              (events::SkillCast{CastAim{CastAim::Ground{130, 45, 64}}, own, 10}));
    // Another player's area cast is shown and reports nothing; one out of view is not shown.
    conn->send_c3(area_cast(0x0300, 9, 1, 2, 0));
    conn->send_c3(area_cast(0x0200, 9, 128, 45, 0));
    EXPECT_EQ(event_of<events::SkillCast>(),
              (events::SkillCast{CastAim{CastAim::Ground{128, 45, 0}}, 0x0200, 9}));

    // A creature's cast on us names it when the damage follows.
    conn->send_c3(cast(0x0101, own, 7, false));
    EXPECT_EQ(event_of<events::MonsterStrike>(), (events::MonsterStrike{2, own, 7, 0x0101, 3}));
    conn->send_c1(damage(own, 10));
    auto taken = event_of<events::DamageTaken>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->attacker, std::optional<std::uint16_t>(0x0101));

    // A player's cast that hits us: shown, hit, on us, in that order.
    conn->send_c3(cast(0x0300, own, 3, true));  // out of view: nothing
    conn->send_c3(cast(0x0200, own, 3, true));
    std::vector<Event> seen;
    for (int i = 0; i < 3; ++i)
        if (auto e = event(is_skill_event))
            seen.push_back(*e);
    EXPECT_EQ(seen,
              (std::vector<Event>{events::SkillCast{CastAim{CastAim::Target{own}}, 0x0200, 3},
                                  events::SkillHit{0x0200, own, 3}, events::SkillOnUs{0x0200, 3}}));
}

TEST_F(Fight, ChargedSkillLetsOffWithoutItsChargeOnceCharged) {
    enter(0x00, {40});
    auto charge = client->charge_nova();
    EXPECT_EQ(sent(), c3({0x00, 0x19, 0x3A, 0x12, 0x34}));
    EXPECT_TRUE(answer(charge).value_or(std::unexpected(AttackError::Stopped)));
    auto nova = client->attack(Aim{Aim::Area{std::nullopt, 40}});
    EXPECT_EQ(sent(), c3({0x00, 0x19, 0x28, 0x12, 0x34}));
    // The server's echo of skill 40 answers it.
    conn->send_c3(cast(own, own, 40, false));
    EXPECT_EQ(answer(nova), AttackResult(0));

    // Not charged: the charge goes out first, once the last step's time has passed.
    nova = client->attack(Aim{Aim::Area{std::nullopt, 40}});
    clock->advance(600ms);
    EXPECT_EQ(sent(), c3({0x00, 0x19, 0x3A, 0x12, 0x34}));
    EXPECT_EQ(sent(), c3({0x00, 0x19, 0x28, 0x12, 0x34}));

    conn->send_c1(Bytes{0xBA, 0x12, 0x34, 41, 9});  // another skill: nothing
    conn->send_c1(Bytes{0xBA, 0x12, 0x34, 40, 7});
    EXPECT_EQ(event_of<events::SkillCharge>(), (events::SkillCharge{own, 7}));
}

TEST_F(Fight, EachCommandWritesItsBytes) {
    enter(0x40, {26, 30, 40});
    conn->send_c1(level_up(1));
    ASSERT_TRUE(eventually([&] { return me().points == 1; }));
    using commands::PoseAs, commands::StandAt, commands::TurnTo;
    using proto::msg::Pose;
    // Each row issues its request and gives a wait for its success.
    struct Row {
        const char* what;
        std::function<std::function<bool()>()> issue;
        FrameKind kind;
        Bytes bytes;
        Bytes answer;  // the server's C1 answer, when the request waits for one
    };
    auto ok = [this](auto request) {
        auto shared = std::make_shared<decltype(request)>(std::move(request));
        return std::function<bool()>([shared] {
            auto r = answer(*shared);
            return r && r->has_value();
        });
    };
    const std::vector<Row> rows = {
        {"turn",
         [&] { return ok(client->stand_at(TurnTo{Dir{5}})); },
         FrameKind::C1,
         {0x18, 0x05, 0x7A},
         {}},
        {"pose",
         [&] {
             return ok(client->stand_at(PoseAs{Pose::Lean, Dir{2}}));
         },
         FrameKind::C1,
         {0x18, 0x02, 0x81},
         {}},
        {"stand at",
         [&] {
             return ok(client->stand_at(StandAt{131, 46, Dir{7}}));
         },
         FrameKind::C1,
         {0xD7, 131, 46, 0x70},
         {}},
        {"buff",
         [&] { return ok(client->buff(own, 26)); },
         FrameKind::C3,
         {0x00, 0x19, 26, 0x12, 0x34},
         {}},
        {"summon",
         [&] { return ok(client->summon(30)); },
         FrameKind::C3,
         {0x00, 0x19, 30, 0x12, 0x34},
         {}},
        {"charge",
         [&] { return ok(client->charge_nova()); },
         FrameKind::C3,
         {0x00, 0x19, 0x3A, 0x12, 0x34},
         {}},
        {"add point",
         [&] { return ok(client->add_point(proto::msg::Stat::Energy)); },
         FrameKind::C1,
         {0xF3, 0x06, 0x03},
         {0xF3, 0x06, 0x13, 0x00, 0x2C, 0x01}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto done = row.issue();
        EXPECT_EQ(sent(), row.kind == FrameKind::C3 ? c3(row.bytes) : c1(row.bytes));
        if (!row.answer.empty())
            conn->send_c1(row.answer);
        EXPECT_TRUE(done());
    }
    EXPECT_EQ(me().dir, 7);  // the last facing asked for
    EXPECT_EQ(me().max_mana, 300);
    EXPECT_TRUE(logged("take pose Lean facing 2"));
}

TEST_F(Fight, OutsideTheWorldEveryCommandIsNotInWorld) {
    conn = to_choosing(fight_config());
    ASSERT_TRUE(conn);
    auto walk = client->walk(std::nullopt, dirs({3}), std::nullopt);
    EXPECT_EQ(answer(walk), (commands::Walk::Result(std::unexpected(WalkError::NotInWorld{}))));
    auto turn = client->stand_at(commands::TurnTo{Dir{1}});
    EXPECT_EQ(answer(turn), (commands::Turn::Result(std::unexpected(TurnError::NotInWorld))));
    auto hit = client->attack(swing(1));
    EXPECT_EQ(answer(hit), AttackResult(std::unexpected(AttackError::NotInWorld)));
    using V = commands::Buff::Result;
    auto buff = client->buff(1, 26);
    auto charge = client->charge_nova();
    auto summon = client->summon(30);
    for (auto* r : {&buff, &charge, &summon})
        EXPECT_EQ(answer(*r), V(std::unexpected(AttackError::NotInWorld)));
    auto tp = client->teleport(1, 1);
    EXPECT_EQ(answer(tp), (commands::Teleport::Result(std::unexpected(TeleportError::NotInWorld))));
    auto gate = client->enter_gate(1);
    EXPECT_EQ(answer(gate), (commands::EnterGate::Result(std::unexpected(GateError::NotInWorld))));
    auto point = client->add_point(proto::msg::Stat::Strength);
    EXPECT_EQ(answer(point), (commands::AddPoint::Result(std::unexpected(PointError::NotInWorld))));
    auto halt = client->halt();
    EXPECT_TRUE(answer(halt));
    EXPECT_TRUE(quiet());
}

TEST_F(Fight, RefusalsInTheirOrder) {
    cells[{130, 45}] = 1;  // a safe zone
    enter(0x00, {});
    using Point = commands::AddPoint::Result;
    using Gate = commands::EnterGate::Result;
    using Tele = commands::Teleport::Result;
    auto point = [&] {
        auto r = client->add_point(proto::msg::Stat::Strength);
        return answer(r);
    };
    auto gate = [&] {
        auto r = client->enter_gate(1);
        return answer(r);
    };
    auto teleport = [&](std::uint8_t x, std::uint8_t y) {
        auto r = client->teleport(x, y);
        return answer(r);
    };

    // Stat points: none to spend comes before a request still waiting.
    EXPECT_EQ(point(), Point(std::unexpected(PointError::NoPoints)));
    // (Commands are served before frames: each message is awaited before the next command.)
    conn->send_c1(level_up(1));
    ASSERT_TRUE(eventually([&] { return me().points == 1; }));
    auto waiting = client->add_point(proto::msg::Stat::Strength);
    EXPECT_EQ(sent().second, (Bytes{0xF3, 0x06, 0x00}));
    EXPECT_EQ(point(), Point(std::unexpected(PointError::Busy)));
    conn->send_c1(level_up(0));
    ASSERT_TRUE(eventually([&] { return me().points == 0; }));
    EXPECT_EQ(point(), Point(std::unexpected(PointError::NoPoints)));
    conn->send_c1(Bytes{0xF3, 0x06, 0x10, 0x00, 0x19, 0x00});
    EXPECT_EQ(answer(waiting), Point(25));

    // While walking: turning, attacking, charging and gates are refused.
    auto walk = client->walk(std::nullopt, dirs({3, 3}), std::nullopt);
    ASSERT_EQ(sent().first, FrameKind::C1);
    auto turn = client->stand_at(commands::TurnTo{Dir{1}});
    EXPECT_EQ(answer(turn), (commands::Turn::Result(std::unexpected(TurnError::Walking))));
    auto hit = client->attack(swing(1));
    EXPECT_EQ(answer(hit), AttackResult(std::unexpected(AttackError::Walking)));
    auto charge = client->charge_nova();
    EXPECT_EQ(answer(charge),
              (commands::ChargeNova::Result(std::unexpected(AttackError::Walking))));
    EXPECT_EQ(gate(), Gate(std::unexpected(GateError::Walking)));
    EXPECT_EQ(teleport(131, 45), Tele(std::unexpected(TeleportError::NotHeld)));
    conn->send_c1(skill_list({6}));
    ASSERT_TRUE(eventually([&] { return me().skills.size() == 1; }));
    EXPECT_EQ(teleport(131, 45), Tele(std::unexpected(TeleportError::Busy)));
    clock->advance(800ms);
    ASSERT_TRUE(answer(walk));

    // Skills the class lacks or the character does not know.
    auto summon = client->summon(30);
    EXPECT_EQ(answer(summon), (commands::Summon::Result(std::unexpected(AttackError::NoSkill))));
    auto buff = client->buff(own, 16);
    EXPECT_EQ(answer(buff), (commands::Buff::Result(std::unexpected(AttackError::NoSkill))));

    // Teleports from the safe zone, then too far from open ground.
    conn->send_c3(teleported(0, {0, 130, 45}));
    ASSERT_TRUE(eventually([&] { return me().pos == Pos{0, 130, 45}; }));
    EXPECT_EQ(teleport(134, 45), Tele(std::unexpected(TeleportError::SafeZone)));
    conn->send_c3(teleported(0, {0, 132, 45}));
    ASSERT_TRUE(eventually([&] { return me().pos == Pos{0, 132, 45}; }));
    EXPECT_EQ(teleport(141, 45), Tele(std::unexpected(TeleportError::TooFar)));
    conn->send_c1(died(own));
    ASSERT_TRUE(event_of<events::Died>());
    EXPECT_EQ(teleport(133, 45), Tele(std::unexpected(TeleportError::Dead)));
    EXPECT_EQ(gate(), Gate(std::unexpected(GateError::Dead)));
    EXPECT_TRUE(quiet());
}

}  // namespace
}  // namespace fight_test
