#pragma once
// The scripted input of the windowless run (clicks, typed lines, whispers, key presses) and the
// options record that start-up hands to the run.

#include "base/input.hpp"
#include "options/scenario.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::headless {

// `x,y@seconds` or `x,y@seconds+held`: a click at a window point, the button held `held`
// seconds (0.1 when not given).
struct Click {
    float x = 0.0f;
    float y = 0.0f;
    float at = 0.0f;
    float held = 0.1f;
    static std::expected<Click, std::string> from_str(std::string_view text);
    friend bool operator==(const Click&, const Click&) = default;
};

// `text@seconds`: a chat line typed at that time; the text is everything before the last `@`,
// as written.
struct Typed {
    std::string text;
    float at = 0.0f;
    static std::expected<Typed, std::string> from_str(std::string_view text);
    friend bool operator==(const Typed&, const Typed&) = default;
};

// `name>text@seconds`: a whisper to `name`; name and text as written.
struct Whispered {
    std::string name;
    std::string text;
    float at = 0.0f;
    static std::expected<Whispered, std::string> from_str(std::string_view text);
    friend bool operator==(const Whispered&, const Whispered&) = default;
};

// `[shift+]key@seconds`: a letter, a digit or a named key pressed at that time.
struct Press {
    input::Key key;
    bool shift = false;
    float at = 0.0f;
    static std::expected<Press, std::string> from_str(std::string_view text);
    friend bool operator==(const Press&, const Press&) = default;
};

enum class Button : std::uint8_t { Left, Right };

struct ButtonClick {
    Click click;
    Button button = Button::Left;
};

// A typed line, or a whisper when `whisper_to` is set.
struct Line {
    std::string text;
    std::optional<std::string> whisper_to;
    float at = 0.0f;
};

// What the windowless run is asked to do.
struct Options {
    std::filesystem::path picture;
    float after = 0.5f;
    std::optional<float> every;  // only when above 0
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    float scale = 1.0f;                          // 1.0..=4.0
    std::optional<scenario::WindowPoint> mouse;  // off the screen when absent
    bool alt = false;
    bool bench = false;
    std::vector<ButtonClick> clicks;  // the left-button clicks, then the right-button ones
    std::vector<Line> lines;          // the typed lines, then the whispers
    std::vector<Press> presses;
};

}  // namespace vorn_3d::headless
