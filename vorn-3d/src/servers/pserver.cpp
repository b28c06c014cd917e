/*
 * Finds the current address of a game server from its UUID by asking a lookup service over TCP.
 * query takes the service's IP from the masked metainfo file or, failing that, from DNS; exchange
 * then sends the request and reads one length-prefixed reply, and read_reply turns it into an
 * address or an error. The spawn functions run this blocking path on a detached thread and hand
 * the result over through a channel. The UUIDs themselves come from a text file through
 * load_uuids.
 */
#include "servers/pserver.hpp"

#include "base/value_read.hpp"

#include <vorn_client/text/unicode.hpp>

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn_3d::pserver {

namespace {

// The built-in host of the lookup service, used when pserver-metainfo.txt gives no address.
constexpr std::string_view SERVICE_HOST = "pserver.kelvor.example.net";

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::pserver");
}

std::string sys_error(int err) {
    return std::error_code(err, std::system_category()).message();
}

// Sole owner of a descriptor. Copying is disabled because two owners would close the same number
// twice; a negative descriptor is accepted and not closed, so exchange can wrap the result of
// socket() before checking it.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// A plain connect can block far longer than the timeout, so the socket is made non-blocking, the
// wait is done by poll, and the old mode is then put back. On success the socket also has the same
// timeout set for reads and writes.
std::expected<void, std::string> connect_with_timeout(int fd, const sockaddr_in& addr,
                                                      std::chrono::milliseconds timeout) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return std::unexpected(sys_error(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS)
            return std::unexpected(sys_error(errno));
        pollfd p{fd, POLLOUT, 0};
        int rc;
        // A signal restarts the wait with the full timeout, so the total can exceed it.
        do
            rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
        while (rc < 0 && errno == EINTR);
        if (rc < 0)
            return std::unexpected(sys_error(errno));
        if (rc == 0)
            return std::unexpected(std::string("connection timed out"));
        // Poll also reports a socket as ready when the connection has failed, so the outcome has
        // to be read from SO_ERROR.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return std::unexpected(sys_error(errno));
        if (err != 0)
            return std::unexpected(sys_error(err));
    }
    // Blocking mode is needed again: on a non-blocking socket recv would return EAGAIN at once,
    // which read_exact reports as a timeout.
    if (::fcntl(fd, F_SETFL, flags) < 0)
        return std::unexpected(sys_error(errno));
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs. The limit holds for
    // each send or recv call, not for the whole exchange.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return std::unexpected(sys_error(errno));
    return {};
}

