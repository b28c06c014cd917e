#pragma once
// Sound fixtures: WAV files written in memory, and running a program (ffmpeg, ffprobe) from an
// argv array to make or check media files.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace testkit {

// A 16-bit PCM WAV file of `samples` (interleaved by channel) at `rate`.
std::vector<std::uint8_t> pcm_wav(std::span<const std::int16_t> samples, std::uint32_t rate,
                                  std::uint16_t channels = 1);
// A 16-bit PCM WAV file of a 440 Hz tone, `ms` milliseconds long.
std::vector<std::uint8_t> tone_wav(std::uint32_t ms, std::uint32_t rate = 22050,
                                   std::uint16_t channels = 1);

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] looked up on PATH) with no input and waits for it.
ProgramRun run_program(const std::vector<std::string>& argv);

// An MP3 file of a tone, `seconds` long, made with ffmpeg; the test fails when it cannot be made.
void write_tone_mp3(const std::filesystem::path& path, double seconds);

}  // namespace testkit
