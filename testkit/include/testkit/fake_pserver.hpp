#pragma once
// A loopback stand-in for the private-server lookup service: it accepts connections on
// 127.0.0.1, records each request and answers with fixed bytes (or stays silent).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testkit {

class FakePserver {
public:
    // Answers every connection with `reply` as given (see `framed`) and closes it; with `silent`
    // it reads the request and never answers.
    explicit FakePserver(std::string reply, bool silent = false);
    ~FakePserver();
    FakePserver(const FakePserver&) = delete;
    FakePserver& operator=(const FakePserver&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> requests() const;

    // A reply as the service frames it: a big-endian u16 length, then the text.
    static std::string framed(std::string_view text);

private:
    void serve();
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::string reply_;
    bool silent_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace testkit
