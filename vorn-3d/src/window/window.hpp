#pragma once
// The windowed run: one SDL2 window with a GL 3.3 core context, its event loop, and the game
// on it. Events become the game's input record; a redraw comes at most every 16 ms and lays the
// requested picture out letter-boxed in the window, runs the game's frame, renders it into the
// renderer's offscreen target (the one the windowless run reads) and shows that. Main thread
// only; this folder and sound are the only code that includes SDL.

#include "base/input.hpp"
#include "data/data.hpp"
#include "options/run_options.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::window {

// Where the requested picture lies in the drawable area.
struct Placement {
    std::uint32_t origin_x = 0;
    std::uint32_t origin_y = 0;
    std::uint32_t width = 1;  // the area, in pixels
    std::uint32_t height = 1;
    float scale = 1.0f;  // pixels of the area per point
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The requested size (points) fitted into the target (pixels), centred, keeping its aspect.
Placement letter_box(std::uint32_t width, std::uint32_t height, std::uint32_t target_width,
                     std::uint32_t target_height);

// The display scale at start-up: the area's width over the requested width.
float display_scale(std::uint32_t width, std::uint32_t height, std::uint32_t physical_width,
                    std::uint32_t physical_height);

// A mouse position in pixels of the drawable as points of the requested size, clamped to it.
glm::vec2 mouse_point(const Placement& place, std::uint32_t width, std::uint32_t height, float x,
                      float y);

// The digit of a main-row digit key, by its SDL scancode; none for every other key.
std::optional<std::uint8_t> digit_key(int scancode);

// The keys one press appends, by SDL scancode and keycode: the digit by position, the named
// keys (Enter, Tab, Backspace and Escape on every press, the others not on repeats), and a
// letter by what the layout produces.
std::vector<input::Key> keys_of(int scancode, int keycode, bool repeat);

// Opens the window and runs until it closes or the game ends; the error when the event loop
// cannot run.
std::expected<void, std::string> run(const data::DataDir& data, std::uint32_t width,
                                     std::uint32_t height, bool full_screen,
                                     const run_options::Builder& options);

}  // namespace vorn_3d::window
