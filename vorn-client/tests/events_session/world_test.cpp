// Event entries and the pet trainer's box with a real inventory filled by the server: the
// requests they write, the second request refused as busy, and the deadlines of their replies.

#include "../items_session/items_fixture.hpp"

namespace items_test {
namespace {

TEST_F(Items, EntriesGoOutWithTheirTicketAndWaitThreeSeconds) {
    enter();
    inventory({{12, item(13, 18)}, {13, item(14, 19)}, {14, item(13, 29, 3)}});

    auto castle = client->enter_castle(2, 0);
    EXPECT_EQ(sent(FrameKind::C1, {0x9A}), (Bytes{0x9A, 0x02, 12}));
    EXPECT_EQ(client->enter_castle(2, 0).wait(), std::unexpected(CastleError(CastleError::Busy{})));
    // Busy comes before the ticket check: slot 1 holds no cloak.
    EXPECT_EQ(client->enter_castle(2, 1).wait(), std::unexpected(CastleError(CastleError::Busy{})));

    auto square = client->enter_square(3, 1);
    EXPECT_EQ(sent(FrameKind::C1, {0x90}), (Bytes{0x90, 0x02, 13}));
    auto chaos = client->enter_chaos(2);
    EXPECT_EQ(sent(FrameKind::C1, {0xAF}), (Bytes{0xAF, 0x01, 0x03, 14}));

    EXPECT_EQ(at_deadline(castle, 3s), std::unexpected(CastleError(CastleError::NoReply{})));
    EXPECT_EQ(answer(square), std::unexpected(SquareError(SquareError::NoReply{})));
    EXPECT_EQ(answer(chaos), std::unexpected(ChaosError(ChaosError::NoReply{})));
}

TEST_F(Items, TheTrainersBoxAndTheRaven) {
    enter();
    creature(0x0105, 131, 46);
    const auto horn = item(13, 31);  // the trainer takes it
    inventory({{12, horn}, {30, item(13, 5)}});
    sent(FrameKind::C1, {0xA9, 0x00, 0x00, 30});  // the raven's level is asked for

    auto opened = client->open_trainer(0x0105);
    sent(FrameKind::C3, {0x00, 0x30, 0x01, 0x05});
    conn->send_c3(Bytes{0x00, 0x30, 0x07});
    ASSERT_EQ(answer(opened), (std::expected<void, ShopError>{}));

    EXPECT_EQ(client->restore_pet(true).wait(), (std::expected<void, ShopError>{}));
    sent(FrameKind::C3, {0x00, 0x34, 0x08, 0x00});

    auto revived = client->revive(0x21);
    EXPECT_EQ(sent(FrameKind::C1, {0x86}), (Bytes{0x86, 0x21}));
    EXPECT_EQ(client->revive(0x21).wait(), std::unexpected(ShopError::Busy));

    auto moved = client->pet_move(12, 0, BoxMove::Put);
    const auto w = horn.wire;
    sent(FrameKind::C3, {0x00, 0x24, 0, 12, w[0], w[1], w[2], w[3], w[4], w[5], w[6], 5, 0});
    EXPECT_EQ(client->pet_move(12, 1, BoxMove::Put).wait(), std::unexpected(MoveError::Busy));

    // Rest sends no target, whatever was given.
    EXPECT_EQ(client->raven_stance(0, 0x1234).wait(), (std::expected<void, RavenError>{}));
    EXPECT_EQ(sent(FrameKind::C1, {0xA7}), (Bytes{0xA7, 0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(client->raven_stance(3, 0x0102).wait(), (std::expected<void, RavenError>{}));
    EXPECT_EQ(sent(FrameKind::C1, {0xA7}), (Bytes{0xA7, 0x00, 0x03, 0x01, 0x02}));
    EXPECT_EQ(client->raven_stance(3, std::nullopt).wait(), std::unexpected(RavenError::NoTarget));

    // The move waits 2 s, the revival 3 s.
    EXPECT_EQ(at_deadline(moved, 2s), std::unexpected(MoveError::NoReply));
    EXPECT_FALSE(revived.result());
    EXPECT_EQ(at_deadline(revived, 1s), std::unexpected(ShopError::NoReply));
}

}  // namespace
}  // namespace items_test
