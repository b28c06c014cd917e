#pragma once
// The session's phase: what it waits for. The in-world state exists only inside `InWorld`.

#include <vorn_client/client/command.hpp>
#include <vorn_client/client/session/world.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn_client::client::session {

// The character edit the `Editing` phase waits for.
struct CreateEdit {
    ReplyTo<proto::msg::CharEntry, CreateError> reply;
    std::uint8_t class_ = 0;
};
struct DeleteEdit {
    std::string name;
    ReplyTo<void, DeleteError> reply;
};
using Edit = std::variant<CreateEdit, DeleteEdit>;

struct AwaitGreeting {};
struct AwaitAuth {};
struct AwaitCharList {
    std::optional<std::string> wanted;  // a character just created, expected in the list
};
struct ChoosingCharacter {
    std::vector<proto::msg::CharEntry> list;
};
struct Editing {
    std::vector<proto::msg::CharEntry> list;
    Edit edit;
    std::optional<std::string> notice;  // the last server notice while editing
};
struct AwaitCreate {
    std::string name;
};
struct AwaitEnter {
    std::string name;
    std::uint16_t level = 0;
    std::uint8_t class_ = 0;
};
struct InWorld {
    World world;
};
struct Leaving {};

using Phase = std::variant<AwaitGreeting, AwaitAuth, AwaitCharList, ChoosingCharacter, Editing,
                           AwaitCreate, AwaitEnter, InWorld, Leaving>;

// "AwaitGreeting", ..., "Leaving": never the payload.
std::string_view phase_name(const Phase& phase);

// How long a phase may last: 5 s awaiting the greeting, 15 s entering, none while choosing or
// in the world, 10 s in every other phase.
std::optional<std::chrono::seconds> phase_deadline(const Phase& phase);

}  // namespace vorn_client::client::session
