#pragma once
// Private servers listed by UUID in kelvor-uuids.txt, and the lookup service (TCP port 22048)
// that answers a UUID with the server's address and whether it runs. The service's own address
// comes from the masked file pserver-metainfo.txt, else from its built-in host name.

#include "config/paths.hpp"
#include "servers/mask.hpp"
#include "servers/server_ip.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::pserver {

enum class QueryError : std::uint8_t {
    NoServerIp = 0,  // no address for the lookup service
    Network = 1,     // connect, send or receive failed, or the reply was too long or unreadable
    Unknown = 2,     // the service knows no server with this UUID
    NotRunning = 3,  // the server exists but does not run
};
std::string_view debug_name(QueryError e);

inline constexpr std::uint16_t SERVICE_PORT = 22048;
inline constexpr std::size_t MAX_REPLY = 1024;

struct Config {
    std::filesystem::path uuid_file;
    std::filesystem::path meta_file;
    mask::Mask mask;
    std::string host;  // used when meta_file gives no address
    std::uint16_t port = SERVICE_PORT;
    std::chrono::milliseconds timeout{10'000};

    // The files in the player folder (else the working folder), the built-in host.
    static Config make(const paths::Places& places, mask::Mask mask);
};

// The UUID entries of a file's text: file order, no repeats; bad lines are skipped with a
// warning.
std::vector<std::string> parse_uuids(std::string_view text);
// The entries of the UUID file; empty when it is missing or unreadable.
std::vector<std::string> load_uuids(const Config& config);

// The server's address ("a.b.c.d:port") or why there is none. Blocking.
std::expected<std::string, QueryError> query(const Config& config, std::string_view uuid);

// Reads the reply of the service (the bytes after its length).
std::expected<std::string, QueryError> read_reply(std::string_view reply, std::string_view uuid);

server_ip::Receiver<std::expected<std::string, QueryError>> spawn_query(Config config,
                                                                        std::string uuid);
// The same for a query started again after a failed connection: none for any error.
server_ip::Receiver<std::optional<std::string>> spawn_refetch(Config config, std::string uuid);

}  // namespace vorn_3d::pserver
