/*
 * Checks settings.toml in both directions. Loading has three outcomes: values are taken, numbers
 * somewhat out of range are clamped with a warning each, or one bad entry turns the whole file
 * down in favour of the defaults. Saving parses the existing text into a Document and changes only
 * the values concerned through set_value, so comments and order survive. The fixture points Places
 * at a temporary folder, and most tests compare whole structures, the exact file text or the
 * captured warnings.
 */
#include "config/settings.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <cmath>
#include <limits>

namespace settings = vorn_3d::settings;
using settings::Settings;

namespace {

// Gives each test a fresh folder and a Places in which only the working folder is set, so neither
// a player folder nor the executable's can supply a file. Since places is built from tmp, tmp has
// to be declared first.
class SettingsFile : public ::testing::Test {
protected:
    testkit::TempDir tmp;
    vorn_3d::paths::Places places{std::nullopt, tmp.path(), std::nullopt};

    // Goes through the same search as the program, by Places and not by file path, after replacing
    // the file's text.
    Settings load(std::string_view text) {
        tmp.write("settings.toml", text);
        return Settings::load(places);
    }
    // The path as the log messages spell it.
    std::string file() const { return (tmp / "settings.toml").string(); }
    // Warnings of the settings module.
    std::vector<std::string> warnings(const testkit::LogCapture& cap) const {
        std::vector<std::string> out;
        for (const auto& l : cap.lines_of("vorn_3d::settings"))
            if (l.level == spdlog::level::warn)
                out.push_back(l.message);
        return out;
    }
};

}  // namespace

TEST_F(SettingsFile, OutOfRangeValuesAreClampedWithAWarningAndTheRestIsUsed) {
    // Holds a text with the three numbers and the warning it must lead to; keys not in the text
    // are expected at their defaults of 1000, 2 and 5. Finite values go to the nearer bound, 650
    // to 800 and 2000.5 to 1400. NaN and the infinities have no sensible bound and take the
    // default. 1e300 is finite as written but too large for a float, so it becomes inf and is
    // treated as such. The values 1 and 0 sit on a bound and bring no warning.
    struct Case {
        const char* text;
        float distance, view_range;
        int volume;
        const char* warning;  // "" for none
    } cases[] = {
        {"[camera]\ndistance = 650", 800, 2, 5, "[camera] distance 650: 800 to 1400; 800 is used"},
        {"[camera]\ndistance = 2000.5", 1400, 2, 5,
         "[camera] distance 2000.5: 800 to 1400; 1400 is used"},
        {"[camera]\ndistance = nan", 1000, 2, 5,
         "[camera] distance NaN: 800 to 1400; 1000 is used"},
        {"[camera]\ndistance = inf", 1000, 2, 5,
         "[camera] distance inf: 800 to 1400; 1000 is used"},
        {"[camera]\ndistance = -inf", 1000, 2, 5,
         "[camera] distance -inf: 800 to 1400; 1000 is used"},
        {"[camera]\ndistance = 1e300", 1000, 2, 5,
         "[camera] distance inf: 800 to 1400; 1000 is used"},
        {"[camera]\nview_range = 1", 1000, 1, 5, ""},
        {"[camera]\nview_range = 0.5", 1000, 1, 5, "[camera] view_range 0.5: 1 to 4; 1 is used"},
        {"[sound]\nvolume = 12\nmusic = false", 1000, 2, 10,
         "[sound] volume 12: 0 to 10; 10 is used"},
        {"[sound]\nvolume = 255", 1000, 2, 10, "[sound] volume 255: 0 to 10; 10 is used"},
        {"[sound]\nvolume = 0", 1000, 2, 0, ""},
    };
    for (const auto& c : cases) {
        testkit::LogCapture cap;
        const Settings s = load(c.text);
        EXPECT_EQ(s.camera.distance, c.distance) << c.text;
        EXPECT_EQ(s.camera.view_range, c.view_range) << c.text;
        EXPECT_EQ(s.sound.volume, c.volume) << c.text;
        const auto w = warnings(cap);
        // An empty string means that no warning may appear, which is checked just as strictly as
        // the text of one.
        if (*c.warning) {
            EXPECT_EQ(w, std::vector<std::string>{c.warning}) << c.text;
        } else {
            EXPECT_TRUE(w.empty()) << c.text;
        }
        EXPECT_TRUE(cap.contains("settings from " + file())) << c.text;
    }
    // The other keys keep their defaults.
    const Settings s = load("[camera]\ndistance = 650");
    Settings expected;
    expected.camera.distance = 800;
    EXPECT_EQ(s, expected);
}

