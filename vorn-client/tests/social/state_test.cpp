// What the trade, party, guild, friend and letter messages do to the in-world state, and the
// records they keep.

#include "fixture.hpp"

#include <vorn_client/client/session/social_inbound.hpp>
#include <vorn_client/friends.hpp>
#include <vorn_client/trade.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

using namespace social_test;
using namespace vorn_client::client::session;
namespace complete = plan::complete;
namespace msg = vorn_client::proto::msg;

namespace {

// The events carry the outcome as a plain byte, so the enum is converted once here for the
// comparisons below.
constexpr std::uint8_t kDeclined = static_cast<std::uint8_t>(trade::TradeOutcome::Declined);

// Wraps the result of a waiting gold offer, {} for success or std::unexpected with a reason, in
// the type an Actions list takes.
plan::Complete offer_done(std::expected<void, TradeError> r) {
    return complete::OfferGold{r};
}

}  // namespace

// ------------------------------------------------------------------ the trade record

TEST(TradeRecord, BoxOperationsAndOurConfirmation) {
    trade::Trade t;
    t.our_ok = true;
    t.they_put(2, item(0, 1));
    // The same slot again: the new item replaces the old one, so the box never holds two entries
    // for one slot.
    t.they_put(2, item(0, 2));
    ASSERT_EQ(t.theirs.size(), 1u);
    EXPECT_EQ(t.theirs[0].item, item(0, 2));
    // We confirmed a different offer, so any item the partner puts in takes our confirmation away.
    EXPECT_FALSE(t.our_ok);

    t.we_put(4, item(1, 1));
    // Set again by hand, because the steps before it have cleared it and the next two checks need
    // it on.
    t.our_ok = true;
    EXPECT_EQ(t.we_took(5), std::nullopt);
    EXPECT_TRUE(t.our_ok);  // nothing removed, nothing to confirm again
    // Taking out returns the removed item, and only a removal that really happened clears the
    // confirmation.
    EXPECT_EQ(t.we_took(4), item(1, 1));
    EXPECT_FALSE(t.our_ok);
    EXPECT_TRUE(t.ours.empty());
}

// ------------------------------------------------------------------ trade messages

TEST(TradeMessages, AskedAndOpened) {
    World w = world();
    // The snapshot is published ahead of the event, so whoever handles the event can already read
    // the asker from it.
    EXPECT_EQ(on_trade_asked(w, {"Bob"}), (Actions{Publish{}, events::TradeAsked{"Bob"}}));
    EXPECT_EQ(w.trade_asker, "Bob");
    // A request of ours to a third player. Opening a trade with Bob has to clear it too, or it
    // would look as if it were still waiting.
    w.trade_target = "Cid";
    EXPECT_EQ(on_trade_opened(w, {"Bob", 77}), (Actions{Publish{}, events::TradeOpened{"Bob"}}));
    ASSERT_TRUE(w.trade);
    EXPECT_EQ(w.trade->partner, "Bob");
    EXPECT_EQ(w.trade->partner_level, 77);
    EXPECT_FALSE(w.trade_asker);
    EXPECT_FALSE(w.trade_target);
}

TEST(TradeMessages, ThePartnersChangeWithdrawsOurConfirmation) {
    const Write withdraw = c3({0x00, 0x3C, 0x00});
    {
        SCOPED_TRACE("not confirmed: published, nothing sent, nothing logged");
        World w = trading();
        testkit::LogCapture logs;
        // The change has to be published even when there is no confirmation to withdraw.
        EXPECT_EQ(on_they_put(w, {3, item(0, 1)}), (Actions{Publish{}}));
        EXPECT_TRUE(logs.lines().empty());
    }
    {
        SCOPED_TRACE("money changed after we confirmed: the snapshot first, then the withdrawal");
        World w = trading();
        w.trade->our_ok = true;
        testkit::LogCapture logs;
        // The flag is cleared before the snapshot is published, so the snapshot and the packet
        // that follows tell the same story.
        EXPECT_EQ(on_their_gold(w, {500}), (Actions{Publish{}, withdraw}));
        EXPECT_EQ(w.trade->their_money, 500u);
        EXPECT_FALSE(w.trade->our_ok);
        EXPECT_TRUE(logs.contains("the partner changed their offer: taking our 确认 back"));
    }
    {
        SCOPED_TRACE("both had confirmed: both cleared");
        World w = trading();
        w.trade->theirs.push_back({3, item(0, 1)});
        w.trade->our_ok = true;
        w.trade->their_ok = true;
        // The partner's confirmation is only cleared locally; the one packet sent takes back ours.
        EXPECT_EQ(on_they_took(w, {3}), (Actions{Publish{}, withdraw}));
        EXPECT_FALSE(w.trade->our_ok);
        EXPECT_FALSE(w.trade->their_ok);
        EXPECT_TRUE(w.trade->theirs.empty());
    }
    {
        SCOPED_TRACE("no trade open: nothing");
        World w = world();
        EXPECT_TRUE(on_they_put(w, {3, item(0, 1)}).empty());
        EXPECT_TRUE(on_their_ok(w, {1}).empty());
    }
    World w = trading();
    // The value 2 counts as confirmed as well, not only 1. A confirmation is no change of the
    // offer, so nothing is withdrawn.
    EXPECT_EQ(on_their_ok(w, {2}), (Actions{Publish{}}));
    EXPECT_TRUE(w.trade->their_ok);
}

