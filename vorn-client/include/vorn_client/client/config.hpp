#pragma once
// What the application hands to `Client::start`: the connection, the account, the pacing of
// walking and attacking, the data folder and the shared tables.
//
// The password never appears in a log line or a debug text: `debug_form` hides it, and no
// formatter exists for the record.

#include <vorn_client/client/names.hpp>
#include <vorn_client/terrain.hpp>
#include <vorn_client/vorndec/keys.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vorn_client::items {
class ItemNames;
}
namespace vorn_client::monsters {
class MonsterBook;
}
namespace vorn_client::speed {
class ItemSpeeds;
}

namespace vorn_client::client::config {

// An inclusive range of milliseconds, start..=end.
struct MsRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const MsRange&) const = default;
};

struct ClientConfig {
    std::string server;  // host:port
    std::string account;
    std::string password;
    std::filesystem::path data_dir;
    std::optional<std::string> character;  // absent: the lobby decides
    MsRange pause_ms;                      // the random pause that may follow a walking leg
    std::uint64_t step_ms = 0;             // one straight walking step
    std::uint64_t swing_ms = 0;            // one attack swing
    std::uint64_t packet_steps = 0;        // steps in one walking leg
    std::uint64_t kick_wait_s = 0;         // least wait before reconnecting after a kick
    std::shared_ptr<const items::ItemNames> item_names;         // absent: loaded from data_dir
    std::shared_ptr<const monsters::MonsterBook> monster_book;  // absent: loaded from data_dir
    std::shared_ptr<const speed::ItemSpeeds> item_speeds;       // absent: no published speeds
    terrain::Reader terrain_reader;                             // empty: data_dir/maps
    std::uint64_t status_every_s = 0;                           // 0: no status lines
    std::uint64_t ping_every_s = 0;                             // 0: no pings
    std::uint32_t pause_odds = 0;     // a pause after a leg with odds 1 in N; 0 never
    bool ask_pick = false;            // wait for the application to choose a character
    bool log_frames = false;          // hex dumps of every frame at trace level
    std::uint8_t create_class = 255;  // class to create when none is usable; 255: off
    // The packet key material shared with the server (never logged).
    vorndec::keys::KeyTables keys = vorndec::keys::default_tables();

    // Nothing, or the message of the first broken rule.
    std::expected<void, std::string> validate() const;
};

inline constexpr std::uint64_t max_packet_steps = 15;
inline constexpr std::uint64_t min_swing_ms = 200;
inline constexpr std::uint64_t min_step_ms = 50;

// ClientConfig { server: "..", account: "..", password: <hidden>, .. }; no keys, no password.
std::string debug_form(const ClientConfig& config);

}  // namespace vorn_client::client::config
