#pragma once
// The item tooltip: the centred lines shown beside a hovered item (price, name, values,
// durability, requirements, classes, options), where the box goes and how it is drawn. Pure
// line building; the drawing goes through the interface's text writer.

#include "items/sets.hpp"
#include "items/table.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "ui/draw.hpp"

#include <vorn_client/items.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::ui::interface::tooltip {

// The text of a blank line: it takes half a line's height and draws nothing.
inline constexpr std::string_view BLANK = "\n";

struct Line {
    std::string text;
    bool bold = false;
    std::uint8_t colour = 0;  // colour kind 0..11

    bool blank() const { return text == BLANK; }
    friend bool operator==(const Line&, const Line&) = default;
};

// The colour kinds: a text colour and, for kinds 5, 7, 8 and 9, a bar drawn behind the line.
glm::vec4 text_colour(std::uint8_t kind);
bool has_bar(std::uint8_t kind);
glm::vec4 bar_colour(std::uint8_t kind);

// The hovered player as the requirement and class lines read it.
struct Player {
    std::uint16_t level = 0;
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
    std::uint16_t command = 0;
    std::uint8_t class_number = 0;  // 0..4
    std::uint8_t class_stage = 1;
};

// No price line at all; otherwise bit 0 of the mode picks the selling price.
inline constexpr std::uint32_t NO_PRICE = 2;

// The "plain" colour of an item: 3 from level 7, else 1 with options, else 0.
std::uint8_t plain_colour(std::uint32_t level, bool has_options);
// The colour of an item's price and name lines.
std::uint8_t name_colour(std::uint32_t code, std::uint32_t level, bool has_options, bool excellent,
                         bool set_item);

// Text `n` with "%d"/"%u" filled by `numbers` ("%%" stays a single "%").
std::string formatted(const texts::Texts& texts, std::size_t n,
                      std::span<const std::uint64_t> numbers);
// `text` with its first occurrence of `token` replaced by `with`.
std::string replace_first(std::string_view text, std::string_view token, std::string_view with);

std::vector<Line> item_lines(const vorn_client::items::Item& item, const items::ItemTable& table,
                             const items::sets::ItemSets& sets, const texts::Texts& texts,
                             const skills::SkillTable& skills, const Player& player,
                             std::uint32_t mode, std::int32_t surcharge);

// The line height in layout units for the frame's size.
float line_height(const gfx::Frame& frame);
// The layout height of a list of lines: whole lines plus half lines for the blank ones.
float lines_height(std::span<const Line> lines, float lh);

struct Placed {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// The box's anchor x (unchanged) and top: above the item, or below it (by `cells` item cells)
// when it would reach above the screen.
Placed place(const gfx::Frame& frame, std::span<const Line> lines, std::uint8_t cells,
             float anchor_x, float anchor_y);

// The box's width in layout units and its left edge when centred on `x`.
float box_width(const Writer& writer, const gfx::Frame& frame, std::span<const Line> lines);
float box_left(float x, float width);

// Draws the box centred on `x` with its top at `top`, ending in the layout view.
void render(Writer& writer, gfx::Frame& frame, std::span<const Line> lines, float x, float top);

}  // namespace vorn_3d::ui::interface::tooltip
