#pragma once
// How a session (or one of its sends) ended, and why: the runner reconnects, gives up or stops
// on a `SessionEnd`; the player is shown the `EndReason`'s detail.

#include <vorn_client/tagged.hpp>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn_client::client::end {

VORN_NAMED_ENUM(EndKind, ConnectFailed, AlreadyConnected, ServerFull, LoggedInElsewhere, KickedByGm,
                WrongPassword, NoSuchAccount, AccountBlocked, ClientVersion, EnterTimedOut, Other)

// Why a session ended. Its display text is the detail itself.
struct EndReason {
    std::string detail;
    EndKind kind = EndKind::Other;

    const std::string& display() const { return detail; }
    friend bool operator==(const EndReason&, const EndReason&) = default;

    // The reasons whose texts are fixed. Follow-ups (reconnect, give up) are the creator's.
    static EndReason connect_failed(std::string_view address, std::string_view error);
    static EndReason connect_timed_out(std::string_view address);
    static EndReason already_connected();
    static EndReason server_full();
    static EndReason logged_in_elsewhere();
    static EndReason kicked_by_gm();
    static EndReason wrong_password();
    static EndReason no_such_account(std::string_view account);
    static EndReason account_blocked();
    static EndReason client_version();
    // The character's name is shown in double quotes, a backslash before any quote or
    // backslash inside it.
    static EndReason enter_timed_out(std::string_view character, std::uint64_t count);
    static EndReason other(std::string detail);
};

// EndReason { kind: WrongPassword, detail: "wrong password" }
std::string debug_form(const EndReason& reason);

// A session ending that connects again no sooner than `after`.
struct Reconnect {
    EndReason reason;
    std::chrono::nanoseconds after{0};
    friend bool operator==(const Reconnect&, const Reconnect&) = default;
};
// Reconnect { reason: EndReason { .. }, after: 1.5s }
std::string debug_form(const Reconnect& r);

// How a session ended: give up for good, reconnect after a minimum delay, or stop without a
// reason.
struct SessionEnd : tagged::Of<tagged::Wrap<"GiveUp", EndReason>, Reconnect, tagged::Unit<"Stop">> {
    using Of::Of;
    using GiveUp = tagged::Wrap<"GiveUp", EndReason>;
    using Reconnect = end::Reconnect;
    using Stop = tagged::Unit<"Stop">;
};

}  // namespace vorn_client::client::end

// "{}" of an end reason writes its display text.
template <>
struct fmt::formatter<vorn_client::client::end::EndReason> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const vorn_client::client::end::EndReason& r, Ctx& ctx) const {
        return fmt::formatter<std::string_view>::format(r.display(), ctx);
    }
};
