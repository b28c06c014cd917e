// The event, pet and update commands through the client against the fake server: what they
// write, their refusals, and the deadlines of the replies they park.

#include "../session/net_fixture.hpp"
#include "written.hpp"

namespace net_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using update::UpdateError;

std::pair<FrameKind, Bytes> next(testkit::FakeConn& conn, std::size_t c3_size = SIZE_MAX) {
    return events_test::written(conn, c3_size);
}

// The request's outcome once it came (waiting with a real-time limit); none when it did not.
template <class R>
auto outcome(R& request) -> decltype(request.result()) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        if (auto got = request.result(); got || std::chrono::steady_clock::now() > until)
            return got;
        std::this_thread::sleep_for(1ms);
    }
}

TEST_F(Net, UpdatesAreAnsweredByTheServerOrFailAfterFiveSeconds) {
    // Outside the world too: here while the player chooses a character.
    auto conn = to_choosing(config());
    ASSERT_TRUE(conn);

    auto check = client->update_check({1, 2, 3}, "vorn");
    EXPECT_EQ(next(*conn), (std::pair{FrameKind::C1,
                                      Bytes{0xFA, 0x01, 0, 1, 0, 2, 0, 3, 4, 'v', 'o', 'r', 'n'}}));
    conn->send_c2(Bytes{0xFA, 0x01, 0x00, 0, 1, 0, 2, 0, 4});
    EXPECT_EQ(check.wait(), (update::UpdateCheck{update::UpdateCheck::UpToDate{{1, 2, 4}}}));

    // Two chunk requests: the server asks us to wait for one (01 F4: 500 ms); the other and a
    // second check get no answer and fail once their five seconds have passed.
    auto first = client->update_chunk(7, 0x100);
    EXPECT_EQ(next(*conn), (std::pair{FrameKind::C1, Bytes{0xFA, 0x02, 7, 0, 0, 0, 0, 0, 1, 0}}));
    auto second = client->update_chunk(7, 0x200);
    EXPECT_EQ(next(*conn).second[8], 0x02);
    auto unanswered = client->update_check({1, 2, 3}, "vorn");
    next(*conn);
    conn->send_c2(Bytes{0xFA, 0x02, 0x02, 7, 0, 0, 0, 0, 0, 1, 0, 0x01, 0xF4});
    EXPECT_EQ(outcome(first), std::unexpected(UpdateError(UpdateError::Wait{500ms})));

    ASSERT_TRUE(settled());
    clock->advance(5s - 1ms);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(second.result());
    clock->advance(1ms);
    EXPECT_EQ(outcome(second), std::unexpected(UpdateError(UpdateError::Failed{})));
    EXPECT_EQ(outcome(unanswered), std::unexpected(UpdateError(UpdateError::Failed{})));

    // Closing the trainer is written in any phase.
    EXPECT_EQ(client->close_trainer().wait(), (std::expected<void, ShopError>{}));
    EXPECT_EQ(next(*conn), (std::pair{FrameKind::C1, Bytes{0x31}}));
}

TEST_F(Net, EventAndPetCommandsInTheWorld) {
    start();
    EXPECT_EQ(client->event_time(40, 1).wait(), std::unexpected(TimeError::NotInWorld));
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);

    // No ticket, no raven, no open box.
    EXPECT_EQ(client->enter_castle(1, 5).wait(),
              std::unexpected(CastleError(CastleError::NoCloak{})));
    EXPECT_EQ(client->enter_square(1, 5).wait(),
              std::unexpected(SquareError(SquareError::NoTicket{})));
    EXPECT_EQ(client->enter_chaos(5).wait(), std::unexpected(ChaosError(ChaosError::NoArmor{})));
    EXPECT_EQ(client->raven_stance(1, std::nullopt).wait(), std::unexpected(RavenError::NoRaven));
    EXPECT_EQ(client->restore_pet(false).wait(), std::unexpected(ShopError::NotOpen));
    EXPECT_EQ(client->revive(0x21).wait(), std::unexpected(ShopError::NotOpen));
    EXPECT_EQ(client->pet_move(0, 0, BoxMove::Take).wait(), std::unexpected(MoveError::NotOpen));

    // The event number goes out plus one; each time question waits three seconds.
    auto time = client->event_time(40, 1);
    EXPECT_EQ(next(*conn), (std::pair{FrameKind::C1, Bytes{0x91, 0x02, 40}}));
    EXPECT_EQ(client->event_time(40, 2).wait(), std::unexpected(TimeError::Busy));
    auto chaos = client->chaos_time(7);
    EXPECT_EQ(next(*conn), (std::pair{FrameKind::C1, Bytes{0x91, 0x04, 7}}));

    // The trainer is opened by talking to an NPC beside us; it waits two seconds.
    conn->send_c2(Bytes{0x13, 1, 0x01, 0x05, 0x00, 226, 0, 0, 0, 0, 0, 0, 131, 46, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([&] { return client->snapshot().monsters().size() == 1; }));
    EXPECT_EQ(client->open_trainer(0x0999).wait(), std::unexpected(ShopError::Gone));
    auto trainer = client->open_trainer(0x0105);
    EXPECT_EQ(next(*conn, 4), (std::pair{FrameKind::C3, Bytes{0x00, 0x30, 0x01, 0x05}}));
    EXPECT_EQ(client->open_trainer(0x0105).wait(), std::unexpected(ShopError::Busy));

    ASSERT_TRUE(settled());
    clock->advance(2s);
    EXPECT_EQ(outcome(trainer), std::unexpected(ShopError::NoReply));
    EXPECT_FALSE(time.result());
    ASSERT_TRUE(settled());
    clock->advance(1s);
    EXPECT_EQ(outcome(time), std::unexpected(TimeError::NoReply));
    EXPECT_EQ(outcome(chaos), std::unexpected(TimeError::NoReply));
}

}  // namespace
}  // namespace net_test
