#pragma once
// Name labels over the characters drawn this frame, with up to two lines of speech under the
// name, and the step that puts a newly heard line into a label's speech balloon.

#include "ui/draw.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d::camera {
class Camera;
}

namespace vorn_3d::ui::names {

// A drawn actor's kind and id; kind 2 is the hero.
struct Target {
    std::uint16_t kind = 0;
    std::uint16_t id = 0;
};

// An actor drawn this frame: where it stands and how tall it is, in world units.
struct Drawn {
    std::uint16_t kind = 0;
    std::uint16_t id = 0;
    float x = 0.0f, y = 0.0f;
    float height = 0.0f;
};

struct Label {
    std::string name;
    std::string line1;  // the newest line, shown lowest
    std::string line2;  // the line above it
    std::optional<std::string> prefix;
    bool prefix_flag = false;
    std::int32_t timer1 = 0;  // ticks left for line1
    std::int32_t timer2 = 0;  // ticks left for line2
    Target actor;
    std::int32_t name_timer = 0;
    std::uint8_t colour = 0;
};

// A speech-balloon slot. Free while it has no name, or while its name time and its newest
// line's time have both run out.
using Balloon = Label;
inline constexpr std::size_t BALLOON_SLOTS = 100;

bool is_free(const Balloon& slot);

// What a speaker said, and whether it stays up long.
struct Speech {
    std::string text;
    bool long_life = false;
};

// Sets or replaces a speaker's balloon: the speaker's own slot when it has one (kind 2 has
// only one), else the first free slot; with every slot busy the balloon is dropped. Gives the
// slot used, if any.
Balloon* set_balloon(std::span<Balloon> slots, std::uint16_t kind, std::uint16_t id,
                     std::string_view name, std::uint8_t flag,
                     const std::optional<std::string>& extra, bool extra_flag,
                     const std::optional<Speech>& speech);

// The pointed-at monster's name in a dark red box at the top centre; gives the width drawn in
// frame points (0 and nothing drawn for a frame without an area).
float draw_monster_name(Writer& writer, gfx::Frame& frame, std::string_view name);

// A label placed on screen: its layout point, its width in frame and in layout units.
struct Placed {
    const Label* label = nullptr;
    std::int32_t x = 0, y = 0;
    float width = 0.0f;
    std::int32_t w = 0;
};

// Where a world point shows in the 640 × 480 space, if on screen.
using Project = std::function<std::optional<glm::ivec2>(glm::vec3)>;

// Splits a long speech line once, near its middle and preferably at a space: before the first
// character at which the columns before it reach half the total plus 2, or half minus 2 at a
// space. The last character never starts the second part; with no such character the first
// part is empty. The two parts together are the whole text.
std::pair<std::string, std::string> split_line(std::string_view text);

// Puts a heard line into the balloon: a short line pushes the shown one up, where it keeps its
// time; a line of 20 columns or more is split over both lines.
void balloon_lines(Label& label, std::string_view text, bool long_time);

// The label row height in layout units; 0 when the frame has no height.
std::int32_t row_height(const gfx::Frame& frame);

// Places the labels over their drawn actors and pushes overlapping ones apart.
std::vector<Placed> place(const std::vector<Label>& labels, const Writer& writer,
                          const gfx::Frame& frame, const std::vector<Drawn>& drawn,
                          const Project& project);
// Draws placed labels, kept on screen.
void draw_placed(const std::vector<Placed>& placed, Writer& writer, gfx::Frame& frame);

// Both, projecting through the camera.
void draw_names(const std::vector<Label>& labels, Writer& writer, gfx::Frame& frame,
                const std::vector<Drawn>& drawn, const camera::Camera& camera,
                glm::vec4 viewport, glm::vec2 window);

}  // namespace vorn_3d::ui::names
