// world_stream [--seconds N]: a world server for soaking the program. It listens on 127.0.0.1
// (an ephemeral port, printed as "127.0.0.1:<port>" on the first line of its output), logs the
// program in to a list of one character, "Hero", places it on the sample world's map 0 and then
// sends, without end, a crowd of players and monsters that come into sight and leave again,
// walk, fight, cast and die, and items that fall to the ground and vanish. Every id comes back
// after a while, so what the program holds stays bounded while its pools keep being filled and
// emptied. It answers the program's pings, serves one connection after another, and stops by
// itself after N seconds (default 3600 plus a minute).
#include <testkit/fake_server.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/server_codec.hpp>
#include <testkit/sight_records.hpp>

#include <vorn_client/vorndec/keys.hpp>

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
namespace lobby = testkit::lobby;
namespace sight = testkit::sight;
using testkit::frame::FrameKind;

constexpr std::uint8_t HERO_X = 158;
constexpr std::uint8_t HERO_Y = 110;
constexpr std::size_t CROWD = 24;      // players and monsters in sight at once, each
constexpr std::size_t ID_RANGE = 200;  // ids of each kind before they come round again
constexpr std::size_t ITEMS = 16;      // items on the ground at once
constexpr auto ROUND = 100ms;

std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}

// A spot near the hero for the `n`th thing, spread over a 17 x 17 tile square.
std::uint8_t near_x(std::size_t n) {
    return static_cast<std::uint8_t>(HERO_X - 8 + n * 7 % 17);
}
std::uint8_t near_y(std::size_t n) {
    return static_cast<std::uint8_t>(HERO_Y - 8 + n * 11 % 17);
}

std::uint16_t player_id(std::size_t n) {
    return static_cast<std::uint16_t>(0x0100 + n % ID_RANGE);
}
std::uint16_t monster_id(std::size_t n) {
    return static_cast<std::uint16_t>(0x2000 + n % ID_RANGE);
}
std::uint16_t item_id(std::size_t n) {
    return static_cast<std::uint16_t>(0x0010 + n % ID_RANGE);
}

Bytes gone(std::uint16_t id) {
    return {0x14, 1, hi(id), lo(id)};
}
Bytes moved(std::uint16_t id, std::uint8_t x, std::uint8_t y, std::uint8_t dir) {
    return {0xD7, hi(id), lo(id), x, y, static_cast<std::uint8_t>((dir & 7) << 4)};
}
Bytes action(std::uint16_t id, std::uint8_t dir, std::uint8_t what, std::uint16_t target) {
    return {0x18, hi(id), lo(id), dir, what, hi(target), lo(target)};
}
Bytes damage(std::uint16_t target, std::uint16_t amount, std::uint8_t kind) {
    return {0xD9, hi(target), lo(target), hi(amount), lo(amount), kind};
}
Bytes died(std::uint16_t id, std::uint16_t killer) {
    return {0x17, hi(id), lo(id), hi(killer), lo(killer)};
}
// C3 body: serial, head, skill, caster, target.
Bytes cast(std::uint8_t skill, std::uint16_t caster, std::uint16_t target) {
    return {0x00, 0x19, skill, hi(caster), lo(caster), hi(target), lo(target)};
}
// A chat line: head 0x00, the name in ten bytes, the text and its end.
Bytes chat(std::string_view name, std::string_view text) {
    Bytes b;
    b.reserve(12 + text.size());
    b.push_back(0x00);
    for (std::size_t i = 0; i < 10; ++i)
        b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : std::uint8_t{0});
    for (const char c : text)
        b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}

// Answers the pings that have come in and drops every other frame; false once the program has
// closed the connection.
bool drain(testkit::FakeConn& conn) {
    for (;;) {
        auto got = conn.recv(1ms);
        if (!got)
            return got.error().find("time") != std::string::npos;
        const auto& p = got->payload;
        if (got->kind == FrameKind::C3 && p.size() >= 6 && p[1] == 0x0E) {
            const std::uint32_t tick = static_cast<std::uint32_t>(p[2]) | p[3] << 8 | p[4] << 16 |
                                       static_cast<std::uint32_t>(p[5]) << 24;
            conn.send_c1(lobby::ping_echo(tick));
        }
    }
}

