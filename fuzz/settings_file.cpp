// Fuzz target: settings.toml as the player (or anyone) may leave it. Loading never fails, and a
// save edits the file's own text: after a save the file reads back as before with only the
// saved value changed.
#include "fuzz.hpp"
#include "support.hpp"

#include "config/paths.hpp"
#include "config/settings.hpp"

#include <testkit/temp_dir.hpp>

#include <cstdlib>

using namespace vorn_3d;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    static const testkit::TempDir dir;
    const paths::Places places{dir.path(), dir.path(), std::nullopt};
    dir.write("settings.toml", fuzz_support::text_of(data, size));
    const settings::Settings read = settings::Settings::load(places);
    // A file that reads as the defaults may have been refused whole; only one that gave values
    // of its own is known to have read.
    if (read == settings::Settings{})
        return 0;
    if (!settings::save_game(places, !read.game.auto_attack))
        return 0;
    settings::Settings want = read;
    want.game.auto_attack = !read.game.auto_attack;
    if (!(settings::Settings::load(places) == want))
        std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    using fuzz_support::bytes_of;
    return {
        bytes_of("[sound]\nmusic = false\neffects = true\nvolume = 7\nwhisper = true\n\n"
                 "[game]\nauto_attack = false\n\n[camera]\ndistance = 1200.5\nfree_view = true\n"
                 "view_range = 3\n\n[window]\nsize = \"1280x1024\"\nfullscreen = false\n"),
        bytes_of("# kept\n[window] # the window\nsize = \"800 \xc3\x97 600\"  # smallest\n"
                 "[sound]\nvolume = 11\n"),
        bytes_of("camera.distance = 900\n[other]\nx = [1, 2, {a = 3}]\n"),
    };
}
