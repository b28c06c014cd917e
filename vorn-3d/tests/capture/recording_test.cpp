// Video recording: names, the encoder search and arguments, the frame arithmetic against a fake
// encoder that stores the raw frames, and real MP4 files checked with ffprobe.

#include "recording/child.hpp"
#include "recording/recording.hpp"

#include <testkit/audio.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <span>
#include <thread>

#include <sys/stat.h>

using namespace vorn_3d;
using recording::Recorder;
namespace fs = std::filesystem;

namespace {

constexpr screenshot::LocalTime NOON{2026, 12, 20, 6, 58, 16};

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// A tiny picture whose every byte is `value`.
constexpr std::uint32_t PW = 4, PH = 2;
std::vector<std::uint8_t> picture(std::uint8_t value) {
    return std::vector<std::uint8_t>(PW * PH * 4, value);
}

// The pictures a fake encoder received, one value per video frame.
std::vector<int> frames_in(const fs::path& raw) {
    const auto bytes = testkit::read_file(raw);
    std::vector<int> out;
    for (std::size_t at = 0; at + PW * PH * 4 <= bytes.size(); at += PW * PH * 4)
        out.push_back(bytes[at]);
    EXPECT_EQ(bytes.size() % (PW * PH * 4), 0u);
    return out;
}

// A folder holding a fake "ffmpeg" (a shell script) put alone on PATH for the test's life.
class FakeEncoder {
public:
    explicit FakeEncoder(std::string_view body) {
        const fs::path program = dir_ / "ffmpeg";
        std::ofstream(program) << "#!/bin/sh\n" << body;
        fs::permissions(program, fs::perms::owner_all);
        const char* old = std::getenv("PATH");
        old_ = old ? old : "";
        setenv("PATH", dir_.path().c_str(), 1);
    }
    ~FakeEncoder() { setenv("PATH", old_.c_str(), 1); }
    const fs::path& dir() const { return dir_.path(); }

private:
    testkit::TempDir dir_;
    std::string old_;
};

// Stores its raw input at the output path and its arguments beside it; lists libx264.
constexpr std::string_view STORING = R"(for a in "$@"; do last="$a"; done
case " $* " in *" -encoders "*) echo " V..... libx264              fake"; exit 0;; esac
printf '%s\n' "$@" > "$last.args"
exec /bin/cat > "$last"
)";

std::map<std::string, std::string> probe(const fs::path& file) {
    const auto run = testkit::run_program(
        {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,nb_read_frames,width,height,sample_rate,channels:format=duration",
         "-of", "default=noprint_wrappers=1", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // Streams come video first: keep the first value, and count codec types.
        if (key == "codec_type")
            key += "." + line.substr(eq + 1);
        out.emplace(key, line.substr(eq + 1));
    }
    return out;
}

// Feeds `seconds` of a stereo tone at 48 kHz into the tap, in 20 ms pieces, grabbing a new
// picture every 40 ms of the same clock.
void record(Recorder& rec, sound::output::Tap* tap, double seconds, std::uint32_t w,
            std::uint32_t h) {
    constexpr int RATE = 48000;
    const int pieces = static_cast<int>(std::lround(seconds * 50));
    std::vector<float> piece(RATE / 50 * 2);
    for (int p = 0; p < pieces; ++p) {
        const float now = static_cast<float>(p * 20);
        if (tap) {
            for (std::size_t i = 0; i < piece.size() / 2; ++i) {
                const double t = (p * (RATE / 50) + static_cast<double>(i)) / RATE;
                piece[2 * i] = piece[2 * i + 1] =
                    static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
            }
            tap->feed(piece);
        }
        // Real time, roughly, so the encoder keeps up and every picture gets in.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto shade = static_cast<std::uint8_t>(p * 255 / std::max(pieces - 1, 1));
        ASSERT_TRUE(rec.grab(
            w, h, [&](std::vector<std::uint8_t>& px) { px.assign(std::size_t{w} * h * 4, shade); },
            now));
    }
}

// A 64 × 48 recording from clock 0 with the tap's blocks as its sound (48 kHz stereo).
std::expected<Recorder, std::string> start_with_sound(sound::output::Tap& tap, const fs::path& out) {
    return Recorder::start(out, 64, 48, sound::output::Capture{tap.start(), 48000, 2}, 0.0f);
}

}  // namespace

