/*
 * Turns a masked one-line text into the address of the official server, as dotted decimal with the
 * game port. lookup joins the steps: it decodes the cached line, returns it if young enough, else
 * downloads a new line, decodes that and saves it still masked, so first_line and unmask_ip serve
 * both sources. When the download fails or holds no address, the cached address is the answer,
 * however old. The spawn functions move a Config into a thread of its own and send lookup's
 * answers over a channel; concurrent lookups of one Config share the cache file. Config::make must
 * succeed first, since it supplies mask, URL and cache path.
 */
#include "servers/server_ip.hpp"

#include <vorn_client/text/unicode.hpp>

#include <vorn_client/log.hpp>

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn_3d::server_ip {

namespace {

// The built-in mask and download address of the official server's address file. The key is a
// text of 25 printable ASCII characters, the form the publishing service keeps its key in.
constexpr std::size_t MASK_CHARS = 25;
constexpr std::string_view MASK_TEXT = "Vq7#wL2m!Xe9Rt4@Zp0Ku8Hc&";
static_assert(MASK_TEXT.size() == MASK_CHARS);
const mask::Mask MASK_KEY{{MASK_TEXT.begin(), MASK_TEXT.end()}, 0x9d};
// Earlier keys.toml files gave the key as 16 bytes (32 hex digits or 16 integers): still read.
constexpr std::size_t OLD_MASK_BYTES = 16;
constexpr std::string_view URL = "https://kelvor.example.net/media/server-ip.txt";

// 14 * 86400 is 1209600, less one is 1209599. fresh rounds the age down to whole seconds, so a
// file aged 1209599.9 seconds still counts and one aged 1209600 does not.
constexpr std::int64_t max_fresh_age_s = 1'209'599;  // 14 days less one second
constexpr std::size_t max_body = 1 << 20;

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::server_ip");
}

// libcurl's write callback, called once per piece of the body. Returning fewer bytes than were
// offered makes libcurl stop with CURLE_WRITE_ERROR. The size is tested before the append, so the
// body never grows beyond max_body; a body of exactly max_body bytes is still accepted.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > max_body)
        return 0;  // aborts the transfer
    body->append(data, n);
    return n;
}

std::expected<std::string, std::string> fetch(const Config& config) {
    static std::once_flag init;
    // Lookups run on several threads, so the process-wide libcurl setup is done once, before the
    // first handle exists.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return std::unexpected(std::string("cannot start the HTTP client"));
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, config.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(config.timeout.count()));
    // Makes an HTTP status of 400 or more an error; otherwise the text of an error page would be
    // taken for the masked line.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (config.ca_file)
        curl_easy_setopt(c, CURLOPT_CAINFO, config.ca_file->c_str());
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // collect refuses data for its size alone, so this code means the body was too long.
        if (rc == CURLE_WRITE_ERROR)
            return std::unexpected(fmt::format("a body over {} bytes", max_body));
        // libcurl may leave the buffer empty; the general text for the code then stands in.
        return std::unexpected(error[0] ? std::string(error) : std::string(curl_easy_strerror(rc)));
    }
    if (!vorn_client::text::is_utf8(body))
        return std::unexpected(std::string("the body is not UTF-8 text"));
    return body;
}

// Is the cache file no older than two weeks (and not from the future)?
bool fresh(const Config& config) {
    struct stat st {};
    if (::stat(config.cache_path.c_str(), &st) != 0)
        return false;
    using namespace std::chrono;
    const auto mtime = system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
    const auto now = config.now();
    // A file time in the future gives a negative age, which would pass the limit below until the
    // clock caught up.
    if (mtime > now)
        return false;
    return floor<seconds>(now - mtime).count() <= max_fresh_age_s;
}

std::expected<void, std::string> write_cache(const std::filesystem::path& path,
                                             std::string_view line) {
    // Two lookups may write at once: each writes a temporary file of its own.
    return paths::write_replacing(path, line);
}

}  // namespace

void spawn_detached(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        std::fputs("vorn-3d: failed to spawn thread\n", stderr);
        std::exit(1);
    }
}

const mask::Mask& builtin_mask() {
    return MASK_KEY;
}
std::string_view builtin_url() {
    return URL;
}

namespace {

bool printable_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Tries the text form first. A key of 32 hex digits has the wrong length for it and so falls
// through to the byte form; the message is given when neither form fits.
std::expected<std::vector<std::uint8_t>, std::string> mask_key_from(const keys::Keys& keys) {
    if (auto text = keys.text("server_ip", "mask_key", MASK_TEXT, 64);
        text && text->size() == MASK_CHARS && printable_ascii(*text))
        return std::vector<std::uint8_t>(text->begin(), text->end());
    if (auto bytes = keys.bytes("server_ip", "mask_key", std::array<std::uint8_t, OLD_MASK_BYTES>{}))
        return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
    return std::unexpected(std::string(
        "keys.toml: `server_ip.mask_key`: expected 25 printable ASCII characters, or 16 bytes as "
        "32 hex digits or an array of 16 integers 0 to 255"));
}

}  // namespace

