#pragma once
// The in-world fixture for walking and fighting: the character enters map 0 at (130, 45) with
// mana and known skills, over a terrain grid whose cells a test may block; builders of the
// server's messages about creatures, players, damage, casts and relocations; and waits for a
// request's answer.

#include "../session/net_fixture.hpp"
#include "../walk/fixture.hpp"

#include <vorn_client/terrain.hpp>

#include <map>
#include <utility>
#include <vector>

namespace fight_test {

using namespace net_test;
using Bytes = std::vector<std::uint8_t>;
using proto::msg::Dir;

constexpr std::uint16_t own = 0x1234;

inline void put_u16be(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// C2: monsters in sight, each (id, x, y) of kind 3.
inline Bytes monsters(
    std::initializer_list<std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>> list) {
    Bytes b{0x13, static_cast<std::uint8_t>(list.size())};
    for (auto [id, x, y] : list) {
        Bytes r(16, 0);
        put_u16be(r, 0, id);
        put_u16be(r, 2, 3);
        r[10] = x;
        r[11] = y;
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// C2: one player in sight.
inline Bytes player(std::uint16_t id, std::uint8_t x, std::uint8_t y) {
    Bytes b{0x12, 1};
    Bytes r(44, 0);
    put_u16be(r, 0, id);
    r[2] = x;
    r[3] = y;
    r[28] = 'P';
    r[38] = x;
    r[39] = y;
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

// C1: damage dealt to `target`.
inline Bytes damage(std::uint16_t target, std::uint16_t amount) {
    Bytes b(5, 0);
    b[0] = 0xD9;
    put_u16be(b, 1, target);
    put_u16be(b, 3, amount);
    return b;
}

// C3: a cast by `caster` at `target`; `hit` sets the flag bit.
inline Bytes cast(std::uint16_t caster, std::uint16_t target, std::uint8_t skill, bool hit) {
    Bytes b(7, 0);
    b[1] = 0x19;
    b[2] = skill;
    put_u16be(b, 3, caster);
    put_u16be(b, 5, target);
    if (hit)
        b[5] |= 0x80;
    return b;
}

// C3: an area cast by `caster` at (x, y) facing `dir`.
inline Bytes area_cast(std::uint16_t caster, std::uint8_t skill, std::uint8_t x, std::uint8_t y,
                       std::uint8_t dir) {
    Bytes b{0x00, 0x1E, skill, 0, 0, x, y, dir};
    put_u16be(b, 3, caster);
    return b;
}

// C3: a teleport (gate 0) or gate move answer.
inline Bytes teleported(std::uint8_t gate, Pos pos) {
    return {0x00, 0x1C, gate, pos.map, pos.x, pos.y};
}

// C3: a respawn with life, mana, experience and money.
inline Bytes respawned(Pos pos, std::uint16_t life, std::uint16_t mana) {
    Bytes b(23, 0);
    b[1] = 0xF3;
    b[2] = 0x04;
    b[3] = pos.x;
    b[4] = pos.y;
    b[5] = pos.map;
    b[7] = static_cast<std::uint8_t>(life);
    b[8] = static_cast<std::uint8_t>(life >> 8);
    b[9] = static_cast<std::uint8_t>(mana);
    b[10] = static_cast<std::uint8_t>(mana >> 8);
    return b;
}

// C1: the own character's death (or another's).
inline Bytes died(std::uint16_t id) {
    Bytes b{0x17, 0, 0};
    put_u16be(b, 1, id);
    return b;
}

// C1: the known skills.
inline Bytes skill_list(const std::vector<std::uint8_t>& skills) {
    Bytes b{0xF3, 0x11, static_cast<std::uint8_t>(skills.size()), 0};
    for (std::size_t i = 0; i < skills.size(); ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        b.push_back(skills[i]);
        b.push_back(0);
    }
    return b;
}

// A frame the client writes: a C1 payload, or a C3 body with the cipher's zero padding to
// whole blocks of 8 bytes.
inline std::pair<FrameKind, Bytes> c1(Bytes payload) {
    return {FrameKind::C1, std::move(payload)};
}
inline std::pair<FrameKind, Bytes> c3(Bytes body) {
    body.resize((body.size() + 7) / 8 * 8, 0);
    return {FrameKind::C3, std::move(body)};
}

inline std::vector<Dir> dirs(std::initializer_list<std::uint8_t> values) {
    std::vector<Dir> out;
    for (auto v : values)
        out.push_back(Dir{v});
    return out;
}

class Fight : public Net {
protected:
    // Cell attributes of map 0; every other cell is 0.
    std::map<std::pair<int, int>, std::uint8_t> cells;

    config::ClientConfig fight_config() {
        auto c = config();
        c.terrain_reader = [this](std::uint8_t file) {
            return walk_tests::terrain_file(cells, file);
        };
        return c;
    }

    // Enters the world as a character of `class_byte` with 200 mana who knows `skills`.
    void enter(std::uint8_t class_byte, std::vector<std::uint8_t> skills,
               std::optional<config::ClientConfig> c = std::nullopt) {
        start(c ? std::move(*c) : fight_config());
        conn = accept();
        ASSERT_TRUE(conn);
        auto in = lobby::log_in(*conn, own, {{"Hero", 20, class_byte}});
        ASSERT_TRUE(in) << in.error();
        lobby::WorldStats stats{0, 0, 100, 100, 200, 200};
        auto placed = lobby::place(*conn, "Hero", {0, 130, 45}, 3, stats);
        ASSERT_TRUE(placed) << placed.error();
        ASSERT_TRUE(reaches<ClientState::InWorld>());
        conn->send_c1(skill_list(skills));
        ASSERT_TRUE(eventually([&] { return me().skills == skills; }));
    }

    Me me() const { return *client->snapshot().me; }

    // The next frame the client wrote.
    std::pair<FrameKind, Bytes> sent(std::chrono::milliseconds limit = 5s) {
        auto f = conn->recv(limit);
        if (!f)
            return {FrameKind::C2, {}};  // nothing: the client never writes C2
        return {f->kind, f->payload};
    }
    // Whether the client writes nothing for a short while.
    bool quiet() { return !conn->recv(150ms).has_value(); }

    // The request's outcome once it arrives; none when it does not within the limit.
    template <class R>
    static std::optional<R> answer(Pending<R>& request, std::chrono::milliseconds limit = 5s) {
        std::optional<R> got;
        eventually([&] { return (got = request.result()).has_value(); }, limit);
        return got;
    }
    // Whether the request is still unanswered a short while later.
    template <class R>
    static bool unanswered(Pending<R>& request) {
        return !answer(request, 100ms).has_value();
    }

    std::unique_ptr<testkit::FakeConn> conn;
};

using AttackResult = commands::Attack::Result;

inline Aim swing(std::uint16_t target) {
    return Aim{Aim::Swing{target}};
}

}  // namespace fight_test
