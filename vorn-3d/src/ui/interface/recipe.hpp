#pragma once
// The fusion kiln's recipe panel: a header naming the recipe the box comes closest to, one
// entry per ingredient slot (which items, levels, options and counts it wants, coloured by
// whether the box satisfies it) and the recipe's notes; and the recipe's display name.

#include "items/table.hpp"
#include "mix/check.hpp"
#include "mix/table.hpp"
#include "ui/draw.hpp"

#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn_3d::ui::interface::recipe {

// The check result as the kiln window keeps it.
struct Checked {
    std::optional<std::size_t> matched;
    std::optional<std::size_t> nearest;
    std::array<std::int32_t, 8> remaining{};
    std::int32_t rate = 0;
    std::int64_t price = 0;
    bool empty = true;

    static Checked of(const mix::check::Outcome& outcome);
};

// The recipe fields the window reads from the record's kept values: the mix code sent to the
// server (bytes 0..3), the notes shown for a matched recipe (bytes 20..31), the hints shown
// for a nearest one (bytes 32..43), and the bonus letter (byte 328, 'F' shows the bonus).
std::int32_t mix_code(const mix::Recipe& recipe);
std::array<std::int32_t, 3> note_ids(const mix::Recipe& recipe);
std::array<std::int32_t, 3> hint_ids(const mix::Recipe& recipe);
std::uint8_t bonus_letter(const mix::Recipe& recipe);

inline constexpr glm::vec4 YELLOW{1.0f, 1.0f, 48.0f / 255.0f, 1.0f};
inline constexpr glm::vec4 LIGHT_BLUE{210.0f / 255.0f, 230.0f / 255.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 RED{1.0f, 50.0f / 255.0f, 20.0f / 255.0f, 1.0f};
inline constexpr glm::vec4 HEADER{220.0f / 255.0f, 220.0f / 255.0f, 220.0f / 255.0f, 1.0f};
inline constexpr glm::vec4 BACK{40.0f / 255.0f, 40.0f / 255.0f, 40.0f / 255.0f, 128.0f / 255.0f};

std::optional<std::string> range_text(std::int32_t low, std::int32_t high, std::string_view prefix,
                                      std::string_view suffix, std::string_view joiner,
                                      const texts::Texts& texts);
// The longest prefix (one character at least) no wider than `limit` layout units, and the rest.
std::pair<std::string, std::optional<std::string>> split_at_width(const Writer& writer,
                                                                  std::string_view text,
                                                                  float window_width, float limit);
std::string recipe_name(const mix::Recipe& recipe, const texts::Texts& texts);

// An ingredient slot's text.
std::string slot_entry(const mix::Slot& slot, const items::ItemTable& table,
                       const texts::Texts& texts);
// 3 yellow, 2 light blue, 1 red.
std::uint8_t colour_class(const mix::Slot& slot, std::int32_t remaining, bool empty);

struct PanelLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    glm::vec4 colour{1.0f};
    friend bool operator==(const PanelLine&, const PanelLine&) = default;
};

std::vector<PanelLine> panel_lines(const Writer& writer, const texts::Texts& texts,
                                   const items::ItemTable& table, const Checked& checked,
                                   std::span<const mix::Recipe> recipes, float window_width);
// Draws the lines bold on the panel's background.
void render_panel(gfx::Frame& frame, Writer& writer, std::span<const PanelLine> lines);

}  // namespace vorn_3d::ui::interface::recipe
