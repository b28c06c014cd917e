// Sound effects and music, silent and on the dummy audio device (CTest sets
// SDL_AUDIODRIVER=dummy), over a data folder the tests write.

#include "sound/sound.hpp"

#include <testkit/audio.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <set>
#include <thread>

using namespace vorn_3d;
using sound::Sound;

namespace {

// Game paths carry a data folder prefix and backslashes, while SetUp writes the same files as
// music/main_theme.mp3 under the temporary folder. The tests therefore also depend on DataDir
// matching a path such as data\music\main_theme.mp3 to that file, with the prefix spelled data or
// Data.
constexpr const char* THEME = "data\\music\\main_theme.mp3";
constexpr const char* OTHER = "data\\music\\other.mp3";
constexpr const char* LOOP = "Data\\Sound\\pLoop.wav";

// A data folder with the button click (200 ms), a loop clip (1 s), two short pieces of music
// and a file that is not music.
class SoundTest : public ::testing::Test {
protected:
    // Runs before each test body and fills a fresh folder. The clip lengths matter to the tests:
    // they move the clock past 200 ms to end the click and past 1000 ms to end an unlooped pLoop,
    // and the 0.3 s music is short enough to end and restart within a test.
    void SetUp() override {
        const auto click = testkit::tone_wav(200);
        testkit::write_file(dir_ / "Sound/iButtonClick.wav", click);
        testkit::write_file(dir_ / "Sound/pLoop.wav", testkit::tone_wav(1000));
        testkit::write_file(dir_ / "Sound/pOther.wav", testkit::tone_wav(50));
        testkit::write_file(dir_ / "music/broken.mp3", std::string_view("not music at all"));
        testkit::write_file(dir_ / "Sound/broken.wav", std::string_view("RIFF but not really"));
        testkit::write_tone_mp3(dir_ / "music/main_theme.mp3", 0.3);
        testkit::write_tone_mp3(dir_ / "music/other.mp3", 0.3);
        auto data = data::DataDir::open(dir_.path());
        // A fatal failure in SetUp keeps the test body from running, so make() can dereference
        // data_ without checking it.
        ASSERT_TRUE(data) << data.error();
        data_ = std::move(*data);
    }

    // Gives the silent form for false and the one with an opened device for true. The check is
    // EXPECT rather than ASSERT because a function that returns a value cannot use the fatal
    // macros.
    Sound make(bool open) {
        if (!open)
            return Sound(*data_);
        Sound s = Sound::open(*data_);
        EXPECT_FALSE(s.silent()) << "the dummy audio device did not open";
        return s;
    }

    // Declared before data_, so it is destroyed after it and the folder outlives the DataDir
    // opened on it. data_ is optional because it gets its value only in SetUp.
    testkit::TempDir dir_;
    std::optional<data::DataDir> data_;
};

// The bookkeeping is the same with and without an output.
class EitherForm : public SoundTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Sound, EitherForm, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Open" : "Silent"; });

// Counts exact matches of the whole message; each comparison adds 0 or 1.
std::size_t count_lines(const testkit::LogCapture& log, std::string_view text) {
    std::size_t n = 0;
    for (const auto& line : log.lines_of("vorn_3d::sound"))
        n += line.message == text;
    return n;
}

}  // namespace

TEST(BuiltInClips, AreThe162RowsWithTheInterfaceIds) {
    const auto& clips = sound::built_in_clips();
    EXPECT_EQ(clips.size(), 162u);
    // The set drops duplicates, so a size of 162 after as many rows proves that no id occurs
    // twice.
    std::set<std::uint16_t> ids;
    for (const auto& [id, path] : clips) {
        ids.insert(id);
        EXPECT_TRUE(path.starts_with("Data\\Sound\\") && path.ends_with(".wav")) << path;
    }
    EXPECT_EQ(ids.size(), 162u);
    for (std::uint16_t absent : {24, 36, 39, 43, 63, 65, 67, 79, 128, 450, 699, 720, 737})
        EXPECT_FALSE(ids.contains(absent)) << absent;
    // A row's index is not its id: index 24 holds id 25, as id 24 is absent. Code that wants a
    // clip by id has to search by id, not index the table.
    EXPECT_EQ(clips[24].second, "Data\\Sound\\iButtonClick.wav");  // id 25
    EXPECT_EQ(clips[24].first, sound::BUTTON_CLICK);
}

