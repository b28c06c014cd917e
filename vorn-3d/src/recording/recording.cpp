/*
 * Records the game to a video file by feeding raw pictures to an ffmpeg child process. A grab
 * works out which video frame is due, reads the picture into a recycled buffer and queues it with
 * a repeat count; the encoder thread writes it to ffmpeg's input and hands the replaced buffer
 * back. Sound goes to its own file on another thread. Dropping the queue's sender ends the encoder
 * loop: the thread then waits for ffmpeg, joins the sound thread, muxes and checks the result. The
 * outcome is read only after that thread is joined.
 */
#include "recording/recording.hpp"

#include "recording/child.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vorn_3d::recording {

namespace {

spdlog::logger& log() { return vorn_client::log::logger("vorn_3d::recording"); }

std::string os_error(int error) { return std::system_category().message(error); }

// Looks at the link itself, not its target, so a dangling link counts as taken; `claim` would fail
// on one too.
bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Creates `path` as a new empty file; an existing one is left alone and is the error.
std::expected<void, std::string> claim(const fs::path& path) {
    // O_EXCL makes the check and the creation one step, so two recordings cannot both get the
    // name. O_CLOEXEC keeps the descriptor out of the ffmpeg child.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(fmt::format("{}: {}", path.string(), os_error(errno)));
    ::close(fd);
    return {};
}

// Removes a claimed file that nothing was written into.
void remove_if_empty(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(path, ec)) && fs::file_size(path, ec) == 0 && !ec)
        remove_quietly(path);
}

// Linux takes at most 15 characters here; "recording sound" uses all of them, and a longer name
// would be refused.
void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A dead encoder must show as a failed write, not end the program.
void ignore_broken_pipes() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

// What a recording thread ended with; empty when it died by an exception.
struct Outcome {
    std::optional<std::expected<void, std::string>> result;
    // Set last by the encoder thread, even after an exception, so whoever sees true has only the
    // thread's exit left to wait for.
    std::atomic<bool> done{false};
};

namespace {

struct SoundResult {
    // The number is the samples written; empty means the thread died by an exception. Read only
    // after the join, so it needs no lock.
    std::optional<std::expected<std::uint64_t, std::string>> result;
};

// The sound side of a recording, as the encoder thread finishes it.
struct SoundPart {
    SoundPart() = default;
    SoundPart(SoundPart&&) noexcept = default;
    SoundPart& operator=(SoundPart&&) = delete;
    // Only when the encoder thread could not start is the sound thread left running; it ends
    // by itself with the capture stream.
    ~SoundPart() {
        // Destroying a joinable std::thread would end the program. A moved-from part is not
        // joinable, so only the last owner gets here with a thread.
        if (thread.joinable())
            thread.detach();
    }

