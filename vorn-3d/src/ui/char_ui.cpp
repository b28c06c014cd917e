/*
 * Lays out the character selection buttons, reports which one was clicked, and draws the bottom
 * bar and the balloons. `update` sets the button positions that `draw` relies on, so it has to run
 * first and again after a size change. Both derive the bar's bottom edge from the same 0.945 of
 * the height and must stay in step.
 */
#include "ui/char_ui.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::char_win {

// The top three bits give the class, with 5 to 7 held at 4. Bit 0x08 wins over 0x10, which adds 5
// only below 0x60, for classes 0 to 2. So 0x30 gives 20 + 1 + 5 = 26, 0x70 stays at 23, and 0x28
// gives 1668.
std::size_t class_text(std::uint8_t class_byte) {
    const std::size_t c = std::min<std::size_t>(class_byte >> 5, 4);
    if (class_byte & 0x08) {
        constexpr std::size_t third[5] = {1669, 1668, 1670, 1671, 1672};
        return third[c];
    }
    return 20 + c + ((class_byte & 0x10) && class_byte < 0x60 ? 5 : 0);
}

CharUi::CharUi() {
    create = Button::make({}, 54, 30);
    menu = create;
    connect = create;
    delete_ = create;
}

CharUi::CharUi(Ctx& ctx) : CharUi() {
    deco = gfx::Pic::load(ctx, "Interface\\deco.tga");
    balloon = gfx::Pic::load(ctx, "Interface\\character_ex.tga");
    create.image = gfx::Pic::load(ctx, "Interface\\b_create.tga");
    menu.image = gfx::Pic::load(ctx, "Interface\\server_menu_b_all.tga");
    connect.image = gfx::Pic::load(ctx, "Interface\\b_connect.tga");
    delete_.image = gfx::Pic::load(ctx, "Interface\\b_delete.tga");
}

CharChoice CharUi::update(const input::FrameInput& input, Player& sound, float w, float h) {
    // At h = 768 the bar ends at 725 and the buttons start at 671; being 30 tall, they end at 701,
    // just above the dark strip at 704.
    const float top = std::floor(0.945f * h) - 54.0f;
    create.at(22.0f, top);
    menu.at(77.0f, top);
    connect.at(w - 131.0f, top);
    delete_.at(w - 76.0f, top);
    // At most one choice comes out of a call, the first in this order.
    if (connect.press(input, sound))
        return CharChoice::Connect;
    if (menu.press(input, sound))
        return CharChoice::Menu;
    if (create.press(input, sound))
        return CharChoice::Create;
    if (delete_.press(input, sound))
        return CharChoice::Delete;
    return CharChoice::None;
}

void CharUi::draw(const input::FrameInput& input, gfx::Frame& frame) const {
    pixel_view(frame);
    const float w = frame.base.x;
    const float B = std::floor(0.945f * frame.base.y);
    picture(frame, deco, w - 189.0f, B - 100.0f, 189.0f, 103.0f);
    plain_box(frame, 22.0f, B - 21.0f, w - 22.0f, B, {0.0f, 0.0f, 0.0f, 0.560784f});
    create.draw(frame, input);
    menu.draw(frame, input);
    connect.draw(frame, input);
    delete_.draw(frame, input);
}

void CharUi::draw_balloons(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                           std::span<const BalloonLabel> labels) const {
    pixel_view(frame);
    const float w = frame.base.x, h = frame.base.y;
    const float s = small_size(w);
    for (const auto& label : labels) {
        // The anchor is scaled from 640 × 480 to the layout; 59 is half the balloon's width and 54
        // its full height, so its bottom centre sits on the anchor. At w = 1024, anchor_x 320
        // gives 512 - 59 = 453.
        const float left = std::trunc(static_cast<float>(label.anchor_x) * w / 640.0f) - 59.0f;
        const float top = std::trunc(static_cast<float>(label.anchor_y) * h / 480.0f) - 54.0f;
        picture(frame, balloon, left, top, 118.0f, 54.0f);
        writer.draw(frame, label.name, WHITE, false,
                    centred_x(left, 118.0f, writer.width(label.name, s)), top + 7.0f, s);
        const std::string second =
            fmt::format("{} {}", game_text(texts, class_text(label.class_)), label.level);
        writer.draw(frame, second, {1.0f, 0.85098f, 0.152941f, 1.0f}, false,
                    centred_x(left, 118.0f, writer.width(second, s)), top + 39.0f, s);
    }
}

}  // namespace vorn_3d::ui::char_win
