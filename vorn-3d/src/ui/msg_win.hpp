#pragma once
// The character scene's modal message box: one or two lines and, by kind, no button, OK,
// OK and Cancel, or OK and Cancel with a masked box for the deletion code.

#include "base/input.hpp"
#include "ui/button.hpp"
#include "ui/text_box.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::ui::msg_win {

enum class MsgKind : std::uint8_t { Plain = 0, Ok = 1, OkCancel = 2, Secret = 3 };
enum class MsgAnswer : std::uint8_t { None = 0, Ok = 1, Cancel = 2 };

class MsgWin {
public:
    MsgWin();
    explicit MsgWin(Ctx& ctx);

    MsgAnswer update(const input::FrameInput& input, Player& sound, float w, float h);
    // Places the buttons first, so a window shown after this frame's update draws them where
    // they belong, not at the corner.
    void draw(Writer& writer, const input::FrameInput& input, gfx::Frame& frame, float clock);
    // The buttons and the code box of the kind shown, in a w × h frame.
    void place(float w, float h);
    void hide() { lines.reset(); }

    TextBox code;
    std::optional<std::vector<std::string>> lines;
    MsgKind kind = MsgKind::Plain;
    gfx::Pic message_back;
    gfx::Pic code_back;
    Button ok;
    Button cancel;
};

}  // namespace vorn_3d::ui::msg_win
