#pragma once
// The keys the game reacts to, and the input of one frame.

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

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

// The input gathered between two frames. After each frame the window empties `text` and `keys`
// and clears the three went-down/went-up flags; the others persist.
struct FrameInput {
    std::string text;             // typed text: key presses (repeats too) and committed input
    std::vector<Key> keys;        // key presses, in order
    glm::vec2 mouse{0.0f, 0.0f};  // points of the requested size; (-100, -100) once it has left
    bool left_held = false;
    bool left_pressed = false;
    bool left_released = false;
    bool right_held = false;
    bool right_pressed = false;
    bool alt = false;
    bool shift = false;

    bool has(Key key) const {
        for (const Key& k : keys)
            if (k == key)
                return true;
        return false;
    }
    // What the window does after each frame.
    void end_frame() {
        text.clear();
        keys.clear();
        left_pressed = false;
        left_released = false;
        right_pressed = false;
    }
};

using Input = FrameInput;

}  // namespace vorn_3d::input
