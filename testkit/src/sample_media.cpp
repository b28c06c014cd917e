// The sample world's effect textures (every texture the effect table of map 0 names), the mouse
// cursors, the built-in sound clips as short tones, the music, and the text and mix tables.
#include "sample_parts.hpp"

#include "testkit/audio.hpp"
#include "testkit/mix_writer.hpp"
#include "testkit/table_writer.hpp"
#include "ui/cursors.hpp"
#include "effects/effects.hpp"
#include "sound/sound.hpp"
#include "data/keys.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace testkit::sample {

namespace {

// A texture source in which every name exists: loading records the name, so the effect table's
// own list of a map's textures can be asked for.
class Names final : public vorn_3d::effects::TextureSource {
public:
    bool exists(std::string_view) const override { return true; }
    std::optional<vorn_3d::effects::Loaded> load(std::string_view name, vorn_3d::gfx::Filter,
                                                 vorn_3d::gfx::Wrap) override {
        names.emplace(name);
        return vorn_3d::effects::Loaded{};
    }
    std::set<std::string> names;
};

// A soft round glow of `rgb`: bright in the middle, black (".jpg", drawn additively) or clear
// (".tga") at the rim.
std::vector<std::uint8_t> glow(std::uint32_t side, std::array<std::uint8_t, 3> rgb, bool clear_rim) {
    std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
    const float half = 0.5f * static_cast<float>(side);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float f = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float w = clear_rim ? 1.0f : f;
            std::uint8_t* px = &rgba[(std::size_t{y} * side + x) * 4];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(static_cast<float>(rgb[static_cast<std::size_t>(c)]) * w);
            px[3] = static_cast<std::uint8_t>(255.0f * (clear_rim ? f : 1.0f));
        }
    return rgba;
}

std::array<std::uint8_t, 3> colour_of(const std::string& name) {
    std::string l = name;
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto has = [&](const char* part) { return l.find(part) != std::string::npos; };
    if (has("fire") || has("flame") || has("explotion") || has("lava") || has("red"))
        return {255, 140, 40};
    if (has("smoke") || has("cloud") || has("clud"))
        return {170, 170, 170};
    if (has("blood"))
        return {180, 20, 20};
    if (has("water") || has("drop") || has("rain") || has("blue") || has("thunder") ||
        has("lightning"))
        return {120, 170, 255};
    if (has("leaf") || has("flower"))
        return {120, 200, 80};
    return {255, 240, 200};
}

// An arrow pointing up and left from the top-left corner, outlined in black, on a clear ground.
std::vector<std::uint8_t> arrow(std::uint32_t side, std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4, 0);
    const std::uint32_t tall = side * 3 / 4;
    for (std::uint32_t y = 0; y < tall; ++y)
        for (std::uint32_t x = 0; x <= y / 2 + y / 4 && x < side; ++x) {
            const bool edge = x == 0 || x == y / 2 + y / 4 || y == tall - 1;
            std::uint8_t* px = &rgba[(std::size_t{y} * side + x) * 4];
            for (std::size_t c = 0; c < 3; ++c)
                px[c] = edge ? 0 : rgb[c];
            px[3] = 255;
        }
    return rgba;
}

}  // namespace

void write_effects_and_sounds(const Folder& folder) {
    Names names;
    (void)vorn_3d::effects::Effects::load(names, 0);
    for (const std::string& name : names.names) {
        const bool tga = name.size() > 4 && (name.ends_with(".tga") || name.ends_with(".Tga") ||
                                             name.ends_with(".TGA"));
        folder.picture(name, 32, 32, glow(32, colour_of(name), tga));
    }

    constexpr std::array<std::array<std::uint8_t, 3>, 9> CURSOR_COLOURS{
        {{250, 250, 250}, {230, 230, 160}, {240, 80, 60}, {250, 210, 60}, {120, 200, 250},
         {180, 180, 190}, {160, 220, 140}, {200, 160, 240}, {140, 140, 140}}};
    for (std::size_t k = 0; k < vorn_3d::ui::cursors::FILES.size(); ++k)
        folder.picture(vorn_3d::ui::cursors::FILES[k], 32, 32, arrow(32, CURSOR_COLOURS[k]));

    const auto tone = tone_wav(150);
    for (const auto& [id, path] : vorn_3d::sound::built_in_clips())
        folder.put(path, tone);
    // The event ambience the castle maps register (map 11's, in the castles' sound folder).
    folder.put("Data\\Sound\\World12\\139.wav", tone);
    // The music format check takes WAV content as well as MP3. A minute and more of each, so
    // a loop is heard as one.
    folder.put("Data\\music\\main_theme.mp3", music_wav(1, 64.0f));
    folder.put("Data\\music\\Pub.mp3", music_wav(2, 64.0f));
}

void write_tables(const Folder& folder, bool numbered_texts) {
    const auto key = vorn_3d::data::default_table_key();
    const std::vector<std::string> texts = game_texts(3200, numbered_texts);
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    folder.put("Local\\Text.bmd", text_file(views, key));

    // One recipe of the first kind: a sword and a jewel make a better sword.
    std::array<std::vector<vorn_3d::mix::Recipe>, 8> lists;
    vorn_3d::mix::Recipe r;
    r.name_texts = {100, 0, 0};
    r.result_code = 1;
    r.level = 10;
    r.price_mode = 'A';
    r.price = 1000;
    r.rate_cap = 80;
    r.slots.push_back(vorn_3d::mix::Slot{0, 0, 0, 15, 0, 7, 0, 255, 1, 1, 0});
    r.slots.push_back(vorn_3d::mix::Slot{14 * 512 + 13, 14 * 512 + 13, 0, 0, 0, 0, 0, 255, 1, 3, 0});
    lists[0].push_back(r);
    folder.put("Local\\Mix.bmd", mix_file(lists, key));
}

}  // namespace testkit::sample
