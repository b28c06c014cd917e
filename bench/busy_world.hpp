#pragma once
// A session in a busy world, for the benchmarks: 200 players, 300 monsters, 100 things on the
// ground and a full inventory (the 12 worn slots and the 64 of the bag), filled through the
// server's own list messages, decoded and met by the view.

#include <testkit/manual_clock.hpp>
#include <testkit/sight_records.hpp>

#include <vorn_client/client/runner.hpp>
#include <vorn_client/client/session/publish.hpp>
#include <vorn_client/item_names.hpp>
#include <vorn_client/proto/msg/parse.hpp>
#include <vorn_client/terrain.hpp>

#include <string>

namespace busy_world {

using namespace vorn_client;
using namespace vorn_client::client;
namespace frame = proto::frame;
namespace msg = proto::msg;
namespace sight = testkit::sight;

inline constexpr std::uint16_t our_id = 0x0001;
inline constexpr std::size_t player_count = 200;
inline constexpr std::size_t monster_count = 300;
inline constexpr std::size_t ground_count = 100;
inline constexpr std::uint8_t inventory_slots = 76;

template <class M>
M decoded(std::uint8_t head, const std::vector<sight::Bytes>& records) {
    auto m = msg::parse(frame::Frame{frame::FrameKind::C2, sight::list(head, records)});
    return std::get<M>(static_cast<msg::MsgVariant&>(m));
}

// The state the runner shares with a session, and the session's phase (empty in the world).
struct InWorld {
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    runtime::Watch<Snapshot> watch{Snapshot::empty(ClientState::Connecting{})};
    runtime::Broadcast<Event>::Sender events = runtime::Broadcast<Event>::make(256);
    runner::Shared shared{
        config::ClientConfig{},
        clock,
        std::make_shared<runtime::Locked<terrain::Terrain>>(terrain::Terrain("maps")),
        std::make_shared<monsters::MonsterBook>(),
        std::make_shared<std::atomic<std::uint64_t>>(0),
        std::make_shared<runtime::Locked<PingLog>>(),
        watch,
        events};
    session::Phase phase = session::InWorld{};
};

// A session in the busy world.
struct Busy : InWorld {
    Busy() {
        session::World w;
        w.name = "Hero";
        w.pos = msg::Pos{0, 130, 45};
        const items::ItemNames names;
        // The lists come at most 255 records a message, as the count byte allows.
        for (std::size_t from = 0; from < player_count; from += 100) {
            std::vector<sight::Bytes> list;
            for (std::size_t i = from; i < from + 100; ++i) {
                list.push_back(sight::player(static_cast<std::uint16_t>(0x0100 + i),
                                             "Player" + std::to_string(i),
                                             static_cast<std::uint8_t>(i % 200), 50));
            }
            w.view.meet_players(our_id, 0, decoded<msg::Msg::PlayersInSight>(0x12, list).players);
        }
        for (std::size_t from = 0; from < monster_count; from += 100) {
            std::vector<sight::Bytes> list;
            for (std::size_t i = from; i < from + 100; ++i) {
                list.push_back(sight::monster(static_cast<std::uint16_t>(0x2000 + i),
                                              static_cast<std::uint16_t>(i % 60),
                                              static_cast<std::uint8_t>(i % 200), 80));
            }
            w.view.meet_monsters(0, decoded<msg::Msg::MonstersInSight>(0x13, list).monsters,
                                 *shared.monsters);
        }
        std::vector<sight::Bytes> ground;
        for (std::size_t i = 0; i < ground_count; ++i) {
            ground.push_back(sight::ground_item(
                static_cast<std::uint16_t>(0x3000 + i), true, static_cast<std::uint8_t>(i), 90,
                {static_cast<std::uint8_t>(i), 0x18, 0x20, 0x00, 0x00, 0x00, 0x00}));
        }
        w.view.meet_ground(0, decoded<msg::Msg::GroundItems>(0x20, ground).items, names);
        for (std::uint8_t slot = 0; slot < inventory_slots; ++slot) {
            const std::array<std::uint8_t, 7> wire{slot, 0x18, 0x20, 0, 0, 0, 0};
            w.inventory.edit().put(slot, items::Item::decode(wire));
        }
        phase = session::InWorld{std::move(w)};
    }
};

}  // namespace busy_world
