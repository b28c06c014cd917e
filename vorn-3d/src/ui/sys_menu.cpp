/*
 * Runs the system menu as a small state machine: while `open`, four buttons take clicks, and the
 * first of them closes the menu and starts a countdown that `update` carries on in later frames.
 * `update` also places the buttons, and `draw` uses those places, so a draw relies on an update
 * made for the same frame size. A choice is returned in the one frame it is made; the countdown's
 * end returns ExitGame.
 */
#include "ui/sys_menu.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"

#include <vorn_client/log.hpp>

#include <array>
#include <cmath>

namespace vorn_3d::ui::sys_menu {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::ui::sys_menu");
}

// Text numbers of the button labels, matched by index with the button array in `draw`, so the two
// must be reordered together.
constexpr std::array<std::size_t, 4> LABELS{381, 382, 385, 388};

}  // namespace

std::string countdown_text(const texts::Texts& texts, std::int32_t seconds) {
    return replace_all(game_text(texts, 380), 'd', std::to_string(seconds));
}

// Gives the buttons their size but no pictures; the other constructor delegates here and then
// loads them.
SysMenu::SysMenu() {
    exit_button = Button::make({}, 108, 30);
    server_button = exit_button;
    options_button = exit_button;
    close_button = exit_button;
}

SysMenu::SysMenu(Ctx& ctx) : SysMenu() {
    for (Button* b : {&exit_button, &server_button, &options_button, &close_button})
        b->image = gfx::Pic::load(ctx, "Interface\\op1_b_all.tga");
    stone = gfx::Pic::load(ctx, "Interface\\op1_stone.jpg");
    top = gfx::Pic::load(ctx, "Interface\\op1_back1.tga");
    bottom = gfx::Pic::load(ctx, "Interface\\op1_back2.tga");
    left = gfx::Pic::load(ctx, "Interface\\op1_back3.jpg");
    right = gfx::Pic::load(ctx, "Interface\\op1_back4.jpg");
}

MenuChoice SysMenu::update(const texts::Texts& texts, const input::FrameInput& input, Player& sound,
                           float w, float h, float now) {
    // The clock is kept on every call, so a countdown's first step adds the time since the last
    // frame, not since some earlier countdown.
    const std::optional<float> previous = std::exchange(last_time, now);
    // Centres the 213 × 187 panel on whole units: in an 800 × 600 frame its corner is 293, 206.
    // `draw` repeats this formula and must stay in step with it.
    const float X = std::trunc((w - 213.0f) / 2.0f);
    const float Y = std::trunc((h - 187.0f) / 2.0f);
    exit_button.at(X + 52.0f, Y + 33.0f);
    server_button.at(X + 52.0f, Y + 67.0f);
    options_button.at(X + 52.0f, Y + 101.0f);
    close_button.at(X + 52.0f, Y + 135.0f);

    // While counting, neither buttons nor keys are looked at, so Escape does not stop the exit.
    if (counting) {
        if (previous)
            elapsed += now - *previous;
        // One step at most is taken per call, and the time beyond 1000 is dropped, not carried
        // over. From 2, the first step logs 1 and the second ends the game.
        if (elapsed > 1000.0f) {
            seconds -= 1;
            elapsed = 0.0f;
            if (seconds == 0) {
                counting = 0;
                log().info("> Menu - Exit game.");
                return MenuChoice::ExitGame;
            }
            log().info("{}", countdown_text(texts, seconds));
        }
        return MenuChoice::None;
    }
    if (!open)
        return MenuChoice::None;

    // The position in this array is the case number in the switch below.
    const std::array<Button*, 4> buttons{&exit_button, &server_button, &options_button,
                                         &close_button};
    // A click needs a press that armed the button and a release while the mouse is still inside
    // it. The loop goes on after the first match so that all four buttons are disarmed.
    if (input.left_released) {
        int first = -1;
        for (int i = 0; i < 4; ++i) {
            Button& b = *buttons[static_cast<std::size_t>(i)];
            const bool clicked = b.inside(input.mouse) && b.armed;
            b.armed = false;
            if (clicked && first < 0)
                first = i;
        }
        if (first >= 0) {
            sound.play(CLICK);
            open = false;
            switch (first) {
                case 0:
                    counting = 1;
                    seconds = 2;
                    elapsed = 0.0f;
                    log().info("{}", countdown_text(texts, 2));
                    return MenuChoice::None;
                case 1:
                    log().info("> Menu - Join another server.");
                    return MenuChoice::OtherServer;
                case 2:
                    return MenuChoice::Options;
                default:
                    return MenuChoice::None;
            }
        }
    } else {
        for (Button* b : buttons) {
            if (input.left_pressed && b->enabled && b->inside(input.mouse))
                b->armed = true;
            // Disarms a button whose release was not seen, once the mouse button is no longer
            // held.
            if (!input.left_held)
                b->armed = false;
        }
    }
    if (has_key(input, input::Key::Kind::Escape)) {
        sound.play(CLICK);
        open = false;
    }
    return MenuChoice::None;
}

void SysMenu::draw(Writer& writer, const texts::Texts& texts, const input::FrameInput& input,
                   gfx::Frame& frame) const {
    if (!open)
        return;
    pixel_view(frame);
    const float X = std::trunc((frame.base.x - 213.0f) / 2.0f);
    const float Y = std::trunc((frame.base.y - 187.0f) / 2.0f);
    // The stone fills the panel inside a 3-unit rim: 128 + 79 = 207 wide and 128 + 53 = 181 high.
    // It is drawn first so that the border pieces lie over it.
    picture(frame, stone, X + 3.0f, Y + 3.0f, 128.0f, 128.0f);
    picture(frame, stone, X + 131.0f, Y + 3.0f, 79.0f, 128.0f);
    picture(frame, stone, X + 3.0f, Y + 131.0f, 128.0f, 53.0f);
    picture(frame, stone, X + 131.0f, Y + 131.0f, 79.0f, 53.0f);
    picture(frame, top, X, Y, 213.0f, 64.0f);
    // Ten pieces of 8 cover the 80 units between the top piece, which ends at 64, and the bottom
    // one, which starts at 144.
    for (int k = 0; k < 10; ++k)
        picture(frame, left, X, Y + 64.0f + 8.0f * static_cast<float>(k), 5.0f, 8.0f);
    for (int k = 0; k < 10; ++k)
        picture(frame, right, X + 208.0f, Y + 64.0f + 8.0f * static_cast<float>(k), 5.0f, 8.0f);
    picture(frame, bottom, X, Y + 144.0f, 213.0f, 43.0f);
    const std::array<const Button*, 4> buttons{&exit_button, &server_button, &options_button,
                                               &close_button};
    for (std::size_t i = 0; i < 4; ++i) {
        const Button& b = *buttons[i];
        b.draw(frame, input);
        const std::string_view label = game_text(texts, LABELS[i]);
        // An armed label goes back to grey when the held mouse slides off the button.
        const bool lit = b.enabled && b.armed && b.inside(input.mouse);
        const glm::vec4 colour = lit ? WHITE : glm::vec4{0.8862745f, 0.8862745f, 0.8862745f, 1.0f};
        writer.draw(frame, label, colour, false, centred_x(b.x, b.w, writer.width(label, 13.0f)),
                    b.y + std::trunc((b.h - 12.0f) / 2.0f), 13.0f);
    }
}

}  // namespace vorn_3d::ui::sys_menu