std::expected<void, std::string> write_all(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error instead of a SIGPIPE, which would by default end the
        // process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return std::unexpected(std::string("write timed out"));
            return std::unexpected(sys_error(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Loops because TCP may deliver the bytes in pieces. It gives the full count or an error, never a
// partial result; a count of 0 gives an empty string without touching the socket.
std::expected<std::string, std::string> read_exact(int fd, std::size_t count) {
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::recv(fd, out.data() + done, count - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return std::unexpected(std::string("read timed out"));
            return std::unexpected(sys_error(errno));
        }
        // Zero bytes means the peer closed the connection before the count was reached.
        if (n == 0)
            return std::unexpected(std::string("unexpected end of the reply"));
        done += static_cast<std::size_t>(n);
    }
    return out;
}

// The first IPv4 address of `host`, logging a failure to resolve.
std::optional<in_addr> resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const std::string port = fmt::format("{}", SERVICE_PORT);
    const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
    if (rc != 0) {
        // EAI_SYSTEM means the actual reason is in errno, so gai_strerror would not tell it.
        log().warn("cannot resolve {}: {}", host,
                   rc == EAI_SYSTEM ? sys_error(errno) : ::gai_strerror(rc));
        return std::nullopt;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(result, ::freeaddrinfo);
    // The query asks for both address families, so other entries are passed over. A host with no
    // IPv4 address gives none without a log line here. The list is freed on either way out.
    for (const addrinfo* a = result; a; a = a->ai_next)
        if (a->ai_family == AF_INET)
            return reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    return std::nullopt;
}

std::expected<std::string, std::string> exchange(const in_addr& ip, const Config& config,
                                                 std::string_view uuid) {
    Socket sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.fd() < 0)
        return std::unexpected(sys_error(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(config.port);
    addr.sin_addr = ip;
    if (auto c = connect_with_timeout(sock.fd(), addr, config.timeout); !c)
        return std::unexpected(c.error());
    const std::string request = "x1" + std::string(uuid);
    if (auto w = write_all(sock.fd(), request); !w)
        return std::unexpected(w.error());
    auto head = read_exact(sock.fd(), 2);
    if (!head)
        return std::unexpected(head.error());
    // The length is two bytes, high byte first: 0x01 0x2C is 300. The casts to unsigned char keep
    // bytes from 0x80 up from turning negative where char is signed.
    const std::size_t len =
        (static_cast<std::size_t>(static_cast<unsigned char>((*head)[0])) << 8) |
        static_cast<unsigned char>((*head)[1]);
    // Checked before read_exact allocates and waits for the body.
    if (len > MAX_REPLY)
        return std::unexpected(fmt::format("reply of {} bytes", len));
    return read_exact(sock.fd(), len);
}

// Only the characters and a length of 1 to 40 bytes are checked, not the usual grouping of a UUID.
// A bar or line break therefore cannot come from the file into a request.
bool is_uuid(std::string_view s) {
    if (s.empty() || s.size() > 40)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    return true;
}

}  // namespace

std::string_view debug_name(QueryError e) {
    switch (e) {
        case QueryError::NoServerIp:
            return "NoServerIp";
        case QueryError::Network:
            return "Network";
        case QueryError::Unknown:
            return "Unknown";
        case QueryError::NotRunning:
            return "NotRunning";
    }
    return "?";
}

Config Config::make(const paths::Places& places, mask::Mask mask) {
    const auto dir = paths::files_dir(places);
    // The members not listed here, such as the port and timeout, keep the defaults of Config.
    return Config{dir / "kelvor-uuids.txt", dir / "pserver-metainfo.txt", std::move(mask),
                  std::string(SERVICE_HOST)};
}

// Keeps the order of the file and the first of any duplicates. Blank lines are dropped silently,
// and a bad line is logged and skipped without losing the rest.
std::vector<std::string> parse_uuids(std::string_view text) {
    std::vector<std::string> out;
    // Removes every byte order mark at the start, as one left in place would make the first line
    // fail is_uuid.
    while (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; the text is then emptied to end the loop.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (nl != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        line = vorn_client::text::trim_white_space(line);
        if (line.empty())
            continue;
        bool seen = false;
        for (const auto& u : out)
            seen = seen || u == line;
        if (seen)
            continue;
        if (!is_uuid(line)) {
            log().warn("{}: not a UUID: {}", "kelvor-uuids.txt", vorn_client::text::utf8_head(line, 48));
            continue;
        }
        out.emplace_back(line);
    }
    return out;
}

// A file that cannot be read counts as an empty list. Invalid UTF-8 becomes replacement
// characters, which is_uuid refuses, so only the damaged lines are lost.
std::vector<std::string> load_uuids(const Config& config) {
    auto bytes = paths::read_file(config.uuid_file);
    if (!bytes)
        return {};
    return parse_uuids(vorn_client::text::utf8_lossy(*bytes));
}

// Expects an IPv4 address, a port and an optional state, separated by bars, and gives
// "address:port". The UUID is used only for the log.
std::expected<std::string, QueryError> read_reply(std::string_view reply, std::string_view uuid) {
    const std::string lossy = vorn_client::text::utf8_lossy(reply);
    const std::string_view text = lossy;
    const auto unreadable = [&] {
        log().warn("UUID server: a reply that does not read ({} bytes)", reply.size());
        return std::unexpected(QueryError::Network);
    };
    const std::size_t bar1 = text.find('|');
    if (bar1 == std::string_view::npos)
        return unreadable();
    const std::string_view field1 = vorn_client::text::trim_white_space(text.substr(0, bar1));
    const std::string_view rest = text.substr(bar1 + 1);
    const std::size_t bar2 = rest.find('|');
    const std::string_view field2 = vorn_client::text::trim_white_space(rest.substr(0, bar2));
    std::optional<std::string_view> field3;
    if (bar2 != std::string_view::npos) {
        const std::string_view tail = rest.substr(bar2 + 1);
        // Anything after a third bar is ignored.
        field3 = vorn_client::text::trim_white_space(tail.substr(0, tail.find('|')));
    }
    const auto ip = server_ip::parse_ipv4(field1);
    const auto port = value_read::read_unsigned(field2, 0xFFFF);
    if (!ip || !port)
        return unreadable();
    // When a third field is there, it must be the number 99; another value, or text that is no
    // number, means not running. A reply without the field passes. This is tested before the port,
    // so a reply with both signs counts as NotRunning.
    if (field3 && value_read::read_unsigned(*field3, 0xFFFFFFFF) != 99u)
        return std::unexpected(QueryError::NotRunning);
    // The service reports an unknown UUID by sending 404 in the place of the port.
    if (*port == 404)
        return std::unexpected(QueryError::Unknown);
    log().info("pserver {} found", uuid);
    return fmt::format("{}.{}.{}.{}:{}", (*ip)[0], (*ip)[1], (*ip)[2], (*ip)[3], *port);
}

std::expected<std::string, QueryError> query(const Config& config, std::string_view uuid) {
    std::string meta;
    // A missing file or one that is not UTF-8 is no error here; meta just stays empty.
    if (auto bytes = paths::read_file(config.meta_file); bytes && vorn_client::text::is_utf8(*bytes))
        meta = std::move(*bytes);
    std::optional<in_addr> ip;
    if (const auto text = server_ip::unmask_ip(server_ip::first_line(meta), config.mask)) {
        in_addr a{};
        // inet_pton returns 1 only for a well-formed address, so a line that unmasks to something
        // else leaves ip unset and the host name is tried.
        if (::inet_pton(AF_INET, text->c_str(), &a) == 1)
            ip = a;
    }
    if (!ip)
        ip = resolve(config.host);
    if (!ip) {
        log().warn("no IP for the UUID server");
        return std::unexpected(QueryError::NoServerIp);
    }
    auto reply = exchange(*ip, config, uuid);
    if (!reply) {
        log().warn("UUID server: {}", reply.error());
        // Socket errors, timeouts and short replies all become Network; the precise text goes only
        // to the log.
        return std::unexpected(QueryError::Network);
    }
    return read_reply(*reply, uuid);
}

// Config and UUID are taken by value and moved into the task, since the detached thread may
// outlive the caller.
server_ip::Receiver<std::expected<std::string, QueryError>> spawn_query(Config config,
                                                                        std::string uuid) {
    auto [tx, rx] = server_ip::channel<std::expected<std::string, QueryError>>();
    server_ip::spawn_detached([config = std::move(config), uuid = std::move(uuid),
                               tx = std::move(tx)]() mutable { tx.send(query(config, uuid)); });
    // The move is explicit because a structured binding is not moved implicitly on return.
    return std::move(rx);
}

// As spawn_query, but every error becomes an empty optional, so the receiver cannot tell an
// unknown UUID from a network failure.
server_ip::Receiver<std::optional<std::string>> spawn_refetch(Config config, std::string uuid) {
    auto [tx, rx] = server_ip::channel<std::optional<std::string>>();
    server_ip::spawn_detached(
        [config = std::move(config), uuid = std::move(uuid), tx = std::move(tx)]() mutable {
            auto answer = query(config, uuid);
            tx.send(answer ? std::optional<std::string>(std::move(*answer)) : std::nullopt);
        });
    return std::move(rx);
}

}  // namespace vorn_3d::pserver
