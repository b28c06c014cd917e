/*
 * Opens the default audio device through SDL_mixer and copies the mixed sound into a stream of
 * blocks that another thread can read. The mixer's post-mix hook passes samples to Tap::feed,
 * which gathers them in a buffer and moves each full one into a Channel; Blocks takes them out in
 * order, and a dropped Block sends its buffer back to the Channel's pool. Both ends share the
 * Channel through a shared_ptr and its lock. The tap's own lock guards which Channel is current
 * and is taken before the Channel's lock wherever both are held; keep that order, or the threads
 * can deadlock.
 */
#include "sound/output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace vorn_3d::sound::output {

namespace {

// Buffers kept ready per capture: about two thirds of a second of stereo sound at 48 kHz.
constexpr std::size_t POOL_SIZE = 64;
// A block grows past 1024 samples only while the locks are busy; this much room covers that.
constexpr std::size_t BUFFER_ROOM = 2 * BLOCK_SAMPLES;

std::vector<float> fresh_buffer() {
    std::vector<float> buffer;
    buffer.reserve(BUFFER_ROOM);
    return buffer;
}

float clamp_sample(float x) {
    // Only NaN differs from itself. It needs its own test because std::clamp compares with < and
    // would return NaN unchanged.
    if (x != x)
        return 0.0f;
    return std::clamp(x, -1.0f, 1.0f);
}

}  // namespace

// The capture stream between the tap and its receiver: blocks waiting in a ring, and the pool
// of empty buffers that blocks return to.
class Channel {
public:
    Channel() : ring_(POOL_SIZE) {
        // Room for the full pool is reserved here so that give_buffer never reallocates the list.
        // Only 16 buffers (64 / 4) are made up front; take_buffer allocates further ones when the
        // pool runs dry.
        pool_.reserve(POOL_SIZE);
        for (std::size_t i = 0; i < POOL_SIZE / 4; ++i)
            pool_.push_back(fresh_buffer());
    }

    std::mutex lock;
    std::condition_variable ready;
    // Each end clears its own flag under `lock` and nothing sets it again, so a Channel serves a
    // single capture.
    bool sender = true;
    bool receiver = true;

    // Under `lock`.
    void push(std::vector<float>&& block) {
        if (count_ == ring_.size()) {
            // The receiver is far behind: make room rather than lose sound.
            std::vector<std::vector<float>> grown(ring_.size() * 2);
            // Unrolls the ring from its oldest block so that order survives a head of 0: with
            // head_ 60 and 64 slots, slot 60 moves to 0 and slot 0 moves to 4.
            for (std::size_t i = 0; i < count_; ++i)
                grown[i] = std::move(ring_[(head_ + i) % ring_.size()]);
            ring_ = std::move(grown);
            head_ = 0;
        }
        ring_[(head_ + count_) % ring_.size()] = std::move(block);
        ++count_;
    }
    std::optional<std::vector<float>> pop() {
        if (count_ == 0)
            return std::nullopt;
        std::vector<float> out = std::move(ring_[head_]);
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return out;
    }
    bool empty() const { return count_ == 0; }
    void drop_waiting() {
        while (pop()) {
        }
    }
    std::vector<float> take_buffer() {
        if (pool_.empty())
            return fresh_buffer();
        std::vector<float> out = std::move(pool_.back());
        pool_.pop_back();
        return out;
    }
    // Clearing keeps the capacity, which is what makes the buffer worth pooling. Once 64 are
    // waiting the buffer is left with the caller, which frees it.
    void give_buffer(std::vector<float>&& buffer) {
        if (pool_.size() < POOL_SIZE) {
            buffer.clear();
            pool_.push_back(std::move(buffer));
        }
    }

private:
    std::vector<std::vector<float>> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::vector<std::vector<float>> pool_;
};

// ---------------------------------------------------------------- Block

Block::Block(std::vector<float> samples, std::shared_ptr<Channel> home)
    : samples_(std::move(samples)), home_(std::move(home)) {}

// The buffer held so far must go back to its own channel before home_ is overwritten; a defaulted
// move would free it and drain the pool.
Block& Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        give_back();
        samples_ = std::move(other.samples_);
        home_ = std::move(other.home_);
    }
    return *this;
}