    fs::path path;
    std::thread thread;  // not joinable: it never started
    // Shared with the thread, so a detached one still has a place to write its result.
    std::shared_ptr<SoundResult> result;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
};

// The encoder thread's work after the first run: the sound joined, or the video left alone.
std::expected<void, std::string> finish_sound(const fs::path& program, const fs::path& video,
                                              const fs::path& final_path, SoundPart& sound,
                                              std::expected<void, std::string> video_result) {
    // Why the video gets no sound; empty means the mux can go ahead.
    std::optional<std::string> problem;
    if (!sound.thread.joinable()) {
        problem = "no sound thread";
    } else {
        // Joined before anything else, even when the video failed: the sound file must have no
        // writer left when it is muxed or removed.
        sound.thread.join();
        if (!sound.result->result)
            problem = "the sound thread panicked";
        else if (!*sound.result->result)
            problem = sound.result->result->error();
        else if (**sound.result->result == 0)
            problem = "no sound was played";
    }
    // A failed video outranks any sound problem. The video part stays on disk; only the sound file
    // and the still empty final name go.
    if (!video_result) {
        remove_quietly(sound.path);
        remove_if_empty(final_path);
        return video_result;
    }
    if (!problem) {
        // Standard input is /dev/null and the error output is collected, so ffmpeg's own words can
        // go into the warning.
        auto mux = run(Spawn{program,
                             mux_args(video, sound.path, sound.sample_rate, sound.channels,
                                      final_path),
                             false, true});
        if (!mux)
            problem = fmt::format("{}: {}", program.string(), mux.error());
        else if (!succeeded(mux->status))
            problem = fmt::format("ffmpeg {}: {}", describe_status(mux->status), trim(mux->error));
    }
    if (problem) {
        log().warn("video saved without sound: {}", *problem);
        std::error_code ec;
        // The rename replaces whatever holds the final name: the empty file claimed at the start
        // or what a failed mux left. If it fails, the video part stays under its own name.
        fs::rename(video, final_path, ec);
        remove_quietly(sound.path);
        if (ec)
            return std::unexpected(fmt::format("{}: {}", final_path.string(), ec.message()));
        return {};
    }
    // The parts go only now, after the mux exited with success; until then they are the only copy.
    remove_quietly(video);
    remove_quietly(sound.path);
    return {};
}

// What the encoder thread owns, moved in whole. It is filled by position in `Recorder::start`, so
// the order of the fields matters. Without sound, `video` and `final_path` are the same path.
struct EncoderJob {
    Recorder::Queue::Receiver frames;
    Child child;
    fs::path program;
    fs::path video;
    fs::path final_path;
    std::optional<SoundPart> sound;
    std::shared_ptr<std::atomic<std::uint32_t>> in_flight;
    Recorder::Returns::Sender returns;
};

std::expected<void, std::string> encode(EncoderJob& job) {
    if (job.child.input() < 0)
        return std::unexpected(std::string("no pipe to ffmpeg"));
    std::string errors;
    std::thread error_reader;
    // Drained on its own thread: with a full error pipe ffmpeg would stop reading its input, and
    // both sides would wait for each other. `errors` may be read only after this thread is joined.
    if (job.child.error() >= 0)
        error_reader = std::thread([&] { errors = read_all(job.child.error()); });

    std::expected<void, std::string> result;
    std::vector<std::uint8_t> last;
    bool have_picture = false;
    while (auto msg = job.frames.receive()) {
        if (msg->picture) {
            // Counted down when the picture is taken, not when it is written, so the recorder can
            // queue another during the write. Messages without a picture were never counted.
            job.in_flight->fetch_sub(1);
            // The message now holds the previous buffer. The first time that is the empty `last`,
            // which the recorder never made, so `have_picture` keeps it from being handed back.
            std::swap(last, *msg->picture);
            // The picture replaced goes back to the recorder for a later grab to read into; a
            // recorder gone drops it.
            if (have_picture)
                (void)job.returns.try_send(std::move(*msg->picture));
            have_picture = true;
        }
        // A recording stopped before its first picture sends only a repeat, and there is nothing
        // to repeat.
        if (!have_picture)
            continue;
        // Raw input carries no timestamps, so time passes only by writing frames: a repeat of 3
        // writes the same picture three times, 120 ms of video.
        for (std::uint64_t i = 0; i < msg->repeat && result; ++i) {
            if (auto w = write_all(job.child.input(), last.data(), last.size()); !w)
                result = std::unexpected(fmt::format("writing to ffmpeg: {}", w.error()));
        }
        if (!result)
            break;
    }
    // Whatever is still queued is dropped, and a grab now learns that the encoder stopped.
    { Recorder::Queue::Receiver gone = std::move(job.frames); }

    // The order matters. Closing the input tells ffmpeg the stream is over, without which the wait
    // would never end; the error pipe is closed only after its reader has finished with it.
    job.child.close_input();
    auto status = job.child.wait();
    if (error_reader.joinable())
        error_reader.join();
    job.child.close_error();
    // ffmpeg's own failure text replaces a write error, which is usually just the broken pipe that
    // followed it. If ffmpeg exits with success, the write error stands.
    if (!status)
        result = std::unexpected(fmt::format("ffmpeg: {}", status.error()));
    else if (!succeeded(*status))
        result = std::unexpected(fmt::format("ffmpeg {}: {}", describe_status(*status), trim(errors)));

    // Called after a failed video as well, because it also joins the sound thread and removes the
    // sound file.
    if (job.sound)
        result = finish_sound(job.program, job.video, job.final_path, *job.sound, std::move(result));
    if (result)
        if (auto whole = complete_video(job.final_path); !whole)
            result = std::unexpected(whole.error());
    if (!result)
        remove_if_empty(job.final_path);  // the name taken at the start, never written
    return result;
}

}  // namespace

// ---------------------------------------------------------------- names and arguments