// The world of one connection until the program leaves or the time is up.
void serve(testkit::FakeConn& conn, Clock::time_point until) {
    if (auto in = lobby::log_in(conn, 7, {{"Hero", 50, 0x20}}); !in) {
        fmt::print(stderr, "world_stream: log-in: {}\n", in.error());
        return;
    }
    if (auto placed = lobby::place(conn, "Hero", {0, HERO_X, HERO_Y}, 0,
                                   lobby::WorldStats{1, 5000, 500, 500, 200, 200, 80, 0});
        !placed) {
        fmt::print(stderr, "world_stream: enter: {}\n", placed.error());
        return;
    }
    conn.send_c4(lobby::empty_inventory());
    std::deque<std::size_t> players, monsters, items;
    std::size_t next_player = 0, next_monster = 0, next_item = 0;
    static constexpr std::array<std::uint8_t, 6> SKILLS{0x01, 0x03, 0x04, 0x07, 0x0A, 0x11};
    static constexpr std::array<std::uint16_t, 3> KINDS{0, 2, 3};
    // The swords that fall: the sample world's Kris, Short Sword and Rune Blade.
    static constexpr std::array<std::uint8_t, 3> SWORDS{0, 1, 5};
    for (std::uint64_t round = 0; Clock::now() < until; ++round) {
        const auto started = Clock::now();
        // Who comes into sight: the crowd fills up, then one of each kind leaves for a new one.
        std::vector<sight::Bytes> came_players, came_monsters, fell;
        while (players.size() < CROWD) {
            const std::size_t n = next_player++;
            players.push_back(n);
            came_players.push_back(sight::player(player_id(n),
                                                 fmt::format("Walker{}", n % ID_RANGE), near_x(n),
                                                 near_y(n), static_cast<std::uint8_t>(n % 8)));
        }
        while (monsters.size() < CROWD) {
            const std::size_t n = next_monster++;
            monsters.push_back(n);
            came_monsters.push_back(sight::monster(monster_id(n), KINDS[n % KINDS.size()],
                                                   near_x(n + 5), near_y(n + 3)));
        }
        while (items.size() < ITEMS) {
            const std::size_t n = next_item++;
            items.push_back(n);
            fell.push_back(
                sight::ground_item(item_id(n), true, near_x(n + 2), near_y(n + 9),
                                   {SWORDS[n % SWORDS.size()],
                                    static_cast<std::uint8_t>((n % 16) << 3), 20, 0, 0, 0, 0}));
        }
        if (!came_players.empty())
            conn.send_c2(sight::list(0x12, came_players));
        if (!came_monsters.empty())
            conn.send_c2(sight::list(0x13, came_monsters));
        if (!fell.empty())
            conn.send_c2(sight::list(0x20, fell));
        // The fights: every player of the crowd steps, swings at a monster, hits it; every
        // third casts; the monsters strike back.
        for (std::size_t i = 0; i < players.size(); ++i) {
            const std::size_t n = players[i];
            const std::uint16_t id = player_id(n);
            const std::uint16_t foe = monster_id(monsters[(i + round) % monsters.size()]);
            const auto dir = static_cast<std::uint8_t>((n + round) % 8);
            if ((n + round) % 4 == 0)
                conn.send_c1(moved(id, near_x(n + round), near_y(n + round), dir));
            if ((n + round) % 3 == 0)
                conn.send_c1(action(id, dir, 120, foe));
            if ((n + round) % 5 == 0)
                conn.send_c3(cast(SKILLS[(n + round) % SKILLS.size()], id, foe));
            if ((n + round) % 2 == 0)
                conn.send_c1(damage(foe, static_cast<std::uint16_t>(10 + (n * 7 + round) % 300),
                                    static_cast<std::uint8_t>(round % 7)));
        }
        for (std::size_t i = 0; i < monsters.size(); ++i) {
            const std::size_t n = monsters[i];
            const std::uint16_t id = monster_id(n);
            const std::uint16_t foe = player_id(players[(i + round) % players.size()]);
            const auto dir = static_cast<std::uint8_t>((n + round) % 8);
            if ((n + round) % 6 == 0)
                conn.send_c1(moved(id, near_x(n + round + 5), near_y(n + round + 3), dir));
            if ((n + round) % 4 == 1)
                conn.send_c1(action(id, dir, 120, foe));
            if ((n + round) % 8 == 3)
                conn.send_c1(damage(foe, static_cast<std::uint16_t>(5 + n % 90), 0));
        }
        // Every round the oldest monster dies and, two rounds later, leaves; the oldest player
        // and item leave too.
        if (round % 2 == 0) {
            const std::size_t dying = monsters.front();
            monsters.pop_front();
            conn.send_c1(died(monster_id(dying), player_id(players.front())));
            conn.send_c1(gone(monster_id(dying)));
        }
        if (round % 3 == 0) {
            conn.send_c1(gone(player_id(players.front())));
            players.pop_front();
        }
        if (round % 2 == 1) {
            const std::uint16_t id = item_id(items.front());
            items.pop_front();
            conn.send_c2(Bytes{0x21, 1, hi(id), lo(id)});
        }
        if (round % 10 == 0)
            conn.send_c1(chat(fmt::format("Walker{}", players.back() % ID_RANGE),
                              fmt::format("round {}", round)));
        if (!drain(conn)) {
            fmt::print(stderr, "world_stream: the program left after {} rounds\n", round);
            return;
        }
        std::this_thread::sleep_until(started + ROUND);
    }
}

}  // namespace

int main(int argc, char** argv) {
    long seconds = 3660;
    if (argc == 3 && std::string_view(argv[1]) == "--seconds") {
        const std::string_view text(argv[2]);
        if (std::from_chars(text.data(), text.data() + text.size(), seconds).ec != std::errc{} ||
            seconds <= 0) {
            fmt::print(stderr, "world_stream: --seconds takes a positive number\n");
            return 2;
        }
    } else if (argc != 1) {
        fmt::print(stderr, "usage: world_stream [--seconds N]\n");
        return 2;
    }
    auto codec = testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables());
    if (!codec) {
        fmt::print(stderr, "world_stream: no server codec for the built-in keys\n");
        return 1;
    }
    testkit::FakeServer server{*codec};
    fmt::print("{}\n", server.address());
    std::fflush(stdout);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        auto conn = server.accept(1s);
        if (conn)
            serve(*conn, until);
    }
    return 0;
}
