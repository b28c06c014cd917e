/*
 * Plays effect clips and music through SDL_mixer while keeping its own record of what sounds. A
 * play looks up the id's path, decodes and caches the clip on first use, takes a mixer channel and
 * stores a voice with its end time on the game clock. That clock moves in `update`, which has to
 * run regularly: it retires ended voices, hands their channels back and restarts ended music.
 * Settings and volume changes work on the same voices. Players are dropped before the output they
 * sound on.
 */
#include "sound/sound.hpp"

#include <vorn_client/log.hpp>

#include <SDL.h>
#include <SDL_mixer.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn_3d::sound {

namespace {

spdlog::logger& log() { return vorn_client::log::logger("vorn_3d::sound"); }

// Lets the smart pointers free mixer objects with the mixer's own functions instead of `delete`.
struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicFree {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

// Used after plain SDL calls too, since SDL_mixer reports its errors through SDL's own error text.
std::string mixer_error() {
    const char* text = Mix_GetError();
    return text && *text ? std::string(text) : std::string("unknown error");
}

// The runs of built-in clip ids; the first four interface ids have fixed roles and names.
struct Run {
    std::uint16_t first;
    std::uint16_t last;
    const char* stem;
};
// Both ends of a run are inclusive. Ids in the gaps, such as 24 or 36, are not registered, so
// playing them does nothing until `load` gives them a path.
constexpr Run BUILT_IN_RUNS[] = {
    {0, 23, "aWorld"},     {25, 35, "iItem"},     {37, 38, "iNotice"},  {40, 42, "iAlert"},
    {60, 62, "eWeapon"},   {64, 64, "eWeapon"},   {66, 66, "eWeapon"},  {68, 78, "eWeapon"},
    {80, 80, "eHit"},      {85, 97, "eHit"},      {102, 103, "eSkill"}, {105, 127, "eSkill"},
    {129, 138, "eSkill"},  {142, 152, "eSignal"}, {156, 159, "eVoice"}, {451, 466, "eSkill"},
    {690, 698, "eEvent"},  {700, 700, "eEvent"},  {721, 736, "eLevel"},
};

// Seven ids have a name of their own and ignore the stem; the others append the id padded to three
// digits, so 60 with "eWeapon" gives "eWeapon060".
std::string built_in_name(std::uint16_t id, const char* stem) {
    switch (id) {
    case BUTTON_CLICK: return "iButtonClick";
    case REFUSED: return "iButtonError";
    case BUTTON_HOVER: return "iButtonMove";
    case WINDOW_OPENS: return "iCreateWindow";
    case 40: return "iMessage";
    case 41: return "iMail";
    case 42: return "iLogIn";
    default: return fmt::format("{}{:03}", stem, id);
    }
}

// The part after the last backslash.
std::string_view last_segment(std::string_view path) {
    // "Data\Sound\iMail.wav" gives "iMail.wav"; a path without a backslash comes back whole. The
    // result is a view into `path`.
    const auto cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

const std::vector<std::pair<std::uint16_t, std::string>>& built_in_clips() {
    static const auto table = [] {
        std::vector<std::pair<std::uint16_t, std::string>> out;
        for (const Run& run : BUILT_IN_RUNS) {
            // The counter is wider than the ids, so a run ending at the highest 16-bit id would
            // still end the loop.
            for (unsigned id = run.first; id <= run.last; ++id) {
                const auto clip = static_cast<std::uint16_t>(id);
                out.emplace_back(clip,
                                 fmt::format("Data\\Sound\\{}.wav", built_in_name(clip, run.stem)));
            }
        }
        return out;
    }();
    return table;
}

// A decoded clip: the mixer's chunk in the device's format (none in a silent sound) and its
// length.
struct Sound::Clip {
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
    float length_ms = 0.0f;
};

// The current music: its path, and its player while it plays (the file's bytes stay with the
// decoder, which streams from them).
struct Sound::Music {
    // Member order matters: destruction runs backwards, so the player goes before the bytes it
    // streams from.
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<Mix_Music, MusicFree> player;
};

Sound::Sound(data::DataDir source) : source_(std::move(source)) {
    // The path is kept twice: `paths_` decides what can play and loses the id on `release`, while
    // `names_` still names it for `summary`.
    for (const auto& [id, path] : built_in_clips()) {
        paths_.emplace(id, path);
        names_.emplace(id, path);
    }
}

Sound Sound::open(data::DataDir source) {
    Sound sound(std::move(source));
    auto out = output::Output::open();
    if (!out) {
        log().warn("no sound output: {}", out.error());
        return sound;
    }
    sound.output_ = std::move(*out);
    // A count of -1 changes nothing and returns how many channels the mixer has now. They are
    // pushed from high to low, so channel 0 is handed out first.
    sound.channel_count_ = Mix_AllocateChannels(-1);
    for (int c = sound.channel_count_ - 1; c >= 0; --c)
        sound.free_channels_.push_back(c);
    return sound;
}

// Defaulted here rather than in the header because destroying a `Music` needs its full definition.
Sound::Sound(Sound&& other) noexcept = default;

// Written out because member-wise assignment would replace `output_` first, closing the old device
// while this object's chunks and music still exist.
Sound& Sound::operator=(Sound&& other) noexcept {
    if (this != &other) {
        reset();
        output_ = std::move(other.output_);
        source_ = std::move(other.source_);
        paths_ = std::move(other.paths_);
        names_ = std::move(other.names_);
        clips_ = std::move(other.clips_);
        voices_ = std::move(other.voices_);
        music_ = std::move(other.music_);
        heard_ = std::move(other.heard_);
        held_loops_ = std::move(other.held_loops_);
        free_channels_ = std::move(other.free_channels_);
        channel_count_ = std::exchange(other.channel_count_, 0);
        now_ms_ = other.now_ms_;
        volume = other.volume;
        effects_on = other.effects_on;
        focused = other.focused;
        music_on = other.music_on;
    }
    return *this;
}

Sound::~Sound() { reset(); }

// Every player goes before the output closes.
void Sound::reset() {
    for (const auto& [id, voice] : voices_)
        drop_voice(voice);
    voices_.clear();
    clips_.clear();
    music_.reset();
    output_.reset();
    free_channels_.clear();
    channel_count_ = 0;
}

// The mixer's volume for effects, 0 to 128: a `volume` of 0.5 gives 64. Without focus, voices run
// on at level 0, so they keep their timing. NaN is caught first because clamping would let it
// through.
int Sound::voice_level() const {
    if (!focused)
        return 0;
    const float level = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(level * MIX_MAX_VOLUME));
}

// Hands out a free channel, growing the mixer when none is left: with 8 in use it asks for 16,
// pushes 15 down to 8 and returns 8. Returns -1 when the mixer gives no more. A channel taken here
// goes back through `free_channels_`.
int Sound::take_channel() {
    if (free_channels_.empty()) {
        const int grown = std::max(16, channel_count_ * 2);
        const int got = Mix_AllocateChannels(grown);
        for (int c = got - 1; c >= channel_count_; --c)
            free_channels_.push_back(c);
        channel_count_ = std::max(channel_count_, got);
        if (free_channels_.empty())
            return -1;
    }
    const int channel = free_channels_.back();
    free_channels_.pop_back();
    return channel;
}

void Sound::drop_voice(const Voice& voice) {
    // A voice without a channel must stop here: SDL_mixer reads channel -1 as all channels, so
    // halting it would silence every effect.
    if (voice.channel < 0 || !output_)
        return;
    Mix_HaltChannel(voice.channel);
    free_channels_.push_back(voice.channel);
}

std::shared_ptr<Sound::Clip> Sound::load_clip(const std::string& path) const {
    auto bytes = source_.read(path);
    if (!bytes) {
        log().warn("sound {} not loaded: {}", path, bytes.error().message);
        return nullptr;
    }
    // SDL takes the size as an int, so a larger file would be cut or turn negative in the cast.
    if (bytes->size() > static_cast<std::size_t>(INT32_MAX)) {
        log().warn("sound {} not loaded: file too large", path);
        return nullptr;
    }
    // The stream reads straight from `bytes`, which stays alive until decoding is done. The 1
    // passed to either loader below makes it close the stream, even on failure.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!rw) {
        log().warn("sound {} not loaded: {}", path, mixer_error());
        return nullptr;
    }
    auto clip = std::make_shared<Clip>();
    if (output_) {
        clip->chunk.reset(Mix_LoadWAV_RW(rw, 1));
        if (!clip->chunk) {
            log().warn("sound {} not loaded: {}", path, mixer_error());
            return nullptr;
        }
        // The chunk holds f32 samples at the device's rate and channel count.
        const double per_ms = output_->sample_rate() * static_cast<double>(output_->channels()) / 1000.0;
        // `alen` counts bytes. At 48000 Hz in stereo there are 96 samples per millisecond, so
        // 384000 bytes are 96000 samples, or 1000 ms.
        const double samples = clip->chunk->alen / static_cast<double>(sizeof(float));
        clip->length_ms = per_ms > 0 ? static_cast<float>(samples / per_ms) : 0.0f;
        return clip;
    }
    // Without an output the mixer cannot decode; SDL's own WAV reader gives the length.
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        log().warn("sound {} not loaded: {}", path, mixer_error());
        return nullptr;
    }
    SDL_FreeWAV(buffer);
    // Here the length is in the file's own format: 44100 bytes of 16-bit mono at 22050 Hz are
    // 22050 samples, or 1000 ms.
    const double sample_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8.0;
    const double per_ms = spec.freq * static_cast<double>(spec.channels) / 1000.0;
    clip->length_ms =
        sample_bytes > 0 && per_ms > 0 ? static_cast<float>(length / sample_bytes / per_ms) : 0.0f;
    return clip;
}

