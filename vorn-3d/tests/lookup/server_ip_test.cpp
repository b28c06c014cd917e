/*
 * Checks that the server address comes from a cache file while that is fresh and is otherwise
 * fetched over HTTPS, with a stale but readable cache as the fallback when the fetch fails. The
 * Lookup fixture starts with no cache file and a URL that nothing answers; cache() plants a file
 * of a chosen age, and serve() points config at a local TLS server. Tests combine these, run a
 * direct or spawned lookup, and compare the answer, the warnings and the file left behind. The
 * server from serve() has to be held for as long as a lookup needs it.
 */
#include "servers/server_ip.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/mask_writer.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/tls_server.hpp>

#include <fcntl.h>
#include <sys/stat.h>

namespace server_ip = vorn_3d::server_ip;
using namespace std::chrono_literals;

namespace {

const vorn_3d::mask::Mask test_mask{{0xa7, 0x13, 0x5e, 0xc2, 0x90, 0x3b, 0x6d, 0xf4}, 0x4b};
// cache() stamps its file with the same number of seconds, so the two must change together or the
// ages would be off.
const auto mtime = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

std::string masked(std::string_view ip) {
    return testkit::mask_line(test_mask.key, test_mask.multiplier, ip);
}

// A port on 127.0.0.1 that nothing listens on.
std::string closed_url() {
    return "https://127.0.0.1:1/media/server-ip.txt";
}

class Lookup : public ::testing::Test {
protected:
    testkit::TempDir tmp;
    server_ip::Config config;

    void SetUp() override {
        config.url = closed_url();
        config.mask = test_mask;
        config.cache_path = tmp / "kelvor-metainfo.txt";
        config.timeout = 5s;
        // Short, so that a spawned lookup gets through its failed attempts quickly.
        config.retry = 20ms;
    }
    // A cache file holding `line`, last changed at `mtime`, looked at `age` later.
    void cache(std::string_view line, std::chrono::seconds age) {
        // The write comes before the time stamp, because writing sets the modification time to the
        // present.
        tmp.write("kelvor-metainfo.txt", line);
        const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, config.cache_path.c_str(), times, 0), 0);
        // The clock is set relative to the file: age 10 s makes now mtime + 10 s, and a negative
        // age puts the file in the future.
        config.now = [age] { return mtime + age; };
    }
    // A failed start is recorded here and gives nullptr. A gtest ASSERT cannot be used in a
    // function that returns a value, so callers assert on the result themselves.
    std::unique_ptr<testkit::TlsServer> serve(std::string_view body, int status = 200) {
        auto server = testkit::TlsServer::start(tmp / "tls", body, status);
        EXPECT_TRUE(server) << server.error();
        if (!server)
            return nullptr;
        config.url = (*server)->url("/media/server-ip.txt");
        config.ca_file = (*server)->ca_file();
        return std::move(*server);
    }
    std::vector<std::string> warnings(const testkit::LogCapture& cap) const {
        std::vector<std::string> out;
        for (const auto& l : cap.lines_of("vorn_3d::server_ip"))
            if (l.level == spdlog::level::warn)
                out.push_back(l.message);
        return out;
    }
};

}  // namespace

TEST_F(Lookup, FreshCacheAnswersWithoutNetworkOrLog) {
    // The limit is 1'209'600 s, which is 14 days, and one second less is still fresh. The text
    // after the first line is ignored, and port 9999 is added to the address.
    cache(masked("10.0.0.7") + "\nrest", 1'209'599s);
    testkit::LogCapture cap;
    EXPECT_EQ(server_ip::lookup(config, true), "10.0.0.7:9999");
    // The fixture's URL is dead, so an attempted fetch would show up here as a warning.
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Lookup, StaleOrFutureCacheIsFetchedAgainAndStillTheFallback) {
    // Exactly 14 days is already stale, and a file 1 s in the future does not count as fresh
    // either.
    for (auto age : {1'209'600s, -1s}) {
        cache(masked("10.0.0.7"), age);
        testkit::LogCapture cap;
        EXPECT_EQ(server_ip::lookup(config, true), "10.0.0.7:9999");
        const auto w = warnings(cap);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_TRUE(w[0].starts_with("cannot fetch " + closed_url() + ": ")) << w[0];
    }
    // A cache that does not unmask is no fallback.
    cache("not a masked line", 10s);
    // At 10 s the file is young enough, but it yields no address, so the lookup goes on to the
    // dead URL and ends with nothing.
    EXPECT_EQ(server_ip::lookup(config, true), std::nullopt);
}

TEST_F(Lookup, FetchesOverHttpsAndKeepsTheLineMasked) {
    const std::string line = masked("192.168.7.21");
    auto server = serve(line + "\r\nsecond line\n");
    ASSERT_TRUE(server);
    testkit::LogCapture cap;
    EXPECT_EQ(server_ip::lookup(config, true), "192.168.7.21:9999");
    // What is saved is the first line alone, without its line ending.
    EXPECT_EQ(tmp.read("kelvor-metainfo.txt"), line);
    EXPECT_TRUE(cap.contains("server IP from " + config.url));
    EXPECT_TRUE(warnings(cap).empty());
    EXPECT_EQ(server->requests(), 1);
    // A fresh cache spares the next lookup; ignoring the cache fetches again.
    EXPECT_EQ(server_ip::lookup(config, true), "192.168.7.21:9999");
    EXPECT_EQ(server->requests(), 1);
    // The new body shows where an answer comes from: .22 has to be fetched, while the file still
    // holds .21.
    server->set_body(masked("192.168.7.22"));
    EXPECT_EQ(server_ip::lookup(config, false), "192.168.7.22:9999");
    EXPECT_EQ(server->requests(), 2);
}

