// Replies parked in the world when the world goes: every requester gets an answer, the lost
// reply's reading (the enumeration's first variant while the client runs), and none hangs.

#include "../items_session/items_fixture.hpp"

namespace items_test {
namespace {

TEST_F(Items, LeavingTheWorldWithThreePendingRepliesAnswersEachAsLost) {
    enter();
    inventory({{12, item(13, 18)}, {13, item(14, 19)}, {14, item(13, 29, 3)}});

    auto castle = client->enter_castle(2, 0);
    sent(FrameKind::C1, {0x9A});
    auto square = client->enter_square(3, 1);
    sent(FrameKind::C1, {0x90});
    auto chaos = client->enter_chaos(2);
    sent(FrameKind::C1, {0xAF});
    ASSERT_TRUE(settled());
    EXPECT_FALSE(castle.result());

    // The server drops the connection: the world and its parked replies go with the session.
    conn->close();
    ASSERT_TRUE(reconnecting("read: io: end of stream"));
    EXPECT_EQ(answer(castle), std::unexpected(CastleError(CastleError::NotInWorld{})));
    EXPECT_EQ(answer(square), std::unexpected(SquareError(SquareError::NotInWorld{})));
    EXPECT_EQ(answer(chaos), std::unexpected(ChaosError(ChaosError::NotInWorld{})));
}

}  // namespace
}  // namespace items_test
