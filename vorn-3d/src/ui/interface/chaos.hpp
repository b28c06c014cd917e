#pragma once
// The fusion kiln's mixing window: the family choice, the 8 × 4 box, the matched recipe with
// its rate and price, the recipe panel, the mix button with its confirmation, and the sparkles
// over the box while a mix runs. `ChaosWindow` is loaded once; `Chaos` is the open window.

#include "items/table.hpp"
#include "mix/check.hpp"
#include "mix/table.hpp"
#include "ui/draw.hpp"
#include "ui/interface/boxes.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/grid.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"
#include "ui/interface/recipe.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::ui::interface::item3d {
struct SlotRenderer;
}

namespace vorn_3d::ui::interface::chaos {

inline constexpr grid::Grid BOX{275.0f, 110.0f, 8, 4};

// The shared pictures the window's choice menu draws with.
struct MenuPics {
    gfx::Pic top, body, bottom;  // the message frame's edges and body
    gfx::Pic row;                // the row button
};

struct ChaosWindow {
    mix::MixTable mix;
    gfx::Pic button, button_pressed, shiny1, shiny2, flare;

    static ChaosWindow load(Ctx& ctx);
};

// What a press on the mix button gives.
struct MixPress {
    enum class Kind : std::uint8_t { NotOn, Handled, Message };
    Kind kind = Kind::NotOn;
    std::string text;    // the message, for Kind::Message
    bool click = false;  // play the click sound
    friend bool operator==(const MixPress&, const MixPress&) = default;
};

struct Chaos {
    recipe::Checked result;
    std::vector<grid::Record> items;  // the box as the session reports it
    std::uint64_t kind = 0;
    std::uint16_t npc = 0;
    bool choosing = true;
    bool confirming = false;
    std::uint8_t mixing = 0;  // 0 idle, 1 mix sent, 2 answered
    std::uint8_t bonus = 0;

    std::span<const mix::Recipe> recipes(const ChaosWindow& w) const { return w.mix.recipes(kind); }
    const mix::Recipe* matched(const ChaosWindow& w) const;

    void recheck(const ChaosWindow& w, const mix::check::Tables& tables);
    MixPress mix_press(const ChaosWindow& w, const texts::Texts& texts,
                       const items::ItemTable& table, const inventory::Belongings& belongings,
                       std::uint16_t hero_level, bool carrying, float x, float y);
    // Bit 0 a button was pressed, bit 8 a mix is to be sent, bits 16..23 its code.
    std::uint32_t answer(const ChaosWindow& w, float x, float y);
};

// The press on the family choice menu: x 245..395 and y 120..155, 205..240 or 290..325 choose
// kind 0, 1 or 2 and close the menu (the caller then rechecks); anywhere else false. These
// bands lie 10 units above the rows as drawn (at 130, 215 and 300), which the interface has
// always done.
bool choose_family(Chaos& state, float x, float y);

// The item action an answer word asks for: the mix (tag 12) when bit 8 is set, else none.
inline ItemAction answer_action(std::uint32_t word) {
    return (word & 0x100) != 0 ? action::mix(static_cast<std::uint8_t>(word >> 16))
                               : action::pack(action::NONE);
}

// 254 not on the window, 255 swallowed, else kiln put (9) or kiln shift (11).
ItemAction press(Chaos& state, carry::Carried& carried, const items::ItemTable& table, float x,
                 float y);

std::vector<boxes::QuestionLine> question_lines(const ChaosWindow& w, const texts::Texts& texts,
                                                const Chaos& state);

void render(const ChaosWindow& w, gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
            const inventory::FramePics& back, const grid::CellPics& cells, const Chaos& state,
            bool pressed, float mx, float my, const items::ItemTable& table,
            const std::optional<grid::Held>& carried);
// The box items, then the sparkles while a mix runs; `rng` is the interface's random state and
// `clock` the interface clock in milliseconds, whose last two digits turn the sparkles.
inline constexpr double SPARKLE_TURN_PERIOD_MS = 100.0;
void render_items(const ChaosWindow& w, item3d::SlotRenderer& renderer, gfx::Frame& frame,
                  const Chaos& state, const items::ItemTable& table, std::uint32_t& rng,
                  float clock);
void render_choice(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                   const MenuPics& pics, float mx, float my);

}  // namespace vorn_3d::ui::interface::chaos
