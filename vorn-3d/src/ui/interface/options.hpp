#pragma once
// The in-world options window: a column of rows in three pages (main, sound, display) that
// turns presses into changes of the settings the player keeps; the window keeps nothing
// between frames.

#include "ui/draw.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace vorn_3d::ui::interface::options {

struct SoundValues {
    bool music = true;
    bool effects = true;
    bool whisper = false;
    std::uint8_t volume = 5;  // 0..10
    bool operator==(const SoundValues&) const = default;
};

struct VideoValues {
    std::uint32_t width = 1024;
    std::uint32_t height = 768;
    float distance = 1000.0f;
    float view_range = 2.0f;
    bool fullscreen = false;
    bool free_view = false;
    std::uint16_t reserved = 0;  // carried through unchanged
    bool operator==(const VideoValues&) const = default;
};

// The values the window shows: the interface's copy of the settings.
struct Values {
    SoundValues sound;
    VideoValues video;
    bool auto_attack = true;
};

struct Missed {
    bool operator==(const Missed&) const = default;
};
struct Nothing {
    bool operator==(const Nothing&) const = default;
};
struct Page {
    std::uint8_t page = 0;
    bool operator==(const Page&) const = default;
};
struct Sound {
    SoundValues values;
    bool operator==(const Sound&) const = default;
};
struct Game {
    bool auto_attack = false;
    bool operator==(const Game&) const = default;
};
struct Close {
    bool operator==(const Close&) const = default;
};
struct Video {
    VideoValues values;
    bool operator==(const Video&) const = default;
};
using Action = std::variant<Missed, Nothing, Page, Sound, Game, Close, Video>;

// A row of a page: its code and its top.
struct Row {
    std::uint8_t code = 0;
    float top = 0.0f;
    float height = 0.0f;
};

// The rows of page 0, 1 or 2 (none for any other page).
std::span<const Row> rows(std::uint8_t page);
// Where the page's last row ends (30 for a page without rows).
float page_end(std::uint8_t page);

Action press(std::uint8_t page, const Values& values, float x, float y);
bool mouse_on(std::uint8_t page, float x, float y);
void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts, const gfx::Pic& window,
            std::uint8_t page, const Values& values, float mouse_x, float mouse_y);

// The box lit for a choice row's value; none for a volume below 2.
std::optional<std::size_t> selected_box(std::uint8_t code, const Values& values);

}  // namespace vorn_3d::ui::interface::options
