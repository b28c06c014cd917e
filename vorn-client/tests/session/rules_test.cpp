// The session's pure rules: the automatic choice of a character, kick notices, reply slots,
// the backoff and the status counters.
#include <vorn_client/client/session/lobby.hpp>
#include <vorn_client/client/session/pending.hpp>
#include <vorn_client/client/session/phase.hpp>
#include <vorn_client/client/status.hpp>

#include <gtest/gtest.h>

#include <chrono>

using namespace vorn_client;
using namespace vorn_client::client;
using namespace vorn_client::client::session;
using namespace std::chrono_literals;
using proto::frame::FrameKind;

namespace {

// Sets just the names and leaves the other fields at their defaults, so the cases below differ by
// names and their order.
std::vector<proto::msg::CharEntry> chars(std::initializer_list<const char*> names) {
    std::vector<proto::msg::CharEntry> out;
    for (auto n : names) {
        proto::msg::CharEntry e;
        e.name = n;
        out.push_back(e);
    }
    return out;
}

}  // namespace

// Runs pick_character over a table of account lists and settings. A listed name is entered; a
// missing one is created if creating is on and a slot is free, so four characters lead to
// PickCreate and five to giving up. Without a configured name, the first listed character is
// entered.
TEST(PickCharacter, FollowsTheNameTheListAndTheCreateSwitch) {
    using O = std::optional<std::string>;
    struct Case {
        std::vector<proto::msg::CharEntry> list;
        // The configured name; empty means that none was asked for.
        O name;
        bool creating;
        // The name an earlier creation asked for. When it is set and still not listed, the result
        // is giving up even with free slots, which keeps a client from creating again and again.
        O wanted;
        Pick pick;
    };
    const Case cases[] = {
        {chars({"Ann", "Bob"}), O("Bob"), false, {}, PickEnter{"Bob"}},
        {chars({"Ann"}),
         O("Cid"),
         false,
         {},
         PickGiveUp{"character \"Cid\" not on the account and creating is off"}},
        {chars({"A", "B", "C", "D"}), O("Cid"), true, {}, PickCreate{"Cid"}},
        {chars({"A", "B", "C", "D", "E"}),
         O("Cid"),
         true,
         {},
         PickGiveUp{"character \"Cid\" not on the account and all 5 slots are taken"}},
        {chars({"A"}), O("Cid"), true, O("Cid"),
         PickGiveUp{"created \"Cid\" but the server does not list it"}},
        {chars({"A"}), O("A"), true, O("A"), PickEnter{"A"}},
        {chars({"Ann", "Bob"}), {}, false, {}, PickEnter{"Ann"}},
        // After creating a generated name, any listed character is entered.
        {chars({"Zed"}), {}, true, O("bot0001"), PickEnter{"Zed"}},
        {chars({}),
         {},
         true,
         O("bot0001"),
         PickGiveUp{"created \"bot0001\" but the server does not list it"}},
        {chars({}), {}, false, {}, PickGiveUp{"account has no characters and creating is off"}},
    };
    for (const auto& c : cases) {
        // A new generator per case, so draws made in one case cannot shift the next.
        runner::Random rng(1);
        // The message identifies the failing row, which the loop would otherwise not show.
        EXPECT_EQ(pick_character(c.list, c.name, c.creating, c.wanted, rng), c.pick)
            << (c.name ? *c.name : "no name") << " in a list of " << c.list.size();
    }
}

TEST(PickCharacter, GeneratesAFourDigitNameForAnEmptyAccount) {
    // The seed whose first draw is 42.
    std::uint64_t seed = 0;
    // Searches for a seed instead of fixing one, so the test does not depend on which numbers the
    // generator yields for a given seed.
    for (;; ++seed) {
        runner::Random probe(seed);
        if (probe.uniform(0, 9999) == 42)
            break;
    }
    // Starts over from the found seed, because probe has already spent its first draw.
    // pick_character must therefore draw from the same 0 to 9999 range first; 42 is then padded to
    // four digits, giving bot0042.
    runner::Random rng(seed);
    EXPECT_EQ(pick_character({}, std::nullopt, true, std::nullopt, rng),
              Pick(PickCreate{"bot0042"}));
}