TEST_F(SettingsFile, OneBadValueRejectsTheWholeFile) {
    // Unlike the values clamped above, these cannot be taken at all: a volume of 300 or -1, where
    // 255 was still clamped, a float for an integer, wrong kinds, unknown keys or sections, sizes
    // that are too small or badly formed, a table defined twice, and plain syntax errors.
    const char* cases[] = {
        "[sound]\nmusic = false\nvolume = 300",
        "[sound]\nmusic = false\nvolume = -1",
        "[sound]\nmusic = false\nvolume = 5.0",
        "[sound]\nmusic = false\nvolum = 5",
        "[sound]\nmusic = \"yes\"",
        "[sound]\nmusic = false\n[extra]\nx = 1",
        "sound = 5",
        "sound = [true, true, 5, false]",
        "[window]\nsize = \"799x600\"",
        "[window]\nsize = \"800x599\"",
        "[window]\nsize = \"1280x720x2\"",
        "[window]\nsize = \"1280\"",
        "[window]\nsize = \"-1280x720\"",
        "[window]\nsize = \"99999999999x720\"",
        "[window]\nsize = 1280",
        "[camera]\ndistance = \"900\"",
        "[sound]\nmusic = false\n[sound]\nvolume = 3",
        "not toml at all",
    };
    for (const char* text : cases) {
        testkit::LogCapture cap;
        // The expected result is a plain Settings{}, whatever valid keys stand beside the bad one.
        EXPECT_EQ(load(text), Settings{}) << text;
        const auto w = warnings(cap);
        // One warning in all: the path in front, the reason in the middle, and the outcome at the
        // end.
        ASSERT_EQ(w.size(), 1u) << text;
        EXPECT_TRUE(w[0].starts_with(file() + ": ")) << w[0];
        EXPECT_TRUE(w[0].ends_with("; default settings")) << w[0];
        EXPECT_EQ(w[0].find("line"), std::string::npos) << "no position in " << w[0];
    }
}

TEST_F(SettingsFile, ReaderMessagesNameTheKey) {
    testkit::LogCapture cap;
    load("[sound]\nvolum = 5");
    // The message lists the section's valid keys, so renaming or adding one changes this text.
    EXPECT_EQ(warnings(cap),
              std::vector<std::string>{
                  file() + ": unknown key `volum` in `sound`, expected one of `music`, `effects`, "
                           "`volume`, `whisper`; default settings"});
    // Without clearing, the next comparison would also see the first load's warning.
    cap.clear();
    load("[window]\nsize = \"799x600\"");
    EXPECT_EQ(
        warnings(cap),
        std::vector<std::string>{
            file() + ": `799x600`: expected WIDTHxHEIGHT, at least 800x600; default settings"});
}

TEST_F(SettingsFile, EverySectionAndKeyIsRead) {
    // An inline table and a [section] header are read alike. The size allows spaces around it and
    // around the X, and a capital X.
    const Settings s = load(
        "sound = { music = false, effects = false, volume = 7, whisper = true }\n"
        "[game]\nauto_attack = false\n"
        "[camera]\ndistance = 1200\nfree_view = true\nview_range = 3.5\n"
        "[window]\nsize = \" 1280 X 720 \"\nfullscreen = true\n");
    // Filled by position, in the order music, effects, volume, whisper; the flags on either side
    // of the number must not be swapped.
    EXPECT_EQ(s.sound, (settings::SoundSettings{false, false, 7, true}));
    EXPECT_FALSE(s.game.auto_attack);
    EXPECT_EQ(s.camera, (settings::CameraSettings{1200, true, 3.5f}));
    EXPECT_EQ(s.window, (settings::WindowSettings{{1280, 720}, true}));
}

TEST_F(SettingsFile, MissingOrEmptyFileGivesDefaults) {
    {
        // The inner block ends this capture before the second begins, so each message is looked
        // for in its own load.
        testkit::LogCapture cap;
        EXPECT_EQ(Settings::load(places), Settings{});
        EXPECT_TRUE(cap.contains("no settings.toml: default settings"));
    }
    testkit::LogCapture cap;
    // An empty file gives the same defaults as none, but the log says that it was read.
    EXPECT_EQ(load(""), Settings{});
    EXPECT_TRUE(cap.contains("settings from " + file()));
}