TEST(TradeMessages, TheServerTakesOurOffer) {
    World w = trading(200);
    w.trade->our_ok = true;
    testkit::LogCapture logs;
    // The waiting offer is completed first and the new amounts are published after it.
    EXPECT_EQ(on_gold_taken(w, 500u), (Actions{offer_done({}), Publish{}}));
    EXPECT_EQ(w.trade->our_money, 500u);
    EXPECT_EQ(w.stats.money, 700u);  // 1000 + 200 back - 500 held
    // Our own change also clears our confirmation, but here no withdrawal packet is sent, unlike
    // after a change by the partner.
    EXPECT_FALSE(w.trade->our_ok);
    EXPECT_TRUE(logs.contains("offered 500 gold in the trade"));

    // More than we hold leaves 0, never below.
    w.stats.money = 100;
    // The 500 already offered come back first, so 100 + 500 - 2000 would be below zero; an
    // unsigned result would wrap to a huge amount without the floor at 0.
    on_gold_taken(w, 2000u);
    EXPECT_EQ(w.stats.money, 0u);

    // No offer pending, or no trade: nothing changes.
    World idle = trading(200);
    // std::nullopt stands for no offer pending. Both amounts stay as they are, yet a Publish still
    // goes out and no offer is completed.
    EXPECT_EQ(on_gold_taken(idle, std::nullopt), (Actions{Publish{}}));
    EXPECT_EQ(idle.trade->our_money, 200u);
    EXPECT_EQ(idle.stats.money, 1000u);
}

