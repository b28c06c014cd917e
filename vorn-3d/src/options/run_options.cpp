/*
 * Settles the game server first, since that choice depends on the command line and on whether the
 * program runs from a bundle, then fills the rest field by field. Scenario, login and demo values
 * come from the options, camera, sound and game values from the settings, size and full screen
 * from the window. `packet_keys` keeps its default here; `Builder::build` replaces it after this
 * returns.
 */
#include "options/run_options.hpp"

#include "config/paths.hpp"

#include <vorn_client/text/unicode.hpp>

namespace vorn_3d::run_options {

RunOptions RunOptions::build(const cli::Args& args, const settings::Settings& settings,
                             const Window& window, float scale, bool in_bundle) {
    RunOptions o;
    const bool server_given =
        args.server && !vorn_client::text::trim_white_space(*args.server).empty();
    // Trimming only decides whether the text is blank; a server that counts as given is stored
    // exactly as typed.
    if (server_given) {
        o.server = *args.server;
    } else if (args.offline || !in_bundle) {
        // `--offline` is tested before the bundle, so an offline run gets the local address even
        // inside one.
        o.server = LOCAL_SERVER;
    } else {
        o.look_up_server = true;
    }
    // A blank --server still counts as a choice made: the list is not offered.
    o.choose_server = !args.server && !args.offline && (!args.username || !args.password);

    o.spawn = args.spawn;
    o.stroll = args.stroll;
    o.cast = args.cast;
    o.act = args.act;
    o.monster_cast = args.monster_cast;
    o.raven = args.raven;
    o.castle = args.castle;
    o.dress = args.dress;
    o.drop = args.drop;
    o.username = args.username;
    o.password = args.password;
    o.character = args.character;
    o.create = args.create;
    o.font = args.font;
    o.offline = args.offline;
    o.kill_at = args.kill_at;
    o.level_up_at = args.level_up_at;
    o.swing_at = args.swing_at;
    o.weather = args.weather;
    o.width = window.width;
    o.height = window.height;
    o.camera_distance = settings.camera.distance;
    o.view_range = settings.camera.view_range;
    o.scale = scale;
    o.demo_interface = args.demo_interface;
    o.demo_trade = args.demo_trade;
    o.demo_party = args.demo_party;
    o.demo_guild = args.demo_guild;
    o.effects = settings.sound.effects;
    o.music = settings.sound.music;
    o.whisper = settings.sound.whisper;
    o.auto_attack = settings.game.auto_attack;
    o.free_view = settings.camera.free_view;
    o.full_screen = window.full_screen;
    o.windowed = !args.screenshot;
    // Presence decides, not the value: `--volume 0` gives 0 and does not fall back to the
    // settings.
    o.volume = args.volume.value_or(settings.sound.volume);
    return o;
}

RunOptions RunOptions::build(const cli::Args& args, const settings::Settings& settings,
                             const Window& window, float scale) {
    return build(args, settings, window, scale, paths::is_app());
}

}  // namespace vorn_3d::run_options
