#pragma once
// The harmony window of the three harmony houses: an 8 × 4 box that takes only the house's
// kind of item, a status line that reports refusals and reverts after a while, and the house
// button that sends the box as a mix with the code 33 + house.

#include "items/table.hpp"
#include "ui/draw.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"

#include <vorn_client/harmony.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d::ui::interface::harmony {

inline constexpr grid::Grid BOX{275.0f, 112.0f, 8, 4};
inline constexpr float REVERT_MS = 3000.0f;

// The status texts by `Harmony::state`.
namespace State {
inline constexpr std::uint8_t NORMAL = 0;
inline constexpr std::uint8_t REFUSED_0 = 1;  // house 0 refuses the item (1 + house)
inline constexpr std::uint8_t FULL = 4;
inline constexpr std::uint8_t EMPTY = 5;
}  // namespace State

// An NPC message for the interface root to queue.
struct Message {
    std::string text;
    std::uint8_t kind = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

// What the house button gives.
struct ButtonPress {
    enum class Kind : std::uint8_t { Nothing, Mix, Text };
    Kind kind = Kind::Nothing;
    std::uint8_t code = 0;  // Kind::Mix: 33 + house
    std::string text;       // Kind::Text: an NPC message of kind 2
    friend bool operator==(const ButtonPress&, const ButtonPress&) = default;
};

// Whether an item's set byte marks a set item (set bytes 1, 2, 5 and 6).
bool set_item(const vorn_client::items::Item& item);
// Whether house `house` takes the item.
bool house_takes(std::uint8_t house, const vorn_client::items::Item& item);

struct Harmony {
    std::vector<grid::Record> items;
    std::optional<std::string> message;
    float since = 0.0f;
    std::uint8_t normal_rate = 0;
    std::uint8_t excellent_rate = 0;
    bool busy = false;
    bool succeeded = false;
    std::uint8_t house = 0;
    std::uint8_t state = State::NORMAL;
    std::uint8_t shown_rate = 0;

    std::string status_text(const texts::Texts& texts) const;
    std::string house_name(const texts::Texts& texts) const;
    // Sets the state and its time, dropping the message; an equal state changes nothing.
    void change_state(std::uint8_t to, float clock);

    bool accepts(const vorn_client::items::Item& carried, float clock);
    ButtonPress press_button(const texts::Texts& texts, float clock);
    void update(float clock);
    std::vector<Message> mixed(std::uint8_t answer, const texts::Texts& texts);
};

// 254 not on the window, 255 swallowed or refused, else kiln put (9) or kiln shift (11).
ItemAction press(Harmony& state, carry::Carried& carried, const items::ItemTable& table, float x,
                 float y, float clock);

struct HarmonyWindow {
    vorn_client::harmony::Options options;
    gfx::Pic button;

    static HarmonyWindow load(Ctx& ctx);
    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const inventory::FramePics& back, const grid::CellPics& cells, const Harmony& state,
                bool pressed, float mx, float my, const items::ItemTable& table,
                const std::optional<grid::Held>& carried) const;
};

}  // namespace vorn_3d::ui::interface::harmony
