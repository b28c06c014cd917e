#pragma once
// The one record of run options that the game object and the windowless run receive: the
// command line, the settings, the window and the display scale joined, with the game server
// settled (given, the local default, or to be looked up).

#include "config/settings.hpp"
#include "options/cli.hpp"

#include <vorn_client/vorndec/keys.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::run_options {

// The game server used from a shell and in the offline world when none is given.
inline constexpr const char* LOCAL_SERVER = "127.0.0.1:55901";

// The window the options are built for, in points.
struct Window {
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool full_screen = false;
};

struct RunOptions {
    std::string server;  // "host:port"; empty while it is to be looked up
    std::vector<scenario::Placement> spawn;
    std::vector<scenario::TimedStep> stroll;
    std::vector<scenario::TimedCode> cast;
    std::vector<scenario::TimedCode> act;
    std::vector<scenario::TimedCode> monster_cast;
    std::vector<scenario::TimedCode> raven;
    std::vector<scenario::TimedCastleStep> castle;
    std::vector<app::Dressed> dress;
    std::vector<app::Dropped> drop;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> character;
    std::optional<std::string> create;
    std::optional<std::filesystem::path> font;
    std::optional<scenario::MapPoint> offline;
    std::optional<float> kill_at;
    std::optional<float> level_up_at;
    std::optional<float> swing_at;
    std::optional<std::int32_t> weather;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    float camera_distance = 1000.0f;
    float view_range = 2.0f;
    float scale = 1.0f;           // physical pixels per point
    bool look_up_server = false;  // `server` is empty and comes from the address lookup
    bool choose_server = false;   // the login window opens on the server list
    bool demo_interface = false;
    bool demo_trade = false;
    bool demo_party = false;
    bool demo_guild = false;
    bool effects = true;
    bool music = true;
    bool whisper = false;
    bool auto_attack = true;
    bool free_view = false;
    bool full_screen = false;
    bool windowed = true;     // false with --screenshot
    std::uint8_t volume = 5;  // not capped here; the game caps it at 10
    // The connection's keys: keys.toml's [packet] over the built-in tables (never logged).
    vorn_client::vorndec::keys::KeyTables packet_keys = vorn_client::vorndec::keys::default_tables();

    // `in_bundle`: whether the program runs from an application bundle, where an unset server
    // is looked up rather than taken to be the local one.
    static RunOptions build(const cli::Args& args, const settings::Settings& settings,
                            const Window& window, float scale, bool in_bundle);
    // The same for this run's bundle check.
    static RunOptions build(const cli::Args& args, const settings::Settings& settings,
                            const Window& window, float scale);

    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

// What start-up hands to the windowed run, which builds the options once the display's scale is
// known.
struct Builder {
    cli::Args args;
    settings::Settings settings;
    Window window;
    vorn_client::vorndec::keys::KeyTables packet_keys = vorn_client::vorndec::keys::default_tables();

    RunOptions build(float scale) const {
        RunOptions out = RunOptions::build(args, settings, window, scale);
        out.packet_keys = packet_keys;
        return out;
    }
};

}  // namespace vorn_3d::run_options
