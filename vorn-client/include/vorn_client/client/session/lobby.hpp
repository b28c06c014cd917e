#pragma once
// The lobby's pure decisions: what to do with a character list when the player is not asked,
// which server notices end a session, and how classes are named in the lobby's lines.

#include <vorn_client/client/end.hpp>
#include <vorn_client/client/runner.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_client::client::session {

struct PickEnter {
    std::string name;
    bool operator==(const PickEnter&) const = default;
};
struct PickCreate {
    std::string name;
    bool operator==(const PickCreate&) const = default;
};
struct PickGiveUp {
    std::string text;
    bool operator==(const PickGiveUp&) const = default;
};
using Pick = std::variant<PickEnter, PickCreate, PickGiveUp>;

// Decides for a character list: enter the named character, else the first one; create the
// named one (or a generated "bot0042") when creating is on and a slot is free; else give up.
// `wanted` is a character just created, which the list must now hold.
Pick pick_character(const std::vector<proto::msg::CharEntry>& list,
                    const std::optional<std::string>& name, bool creating,
                    const std::optional<std::string>& wanted, runner::Random& rng);

// The two server notices that end a session (compared byte for byte): a kick by a GM and a
// login elsewhere.
std::optional<end::EndReason> kick_notice(std::string_view text);

// "Dw", "Dk", "Elf", "Mg", "Dl"; other numbers as themselves.
std::string class_name(std::uint8_t class_);

// The most characters an account holds.
inline constexpr std::size_t max_characters = 5;

}  // namespace vorn_client::client::session
