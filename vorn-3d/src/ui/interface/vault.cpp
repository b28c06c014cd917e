/*
 * Draws the vault panel and turns a press on it into a packed item action. `press` leaves the
 * grid's rules to `carry::grid_press` and only translates its answer, while `render` rebuilds the
 * whole panel on each call from the vault, carried item and level it is given, changing none of
 * them. `load` fills the picture array that `render` indexes, and `charge` is plain arithmetic
 * that `render` calls for the line under the money.
 */
#include "ui/interface/vault.hpp"

#include "ui/interface/npc_pics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface::warehouse {

namespace {

using npc_pics::inside;
using npc_pics::quad;
using npc_pics::rgb;

// The order must follow `VaultWindow::NAMES`, as these values index the pictures loaded from it:
// LOCKED is 5 and so shows lock_03.
enum Pic : std::size_t {
    MONEY_BOX,
    MONEY,
    MONEY_PRESSED,
    LOCK,
    LOCK_PRESSED,
    LOCKED,
    LOCKED_PRESSED
};

}  // namespace

// The product is truncated before the lock's part is added, and the constant lies just under 0.04,
// so level 50 unlocked gives 99, not 100. Level 100 gives 399, cut to 390; locked it is 399 + 200
// = 599, cut to 590.
std::uint32_t charge(std::uint16_t level, std::uint8_t lock) {
    const double l = level;
    auto c = static_cast<std::uint32_t>(l * l * 0.03999999910593033);
    if (lock == 1)
        c += 2u * level;
    // Unlocked levels 0 to 5 truncate to 0 and are raised to 1 here.
    if (c < 1)
        return 1;
    if (c >= 1000)
        return c / 100 * 100;
    if (c >= 100)
        return c / 10 * 10;
    return c;
}

ItemAction press(const Vault& vault, carry::Carried& carried, const items::ItemTable& table,
                 float mx, float my) {
    // Tested before the grid, so a press on the panel that moves nothing gives NONE and stays
    // distinct from one outside it.
    if (!inside(mx, my, 260.0f, 0.0f, 190.0f, 433.0f))
        return action::NOT_ON;
    const carry::GridPress p =
        carry::grid_press(GRID, vault.items, carry::Source::VAULT, carried, table, mx, my);
    if (p.kind == 0)
        return action::pack(STORE, p.from, p.to);
    if (p.kind == 1)
        return action::pack(SHIFT, p.from, p.to);
    return action::NONE;
}

VaultWindow VaultWindow::load(Ctx& ctx) {
    VaultWindow w;
    const auto pics = inventory::load_pics(ctx, NAMES);
    std::copy(pics.begin(), pics.end(), w.pics.begin());
    return w;
}

void VaultWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                         const inventory::FramePics& back,
                         const inventory::InventoryWindow& inventory, const items::ItemTable& table,
                         const Vault& vault, bool left_held, float mx, float my,
                         const carry::Carried& carried, std::uint16_t level) const {
    layout_view(frame);
    back.render(frame, false, 260.0f, 0.0f);
    std::optional<grid::Held> held;
    if (carried.carrying())
        held = grid::Held{false, carried.item};
    GRID.render_cells(frame, inventory.cells, vault.items, table, true, held, mx, my);

    const bool locked = vault.lock == 1;
    const std::string title =
        fmt::format("{} ({})", game_text(texts, 234), game_text(texts, locked ? 241 : 240));
    draw::centred_text(writer, frame, title, rgb(220, 220, 220), rgb(20, 20, 20), true, 295.0f,
                       12.0f, 120.0f);

    quad(frame, pics[MONEY_BOX].tex, 310.0f, 352.7f, 113.0f, 18.0f, 0.8828125f, 0.5625f);
    const glm::vec4 box = rgb(40, 40, 40);
    const glm::vec4 light = rgb(255, 220, 150);
    draw::bold_text(writer, frame, game_text(texts, 224), light, box, 280.0f, 355.0f);
    draw::bold_text(writer, frame, inventory::gold_text(vault.money),
                    inventory::gold_colour(vault.money), box, 320.0f, 355.0f);
    draw::bold_text(writer, frame, game_text(texts, 266), rgb(255, 0, 0), box, 310.0f, 374.0f);
    draw::bold_text(writer, frame, fmt::format("{}", charge(level, vault.lock)), light, box, 380.0f,
                    374.0f);

    struct Button {
        float x;
        Pic normal, pressed;
        std::size_t tip;
    };
    // The buttons share y, size and drawing rule; the third swaps its picture pair with the lock
    // but keeps tip 242.
    const Button buttons[] = {{286.0f, MONEY, MONEY_PRESSED, 235},
                              {336.0f, MONEY, MONEY_PRESSED, 236},
                              locked ? Button{386.0f, LOCKED, LOCKED_PRESSED, 242}
                                     : Button{386.0f, LOCK, LOCK_PRESSED, 242}};
    for (const Button& b : buttons) {
        const bool hovered = inside(mx, my, b.x, 390.0f, 24.0f, 24.0f);
        // The pressed picture needs both the pointer on the button and the left button held.
        const Pic shown = hovered && left_held ? b.pressed : b.normal;
        quad(frame, pics[shown].tex, b.x, 390.0f, 24.0f, 24.0f, 0.75f, 0.75f);
        if (hovered)
            draw::tip_text(writer, frame, game_text(texts, b.tip), b.x, 377.0f);
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::warehouse
