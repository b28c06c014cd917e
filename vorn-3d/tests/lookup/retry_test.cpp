// The spawned lookup waits between attempts on the config's clock: a test clock that stands
// still holds the retry back for as long as it stands still.
#include "servers/server_ip.hpp"

#include <gtest/gtest.h>
#include <testkit/temp_dir.hpp>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace server_ip = vorn_3d::server_ip;
using namespace std::chrono_literals;
using SysTime = std::chrono::system_clock::time_point;

namespace {

// A wall clock that moves only when the test moves it; sleepers wait for it.
class StillClock {
public:
    SysTime now() {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep_until(SysTime at) {
        std::unique_lock lock(mutex_);
        sleeps_.push_back(at);
        moved_.notify_all();
        moved_.wait(lock, [&] { return now_ >= at; });
    }
    void advance(std::chrono::milliseconds by) {
        std::lock_guard lock(mutex_);
        now_ += by;
        moved_.notify_all();
    }
    // Waits (with a real-time limit) until `n` sleeps have begun; their due times.
    std::vector<SysTime> sleeps(std::size_t n) {
        std::unique_lock lock(mutex_);
        moved_.wait_for(lock, 5s, [&] { return sleeps_.size() >= n; });
        return sleeps_;
    }

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    SysTime now_ = SysTime(std::chrono::seconds(1'700'000'000));
    std::vector<SysTime> sleeps_;
};

TEST(LookupRetry, WaitsOnTheConfigClock) {
    testkit::TempDir tmp;
    auto clock = std::make_shared<StillClock>();
    server_ip::Config config;
    config.url = "https://127.0.0.1:1/media/server-ip.txt";  // nothing listens there
    config.mask = server_ip::builtin_mask();
    config.cache_path = tmp / "kelvor-metainfo.txt";
    config.timeout = 5s;
    config.retry = 10s;
    config.now = [clock] { return clock->now(); };
    config.sleep_until = [clock](SysTime at) { clock->sleep_until(at); };
    const SysTime start = clock->now();

    auto rx = server_ip::spawn_lookup(config);
    EXPECT_EQ(rx.recv_for(5s), std::make_optional(std::optional<std::string>()));
    const auto first = clock->sleeps(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], start + 10s);

    // Short of the retry time the sleeper stays asleep: nothing more is sent.
    clock->advance(9999ms);
    EXPECT_EQ(rx.try_recv(), std::nullopt);
    clock->advance(1ms);
    EXPECT_EQ(rx.recv_for(5s), std::make_optional(std::optional<std::string>()));
    const auto second = clock->sleeps(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], start + 20s);
}

}  // namespace
