/*
 * Maps the active alternative of the phase variant to a printable name and to the time that phase
 * may last, where nullopt means no limit.
 */
#include <vorn_client/client/session/phase.hpp>

#include <array>

namespace vorn_client::client::session {

std::string_view phase_name(const Phase& phase) {
    // Read by the variant's index, so the names must stand in the order of Phase's alternatives.
    static constexpr std::array<std::string_view, std::variant_size_v<Phase>> names{
        "AwaitGreeting",     "AwaitAuth", "AwaitCharList",
        "ChoosingCharacter", "Editing",   "AwaitCreate",
        "AwaitEnter",        "InWorld",   "Leaving"};
    return names[phase.index()];
}

std::optional<std::chrono::seconds> phase_deadline(const Phase& phase) {
    using namespace std::chrono_literals;
    if (std::holds_alternative<ChoosingCharacter>(phase) || std::holds_alternative<InWorld>(phase))
        return std::nullopt;
    if (std::holds_alternative<AwaitGreeting>(phase))
        return 5s;
    if (std::holds_alternative<AwaitEnter>(phase))
        return 15s;
    return 10s;
}

}  // namespace vorn_client::client::session
