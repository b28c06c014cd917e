/*
 * Tells a right click, a long press and a camera drag apart, and withholds the button until it
 * knows which one it is. filter() moves PressState from Idle to Pending and on to Dragging,
 * Released or back to Idle, and returns the input with the right button rewritten to suit. It
 * needs a call every frame, as a release is noticed only by the button no longer being held.
 */
#include "scenes/world/press.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::press {

namespace {

using Phase = PressState::Phase;

input::FrameInput with_right(const input::FrameInput& in, bool held, bool pressed) {
    input::FrameInput out = in;
    out.right_held = held;
    out.right_pressed = pressed;
    return out;
}

bool in_view(const Frame& frame, glm::vec2 mouse) {
    // Scaled to a 640 by 480 layout: 960 in a frame 1920 wide is 320.
    const float x = mouse.x * 640.0f / frame.size.x;
    const float y = mouse.y * 480.0f / frame.size.y;
    return y < 432.0f && x < frame.view_width;
}

}  // namespace

input::FrameInput filter(PressState& state, CameraTurn camera, const Frame& frame,
                         const input::FrameInput& in) {
    if (!(frame.size.x > 0.0f) || !(frame.size.y > 0.0f))
        return in;
    if (state.phase == Phase::Idle && in.right_pressed && in_view(frame, in.mouse))
        state = {Phase::Pending, in.mouse, frame.now};
    switch (state.phase) {
        case Phase::Idle:
            return in;
        case Phase::Pending: {
            if (!in.right_held) {
                // A short click is reported only now, as a press without a hold.
                state.phase = Phase::Idle;
                return with_right(in, false, true);
            }
            const glm::vec2 d = in.mouse - state.mouse;
            if (std::max(std::abs(d.x), std::abs(d.y)) >= DRAG_START) {
                state.phase = Phase::Dragging;
                state.mouse = in.mouse;
                camera.returning = false;
                return with_right(in, false, false);
            }
            if (frame.now - state.since < LONG_PRESS)
                return with_right(in, false, false);
            // From here the press counts as held, and later frames pass through unchanged until
            // release.
            state.phase = Phase::Released;
            return with_right(in, true, true);
        }
        case Phase::Dragging: {
            if (!in.right_held) {
                state.phase = Phase::Idle;
                return with_right(in, false, false);
            }
            const float dx = in.mouse.x - state.mouse.x;
            const float dy = in.mouse.y - state.mouse.y;
            // std::fmod keeps the sign, so -10 comes out as -10 and is lifted to 350.
            float yaw = std::fmod(camera.yaw - TURN_PER_UNIT * dx, 360.0f);
            if (yaw < 0.0f)
                yaw += 360.0f;
            camera.yaw = yaw;
            if (dy != 0.0f) {
                const glm::vec3 e = camera.eye - camera.focus;
                // Without a set pitch the turn starts from the eye's present elevation above the
                // focus, in degrees, so the view does not jump.
                const float base = camera.pitch.value_or(
                    std::atan2(e.z, std::hypot(e.x, e.y)) * 57.29578f);
                camera.pitch = std::clamp(base + TURN_PER_UNIT * dy, PITCH_MIN, PITCH_MAX);
            }
            state.mouse = in.mouse;
            return with_right(in, false, false);
        }
        case Phase::Released:
            if (!in.right_held)
                state.phase = Phase::Idle;
            return in;
    }
    return in;
}

}  // namespace vorn_3d::scenes::world::press