TEST(TradeMessages, TheTradeEnds) {
    struct Case {
        const char* what;
        std::uint32_t money;
        std::uint8_t outcome;
        std::uint32_t want_money;
        trade::TradeOutcome want;
    };
    // We have offered 500 and the partner 300. Cancelling gives 1000 + 500, done gives 1000 + 300.
    // In the third case 2,119,999,900 + 500 passes the cap by 400. In the last, 4,294,967,000 +
    // 300 does not fit in 32 bits and would wrap to 4, so the sum has to saturate before it is
    // capped.
    const Case cases[] = {
        {"cancelled: our offer comes back", 1000, 0, 1500, trade::TradeOutcome::Cancelled},
        {"done: the partner's offer is ours", 1000, 1, 1300, trade::TradeOutcome::Done},
        {"capped at the most money", 2'119'999'900, 0, 2'120'000'000,
         trade::TradeOutcome::Cancelled},
        {"saturating before the cap", 4'294'967'000, 1, 2'120'000'000, trade::TradeOutcome::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w = trading(500);
        w.trade->their_money = 300;
        w.stats.money = c.money;
        testkit::LogCapture logs;
        // A gold offer still waiting is failed with NotOpen, so its caller is not left hanging.
        // The event needs the partner's name, which must be read before the trade record is
        // dropped.
        EXPECT_EQ(on_trade_closed(w, {c.outcome}),
                  (Actions{offer_done(std::unexpected(TradeError::NotOpen)), Publish{},
                           events::TradeEnded{"Bob", static_cast<std::uint8_t>(c.want)}}));
        EXPECT_FALSE(w.trade);
        EXPECT_EQ(w.stats.money, c.want_money);
        EXPECT_TRUE(logs.contains(fmt::format("trade with Bob: {}", debug_name(c.want))));
    }
    World w = world();
    // Without a trade even the outcome for done adds no money and announces nothing.
    EXPECT_TRUE(on_trade_closed(w, {1}).empty());
    EXPECT_EQ(w.stats.money, 1000u);
}

TEST(TradeMessages, DeclinedRequests) {
    World w = world();
    w.trade_target = "Bob";
    // Another player's refusal leaves our request to Bob standing.
    EXPECT_EQ(on_trade_declined(w, {"Cid"}), (Actions{events::TradeEnded{"Cid", kDeclined}}));
    EXPECT_EQ(w.trade_target, "Bob");
    EXPECT_EQ(on_trade_declined(w, {"Bob"}), (Actions{events::TradeEnded{"Bob", kDeclined}}));
    EXPECT_FALSE(w.trade_target);
    w.trade_target = "Bob";
    // When the message gives no name, the name comes from our stored request, which is then
    // cleared.
    EXPECT_EQ(on_trade_declined(w, {std::nullopt}),
              (Actions{events::TradeEnded{"Bob", kDeclined}}));
    EXPECT_FALSE(w.trade_target);
    // Neither the message nor the world has a name now, so there is nobody to announce.
    EXPECT_TRUE(on_trade_declined(w, {std::nullopt}).empty());
}

// ------------------------------------------------------------------ party messages

TEST(PartyMessages, ListLifeAndDissolution) {
    World w = world();
    // member() gives both 10 tenths, the starting point for the life changes below.
    EXPECT_EQ(on_party_list(w, {{member("Ann"), member("Bob")}}), (Actions{Publish{}}));
    ASSERT_EQ(w.party.size(), 2u);

    // An index at the member count is skipped; an unchanged life publishes nothing.
    EXPECT_TRUE(on_party_life(w, {{{2, 3}, {0, 10}}}).empty());
    // One list may mix good and bad entries: Bob's change is applied, the entry after it is
    // skipped, and there is a single Publish.
    EXPECT_EQ(on_party_life(w, {{{1, 4}, {2, 3}}}), (Actions{Publish{}}));
    EXPECT_EQ(w.party[1].tenths, 4);

    EXPECT_EQ(on_party_dissolved(w), (Actions{Publish{}}));
    EXPECT_TRUE(w.party.empty());
    // Dissolving when there is no party changes nothing and so publishes nothing.
    EXPECT_TRUE(on_party_dissolved(w).empty());
}

TEST(PartyMessages, AskedAndAnswered) {
    World w = world();
    // The message has only an id; 7 is turned into a name through the players in view.
    EXPECT_EQ(on_party_asked(w, {7}), (Actions{Publish{}, events::PartyAsked{"Bob"}}));
    EXPECT_EQ(w.party_asker, "Bob");

    std::optional<std::string> target = "Cid";
    const inbound::PartyAnswered declined{msg::party_answer(1), 1};
    // The name comes from the stored target, which is used up by the answer. The event carries the
    // outcome's number and then the raw code: they are equal for code 1, but code 9 below gives 6
    // and 9.
    EXPECT_EQ(on_party_answered(declined, target), (Actions{events::PartyAnswered{"Cid", 1, 1}}));
    EXPECT_FALSE(target);
    // No target stored: an empty name.
    EXPECT_EQ(on_party_answered({msg::party_answer(9), 9}, target),
              (Actions{events::PartyAnswered{"", 6, 9}}));
}

// ------------------------------------------------------------------ guild messages

TEST(GuildMessages, AssignmentsAskAboutEachGuildOnce) {
    World w = world();
    testkit::LogCapture logs;
    const inbound::GuildAssign three{{{7, 50, false}, {8, 50, true}, {9, 50, false}}};
    // Three assignments name guild 50, yet it is asked about once. The 1 passed in is our own id,
    // which is not among these players.
    EXPECT_EQ(on_guild_assign(w, 1, three), (Actions{Publish{}, c1(msg::guild_info(50))}));
    // Cid came from the fixture in guild 42; the new assignment replaces that.
    EXPECT_EQ(w.view.players.at(8).guild, (guild::Membership{50, true}));
    // Player 9 is not in view, so the membership is kept by id in the view's guild table instead
    // of on a player.
    EXPECT_EQ(w.view.guilds.at(9), (guild::Membership{50, false}));
    // The same again changes nothing and asks nothing.
    EXPECT_TRUE(on_guild_assign(w, 1, three).empty());

    // New guilds are asked about in list order; a known one is not.
    w.guilds.put(60, guild::GuildInfo{"Oak", {}});
    const inbound::GuildAssign more{
        {{9, 70, false}, {9, 60, false}, {9, 80, false}, {9, 71, false}}};
    // 70, 80 and 71 go out as listed, not sorted, and 60 is skipped. There is no Publish, although
    // the membership changed: player 9 is not among the players in view.
    EXPECT_EQ(on_guild_assign(w, 1, more),
              (Actions{c1(msg::guild_info(70)), c1(msg::guild_info(80)), c1(msg::guild_info(71))}));
    EXPECT_TRUE(logs.contains("asking about guild 80"));
}

TEST(GuildMessages, OurOwnAssignment) {
    World w = world();
    w.guilds.put(5, guild::GuildInfo{"Oak", {}});
    // A member list that belongs to whatever guild we were in before.
    w.guild_members = inbound::GuildList{};
    testkit::LogCapture logs;
    EXPECT_EQ(on_guild_assign(w, 1, {{{1, 5, false}}}), (Actions{Publish{}}));
    EXPECT_EQ(w.our_guild, (guild::Membership{5, false}));
    // A new guild number makes the old member list wrong, so it is dropped.
    EXPECT_FALSE(w.guild_members);
    EXPECT_TRUE(logs.contains("in guild 5 (master: false)"));

    // Same number and flag: nothing, not even a line.
    w.guild_members = inbound::GuildList{};
    logs.clear();
    // The early return for an unchanged assignment also leaves the new member list in place.
    EXPECT_TRUE(on_guild_assign(w, 1, {{{1, 5, false}}}).empty());
    EXPECT_TRUE(logs.lines().empty());

    // Made master of the same guild: the member list stays.
    EXPECT_EQ(on_guild_assign(w, 1, {{{1, 5, true}}}), (Actions{Publish{}}));
    EXPECT_TRUE(w.guild_members);
}

TEST(GuildMessages, LeavingAGuild) {
    World w = world();
    // Id 8 is not ours, so only the membership of the player in view is removed.
    EXPECT_EQ(on_guild_cleared(w, 1, {8}), (Actions{Publish{}}));
    EXPECT_FALSE(w.view.players.at(8).guild);
    EXPECT_TRUE(on_guild_cleared(w, 1, {8}).empty());
    EXPECT_TRUE(on_guild_cleared(w, 1, {1}).empty());  // we are in none

    w.our_guild = guild::Membership{5, true};
    w.guild_members = inbound::GuildList{};
    // Someone asking to join is asking for the guild we are about to leave, so id and name have to
    // go together with the membership.
    w.guild_asker_id = 7;
    w.guild_asker = "Bob";
    testkit::LogCapture logs;
    // The id in the message equals our own, which takes the path that clears our guild, the member
    // list and the asker in one go, with a single Publish.
    EXPECT_EQ(on_guild_cleared(w, 1, {1}), (Actions{Publish{}}));
    EXPECT_FALSE(w.our_guild);
    EXPECT_FALSE(w.guild_members);
    EXPECT_FALSE(w.guild_asker_id);
    EXPECT_FALSE(w.guild_asker);
    EXPECT_TRUE(logs.contains("in no guild"));
}

TEST(GuildMessages, InfoAndList) {
    World w = world();
    guild::Badge mark{};
    mark[3] = 9;
    EXPECT_EQ(on_guild_info(w, {50, "Oak", mark}), (Actions{Publish{}}));
    // Name and mark are stored under the guild's number, the key the assignments use to tell
    // whether a guild is known.
    EXPECT_EQ(w.guilds.at(50), (guild::GuildInfo{"Oak", mark}));
    inbound::GuildList list;
    list.members.resize(2);
    EXPECT_EQ(on_guild_list(w, list), (Actions{Publish{}}));
    // The list is stored whole and replaces what was there before; it does not depend on
    // our_guild, which is unset here.
    EXPECT_EQ(w.guild_members, list);
}

TEST(GuildMessages, TheAnswersToCreationAndTheMastersWindow) {
    const plan::Complete master_ok = complete::GuildMaster{{}};
    const plan::Complete master_refused =
        complete::GuildMaster{std::unexpected(GuildError::Refused{})};
    const plan::Complete create_refused =
        complete::CreateGuild{std::unexpected(GuildError::Refused{})};
    // The guild master's question is the answer to having spoken to him, so it completes the Speak
    // request and not a guild request.
    EXPECT_EQ(on_guild_master_asks(),
              (Actions{plan::Complete{complete::Speak{Answer{Answer::GuildMaster{}}}}}));
    testkit::LogCapture logs;
    // The flag reads against the function's name: true completes the creation as refused, while
    // false completes the guild-master request with success. The two results go to different
    // waiting requests.
    EXPECT_EQ(on_guild_created(true), (Actions{create_refused}));
    EXPECT_TRUE(logs.contains("the guild was not made"));
    EXPECT_EQ(on_guild_created(false), (Actions{master_ok}));

    // The window closes: a creation succeeds only when we are in a guild now; a guild-master
    // answer fails either way.
    World w = world();
    // Both requests are completed each time, creation first, so neither is left waiting once the
    // window is gone.
    EXPECT_EQ(on_guild_create_closed(w), (Actions{create_refused, master_refused}));
    w.our_guild = guild::Membership{5, true};
    EXPECT_EQ(on_guild_create_closed(w),
              (Actions{plan::Complete{complete::CreateGuild{{}}}, master_refused}));
}

TEST(GuildMessages, AskedAndAnswered) {
    World w = world();
    testkit::LogCapture logs;
    EXPECT_EQ(on_guild_asked(w, {1234}), (Actions{Publish{}, events::GuildAsked{"#1234"}}));
    EXPECT_EQ(w.guild_asker_id, 1234);
    EXPECT_EQ(w.guild_asker, "#1234");
    EXPECT_TRUE(logs.contains("#1234 asks to join our guild"));

    std::optional<std::string> target = "Cid";
    // The outcome's number and the raw code differ here, 0 and 1, so the two must not be swapped.
    // The party answer maps the same code 1 to 1.
    EXPECT_EQ(on_guild_answered({msg::guild_answer(1), 1}, target),
              (Actions{events::GuildAnswered{"Cid", 0, 1}}));
    EXPECT_FALSE(target);
}

// ------------------------------------------------------------------ the friends record

TEST(FriendsRecord, NamesIgnoreCaseAndStatesReportChanges) {
    friends::Friends f;
    EXPECT_EQ(f.get("Ann"), nullptr);
    // Setting the state of an unknown name reports no change and does not add the name.
    EXPECT_FALSE(f.set_state("Ann", 1));
    // The fields are name, online and server, where server 255 goes with being offline.
    f.put({"Ann", false, 255});
    ASSERT_NE(f.get("ANN"), nullptr);
    EXPECT_EQ(f.get("ANN")->name, "Ann");

    EXPECT_FALSE(f.set_state("ann", 255));  // already offline
    EXPECT_TRUE(f.set_state("ann", 3));
    EXPECT_FALSE(f.set_state("ann", 3));  // same server
    // Moving to another server counts as a change even though the friend stays online.
    EXPECT_TRUE(f.set_state("ann", 4));
    EXPECT_EQ(*f.get("Ann"), (friends::Friend{"Ann", true, 4}));
    EXPECT_TRUE(f.set_state("Ann", 255));
    EXPECT_FALSE(f.get("Ann")->online);

    // A name that differs only in case replaces the entry instead of adding a second one.
    f.put({"ANN", true, 1});
    EXPECT_EQ(f.friends()->size(), 1u);
}

// A list as the server can send it: a name twice in two cases, and names that differ only
// outside ASCII letters. Looking up, replacing and removing keep the list's order.
TEST(FriendsRecord, ListedNamesKeepTheirOrderAndDuplicates) {
    friends::Friends f;
    // set_friends takes the list as it comes: unlike put, it does not merge bob and BOB.
    f.set_friends({{"Zed", false, 255},
                   {"bob", true, 1},
                   {"Amy", false, 255},
                   {"BOB", true, 2},
                   {"\xC4z", false, 255},
                   {"\xE4z", false, 255},
                   {"Bo", false, 255}});
    EXPECT_EQ(f.get("Bob")->server, 1);  // the first of the two
    // The final Z is folded, while the byte 0xC4 before it has to match exactly.
    EXPECT_EQ(f.get("\xC4Z")->name, "\xC4z");
    // Bytes above ASCII are not folded: 0xE4 is not 0xC4's lower case here.
    EXPECT_EQ(f.get("\xE4z")->name, "\xE4z");
    // One letter more or fewer than a listed name must find nothing: names match whole, not by
    // prefix.
    EXPECT_EQ(f.get("Bobb"), nullptr);
    EXPECT_EQ(f.get("B"), nullptr);
    EXPECT_TRUE(f.set_state("BoB", 7));
    EXPECT_EQ((*f.friends())[3].server, 2);  // the later one is left as it is

    // Replaces Amy where she stands, third in the list, with the new spelling; Cy is unknown and
    // goes to the end.
    f.put({"AMY", true, 5});
    f.put({"Cy", true, 6});
    // Removal takes every entry with the name, unlike lookup and set_state, which stop at the
    // first. Seven entries less two, plus Cy, leave six.
    EXPECT_TRUE(f.remove("bob"));  // both entries
    EXPECT_FALSE(f.remove("bob"));
    const std::vector<friends::Friend> left{{"Zed", false, 255},   {"AMY", true, 5},
                                            {"\xC4z", false, 255}, {"\xE4z", false, 255},
                                            {"Bo", false, 255},    {"Cy", true, 6}};
    EXPECT_EQ(*f.friends(), left);
    // After the removal every name is still found at its own entry.
    for (const auto& entry : left)
        EXPECT_EQ(f.get(entry.name), &entry - left.data() + f.friends()->data());
}

// The record against a plain list searched from the front, over a run of changes to names
// that collide when case is folded.
TEST(FriendsRecord, ActsAsAListSearchedInOrder) {
    // The simple model to compare with: it scans from the front each time, so its answers are easy
    // to trust by reading.
    struct Plain {
        std::vector<friends::Friend> list;
        static bool same(std::string_view a, std::string_view b) {
            // Only A to Z are folded, by adding 32; all other characters compare as they are.
            auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(),
                              [&](char x, char y) { return low(x) == low(y); });
        }
        // The pointer leads into the vector and is good only until the list next changes.
        friends::Friend* find(std::string_view n) {
            for (auto& f : list)
                if (same(f.name, n))
                    return &f;
            return nullptr;
        }
    };
    // The letters collide when folded. [ and { lie just past Z and z and are exactly 32 apart, so
    // folding that sets a bit without checking the range would take them for one name; @ lies just
    // before A.
    const char* names[] = {"a", "A", "ab", "aB", "AB", "b", "ba", "[", "{", "_", "@"};
    friends::Friends f;
    Plain plain;
    std::vector<friends::Friend> listed;
    // Multiplying by 7 modulo 11 gives eight different names in mixed order, among them aB and
    // then ab, so the list starts with a pair that collides.
    for (int i = 0; i < 8; ++i)
        listed.push_back({names[(i * 7) % 11], i % 2 == 0, static_cast<std::uint8_t>(i)});
    f.set_friends(listed);
    plain.list = listed;
    // A fixed seed gives the same run each time, so a failure can be repeated from the step number
    // it prints.
    std::uint32_t seed = 12345;
    // The comma updates the seed first and then draws from its upper bits, because the low bits of
    // such a generator repeat quickly. The result is 0 to 10, one index for each name.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 11; };
    for (int step = 0; step < 3000; ++step) {
        const std::string name = names[next()];
        // Draws of 0 to 2 make the friend offline. Otherwise a second draw gives a server from 0
        // to 10, so an online friend never has 0xFF.
        const auto server = static_cast<std::uint8_t>(next() < 3 ? 0xFF : next());
        switch (next() % 4) {
            case 0:
                // The model replaces the first match, spelling included, and appends when there is
                // none; the position is part of what is compared below.
                f.put({name, server != 0xFF, server});
                if (auto* known = plain.find(name))
                    *known = {name, server != 0xFF, server};
                else
                    plain.list.push_back({name, server != 0xFF, server});
                break;
            case 1: {
                // Asked before the erase, since afterwards the answer would always be no.
                const bool had = plain.find(name) != nullptr;
                std::erase_if(plain.list, [&](const auto& x) { return Plain::same(x.name, name); });
                ASSERT_EQ(f.remove(name), had);
                break;
            }
            case 2: {
                auto* known = plain.find(name);
                bool changed = false;
                if (known) {
                    // Going online is a change unless the friend is already online on that same
                    // server; going offline is one only if the friend was online.
                    changed = server != 0xFF ? !(known->online && known->server == server)
                                             : known->online;
                    known->online = server != 0xFF;
                    known->server = server;
                }
                ASSERT_EQ(f.set_state(name, server), changed);
                break;
            }
            default:
                break;
        }
        // The whole list is compared after each step, so a slip shows where it happens and not
        // many changes later.
        ASSERT_EQ(*f.friends(), plain.list) << "step " << step;
        for (const char* n : names) {
            const auto* got = f.get(n);
            const auto* want = plain.find(n);
            ASSERT_EQ(got == nullptr, want == nullptr) << n;
            if (got) {
                // Compares positions, not contents: finding a later entry that happens to be equal
                // would still be wrong.
                ASSERT_EQ(got - f.friends()->data(), want - plain.list.data()) << n;
            }
        }
    }
}

