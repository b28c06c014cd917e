#pragma once
// A loopback HTTPS server for tests: python3's ssl module serving one body for every GET, with a
// test CA and a certificate for 127.0.0.1 and localhost made by the openssl command at start.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace testkit {

class TlsServer {
public:
    // Writes its keys and files under `dir`; answers every GET with `status` and `body`.
    static std::expected<std::unique_ptr<TlsServer>, std::string> start(
        const std::filesystem::path& dir, std::string_view body, int status = 200);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    std::uint16_t port() const { return port_; }
    // The test CA's certificate (PEM), for the client's trust store.
    std::filesystem::path ca_file() const { return dir_ / "ca.pem"; }
    std::string url(std::string_view path) const;
    // Replaces the body served from the next request on.
    void set_body(std::string_view body) const;
    // The number of GET requests served so far.
    int requests() const;

private:
    TlsServer() = default;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace testkit