std::expected<void, std::string> complete_video(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!file || ec)
        return std::unexpected(fmt::format("{}: {}", path.string(),
                                           ec ? ec.message() : os_error(errno)));
    if (size == 0)
        return std::unexpected(fmt::format("{}: the file is empty", path.string()));
    // Walk the top-level boxes: a finished MP4 holds its index ("moov") among them.
    std::uint64_t at = 0;
    bool mp4 = false;
    // Each round needs a full 8-byte header: a size of 4 bytes, then a type of 4.
    while (at + 8 <= size) {
        unsigned char head[16];
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(head), 8))
            break;
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (at == 0 && type != "ftyp")
            return {};  // not an MP4: nothing more to check
        mp4 = true;
        if (type == "moov")
            return {};
        // The size is big-endian and includes the header: bytes 00 00 00 20 give 32, so the next
        // box starts 32 bytes on.
        std::uint64_t box = std::uint64_t{head[0]} << 24 | std::uint64_t{head[1]} << 16 |
                            std::uint64_t{head[2]} << 8 | head[3];
        // A size of 1 means the real one follows as 64 bits. The header is then 16 bytes long, so
        // a smaller value cannot be right.
        if (box == 1) {
            if (!file.read(reinterpret_cast<char*>(head + 8), 8))
                break;
            box = 0;
            for (int i = 8; i < 16; ++i)
                box = box << 8 | head[i];
            if (box < 16)
                break;
        } else if (box < 8) {
            break;  // 0: the box runs to the end, so no index follows
        }
        // Compared by subtraction because `at + box` could overflow with a 64-bit size. A box
        // reaching past the end means the file was cut short.
        if (box > size - at)
            break;
        at += box;
    }
    if (!mp4)
        return {};
    return std::unexpected(fmt::format("{}: the video is not complete (no index)", path.string()));
}

fs::path next_path(const fs::path& folder) { return next_path(folder, screenshot::local_now()); }

fs::path next_path(const fs::path& folder, const screenshot::LocalTime& t) {
    const std::string base = fmt::format("vid-kelvor-{:04}-{:02}-{:02}-{:02}-{:02}-{:02}", t.year,
                                         t.month, t.day, t.hour, t.minute, t.second);
    // A name is free only with its part files: a recording still muxing has no final file yet.
    const auto taken = [](const fs::path& p) {
        return path_exists(p) || path_exists(video_part(p)) || path_exists(audio_part(p));
    };
    fs::path path = folder / (base + ".mp4");
    // With the plain name and "-1" taken this gives "-2". The name is only picked here;
    // `Recorder::start` claims it and fails if another took it in between.
    for (std::uint64_t n = 1; taken(path); ++n)
        path = folder / fmt::format("{}-{}.mp4", base, n);
    return path;
}

fs::path video_part(const fs::path& final_path) {
    // The name must still end in ".mp4": `encode_args` names no output format, so ffmpeg picks the
    // container by the extension.
    return fs::path(final_path).replace_extension("part.video.mp4");
}

fs::path audio_part(const fs::path& final_path) {
    return fs::path(final_path).replace_extension("part.audio.f32");
}

std::expected<fs::path, std::string> find_ffmpeg(std::string_view path_var,
                                                 std::span<const std::string_view> fallbacks) {
    std::vector<fs::path> folders;
    std::size_t start = 0;
    // `<=` lets the loop end by itself after the last entry. "/a::/b" has size 6: it gives "/a"
    // from 0, an empty entry at 3, "/b" from 4, then `start` is 7 and the loop stops.
    while (start <= path_var.size()) {
        const std::size_t end = std::min(path_var.find(':', start), path_var.size());
        // An empty entry would mean the working folder; it is not searched.
        if (end > start)
            folders.emplace_back(path_var.substr(start, end - start));
        start = end + 1;
    }
    for (std::string_view f : fallbacks)
        folders.emplace_back(f);
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / "ffmpeg";
        std::error_code ec;
        // Follows links, so a link to the program counts as well.
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    std::string message = "ffmpeg not found on PATH";
    for (std::size_t i = 0; i < fallbacks.size(); ++i)
        message += fmt::format("{}{}", i == 0 ? " or in " : " or ", fallbacks[i]);
    return std::unexpected(std::move(message));
}

std::string video_codec(const fs::path& program) {
    // Asked once per program: a recording's start should not wait for a second child.
    static std::mutex lock;
    static std::map<fs::path, std::string> known;
    // Held during the probe too, so a second caller waits for the answer instead of starting its
    // own child.
    std::lock_guard guard(lock);
    if (auto it = known.find(program); it != known.end())
        return it->second;
    Spawn probe{program, {"-hide_banner", "-encoders"}, false, true};
    // ffmpeg prints the list on standard output, while `run` collects only the error pipe.
    probe.output_to_error = true;
    auto listed = run(std::move(probe));
    // Not remembered, so the next recording asks again.
    if (!listed)
        return "mpeg4";
    // The spaces make it match the whole name and not a longer one such as libx264rgb.
    const bool x264 = listed->error.find(" libx264 ") != std::string::npos;
    return known.emplace(program, x264 ? "libx264" : "mpeg4").first->second;
}