TEST(FriendsRecord, LettersKeepTheirPlaceAndTheCount) {
    friends::Friends f;
    // There is no letter list at all yet, and removing has to cope with that.
    EXPECT_FALSE(f.remove_letter(1));
    f.put_letter(letter(1));
    f.put_letter(letter(2));
    auto changed = letter(1);
    changed.subject = "again";
    f.put_letter(changed);
    ASSERT_EQ(f.letters->size(), 2u);
    // New letters go to the front, so 2 stands before 1. The changed letter 1 keeps its place
    // instead of moving to the front.
    EXPECT_EQ((*f.letters)[0].number, 2);
    EXPECT_EQ((*f.letters)[1].subject, "again");
    // Letters are counted as unread although is_new is false: the two flags are separate, and
    // letter() leaves the read flag unset. Replacing letter 1 does not count it twice.
    EXPECT_EQ(f.unread, 2);
    EXPECT_TRUE(f.remove_letter(1));
    EXPECT_FALSE(f.remove_letter(1));
    EXPECT_EQ(f.unread, 1);
    // 300 letters on top of the one left make 301 unread, more than the count can show, so it
    // stops at 255 and does not wrap to 45.
    for (std::uint16_t n = 10; n < 310; ++n)
        f.put_letter(letter(n));
    EXPECT_EQ(f.unread, 255);
}

