/*
 * A loopback TCP server that gives each client the same prepared reply. Its own thread takes one
 * connection at a time, records the request, then answers and closes, or in silent mode keeps the
 * socket open. The request list is shared with the test under the mutex.
 */
#include "testkit/fake_pserver.hpp"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

FakePserver::FakePserver(std::string reply, bool silent)
    : reply_(std::move(reply)), silent_(silent) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, which getsockname then reports.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("fake pserver: cannot listen");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakePserver::~FakePserver() {
    // The thread must end before the sockets close, since it still uses them.
    stop_ = true;
    thread_.join();
    for (int fd : held_)
        ::close(fd);
    ::close(listen_fd_);
}

std::vector<std::string> FakePserver::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Puts a two-byte length, high byte first, before the text: 300 bytes give 1, 44.
std::string FakePserver::framed(std::string_view text) {
    std::string out;
    out += static_cast<char>((text.size() >> 8) & 0xFF);
    out += static_cast<char>(text.size() & 0xFF);
    out += text;
    return out;
}

void FakePserver::serve() {
    while (!stop_) {
        // The 20 ms limit lets the loop notice `stop_` when nobody connects.
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The request has no end mark: take what arrives in the first read.
        std::string request;
        pollfd c{fd, POLLIN, 0};
        if (::poll(&c, 1, 2000) > 0) {
            char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0)
                request.assign(buf, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            // A client that sends nothing within two seconds is recorded as an empty request.
            requests_.push_back(request);
        }
        if (silent_) {
            // Closing here would show the client an end of stream instead of a missing answer.
            held_.push_back(fd);
            continue;
        }
        std::size_t done = 0;
        while (done < reply_.size()) {
            const ssize_t n = ::send(fd, reply_.data() + done, reply_.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
}

}  // namespace testkit
