#pragma once
// A character in the world at map 2 (100, 100) with an NPC, a monster and ground items nearby,
// and a few items in the bag.

#include <vorn_client/client/plan.hpp>
#include <vorn_client/client/session/world.hpp>

#include <testkit/log_capture.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace itemstate {

using namespace vorn_client;
using namespace vorn_client::client;

inline items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t level = 0,
                        std::uint8_t durability = 10, std::uint8_t b6 = 0) {
    std::array<std::uint8_t, 7> w{index, static_cast<std::uint8_t>(level << 3), durability, 0,
                                  0,     static_cast<std::uint8_t>(group << 4), b6};
    return items::Item::decode(w);
}

struct Fixture {
    session::World world;
    testkit::LogCapture log;

    Fixture() {
        world.name = "Hero";
        world.pos = proto::msg::Pos{2, 100, 100};
        add_creature(40, true, 103, 97);   // an NPC three cells off diagonally
        add_creature(41, true, 104, 100);  // an NPC four cells off
        add_creature(42, false, 101, 100);
        add_creature(43, true, 100, 100, 3);  // on another map
        add_ground(70, 101, 101);
        add_ground(71, 102, 100);
        add_ground(72, 100, 100, 3);
        world.inventory.edit().put(0, item(0, 1));  // equipment
        world.inventory.edit().put(12, item(14, 13));
        world.inventory.edit().put(13, item(14, 14));
    }

    void add_creature(std::uint16_t id, bool npc, std::uint8_t x, std::uint8_t y,
                          std::uint8_t map = 2) {
        Monster m;
        m.id = id;
        m.name = "Creature";
        m.npc = npc;
        m.map = map;
        m.x = x;
        m.y = y;
        world.view.monsters.put(m);
    }

    void add_ground(std::uint16_t id, std::uint8_t x, std::uint8_t y, std::uint8_t map = 2) {
        view::Ground g;
        g.what = item(1, 2);
        g.id = id;
        g.map = map;
        g.x = x;
        g.y = y;
        world.view.ground.put(g);
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines_of("vorn_client::client::session"))
            out.push_back(l.message);
        return out;
    }
};

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The frame of a plan that writes exactly one and does nothing else; a C2 frame (which no plan
// writes) otherwise, so that a comparison fails.
inline plan::Write only_write(const plan::Actions& actions) {
    if (actions.size() == 1)
        if (const auto* w = std::get_if<plan::Write>(&actions.front()))
            return *w;
    return {proto::frame::FrameKind::C2, {}};
}

}  // namespace itemstate
