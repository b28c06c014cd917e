#pragma once
// A character in the world with frames of the item, window and arena messages to send it, and
// waits for the answers to its requests.

#include "../session/net_fixture.hpp"

#include <testkit/sight_records.hpp>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace items_test {

using namespace net_test;
using Bytes = std::vector<std::uint8_t>;
using proto::msg::SlotItem;

// `b6`: the harmony option byte.
inline items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
                        std::uint8_t durability = 10, std::uint8_t b6 = 0) {
    std::array<std::uint8_t, 7> w{index, static_cast<std::uint8_t>(level << 3), durability, 0,
                                  0,     static_cast<std::uint8_t>(group << 4), b6};
    return items::Item::decode(w);
}

// Bytes one after another: numbers, byte lists and items' wire bytes.
inline void put(Bytes& out, std::uint8_t b) {
    out.push_back(b);
}
inline void put(Bytes& out, const Bytes& bs) {
    out.insert(out.end(), bs.begin(), bs.end());
}
inline void put(Bytes& out, const items::Item& i) {
    out.insert(out.end(), i.wire.begin(), i.wire.end());
}
template <class... P>
Bytes bytes(const P&... parts) {
    Bytes out;
    (put(out, parts), ...);
    return out;
}
inline Bytes u32le(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
inline Bytes u16be(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// A list of (slot, item) records after `head`, with the count byte last in the head.
inline Bytes slot_items(Bytes head, const std::vector<SlotItem>& list) {
    head.push_back(static_cast<std::uint8_t>(list.size()));
    for (const auto& e : list)
        put(head, bytes(e.slot, e.item));
    return head;
}

class Items : public Net {
protected:
    static constexpr std::uint16_t shop_npc = 0x0040;  // kind 226, an NPC

    void enter(Pos pos = {0, 130, 45}) {
        auto c = config();
        // The fortress maps read an empty grid, so that walls show as set bits.
        c.terrain_reader = [](std::uint8_t) -> std::optional<std::vector<std::uint8_t>> {
            return std::vector<std::uint8_t>(3 + terrain::grid_cells, 0);
        };
        start(std::move(c));
        conn = into_world({{"Hero", 12, 1}}, "Hero", pos);
        ASSERT_TRUE(conn);
    }

    // An NPC (or, with another kind, a monster) comes into sight.
    void creature(std::uint16_t id, std::uint8_t x, std::uint8_t y, std::uint16_t kind = 226) {
        conn->send_c2(testkit::sight::list(0x13, {testkit::sight::monster(id, kind, x, y)}));
        ASSERT_TRUE(eventually([&] {
            const auto snap = client->snapshot();  // the loop reads into it: keep it alive
            for (const auto& m : snap.monsters())
                if (m.id == id)
                    return true;
            return false;
        }));
    }

    // The whole inventory, as the server sends it.
    void inventory(const std::vector<SlotItem>& list) {
        conn->send_c4(slot_items({0x00, 0xF3, 0x10}, list));
        ASSERT_TRUE(eventually([&] { return client->snapshot().inventory().size() == list.size(); }));
    }

    // The payload of the next frame the client wrote, which must be of `kind` and start with
    // `head` (a C3 head includes the serial byte).
    Bytes sent(FrameKind kind, std::initializer_list<std::uint8_t> head) {
        auto f = lobby::expect(*conn, kind, head);
        EXPECT_TRUE(f) << f.error();
        return f ? f->payload : Bytes{};
    }

    // The answer of a request, waited for in real time.
    template <class R>
    std::optional<R> answer(Pending<R>& request) {
        std::optional<R> out;
        eventually([&] { return (out = request.result()).has_value(); });
        return out;
    }

    // Passes `until_due - 1 ms` on the clock and checks the request still waits; then 1 ms
    // more, and gives its answer.
    template <class R>
    std::optional<R> at_deadline(Pending<R>& request, runtime::Duration until_due) {
        clock->advance(until_due - 1ms);
        EXPECT_TRUE(settled());
        EXPECT_FALSE(request.result()) << "answered before its deadline";
        clock->advance(1ms);
        return answer(request);
    }

    std::unique_ptr<testkit::FakeConn> conn;
};

}  // namespace items_test
