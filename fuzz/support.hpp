#pragma once
// Small helpers the fuzz targets share.

#include <vorn_client/client/config.hpp>
#include <vorn_client/log.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Readers log what they refuse; across a million runs that is only noise.
inline void quiet_logs() {
    static const bool once = [] {
        vorn_client::log::set_filter(vorn_client::log::Filter(spdlog::level::off));
        return true;
    }();
    (void)once;
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Ends the run as a finding of `target`: a check of its own failed.
[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::fflush(stderr);
    std::abort();
}

// Reads an input front to back; past its end every byte reads as 0 and every run as empty.
struct Reader {
    std::span<const std::uint8_t> rest;
    bool empty() const { return rest.empty(); }
    std::uint8_t byte() {
        if (rest.empty())
            return 0;
        const std::uint8_t b = rest.front();
        rest = rest.subspan(1);
        return b;
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, rest.size());
        std::vector<std::uint8_t> out(rest.begin(), rest.begin() + static_cast<long>(n));
        rest = rest.subspan(n);
        return out;
    }
};

// A client of the fake server at `server` with quick pacing, no pauses and the test keys.
inline vorn_client::client::config::ClientConfig fake_server_client(
    std::string server, std::filesystem::path data_dir, const vorn_client::vorndec::keys::KeyTables& keys,
    std::shared_ptr<const vorn_client::monsters::MonsterBook> book) {
    vorn_client::client::config::ClientConfig c;
    c.server = std::move(server);
    c.account = "acct";
    c.password = "secret-pw";
    c.data_dir = std::move(data_dir);
    c.pause_ms = {0, 0};
    c.step_ms = 400;
    c.swing_ms = 600;
    c.packet_steps = 4;
    c.kick_wait_s = 30;
    c.ping_every_s = 5;
    c.keys = keys;
    c.monster_book = std::move(book);
    return c;
}

}  // namespace fuzz_support
