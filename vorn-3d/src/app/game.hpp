#pragma once
// The game object: everything that outlives one screen. It owns the session, the current
// front (login screen, character list or world), the scene context, the text renderer and the
// text table, the run options, the server-address state, the recordings, the remembered player
// state, the cursors and the item speed table. `Game::frame` advances it once per drawn frame
// and is the only place where the front changes; the window (or the windowless run) reads
// `quit`, `window_request` and `caret` afterwards and calls `save_screenshot` and `capture` with
// the drawn frame. Main thread only.

#include "app/game_capture.hpp"
#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "base/input.hpp"
#include "config/kept.hpp"
#include "config/paths.hpp"
#include "gfx/frame.hpp"
#include "options/run_options.hpp"
#include "scenes/front/character.hpp"
#include "scenes/front/login.hpp"
#include "scenes/world/scene.hpp"
#include "servers/pserver.hpp"
#include "servers/server_ip.hpp"
#include "session/session.hpp"
#include "tables/texts.hpp"
#include "ui/cursors.hpp"
#include "ui/login_win.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/speed.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace vorn_3d::app {

namespace fs = std::filesystem;
namespace lib = vorn_client::client;

// The current front.
namespace front {
struct Login {
    std::unique_ptr<scenes::login::LoginScene> scene;
    std::unique_ptr<ui::login_win::LoginUi> ui;
};
struct Character {
    std::unique_ptr<scenes::character::CharacterScene> scene;
    bool left_list = false;  // the snapshot left the list after the enter was sent
};
struct World {
    std::unique_ptr<scenes::world::WorldScene> scene;
};
}  // namespace front
using Front = std::variant<front::Login, front::Character, front::World>;

// The text of the built-in monster table (empty where the build carries none).
std::string_view builtin_monster_text();
// The built-in monster table, parsed once per process on first use and shared.
std::shared_ptr<const vorn_client::monsters::MonsterBook> builtin_monster_book();
// The text of the built-in harmony option table, parsed for every new world scene.
std::string_view builtin_harmony_text();

// The item speed table from the item records: record n with a speed byte (byte 43) that is
// not 0 goes under (n / 512, n mod 256), for n below 131,072; a later record of the key wins.
vorn_client::speed::ItemSpeeds item_speeds(std::span<const std::uint8_t> records);

// The line the login window shows above the account boxes: text 461 with its first "%s" made
// the private server's UUID (or 凯尔沃) and its first "%d" made 1; empty below 462 texts.
std::string server_line(const texts::Texts& texts, const std::optional<std::string>& uuid);

// The message the login window shows for an end reason.
std::string_view end_message(lib::end::EndKind kind);

// The private-server query error's notice.
std::string_view query_notice(pserver::QueryError error);

// The address lookups the login flow starts: plain threads answering over receivers.
struct Lookups {
    using Address = server_ip::Receiver<std::optional<std::string>>;
    using Query = server_ip::Receiver<std::expected<std::string, pserver::QueryError>>;
    std::function<Address()> lookup;                   // the start-up lookup
    std::function<Address()> refetch;                  // one renewed lookup
    std::function<Query(std::string uuid)> query;      // a private server's address
    std::function<Address(std::string uuid)> refetch_private;
    std::function<std::vector<std::string>()> uuids;  // the private servers' UUIDs

    // The lookups of the running program: keys.toml and the player folder.
    static Lookups real();
};

// What the game object is built with besides the context and the options.
struct Deps {
    Deps();  // the program's own capture, the other places left to the run

    Lookups lookups;
    std::unique_ptr<capture::Capture> capture;  // required: video recording and screenshots
    std::optional<kept::Kept> kept;  // none: client-state.toml (an empty state offline)
    std::optional<paths::Places> settings_places;  // none: the places of this run
    std::optional<std::string> harmony_text;       // none: the table the program carries

    static Deps real();
};

class Game {
public:
    Game(Ctx ctx, run_options::RunOptions options);
    Game(Ctx ctx, run_options::RunOptions options, Deps deps);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // One frame: the clock and ticks, the lookups, the snapshot and events, the front switch,
    // the front's ticks and frame, the caret, the atlas upload and the cursor.
    void frame(const input::Input& input, gfx::Frame& frame, float elapsed_ms);
    // 0 exit the game, 1 back to the server list, 2 back to the character list.
    void menu_action(std::uint8_t action);
    // Carries out what the character scene chose (nothing without a character front).
    void character_choice(const scenes::character::Choice& choice);

