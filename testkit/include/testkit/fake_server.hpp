#pragma once
// A scripted fake game server on 127.0.0.1 (an ephemeral port). A test accepts the client's
// connection, then writes what the server sends and checks what it receives, frame by frame.
// Every wait has a time-out, so a test that goes wrong fails instead of hanging.

#include <testkit/server_codec.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace testkit {

using namespace std::chrono_literals;

class FakeConn {
public:
    FakeConn(int fd, ServerCodec codec);
    ~FakeConn();
    FakeConn(const FakeConn&) = delete;
    FakeConn& operator=(const FakeConn&) = delete;

    // The next frame from the client, chaining undone and deciphered (see ServerCodec::next);
    // an error text on a time-out, a frame error or the client closing.
    std::expected<frame::Frame, std::string> recv(std::chrono::milliseconds timeout = 5s);

    // Sends raw bytes, or a frame built by the server codec.
    void send_raw(std::span<const std::uint8_t> bytes);
    void send_c1(std::span<const std::uint8_t> payload);
    void send_c2(std::span<const std::uint8_t> payload);
    void send_c3(std::span<const std::uint8_t> body);  // body: serial byte, opcode, data
    void send_c4(std::span<const std::uint8_t> body);

    // Waits for the client to close its side; false on a time-out. Frames that arrive first
    // are skipped.
    bool wait_closed(std::chrono::milliseconds timeout = 5s);
    // Closes the connection from the server's side.
    void close();

    const ServerCodec& codec() const { return codec_; }

private:
    int fd_;
    ServerCodec codec_;
    std::vector<std::uint8_t> pending_;
    bool eof_ = false;
};

class FakeServer {
public:
    explicit FakeServer(ServerCodec codec);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1:<port>", the form the client's configuration takes.
    std::string address() const;

    // The next client connection; nothing on a time-out.
    std::unique_ptr<FakeConn> accept(std::chrono::milliseconds timeout = 5s);
    // Stops listening, so that further connects are refused.
    void stop_listening();

private:
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    ServerCodec codec_;
};

}  // namespace testkit
