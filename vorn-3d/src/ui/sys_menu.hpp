#pragma once
// The character scene's system menu: leave the game after a two-second countdown written to
// the log, go back to the server list, the options, or close.

#include "base/input.hpp"
#include "ui/button.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vorn_3d::ui::sys_menu {

enum class MenuChoice : std::uint8_t { None = 0, ExitGame = 1, OtherServer = 2, Options = 3 };

// Text 380 with every "%d" replaced by the seconds.
std::string countdown_text(const texts::Texts& texts, std::int32_t seconds);

class SysMenu {
public:
    SysMenu();
    explicit SysMenu(Ctx& ctx);

    // Runs every frame, also while closed, so a running countdown advances.
    MenuChoice update(const texts::Texts& texts, const input::FrameInput& input, Player& sound,
                      float w, float h, float now);
    void draw(Writer& writer, const texts::Texts& texts, const input::FrameInput& input,
              gfx::Frame& frame) const;

    std::uint32_t counting = 0;
    std::int32_t seconds = 0;
    float elapsed = 0.0f;
    std::optional<float> last_time;
    Button exit_button, server_button, options_button, close_button;
    gfx::Pic stone, top, bottom, left, right;
    bool open = false;
};

}  // namespace vorn_3d::ui::sys_menu
