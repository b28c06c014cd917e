/*
 * Tracks mouse presses on a button and draws the matching frame of its picture strip. `armed`
 * carries the state between calls: `press_quiet` changes it, `strip_frame` reads it. The press
 * call therefore has to run every frame, even when its result is of no interest.
 */
#include "ui/button.hpp"

namespace vorn_3d::ui {

bool has_key(const input::FrameInput& input, input::Key::Kind kind) {
    for (const auto& k : input.keys)
        if (k.kind == kind)
            return true;
    return false;
}

bool Button::press_quiet(const input::FrameInput& input) {
    if (!enabled) {
        armed = false;
        return false;
    }
    const bool in = inside(input.mouse);
    if (in && input.left_pressed)
        armed = true;
    // Being armed matters: a press begun elsewhere and released here is no click. A press and
    // release within one frame still click.
    if (input.left_released) {
        const bool click = in && armed;
        armed = false;
        return click;
    }
    if (!input.left_held)
        armed = false;
    return false;
}

bool Button::press(const input::FrameInput& input, Player& sound) {
    const bool click = press_quiet(input);
    if (click)
        sound.play(CLICK);
    return click;
}

int Button::strip_frame(float mouse_x, float mouse_y) const {
    if (!enabled)
        return 3;
    // Dragging off an armed button shows frame 0, and dragging back shows 2 again while the mouse
    // is held.
    if (!inside({mouse_x, mouse_y}))
        return 0;
    return armed ? 2 : 1;
}

int Button::strip_frame(const input::FrameInput& input) const {
    return strip_frame(input.mouse.x, input.mouse.y);
}

void Button::draw(gfx::Frame& frame, const input::FrameInput& input) const {
    draw(frame, input.mouse.x, input.mouse.y);
}

void Button::draw(gfx::Frame& frame, float mouse_x, float mouse_y) const {
    if (!image.tex || image.width == 0 || image.height == 0)
        return;
    // The frame picks a vertical slice: h = 30 in a 120-high picture puts frame 2 at v = 0.5, 0.25
    // tall.
    const float k = static_cast<float>(strip_frame(mouse_x, mouse_y));
    const float th = static_cast<float>(image.height);
    frame.bitmap(*image.tex, state::picture(image.alpha), {x, y, w, h},
                 {0.0f, k * h / th, w / static_cast<float>(image.width), h / th}, WHITE);
}

}  // namespace vorn_3d::ui
