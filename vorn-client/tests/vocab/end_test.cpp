/*
 * Checks how the reasons for a session's end are built, named and printed. A factory on EndReason
 * fixes the kind together with a finished detail string; display formatting prints that detail
 * alone, while the debug form shows both. SessionEnd then carries such a reason for giving up or
 * for reconnecting after a delay, or is a plain stop without one. The expected strings are exact,
 * so a change in wording, enumerator order or duration format fails here.
 */
#include <vorn_client/client/end.hpp>
#include <vorn_client/debug.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace vorn_client::client::end;
using namespace std::chrono_literals;
using vorn_client::debug::form;

TEST(EndReasons, KindsInOrder) {
    std::string names;
    // The cast from index to EndKind needs enumerators numbered from zero without gaps.
    for (std::size_t i = 0; i < enum_size(EndKind{}); ++i) {
        names += (i ? ", " : "") + std::string(debug_name(static_cast<EndKind>(i)));
    }
    EXPECT_EQ(names,
              "ConnectFailed, AlreadyConnected, ServerFull, LoggedInElsewhere, KickedByGm, "
              "WrongPassword, NoSuchAccount, AccountBlocked, ClientVersion, EnterTimedOut, Other");
}

TEST(EndReasons, TextsAndKinds) {
    struct Case {
        EndReason reason;
        EndKind kind;
        std::string detail;
    };
    // A refused connection and a timeout share ConnectFailed, so only the detail tells them apart.
    // The character name in enter_timed_out is quoted and escaped, while the account name in
    // no_such_account goes in bare.
    const std::vector<Case> cases = {
        {EndReason::connect_failed("127.0.0.1:44405", "Connection refused"), EndKind::ConnectFailed,
         "connect 127.0.0.1:44405: Connection refused"},
        {EndReason::connect_timed_out("10.0.0.1:44405"), EndKind::ConnectFailed,
         "connect 10.0.0.1:44405: timed out"},
        {EndReason::already_connected(), EndKind::AlreadyConnected, "account already connected"},
        {EndReason::server_full(), EndKind::ServerFull, "server full"},
        {EndReason::logged_in_elsewhere(), EndKind::LoggedInElsewhere,
         "account logged in elsewhere"},
        {EndReason::kicked_by_gm(), EndKind::KickedByGm, "kicked by a GM"},
        {EndReason::wrong_password(), EndKind::WrongPassword, "wrong password"},
        {EndReason::no_such_account("bob"), EndKind::NoSuchAccount, "account bob does not exist"},
        {EndReason::account_blocked(), EndKind::AccountBlocked, "account is blocked"},
        {EndReason::client_version(), EndKind::ClientVersion,
         "server requires a different client version (login version bytes)"},
        {EndReason::enter_timed_out("Hero", 3), EndKind::EnterTimedOut,
         "entering \"Hero\" timed out 3 times in a row"},
        {EndReason::enter_timed_out("a\"b\\c", 4), EndKind::EnterTimedOut,
         "entering \"a\\\"b\\\\c\" timed out 4 times in a row"},
        {EndReason::other("connection closed"), EndKind::Other, "connection closed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reason.kind, c.kind) << c.detail;
        EXPECT_EQ(c.reason.detail, c.detail);
        EXPECT_EQ(fmt::format("{}", c.reason), c.detail);  // the display text is the detail
    }
}

TEST(EndReasons, DebugForms) {
    EXPECT_EQ(form(EndReason::wrong_password()),
              "EndReason { kind: WrongPassword, detail: \"wrong password\" }");
    EXPECT_EQ(form(SessionEnd(SessionEnd::GiveUp{EndReason::server_full()})),
              "GiveUp(EndReason { kind: ServerFull, detail: \"server full\" })");
    EXPECT_EQ(form(SessionEnd(SessionEnd::Reconnect{EndReason::already_connected(), 10s})),
              "Reconnect { reason: EndReason { kind: AlreadyConnected, detail: \"account already "
              "connected\" }, after: 10s }");
    EXPECT_EQ(form(SessionEnd(SessionEnd::Stop{})), "Stop");
    EXPECT_EQ(form(SessionEnd{}), form(SessionEnd(SessionEnd::GiveUp{})));
    auto after = [](std::chrono::nanoseconds d) {
        auto text = form(SessionEnd(SessionEnd::Reconnect{EndReason::other("x"), d}));
        // 7 is the length of "after: ". The closing brace stays in the result, which is why the
        // expected values end with it.
        return text.substr(text.rfind("after: ") + 7);
    };
    // The unit follows the size of the delay and the fraction drops trailing zeros: 1500ms reads
    // 1.5s, 250ms stays in milliseconds, and one extra nanosecond keeps all nine decimals.
    EXPECT_EQ(after(1500ms), "1.5s }");
    EXPECT_EQ(after(250ms), "250ms }");
    EXPECT_EQ(after(0ns), "0ns }");
    EXPECT_EQ(after(1'000'000'001ns), "1.000000001s }");
}
