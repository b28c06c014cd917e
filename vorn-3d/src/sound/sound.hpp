#pragma once
// Sound effects and music. Effects are short clips addressed by a 16-bit clip id, each id
// sounding at most once at a time; music is one file at a time, addressed by its data path and
// started again whenever it ends. Without an audio output (a windowless run, or a machine whose
// device did not open) every operation keeps its bookkeeping, the heard list included, and
// nothing sounds. Main thread only.

#include "data/data.hpp"
#include "sound/output.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vorn_3d::sound {

// The interface clips with fixed roles.
inline constexpr std::uint16_t BUTTON_CLICK = 25;
inline constexpr std::uint16_t REFUSED = 26;
inline constexpr std::uint16_t BUTTON_HOVER = 27;
inline constexpr std::uint16_t WINDOW_OPENS = 28;

// The heard list stops growing here.
inline constexpr std::size_t MAX_HEARD = 4096;

// One entry of the heard list: a music start (its path) or a clip play (its id).
struct Heard {
    struct Music {
        std::string path;
        friend bool operator==(const Music&, const Music&) = default;
    };
    struct Clip {
        std::uint16_t id = 0;
        friend bool operator==(const Clip&, const Clip&) = default;
    };
    std::variant<Music, Clip> what;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// The built-in clips: (id, data path) for the 162 ids the game carries.
const std::vector<std::pair<std::uint16_t, std::string>>& built_in_clips();

class Sound {
public:
    // A silent sound, without an audio output, reading from `source`; the built-in clips are
    // registered.
    explicit Sound(data::DataDir source);
    // A sound on the default output device; when it cannot open, the warning
    // "no sound output: {}" and a silent sound.
    static Sound open(data::DataDir source);

    Sound(Sound&&) noexcept;
    Sound& operator=(Sound&&) noexcept;
    ~Sound();

    // Plays clip `id` once, or without end when `looped`. Nothing happens with effects off, for
    // an unregistered id, or while the id still sounds (a looped one until it is stopped).
    void play(std::uint16_t id, bool looped = false);
    // Registers a data path for `id`; the first registration wins until `release`.
    void load(std::uint16_t id, std::string_view path);
    // Forgets `id`: stops its voice, drops its path and its decoded clip (its name stays for
    // the summary).
    void release(std::uint16_t id);
    // Starts the music at `path` unless it is already the current one; `force` plays it even
    // with music off.
    void play_music(std::string_view path, bool force = false);
    // Stops the voice of `id` (how a looped clip ends).
    void stop(std::uint16_t id);
    // Stops the music when `path` is the current one; other music keeps playing.
    void stop_music(std::string_view path);
    // Stops whatever music is current (state none): music switched off, the world replaced.
    void stop_current_music();
    // Once a frame with the game clock, as precise as the game keeps it: retires finished
    // voices, starts ended music again.
    void update(double now_ms);
    // Stops every voice and forgets the loops kept while effects are off; music is not touched.
    void stop_all();
    // Gives every playing voice the effect level: `volume` while focused, else 0. This is the
    // one operation for a change of volume and of focus alike.
    void apply_volume();

    // The [sound] settings: volume min(setting, 10) / 10 then `apply_volume`; music off stops
    // only the current music; effects off stops every voice, looped ones included, and keeps
    // the loops (and loops asked for while off) to start again when effects come back on.
    void apply_settings(std::uint32_t volume_setting, bool music, bool effects);

    // The heard list condensed: "iButtonClick ×2, main_theme.mp3 ×1" (empty with none).
    std::string summary() const;
    const std::vector<Heard>& heard() const { return heard_; }

    // Has no audio output: plays keep their bookkeeping but nothing sounds.
    bool silent() const { return output_ == nullptr; }
    output::Output* output() { return output_.get(); }
    const data::DataDir& source() const { return source_; }

    // The current music's path, if any was requested since the last stop.
    std::optional<std::string> music_path() const;
    // Whether the current music has a player on the output (not silent, not none).
    bool music_playing() const;
    // One voice per clip id: when it counts as finished on the game clock (never for a looped
    // one) and its mixer channel (-1 without an output).
    struct Voice {
        std::optional<double> until;
        int channel = -1;
    };
    // The voice of `id` (sounding, or waiting for `update` to retire it), if any.
    const Voice* voice(std::uint16_t id) const;

    // Applied by the game and the window; `apply_volume` makes volume and focus take effect.
    float volume = 0.5f;
    bool effects_on = true;
    bool focused = true;
    bool music_on = true;

    struct Clip;
    struct Music;

private:
    void start_music(const std::string& path);
    void drop_music();
    void drop_voice(const Voice& voice);
    void reset();
    int take_channel();
    int voice_level() const;
    std::shared_ptr<Clip> load_clip(const std::string& path) const;

    std::unique_ptr<output::Output> output_;  // first: outlives every player
    data::DataDir source_;
    std::unordered_map<std::uint16_t, std::string> paths_;
    std::unordered_map<std::uint16_t, std::string> names_;
    std::unordered_map<std::uint16_t, std::shared_ptr<Clip>> clips_;  // null: failed to load
    std::unordered_map<std::uint16_t, Voice> voices_;
    std::unique_ptr<Music> music_;
    std::vector<Heard> heard_;
    std::vector<std::uint16_t> held_loops_;  // looped ids to start when effects come on
    std::vector<int> free_channels_;
    int channel_count_ = 0;
    double now_ms_ = 0.0;
};

}  // namespace vorn_3d::sound
