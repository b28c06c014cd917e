/*
 * Shows a message box and reports how the player answers it. `update` turns keys and button
 * presses into a `MsgAnswer`, and `draw` paints the same state; both call `place` first, so the
 * buttons are hit where they are seen. Neither clears `lines`, so the box stays up until its owner
 * takes it down.
 */
#include "ui/msg_win.hpp"

#include <cmath>

namespace vorn_3d::ui::msg_win {

using input::Key;

MsgWin::MsgWin() {
    code.max_bytes = 7;
    code.masked = true;
    ok = Button::make({}, 54, 30);
    cancel = ok;
}

MsgWin::MsgWin(Ctx& ctx) : MsgWin() {
    message_back = gfx::Pic::load(ctx, "Interface\\message_back.tga");
    code_back = gfx::Pic::load(ctx, "Interface\\delete_secret_number.tga");
    ok.image = gfx::Pic::load(ctx, "Interface\\message_ok_b_all.tga");
    cancel.image = gfx::Pic::load(ctx, "Interface\\loding_cancel_b_all.tga");
}

// Yb is the button row, 72 below the box's top: at 800 × 600, X is 224 and Yb is 243 + 72 = 315.
// Each kind places only the controls it uses, and `Plain` moves nothing.
void MsgWin::place(float w, float h) {
    const float X = std::floor((w - 352.0f) / 2.0f);
    const float Yb = std::floor((h - 113.0f) / 2.0f) + 72.0f;
    if (kind == MsgKind::Ok) {
        ok.at(X + 149.0f, Yb);
    } else if (kind == MsgKind::OkCancel) {
        ok.at(X + 98.0f, Yb);
        cancel.at(X + 200.0f, Yb);
    } else if (kind == MsgKind::Secret) {
        ok.at(X + 209.0f, Yb);
        cancel.at(X + 264.0f, Yb);
        code.x = X + 42.0f;
        code.y = Yb + 12.0f;
    }
}

MsgAnswer MsgWin::update(const input::FrameInput& input, Player& sound, float w, float h) {
    if (!lines || kind == MsgKind::Plain)
        return MsgAnswer::None;
    place(w, h);
    const bool enter = has_key(input, Key::Kind::Enter);
    const bool escape = has_key(input, Key::Kind::Escape);
    // With a single button, Escape counts as OK too.
    if (kind == MsgKind::Ok) {
        if (escape || enter) {
            sound.play(CLICK);
            return MsgAnswer::Ok;
        }
    } else {
        // Typing is taken before the keys are judged, so characters arriving together with Enter
        // are part of the code.
        if (kind == MsgKind::Secret)
            code.type_in(input);
        if (escape) {
            sound.play(CLICK);
            // Enter wins when both keys arrive in one frame.
            return enter ? MsgAnswer::Ok : MsgAnswer::Cancel;
        }
        if (enter) {
            sound.play(CLICK);
            return MsgAnswer::Ok;
        }
    }
    if (ok.press(input, sound))
        return MsgAnswer::Ok;
    // The kind test matters because `place` does not move `cancel` for an `Ok` box, so it may hold
    // an old position.
    if (kind != MsgKind::Ok && cancel.press(input, sound))
        return MsgAnswer::Cancel;
    return MsgAnswer::None;
}

void MsgWin::draw(Writer& writer, const input::FrameInput& input, gfx::Frame& frame,
                  float clock) {
    if (!lines)
        return;
    place(frame.base.x, frame.base.y);
    pixel_view(frame);
    const float s = small_size(frame.base.x);
    const float X = std::floor((frame.base.x - 352.0f) / 2.0f);
    const float Y = std::floor((frame.base.y - 113.0f) / 2.0f);
    picture(frame, message_back, X, Y, 352.0f, 113.0f);
    // One line is centred; from two on, the first two are left-aligned and further ones are not
    // drawn.
    if (lines->size() == 1) {
        const std::string& l = lines->front();
        writer.draw(frame, l, WHITE, false, centred_x(X, 352.0f, writer.width(l, s)), Y + 38.0f, s);
    } else if (lines->size() >= 2) {
        writer.draw(frame, (*lines)[0], WHITE, false, X + 25.0f, Y + 32.0f, s);
        writer.draw(frame, (*lines)[1], WHITE, false, X + 25.0f, Y + 51.0f, s);
    }
    if (kind == MsgKind::Secret) {
        picture(frame, code_back, X + 32.0f, Y + 76.0f, 171.0f, 23.0f);
        code.draw(writer, frame, true, s, clock);
    }
    if (kind != MsgKind::Plain)
        ok.draw(frame, input);
    if (kind == MsgKind::OkCancel || kind == MsgKind::Secret)
        cancel.draw(frame, input);
}

}  // namespace vorn_3d::ui::msg_win
