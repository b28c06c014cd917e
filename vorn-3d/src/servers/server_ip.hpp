#pragma once
// Finding the official server's address when none is given: a masked one-line file fetched
// over HTTPS, with the last good copy kept in the player folder for two weeks. Lookups run on
// plain threads of their own and answer over channels that the frame loop polls.

#include "config/keys.hpp"
#include "config/paths.hpp"
#include "servers/mask.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace vorn_3d::server_ip {

// ------------------------------------------------------------------ channel
// An unbounded channel with one receiver: the sender learns when the receiver is gone, the
// receiver polls without waiting (or waits with a limit, in tests).

namespace detail {
template <class T>
struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    bool receiver_alive = true;
    int senders = 1;
};
}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::Shared<T>> s) : s_(std::move(s)) {}
    Sender(Sender&& o) noexcept = default;
    Sender(const Sender& o) : s_(o.s_) {
        std::lock_guard lock(s_->mutex);
        ++s_->senders;
    }
    Sender& operator=(const Sender&) = delete;
    ~Sender() {
        if (!s_)
            return;
        std::lock_guard lock(s_->mutex);
        --s_->senders;
        s_->ready.notify_all();
    }
    // False when the receiver is gone (the value is dropped).
    bool send(T value) {
        std::lock_guard lock(s_->mutex);
        if (!s_->receiver_alive)
            return false;
        s_->queue.push_back(std::move(value));
        s_->ready.notify_all();
        return true;
    }

private:
    std::shared_ptr<detail::Shared<T>> s_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::Shared<T>> s) : s_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
        close();
        s_ = std::move(o.s_);
        return *this;
    }
    ~Receiver() { close(); }

    std::optional<T> try_recv() {
        std::lock_guard lock(s_->mutex);
        return pop();
    }
    std::optional<T> recv_for(std::chrono::milliseconds limit) {
        std::unique_lock lock(s_->mutex);
        s_->ready.wait_for(lock, limit, [&] { return !s_->queue.empty() || s_->senders == 0; });
        return pop();
    }
    // Every sender is gone and nothing is left to receive.
    bool disconnected() const {
        std::lock_guard lock(s_->mutex);
        return s_->senders == 0 && s_->queue.empty();
    }

private:
    std::optional<T> pop() {
        if (s_->queue.empty())
            return std::nullopt;
        T v = std::move(s_->queue.front());
        s_->queue.pop_front();
        return v;
    }
    void close() {
        if (!s_)
            return;
        std::lock_guard lock(s_->mutex);
        s_->receiver_alive = false;
        s_->queue.clear();
    }
    std::shared_ptr<detail::Shared<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto s = std::make_shared<detail::Shared<T>>();
    return {Sender<T>(s), Receiver<T>(s)};
}

// Starts `body` on a detached plain thread; a thread that cannot be started ends the program.
void spawn_detached(std::function<void()> body);

// ------------------------------------------------------------------ lookup

// The game port of the official server.
inline constexpr std::uint16_t GAME_PORT = 9999;

// The built-in values, which keys.toml may replace (family "server_ip": mask_key,
// mask_multiplier, url).
const mask::Mask& builtin_mask();
std::string_view builtin_url();

// Reads the mask of the address files from keys.toml (family "server_ip").
std::expected<mask::Mask, std::string> mask_from(const keys::Keys& keys);

struct Config {
    std::string url;
    mask::Mask mask;
    std::filesystem::path cache_path;
    std::optional<std::filesystem::path> ca_file;  // none: the system's trust store
    std::chrono::milliseconds timeout{10'000};
    std::chrono::milliseconds retry{10'000};
    // The clock, replaced as a pair: `now` reads it (the cache's age), `sleep_until` waits on
    // it (the retries).
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };
    std::function<void(std::chrono::system_clock::time_point)> sleep_until =
        [](std::chrono::system_clock::time_point at) { std::this_thread::sleep_until(at); };

    // The URL and mask from keys.toml, the cache in the player folder (else the working folder).
    static std::expected<Config, std::string> make(const keys::Keys& keys,
                                                   const paths::Places& places);
};

// The text up to the first line feed, less a carriage return before it, trimmed.
std::string first_line(std::string_view text);

// Four numbers 0 to 255 without leading zeros, separated by points, nothing else.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text);

// The address held by a masked line, as dotted decimal text; none when anything is wrong.
std::optional<std::string> unmask_ip(std::string_view line, const mask::Mask& mask);

// One lookup ("a.b.c.d:9999" or none). Blocking.
std::optional<std::string> lookup(const Config& config, bool use_cache);

// Retries config.retry after each failed attempt, waiting on the config's clock, until an
// address is found or the receiver is gone.
Receiver<std::optional<std::string>> spawn_lookup(Config config);
// One lookup that ignores the cache's age.
Receiver<std::optional<std::string>> spawn_refetch(Config config);

}  // namespace vorn_3d::server_ip
