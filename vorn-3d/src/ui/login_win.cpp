/*
 * Runs one frame of the login screen, reading input and drawing in the same pass. `LoginUi::frame`
 * draws from back to front: bottom line, corner buttons, then either the account window or the
 * server list, and last the status box. While `status` is set, the layers below it are still drawn
 * but take no input, so the box is modal. `shown` picks the middle layer and `focus` the text box
 * that receives typing. The outcome is gathered in `result`, where a later assignment replaces an
 * earlier one.
 */
#include "ui/login_win.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"

#include <cmath>

namespace vorn_3d::ui::login_win {

using input::Key;

// One button is made and copied, so the five share the same 54 × 30 size and differ only in
// picture and position.
LoginUi::LoginUi() {
    account.max_bytes = 10;
    password.max_bytes = 20;
    password.masked = true;
    ok = Button::make({}, 54, 30);
    cancel = ok;
    menu = ok;
    credit = ok;
    notice_ok = ok;
}

// Delegates first, so the byte limits, the masking and the button sizes are already set and only
// pictures and caption are filled in.
LoginUi::LoginUi(Ctx& ctx, std::string caption_) : LoginUi() {
    login_back = gfx::Pic::load(ctx, "Interface\\login_back.tga");
    login_me = gfx::Pic::load(ctx, "Interface\\login_me.tga");
    deco = gfx::Pic::load(ctx, "Interface\\deco.tga");
    message_back = gfx::Pic::load(ctx, "Interface\\message_back.tga");
    ok.image = gfx::Pic::load(ctx, "Interface\\message_ok_b_all.tga");
    cancel.image = gfx::Pic::load(ctx, "Interface\\loding_cancel_b_all.tga");
    menu.image = gfx::Pic::load(ctx, "Interface\\server_menu_b_all.tga");
    credit.image = gfx::Pic::load(ctx, "Interface\\server_credit_b_all.tga");
    notice_ok.image = gfx::Pic::load(ctx, "Interface\\message_ok_b_all.tga");
    list.background = gfx::Pic::load(ctx, "Interface\\Message_box.jpg");
    caption = std::move(caption_);
}

// An empty account leaves the focus where it was.
void LoginUi::set_account(std::string a, std::string p) {
    account.text = std::move(a);
    password.text = std::move(p);
    if (!account.text.empty())
        focus = 1;
}

// Touches only the caption and the switch; the typed texts, the focus and `from_list` stay as they
// were.
void LoginUi::show_account(std::string text) {
    caption = std::move(text);
    shown = true;
}

LoginAction LoginUi::frame(Writer& writer, const texts::Texts& texts,
                           const input::FrameInput& input, gfx::Frame& frame, Player& sound,
                           float clock) {
    const float w = frame.base.x, h = frame.base.y;
    const float s = small_size(w);
    const glm::vec2 m = input.mouse;
    LoginAction result = None{};

    // 1, 2. The bottom line.
    pixel_view(frame);
    {
        // Positions scale from a 640 × 480 layout: at 1280 × 960, `xm` is 670 and `y` is 958 - s.
        // Text 454 ends at `xm`, where 455 begins.
        const float y = std::round(h * 479.0f / 480.0f - s);
        const float xm = std::round(w * 335.0f / 640.0f);
        constexpr glm::vec4 colour{0.8f, 0.7f, 0.6f, 1.0f};
        const std::string_view t454 = game_text(texts, 454);
        writer.draw(frame, t454, colour, false, xm - writer.width(t454, s), y, s);
        writer.draw(frame, game_text(texts, 455), colour, false, xm, y, s);
        writer.draw(frame, replace_all(game_text(texts, 456), 's', VERSION), colour, false, 0.0f, y,
                    s);
    }
    // 3. The corners.
    const float bottom = std::floor(0.945f * h);
    menu.at(30.0f, bottom - 41.0f);
    // The button is 54 wide, so w - 84 leaves the same margin of 30 on the right that `menu` has
    // on the left.
    credit.at(w - 84.0f, bottom - 41.0f);
    picture(frame, deco, w - 189.0f, bottom - 100.0f, 189.0f, 103.0f);
    if (!status) {
        menu.press(input, sound);
        credit.press(input, sound);
    }
    menu.draw(frame, input);
    credit.draw(frame, input);

    if (shown) {
        // 4. The account window.
        const float X = std::floor((w - 329.0f) / 2.0f);
        // Two thirds of the spare height go above the window: at 640 × 480 it stands at (155,
        // 156).
        const float Y = std::floor((h - 245.0f) * 2.0f / 3.0f);
        picture(frame, login_back, X, Y, 329.0f, 245.0f);
        picture(frame, login_me, X + 109.0f, Y + 106.0f, 156.0f, 23.0f);
        picture(frame, login_me, X + 109.0f, Y + 131.0f, 156.0f, 23.0f);
        account.x = X + 115.0f;
        account.y = Y + 112.0f;
        password.x = X + 115.0f;
        password.y = Y + 137.0f;
        // Buttons are placed before `press` and `draw`, so both use this frame's window size.
        ok.at(X + 150.0f, Y + 178.0f);
        cancel.at(X + 211.0f, Y + 178.0f);
        if (!status) {
            // The bounds match the two 156 × 23 field pictures; a click in the gap of 2 between
            // them keeps the focus.
            if (input.left_pressed && X + 109.0f <= m.x && m.x < X + 265.0f) {
                if (Y + 106.0f <= m.y && m.y < Y + 129.0f)
                    focus = 0;
                else if (Y + 131.0f <= m.y && m.y < Y + 154.0f)
                    focus = 1;
            }
            // Relies on `focus` being 0 or 1. Click and Tab are handled before typing, so the text
            // of this frame goes to the newly chosen box.
            if (has_key(input, Key::Kind::Tab))
                focus = 1 - focus;
            (focus == 0 ? account : password).type_in(input);
            if (ok.press(input, sound) || has_key(input, Key::Kind::Enter)) {
                // An empty box takes the focus instead of sending; the account is checked first.
                if (account.text.empty())
                    focus = 0;
                else if (password.text.empty())
                    focus = 1;
                else
                    result = Login{account.text, password.text};
            }
            // Tested after OK, so Quit replaces a Login from the same frame. With `from_list`,
            // hiding the window leaves `result` alone, and the list appears from the next frame.
            if (cancel.press(input, sound) || has_key(input, Key::Kind::Escape)) {
                if (from_list)
                    shown = false;
                else
                    result = Quit{};
            }
        }
        writer.draw(frame, game_text(texts, 450), WHITE, false, X + 30.0f, Y + 113.0f, s);
        writer.draw(frame, game_text(texts, 451), WHITE, false, X + 30.0f, Y + 139.0f, s);
        writer.draw(frame, caption, WHITE, false, X + 111.0f, Y + 80.0f, s);
        account.draw(writer, frame, !status && focus == 0, s, clock);
        password.draw(writer, frame, !status && focus == 1, s, clock);
        ok.draw(frame, input);
        cancel.draw(frame, input);
    } else {
        // 5. The server list.
        glm::vec2 at = m;
        if (status) {
            // Moves the pointer off the screen, so that no entry lies under it while the status
            // box is up.
            at = {-100.0f, -100.0f};
        } else {
            if (input.left_pressed) {
                // `hit` takes 640 × 480 coordinates, while `render` is given the pointer unscaled:
                // at width 1280, x 700 becomes 350.
                const float mx = std::floor(m.x * 640.0f / w);
                const float my = std::floor(m.y * 480.0f / h);
                if (auto hit = list.hit(mx, my))
                    result = Server{hit->column, hit->index};
            }
            if (has_key(input, Key::Kind::Escape))
                result = Quit{};
        }
        list.render(frame, writer, at.x, at.y);
        pixel_view(frame);
    }

    // 6. The status box.
    if (status) {
        const float X = std::floor((w - 352.0f) / 2.0f);
        const float Y = std::floor((h - 113.0f) / 2.0f);
        picture(frame, message_back, X, Y, 352.0f, 113.0f);
        const bool notice = status->kind == LoginStatus::Kind::Notice;
        const float b = notice ? 30.0f : 44.0f;
        const float n = static_cast<float>(status->lines.size());
        for (std::size_t i = 0; i < status->lines.size(); ++i) {
            const std::string& line = status->lines[i];
            // Centres the block of lines on Y + b. Two notice lines with s = 12 are 16 apart, at Y
            // + 22 and Y + 38.
            const float y =
                Y + b - (s + 4.0f) * (n - 1.0f) / 2.0f + (s + 4.0f) * static_cast<float>(i);
            writer.draw(frame, line, WHITE, false, centred_x(X, 352.0f, writer.width(line, s)), y,
                        s);
        }
        if (notice) {
            notice_ok.at(X + 149.0f, Y + 69.0f);
            const bool clicked = notice_ok.press(input, sound);
            notice_ok.draw(frame, input);
            // The key that closes a notice cannot also submit or quit, because the layers below
            // skipped their input earlier in this frame. The reset comes last, after the lines
            // have been read.
            if (clicked || has_key(input, Key::Kind::Enter) || has_key(input, Key::Kind::Escape))
                status.reset();
        }
        return None{};
    }
    // 7.
    if (std::holds_alternative<Server>(result))
        sound.play(CLICK);
    return result;
}

}  // namespace vorn_3d::ui::login_win
