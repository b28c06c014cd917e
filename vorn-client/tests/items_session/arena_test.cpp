// The event arenas' messages through the session: castle, square and fortress.

#include "items_fixture.hpp"

namespace items_test {
namespace {

// Plays raw arena frames from a fake server and checks what the session makes of them: the
// snapshot, the typed events and the log lines. The first test runs castle and square messages on
// map 14; the second follows one fortress run on map 19 from its start to its result. Both rely on
// frames being served in the order they were sent, so the event of a later frame shows that the
// earlier ones were handled.
TEST_F(Items, CastleAndSquareMessages) {
    enter({14, 100, 100});
    // The castle run begins: shown before it is announced.
    conn->send_c1(Bytes{0x9B, 0x00, 1, 0, 0, 0, 0x70, 0x11, 12, 0, 0});
    ASSERT_TRUE(event_of<events::VesperSpireBegins>());
    ASSERT_TRUE(client->snapshot().castle);
    EXPECT_EQ(client->snapshot().castle->first, 1);
    conn->send_c1(Bytes{0x9B, 0x02, 1, 0, 0, 0, 0x70, 0x11, 12, 0, 0});
    ASSERT_TRUE(event_of<events::VesperSpireOver>());
    EXPECT_FALSE(client->snapshot().castle);

    struct Line {
        Bytes frame;
        const char* log;
    };
    for (const auto& l : std::vector<Line>{
             {{0x9A, 9}, "Vesper Spire entry refused: Other(9)"},
             {{0xAF, 0x01, 7}, "裂岩堡 entry refused: NoGold"},
             {{0x92, 0x04}, "countdown Starts"},
             {{0x92, 0x09}, "countdown Other(9)"},
             {{0x92, 0x01}, "Gloam Court countdown Starts"},
             {{0x90, 9}, "Gloam Court entry refused: Other(9)"},
         }) {
        conn->send_c1(l.frame);
        EXPECT_TRUE(logged(l.log)) << l.log;
    }
    EXPECT_EQ(event_of<events::Countdown>(), (events::Countdown{1, 4}));
    EXPECT_EQ(event_of<events::Countdown>(), (events::Countdown{4, 9}));
    EXPECT_EQ(event_of<events::GloamCourtCountdown>(), (events::GloamCourtCountdown{1}));

    // The three arena results share 0x93 and are all 27 bytes long here, so length cannot tell
    // them apart. The third byte differs: 0xFF for the castle, 0xFE for the fortress, 1 in the
    // square's frame.
    Bytes castle_result = bytes(std::uint8_t{0x93}, std::uint8_t{1}, std::uint8_t{0xFF},
                                Bytes{'H', 'e', 'r', 'o', 0, 0, 0, 0, 0, 0, 0, 0}, u32le(70),
                                u32le(5000), u32le(300));
    conn->send_c1(castle_result);
    EXPECT_EQ(event_of<events::VesperSpireResult>(),
              (events::VesperSpireResult{"Hero", 70, 5000, 300, 1}));
    EXPECT_TRUE(logged("Vesper Spire result: won score 70 exp 5000 gold 300"));

    Bytes own = bytes(Bytes{'H', 'e', 'r', 'o', 0, 0, 0, 0, 0, 0, 0, 0}, u32le(40), u32le(9),
                      u32le(1));
    conn->send_c1(bytes(std::uint8_t{0x93}, std::uint8_t{2}, std::uint8_t{1}, own));
    ASSERT_TRUE(event_of<events::GloamCourtResult>());
    EXPECT_TRUE(logged("Gloam Court result: rank Some(2), score 40"));
    // Off the fortress maps its result is not ours.
    conn->send_c1(bytes(std::uint8_t{0x93}, std::uint8_t{0}, std::uint8_t{0xFE}, Bytes(12, 0),
                        u32le(1), u32le(2), u32le(3)));
    // Sent again as a marker: once its event arrives, the fortress frame before it has been
    // served, so the missing log line proves something.
    conn->send_c1(castle_result);
    ASSERT_TRUE(event_of<events::VesperSpireResult>());
    // The word "result" matters in the search, because the refusal table above has already logged
    // a line with this arena's name.
    EXPECT_FALSE(log.contains("裂岩堡 result"));
}

TEST_F(Items, FortressRingWallsTheGrid) {
    enter({19, 60, 60});
    conn->send_c1(Bytes{0x9B, 0x05, 1, 0, 2, 0, 3, 0});  // the run begins (state 3)
    ASSERT_TRUE(event_of<events::RivenCragBegins>());
    EXPECT_EQ(client->snapshot().fortress, (FortressStatus{{1, 2, 3}, 3}));

    conn->send_c1(Bytes{0x9B, 0x09, 0, 0, 0, 0, 0, 0});  // the middle ring falls (state 1)
    auto changed = event_of<events::TerrainChanged>();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->rects.front(), (proto::msg::Rect{25, 77, 42, 78}));
    EXPECT_EQ(event_of<events::RivenCragRing>(), (events::RivenCragRing{1}));
    EXPECT_TRUE(logged("裂岩堡: the Middle ring falls"));
    auto grid = client->terrain()->with([](terrain::Terrain& t) { return t.get(19); });
    ASSERT_TRUE(grid);
    // Two opposite corners of each rectangle are probed for bit 8; for the first these are (25,
    // 77) and (42, 78).
    for (const auto& r : changed->rects) {
        EXPECT_EQ(grid->at(r.x1, r.y1) & 8, 8);
        EXPECT_EQ(grid->at(r.x2, r.y2) & 8, 8);
    }
    // The hero's own cell lies outside the walls and keeps the zero it was read with.
    EXPECT_EQ(grid->at(60, 60), 0);

    // A second fall of that ring changes nothing; the run ends for us once.
    conn->send_c1(Bytes{0x9B, 0x09, 0, 0, 0, 0, 0, 0});
    conn->send_c1(Bytes{0x9B, 0x07, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(event_of<events::RivenCragOver>());
    EXPECT_EQ(client->snapshot().fortress.state, 255);
    // The same 0xFE form that was ignored on map 14 is accepted here on map 19.
    conn->send_c1(bytes(std::uint8_t{0x93}, std::uint8_t{1}, std::uint8_t{0xFE}, Bytes(12, 0),
                        u32le(11), u32le(2), u32le(900)));
    ASSERT_TRUE(event_of<events::RivenCragResult>());
    EXPECT_TRUE(logged("裂岩堡 result: won monsters 11 players 2 exp 900"));
    // Counted only after the result has arrived, so the repeated fall, sent earlier, has had its
    // chance to log.
    std::size_t falls = 0;
    for (const auto& l : log.lines())
        falls += l.message == "裂岩堡: the Middle ring falls";
    EXPECT_EQ(falls, 1u);
}

}  // namespace
}  // namespace items_test
