// Attacks, casts and the charge run through the client against the fake server on a stepped
// clock: their pacing, the answers that complete them and the hits they report.

#include "fight.hpp"

#include <vorn_client/speed.hpp>

#include <functional>

namespace fight_test {
namespace {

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

}  // namespace
}  // namespace fight_test
