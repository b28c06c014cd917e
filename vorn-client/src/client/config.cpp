/*
 * Checks a ClientConfig before use and prints it for debugging. validate stops at the first rule
 * that fails and returns a message with the offending value, while debug_form lists the fields
 * without showing the password.
 */
#include <vorn_client/client/config.hpp>

#include <vorn_client/debug.hpp>

#include <fmt/format.h>

namespace vorn_client::client::config {

std::expected<void, std::string> ClientConfig::validate() const {
    // The name is optional: without one there is nothing to check, and the remaining rules still
    // apply.
    if (character) {
        if (auto ok = validate_char_name(*character); !ok) {
            return std::unexpected(fmt::format("character name {}: {}", debug::quoted(*character),
                                               describe(ok.error())));
        }
    }
    // packet_steps − 1 wraps for 0, so one test covers 0 and everything above 15.
    if (packet_steps - 1 >= max_packet_steps) {
        return std::unexpected(
            fmt::format("packet_steps {} is outside 1..={}", packet_steps, max_packet_steps));
    }
    // The minimum itself is allowed; only smaller values are refused. step_ms follows the same
    // rule.
    if (swing_ms < min_swing_ms) {
        return std::unexpected(fmt::format("swing_ms {} is faster than any client", swing_ms));
    }
    // Both ends belong to the range, so start equal to end is valid: 500..=500 is a fixed pause,
    // while 500..=499 holds no value.
    if (pause_ms.start > pause_ms.end) {
        return std::unexpected(
            fmt::format("pause_ms {}..={} is empty", pause_ms.start, pause_ms.end));
    }
    if (step_ms < min_step_ms) {
        return std::unexpected(fmt::format("step_ms {} is faster than any client", step_ms));
    }
    return {};
}

// The password entry is a fixed text, so the real value never enters the string. Keep it that way
// when adding fields that hold credentials.
std::string debug_form(const ClientConfig& c) {
    using debug::form;
    // Reports only whether the value is set, so the contents of books, tables and readers stay out
    // of the output.
    auto present = [](const auto& p) { return std::string(p ? "Some(..)" : "None"); };
    return debug::record("ClientConfig",
                         {{"server", form(c.server)},
                          {"account", form(c.account)},
                          {"password", "<hidden>"},
                          {"data_dir", form(c.data_dir.string())},
                          {"character", form(c.character)},
                          {"pause_ms", fmt::format("{}..={}", c.pause_ms.start, c.pause_ms.end)},
                          {"step_ms", form(c.step_ms)},
                          {"swing_ms", form(c.swing_ms)},
                          {"packet_steps", form(c.packet_steps)},
                          {"kick_wait_s", form(c.kick_wait_s)},
                          {"item_names", present(c.item_names)},
                          {"monster_book", present(c.monster_book)},
                          {"item_speeds", present(c.item_speeds)},
                          {"terrain_reader", present(c.terrain_reader)},
                          {"status_every_s", form(c.status_every_s)},
                          {"ping_every_s", form(c.ping_every_s)},
                          {"pause_odds", form(c.pause_odds)},
                          {"ask_pick", form(c.ask_pick)},
                          {"log_frames", form(c.log_frames)},
                          {"create_class", form(c.create_class)}});
}

}  // namespace vorn_client::client::config
