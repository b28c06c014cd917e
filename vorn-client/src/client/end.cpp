/*
 * Builds the reasons a client session ends and prints them for debugging. Each named constructor
 * pairs an EndKind, which code can branch on, with a detail text for people, and all of them go
 * through make. The debug form of a Reconnect nests that of its reason and writes the delay in the
 * largest unit that fits.
 */
#include <vorn_client/client/end.hpp>

namespace vorn_client::client::end {

namespace {

// Whole units and a fraction of `digits` digits without trailing zeros: 1.5, 10, 0.25.
std::string with_fraction(std::uint64_t whole, std::uint64_t fraction, int digits) {
    std::string out = fmt::format("{}", whole);
    if (fraction == 0)
        return out;
    // The padding keeps leading zeros: 1'050'000'000 ns gives whole 1 and fraction 50'000'000,
    // padded to 050000000 and trimmed to 1.05. Without it the result would read 1.5.
    std::string frac = fmt::format("{:0{}}", fraction, digits);
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return out + "." + frac;
}

// A duration as a developer reads it: 10s, 1.5s, 250ms, 12µs, 0ns.
std::string duration_form(std::chrono::nanoseconds d) {
    auto count = d.count();
    std::string sign = count < 0 ? "-" : "";
    // Unsigned arithmetic keeps the most negative value representable.
    std::uint64_t ns =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    // Units are tried from the largest down and nothing is rounded, so 999'999'999 ns prints as
    // 999.999999ms, not 1s. The digit count passed on must match the divisor: 9 for seconds, 6 for
    // milliseconds, 3 for microseconds.
    if (ns >= 1'000'000'000) {
        return sign + with_fraction(ns / 1'000'000'000, ns % 1'000'000'000, 9) + "s";
    }
    if (ns >= 1'000'000)
        return sign + with_fraction(ns / 1'000'000, ns % 1'000'000, 6) + "ms";
    if (ns >= 1'000)
        return sign + with_fraction(ns / 1'000, ns % 1'000, 3) + "\u00b5s";
    return sign + fmt::format("{}ns", ns);
}

EndReason make(EndKind kind, std::string detail) {
    return EndReason{std::move(detail), kind};
}

}  // namespace

EndReason EndReason::connect_failed(std::string_view address, std::string_view error) {
    return make(EndKind::ConnectFailed, fmt::format("connect {}: {}", address, error));
}
// Shares its kind with connect_failed, so only the detail text tells a timeout from another
// connection error.
EndReason EndReason::connect_timed_out(std::string_view address) {
    return make(EndKind::ConnectFailed, fmt::format("connect {}: timed out", address));
}
EndReason EndReason::already_connected() {
    return make(EndKind::AlreadyConnected, "account already connected");
}
EndReason EndReason::server_full() {
    return make(EndKind::ServerFull, "server full");
}
EndReason EndReason::logged_in_elsewhere() {
    return make(EndKind::LoggedInElsewhere, "account logged in elsewhere");
}
EndReason EndReason::kicked_by_gm() {
    return make(EndKind::KickedByGm, "kicked by a GM");
}
EndReason EndReason::wrong_password() {
    return make(EndKind::WrongPassword, "wrong password");
}
EndReason EndReason::no_such_account(std::string_view account) {
    return make(EndKind::NoSuchAccount, fmt::format("account {} does not exist", account));
}
EndReason EndReason::account_blocked() {
    return make(EndKind::AccountBlocked, "account is blocked");
}
EndReason EndReason::client_version() {
    return make(EndKind::ClientVersion,
                "server requires a different client version (login version bytes)");
}
// The name is put in quotes, with a backslash before each quote or backslash inside it, so the end
// of the name stays clear in the message: a"b becomes "a\"b".
EndReason EndReason::enter_timed_out(std::string_view character, std::uint64_t count) {
    std::string quoted = "\"";
    for (char c : character) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return make(EndKind::EnterTimedOut,
                fmt::format("entering {} timed out {} times in a row", quoted, count));
}
// For endings without a kind of their own; the caller's text becomes the detail unchanged.
EndReason EndReason::other(std::string detail) {
    return make(EndKind::Other, std::move(detail));
}

std::string debug_form(const EndReason& reason) {
    return debug::record(
        "EndReason", {{"kind", debug::form(reason.kind)}, {"detail", debug::form(reason.detail)}});
}

std::string debug_form(const Reconnect& r) {
    return debug::record("Reconnect",
                         {{"reason", debug_form(r.reason)}, {"after", duration_form(r.after)}});
}

}  // namespace vorn_client::client::end