// ------------------------------------------------------------------ friend and letter messages

TEST(FriendMessages, ListAddedAskedRemovedOnline) {
    World w = world();
    EXPECT_EQ(on_friend_list(w, {3, 9, {{"Bob", false, 255}}}), (Actions{Publish{}}));
    EXPECT_EQ(w.friends->unread, 3);
    EXPECT_EQ(w.friends->following, 9);
    // The friend list brings a count of unread letters but no letters, and the two states must
    // stay apart: not known yet is different from empty.
    EXPECT_FALSE(w.friends->letters);

    // Added: only outcome Yes joins the list; every outcome is announced.
    EXPECT_EQ(on_friend_added(w, {msg::friend_answer(1), 1, {"Cid", true, 2}}),
              (Actions{Publish{}, events::FriendAdded{"Cid", 0, 1}}));
    // Raw code 0 is outcome 1 and raw code 1 is outcome 0, so the order of the event's two numbers
    // matters. Dan does not join, hence no Publish.
    EXPECT_EQ(on_friend_added(w, {msg::friend_answer(0), 0, {"Dan", false, 255}}),
              (Actions{events::FriendAdded{"Dan", 1, 0}}));
    EXPECT_EQ(w.friends->friends()->size(), 2u);

    EXPECT_EQ(on_friend_asked(w, {"Eve"}), (Actions{Publish{}, events::FriendAsked{"Eve"}}));
    EXPECT_EQ(w.friend_asker, "Eve");

    // The name is found whatever its case, and the event repeats it as the message spelled it.
    EXPECT_EQ(on_friend_online(w, {"bob", 4}),
              (Actions{Publish{}, events::FriendOnline{"bob", true}}));
    // The same server again is no change, and Zed is not in the list, so neither is announced.
    EXPECT_TRUE(on_friend_online(w, {"bob", 4}).empty());
    EXPECT_TRUE(on_friend_online(w, {"Zed", 4}).empty());

    // A failed removal is announced but leaves the list alone.
    EXPECT_EQ(on_friend_removed(w, {false, "Bob"}), (Actions{events::FriendRemoved{"Bob", false}}));
    EXPECT_EQ(on_friend_removed(w, {true, "BOB"}),
              (Actions{Publish{}, events::FriendRemoved{"BOB", true}}));
    EXPECT_EQ(w.friends->friends()->size(), 1u);
    // The server reports success for a name no longer listed: the event still goes out, but
    // without a Publish.
    EXPECT_EQ(on_friend_removed(w, {true, "Bob"}), (Actions{events::FriendRemoved{"Bob", true}}));
}

