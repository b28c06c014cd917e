// Event entries, the pet trainer's box and the raven, and the pet-level requests after each
// frame, driven through a session started in the world with the tickets and pets in place.

#include "direct.hpp"

#include "../social/fixture.hpp"

namespace events_test {
namespace {

using social_test::item;

TEST_F(Direct, EntriesGoOutWithTheirTicketAndWaitThreeSeconds) {
    session::World w;
    w.inventory.put(0, item(13, 18));     // the cloak
    w.inventory.put(1, item(14, 19));     // the ticket
    w.inventory.put(2, item(13, 29, 3));  // the armour +3
    start(std::move(w));

    auto castle = ask<commands::EnterCastle>(2, 0);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0x9A, 0x02, 12}}));
    auto again = ask<commands::EnterCastle>(2, 0);
    EXPECT_EQ(reply_of(again), std::unexpected(CastleError(CastleError::Busy{})));
    auto wrong = ask<commands::EnterCastle>(2, 1);
    EXPECT_EQ(reply_of(wrong), std::unexpected(CastleError(CastleError::Busy{})));

    auto square = ask<commands::EnterSquare>(3, 1);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0x90, 0x02, 13}}));
    auto chaos = ask<commands::EnterChaos>(2);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0xAF, 0x01, 0x03, 14}}));

    advance(3s - 1ms);
    advance(1ms);
    EXPECT_EQ(reply_of(castle), std::unexpected(CastleError(CastleError::NoReply{})));
    EXPECT_EQ(reply_of(square), std::unexpected(SquareError(SquareError::NoReply{})));
    EXPECT_EQ(reply_of(chaos), std::unexpected(ChaosError(ChaosError::NoReply{})));
}

TEST_F(Direct, TheTrainersBoxAndTheRaven) {
    session::World w;
    w.pet_box.emplace();
    w.inventory.put(12, item(13, 31));  // the trainer takes it
    w.inventory.put(30, item(13, 5));   // the raven
    start(std::move(w));

    auto restored = ask<commands::RestorePet>(true);
    EXPECT_EQ(next(4), (std::pair{FrameKind::C3, Bytes{0x00, 0x34, 0x08, 0x00}}));
    EXPECT_EQ(reply_of(restored), (commands::RestorePet::Result{}));

    auto revived = ask<commands::Revive>(0x21);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0x86, 0x21}}));
    auto busy = ask<commands::Revive>(0x21);
    EXPECT_EQ(reply_of(busy), std::unexpected(ShopError::Busy));

    auto moved = ask<commands::PetMove>(12, 0, BoxMove::Put);
    const auto move = proto::msg::move_from(0, 12, item(13, 31), 5, 0);
    EXPECT_EQ(next(move.size()), (std::pair{FrameKind::C3, move}));
    auto refused = ask<commands::PetMove>(12, 1, BoxMove::Put);
    EXPECT_EQ(reply_of(refused), std::unexpected(MoveError::Busy));

    // Rest sends no target, whatever was given.
    auto rest = ask<commands::RavenStance>(0, 0x1234);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0xA7, 0x00, 0x00, 0xFF, 0xFF}}));
    EXPECT_EQ(reply_of(rest), (commands::RavenStance::Result{}));
    auto aim = ask<commands::RavenStance>(3, 0x0102);
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0xA7, 0x00, 0x03, 0x01, 0x02}}));
    EXPECT_EQ(reply_of(aim), (commands::RavenStance::Result{}));
    auto no_target = ask<commands::RavenStance>(3, std::nullopt);
    EXPECT_EQ(reply_of(no_target), std::unexpected(RavenError::NoTarget));

    // The move waits 2 s, the revive 3 s.
    advance(2s);
    EXPECT_EQ(reply_of(moved), std::unexpected(MoveError::NoReply));
    EXPECT_EQ(revived.try_get().error(), runtime::ReplyState::Pending);
    advance(1s);
    EXPECT_EQ(reply_of(revived), std::unexpected(ShopError::NoReply));
}

TEST_F(Direct, PetLevelsAreAskedOnceAfterAFrame) {
    session::World w;
    w.inventory.put(20, item(13, 5));  // a raven
    w.inventory.put(3, item(13, 4));   // an ashen steed
    start(std::move(w));

    // Any frame in the world runs the step; a drink with a nonzero flag changes nothing else.
    frame(FrameKind::C1, {0x29, 0x01, 100, 0});
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0xA9, 0x00, 0x00, 20}}));
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0xA9, 0x01, 0x00, 3}}));

    // Nothing new: the next frame asks nothing, so the close written after it (once the
    // snapshot shows the frame's life) is the next write.
    frame(FrameKind::C1, {0x26, 0xFF, 0x00, 77});
    ASSERT_TRUE(shows([](const Snapshot& s) { return s.me && s.me->life == 77; }));
    auto closed = ask<commands::CloseTrainer>();
    EXPECT_EQ(next(), (std::pair{FrameKind::C1, Bytes{0x31}}));
    EXPECT_EQ(reply_of(closed), (commands::CloseTrainer::Result{}));
}

}  // namespace
}  // namespace events_test