TEST(KickNotice, MatchesOnlyTheTwoExactTexts) {
    EXPECT_EQ(kick_notice("注意：您已被服务器踢出"), end::EndReason::kicked_by_gm());
    EXPECT_EQ(kick_notice("您的账号在别处登录，本次连接断开"),
              end::EndReason::logged_in_elsewhere());
    // One trailing space is enough to prevent a match: the text is compared whole, without
    // trimming or prefix matching.
    EXPECT_EQ(kick_notice("注意：您已被服务器踢出 "), std::nullopt);
    EXPECT_EQ(kick_notice("您的账号在别处登录，本次连接断开 "), std::nullopt);
    EXPECT_EQ(kick_notice(""), std::nullopt);
    EXPECT_EQ(kick_notice("kicked"), std::nullopt);
}

// Phases that await a server reply carry a limit. Choosing a character and being in the world may
// last indefinitely, which is expressed as nullopt and not as a zero duration.
TEST(Phase, DeadlinesAndNames) {
    EXPECT_EQ(phase_deadline(AwaitGreeting{}), 5s);
    EXPECT_EQ(phase_deadline(AwaitAuth{}), 10s);
    EXPECT_EQ(phase_deadline(AwaitCharList{}), 10s);
    EXPECT_EQ(phase_deadline(ChoosingCharacter{}), std::nullopt);
    EXPECT_EQ(phase_deadline(AwaitCreate{}), 10s);
    EXPECT_EQ(phase_deadline(AwaitEnter{}), 15s);
    EXPECT_EQ(phase_deadline(InWorld{}), std::nullopt);
    EXPECT_EQ(phase_deadline(Leaving{}), 10s);
    EXPECT_EQ(phase_name(Leaving{}), "Leaving");
    EXPECT_EQ(class_name(2), "Elf");
    EXPECT_EQ(class_name(4), "Dl");
}

TEST(Pending, ArmCompleteAndExpire) {
    // A start other than zero shows that deadlines count from the moment of arming.
    const runtime::Instant t0 = runtime::Instant{} + 100s;
    Replies r;
    EXPECT_EQ(r.due(), std::nullopt);

    auto [sell_tx, sell_rx] = runtime::OneShot<std::expected<std::uint32_t, ShopError>>::make();
    auto [tp_tx, tp_rx] = runtime::OneShot<std::expected<proto::msg::Pos, TeleportError>>::make();
    r.sell.arm(std::move(sell_tx), 3, t0);
    r.teleport.arm(std::move(tp_tx), SlotPair{10, 20}, t0);
    // due() gives the earliest deadline among occupied slots: the sale at 2s comes before the
    // teleport at 5s.
    EXPECT_EQ(r.due(), t0 + 2s);

    // A deadline equal to now expires; a later one is left alone.
    r.expire(t0 + 2s);
    // Expiry answers the waiting receiver with NoReply and also frees the slot.
    EXPECT_EQ(sell_rx.try_get().value(), std::unexpected(ShopError::NoReply));
    EXPECT_FALSE(r.sell.occupied());
    // The outer error of try_get() describes the channel, Pending or Closed; the reply's own
    // success or error sits inside the value.
    EXPECT_EQ(tp_rx.try_get().error(), runtime::ReplyState::Pending);
    EXPECT_EQ(r.due(), t0 + 5s);
    r.teleport.complete(proto::msg::Pos{1, 2, 3});
    EXPECT_EQ(tp_rx.try_get().value(), (proto::msg::Pos{1, 2, 3}));
    // Completing frees the slot as well, so no deadline remains.
    EXPECT_EQ(r.due(), std::nullopt);
    r.teleport.complete(proto::msg::Pos{4, 5, 6});  // a late answer for an empty slot is dropped
}

TEST(Pending, KeyedCompletionAndReArming) {
    const runtime::Instant t0 = runtime::Instant{} + 100s;
    Replies r;
    auto [a_tx, a_rx] = runtime::OneShot<std::expected<std::string, FriendError>>::make();
    r.read_letter.arm(std::move(a_tx), 7, t0);
    // Key 8 does not match the armed key 7, so the slot stays occupied and its receiver keeps
    // waiting.
    r.read_letter.complete_if(8, std::string("other"));
    EXPECT_TRUE(r.read_letter.occupied());
    EXPECT_EQ(a_rx.try_get().error(), runtime::ReplyState::Pending);

    // Arming an occupied slot drops the older reply unanswered.
    auto [b_tx, b_rx] = runtime::OneShot<std::expected<std::string, FriendError>>::make();
    r.read_letter.arm(std::move(b_tx), 9, t0);
    // The replaced receiver sees Closed, not NoReply: its sender was destroyed without an answer.
    EXPECT_EQ(a_rx.try_get().error(), runtime::ReplyState::Closed);
    r.read_letter.complete_if(9, std::string("dear"));
    EXPECT_EQ(b_rx.try_get().value(), std::string("dear"));
    EXPECT_EQ(a_rx.try_get().error(), runtime::ReplyState::Closed);

    // A void slot expires with its enumeration's NoReply.
    auto [g_tx, g_rx] = runtime::OneShot<std::expected<void, GuildError>>::make();
    r.create_guild.arm(std::move(g_tx), "Lions", t0);
    // This slot's limit is 3s, and expiry is tested exactly on that boundary.
    r.expire(t0 + 3s);
    EXPECT_EQ(g_rx.try_get().value(), std::unexpected(GuildError(GuildError::NoReply{})));
}