TEST_P(EitherForm, AClipIdSoundsOnceAtATime) {
    Sound s = make(GetParam());
    s.update(0.0f);
    s.play(sound::BUTTON_CLICK);
    ASSERT_NE(s.voice(sound::BUTTON_CLICK), nullptr);
    // The silent form keeps a voice too, but with a negative channel. Only a voice on the device
    // has a channel of 0 or more.
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK)->channel >= 0, GetParam());
    // The voice started at 0 still holds the id here and again at 100, so both plays are dropped
    // and heard() stays at one entry.
    s.play(sound::BUTTON_CLICK);
    s.update(100.0f);
    s.play(sound::BUTTON_CLICK);
    EXPECT_EQ(s.heard().size(), 1u);
    // The clip is 200 ms long: at 200 its voice is retired and the next play is heard.
    s.update(200.0f);
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);
    s.play(sound::BUTTON_CLICK);
    EXPECT_EQ(s.heard().size(), 2u);
    EXPECT_EQ(s.summary(), "iButtonClick \u00d72");
}

TEST_P(EitherForm, ALoopedClipSoundsUntilItIsStopped) {
    Sound s = make(GetParam());
    s.load(500, LOOP);
    s.play(500, true);
    ASSERT_NE(s.voice(500), nullptr);
    // An empty until marks a voice with no end time, which is why the jump to 100000 below does
    // not retire it.
    EXPECT_FALSE(s.voice(500)->until);
    s.update(100000.0f);
    // Neither a looped nor a plain play replaces or restarts the running loop, and neither is
    // counted as heard.
    s.play(500, true);
    s.play(500);
    EXPECT_EQ(s.heard().size(), 1u);
    ASSERT_NE(s.voice(500), nullptr);

    s.stop(500);
    EXPECT_EQ(s.voice(500), nullptr);
    s.play(500, true);
    s.play(sound::BUTTON_CLICK);
    s.stop_all();
    EXPECT_EQ(s.voice(500), nullptr);
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);
    s.play(500, true);
    s.release(500);
    EXPECT_EQ(s.voice(500), nullptr);
    s.play(500, true);  // released: no longer registered
    // The three loops are the first play, the one after stop and the one after stop_all. The plays
    // made while the loop was sounding and the one after release add nothing.
    EXPECT_EQ(s.summary(), "pLoop \u00d73, iButtonClick \u00d71");
}

TEST_P(EitherForm, TheFirstRegistrationWinsUntilRelease) {
    Sound s = make(GetParam());
    s.load(500, LOOP);
    s.load(500, "Data\\Sound\\pOther.wav");
    s.play(500);
    // 2000 is past the end of even the 1 s clip, so no voice is left on the id before it is
    // released.
    s.update(2000.0f);
    s.release(500);
    s.load(500, "Data\\Sound\\pOther.wav");
    s.play(500);
    // The summary names each play by the path registered last for the id.
    EXPECT_EQ(s.summary(), "pOther \u00d72");
}

TEST_P(EitherForm, NothingChangesWithEffectsOffOrAnUnknownId) {
    Sound s = make(GetParam());
    // The field is set directly here, so only the check inside play is exercised. Stopping the
    // voices that already sound is the work of apply_settings, tested at the end.
    s.effects_on = false;
    s.play(sound::BUTTON_CLICK);
    s.effects_on = true;
    s.play(9999);
    EXPECT_TRUE(s.heard().empty());
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);
    EXPECT_EQ(s.summary(), "");
    s.play(sound::BUTTON_CLICK);
    // The arguments are the volume setting, music on and effects on, in that order.
    s.apply_settings(5, true, false);  // effects off stops every voice
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);
}

// Effects off stops every effect, looped ones included, and leaves the music; effects on
// again starts the loops that were playing and the loops asked for meanwhile, but not the
// ones stopped meanwhile, nor any after a stop_all (the world replaced).
TEST_P(EitherForm, EffectsOffStopsTheLoopsAndOnAgainStartsThem) {
    Sound s = make(GetParam());
    // Three ids share one file, which shows that voices and held loops are kept by id and not by
    // path.
    s.load(500, LOOP);
    s.load(501, LOOP);
    s.load(502, LOOP);
    s.play(500, true);
    s.play(501, true);
    s.play(sound::BUTTON_CLICK);
    s.play_music("data\\music\\main_theme.mp3");
    s.apply_settings(5, true, false);
    EXPECT_EQ(s.voice(500), nullptr);
    EXPECT_EQ(s.voice(501), nullptr);
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);
    EXPECT_EQ(s.music_path(), "data\\music\\main_theme.mp3");
    // A looped play while effects are off makes no voice but is remembered, whereas a one-off play
    // in that state is simply lost.
    s.play(502, true);  // asked for once while off
    s.stop(501);        // ended while off
    // By now no voice is sounding, so rebuilding the held set from the current voices would empty
    // it. The loops 500 and 502 must survive this second call.
    s.apply_settings(5, true, false);  // off again keeps what it holds
    s.apply_settings(5, true, true);
    ASSERT_NE(s.voice(500), nullptr);
    EXPECT_FALSE(s.voice(500)->until);
    EXPECT_NE(s.voice(502), nullptr);
    EXPECT_EQ(s.voice(501), nullptr);
    EXPECT_EQ(s.voice(sound::BUTTON_CLICK), nullptr);  // a one-off clip is not replayed

    s.apply_settings(5, true, false);
    // With effects off there is no voice to stop, so what counts here is that the held loops are
    // forgotten. Otherwise 500 and 502 would come back with the next call.
    s.stop_all();
    s.apply_settings(5, true, true);
    EXPECT_EQ(s.voice(500), nullptr);
    EXPECT_EQ(s.voice(502), nullptr);
}