TEST(Recording, NamesPartFilesAndFreeNames) {
    testkit::TempDir dir;
    const fs::path first = recording::next_path(dir.path(), NOON);
    EXPECT_EQ(first.filename(), "vid-kelvor-2026-12-20-06-58-16.mp4");
    EXPECT_EQ(recording::video_part(first).filename(),
              "vid-kelvor-2026-12-20-06-58-16.part.video.mp4");
    EXPECT_EQ(recording::audio_part(first).filename(),
              "vid-kelvor-2026-12-20-06-58-16.part.audio.f32");
    touch(first);
    EXPECT_EQ(recording::next_path(dir.path(), NOON).filename(),
              "vid-kelvor-2026-12-20-06-58-16-1.mp4");
    touch(dir / "vid-kelvor-2026-12-20-06-58-16-1.mp4");
    EXPECT_EQ(recording::next_path(dir.path(), NOON).filename(),
              "vid-kelvor-2026-12-20-06-58-16-2.mp4");
}

// A part file left behind takes its name too, and a recording never writes over a file.
TEST(Recording, ANameIsFreeOnlyWithItsPartFilesAndNeverWrittenOver) {
    const FakeEncoder fake(STORING);
    testkit::TempDir dir;
    touch(recording::audio_part(dir / "vid-kelvor-2026-12-20-06-58-16.mp4"));
    touch(recording::video_part(dir / "vid-kelvor-2026-12-20-06-58-16-1.mp4"));
    EXPECT_EQ(recording::next_path(dir.path(), NOON).filename(),
              "vid-kelvor-2026-12-20-06-58-16-2.mp4");

    const fs::path kept = dir / "kept.mp4";
    touch(kept);
    const auto over = Recorder::start(kept, PW, PH, std::nullopt, 0.0f);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), kept.string() + ": File exists");
    const fs::path part_kept = dir / "p.mp4";
    touch(recording::video_part(part_kept));
    sound::output::Tap tap;
    const auto over_part =
        Recorder::start(part_kept, PW, PH, sound::output::Capture{tap.start(), 8000, 1}, 0.0f);
    tap.stop();
    ASSERT_FALSE(over_part);
    EXPECT_EQ(over_part.error(), recording::video_part(part_kept).string() + ": File exists");
    EXPECT_FALSE(fs::exists(part_kept));  // the name it took is given back
    EXPECT_EQ(testkit::read_file(kept), (std::vector<std::uint8_t>{'x'}));
    EXPECT_EQ(testkit::read_file(recording::video_part(part_kept)), (std::vector<std::uint8_t>{'x'}));
}

// "Video saved" only for a file that opens: an MP4 needs its index box.
TEST(Recording, AFinishedVideoMustOpen) {
    testkit::TempDir dir;
    const auto box = [](std::string_view type, std::size_t body) {
        std::string b(4, '\0');
        const auto size = static_cast<std::uint32_t>(8 + body);
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<char>(size >> (24 - 8 * i));
        return b + std::string(type) + std::string(body, '\1');
    };
    struct Case {
        std::string name;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"whole.mp4", box("ftyp", 8) + box("moov", 20) + box("mdat", 100), true},
        {"index_last.mp4", box("ftyp", 8) + box("mdat", 100) + box("moov", 20), true},
        {"cut.mp4", box("ftyp", 8) + box("mdat", 100).substr(0, 50), false},
        {"to_the_end.mp4", box("ftyp", 8) + std::string("\0\0\0\0mdat", 8) + "xxxx", false},
        {"empty.mp4", "", false},
        {"raw.mp4", "raw pictures", true},  // another container: not looked into
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        const auto got = recording::complete_video(dir / c.name);
        EXPECT_EQ(got.has_value(), c.opens) << c.name;
    }
    EXPECT_EQ(recording::complete_video(dir / "cut.mp4").error(),
              (dir / "cut.mp4").string() + ": the video is not complete (no index)");
    EXPECT_EQ(recording::complete_video(dir / "empty.mp4").error(),
              (dir / "empty.mp4").string() + ": the file is empty");
}

TEST(Recording, FindsFfmpegOnPathThenInTheFallbacks) {
    testkit::TempDir a, b, c;
    fs::create_directories(a / "ffmpeg");  // a folder is not the program
    touch(b / "ffmpeg");
    touch(c / "ffmpeg");
    const std::string path_var = fmt::format("{}::{}", a.path().string(), b.path().string());
    EXPECT_EQ(recording::find_ffmpeg(path_var, {}), b / "ffmpeg");
    const std::string_view fallback[] = {c.path().c_str()};
    EXPECT_EQ(recording::find_ffmpeg(a.path().string(), fallback), c / "ffmpeg");
    EXPECT_EQ(recording::find_ffmpeg(a.path().string(), recording::FALLBACK_FOLDERS).error(),
              "ffmpeg not found on PATH or in /opt/homebrew/bin or /usr/local/bin");
}

