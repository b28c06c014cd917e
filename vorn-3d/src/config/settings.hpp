#pragma once
// settings.toml: the player's choices kept between runs (sound, game, camera, window).
//
// Loading never fails: a missing or unusable file gives the defaults and one log line; a value
// out of its range is clamped with a warning. Saves edit the file's own text in place, so its
// comments, spacing, key order and other sections survive, and replace it through
// "settings.toml.new" and a rename.

#include "config/paths.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vorn_3d::settings {

namespace fs = std::filesystem;

struct Size {
    std::uint32_t width = 1024;
    std::uint32_t height = 768;

    // "WIDTHxHEIGHT" (x, X or U+00D7; spaces and a leading + allowed), at least 800x600.
    static std::expected<Size, std::string> try_from(std::string_view text);
    bool operator==(const Size&) const = default;
};

struct SoundSettings {
    bool music = true;
    bool effects = true;
    std::uint8_t volume = 5;
    bool whisper = false;
    bool operator==(const SoundSettings&) const = default;
};

struct GameSettings {
    bool auto_attack = true;
    bool operator==(const GameSettings&) const = default;
};

struct CameraSettings {
    float distance = 1000.0f;
    bool free_view = false;
    float view_range = 2.0f;
    bool operator==(const CameraSettings&) const = default;
};

struct WindowSettings {
    Size size;
    bool fullscreen = false;
    bool operator==(const WindowSettings&) const = default;
};

struct Settings {
    SoundSettings sound;
    GameSettings game;
    CameraSettings camera;
    WindowSettings window;
    bool operator==(const Settings&) const = default;

    // Finds, reads, checks and clamps the file; logs what it did.
    static Settings load();
    static Settings load(const paths::Places& places);
};

// The settings file to read or rewrite, or none.
std::optional<fs::path> find();
std::optional<fs::path> find(const paths::Places& places);

// The folder of the per-player state file and of a newly created settings file.
fs::path dir();
fs::path dir(const paths::Places& places);

// The saves: each rewrites its keys and returns the path written, or a message.
std::expected<fs::path, std::string> save_sound(bool music, bool effects, bool whisper,
                                                std::uint8_t volume);
std::expected<fs::path, std::string> save_sound(const paths::Places& places, bool music,
                                                bool effects, bool whisper, std::uint8_t volume);
std::expected<fs::path, std::string> save_video(std::uint32_t width, std::uint32_t height,
                                                float distance, float view_range, bool fullscreen,
                                                bool free_view);
std::expected<fs::path, std::string> save_video(const paths::Places& places, std::uint32_t width,
                                                std::uint32_t height, float distance,
                                                float view_range, bool fullscreen, bool free_view);
std::expected<fs::path, std::string> save_game(bool auto_attack);
std::expected<fs::path, std::string> save_game(const paths::Places& places, bool auto_attack);

// A value to write.
using Value = std::variant<bool, std::int64_t, double, std::string>;

// A TOML document kept as its own text, edited by splicing new values into it.
class Document {
public:
    // Fails with the reader's message (without position) when `text` is not valid TOML.
    static std::expected<Document, std::string> parse(std::string text);
    const std::string& text() const { return text_; }

private:
    explicit Document(std::string text) : text_(std::move(text)) {}
    std::string text_;
    friend std::expected<void, std::string> set_value(Document&, std::string_view, std::string_view,
                                                      const Value&);
};

// Sets `section`.`key`: an existing value is replaced where it stands, keeping the spacing and
// comments around it; a new key goes at the end of its table; a missing section is added as a
// new table at the end of the document. Fails when `section` is not a table.
std::expected<void, std::string> set_value(Document& doc, std::string_view section,
                                           std::string_view key, const Value& value);

// A number in plain decimal notation with the fewest digits that read back to the same value:
// 800, 2000.5, NaN, inf, -inf (never with an exponent).
std::string plain_number(double value, bool single_precision);

}  // namespace vorn_3d::settings