TEST(LetterMessages, ArrivalsBeforeAndAfterTheListIsKnown) {
    World w = world();
    // One below the highest count, to see that two arrivals stop at 255 rather than wrap to 0.
    w.friends.edit().unread = 254;
    const Actions announced{Publish{}, events::LetterArrived{"Bob", "hi"}};
    EXPECT_EQ(on_letter_arrived(w, {letter(1, true)}), announced);
    EXPECT_EQ(w.friends->unread, 255);
    EXPECT_EQ(on_letter_arrived(w, {letter(2, true)}), announced);
    EXPECT_EQ(w.friends->unread, 255);
    // New letters only raise the count while the list is unknown. Starting a list from them would
    // make it look complete.
    EXPECT_FALSE(w.friends->letters);

    // An old letter listed before the list was asked for starts the list, silently.
    EXPECT_EQ(on_letter_arrived(w, {letter(3)}), (Actions{Publish{}}));
    ASSERT_TRUE(w.friends->letters);
    EXPECT_EQ(on_letter_arrived(w, {letter(4, true)}), announced);
    EXPECT_EQ(w.friends->letters->size(), 2u);
    // Once there is a list, the count is taken from its two unread letters and the earlier 255 is
    // dropped.
    EXPECT_EQ(w.friends->unread, 2);
}