std::expected<mask::Mask, std::string> mask_from(const keys::Keys& keys) {
    if (auto known = keys.check_keys("server_ip", {"mask_key", "mask_multiplier", "url"}); !known)
        return std::unexpected(known.error());
    auto key = mask_key_from(keys);
    if (!key)
        return std::unexpected(key.error());
    auto multiplier = keys.u64("server_ip", "mask_multiplier", MASK_KEY.multiplier, 255);
    if (!multiplier)
        return std::unexpected(multiplier.error());
    return mask::Mask{std::move(*key), static_cast<std::uint8_t>(*multiplier)};
}

// Stops at the first bad value and returns its message. The certificate file, the time limits and
// the clock keep the defaults of Config.
std::expected<Config, std::string> Config::make(const keys::Keys& keys,
                                                const paths::Places& places) {
    auto mask = mask_from(keys);
    if (!mask)
        return std::unexpected(mask.error());
    auto url = keys.text("server_ip", "url", URL, 512);
    if (!url)
        return std::unexpected(url.error());
    // fetch allows libcurl no protocol but https, so another scheme would fail at each download;
    // here it is reported once, with the key's name.
    if (!url->starts_with("https://"))
        return std::unexpected(std::string("keys.toml: `server_ip.url`: expected an https:// URL"));
    Config config;
    config.url = std::move(*url);
    config.mask = std::move(*mask);
    config.cache_path = paths::files_dir(places) / "kelvor-metainfo.txt";
    return config;
}

std::string first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    // The sizes differ only when a line feed was found, so a carriage return is cut here only as
    // part of a line ending.
    if (line.size() < text.size() && line.ends_with('\r'))
        line.remove_suffix(1);
    return std::string(vorn_client::text::trim_white_space(line));
}

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text) {
    std::array<std::uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        const std::size_t start = pos;
        unsigned value = 0;
        // At most three digits are read, so value stays below 1000 and cannot overflow. In
        // "1234.0.0.1" the 4 is left over and fails the test for a point.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
        const std::size_t len = pos - start;
        // Refuses an empty part, a value such as 256 and a leading zero such as "01"; a single "0"
        // passes.
        if (len == 0 || value > 255 || (len > 1 && text[start] == '0'))
            return std::nullopt;
        out[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size())
        return std::nullopt;
    return out;
}

std::optional<std::string> unmask_ip(std::string_view line, const mask::Mask& mask) {
    const auto bytes = mask::decode(mask, line);
    if (!bytes)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!vorn_client::text::is_utf8(text))
        return std::nullopt;
    const auto ip = parse_ipv4(text);
    if (!ip)
        return std::nullopt;
    return fmt::format("{}.{}.{}.{}", (*ip)[0], (*ip)[1], (*ip)[2], (*ip)[3]);
}

std::optional<std::string> lookup(const Config& config, bool use_cache) {
    const auto with_port = [](const std::optional<std::string>& ip) -> std::optional<std::string> {
        if (!ip)
            return std::nullopt;
        return fmt::format("{}:{}", *ip, GAME_PORT);
    };
    std::optional<std::string> cached;
    // Decoded even when use_cache is false or the file is old, because it is also the fallback for
    // a failed download.
    if (auto text = paths::read_file(config.cache_path); text && vorn_client::text::is_utf8(*text))
        cached = unmask_ip(first_line(*text), config.mask);
    if (use_cache && cached && fresh(config))
        return with_port(cached);

    auto body = fetch(config);
    if (!body) {
        log().warn("cannot fetch {}: {}", config.url, body.error());
        return with_port(cached);
    }
    const std::string line = first_line(*body);
    const auto ip = unmask_ip(line, config.mask);
    if (!ip) {
        log().warn("{} gave no IP: {}", config.url, vorn_client::text::utf8_head(line, 48));
        return with_port(cached);
    }
    // Saved only after the line has given an address, so a bad download never replaces a good
    // copy. A failed save costs a warning, not the answer.
    if (auto saved = write_cache(config.cache_path, line); !saved)
        log().warn("cannot save {}: {}", config.cache_path.string(), saved.error());
    log().info("server IP from {}", config.url);
    return with_port(ip);
}

Receiver<std::optional<std::string>> spawn_lookup(Config config) {
    auto [tx, rx] = channel<std::optional<std::string>>();
    spawn_detached([config = std::move(config), tx = std::move(tx)]() mutable {
        for (;;) {
            auto answer = lookup(config, true);
            const bool found = answer.has_value();
            // A failed attempt is sent too, so the receiver may get several empty answers before
            // an address. A receiver that has gone is noticed at the next send, after the wait and
            // one more lookup.
            if (!tx.send(std::move(answer)) || found)
                return;
            config.sleep_until(config.now() + config.retry);
        }
    });
    return std::move(rx);
}

Receiver<std::optional<std::string>> spawn_refetch(Config config) {
    auto [tx, rx] = channel<std::optional<std::string>>();
    spawn_detached([config = std::move(config), tx = std::move(tx)]() mutable {
        // Sends one answer, found or not. The cached address can still be that answer when the
        // download fails.
        tx.send(lookup(config, false));
    });
    return std::move(rx);
}

}  // namespace vorn_3d::server_ip
