/*
 * A scripted game server on loopback for client tests. FakeServer listens and turns each accepted
 * socket into a FakeConn, through which the test receives decoded frames and sends framed or raw
 * bytes. Nothing runs in the background: bytes are read only while the test is inside recv or
 * wait_closed.
 */
#include <testkit/fake_server.hpp>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testkit {

namespace {

// Also true when the client has hung up, since poll reports that as an event; the recv that
// follows then sees the end.
bool wait_readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the test process. A send may take only part of the bytes, hence the loop.
        auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the client has gone; the test sees it on its next receive
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

}  // namespace

FakeConn::FakeConn(int fd, ServerCodec codec) : fd_(fd), codec_(std::move(codec)) {}

FakeConn::~FakeConn() { close(); }

// Tries to decode what is already buffered before reading more, because one read can bring half a
// frame or several at once. Bytes after the returned frame stay in `pending_` for the next call.
std::expected<frame::Frame, std::string> FakeConn::recv(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::span<const std::uint8_t> in(pending_);
        auto r = codec_.next(in);
        // The codec moves the front of `in` past what it used: with 10 bytes pending and 4 left in
        // `in`, the first 6 are erased.
        pending_.erase(pending_.begin(), pending_.end() - static_cast<long>(in.size()));
        if (r) {
            if (*r) return std::move(**r);
            return std::unexpected("frame error: " + frame::describe(r->error()));
        }
        // Checked after the codec, so frames that arrived before the client closed are still
        // delivered.
        if (eof_ || fd_ < 0) return std::unexpected(std::string("client closed the connection"));
        // The time left is worked out anew on each round, so a client sending in small pieces
        // can't stretch the timeout.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !wait_readable(fd_, left)) {
            return std::unexpected(std::string("no frame from the client in time"));
        }
        std::uint8_t buf[4096];
        auto n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            eof_ = true;
            continue;
        }
        pending_.insert(pending_.end(), buf, buf + n);
    }
}

void FakeConn::send_raw(std::span<const std::uint8_t> bytes) {
    // After close this does nothing and reports no error.
    if (fd_ >= 0) write_all(fd_, bytes);
}

// C1 and C2 frames are built by static functions, without this connection's codec object. A
// payload that can't be framed throws, as it is a mistake in the test.
void FakeConn::send_c1(std::span<const std::uint8_t> payload) {
    auto f = ServerCodec::frame_c1(payload);
    if (!f) throw std::invalid_argument("fake server: " + frame::describe(f.error()));
    send_raw(*f);
}

void FakeConn::send_c2(std::span<const std::uint8_t> payload) {
    auto f = ServerCodec::frame_c2(payload);
    if (!f) throw std::invalid_argument("fake server: " + frame::describe(f.error()));
    send_raw(*f);
}

void FakeConn::send_c3(std::span<const std::uint8_t> body) {
    // C3 and C4 go through the connection's own codec object, unlike the two plain kinds.
    auto f = codec_.encode_c3(body);
    if (!f) throw std::invalid_argument("fake server: " + frame::describe(f.error()));
    send_raw(*f);
}

void FakeConn::send_c4(std::span<const std::uint8_t> body) {
    auto f = codec_.encode_c4(body);
    if (!f) throw std::invalid_argument("fake server: " + frame::describe(f.error()));
    send_raw(*f);
}

// Reads and discards whatever the client still sends until the stream ends, so those bytes never
// reach a later recv. A connection closed on this side counts as closed at once.
bool FakeConn::wait_closed(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!eof_ && fd_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !wait_readable(fd_, left)) return false;
        std::uint8_t buf[4096];
        auto n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) eof_ = true;
    }
    return true;
}

void FakeConn::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks the socket as gone, so that the destructor doesn't close a number the system may
        // have reused.
        fd_ = -1;
    }
}

FakeServer::FakeServer(ServerCodec codec) : codec_(std::move(codec)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error(fmt::format("fake server: socket: {}", std::strerror(errno)));
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks for any free port, so tests can run side by side; `port_` gets the real one
    // below.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 8) != 0) {
        throw std::runtime_error(fmt::format("fake server: bind: {}", std::strerror(errno)));
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

FakeServer::~FakeServer() { stop_listening(); }

std::string FakeServer::address() const { return fmt::format("127.0.0.1:{}", port_); }

// Null means no client came in time, the accept failed or listening has stopped.
std::unique_ptr<FakeConn> FakeServer::accept(std::chrono::milliseconds timeout) {
    if (listen_fd_ < 0 || !wait_readable(listen_fd_, timeout)) return nullptr;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    // Without TCP_NODELAY the system could hold back small frames to join them with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The connection gets a copy of the server's codec, so each client starts from the same codec
    // state.
    return std::make_unique<FakeConn>(fd, codec_);
}

// Accepted connections have sockets of their own and stay open; only new ones are refused.
void FakeServer::stop_listening() {
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
    }
}

}  // namespace testkit
