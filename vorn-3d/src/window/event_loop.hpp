#pragma once
// The window's event loop, apart from the window: what it drives is given as `LoopParts`, so
// the pacing can run on a clock and a frame of the caller's choosing.

#include <SDL2/SDL_events.h>

#include <chrono>

namespace vorn_3d::window {

using Clock = std::chrono::steady_clock;
// A redraw comes at most this often.
inline constexpr auto REDRAW_EVERY = std::chrono::milliseconds(16);

class LoopParts {
public:
    virtual ~LoopParts() = default;
    virtual Clock::time_point now() = 0;
    // One event; false ends the loop.
    virtual bool handle(const SDL_Event& e) = 0;
    // Waits at most `most` for the next event; false when none came.
    virtual bool wait_event(SDL_Event& e, std::chrono::milliseconds most) = 0;
    // Whether the game asked to end.
    virtual bool ended() = 0;
    // One frame, `elapsed` after the previous one began.
    virtual void redraw(std::chrono::duration<double> elapsed) = 0;
};

// Runs until an event or the game ends it. Every pass first takes every event already queued,
// then redraws once 16 ms have passed since the last redraw began, or else waits for an event
// until then: however long a frame takes, the input, the quit and the signals of its time are
// handled before the next one.
void run_loop(LoopParts& parts);

}  // namespace vorn_3d::window