TEST(LetterMessages, SentReadAndDeleted) {
    // Codes 5 and 9 give the same reason, each with its own code.
    EXPECT_EQ(on_letter_sent({1, 77}), (Actions{plan::Complete{complete::SendLetter{77, {}}}}));
    for (std::uint8_t code : {5, 9}) {
        const FriendError unsent = FriendError::Unsent{LetterRefusal::Other{code}};
        EXPECT_EQ(on_letter_sent({code, 77}),
                  (Actions{plan::Complete{complete::SendLetter{77, std::unexpected(unsent)}}}));
    }
    const FriendError full = FriendError::Unsent{LetterRefusal::InboxFull{}};
    EXPECT_EQ(on_letter_sent({2, 78}),
              (Actions{plan::Complete{complete::SendLetter{78, std::unexpected(full)}}}));

    World w = world();
    // There is no list to mark the letter in, but the text still reaches the reader.
    EXPECT_EQ(on_letter(w, {5, "text"}),
              (Actions{plan::Complete{complete::ReadLetter{5, "text"}}, Publish{}}));
    w.friends.edit().put_letter(letter(5));
    // With the letter listed, the same message also marks it as read.
    on_letter(w, {5, "text"});
    EXPECT_TRUE(w.friends->letters->front().read);

    const FriendError failed = FriendError::Failed{};
    // After a failed deletion the letter stays, so there is nothing to publish.
    EXPECT_EQ(on_letter_deleted(w, {false, 5}),
              (Actions{plan::Complete{complete::DeleteLetter{5, std::unexpected(failed)}}}));
    EXPECT_EQ(on_letter_deleted(w, {true, 5}),
              (Actions{plan::Complete{complete::DeleteLetter{5, {}}}, Publish{}}));
    EXPECT_TRUE(w.friends->letters->empty());
    // Deleting a letter that is already gone still completes with success; only the Publish is
    // left out.
    EXPECT_EQ(on_letter_deleted(w, {true, 5}),
              (Actions{plan::Complete{complete::DeleteLetter{5, {}}}}));
}