TEST(Backoff, DoublesToSixtySecondsWithinTwentyPercent) {
    runner::Random rng(5);
    // backoff() takes the counter by reference and raises it by one per call, so the order of
    // calls decides the delay; nine calls bring it from 0 to 9.
    std::uint64_t count = 0;
    // Expected seconds before the random spread: doubling reaches 32 on the sixth call, and the
    // next step, 64, is capped at 60.
    const double table[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (double t : table) {
        const double got = std::chrono::duration<double>(runner::backoff(count, rng)).count();
        // The spread is applied around the capped value, so a nominal 60 may come out anywhere
        // from 48 up to, but not including, 72.
        EXPECT_GE(got, 0.8 * t);
        EXPECT_LT(got, 1.2 * t);
    }
    EXPECT_EQ(count, 9u);
}

TEST(Stats, TopInboundAndTheStatusLine) {
    status::Stats s;
    EXPECT_EQ(s.top_inbound(), "");
    for (int i = 0; i < 3; ++i)
        s.count_inbound(FrameKind::C1, 0xF3);
    s.count_inbound(FrameKind::C3, 0x0E);
    s.count_inbound(FrameKind::C1, 0x0D);
    s.count_inbound(FrameKind::C2, 0x12);
    s.count_inbound(FrameKind::C2, 0x12);
    s.count_inbound(FrameKind::C1, 0x01);
    s.count_inbound(FrameKind::C1, 0x02);
    // Six kinds of frame were counted but five are listed. Larger counts come first and ties are
    // ordered by frame kind, then opcode, not by arrival; C3:0E, also counted once, therefore
    // falls off the end.
    EXPECT_EQ(s.top_inbound(), "C1:F3=3 C2:12=2 C1:01=1 C1:02=1 C1:0D=1");
    // For C3 the opcode is the second payload byte. A payload too short to hold one yields 0
    // instead of reading past its end.
    EXPECT_EQ(status::opcode_of({FrameKind::C3, {0x00, 0x0E}}), 0x0E);
    EXPECT_EQ(status::opcode_of({FrameKind::C3, {0x00}}), 0);
    EXPECT_EQ(status::opcode_of({FrameKind::C1, {}}), 0);

    // Hours are not padded, while minutes and seconds take two digits.
    EXPECT_EQ(status::running_time(1h + 2min + 5s), "1h02m05s");
    // Clears the earlier counts so that the lines below list a single opcode.
    s = {};
    s.sessions = 2;
    s.count_inbound(FrameKind::C1, 0xF3);
    // Without a world part, the fields from char to monsters are left out altogether; 61s appears
    // as 0h01m01s.
    EXPECT_EQ(status::line("AwaitAuth", std::nullopt, s, 61s),
              "status state=AwaitAuth walk_packets=0 swings=0 chat_lines=0 keepalives=0 sessions=2 "
              "uptime=0h01m01s in=[C1:F3=1]");
    // Filled by position, so the order of the struct's fields matters: hp 50 of 60 comes before
    // exp 1234 and gold 99, and the final 2 and 3 are players and monsters.
    status::InWorldPart w{"Hero", 12, 50, 60, 1234, 99, 0, 130, 45, true, 2, 3};
    EXPECT_EQ(status::line("InWorld", w, s, 0s),
              "status state=InWorld char=Hero lv=12 hp=50/60 exp=1234 gold=99 map=0 pos=(130,45) "
              "walking=true players=2 monsters=3 walk_packets=0 swings=0 chat_lines=0 "
              "keepalives=0 sessions=2 uptime=0h00m00s in=[C1:F3=1]");
}
