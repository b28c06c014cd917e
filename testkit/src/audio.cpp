/*
 * Makes sound files for tests and runs outside programs. tone_wav computes sine samples and hands
 * them to pcm_wav, which lays out a complete 16-bit WAV file in memory. write_tone_mp3 leaves the
 * encoding to ffmpeg through run_program, which waits for the child and returns its exit status
 * and both output streams.
 */
#include "testkit/audio.hpp"

#include "testkit/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <numbers>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testkit {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> pcm_wav(std::span<const std::int16_t> samples, std::uint32_t rate,
                                  std::uint16_t channels) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 give 36,
    // plus the samples.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, channels);
    put_u32(out, rate);
    // Bytes per second: 44100 Hz in stereo gives 44100 × 2 × 2 = 176400.
    put_u32(out, rate * channels * 2);
    put_u16(out, static_cast<std::uint16_t>(channels * 2));
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (const std::int16_t v : samples)
        put_u16(out, static_cast<std::uint16_t>(v));
    return out;
}

std::vector<std::uint8_t> tone_wav(std::uint32_t ms, std::uint32_t rate, std::uint16_t channels) {
    // The product needs 64 bits: 44100 Hz × 100000 ms is 4.41 billion, past the 32-bit range. The
    // division drops a part frame, so 1 ms at 44100 Hz is 44 frames.
    const std::uint32_t frames = static_cast<std::uint32_t>(std::uint64_t{rate} * ms / 1000);
    std::vector<std::int16_t> samples;
    samples.reserve(std::size_t{frames} * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto v = static_cast<std::int16_t>(8000.0 * std::sin(2 * std::numbers::pi * 440.0 * t));
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(v);
    }
    return pcm_wav(samples, rate, channels);
}

// If the program can't be started, the result is returned as ProgramRun initialises it, with no
// output read.
ProgramRun run_program(const std::vector<std::string>& argv) {
    ProgramRun run;
    TempDir streams;
    const std::string out = (streams / "out").string();
    const std::string err = (streams / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output goes to files rather than pipes, so a child that writes a lot can't block on a full
    // pipe while the parent sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer. Its other entries point into the strings of
    // `argv`, which outlive the spawn.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = streams.read("out");
    run.err = streams.read("err");
    return run;
}

void write_tone_mp3(const std::filesystem::path& path, double seconds) {
    std::filesystem::create_directories(path.parent_path());
    const ProgramRun run = run_program({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f",
                                        "lavfi", "-i",
                                        fmt::format("sine=frequency=440:duration={}", seconds),
                                        "-y", path.string()});
    // ASSERT_EQ leaves only this function, which must return void for it; the calling test runs
    // on, marked as failed.
    ASSERT_EQ(run.status, 0) << run.err;
}

}  // namespace testkit
