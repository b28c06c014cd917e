/*
 * Gathers in one object the state a World is built from, next to a session that turns requests
 * into text. A test changes Field's members, passes world() and me() to the code under test, then
 * compares session.sent with the lines it expects. Recorder carries nothing out: a logged walk
 * moves no one, so a test that needs the result must change the state itself.
 */
#pragma once
// A small world for the pointer tests: a hero on an open 256 × 256 terrain, monsters of a
// plain, a guard and a kiln class, and a session that records every request as a line.

#include "scenes/world/actions.hpp"
#include "ui/interface/interface.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pointer_fixture {

using namespace vorn_3d;
using namespace vorn_3d::scenes::world;
using namespace vorn_3d::scenes::world::actions;

// Every request as one line of text, in order.
struct Recorder final : Requests {
    std::vector<std::string> sent;
    // Every override ends here, so sent keeps one call order across all kinds of request.
    void log(std::string s) { sent.push_back(std::move(s)); }
    // The last argument is dropped, so a wrong pace never shows in the line. Cell (12, 10) with
    // steps 3, 3 gives "walk 12,10 3 3"; no steps leave just "walk 12,10".
    void walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                    std::uint64_t) override {
        std::string s = "walk " + std::to_string(x) + "," + std::to_string(y);
        for (auto d : steps)
            s += " " + std::to_string(d);
        log(s);
    }
    void turn(std::uint8_t d) override { log("turn " + std::to_string(d)); }
    // An empty cell is written as "-", as in "settle - pose 2 dir 7", which keeps it apart from
    // cell 0,0.
    void settle(std::optional<Cell> c, std::uint8_t pose, std::uint8_t dir) override {
        log("settle " + (c ? std::to_string(c->first) + "," + std::to_string(c->second) : "-") +
            " pose " + std::to_string(pose) + " dir " + std::to_string(dir));
    }
    void enter_gate(std::uint8_t g) override { log("gate " + std::to_string(g)); }
    void attack(std::uint16_t id) override { log("attack " + std::to_string(id)); }
    void cast(std::uint8_t s, std::uint16_t id) override {
        log("cast " + std::to_string(s) + " at " + std::to_string(id));
    }
    void cast_toward(std::uint8_t s, std::uint8_t x, std::uint8_t y) override {
        log("cast " + std::to_string(s) + " toward " + std::to_string(x) + "," + std::to_string(y));
    }
    void cast_area(std::uint8_t s) override { log("area " + std::to_string(s)); }
    void buff(std::uint8_t s, std::uint16_t id) override {
        log("buff " + std::to_string(s) + " " + std::to_string(id));
    }
    void summon(std::uint8_t s) override { log("summon " + std::to_string(s)); }
    void teleport(std::uint8_t x, std::uint8_t y) override {
        log("teleport " + std::to_string(x) + "," + std::to_string(y));
    }
    void charge_nova() override { log("charge"); }
    // The optional id is not logged: a call with a target and one without give the same line.
    void raven_stance(std::uint8_t s, std::optional<std::uint16_t>) override {
        log("raven " + std::to_string(s));
    }
    void pick_up(std::uint16_t id) override { log("pick " + std::to_string(id)); }
    // The kind is logged as its number, so reordering Talk's enumerators changes the expected
    // text.
    void talk(pointer::Talk kind, std::uint16_t id) override {
        log("talk " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(id));
    }
    void close_npc(std::uint8_t b) override { log("close " + std::to_string(b)); }
};

inline monster::MonsterClass make_class(std::uint16_t number) {
    monster::MonsterClass c;
    c.number = number;
    return c;
}

// A hero on an open map with room for monsters; cell (x, y) centres are (x + 0.5)·100.
struct Field {
    std::optional<character::Character> hero;
    std::map<std::uint16_t, character::Character> characters;
    std::map<std::uint16_t, monster::Monster> monsters;
    terrain::Terrain terrain;
    character::PlayerModels models;
    std::pair<std::uint16_t, std::uint16_t> speeds{0, 0};
    path::PathFinder finder;
    std::vector<std::uint16_t> grid;
    std::uint32_t rng = 1;
    std::vector<std::uint16_t> sounds;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint64_t>>> notices;
    std::uint32_t click_delay = 6;
    // Nothing in Field advances this; a test must add the ticks itself.
    std::uint32_t click_ticks = 0;
    std::uint8_t engagement = 2;
    std::map<select::Target, std::uint32_t> casts;
    std::optional<float> teleport_at;
    Recorder session;
    ui::interface::Interface interface;
    Orders orders;
    monster::MonsterClass plain = make_class(5);
    monster::MonsterClass guard = make_class(105);
    monster::MonsterClass kiln = make_class(238);

    Field() {
        // Cells are addressed as y · 256 + x, so each layer needs all 65536 entries: (2, 3) is 770
        // and (255, 255) is 65535.
        terrain.attributes.assign(256 * 256, 0);
        terrain.heights.assign(256 * 256, 0.0f);
        terrain.layer1.assign(256 * 256, 0);
        hero.emplace(0, 10, 10, 1, 0, nullptr);
    }
    // The values go in by position, and neighbours such as click_delay and click_ticks share a
    // type, so a swap would still compile. The terrain goes in by address, so the Field must
    // outlive the World.
    World world(std::uint8_t map = 0) {
        return World{hero,        characters, monsters, &terrain,    models,  speeds,
                     finder,      grid,       rng,      sounds,      notices, click_delay,
                     click_ticks, engagement, casts,    teleport_at, map,     interface};
    }
    // The hero's entry of the pending casts: the aim of its last attack or cast.
    std::optional<std::uint32_t> aim() const {
        // The hero's key has id 0. A missing entry gives nullopt, distinct from a stored 0.
        const auto it = casts.find(select::Target{select::HERO, 0});
        return it == casts.end() ? std::nullopt : std::optional(it->second);
    }
    void put(std::uint16_t id, const monster::MonsterClass& c, std::uint8_t x, std::uint8_t y) {
        // emplace keeps an existing entry: a second put with the same id changes nothing.
        monsters.emplace(id, monster::Monster(c, x, y, nullptr));
    }
    // Needs a hero: after hero.reset() this dereferences an empty optional.
    Me me() const { return Me{false, hero->walker.cell, 10, 100}; }
};

}  // namespace pointer_fixture
