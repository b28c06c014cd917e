#pragma once
// The game server's side of a played session: after the lobby script has placed the character
// it keeps reading the client's frames on its own thread, records every one of them, answers
// the requests a test scripts, and sends what the test hands it between reads.

#include <testkit/fake_server.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace play {

using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;
using vorn_client::proto::frame::FrameKind;

// One frame the server writes; `close` closes the connection after it (or alone, with no
// bytes).
struct Send {
    FrameKind kind = FrameKind::C1;
    Bytes bytes;
    bool close = false;
};

class Peer {
public:
    using Opening = std::function<std::expected<void, std::string>(testkit::FakeConn&)>;
    using Answer = std::function<std::vector<Send>(const testkit::frame::Frame&)>;

    Peer(testkit::FakeServer& server, Opening opening, Answer answer)
        : thread_([this, &server, opening = std::move(opening), answer = std::move(answer)](
                      std::stop_token stop) { run(stop, server, opening, answer); }) {}

    // Queued; written by the server's thread before its next read.
    void send(FrameKind kind, Bytes bytes) {
        const std::lock_guard lock(mutex_);
        outbox_.push_back({kind, std::move(bytes), false});
    }

    // The first frame received of `kind` whose payload starts with `head`.
    std::optional<Bytes> find(FrameKind kind, const Bytes& head) const {
        const std::lock_guard lock(mutex_);
        for (const auto& f : received_)
            if (f.kind == kind && f.payload.size() >= head.size() &&
                std::equal(head.begin(), head.end(), f.payload.begin()))
                return f.payload;
        return std::nullopt;
    }
    bool seen(FrameKind kind, const Bytes& head) const { return find(kind, head).has_value(); }
    // Every payload received of `kind`, in order.
    std::vector<Bytes> all(FrameKind kind) const {
        const std::lock_guard lock(mutex_);
        std::vector<Bytes> out;
        for (const auto& f : received_)
            if (f.kind == kind)
                out.push_back(f.payload);
        return out;
    }

    bool placed() const { return placed_; }
    bool closed() const { return closed_; }
    std::string error() const {
        const std::lock_guard lock(mutex_);
        return error_;
    }

private:
    void fail(std::string text) {
        const std::lock_guard lock(mutex_);
        error_ = std::move(text);
    }

    void run(std::stop_token stop, testkit::FakeServer& server, const Opening& opening,
             const Answer& answer) {
        auto conn = server.accept(10s);
        if (!conn)
            return fail("no connection");
        if (auto opened = opening(*conn); !opened)
            return fail(opened.error());
        placed_ = true;
        while (!stop.stop_requested()) {
            std::vector<Send> out;
            {
                const std::lock_guard lock(mutex_);
                out.swap(outbox_);
            }
            if (write(*conn, out))
                break;
            auto f = conn->recv(20ms);
            if (!f) {
                if (f.error().find("in time") != std::string::npos)
                    continue;
                fail(f.error());
                break;
            }
            {
                const std::lock_guard lock(mutex_);
                received_.push_back(*f);
            }
            if (write(*conn, answer(*f)))
                break;
        }
        closed_ = true;
    }

    // Writes the frames; true when one of them closed the connection.
    static bool write(testkit::FakeConn& conn, const std::vector<Send>& frames) {
        for (const Send& s : frames) {
            if (!s.bytes.empty())
                switch (s.kind) {
                    case FrameKind::C1:
                        conn.send_c1(s.bytes);
                        break;
                    case FrameKind::C2:
                        conn.send_c2(s.bytes);
                        break;
                    case FrameKind::C3:
                        conn.send_c3(s.bytes);
                        break;
                    case FrameKind::C4:
                        conn.send_c4(s.bytes);
                        break;
                }
            if (s.close) {
                conn.close();
                return true;
            }
        }
        return false;
    }

    mutable std::mutex mutex_;
    std::vector<testkit::frame::Frame> received_;
    std::vector<Send> outbox_;
    std::string error_;
    std::atomic<bool> placed_{false};
    std::atomic<bool> closed_{false};
    std::jthread thread_;  // last: it stops and joins before the state above goes
};

}  // namespace play
