#pragma once
// The world's ambient loops and music by map: which looped clips play and stop each frame and
// which pieces of music start and stop. Pure rules; the scene carries them out on the sound.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn_3d::sound {
class Sound;
}

namespace vorn_3d::scenes::world::audio {

// Ambient clips.
inline constexpr std::uint16_t WIND = 0;
inline constexpr std::uint16_t RAIN = 1;
inline constexpr std::uint16_t FOREST = 2;
inline constexpr std::uint16_t DUNGEON = 3;
inline constexpr std::uint16_t TOWER = 5;
inline constexpr std::uint16_t WATER = 6;
inline constexpr std::uint16_t DESERT = 7;
inline constexpr std::uint16_t HEAVEN = 20;

// One frame's ambience of a map.
struct Ambience {
    std::vector<std::uint16_t> looped;   // started when not already playing
    std::vector<std::uint16_t> stopped;  // their looping voices end
    bool forest_chance = false;          // maps 3 and 71: one draw may play the forest once
    friend bool operator==(const Ambience&, const Ambience&) = default;
};
Ambience ambience(std::uint8_t map, std::uint8_t focus_tile, std::int32_t rain_level);

// Music paths. Two musics are the same only when their paths are equal byte for byte.
inline constexpr std::string_view PUB = "data\\music\\Pub.mp3";
inline constexpr std::string_view MAIN_THEME = "data\\music\\main_theme.mp3";
inline constexpr std::string_view CHURCH = "data\\music\\Church.mp3";
inline constexpr std::string_view DUNGEON_MUSIC = "data\\music\\Dungeon.mp3";
inline constexpr std::string_view OSTREVA = "data\\music\\ostreva.mp3";
inline constexpr std::string_view HUNTING_GROUND = "data\\music\\huntingground.mp3";
inline constexpr std::string_view TAMSEL = "data\\music\\Tamsel.mp3";
inline constexpr std::string_view CASTLE = "data\\music\\castle.mp3";
inline constexpr std::string_view PELLGARD = "data\\music\\pellgard1st.mp3";
inline constexpr std::string_view DUNMERE_TOWER = "data\\music\\DunmereTower.mp3";
inline constexpr std::string_view DUNMERE_1ST = "data\\music\\dunmere_1st.mp3";
inline constexpr std::string_view DUNMERE_2ND = "data\\music\\dunmere_2nd.mp3";
// The themes of maps 2, 3, 4, 7, 8 and 10.
inline constexpr std::string_view THEME_2 = "data\\music\\theme_map2.mp3";
inline constexpr std::string_view THEME_3 = "data\\music\\theme_map3.mp3";
inline constexpr std::string_view THEME_4 = "data\\music\\theme_map4.mp3";
inline constexpr std::string_view THEME_7 = "data\\music\\theme_map7.mp3";
inline constexpr std::string_view THEME_8 = "data\\music\\theme_map8.mp3";
inline constexpr std::string_view THEME_10 = "data\\music\\theme_map10.mp3";

// What the music pass looks at.
struct MusicPlace {
    std::uint8_t map = 0;
    bool safe = false;  // the hero's (or the view's) cell is in the safe zone
    std::uint8_t focus_tile = 0;
    std::uint8_t cell_x = 0;
    std::uint8_t cell_y = 0;
    bool restart = false;  // map 30's music starts again from its beginning
};

// One step of the music pass, carried out in order.
struct MusicStep {
    enum class Kind : std::uint8_t { Play, Stop };
    Kind kind = Kind::Play;
    std::string_view path;
    friend bool operator==(const MusicStep&, const MusicStep&) = default;
};
std::vector<MusicStep> music(const MusicPlace& place);

// Carries the steps out: plays are not forced; a stop ends the music only when it is the one
// playing.
void apply_music(sound::Sound& sound, const std::vector<MusicStep>& steps);

}  // namespace vorn_3d::scenes::world::audio
