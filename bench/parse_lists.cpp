// Decoding the server's largest list messages: a C2 frame of 255 players (the most one count
// byte can carry), of 255 monsters and of 255 things on the ground. Reports messages and
// records per second; the application pays this for every such frame the server sends.

#include <testkit/sight_records.hpp>

#include <vorn_client/proto/msg/parse.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace frame = vorn_client::proto::frame;
namespace msg = vorn_client::proto::msg;
namespace sight = testkit::sight;

// The list builders, the decode check and the item count share this constant, so the reported rate
// cannot drift from the size of the lists.
constexpr std::uint16_t records = 255;

frame::Frame players() {
    std::vector<sight::Bytes> list;
    for (std::uint16_t i = 0; i < records; ++i) {
        const auto name = "Player" + std::to_string(i);
        // Ids run from 0x0100 to 0x01FE, so no two records share one. The values i % 200 and i % 8
        // fit a byte and start again within the list: record 200 carries 0 once more.
        list.push_back(sight::player(static_cast<std::uint16_t>(0x0100 + i), name,
                                     static_cast<std::uint8_t>(i % 200), 50,
                                     static_cast<std::uint8_t>(i % 8)));
    }
    return {frame::FrameKind::C2, sight::list(0x12, list)};
}

frame::Frame monsters() {
    std::vector<sight::Bytes> list;
    for (std::uint16_t i = 0; i < records; ++i)
        list.push_back(sight::monster(static_cast<std::uint16_t>(0x2000 + i), i % 60,
                                      static_cast<std::uint8_t>(i % 200), 80));
    return {frame::FrameKind::C2, sight::list(0x13, list)};
}

frame::Frame ground() {
    std::vector<sight::Bytes> list;
    for (std::uint16_t i = 0; i < records; ++i) {
        const auto id = static_cast<std::uint16_t>(0x3000 + i);
        const auto x = static_cast<std::uint8_t>(i % 200);
        // Every fourth record is money, so the list mixes both shapes: i = 0, 4, ... 252 gives 64
        // money records and leaves 191 items.
        if (i % 4 == 0) {
            list.push_back(sight::ground_money(id, true, x, 90, 1000u + i));
        } else {
            list.push_back(sight::ground_item(
                id, i % 2 == 0, x, 90,
                {static_cast<std::uint8_t>(i), 0x18, 0x20, 0x00, 0x00, 0x00, 0x00}));
        }
    }
    return {frame::FrameKind::C2, sight::list(0x20, list)};
}

template <class M>
void parse_list(benchmark::State& state, const frame::Frame& f) {
    std::size_t seen = 0;
    // The frame is built by the caller before this loop, so only parsing and the type check are
    // timed.
    for (auto _ : state) {
        auto m = msg::parse(f);
        benchmark::DoNotOptimize(m);
        // get_if gives null when the variant holds another alternative, so a frame decoded as
        // anything but M sets seen to 0 and the run ends as an error instead of reporting a rate.
        seen = std::get_if<M>(&static_cast<msg::MsgVariant&>(m)) ? records : 0;
    }
    if (seen != records)
        state.SkipWithError("the frame did not decode to its list");
    // Items are records, not frames: 1,000 iterations count as 255,000.
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["bytes"] = static_cast<double>(f.payload.size());
}

void BM_ParsePlayers(benchmark::State& state) {
    // The temporary frame lives until parse_list returns, so the reference it takes stays valid
    // through the whole run.
    parse_list<msg::Msg::PlayersInSight>(state, players());
}
void BM_ParseMonsters(benchmark::State& state) {
    parse_list<msg::Msg::MonstersInSight>(state, monsters());
}
void BM_ParseGround(benchmark::State& state) {
    parse_list<msg::Msg::GroundItems>(state, ground());
}

}  // namespace

BENCHMARK(BM_ParsePlayers);
BENCHMARK(BM_ParseMonsters);
BENCHMARK(BM_ParseGround);

// Defines main, so this file builds a program of its own and cannot be linked with another that
// does the same.
BENCHMARK_MAIN();