TEST_P(EitherForm, AMissingClipWarnsOnceUntilReleased) {
    testkit::LogCapture log;
    // The silent form must give the same warnings, so it has to read the clips as well, though it
    // never plays them.
    Sound s = make(GetParam());
    s.load(501, "Data\\Sound\\missing.wav");
    s.load(502, "Data\\Sound\\broken.wav");
    for (int i = 0; i < 3; ++i) {
        s.play(501);
        s.play(502);
    }
    EXPECT_TRUE(s.heard().empty());
    std::size_t warnings = 0;
    for (const auto& line : log.lines_of("vorn_3d::sound"))
        warnings += line.message.starts_with("sound Data\\Sound\\missing.wav not loaded: ") +
                    line.message.starts_with("sound Data\\Sound\\broken.wav not loaded: ");
    // Six plays give two warnings, one for each id: a failed load is remembered and not tried
    // again.
    EXPECT_EQ(warnings, 2u);
    s.release(501);
    s.load(501, "Data\\Sound\\missing.wav");
    s.play(501);
    // Release also forgets the failure, so the same missing file warns again. The total of 3 shows
    // too that nothing else was logged under this name.
    EXPECT_EQ(log.lines_of("vorn_3d::sound").size(), 3u);
}

TEST_P(EitherForm, TheSummaryKeepsTheOrderOfFirstAppearance) {
    {
        Sound s = make(GetParam());
        s.play(sound::BUTTON_CLICK);
        // 500 is past the 200 ms click, so the second play is heard and the count becomes 2.
        s.update(500.0f);
        s.play(sound::BUTTON_CLICK);
        s.play_music(THEME);
        EXPECT_EQ(s.summary(), "iButtonClick \u00d72, main_theme.mp3 \u00d71");
    }
    Sound s = make(GetParam());
    s.play_music(THEME);
    s.play(sound::BUTTON_CLICK);
    s.update(500.0f);
    s.play(sound::BUTTON_CLICK);
    EXPECT_EQ(s.summary(), "main_theme.mp3 \u00d71, iButtonClick \u00d72");
}

TEST_P(EitherForm, MusicRequestsOfTheCurrentPathDoNothing) {
    Sound s = make(GetParam());
    s.play_music(THEME);
    s.play_music(THEME);
    // The silent form holds the path as current but reports no music playing, so music_path() and
    // music_playing() answer different questions.
    EXPECT_EQ(s.music_playing(), GetParam());
    // Stopping names the piece to stop, and a path that is not the current one leaves the music
    // alone.
    s.stop_music(OTHER);
    EXPECT_EQ(s.music_path(), THEME);
    s.stop_music(THEME);
    EXPECT_EQ(s.music_path(), std::nullopt);
    EXPECT_FALSE(s.music_playing());

    s.apply_settings(5, false, true);
    s.play_music(THEME);  // music off: nothing
    EXPECT_EQ(s.music_path(), std::nullopt);
    s.play_music(THEME, true);  // forced
    EXPECT_EQ(s.music_path(), THEME);
    s.apply_settings(5, false, true);  // switching off stops it
    EXPECT_EQ(s.music_path(), std::nullopt);
    s.apply_settings(5, true, true);  // switching on starts nothing by itself
    EXPECT_EQ(s.music_path(), std::nullopt);
    // The two counted requests are the first and the forced one. The repeat of the current path
    // and the request refused with music off are not recorded.
    EXPECT_EQ(s.summary(), "main_theme.mp3 \u00d72");
}