    void request_login(const std::string& account, const std::string& password);
    void start_login(const std::string& account, const std::string& password);
    void back_to_login(std::optional<std::string> message);

    // Feeds a drawn frame to a running recording.
    void capture(const gfx::Frame& frame);
    // Saves the drawn frame as the screenshot it asked for, if any; the player's notice, in the
    // next frame, says whether it was saved.
    void save_screenshot(const gfx::Frame& frame);
    void stop_video();

    // The name the remembered state files the server under.
    std::string server_key() const;

    // The login window of a login front; none on another front.
    ui::login_win::LoginUi* login_ui();
    scenes::world::WorldScene* world();
    scenes::character::CharacterScene* character();

    // The context first and the session last: members go in reverse, so the session (and its
    // connection) ends first and the scenes before the context they drew with.
    Ctx ctx;
    std::optional<Lookups::Address> address_lookup;
    std::optional<Lookups::Address> refetch;
    std::unique_ptr<capture::Recorder> recorder;
    struct ServerQuery {
        std::string uuid;
        std::size_t index = 0;
        Lookups::Query answer;
    };
    std::optional<ServerQuery> server_query;
    std::optional<lib::Snapshot> leaving_snapshot;
    text::Text text;
    texts::Texts texts;
    run_options::RunOptions options;
    std::string official_address;
    std::vector<lib::Event> event_backlog;
    fs::path player_dir;
    std::vector<std::unique_ptr<capture::Finishing>> finishing;
    std::vector<std::string> notices;
    std::optional<std::pair<std::string, std::string>> pending_login;
    std::optional<std::string> private_server;
    std::optional<std::pair<std::string, std::string>> private_address;
    // The screenshot this frame asks for: its path, and the notice that tells the player it is
    // saved.
    struct ScreenshotRequest {
        fs::path path;
        std::string notice;
    };
    std::optional<ScreenshotRequest> screenshot_request;
    kept::Kept kept;
    // Where the option changes of a windowed run are saved, and the harmony table's text.
    paths::Places settings_places;
    std::string harmony_text;
    ui::cursors::Cursors cursors;
    std::shared_ptr<const vorn_client::speed::ItemSpeeds> speeds;
    std::optional<std::pair<float, float>> caret;
    struct WindowRequest {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool full_screen = false;
        bool operator==(const WindowRequest&) const = default;
    };
    std::optional<WindowRequest> window_request;
    // Milliseconds since the game object was made, the sum of the elapsed times. Kept in double
    // so a frame's step stays exact after days of play; each rule takes it in single precision
    // (base/game_clock.hpp).
    double clock = 0.0;
    // The clock when the running recording started: the recorder counts from there.
    double recording_start = 0.0;
    float tick_accumulator = 0.0f;
    bool auto_login = false;
    bool lookup_failed = false;
    bool refetched = false;
    bool quit = false;
    std::uint8_t menu_choice = 255;
    Lookups lookups;
    std::unique_ptr<capture::Capture> captures;
    Front front;
    session::Session session;

private:
    void login_flow();
    void video_keys(const input::Input& input, const gfx::Frame& frame,
                    std::vector<lib::Event>& events);
    void switch_front(const std::optional<lib::Snapshot>& snapshot);
    void to_world(const lib::Snapshot& snapshot);
    void remember(const std::optional<lib::Snapshot>& snapshot);
    void character_front(const input::Input& input, gfx::Frame& frame,
                         const std::optional<lib::Snapshot>& snapshot, std::uint32_t ticks);
    void world_front(const input::Input& input, gfx::Frame& frame,
                     const std::optional<lib::Snapshot>& snapshot,
                     std::vector<lib::Event>& events, std::uint32_t ticks);
    void login_screen(const input::Input& input, gfx::Frame& frame, std::uint32_t ticks);
    void server_choice(bool picked, std::size_t index);
    // The login window's server names: with `choose_server` 凯尔沃 and the private servers,
    // read anew; none without it.
    std::vector<std::string> offered_servers() const;
    void session_ended(const lib::end::EndReason& reason);
    void apply_sound_options(const scenes::world::SoundOptions& o);
    void leave_world_front();
    void set_up_world(scenes::world::WorldScene& scene);
    void build_offline_world();
};

// Builds a login front: the backdrop, the login window with the account boxes filled and, with
// `choose_server`, the server list open.
front::Login login_front(Ctx& ctx, const run_options::RunOptions& options,
                         const std::vector<std::string>& names);

// 凯尔沃 followed by the private servers' UUIDs.
std::vector<std::string> server_names(const std::vector<std::string>& uuids);

}  // namespace vorn_3d::app
