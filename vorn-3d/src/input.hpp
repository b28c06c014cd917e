#pragma once
// The keys the game reacts to.

#include <cstdint>

namespace vorn_3d::input {

// A key press: its kind and, for a letter or a digit, its value.
struct Key {
    enum class Kind : std::uint8_t {
        Enter,
        Tab,
        Backspace,
        Escape,
        Letter,  // value: the upper-case ASCII letter A..Z
        Space,
        Digit,  // value: 0..=9, by the main-row key's position
        PrintScreen,
        F2,
        F3,
        Up,
        Down,
    };

    Kind kind = Kind::Enter;
    std::uint8_t value = 0;

    static constexpr Key named(Kind kind) { return Key{kind, 0}; }
    static constexpr Key letter(char upper) {
        return Key{Kind::Letter, static_cast<std::uint8_t>(upper)};
    }
    static constexpr Key digit(std::uint8_t d) { return Key{Kind::Digit, d}; }

    friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace vorn_3d::input
