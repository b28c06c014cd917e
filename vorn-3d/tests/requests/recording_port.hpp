/*
 * Stands in for the session in tests by turning each port call into one string in a shared list,
 * in call order. A test hands it to the code under test, then compares the list with the lines it
 * expects, so both the arguments and the order of calls are checked. The list grows until the test
 * clears it.
 */
#pragma once
// A session port that records each operation it is asked for as one line of text.

#include "scenes/world/requests.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace testing_port {

using vorn_3d::scenes::world::requests::SessionPort;

struct Recording : SessionPort {
    std::vector<std::string> calls;
    void log(std::string s) { calls.push_back(std::move(s)); }
    void ask_trade(std::uint16_t id) override { log(fmt::format("ask_trade {}", id)); }
    void ask_party(std::uint16_t id) override { log(fmt::format("ask_party {}", id)); }
    void ask_guild(std::uint16_t id) override { log(fmt::format("ask_guild {}", id)); }
    void command(std::string l) override { log("command " + l); }
    void say(std::string l) override { log("say " + l); }
    void whisper(std::string n, std::string l) override { log("whisper " + n + " " + l); }
    // fmt prints a std::uint8_t as a number, so 1 is logged as "close_npc 1" and not as a control
    // character.
    void close_npc(std::uint8_t b) override { log(fmt::format("close_npc {}", b)); }
    void party_list() override { log("party_list"); }
    void answer_party(bool a) override { log(fmt::format("answer_party {}", a)); }
    void leave_party() override { log("leave_party"); }
    void kick_from_party(std::string n) override { log("kick " + n); }
    void begin_guild() override { log("begin_guild"); }
    void leave_guild_master() override { log("leave_guild_master"); }
    // The 64 cells are left out of the line, so a test sees only the name.
    void make_guild(std::string n, std::array<std::uint8_t, 64>) override { log("make " + n); }
    void guild_list() override { log("guild_list"); }
    void answer_guild(bool a) override { log(fmt::format("answer_guild {}", a)); }
    void answer_trade(bool a) override { log(fmt::format("answer_trade {}", a)); }
    void item(std::uint8_t tag, std::uint8_t a, std::uint8_t b, bool f, bool f2,
              std::uint32_t gold) override {
        log(fmt::format("item {} {} {} {} {} {}", tag, a, b, f, f2, gold));
    }
};

}  // namespace testing_port
