// The combat commands (attacks, casts, the charge, support skills, summons, stat points) through
// the client against the fake server: the bytes each sends, every one refused outside the
// world, and the refusals in their order. Apart from fighting_test.cpp to keep each file's
// compile within about a gigabyte.

#include "fight.hpp"

#include <vorn_client/speed.hpp>

#include <functional>

namespace fight_test {
namespace {

// C1: a level of 21 with `points` to spend.
Bytes level_up(std::uint16_t points) {
    return {0xF3, 0x05, 21, 0, static_cast<std::uint8_t>(points), 0, 100, 0, 200, 0};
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