std::vector<std::string> encode_args(std::uint32_t width, std::uint32_t height,
                                     std::string_view codec, const fs::path& output) {
    // The options before "-i" describe the headerless input, so each picture must have exactly
    // this size. yuv420p needs even sides, hence the crop: 1281x721 becomes 1280x720. "-y" is
    // needed because `start` has already created the output file.
    return {"-hide_banner", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
            "-video_size", fmt::format("{}x{}", width, height), "-framerate",
            fmt::format("{}", FPS), "-i", "pipe:0", "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2",
            "-pix_fmt", "yuv420p", "-c:v", std::string(codec), "-b:v", "12M", "-movflags",
            "+faststart", "-y", output.native()};
}

std::vector<std::string> mux_args(const fs::path& video, const fs::path& audio,
                                  std::uint32_t sample_rate, std::uint16_t channels,
                                  const fs::path& final_path) {
    // The raw sound has no header, so its format, rate and channels must come before its "-i"; a
    // wrong rate would change pitch and length. The video stream is copied without encoding it
    // again.
    return {"-hide_banner", "-loglevel", "error", "-i", video.native(), "-f", "f32le", "-ar",
            fmt::format("{}", sample_rate), "-ac", fmt::format("{}", channels), "-i",
            audio.native(), "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a",
            "192k", "-movflags", "+faststart", "-y", final_path.native()};
}

// ---------------------------------------------------------------- the sound part

std::expected<std::uint64_t, std::string> write_audio(sound::output::Blocks& blocks,
                                                      const fs::path& path) {
    // Never over another file: a name still taken is another recording's.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(fmt::format("{}: {}", path.string(), os_error(errno)));
    std::vector<std::uint8_t> buffer;
    // A sample is 4 bytes, so the buffer reaches exactly 8192 after 2048 samples and is flushed
    // before it would have to grow.
    buffer.reserve(8192);
    std::uint64_t samples = 0;
    std::optional<std::string> error;
    const auto flush = [&] {
        if (!error && !buffer.empty())
            if (auto w = write_all(fd, buffer.data(), buffer.size()); !w)
                error = w.error();
        // Cleared after an error too, or the buffer would grow while the remaining blocks are
        // taken. Only the first error is kept.
        buffer.clear();
    };
    // Every block is taken even after a write error, so the tap's buffers keep coming back.
    while (auto block = blocks.recv()) {
        for (float sample : block->samples()) {
            // Shifting the bits gives little-endian bytes on any host, as f32le asks: 1.0 is
            // 0x3F800000 and is written 00 00 80 3F.
            const auto bits = std::bit_cast<std::uint32_t>(sample);
            for (int i = 0; i < 4; ++i)
                buffer.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            if (buffer.size() >= 8192)
                flush();
        }
        samples += block->samples().size();
    }
    flush();
    // The system may report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0 && !error)
        error = os_error(errno);
    if (error)
        return std::unexpected(fmt::format("{}: {}", path.string(), *error));
    return samples;
}

// ---------------------------------------------------------------- Finishing

Finishing::Finishing(fs::path final_path, std::thread encoder, std::shared_ptr<Outcome> outcome)
    : final_path_(std::move(final_path)), encoder_(std::move(encoder)), outcome_(std::move(outcome)) {}

Finishing::~Finishing() {
    if (encoder_.joinable())
        encoder_.join();
}

Finishing& Finishing::operator=(Finishing&& other) noexcept {
    if (this != &other) {
        // Moving into a joinable std::thread would end the program, so the recording held so far
        // is waited for first.
        if (encoder_.joinable())
            encoder_.join();
        final_path_ = std::move(other.final_path_);
        encoder_ = std::move(other.encoder_);
        outcome_ = std::move(other.outcome_);
    }
    return *this;
}

std::expected<void, std::string> Finishing::join() {
    if (encoder_.joinable())
        encoder_.join();
    // The join makes the encoder's write to `result` visible here. The result is returned as a
    // copy, so a later call gives the same answer.
    if (!outcome_ || !outcome_->result)
        return std::unexpected(std::string("the encoder thread panicked"));
    return *outcome_->result;
}