TEST(Size, AcceptsTheWrittenForms) {
    // The multiplication sign works like x; its literal is split so that the hex escape does not
    // take in the digits of 720. A leading plus is allowed, a minus is not. 4294967296 is 2^32,
    // one more than 32 bits hold, and is refused instead of wrapping round to 0.
    struct Case {
        const char* text;
        std::optional<settings::Size> size;
    } cases[] = {
        {"1280x720", settings::Size{1280, 720}},
        {"1280\xC3\x97"
         "720",
         settings::Size{1280, 720}},
        {" 1280 X 720 ", settings::Size{1280, 720}},
        {"+1280x720", settings::Size{1280, 720}},
        {"800x600", settings::Size{800, 600}},
        {"799x600", std::nullopt},
        {"1280x720x2", std::nullopt},
        {"1280", std::nullopt},
        {"x720", std::nullopt},
        {"1280x-720", std::nullopt},
        {"12a0x720", std::nullopt},
        {"4294967296x720", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = settings::Size::try_from(c.text);
        if (c.size) {
            EXPECT_EQ(got, *c.size) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            // The text is quoted as it was given, so one message serves for bad form, overflow and
            // too small a size.
            EXPECT_EQ(got.error(),
                      fmt::format("`{}`: expected WIDTHxHEIGHT, at least 800x600", c.text));
        }
    }
}

TEST(PlainNumber, ShortestDigitsWithoutExponent) {
    // Very large and very small values are written out in full: 1.5e-7 has to become 0.00000015.
    // The spellings NaN, inf and -inf are the ones used in the clamping warnings above.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {800, "800"},
        {1400, "1400"},
        {2, "2"},
        {650, "650"},
        {2000.5f, "2000.5"},
        {0.1f, "0.1"},
        {1e20f, "100000000000000000000"},
        {1.5e-7f, "0.00000015"},
        {-2.5e10f, "-25000000000"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::plain_number(c.value, true), c.text);
    // The flag decides whose precision counts. 2.2f widened to double is really 2.200000047683716,
    // and false shows those digits, whereas with true the float 0.1f above comes out as plain 0.1.
    EXPECT_EQ(settings::plain_number(static_cast<double>(2.2f), false), "2.200000047683716");
}

TEST_F(SettingsFile, SavesEditTheFileInPlaceKeepingItsText) {
    // A file as a person might keep it, with comments above and beside values, some keys missing,
    // and no [window] section.
    tmp.write("settings.toml",
              "# my settings\n"
              "[sound]\n"
              "# loudness\n"
              "volume = 5   # five\n"
              "music = false\n"
              "\n"
              "[camera]\n"
              "distance = 900 # near\n");
    // The arguments run music, effects, whisper, volume, while the file has volume before whisper.
    // A flag and a number convert silently into each other, so a swap would still compile.
    ASSERT_EQ(settings::save_sound(places, true, true, false, 7), tmp / "settings.toml");
    // After width and height come distance, view range, fullscreen and free view, which spread
    // over two sections of the file.
    ASSERT_EQ(settings::save_video(places, 1280, 720, 1000.0f, 2.5f, true, false),
              tmp / "settings.toml");
    // Present values change where they stand and keep the comment behind them. New keys go to the
    // end of their section, ahead of the blank line, and the missing section is added last. The
    // distance is written as 1000.0, so it remains a float in TOML.
    EXPECT_EQ(tmp.read("settings.toml"),
              "# my settings\n"
              "[sound]\n"
              "# loudness\n"
              "volume = 7   # five\n"
              "music = true\n"
              "effects = true\n"
              "whisper = false\n"
              "\n"
              "[camera]\n"
              "distance = 1000.0 # near\n"
              "free_view = false\n"
              "view_range = 2.5\n"
              "\n"
              "[window]\n"
              "size = \"1280x720\"\n"
              "fullscreen = true\n");
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();  // no temporary file left
    // Reading the file back shows that the saved text passes the strict loader.
    const Settings s = Settings::load(places);
    EXPECT_EQ(s.sound, (settings::SoundSettings{true, true, 7, false}));
    EXPECT_EQ(s.window, (settings::WindowSettings{{1280, 720}, true}));
    EXPECT_EQ(s.camera, (settings::CameraSettings{1000, false, 2.5f}));
}

TEST_F(SettingsFile, FirstSaveCreatesTheFileWithOnlyItsSection) {
    // The other sections are not written out with their defaults.
    ASSERT_EQ(settings::save_game(places, false), tmp / "settings.toml");
    EXPECT_EQ(tmp.read("settings.toml"), "[game]\nauto_attack = false\n");
    // The second save adds its section after a blank line and leaves the first as it is.
    ASSERT_TRUE(settings::save_sound(places, true, false, true, 3));
    EXPECT_EQ(tmp.read("settings.toml"),
              "[game]\nauto_attack = false\n\n[sound]\nmusic = true\neffects = false\nvolume = "
              "3\nwhisper = true\n");
}

TEST_F(SettingsFile, SavesGoToThePlayerFolderWhenThereIsOne) {
    tmp.write("settings.toml", "[game]\nauto_attack = true\n");
    std::filesystem::create_directories(tmp / "player");
    // The player folder starts out empty while the working folder already has a settings.toml.
    const vorn_3d::paths::Places bundle{tmp / "player", tmp.path(), std::nullopt};
    EXPECT_EQ(settings::dir(bundle), tmp / "player");
    ASSERT_EQ(settings::save_game(bundle, false), tmp / "player/settings.toml");
    // The save went to the player folder although no file was there yet, so the working folder's
    // copy keeps its old value.
    EXPECT_EQ(tmp.read("settings.toml"), "[game]\nauto_attack = true\n");
    EXPECT_EQ(settings::dir(places), tmp.path());
}

TEST_F(SettingsFile, SaveFailuresLeaveTheFileAlone) {
    // The header lacks its closing bracket. A save has to parse the file before editing it, so it
    // fails here, where starting a new file would destroy what the player wrote.
    const char* broken = "[sound\nvolume = 5\n";
    tmp.write("settings.toml", broken);
    auto r = settings::save_game(places, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().find("line"), std::string::npos) << r.error();
    EXPECT_EQ(tmp.read("settings.toml"), broken);

    // This parses, but there is no table to put the keys into. Replacing the 5 would throw away a
    // value, so the save is refused.
    tmp.write("settings.toml", "sound = 5\n");
    r = settings::save_sound(places, true, true, false, 5);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "`sound` is not a table");
    EXPECT_EQ(tmp.read("settings.toml"), "sound = 5\n");

    // A misspelt key survives a save; the file stays rejected until mended by hand.
    tmp.write("settings.toml", "[sound]\nvolum = 5\n");
    ASSERT_TRUE(settings::save_sound(places, true, true, false, 5));
    EXPECT_NE(tmp.read("settings.toml").find("volum = 5\n"), std::string::npos);
    testkit::LogCapture cap;
    EXPECT_EQ(Settings::load(places), Settings{});
    EXPECT_TRUE(cap.contains("unknown key `volum`"));
}