TEST_F(SoundTest, MusicStartsAgainWhenItEnds) {
    testkit::LogCapture log;
    Sound s = make(true);
    s.play_music(THEME);
    ASSERT_TRUE(s.music_playing());
    const std::string started = std::string("music: ") + THEME;
    // The piece lasts 0.3 s on the dummy device's real-time clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Three starts need two full plays, about 0.6 s, and the 5 s deadline keeps a stuck device
    // from hanging the test.
    while (count_lines(log, started) < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The time passed stays at 0, so a restart can only come from the device reporting the end
        // of the piece, not from the clock given to update.
        s.update(0.0f);
    }
    EXPECT_GE(count_lines(log, started), 3u);
    EXPECT_TRUE(s.music_playing());
    EXPECT_EQ(s.heard().size(), 1u);  // restarts are not new requests

    // A different path stops the old music at once.
    s.play_music(OTHER);
    EXPECT_EQ(s.music_path(), OTHER);
    EXPECT_EQ(count_lines(log, std::string("music: ") + OTHER), 1u);
}

TEST_F(SoundTest, MusicThatFailsIsSilentAndNotRetried) {
    testkit::LogCapture log;
    Sound s = make(true);
    s.play_music("data\\music\\none.mp3");
    s.play_music("data\\music\\none.mp3");
    s.update(0.0f);
    EXPECT_FALSE(s.music_playing());
    // The failed path stays current, which is what makes the second request a repeat that does
    // nothing and keeps the warning to one.
    EXPECT_EQ(s.music_path(), "data\\music\\none.mp3");
    s.play_music("data\\music\\broken.mp3");
    s.update(0.0f);
    s.update(40.0f);
    std::vector<std::string> messages;
    for (const auto& line : log.lines_of("vorn_3d::sound"))
        messages.push_back(line.message.substr(0, line.message.find(": ") + 1));
    EXPECT_EQ(messages, (std::vector<std::string>{"music data\\music\\none.mp3 not loaded:",
                                                  "music data\\music\\broken.mp3 not decoded:"}));
}

TEST_F(SoundTest, EffectVolumeFollowsTheSettingAndTheFocus) {
    Sound s = make(true);
    s.play(sound::BUTTON_CLICK);
    s.load(500, LOOP);
    s.play(500, true);
    s.play_music(THEME);
    const int click = s.voice(sound::BUTTON_CLICK)->channel;
    const int loop = s.voice(500)->channel;
    ASSERT_GE(click, 0);
    ASSERT_GE(loop, 0);
    ASSERT_NE(click, loop);
    // A volume of -1 asks for the current value and changes nothing.
    EXPECT_EQ(Mix_Volume(loop, -1), 64);  // the default level 0.5
    struct Case {
        std::uint32_t setting;
        int level;
    };
    // The level is the setting in tenths of 128, cut to a whole number and capped at setting 10: 3
    // gives 38.4, so 38, and 15 gives 128 just as 10 does.
    for (const Case c : {Case{10, 128}, Case{0, 0}, Case{15, 128}, Case{5, 64}, Case{3, 38}}) {
        s.apply_settings(c.setting, true, true);
        EXPECT_EQ(Mix_Volume(loop, -1), c.level) << c.setting;
        EXPECT_EQ(Mix_Volume(click, -1), c.level) << c.setting;
    }
    s.focused = false;
    s.apply_volume();
    EXPECT_EQ(Mix_Volume(loop, -1), 0);
    // The click is stopped first because a play of a sounding id is dropped. The new voice must
    // start at 0 as well, not only the ones sounding when focus was lost.
    s.stop(sound::BUTTON_CLICK);
    s.play(sound::BUTTON_CLICK);
    EXPECT_EQ(Mix_Volume(s.voice(sound::BUTTON_CLICK)->channel, -1), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);  // music ignores volume and focus
    s.focused = true;
    s.apply_volume();
    // The last setting, 3, was kept while the focus was away, so the level returns to 38 and not
    // to the default 64.
    EXPECT_EQ(Mix_Volume(loop, -1), 38);
}

TEST_F(SoundTest, ManyClipsAtOnceGetTheirOwnChannels) {
    Sound s = make(true);
    // SDL_mixer starts with 8 channels, so 100 voices need more to be allocated. Looping keeps
    // them all sounding until they are counted.
    for (std::uint16_t id = 1000; id < 1100; ++id) {
        s.load(id, LOOP);
        s.play(id, true);
    }
    std::set<int> channels;
    for (std::uint16_t id = 1000; id < 1100; ++id)
        channels.insert(s.voice(id)->channel);
    EXPECT_EQ(channels.size(), 100u);
    // The set is sorted, so a lowest value of 0 rules out a voice with a negative channel, which
    // the count of 100 alone would let through.
    EXPECT_EQ(*channels.begin(), 0);
    EXPECT_EQ(Mix_Playing(-1), 100);
    s.stop_all();
    EXPECT_EQ(Mix_Playing(-1), 0);
}