TEST(Recording, EncoderArgumentsKeepThePathBytes) {
    const fs::path odd("/tmp/v\xff\xfe.mp4");
    const auto args = recording::encode_args(1024, 768, "libx264", odd);
    const std::vector<std::string> want{
        "-hide_banner", "-loglevel", "error",    "-f",        "rawvideo", "-pix_fmt",
        "rgba",         "-video_size", "1024x768", "-framerate", "25",     "-i",
        "pipe:0",       "-vf",       "crop=trunc(iw/2)*2:trunc(ih/2)*2",  "-pix_fmt",
        "yuv420p",      "-c:v",      "libx264",  "-b:v",      "12M",      "-movflags",
        "+faststart",   "-y",        "/tmp/v\xff\xfe.mp4"};
    EXPECT_EQ(args, want);
    const auto mux = recording::mux_args("/a/v.part.video.mp4", "/a/v.part.audio.f32", 48000, 2,
                                         "/a/v.mp4");
    const std::vector<std::string> mux_want{
        "-hide_banner", "-loglevel", "error", "-i", "/a/v.part.video.mp4", "-f", "f32le", "-ar",
        "48000", "-ac", "2", "-i", "/a/v.part.audio.f32", "-map", "0:v", "-map", "1:a", "-c:v",
        "copy", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-y", "/a/v.mp4"};
    EXPECT_EQ(mux, mux_want);
}

TEST(Recording, StopPadsToTheRealDuration) {
    const FakeEncoder fake(STORING);
    testkit::TempDir dir;
    testkit::LogCapture log;
    struct Case {
        bool grab_at_end;
        std::size_t frames;
    };
    for (const Case c : {Case{false, 250}, Case{true, 251}}) {
        const fs::path out = dir / fmt::format("v{}.mp4", c.frames);
        auto rec = Recorder::start(out, PW, PH, std::nullopt, 1000.0f);
        ASSERT_TRUE(rec) << rec.error();
        // About 60 frames a second of game clock, the last grab before 10 s have passed.
        int reads = 0;
        for (double now = 1000.0; now < 11000.0; now += 1000.0 / 60)
            ASSERT_TRUE(rec->grab(
                PW, PH, [&](auto& px) { px = picture(static_cast<std::uint8_t>(++reads)); },
                static_cast<float>(now)));
        // A picture is skipped while eight wait for the encoder: wait for room (up to 30 s, for
        // a loaded machine running sanitized builds in parallel).
        for (int i = 0; c.grab_at_end && rec->frames() < 251 && i < 3000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(rec->grab(PW, PH, [](auto& px) { px = picture(255); }, 11000.0f));
        }
        EXPECT_LE(reads, 250);
        auto finishing = rec->stop(11000.0f);
        EXPECT_TRUE(recording::report(std::move(finishing)));
        const auto got = frames_in(out);
        EXPECT_EQ(got.size(), c.frames);
        EXPECT_TRUE(log.contains(fmt::format("recording stopped: {} frames, {:.1f} s", c.frames,
                                             c.frames / 25.0)));
        EXPECT_TRUE(log.contains("video saved: " + out.string()));
        EXPECT_TRUE(log.contains(fmt::format("recording 4x2 at 25 fps, no sound to {}", out.string())));
    }
    // libx264 was listed, so the fake was asked for it.
    std::ifstream args(dir / "v250.mp4.args");
    std::string text((std::istreambuf_iterator<char>(args)), {});
    EXPECT_NE(text.find("-c:v\nlibx264\n"), std::string::npos) << text;
}

TEST(Recording, APictureIsSentOnceAndRepeatedByCount) {
    const FakeEncoder fake(STORING);
    testkit::TempDir dir;
    {
        auto rec = Recorder::start(dir / "a.mp4", PW, PH, std::nullopt, 0.0f);
        ASSERT_TRUE(rec) << rec.error();
        int reads = 0;
        const auto read = [&](auto& px) { px = picture(static_cast<std::uint8_t>(++reads)); };
        ASSERT_TRUE(rec->grab(PW, PH, read, 0.0f));
        EXPECT_EQ(rec->frames(), 1u);
        ASSERT_TRUE(rec->grab(PW, PH, read, 39.0f));  // nothing due
        ASSERT_TRUE(rec->grab(PW, PH, read, 100.0f));
        EXPECT_EQ(rec->frames(), 3u);
        EXPECT_EQ(reads, 2);
        // The size may not change while recording.
        EXPECT_EQ(rec->grab(PW + 2, PH, read, 200.0f).error(), "the window went from 4x2 to 6x2");
        ASSERT_TRUE(recording::report(rec->stop(100.0f)));
        EXPECT_EQ(frames_in(dir / "a.mp4"), (std::vector<int>{1, 2, 2}));
    }
    auto rec = Recorder::start(dir / "b.mp4", PW, PH, std::nullopt, 0.0f);
    ASSERT_TRUE(rec);
    ASSERT_TRUE(rec->grab(PW, PH, [](auto& px) { px = picture(7); }, 0.0f));
    ASSERT_TRUE(recording::report(rec->stop(130.0f)));  // ceil(130 / 40) = 4
    EXPECT_EQ(frames_in(dir / "b.mp4"), (std::vector<int>{7, 7, 7, 7}));
}

// An encoder that stalls for half a second, then keeps up: pictures are read into the buffers it
// hands back, never more of them than PICTURE_BUFFERS while it stalls or after, and every
// picture it writes is a whole one, in the order read, though each buffer has held others.
TEST(Recording, AStalledEncoderHandsItsBuffersBackAndNoMoreAreMade) {
    const FakeEncoder fake(R"(for a in "$@"; do last="$a"; done
case " $* " in *" -encoders "*) exit 0;; esac
/usr/bin/sleep 0.5
exec /bin/cat > "$last"
)");
    // A picture fills the pipe, so the encoder waits while the fake sleeps.
    constexpr std::uint32_t W = 128, H = 128;
    constexpr std::size_t BYTES = std::size_t{W} * H * 4;
    testkit::TempDir dir;
    auto rec = Recorder::start(dir / "v.mp4", W, H, std::nullopt, 0.0f);
    ASSERT_TRUE(rec) << rec.error();
    int reads = 0, reused = 0, grabs = 0;
    const auto read = [&](std::vector<std::uint8_t>& px) {
        if (!px.empty()) {
            EXPECT_EQ(px.size(), BYTES);
            ++reused;  // a buffer as an earlier picture left it
        }
        px.assign(BYTES, static_cast<std::uint8_t>(++reads));
    };
    // A video frame is due at every grab; up to 12 s for the encoder to take enough, on a
    // loaded machine.
    constexpr int WANTED = 4 * static_cast<int>(recording::PICTURE_BUFFERS);
    float now = 0.0f;
    for (; grabs < 6000 && reads < WANTED; ++grabs, now += 40.0f) {
        ASSERT_TRUE(rec->grab(W, H, read, now));
        EXPECT_LE(rec->buffers_made(), recording::PICTURE_BUFFERS);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(reads, WANTED);
    EXPECT_LT(reads, grabs);  // the encoder lagged: pictures were skipped
    EXPECT_EQ(reused, reads - static_cast<int>(rec->buffers_made()));
    const std::uint64_t frames = rec->frames();
    ASSERT_TRUE(recording::report(rec->stop(now - 40.0f)));  // nothing to pad

    const auto bytes = testkit::read_file(dir / "v.mp4");
    ASSERT_EQ(bytes.size(), frames * BYTES);
    int last = 0;
    for (std::size_t at = 0; at < bytes.size(); at += BYTES) {
        const auto picture = std::span(bytes).subspan(at, BYTES);
        EXPECT_EQ(std::ranges::count(picture, picture[0]), static_cast<std::ptrdiff_t>(BYTES))
            << "frame " << at / BYTES << " mixes two pictures";
        EXPECT_GE(picture[0], last) << "frame " << at / BYTES;
        last = picture[0];
    }
    EXPECT_EQ(last, reads);
}

TEST(Recording, ADeadEncoderIsAnErrorNotTheProgramsEnd) {
    const FakeEncoder fake(R"(echo "  cannot encode that  " >&2
exit 3
)");
    testkit::TempDir dir;
    testkit::LogCapture log;
    auto rec = Recorder::start(dir / "v.mp4", 64, 48, std::nullopt, 0.0f);
    ASSERT_TRUE(rec) << rec.error();
    std::optional<std::string> stopped;
    // Up to 30 s for the encoder's death to be seen, on a loaded machine.
    for (int i = 0; i < 6000 && !stopped; ++i) {
        auto grabbed = rec->grab(64, 48, [](auto& px) { px.assign(64 * 48 * 4, 0); },
                                 static_cast<float>(i * 40));
        if (!grabbed)
            stopped = grabbed.error();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(stopped, "the encoder stopped");
    EXPECT_FALSE(recording::report(rec->stop(8000.0f)));
    EXPECT_TRUE(log.contains(
        fmt::format("video not saved: {}: ffmpeg exit status: 3: cannot encode that",
                    (dir / "v.mp4").string())));
}

TEST(Recording, StartFailsWithoutFfmpeg) {
    const FakeEncoder fake("exit 0\n");
    fs::remove(fake.dir() / "ffmpeg");
    testkit::TempDir dir;
    const auto rec = Recorder::start(dir / "v.mp4", 64, 48, std::nullopt, 0.0f);
    ASSERT_FALSE(rec);
    if (!fs::exists("/usr/local/bin/ffmpeg") && !fs::exists("/opt/homebrew/bin/ffmpeg")) {
        EXPECT_EQ(rec.error(),
                  "ffmpeg not found on PATH or in /opt/homebrew/bin or /usr/local/bin");
    }
}

TEST(Recording, ATwoSecondVideoWithSound) {
    const testkit::TempDir dir;
    const testkit::LogCapture log;
    sound::output::Tap tap;
    const fs::path out = dir / "v.mp4";
    auto rec = start_with_sound(tap, out);
    ASSERT_TRUE(rec) << rec.error();
    record(*rec, &tap, 2.0, 64, 48);
    tap.stop();
    ASSERT_TRUE(recording::report(rec->stop(2000.0f)));
    EXPECT_TRUE(log.contains(fmt::format("recording 64x48 at 25 fps, sound 2 ch 48000 Hz to {}",
                                         out.string())));
    EXPECT_FALSE(fs::exists(recording::video_part(out)));
    EXPECT_FALSE(fs::exists(recording::audio_part(out)));

    auto info = probe(out);
    EXPECT_EQ(info["codec_type.video"], "video");
    EXPECT_EQ(info["codec_type.audio"], "audio");
    EXPECT_EQ(info["nb_read_frames"], "50");  // the video stream's, listed first
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    EXPECT_EQ(info["sample_rate"], "48000");
    EXPECT_EQ(info["channels"], "2");
    EXPECT_NEAR(std::stod(info["duration"]), 2.0, 0.1);
    // Frame n shows the picture grabbed at 40 n ms (grey 255 · 2n / 99), or, when that one
    // was skipped because the encoder lagged, a later one repeated.
    std::vector<int> greys;
    for (const int n : {0, 25, 49}) {
        const auto grey = testkit::run_program(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", out.string(), "-vf",
             fmt::format("select=eq(n\\,{})", n), "-vframes", "1", "-f", "rawvideo", "-pix_fmt",
             "gray", "-"});
        ASSERT_EQ(grey.status, 0) << grey.err;
        ASSERT_EQ(grey.out.size(), 64u * 48u);
        greys.push_back(static_cast<std::uint8_t>(grey.out[1000]));
    }
    EXPECT_LE(greys[0], 3);
    EXPECT_GE(greys[1], 128 - 4);
    EXPECT_GT(greys[2], greys[1]);
    EXPECT_GE(greys[2], 252 - 4);

    testkit::keep_picture(out, "recording.mp4");
}

// Two recordings started within one second, the first still finishing when the second starts,
// get two names and two sets of part files, and both files open.
TEST(Recording, TwoRecordingsInOneSecondKeepApart) {
    const testkit::TempDir dir;
    const testkit::LogCapture log;
    sound::output::Tap first_tap;
    const fs::path first = recording::next_path(dir.path(), NOON);
    auto a = start_with_sound(first_tap, first);
    ASSERT_TRUE(a) << a.error();
    record(*a, &first_tap, 0.4, 64, 48);
    first_tap.stop();
    auto first_finishing = a->stop(400.0f);

    sound::output::Tap second_tap;
    const fs::path second = recording::next_path(dir.path(), NOON);
    EXPECT_EQ(second.filename(), "vid-kelvor-2026-12-20-06-58-16-1.mp4");
    auto b = start_with_sound(second_tap, second);
    ASSERT_TRUE(b) << b.error();
    record(*b, &second_tap, 0.8, 64, 48);
    second_tap.stop();
    EXPECT_TRUE(recording::report(std::move(first_finishing)));
    EXPECT_TRUE(recording::report(b->stop(800.0f)));

    EXPECT_TRUE(log.contains("video saved: " + first.string()));
    EXPECT_TRUE(log.contains("video saved: " + second.string()));
    EXPECT_EQ(probe(first)["nb_read_frames"], "10");
    EXPECT_EQ(probe(second)["nb_read_frames"], "20");
    EXPECT_EQ(probe(second)["codec_type.audio"], "audio");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(Recording, WithoutSoundTheFileIsWrittenDirectlyAndOddSizesAreCropped) {
    testkit::TempDir dir;
    const fs::path out = dir / "v.mp4";
    auto rec = Recorder::start(out, 65, 49, std::nullopt, 0.0f);
    ASSERT_TRUE(rec) << rec.error();
    record(*rec, nullptr, 0.4, 65, 49);
    ASSERT_TRUE(recording::report(rec->stop(400.0f)));
    auto info = probe(out);
    EXPECT_EQ(info["nb_read_frames"], "10");
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    EXPECT_EQ(info.count("codec_type.audio"), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Recording, NoSoundPlayedSavesTheVideoAlone) {
    const testkit::TempDir dir;
    const testkit::LogCapture log;
    sound::output::Tap tap;
    const fs::path out = dir / "v.mp4";
    auto rec = start_with_sound(tap, out);
    ASSERT_TRUE(rec) << rec.error();
    record(*rec, nullptr, 0.4, 64, 48);
    tap.stop();
    ASSERT_TRUE(recording::report(rec->stop(400.0f)));
    EXPECT_TRUE(log.contains("video saved without sound: no sound was played"));
    EXPECT_EQ(probe(out)["nb_read_frames"], "10");
    EXPECT_FALSE(fs::exists(recording::video_part(out)));
    EXPECT_FALSE(fs::exists(recording::audio_part(out)));
}

TEST(Recording, TheSoundPartIsRawLittleEndianFloats) {
    testkit::TempDir dir;
    sound::output::Tap tap;
    sound::output::Blocks blocks = tap.start();
    std::vector<float> samples(sound::output::BLOCK_SAMPLES * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 7) * 0.25f - 0.75f;
    tap.feed(samples);
    tap.stop();
    const auto written = recording::write_audio(blocks, dir / "a.f32");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, samples.size());
    const auto bytes = testkit::read_file(dir / "a.f32");
    ASSERT_EQ(bytes.size(), samples.size() * 4);
    // -0.75 is 0xBF400000.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x40, 0xBF}));
    sound::output::Blocks none = tap.start();
    tap.stop();
    EXPECT_EQ(recording::write_audio(none, dir / "no/such/a.f32").error(),
              (dir / "no/such/a.f32").string() + ": No such file or directory");
}

TEST(Recording, ASoundProblemKeepsTheVideoAndNamesTheProblem) {
    // The mux fails; the first run stores its frames.
    const FakeEncoder fake(R"(for a in "$@"; do last="$a"; done
case " $* " in *" f32le "*) echo "no audio today" >&2; exit 1;; esac
exec /bin/cat > "$last"
)");
    struct Case {
        bool audio_part_blocked;
        std::string problem;
    };
    testkit::TempDir dir;
    const fs::path blocked = dir / "b.mp4";
    fs::create_directories(recording::audio_part(blocked));  // the sound file cannot be made
    for (const Case& c :
         {Case{false, "ffmpeg exit status: 1: no audio today"},
          Case{true, recording::audio_part(blocked).string() + ": File exists"}}) {
        const testkit::LogCapture log;
        const fs::path out = c.audio_part_blocked ? blocked : dir / "a.mp4";
        sound::output::Tap tap;
        auto rec = Recorder::start(out, PW, PH, sound::output::Capture{tap.start(), 8000, 1}, 0.0f);
        ASSERT_TRUE(rec) << rec.error();
        tap.feed(std::vector<float>(sound::output::BLOCK_SAMPLES * 3, 0.5f));
        ASSERT_TRUE(rec->grab(PW, PH, [](auto& px) { px = picture(3); }, 0.0f));
        tap.stop();
        ASSERT_TRUE(recording::report(rec->stop(80.0f)));
        EXPECT_TRUE(log.contains("video saved without sound: " + c.problem)) << c.problem;
        EXPECT_EQ(frames_in(out), (std::vector<int>{3, 3}));  // the video part, renamed
        EXPECT_FALSE(fs::exists(recording::video_part(out)));
        if (!c.audio_part_blocked) {
            EXPECT_FALSE(fs::exists(recording::audio_part(out)));
        }
    }
}