TEST(SetValue, AddsKeysToEveryFormOfTable) {
    // Gives the text before and after volume is set to 7 in sound; the new key takes the form its
    // table already has. A key added after an unfinished last line brings a line end, as with
    // music = true, while a value replaced on such a line does not. A byte order mark at the start
    // stays in place. The accented characters take more bytes than columns, so a mix-up of the two
    // would cut the line in the wrong place.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        // inline tables
        {"sound = { music = true }\n", "sound = { music = true, volume = 7 }\n"},
        {"sound = {}\n", "sound = { volume = 7 }\n"},
        // tables made by dotted keys at the top level
        {"sound.music = true\n", "sound.music = true\nsound.volume = 7\n"},
        // a table made only implicitly by a sub-table header takes a header of its own
        {"[sound.extra]\nx = 1\n", "[sound.extra]\nx = 1\n\n[sound]\nvolume = 7\n"},
        // an existing value of another kind is replaced where it stands
        {"[sound]\nvolume = [1, 2] # list\n", "[sound]\nvolume = 7 # list\n"},
        {"[sound]\nvolume = { a = 1 }\n", "[sound]\nvolume = 7\n"},
        // values with characters beyond ASCII before them on the line
        {"[sound]\nname = \"\xC3\xA9\xC3\xA9\"\nvolume = 1 # \xC3\xA9\n",
         "[sound]\nname = \"\xC3\xA9\xC3\xA9\"\nvolume = 7 # \xC3\xA9\n"},
        // no line end at the end of the file
        {"[sound]\nmusic = true", "[sound]\nmusic = true\nvolume = 7\n"},
        {"\xEF\xBB\xBF[sound]\nvolume = 1", "\xEF\xBB\xBF[sound]\nvolume = 7"},
    };
    for (const auto& c : cases) {
        auto doc = settings::Document::parse(c.before);
        ASSERT_TRUE(doc) << c.before;
        const auto r = settings::set_value(*doc, "sound", "volume", std::int64_t{7});
        ASSERT_TRUE(r) << c.before << r.error();
        // The whole text is compared, so a stray change elsewhere in the document would show as
        // well.
        EXPECT_EQ(doc->text(), c.after);
    }
    // A sub-table standing where a value should go is refused rather than guessed at.
    auto doc = settings::Document::parse("[sound.volume]\nx = 1\n");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(settings::set_value(*doc, "sound", "volume", std::int64_t{7}));
    // A refused change must leave the document as it was, since the caller may still hold and
    // write it.
    EXPECT_EQ(doc->text(), "[sound.volume]\nx = 1\n");
}