void Sound::play(std::uint16_t id, bool looped) {
    if (!effects_on) {
        // A loop is asked for once (an object's, an event's): it starts when effects come on.
        if (looped && paths_.contains(id) &&
            std::find(held_loops_.begin(), held_loops_.end(), id) == held_loops_.end())
            held_loops_.push_back(id);
        return;
    }
    // An id still sounding is left alone. A one-shot counts as live until its end time passes or
    // its channel falls silent, whichever comes first; without a channel the clock alone decides.
    if (auto it = voices_.find(id); it != voices_.end()) {
        const Voice& voice = it->second;
        const bool live = !voice.until || now_ms_ < *voice.until;
        if (live && (voice.channel < 0 || Mix_Playing(voice.channel)))
            return;
    }
    const auto path = paths_.find(id);
    if (path == paths_.end())
        return;
    // A failed load is cached as null, so the file is not read and warned about again on each
    // play; `release` clears that entry.
    auto clip = clips_.find(id);
    if (clip == clips_.end())
        clip = clips_.emplace(id, load_clip(path->second)).first;
    if (!clip->second)
        return;

    // A voice found here has ended but `update` has not retired it yet. Dropping it returns its
    // channel before a new one is taken.
    if (auto old = voices_.find(id); old != voices_.end()) {
        drop_voice(old->second);
        voices_.erase(old);
    }
    // A 500 ms clip started at 1000 ms gets `until` 1500; a loop gets none, which is how other
    // methods recognise it.
    Voice voice;
    if (!looped)
        voice.until = now_ms_ + clip->second->length_ms;
    if (output_ && clip->second->chunk) {
        voice.channel = take_channel();
        if (voice.channel >= 0) {
            Mix_Volume(voice.channel, voice_level());
            // A loop count of -1 repeats without end, 0 plays once. On failure the channel goes
            // back and the voice stays without one, so it still runs its time.
            if (Mix_PlayChannel(voice.channel, clip->second->chunk.get(), looped ? -1 : 0) < 0) {
                log().warn("sound {} not played: {}", path->second, mixer_error());
                free_channels_.push_back(voice.channel);
                voice.channel = -1;
            }
        }
    }
    voices_.emplace(id, voice);
    if (heard_.size() < MAX_HEARD)
        heard_.push_back(Heard{Heard::Clip{id}});
}

