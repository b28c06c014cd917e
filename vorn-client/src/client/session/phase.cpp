#include <vorn_client/client/session/phase.hpp>

#include <array>

namespace vorn_client::client::session {

std::string_view phase_name(const Phase& phase) {
    static constexpr std::array<std::string_view, std::variant_size_v<Phase>> names{
        "AwaitGreeting",     "AwaitAuth", "AwaitCharList",
        "ChoosingCharacter", "Editing",   "AwaitCreate",
        "AwaitEnter",        "InWorld",   "Leaving"};
    return names[phase.index()];
}

}  // namespace vorn_client::client::session