bool Finishing::done() const { return !outcome_ || outcome_->done.load(); }

bool report(Finishing finishing) {
    auto outcome = finishing.join();
    if (outcome) {
        log().info("video saved: {}", finishing.path().string());
        return true;
    }
    log().warn("video not saved: {}: {}", finishing.path().string(), outcome.error());
    return false;
}

// ---------------------------------------------------------------- Recorder

std::expected<Recorder, std::string> Recorder::start(const fs::path& final_path,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::optional<sound::output::Capture> sound,
                                                     float start_ms) {
    const char* path_var = std::getenv("PATH");
    auto program = find_ffmpeg(path_var ? path_var : "");
    if (!program)
        return std::unexpected(program.error());
    ignore_broken_pipes();
    // With sound the final file comes from the mux, so the first run writes to a part file;
    // without it ffmpeg writes the final file directly.
    const fs::path video = sound ? video_part(final_path) : final_path;
    // The final name (and the video part) are taken at once, so no other recording picks them
    // while this one runs; an existing file is never written over.
    if (auto claimed = claim(final_path); !claimed)
        return std::unexpected(claimed.error());
    if (video != final_path)
        if (auto claimed = claim(video); !claimed) {
            remove_if_empty(final_path);
            return std::unexpected(claimed.error());
        }
    // Gives the names back when starting fails. Only empty files are removed, and when both paths
    // are the same the second call finds nothing.
    const auto unclaim = [&] {
        remove_if_empty(video);
        remove_if_empty(final_path);
    };
    auto child = Child::start(
        Spawn{*program, encode_args(width, height, video_codec(*program), video), true, true});
    if (!child) {
        unclaim();
        return std::unexpected(fmt::format("{}: {}", program->string(), child.error()));
    }

    auto [tx, rx] = Queue::make(IN_FLIGHT);
    // Room for every buffer that can exist, so the encoder never finds this queue full when
    // handing one back.
    auto [back_tx, back_rx] = Returns::make(PICTURE_BUFFERS);
    Recorder r;
    r.in_flight_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    r.outcome_ = std::make_shared<Outcome>();

    EncoderJob job{std::move(rx), std::move(*child), *program,     video,
                   final_path,    std::nullopt,      r.in_flight_, std::move(back_tx)};
    std::string sound_text = ", no sound";
    if (sound) {
        SoundPart part;
        part.path = audio_part(final_path);
        part.result = std::make_shared<SoundResult>();
        part.sample_rate = sound->sample_rate;
        part.channels = sound->channels;
        sound_text = fmt::format(", sound {} ch {} Hz", sound->channels, sound->sample_rate);
        try {
            // The thread gets the blocks and its own copies of the path and the result pointer, so
            // it does not depend on `part`, which is moved below.
            part.thread = std::thread([blocks = std::move(sound->blocks), path = part.path,
                                       result = part.result]() mutable {
                name_thread("recording sound");
                // An exception leaving a thread ends the program. Swallowed here, it leaves
                // `result` empty, which `finish_sound` reports.
                try {
                    result->result = write_audio(blocks, path);
                } catch (...) {
                }
            });
        } catch (const std::system_error& e) {
            // The recording goes on: the part is still handed over without a thread, and
            // `finish_sound` then saves the video alone.
            log().warn("no sound in the video: {}", e.what());
        }
        job.sound.emplace(std::move(part));
    }
    try {
        r.encoder_ = std::thread([job = std::move(job), outcome = r.outcome_]() mutable {
            name_thread("recording");
            try {
                outcome->result = encode(job);
            } catch (...) {
            }
            outcome->done = true;
        });
    } catch (const std::system_error& e) {
        // The job was destroyed with the thread's function before this handler runs, so ffmpeg has
        // already been waited for when the files are removed.
        unclaim();
        return std::unexpected(fmt::format("the encoder thread: {}", e.what()));
    }
    r.frames_tx_ = std::move(tx);
    r.returned_ = std::move(back_rx);
    r.final_path_ = final_path;
    r.width_ = width;
    r.height_ = height;
    r.start_ms_ = start_ms;
    log().info("recording {}x{} at {} fps{} to {}", width, height, FPS, sound_text,
               final_path.string());
    return r;
}

// A recording dropped without `stop` ends with the frames sent so far.
Recorder::~Recorder() { finish(); }

void Recorder::finish() {
    // The sender must go first: the encoder loop ends only when it is gone, and the join would
    // otherwise wait forever. After `stop` both steps do nothing.
    frames_tx_.reset();
    if (encoder_.joinable())
        encoder_.join();
}