void Sound::load(std::uint16_t id, std::string_view path) {
    if (paths_.contains(id))
        return;
    paths_.emplace(id, std::string(path));
    names_.insert_or_assign(id, std::string(path));
}

void Sound::release(std::uint16_t id) {
    // The voice stops before its clip is erased, because the channel plays from the chunk's
    // samples.
    stop(id);
    paths_.erase(id);
    clips_.erase(id);
}

void Sound::stop(std::uint16_t id) {
    // Also cancels a loop waiting for effects to come on, which would otherwise start after its
    // owner had stopped it.
    std::erase(held_loops_, id);
    if (auto it = voices_.find(id); it != voices_.end()) {
        drop_voice(it->second);
        voices_.erase(it);
    }
}

void Sound::stop_all() {
    for (const auto& [id, voice] : voices_)
        drop_voice(voice);
    voices_.clear();
    held_loops_.clear();
}

void Sound::apply_volume() {
    if (!output_)
        return;
    const int level = voice_level();
    for (const auto& [id, voice] : voices_)
        if (voice.channel >= 0)
            Mix_Volume(voice.channel, level);
}

void Sound::apply_settings(std::uint32_t volume_setting, bool music, bool effects) {
    // Settings above 10 count as 10, so 7 gives 0.7 and 25 gives 1.0.
    volume = static_cast<float>(std::min<std::uint32_t>(volume_setting, 10)) / 10.0f;
    apply_volume();
    music_on = music;
    if (!music_on)
        stop_current_music();
    if (!effects) {
        // Every effect stops, looped ones included; the loops are kept to start again.
        std::vector<std::uint16_t> loops = std::move(held_loops_);
        // Voices without an end time are the loops. They are gathered before `stop_all`, which
        // clears both the voices and `held_loops_`; the list is put back afterwards.
        for (const auto& [id, voice] : voices_)
            if (!voice.until && std::find(loops.begin(), loops.end(), id) == loops.end())
                loops.push_back(id);
        stop_all();
        held_loops_ = std::move(loops);
        effects_on = false;
        return;
    }
    // Set before the loops restart, or `play` would just put them back on the held list.
    effects_on = true;
    for (const std::uint16_t id : std::exchange(held_loops_, {}))
        play(id, true);
}

