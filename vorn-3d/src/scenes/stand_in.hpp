#pragma once
// The fronts the game object drives, in the shapes the game needs of them: the login backdrop,
// the character list, the world scene and its interface. These are stand-ins that draw nothing
// and keep what the game hands them; the real scenes and windows replace them with the same
// operations. Their `next_*` fields let a caller script the
// requests a front answers with.

#include "app/offline.hpp"
#include "ctx.hpp"
#include "gfx/frame.hpp"
#include "input.hpp"
#include "scenario.hpp"
#include "session/session.hpp"
#include "text.hpp"
#include "texts.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::app {
class Game;
}

// ------------------------------------------------------------------ the in-world interface

namespace vorn_3d::ui::interface {

// What a new world scene's interface continues from the previous one: the chat lines, the
// pending skill-in-hand restore and the other talk fields.
struct Talk {
    std::vector<std::string> chat;
    std::optional<std::pair<bool, std::uint8_t>> skill_restore;
    bool operator==(const Talk&) const = default;
};

class Interface {
public:
    // Where the text caret is, in points; none when no text box has the focus.
    std::optional<std::pair<float, float>> caret(const text::Text& text,
                                                 const gfx::Frame& frame) const;
    void give_talk(Talk talk);
    Talk take_talk();

    Talk talk;
    std::optional<std::pair<float, float>> focus_caret;  // scripted caret
};

}  // namespace vorn_3d::ui::interface

// ------------------------------------------------------------------ the scenes

namespace vorn_3d::scenes::world {

// The option changes the scene asks the game to apply and save.
struct VideoOptions {
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool full_screen = false;
    bool free_view = false;  // camera drag
    float camera_distance = 1000.0f;
    float view_range = 2.0f;
    bool operator==(const VideoOptions&) const = default;
};
struct SoundOptions {
    bool effects = true;
    bool music = true;
    bool whisper = false;
    std::uint8_t volume = 5;  // 0 to 10
    bool operator==(const SoundOptions&) const = default;
};

// The offline scenario, with every time in milliseconds (the `seconds` fields included).
struct Scenario {
    std::optional<float> kill_at;
    std::optional<float> level_up_at;
    std::optional<float> swing_at;
    std::optional<std::int32_t> weather;
    std::vector<scenario::TimedStep> stroll;
    std::vector<scenario::TimedCode> cast;
    std::vector<scenario::TimedCode> act;
    std::vector<scenario::TimedCode> monster_cast;
    std::vector<scenario::TimedCode> raven;
    std::vector<scenario::TimedCastleStep> castle;
    std::vector<app::Dropped> ground;
};

// A placed monster or player (offline mode).
struct Spawned {
    std::uint16_t number = 0;
    std::uint16_t class_ = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::string name;
    bool operator==(const Spawned&) const = default;
};
struct Placed {
    std::uint16_t id = 0;
    app::Dressed dressed;
    std::string name;
};

class WorldScene {
public:
    WorldScene(Ctx& ctx, std::uint8_t map);

    void tick(float clock);
    void frame(Ctx& ctx, const input::Input& input, gfx::Frame& frame, text::Text& text,
               const texts::Texts& texts, const vorn_client::client::Snapshot* snapshot,
               const std::vector<vorn_client::client::Event>& events, float clock, app::Game& game);
    // The cursor kind (0 to 9) for what is under the mouse.
    std::uint8_t cursor(const input::Input& input) const;
    void spawn(Ctx& ctx, std::uint16_t number, std::uint16_t class_, std::uint8_t x,
               std::uint8_t y, std::string name);
    void put_player(Ctx& ctx, std::uint16_t id, const app::Dressed& dressed);
    void name_player(std::uint16_t id, std::string name);
    // Stops the ambient loop the scene plays, if any.
    void stop_ambience(sound::Sound& sound);

    // Takes a request, leaving none.
    std::optional<std::uint8_t> take_menu_action() { return std::exchange(menu_action, {}); }
    std::optional<VideoOptions> take_video_options() { return std::exchange(video_options, {}); }
    std::optional<SoundOptions> take_sound_options() { return std::exchange(sound_options, {}); }
    std::optional<bool> take_auto_attack() { return std::exchange(auto_attack_request, {}); }

    std::uint8_t map = 0;
    float camera_distance = 1000.0f;
    float wanted_distance = 1000.0f;
    bool free_view = false;
    float view_range = 2.0f;
    bool auto_attack = true;
    bool full_screen = false;
    bool effects = true;
    bool music = true;
    bool whisper = false;
    std::uint8_t volume = 5;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    vorn_client::harmony::Options harmony;
    std::optional<std::pair<float, float>> hero_tile;
    Scenario scenario;
    bool demo_interface = false;
    bool demo_trade = false;
    bool demo_party = false;
    bool demo_guild = false;
    bool show_names = false;
    std::optional<std::pair<bool, std::uint8_t>> skill_restore;  // (found, skill)
    std::optional<std::size_t> skill_slot;
    std::optional<std::uint16_t> ambience;  // the looped ambient clip
    ui::interface::Interface interface;
    std::vector<Spawned> spawned;
    std::vector<Placed> players;

    std::optional<std::uint8_t> menu_action;
    std::optional<VideoOptions> video_options;
    std::optional<SoundOptions> sound_options;
    std::optional<bool> auto_attack_request;

    // What the frames were given, for a look from outside.
    std::uint64_t ticks = 0;
    std::uint64_t frames = 0;
    std::vector<vorn_client::client::Event> last_events;
    std::optional<vorn_client::client::Snapshot> last_snapshot;
};

}  // namespace vorn_3d::scenes::world
