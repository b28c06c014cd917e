#pragma once
// The right-button press filter of the world frame: with the free camera on, a right press in
// the 3D view is held back until it is known to be a click (let go within 250 ms), a long
// press (held still for 250 ms) or a drag (moved 4 window units), and a drag turns the camera
// instead of reaching the rest of the frame.

#include "base/input.hpp"

#include <vorn_client/runtime/clock.hpp>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>

namespace vorn_3d::scenes::world::press {

using vorn_client::runtime::Instant;

struct PressState {
    enum class Phase : std::uint8_t { Idle, Pending, Dragging, Released };
    Phase phase = Phase::Idle;
    glm::vec2 mouse{0.0f};  // where the press began, or the drag's last position
    Instant since{};        // when the pending press began
    friend bool operator==(const PressState&, const PressState&) = default;
};

// The camera values a drag turns.
struct CameraTurn {
    float& yaw;
    std::optional<float>& pitch;
    bool& returning;
    // The camera's present eye and focus, for the elevation a first pitch change starts from.
    glm::vec3 eye{0.0f};
    glm::vec3 focus{0.0f};
};

// What the filter looks at besides the input.
struct Frame {
    glm::vec2 size{0.0f};  // the frame in window units (the mouse's units)
    float view_width = 640.0f;  // of the 640 layout: the right edge of the 3D view
    Instant now{};
};

inline constexpr float DRAG_START = 4.0f;                          // window units
inline constexpr auto LONG_PRESS = std::chrono::milliseconds(250);
inline constexpr float TURN_PER_UNIT = 0.4f;                       // degrees
inline constexpr float PITCH_MIN = 15.0f;
inline constexpr float PITCH_MAX = 80.0f;

// One frame of the filter: the input the rest of the frame reads. A frame with no size is not
// filtered (nothing can be placed in the layout).
input::FrameInput filter(PressState& state, CameraTurn camera, const Frame& frame,
                         const input::FrameInput& input);

}  // namespace vorn_3d::scenes::world::press
