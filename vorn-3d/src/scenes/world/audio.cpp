/*
 * Turns the map number and a few facts about the hero's place into lists of what to start and
 * stop, and leaves the playing to the sound object. ambience names the loops it wants and fills
 * the rest through all_but, while music builds an ordered list of steps that apply_music later
 * walks through. Neither rule keeps state between calls, so a clip or piece left out of the result
 * simply stays as it was.
 */
#include "scenes/world/audio.hpp"

#include "sound/sound.hpp"

#include <algorithm>

namespace vorn_3d::scenes::world::audio {

namespace {

// Every ambient clip the table knows.
constexpr std::uint16_t ALL[] = {WIND, RAIN, FOREST, DUNGEON, TOWER, WATER, DESERT, HEAVEN};

// Every ambient clip but those given.
std::vector<std::uint16_t> all_but(std::initializer_list<std::uint16_t> kept) {
    std::vector<std::uint16_t> out;
    for (const std::uint16_t c : ALL)
        if (std::find(kept.begin(), kept.end(), c) == kept.end())
            out.push_back(c);
    return out;
}

}  // namespace

Ambience ambience(std::uint8_t map, std::uint8_t tile, std::int32_t rain_level) {
    Ambience a;
    switch (map) {
        case 0:
            if (tile == 4) {
                a.stopped = all_but({});
            } else {
                // Rain is left out of the stopped clips even at level 0, so this branch starts the
                // rain loop from level 1 up but does not end it.
                a.looped = {WIND};
                if (rain_level >= 1)
                    a.looped.push_back(RAIN);
                a.stopped = all_but({WIND, RAIN});
            }
            break;
        case 1:
            a.looped = {DUNGEON};
            a.stopped = all_but({DUNGEON});
            break;
        case 2:
            if (tile == 3 || tile >= 10) {
                a.stopped = all_but({});
            } else {
                a.looped = {WIND};
                a.stopped = all_but({WIND});
            }
            break;
        case 3:
        case 71:
            a.looped = {WIND};
            // The forest is neither looped nor stopped, so a single play drawn through
            // forest_chance can run to its end.
            a.stopped = all_but({WIND, FOREST});
            a.forest_chance = true;
            break;
        case 4:
            a.looped = {TOWER};
            a.stopped = all_but({TOWER});
            break;
        case 7:
            a.looped = {WATER};
            a.stopped = all_but({WATER});
            break;
        case 8:
            a.looped = {DESERT};
            a.stopped = all_but({DESERT});
            break;
        case 9:
            // Nothing starts here, but a rain loop that is already running is left alone.
            a.stopped = all_but({RAIN});
            break;
        case 10:
            a.looped = {HEAVEN};
            a.stopped = all_but({HEAVEN});
            break;
        case 72:
            a.looped = {WIND};
            a.stopped = all_but({WIND});
            break;
        default:
            a.stopped = all_but({});
            break;
    }
    return a;
}

std::vector<MusicStep> music(const MusicPlace& p) {
    std::vector<MusicStep> out;
    // The steps hold views of the path constants, not copies, so they stay valid after this
    // function returns.
    const auto play = [&](std::string_view path) { out.push_back({MusicStep::Kind::Play, path}); };
    const auto stop = [&](std::string_view path) { out.push_back({MusicStep::Kind::Stop, path}); };
    // Plays on the maps given, stops everywhere else.
    const auto own = [&](bool here, std::string_view path) { here ? play(path) : stop(path); };
    const std::uint8_t m = p.map;
    if (m == 0) {
        // Outside the safe zone no step is made for either piece, so whatever was playing carries
        // on until the hero returns or the map changes.
        if (p.safe)
            play(p.focus_tile == 4 ? PUB : MAIN_THEME);
    } else {
        stop(PUB);
        stop(MAIN_THEME);
    }
    if (m == 2) {
        if (p.safe) {
            // The bounds are inclusive: cell (214, 31) gets the church music, cell (215, 31) the
            // map's theme.
            const bool church =
                p.cell_x >= 205 && p.cell_x <= 214 && p.cell_y >= 13 && p.cell_y <= 31;
            play(church ? CHURCH : THEME_2);
        }
    } else {
        stop(CHURCH);
        stop(THEME_2);
    }
    if (m == 3 || m == 71) {
        if (p.safe)
            play(THEME_3);
    } else {
        stop(THEME_3);
    }
    own(m == 1 || m == 5, DUNGEON_MUSIC);
    own(m == 7, THEME_7);
    own(m == 10, THEME_10);
    own(m == 8, THEME_8);
    own(m == 4, THEME_4);
    own((m >= 24 && m <= 29) || m == 36, OSTREVA);
    own(m == 31, HUNTING_GROUND);
    own(m == 33 || m == 72, TAMSEL);
    // The stop must come first, because an unforced play alone would not take a piece that is
    // already running back to its beginning.
    if (p.restart) {
        stop(CASTLE);
        play(CASTLE);
    }
    own(m == 34, PELLGARD);
    own(m == 39, DUNMERE_TOWER);
    own(m == 37, DUNMERE_1ST);
    own(m == 38, DUNMERE_2ND);
    return out;
}

void apply_music(sound::Sound& sound, const std::vector<MusicStep>& steps) {
    for (const MusicStep& s : steps) {
        if (s.kind == MusicStep::Kind::Play)
            sound.play_music(s.path, false);
        else
            sound.stop_music(s.path);
    }
}

}  // namespace vorn_3d::scenes::world::audio
