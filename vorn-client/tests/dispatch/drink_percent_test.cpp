// The drink effect and the shown percentage at their edges: a drink with a nonzero flag, the
// republish when a drink ends, and a percentage of 0 when none is shown.

#include "../session/net_fixture.hpp"

namespace net_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Dispatch : public Net {
protected:
    // Sends a chat line and waits for its event: the frames sent before it are served by then.
    void served(testkit::FakeConn& conn) {
        conn.send_c1(Bytes{0x00, 'S', 'y', 's', 0, 0, 0, 0, 0, 0, 0, 'o', 'k'});
        ASSERT_TRUE(event_of<events::Chat>());
    }
    Me me() { return *client->snapshot().me; }
};

TEST_F(Dispatch, ADrinkWithANonzeroFlagChangesNothing) {
    start();
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);
    conn->send_c1(Bytes{0x29, 0x01, 100, 0});
    served(*conn);
    EXPECT_EQ(me().drink_until, std::nullopt);
    EXPECT_FALSE(log.contains("酒 for"));
}

TEST_F(Dispatch, TheEndOfADrinkIsPublishedWhenItComes) {
    auto c = config();
    c.item_speeds = std::make_shared<speed::ItemSpeeds>();
    start(c);
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);
    const auto plain = me().speeds;
    ASSERT_TRUE(plain);

    // A drink of 1 lasts 24 ticks of 40 ms and adds 20 to both speeds while it lasts.
    conn->send_c1(Bytes{0x29, 0x00, 1, 0});
    ASSERT_TRUE(eventually([&] { return me().drink_until.has_value(); }));
    const auto drinking = me().speeds;
    ASSERT_TRUE(drinking);
    EXPECT_EQ(drinking->attack, plain->attack + 20);
    ASSERT_TRUE(settled());
    clock->advance(959ms);
    ASSERT_TRUE(settled());
    EXPECT_EQ(me().speeds, drinking);
    // Nothing arrives at the end: the loop's own timer publishes the snapshot again.
    clock->advance(1ms);
    EXPECT_TRUE(eventually([&] { return me().speeds == plain; }));
}

TEST_F(Dispatch, APercentageOfZeroShowsNone) {
    start();
    auto conn = into_world({{"Hero", 12, 1}}, "Hero");
    ASSERT_TRUE(conn);
    // None stored: 0 keeps it none (it does not become a shown 0).
    conn->send_c1(Bytes{0xF3, 0x20, 0});
    served(*conn);
    EXPECT_EQ(client->snapshot().percent, std::nullopt);
    conn->send_c1(Bytes{0xF3, 0x20, 40});
    ASSERT_TRUE(eventually([&] { return client->snapshot().percent == std::optional<std::uint8_t>(40); }));
    // One stored: 0 takes it away.
    conn->send_c1(Bytes{0xF3, 0x20, 0});
    EXPECT_TRUE(eventually([&] { return client->snapshot().percent == std::nullopt; }));
}

}  // namespace
}  // namespace net_test