Block::~Block() { give_back(); }

void Block::give_back() {
    // A moved-from block has no home, so its destructor neither locks nor returns a buffer twice.
    if (!home_)
        return;
    std::lock_guard guard(home_->lock);
    home_->give_buffer(std::move(samples_));
    home_.reset();
}

// ---------------------------------------------------------------- Blocks

Blocks::Blocks(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}

// Closes the old stream first, otherwise its channel would still count a receiver and go on
// queueing blocks that nobody reads.
Blocks& Blocks::operator=(Blocks&& other) noexcept {
    if (this != &other) {
        close();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

Blocks::~Blocks() { close(); }

void Blocks::close() {
    if (!channel_)
        return;
    std::lock_guard guard(channel_->lock);
    // From here on hand_over discards its samples instead of queueing them.
    channel_->receiver = false;
    channel_->drop_waiting();
    channel_.reset();
}

std::optional<Block> Blocks::recv() {
    if (!channel_)
        return std::nullopt;
    std::unique_lock guard(channel_->lock);
    // Waiting blocks are checked along with the sender, so blocks sent before the end are still
    // delivered and none is returned only when the ring is empty.
    channel_->ready.wait(guard, [&] { return !channel_->empty() || !channel_->sender; });
    // The Block is built while the lock is held. Moving it into the result empties the temporary's
    // home_, so its destructor does not try to take the same lock again.
    if (auto samples = channel_->pop())
        return Block(std::move(*samples), channel_);
    return std::nullopt;
}

std::optional<Block> Blocks::try_recv() {
    if (!channel_)
        return std::nullopt;
    std::lock_guard guard(channel_->lock);
    if (auto samples = channel_->pop())
        return Block(std::move(*samples), channel_);
    return std::nullopt;
}

bool Blocks::ended() const {
    if (!channel_)
        return true;
    std::lock_guard guard(channel_->lock);
    return channel_->empty() && !channel_->sender;
}

// ---------------------------------------------------------------- Tap

struct Tap::State {
    std::atomic<bool> on{false};
    std::mutex lock;
    std::shared_ptr<Channel> sender;  // under `lock`
    std::vector<float> buffer;        // the audio thread's alone

    // Audio thread: hands the full buffer over, or keeps it when a lock is busy.
    void hand_over() {
        std::unique_lock guard(lock, std::try_to_lock);
        if (!guard.owns_lock())
            return;
        if (!sender) {
            buffer.clear();
            return;
        }
        std::unique_lock stream(sender->lock, std::try_to_lock);
        if (!stream.owns_lock())
            return;
        // With the receiver gone the samples are dropped but the buffer keeps its capacity for the
        // next fill.
        if (!sender->receiver) {
            buffer.clear();
            return;
        }
        // The full buffer's storage travels to the receiver without a copy and a spare takes its
        // place, to be refilled by the next feed.
        std::vector<float> next = sender->take_buffer();
        sender->push(std::move(buffer));
        buffer = std::move(next);
        sender->ready.notify_one();
    }
};

// Tells the receiver that no more blocks will come; does nothing without a stream. The flag
// changes under the channel's lock so that recv cannot test it, miss the notification and then
// sleep for good. The caller holds the tap's lock, which guards `sender`.
static void end_stream(std::shared_ptr<Channel>& sender) {
    if (!sender)
        return;
    {
        std::lock_guard guard(sender->lock);
        sender->sender = false;
    }
    sender->ready.notify_all();
    sender.reset();
}

Tap::Tap() : state_(std::make_unique<State>()) { state_->buffer = fresh_buffer(); }

Tap::~Tap() { stop(); }

void Tap::feed(std::span<const float> mixed) {
    State& s = *state_;
    if (!s.on.load(std::memory_order_acquire)) {
        if (!s.buffer.empty())
            s.buffer.clear();
        return;
    }
    // With 300 samples held and 2048 arriving, 724 complete the first block, 1024 make the second,
    // and 300 stay for the next call, provided both hand-overs succeed.
    std::size_t i = 0;
    while (i < mixed.size()) {
        // Fill up to a whole block at once; past it (a lock was busy) one sample at a time,
        // trying again after each.
        const std::size_t want =
            s.buffer.size() < BLOCK_SAMPLES ? BLOCK_SAMPLES - s.buffer.size() : 1;
        const std::size_t n = std::min(want, mixed.size() - i);
        for (std::size_t k = 0; k < n; ++k)
            s.buffer.push_back(clamp_sample(mixed[i + k]));
        i += n;
        if (s.buffer.size() >= BLOCK_SAMPLES)
            s.hand_over();
    }
}

Blocks Tap::start() {
    auto channel = std::make_shared<Channel>();
    {
        std::lock_guard guard(state_->lock);
        end_stream(state_->sender);
        state_->sender = channel;
    }
    // Set after the new channel is in place; were the tap on earlier, hand_over could find no
    // sender and throw the first samples away.
    state_->on.store(true, std::memory_order_release);
    return Blocks(std::move(channel));
}

void Tap::stop() {
    // Switched off before the lock is taken, so later feeds stop at once. A feed already under way
    // may still reach hand_over, which copes with a missing sender.
    state_->on.store(false, std::memory_order_release);
    std::lock_guard guard(state_->lock);
    end_stream(state_->sender);
}

bool Tap::on() const { return state_->on.load(std::memory_order_acquire); }

// ---------------------------------------------------------------- Output

namespace {

std::atomic<bool> g_output_open{false};

void post_mix(void* tap, Uint8* stream, int len) {
    if (len <= 0)
        return;
    const auto* samples = reinterpret_cast<const float*>(stream);
    // `len` counts bytes: 8192 bytes are 2048 floats, or 1024 stereo frames. The cast relies on
    // open accepting nothing but AUDIO_F32SYS.
    static_cast<Tap*>(tap)->feed(
        std::span<const float>(samples, static_cast<std::size_t>(len) / sizeof(float)));
}

std::string sdl_error(const char* what) {
    const char* text = SDL_GetError();
    return std::string(what) + ": " + (text && *text ? text : "unknown error");
}

}  // namespace

Output::Output(Opened, std::uint32_t rate, std::uint16_t channels)
    : tap_(std::make_unique<Tap>()), sample_rate_(rate), channels_(channels) {}

std::expected<std::unique_ptr<Output>, std::string> Output::open() {
    // The exchange tests and claims the single slot in one step, so two callers cannot both pass.
    // Every failure below must release it again.
    if (g_output_open.exchange(true))
        return std::unexpected(std::string("an audio output is already open"));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_output_open = false;
        return std::unexpected(sdl_error("the audio system"));
    }
    int rate = 48000;
    int channels = 2;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0) {
        if (spec.freq > 0)
            rate = spec.freq;
        if (spec.channels > 0)
            channels = spec.channels;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudioDevice(rate, AUDIO_F32SYS, channels, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
        0) {
        // The text is copied before the teardown calls, which may replace SDL's error message.
        std::string error = sdl_error("the default output device");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_output_open = false;
        return std::unexpected(std::move(error));
    }
    int got_rate = 0, got_channels = 0;
    Uint16 format = 0;
    // The device may change rate and channel count, so the real values are read back; captures
    // report these and not the requested ones.
    if (Mix_QuerySpec(&got_rate, &format, &got_channels) == 0 || format != AUDIO_F32SYS ||
        got_rate <= 0 || got_channels <= 0 || got_channels > 255) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_output_open = false;
        return std::unexpected(std::string("the default output device: no f32 output"));
    }
    Mix_AllocateChannels(64);
    auto out = std::make_unique<Output>(Opened{}, static_cast<std::uint32_t>(got_rate),
                                        static_cast<std::uint16_t>(got_channels));
    // The hook keeps a bare pointer to the tap, which stays valid because the tap lives on the
    // heap and is owned by `out`.
    Mix_SetPostMix(post_mix, out->tap_.get());
    return out;
}

Output::~Output() {
    // Unhooked first, while the tap still exists; the slot is released last, so a new open cannot
    // start before this device is closed.
    Mix_SetPostMix(nullptr, nullptr);
    tap_->stop();
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_output_open = false;
}

Capture Output::start_capture() { return Capture{tap_->start(), sample_rate_, channels_}; }

void Output::stop_capture() { tap_->stop(); }

}  // namespace vorn_3d::sound::output