void Sound::drop_music() {
    if (music_)
        music_->player.reset();
}

// The path becomes current before anything is loaded, so music that is silent or fails to load
// still counts as current. `play_music` then ignores a repeat request for it, and `update` does
// not retry it, having no player to watch.
void Sound::start_music(const std::string& path) {
    drop_music();
    music_ = std::make_unique<Music>();
    music_->path = path;
    if (!output_)
        return;
    auto bytes = source_.read(path);
    if (!bytes) {
        log().warn("music {} not loaded: {}", path, bytes.error().message);
        return;
    }
    if (bytes->size() > static_cast<std::size_t>(INT32_MAX)) {
        log().warn("music {} not decoded: file too large", path);
        return;
    }
    // The bytes move into `music_` before the stream is made over them, because the decoder goes
    // on reading them after this method returns.
    music_->bytes = std::move(*bytes);
    SDL_RWops* rw =
        SDL_RWFromConstMem(music_->bytes.data(), static_cast<int>(music_->bytes.size()));
    if (rw)
        music_->player.reset(Mix_LoadMUS_RW(rw, 1));
    if (!music_->player) {
        log().warn("music {} not decoded: {}", path, mixer_error());
        music_->bytes.clear();
        return;
    }
    log().info("music: {}", path);
    // Music plays at full level; `volume` and focus affect effects only.
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    if (Mix_PlayMusic(music_->player.get(), 0) != 0) {
        log().warn("music {} not decoded: {}", path, mixer_error());
        // The player is freed before the bytes it reads from.
        music_->player.reset();
        music_->bytes.clear();
    }
}

void Sound::play_music(std::string_view path, bool force) {
    if (!force && !music_on)
        return;
    if (music_ && music_->path == path)
        return;
    start_music(std::string(path));
    if (heard_.size() < MAX_HEARD)
        heard_.push_back(Heard{Heard::Music{std::string(path)}});
}

void Sound::stop_music(std::string_view path) {
    if (music_ && music_->path == path)
        stop_current_music();
}

void Sound::stop_current_music() {
    drop_music();
    music_.reset();
}

std::optional<std::string> Sound::music_path() const {
    if (!music_)
        return std::nullopt;
    return music_->path;
}

const Sound::Voice* Sound::voice(std::uint16_t id) const {
    const auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

bool Sound::music_playing() const { return music_ && music_->player; }

void Sound::update(double now_ms) {
    now_ms_ = now_ms;
    for (auto it = voices_.begin(); it != voices_.end();) {
        const Voice& voice = it->second;
        // A loop has no end time, so it is retired only when its channel has stopped. The channel
        // test comes first because asking about -1 would ask about all channels.
        const bool finished = (voice.until && now_ms >= *voice.until) ||
                              (voice.channel >= 0 && !Mix_Playing(voice.channel));
        if (finished) {
            drop_voice(voice);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    // Restarts go straight to `start_music`, so they add nothing to the heard list. The path is
    // copied because `start_music` destroys the `Music` that holds it.
    if (music_ && music_->player && !Mix_PlayingMusic())
        start_music(std::string(music_->path));
}

std::string Sound::summary() const {
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const Heard& entry : heard_) {
        std::string name;
        if (const auto* music = std::get_if<Heard::Music>(&entry.what)) {
            name = last_segment(music->path);
        } else {
            const auto id = std::get<Heard::Clip>(entry.what).id;
            const auto found = names_.find(id);
            std::string_view path = found == names_.end() ? std::string_view() : found->second;
            std::string_view cut = last_segment(path);
            if (cut.ends_with(".wav"))
                cut.remove_suffix(4);
            name = cut;
        }
        // A linear search keeps names in the order they were first heard: clips 25, 26, 25 give
        // "iButtonClick ×2, iButtonError ×1".
        auto same = std::find_if(counts.begin(), counts.end(),
                                 [&](const auto& c) { return c.first == name; });
        if (same == counts.end())
            counts.emplace_back(std::move(name), 1);
        else
            ++same->second;
    }
    std::string out;
    for (const auto& [name, count] : counts) {
        if (!out.empty())
            out += ", ";
        out += fmt::format("{} \u00d7{}", name, count);
    }
    return out;
}

}  // namespace vorn_3d::sound
