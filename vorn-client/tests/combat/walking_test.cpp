// Walks, halts, teleports and gates run through the client against the fake server on a stepped
// clock: the legs go out one at a time, and each way a walk ends answers it.

#include "fight.hpp"

#include <vorn_client/proto/msg/build.hpp>

namespace fight_test {
namespace {

Bytes leg(std::uint8_t x, std::uint8_t y, std::initializer_list<std::uint8_t> steps) {
    const std::vector<std::uint8_t> d(steps);
    return proto::msg::walk(x, y, d);
}

const auto east10 = dirs({3, 3, 3, 3, 3, 3, 3, 3, 3, 3});

TEST_F(Fight, WalkGoesOutInLegsOfTheConfiguredSteps) {
    enter(0x00, {});
    auto walk = client->walk(std::nullopt, east10, std::nullopt);
    // Legs of 4, 4 and 2 steps, each once the previous one has been walked (4 × 400 ms).
    EXPECT_EQ(sent(), c1(leg(130, 45, {3, 3, 3, 3})));
    EXPECT_TRUE(eventually([&] { return me().walking && me().pos == Pos{0, 134, 45}; }));
    clock->advance(1599ms);
    EXPECT_TRUE(quiet());
    clock->advance(1ms);
    EXPECT_EQ(sent(), c1(leg(134, 45, {3, 3, 3, 3})));
    clock->advance(1600ms);
    EXPECT_EQ(sent(), c1(leg(138, 45, {3, 3})));
    clock->advance(799ms);
    EXPECT_TRUE(unanswered(walk));
    clock->advance(1ms);
    EXPECT_EQ(answer(walk), (commands::Walk::Result(Pos{0, 140, 45})));
    EXPECT_FALSE(me().walking);
    EXPECT_EQ(client->snapshot().me->pos, (Pos{0, 140, 45}));
}

TEST_F(Fight, NewerWalkSupersedesAndCarriesTheStepUnderWay) {
    enter(0x00, {});
    auto first = client->walk(std::nullopt, east10, std::nullopt);
    ASSERT_EQ(sent().second, leg(130, 45, {3, 3, 3, 3}));
    // 600 ms in, the character is halfway through its second step, towards (132, 45).
    clock->advance(600ms);
    auto second =
        client->walk(std::nullopt, dirs({5, 5}), std::pair<std::uint8_t, std::uint8_t>{132, 45});
    EXPECT_EQ(answer(first), (commands::Walk::Result(std::unexpected(WalkError::Superseded{}))));
    // That step goes out again from where it began; its 200 ms count towards the leg.
    EXPECT_EQ(sent().second, leg(131, 45, {3, 5, 5}));
    clock->advance(999ms);
    EXPECT_TRUE(unanswered(second));
    clock->advance(1ms);
    EXPECT_EQ(answer(second), (commands::Walk::Result(Pos{0, 132, 47})));

    // A declared start off the character's cell and off any leg.
    auto off = client->walk(std::nullopt, dirs({5}), std::pair<std::uint8_t, std::uint8_t>{9, 9});
    EXPECT_EQ(answer(off), (commands::Walk::Result(std::unexpected(
                               WalkError::Interrupted{InterruptCause::Relocated}))));
    // No steps from the character's own cell: answered at once, nothing sent.
    auto still = client->walk(std::nullopt, {}, std::pair<std::uint8_t, std::uint8_t>{132, 47});
    EXPECT_EQ(answer(still), (commands::Walk::Result(Pos{0, 132, 47})));
    EXPECT_TRUE(quiet());
}

TEST_F(Fight, HaltLetsTheLegUnderWayFinish) {
    enter(0x00, {});
    auto none = client->halt();
    EXPECT_TRUE(answer(none));  // no walk: at once

    auto walk = client->walk(std::nullopt, east10, std::nullopt);
    ASSERT_EQ(sent().second, leg(130, 45, {3, 3, 3, 3}));
    clock->advance(1600ms);
    ASSERT_EQ(sent().second, leg(134, 45, {3, 3, 3, 3}));
    auto halt = client->halt();
    EXPECT_TRUE(unanswered(halt));
    clock->advance(1600ms);
    EXPECT_EQ(answer(walk), (commands::Walk::Result(std::unexpected(WalkError::Held{}))));
    EXPECT_TRUE(answer(halt));
    EXPECT_TRUE(quiet());  // no third leg
    EXPECT_EQ(me().pos, (Pos{0, 138, 45}));
}

TEST_F(Fight, DeathAndRelocationEndTheWalk) {
    enter(0x00, {});
    auto walk = client->walk(std::nullopt, east10, std::nullopt);
    ASSERT_TRUE(sent().second.size() > 0);
    conn->send_c1(died(own));
    EXPECT_EQ(answer(walk), (commands::Walk::Result(std::unexpected(WalkError::Dead{}))));
    EXPECT_TRUE(event_of<events::Died>());
    EXPECT_FALSE(me().alive);
    auto dead = client->walk(std::nullopt, east10, std::nullopt);
    EXPECT_EQ(answer(dead), (commands::Walk::Result(std::unexpected(WalkError::Dead{}))));

    // The respawn brings the character back with the message's life and mana.
    conn->send_c3(respawned({0, 120, 40}, 77, 33));
    auto back = event_of<events::Relocated>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, RelocateKind::Respawn);
    EXPECT_EQ(back->pos, (Pos{0, 120, 40}));
    EXPECT_TRUE(me().alive);
    EXPECT_EQ(me().life, 77);
    EXPECT_EQ(me().mana, 33);

