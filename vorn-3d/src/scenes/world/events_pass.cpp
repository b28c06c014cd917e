// The world frame's event passes after the snapshot intake: the resets, notices and answer
// texts, the chat balloons over the speakers drawn last frame, and the event maps' state (the
// Riven bar, countdowns, results, attribute changes, the gate turn and their clips). Offline,
// the scenario's castle steps stand in for the server's.

#include "scenes/world/scene.hpp"

#include "scenes/world/frame_glue.hpp"
#include "ui/draw.hpp"

#include <utility>
#include <variant>

namespace vorn_3d::scenes::world {

namespace {

// The action everyone takes when an event run begins, facing the gate.
constexpr std::uint32_t GATE_ACTION = 194;
// The width a chat-log line wraps at, as the interface wraps what it hears.
constexpr float CHAT_WRAP = 180.0f;

void face_the_gate(vorn_3d::character::Character& c) {
    c.walker.facing = 180.0f;
    if (c.anim.action != GATE_ACTION)
        c.set_action(GATE_ACTION);
}

}  // namespace

void WorldScene::event_pass(const gfx::Frame& frame, text::Text& text,
                            const vorn_client::client::Snapshot& snapshot,
                            std::span<const vorn_client::client::Event> events,
                            const texts::Texts& texts, float clock, Ctx* ctx) {
    glue::answer_pass(*this, events);
    const auto logged = glue::balloon_pass(balloons, *this, snapshot, events, texts);
    if (!logged.empty() && ui::interface::has_area(frame)) {
        // Hashed lines are logged here: the interface's hearing leaves them out.
        ui::TextWriter writer(text);
        const float size = ui::interface::text_size(frame.base.x);
        for (const auto& [name, line] : logged)
            interface.chat_log.push_wrapped(name, line, 3, writer, size, frame.base.x,
                                            CHAT_WRAP);
    }
    glue::event_state_pass(*this, event_state, snapshot, events, clock, ctx);
    settle_event_state();
}

void WorldScene::settle_event_state() {
    if (std::exchange(event_state.face_the_gate, false)) {
        if (hero)
            face_the_gate(*hero);
        for (auto& [id, c] : characters)
            face_the_gate(c);
    }
    // A new result replaces the one the interface shows.
    std::visit(
        [&](auto& r) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(r)>, std::monostate>)
                interface.event_result = std::move(r);
        },
        event_state.result);
    event_state.result = std::monostate{};
    // The clips go with the frame's others to the sound pass.
    for (const auto id : std::exchange(event_state.stop, {}))
        sounds_to_stop.push_back(id);
    for (const auto id : std::exchange(event_state.play, {}))
        pending_sounds.push_back(id);
    for (const auto id : std::exchange(event_state.loop, {}))
        looped_sounds.push_back(id);
}

}  // namespace vorn_3d::scenes::world