TEST_F(Lookup, BadDownloadsLeaveTheCacheUntouched) {
    auto server = serve("");
    ASSERT_TRUE(server);
    const std::string good = masked("10.0.0.7");
    // 8 + 60 + 8 = 76 characters, so the warning has to cut it to 48: the first eight letters and
    // 40 z.
    const std::string long_line = "abcdefgh" + std::string(60, 'z') + "abcdefgh";
    // The fourth body unmasks to an address whose last part, 256, is above the 255 that IPv4
    // allows.
    const std::string bodies[] = {
        "0123456789abcdefg",   // odd length
        "0123456789abcdef",    // empty middle
        "01234567zz89abcdef",  // not hexadecimal
        masked("10.0.0.256"), long_line,
    };
    for (const auto& body : bodies) {
        // Planted again at the stale age for each body, so that the lookup has to fetch and still
        // has a fallback.
        cache(good, 1'209'600s);
        server->set_body(body);
        testkit::LogCapture cap;
        EXPECT_EQ(server_ip::lookup(config, true), "10.0.0.7:9999") << body;
        EXPECT_EQ(warnings(cap),
                  std::vector<std::string>{fmt::format("{} gave no IP: {}", config.url,
                                                       std::string_view(body).substr(0, 48))});
        EXPECT_EQ(tmp.read("kelvor-metainfo.txt"), good);
    }
}

TEST_F(Lookup, TlsAndHttpFailuresAreFetchFailures) {
    auto server = serve(masked("10.0.0.9"), 404);
    ASSERT_TRUE(server);
    {
        testkit::LogCapture cap;
        // No cache file was planted, so a failed fetch leaves nothing to fall back on.
        EXPECT_EQ(server_ip::lookup(config, true), std::nullopt);
        ASSERT_EQ(warnings(cap).size(), 1u);
        EXPECT_TRUE(warnings(cap)[0].starts_with("cannot fetch ")) << warnings(cap)[0];
        EXPECT_NE(warnings(cap)[0].find("404"), std::string::npos) << warnings(cap)[0];
    }
    // The test CA is not in the system's trust store: the certificate is refused.
    auto trusted = serve(masked("10.0.0.9"));
    ASSERT_TRUE(trusted);
    // This has to follow serve(), which sets ca_file.
    config.ca_file.reset();
    testkit::LogCapture cap;
    EXPECT_EQ(server_ip::lookup(config, false), std::nullopt);
    ASSERT_EQ(warnings(cap).size(), 1u);
    EXPECT_TRUE(warnings(cap)[0].starts_with("cannot fetch ")) << warnings(cap)[0];
    EXPECT_NE(warnings(cap)[0].find("certificate"), std::string::npos) << warnings(cap)[0];
    EXPECT_FALSE(tmp.exists("kelvor-metainfo.txt"));
}

TEST_F(Lookup, CacheWriteFailureStillAnswers) {
    auto server = serve(masked("10.0.0.9"));
    ASSERT_TRUE(server);
    // The parent folder does not exist, so saving fails after a good fetch. The absent cache file
    // itself logs nothing, which leaves the save warning as the only one.
    config.cache_path = tmp / "missing" / "kelvor-metainfo.txt";
    testkit::LogCapture cap;
    EXPECT_EQ(server_ip::lookup(config, true), "10.0.0.9:9999");
    EXPECT_EQ(warnings(cap),
              std::vector<std::string>{fmt::format("cannot save {}: No such file or directory",
                                                   config.cache_path.string())});
}

TEST_F(Lookup, SpawnedLookupRetriesUntilAnAddressArrives) {
    auto rx = server_ip::spawn_lookup(config);
    // The network is down: one none per attempt.
    for (int i = 0; i < 2; ++i) {
        auto answer = rx.recv_for(5s);
        // The outer optional tells whether anything arrived within 5 s, the inner one how the
        // attempt ended. It must be asserted before it is dereferenced.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, std::nullopt);
    }
    auto server = serve(masked("10.0.0.9"));
    ASSERT_TRUE(server);
    // Started after serve() has changed config.url, so its first attempt succeeds.
    auto found = server_ip::spawn_lookup(config);
    EXPECT_EQ(found.recv_for(5s), std::optional<std::optional<std::string>>("10.0.0.9:9999"));
    // The channel must close once an address has been delivered; closing may lag behind the
    // answer, hence the polling.
    for (int i = 0; i < 100 && !found.disconnected(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(found.disconnected());
}

TEST_F(Lookup, RefetchIgnoresAFreshCache) {
    // At 10 s an ordinary lookup would answer .7 from this file, so .8 below proves a fetch.
    cache(masked("10.0.0.7"), 10s);
    auto server = serve(masked("10.0.0.8"));
    ASSERT_TRUE(server);
    auto rx = server_ip::spawn_refetch(config);
    EXPECT_EQ(rx.recv_for(5s), std::optional<std::optional<std::string>>("10.0.0.8:9999"));
    // The file is read as soon as the answer is in, so it has to be saved before the answer is
    // sent.
    EXPECT_EQ(tmp.read("kelvor-metainfo.txt"), masked("10.0.0.8"));
}