    walk = client->walk(std::nullopt, east10, std::nullopt);
    ASSERT_EQ(sent().second, leg(120, 40, {3, 3, 3, 3}));
    conn->send_c3(teleported(0, {0, 100, 100}));
    EXPECT_EQ(answer(walk), (commands::Walk::Result(std::unexpected(
                                WalkError::Interrupted{InterruptCause::Relocated}))));
    EXPECT_EQ(me().pos, (Pos{0, 100, 100}));
    clock->advance(2s);
    EXPECT_TRUE(quiet());
    // Placed again while in the world: a relocation too.
    conn->send_c3(lobby::enter_world({2, 50, 60}, 1));
    auto placed = event([](const Event& e) {
        const auto* r = std::get_if<events::Relocated>(&e);
        return r && r->pos == Pos{2, 50, 60};
    });
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::get<events::Relocated>(*placed).kind, RelocateKind::Teleport);
}

TEST_F(Fight, TeleportAndGateAnswerWithTheNewPlace) {
    enter(0x00, {6});
    auto tp = client->teleport(134, 47);
    EXPECT_EQ(sent(), c3({0x00, 0x1C, 0x00, 134, 47}));
    EXPECT_TRUE(logged("瞬间移动 from (130,45) to (134,47)"));
    // While it waits: a gate is busy, another teleport too, and a walk counts as relocated.
    auto gate = client->enter_gate(2);
    EXPECT_EQ(answer(gate), (commands::EnterGate::Result(std::unexpected(GateError::Busy))));
    auto again = client->teleport(131, 45);
    EXPECT_EQ(answer(again), (commands::Teleport::Result(std::unexpected(TeleportError::Busy))));
    auto walk = client->walk(std::nullopt, dirs({3}), std::nullopt);
    EXPECT_EQ(answer(walk), (commands::Walk::Result(std::unexpected(
                                WalkError::Interrupted{InterruptCause::Relocated}))));
    conn->send_c3(teleported(0, {0, 134, 47}));
    EXPECT_EQ(answer(tp), (commands::Teleport::Result(Pos{0, 134, 47})));

    gate = client->enter_gate(2);
    EXPECT_EQ(sent(), c3({0x00, 0x1C, 0x02, 0x00, 0x00}));
    EXPECT_TRUE(logged("entering gate 2 at map 0 (134,47)"));
    again = client->teleport(131, 45);
    EXPECT_EQ(answer(again), (commands::Teleport::Result(std::unexpected(TeleportError::Busy))));
    conn->send_c3(teleported(1, {3, 10, 20}));
    EXPECT_EQ(answer(gate), (commands::EnterGate::Result(Pos{3, 10, 20})));
    EXPECT_EQ(me().pos, (Pos{3, 10, 20}));
}

TEST_F(Fight, WalkRefusalsInTheirOrder) {
    cells[{130, 48}] = 4;
    enter(0x00, {});
    using R = commands::Walk::Result;
    auto walk = [&](std::vector<Dir> steps, std::optional<std::uint64_t> pace = std::nullopt) {
        auto r = client->walk(pace, std::move(steps), std::nullopt);
        return answer(r);
    };
    // Held by the client's hold count; a dead character is refused before that.
    client->hold()->store(1);
    EXPECT_EQ(walk(dirs({3})), R(std::unexpected(WalkError::Held{})));
    conn->send_c1(died(own));
    ASSERT_TRUE(event_of<events::Died>());
    EXPECT_EQ(walk(dirs({3})), R(std::unexpected(WalkError::Dead{})));
    conn->send_c3(teleported(0, {0, 130, 45}));
    ASSERT_TRUE(event_of<events::Relocated>());
    client->hold()->store(0);
    // The path: no steps, a blocked third step, a pace whose times leave the clock's range.
    EXPECT_EQ(walk({}), R(std::unexpected(WalkError::Empty{})));
    EXPECT_EQ(walk(dirs({5, 5, 5})), R(std::unexpected(WalkError::Blocked{2, 130, 48})));
    EXPECT_EQ(walk(dirs({3}), ~std::uint64_t{0}), R(std::unexpected(WalkError::TooSlow{})));
    // A map without a terrain file.
    conn->send_c3(teleported(0, {1, 130, 45}));
    ASSERT_TRUE(event_of<events::Relocated>());
    EXPECT_EQ(walk(dirs({3})), R(std::unexpected(WalkError::NoTerrain{1})));
    EXPECT_TRUE(quiet());
}

}  // namespace
}  // namespace fight_test
