#pragma once
// How an attack or a cast is aimed.

#include <vorn_client/debug.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vorn_client::client {

struct Aim {
    struct Swing {  // a plain weapon attack
        std::uint16_t target = 0;
        bool operator==(const Swing&) const = default;
    };
    struct Skill {  // a skill cast at one creature or player
        std::uint16_t target = 0;
        std::uint8_t skill = 0;
        bool operator==(const Skill&) const = default;
    };
    struct Area {  // an area skill around the character, optionally at a creature
        std::optional<std::uint16_t> target;
        std::uint8_t skill = 0;
        bool operator==(const Area&) const = default;
    };
    struct Toward {  // a skill cast toward a cell of the current map
        std::uint8_t skill = 0;
        std::uint8_t x = 0;
        std::uint8_t y = 0;
        bool operator==(const Toward&) const = default;
    };

    std::variant<Swing, Skill, Area, Toward> kind;

    // The target of a swing or a targeted skill, the optional one of an area cast, none for a
    // cast toward a cell.
    std::optional<std::uint16_t> target() const;
    // The skill, none for a swing.
    std::optional<std::uint8_t> skill() const;

    bool operator==(const Aim&) const = default;
};

// Swing { target: 7 }, Area { target: None, skill: 40 }, ...
std::string debug_form(const Aim& aim);

}  // namespace vorn_client::client
