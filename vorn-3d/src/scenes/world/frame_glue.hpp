#pragma once
// Where the world frame's request, hearing and offline castle passes meet the scene record:
// each function reads what its pass needs from `WorldScene` and writes the pass's effects back
// into the scene and its interface. Main thread only.

#include "scenes/world/action_events.hpp"
#include "scenes/world/commands.hpp"
#include "scenes/world/event_maps.hpp"
#include "scenes/world/hearing.hpp"
#include "scenes/world/requests.hpp"
#include "scenes/world/scene.hpp"
#include "ui/button.hpp"
#include "ui/interface/names.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>

#include <span>

namespace vorn_3d::scenes::world::glue {

// A player that plays through the scene's queue, so that the sound pass plays what the
// interface asked for in the frame's order.
class QueuePlayer final : public ui::Player {
public:
    explicit QueuePlayer(std::vector<std::uint16_t>& queue) : queue_(queue) {}
    void play(std::uint16_t clip) override { queue_.push_back(clip); }

private:
    std::vector<std::uint16_t>& queue_;
};

// What the slash commands read of the scene. `guild_flag` is the guild state's master flag
// (2: no guild); `level` the hero status's level.
commands::LineScene line_scene(const WorldScene& scene, const vorn_client::client::Snapshot* snapshot,
                               std::uint16_t level, std::uint8_t guild_flag);

// The guild state's master flag: 2 without a guild, else 1 for the master and 0 for a member;
// offline the demo's guild decides.
std::uint8_t guild_flag(const WorldScene& scene, const vorn_client::client::Snapshot* snapshot);

// Step 4 of the request block: the request record to the session and its scene effects. Gives
// the guild request's line for `Interface::system_line`, when there is one.
std::optional<std::string> request_pass(WorldScene& scene, const ui::interface::Request& request,
                  const vorn_client::client::Snapshot* snapshot, const texts::Texts& texts,
                  requests::SessionPort& port, std::uint16_t level, std::uint8_t guild_flag,
                  float clock);

// What the action events reach of the scene beyond their stage: our death ends the hero's
// attack order (with the skill it was to use).
visuals::EventHooks event_hooks(WorldScene& scene);

// The frame's action events (damage numbers, level-ups, the attacks and casts of others, the
// ends of skill effects) on the scene's stage.
void action_pass(WorldScene& scene, std::span<const vorn_client::client::Event> events,
                 float clock);

// The bookkeeping passes over the frame's events (the pick-ups and drops are the snapshot
// intake's): the resets (the hero's orders left for its arrival and the NPC windows), the server
// command notice and the answer texts.
void answer_pass(WorldScene& scene, std::span<const vorn_client::client::Event> events);

// Who may speak in sight: ourselves, the players the scene holds (with their status byte and
// guild from the snapshot) and the monsters and NPCs, with the guild names those need.
hearing::Speakers speakers_of(const WorldScene& scene, const vorn_client::client::Snapshot& snapshot);

// The balloons of the frame's chat lines, set into the balloon slots; gives the hashed texts
// that are also to be logged as kind-3 chat lines (speaker name, text).
std::vector<std::pair<std::string, std::string>> balloon_pass(
    std::span<ui::names::Balloon> slots, const WorldScene& scene,
    const vorn_client::client::Snapshot& snapshot,
    std::span<const vorn_client::client::Event> events, const texts::Texts& texts);

// Steps 11 and 12 of the event passes: the carrier step from the snapshot's castle record, the
// Riven bar from its fortress status and the event-map effects of the frame's events on the
// scene's terrain. Without `ctx` the quest weapon is handed over but its model not loaded.
void event_state_pass(WorldScene& scene, event_maps::EventMapState& state,
                      const vorn_client::client::Snapshot& snapshot,
                      std::span<const vorn_client::client::Event> events, float clock,
                      Ctx* ctx = nullptr);

// Step 10 of the offline scenario: the castle steps due by `clock`. The carrier's quest weapon
// is loaded and handed to the hero or the character named by the carrier id.
void offline_castle(Ctx& ctx, WorldScene& scene, event_maps::EventMapState& state, float clock);

}  // namespace vorn_3d::scenes::world::glue