Recorder& Recorder::operator=(Recorder&& other) noexcept {
    if (this != &other) {
        finish();
        frames_tx_ = std::move(other.frames_tx_);
        // A moved-from optional still holds a value; the reset makes `grab` on the old object
        // report a stopped encoder.
        other.frames_tx_.reset();
        returned_ = std::move(other.returned_);
        encoder_ = std::move(other.encoder_);
        outcome_ = std::move(other.outcome_);
        final_path_ = std::move(other.final_path_);
        in_flight_ = std::move(other.in_flight_);
        width_ = other.width_;
        height_ = other.height_;
        frames_ = other.frames_;
        buffers_made_ = other.buffers_made_;
        start_ms_ = other.start_ms_;
    }
    return *this;
}

std::expected<void, std::string> Recorder::grab(std::uint32_t width, std::uint32_t height,
                                                const ReadPixels& read_pixels, float now_ms) {
    if (!frames_tx_)
        return std::unexpected(std::string("the encoder stopped"));
    // Clamped because a clock behind the start would give a negative number, which must not be
    // cast to unsigned.
    const double elapsed = std::max(static_cast<double>(now_ms) - start_ms_, 0.0);
    // The number of frames the video should have by now, the first being due at once: 0 ms gives
    // 1, 39 ms gives 1, and 100 ms gives floor(2.5) + 1 = 3.
    const auto due = static_cast<std::uint64_t>(std::floor(elapsed / FRAME_MS)) + 1;
    if (due <= frames_)
        return {};
    if (width != width_ || height != height_)
        return std::unexpected(fmt::format("the window went from {}x{} to {}x{}", width_, height_,
                                           width, height));
    // Tested before the costly pixel read. `frames_` stays as it is, so the next picture sent also
    // covers this frame.
    if (in_flight_->load() > IN_FLIGHT - 1)
        return {};
    std::vector<std::uint8_t> picture;
    if (auto back = returned_->try_receive())
        picture = std::move(*back);
    else if (buffers_made_ < PICTURE_BUFFERS)
        ++buffers_made_;
    else
        return {};  // every buffer is still with the encoder
    read_pixels(picture);
    // Counted before sending: the encoder may take the picture and count down before `try_send`
    // returns, and the unsigned counter would wrap below zero.
    in_flight_->fetch_add(1);
    // With 3 frames sent and 6 due the repeat is 3, so this picture stands for frames 4, 5 and 6.
    auto sent = frames_tx_->try_send(FrameMsg{std::move(picture), due - frames_});
    if (sent) {
        frames_ = due;
        return {};
    }
    in_flight_->fetch_sub(1);
    --buffers_made_;  // the picture not sent is gone
    // A full queue is handled like a skipped picture; any other failure means the receiver is gone
    // and ends the recording.
    if (sent.error() == vorn_client::runtime::SendError::Full)
        return {};
    return std::unexpected(std::string("the encoder stopped"));
}

Finishing Recorder::stop(float now_ms) {
    const double elapsed = std::max(static_cast<double>(now_ms) - start_ms_, 0.0);
    // Rounds up where `grab` adds one, so the video ends at the stop time: at 80 ms this gives 2
    // frames, while `grab` would already want the third.
    const auto due = static_cast<std::uint64_t>(std::ceil(elapsed / FRAME_MS));
    if (frames_tx_ && due > frames_) {
        if (frames_tx_->send(FrameMsg{std::nullopt, due - frames_}))
            frames_ = due;
    }
    log().info("recording stopped: {} frames, {:.1f} s", frames_,
               static_cast<double>(frames_) / FPS);
    // Dropped after the padding message, so the encoder drains the queue and then ends its loop.
    // With the thread moved out below, the recorder's destructor has nothing to join.
    frames_tx_.reset();
    return Finishing(final_path_, std::move(encoder_), std::move(outcome_));
}

std::expected<void, std::string> grab_frame(Recorder& recorder, std::uint32_t width,
                                            std::uint32_t height, gfx::Gfx& gfx,
                                            const gfx::Frame& frame, float now_ms) {
    // `grab` calls the lambda before it returns or not at all, so capturing by reference is
    // enough.
    return recorder.grab(
        width, height,
        [&](std::vector<std::uint8_t>& pixels) { gfx.render_to_pixels(frame, pixels); }, now_ms);
}

}  // namespace vorn_3d::recording
