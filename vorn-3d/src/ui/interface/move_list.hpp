#pragma once
// The move list: the teleport menu at the top left of the screen. It lists the places of
// "Local\movereq.bmd" (with three built-in rows) and the level and gold each needs; pressing a
// usable row gives the move command line the interface root sends as a slash command.

#include "data/data.hpp"
#include "data/keys.hpp"
#include "ui/draw.hpp"
#include "ui/interface/inventory.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_3d::ui::interface::move_list {

struct MoveRow {
    std::string name;
    std::uint32_t level = 0;
    std::uint32_t gold = 0;

    friend bool operator==(const MoveRow&, const MoveRow&) = default;
};

// The hero facts the list reads.
struct MoveFacts {
    std::uint32_t gold = 0;
    std::uint16_t level = 0;
    std::uint8_t hero_class = 0;
    std::optional<std::uint16_t> wings;
    std::optional<std::uint16_t> companion;
    std::array<std::optional<std::uint16_t>, 2> rings;
};

// The facts of the hero's belongings: the worn wings (slot 7), companion (slot 8) and rings
// (slots 10 and 11) by item code and the gold; with the status level and class.
MoveFacts facts_of(const inventory::Belongings& held, std::uint16_t level,
                   std::uint8_t hero_class);

struct MoveTable {
    static constexpr std::size_t record_length = 80;

    // Reads "Local\movereq.bmd"; a missing or unreadable file gives only the built-in rows.
    static std::vector<MoveRow> load(const data::DataDir& data, const data::TableKey& key);
    static std::vector<MoveRow> load(const data::DataDir& data) { return load(data, data.keys().table); }
    // The rows of a scrambled file's bytes: at most the record count, only whole records.
    static std::vector<MoveRow> parse(std::span<const std::uint8_t> bytes,
                                      const data::TableKey& key = data::default_table_key());
};

// Whether the hero's gear forbids the place; `strict` (drawing) counts fewer rings than a
// press does.
bool move_blocked(const MoveFacts& facts, std::string_view place, const texts::Texts& texts,
                  bool strict);

// The level a row asks of the hero: two thirds for classes 3 and 4.
std::uint32_t required_level(const MoveRow& row, std::uint8_t hero_class);
bool available(const MoveRow& row, const MoveFacts& facts);

// The layout for a frame width.
struct Layout {
    float width = 0.0f;  // the panel's
    float right = 0.0f;  // where presses end
    float name_x = 0.0f, level_x = 0.0f, gold_x = 0.0f;
    float row_h = 0.0f;
    float text_size = 0.0f;
};
Layout layout(float frame_width);

struct NotOnList {
    friend bool operator==(const NotOnList&, const NotOnList&) = default;
};
struct Closed {
    friend bool operator==(const Closed&, const Closed&) = default;
};
struct Command {
    std::string line;
    friend bool operator==(const Command&, const Command&) = default;
};
using Press = std::variant<NotOnList, Closed, Command>;

struct MoveList {
    std::vector<MoveRow> rows;

    Press press(const gfx::Frame& frame, const MoveFacts& facts, const texts::Texts& texts, float x,
                float y) const;
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const MoveFacts& facts, float mouse_x, float mouse_y) const;
};

}  // namespace vorn_3d::ui::interface::move_list
