// The world frame's requests to the session and the answers coming back, against a recording
// session port.

#include "recording_port.hpp"
#include "scenes/world/requests.hpp"
#include "ui/interface/chaos_entry.hpp"
#include "ui/interface/event_entry.hpp"

#include <gtest/gtest.h>


namespace {

using namespace vorn_3d::scenes::world::requests;
namespace act = vorn_3d::ui::interface::action;
namespace npc = vorn_3d::session::npc;
namespace lib = vorn_client::client;
using vorn_3d::session::Answer;
using vorn_3d::texts::Texts;
using Recording = testing_port::Recording;

// Without a "me" in the snapshot, own_name falls back on a fixed six-byte text; once "me" is set
// it gives that name. party_member compares the chosen member with it: "Hero" equals the own name
// and leaves the party, while "Bob" differs and is kicked by name.
TEST(PartyRequests, OwnNameLeavesAnotherNameKicks) {
    Recording port;
    lib::Snapshot snapshot;
    EXPECT_EQ(own_name(snapshot), "\xE5\x8B\x87\xE8\x80\x85");
    snapshot.me = lib::Me{};
    snapshot.me->name = "Hero";
    party_member("Hero", own_name(snapshot), port);
    party_member("Bob", own_name(snapshot), port);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"leave_party", "kick Bob"}));
}

// Fills many fields of one request at once, so that the recorded lines show the order in which
// dispatch_request works through them: closing the NPC, the chat line, the party, then the guild.
// Code that moves one of these steps changes the list and fails here.
TEST(RequestRecord, FieldsInOrder) {
    namespace ui = vorn_3d::ui::interface;
    Recording port;
    ClickWait wait{30, 1};
    lib::Snapshot snapshot;
    snapshot.me = lib::Me{};
    snapshot.me->name = "Hero";
    ui::Request r;
    r.pointer = 2;
    r.close_npc = 1;
    r.chat = {ui::ChatRequest::Line, "", "/Move 3"};
    r.party = {ui::PartyRequest::Member, "Hero", false};
    r.guild.kind = ui::GuildRequest::Leave;
    // Zero is a real value here and not "nothing asked": it must come out in the result as a set
    // 0.
    r.auto_attack = 0;
    r.menu_choice = 3;
    Texts texts;
    vorn_3d::scenes::world::commands::LineScene scene;
    auto out = dispatch_request(r, scene, &snapshot, texts, port, wait);
    EXPECT_TRUE(out.stamp);
    EXPECT_EQ(out.auto_attack, std::uint8_t{0});
    EXPECT_FALSE(out.menu_choice);
    // The wait started as 30 ticks and delay 1; the dispatch restarts the count at 0 and raises
    // the delay to 6.
    EXPECT_EQ(wait.click_ticks, 0u);
    EXPECT_EQ(wait.click_delay, 6u);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"close_npc 1", "command /Move 3", "leave_party",
                                                    "command /\xE9\x80\x80\xE7\x9B\x9F"}));
    // Without a snapshot only the chat line and the command go out.
    port.calls.clear();
    // The record is reused, so close_npc 1 and the guild's Leave are still set along with the new
    // party member. None of the three reaches the port with a null snapshot, and the chat line
    // still goes before the command.
    r.command = "/go";
    r.party = {ui::PartyRequest::Member, "Bob", false};
    out = dispatch_request(r, scene, nullptr, texts, port, wait);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"command /Move 3", "command /go"}));
}

// The watch remembers the last count and reports only the step from some members to none. Starting
// at 0 is no such step, 0 to 3 is a gain, 3 to 0 gives 502, and the repeated 0 gives nothing, so
// calling it every frame does not repeat the text.
TEST(PartyRequests, EmptyingThePartyPushes502Once) {
    PartyWatch watch;
    EXPECT_FALSE(watch.update(0));
    EXPECT_FALSE(watch.update(3));
    EXPECT_EQ(watch.update(0), std::uint16_t{502});
    EXPECT_FALSE(watch.update(0));
}

// The expected values fit a tenth of the first argument, plus a tenth of the third when the second
// is 4: 400 and 100 give 40 + 10 = 50. With 700 the sum would be 110 and is held at 80. With 0 as
// second argument the 700 adds nothing, and 1000 gives 100, past that cap.
TEST(GuildRecord, MemberLimit) {
    EXPECT_EQ(member_limit(400, 4, 700), 80u);
    EXPECT_EQ(member_limit(400, 4, 100), 50u);
    EXPECT_EQ(member_limit(400, 0, 700), 40u);
    EXPECT_EQ(member_limit(1000, 0, 0), 100u);  // the cap is the lord's only
}

TEST(GuildRecord, BuiltFromTheSnapshot) {
    lib::Snapshot snapshot;
    // A snapshot without a guild of our own gives no record at all, whatever the other arguments
    // are.
    EXPECT_FALSE(guild_record(snapshot, 400, 4, 700));
    snapshot.our_guild = vorn_client::guild::Membership{12, true};
    // Membership alone is enough for a record: the limit and the master flag are right before
    // guild 12 is in the book, and only the name stays empty. Callers must therefore expect a
    // record without a name.
    auto record = guild_record(snapshot, 400, 4, 700);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "");  // not in the book yet
    EXPECT_EQ(record->member_limit, 80u);
    EXPECT_TRUE(record->is_master);
    vorn_client::guild::GuildInfo info;
    info.name = "Ash";
    info.mark[3] = 9;
    snapshot.pieces.guilds.put(12, info);
    // The record is built again after the put to pick up the name and the mark. The second
    // argument is now 0, so the 700 no longer counts and the limit drops from 80 to 40.
    record = guild_record(snapshot, 400, 0, 700);
    EXPECT_EQ(record->name, "Ash");
    EXPECT_EQ(record->mark[3], 9);
    EXPECT_EQ(record->member_limit, 40u);
}

// update returns how many textures it had made. It compares each mark with the one it saw last, so
// the same book twice makes nothing the second time, and changing a single cell makes that guild's
// texture again.
TEST(GuildRecord, MarkTexturesOnlyForChangedMarks) {
    MarkTextures marks;
    std::vector<std::string> made;
    vorn_3d::gfx::TexId next = 10;
    // Stands in for the texture upload and notes each name. A mark is 8 by 8 cells at four bytes a
    // pixel, hence 256 bytes. The ids count up from 10, so the remade texture of guild 7 is 11,
    // and texture(7) must give that newer one.
    auto make = [&](const std::string& name, const vorn_3d::texture::Image& image) {
        made.push_back(name);
        EXPECT_EQ(image.width, 8u);
        EXPECT_EQ(image.pixels.size(), 256u);
        return next++;
    };
    std::array<std::uint8_t, 64> cells{};
    cells[0] = 4;   // red
    cells[9] = 19;  // low four bits 3: white
    std::map<std::uint32_t, std::array<std::uint8_t, 64>> book{{7, cells}};
    EXPECT_EQ(marks.update(book, make), 1u);
    EXPECT_EQ(marks.update(book, make), 0u);
    book[7][1] = 2;
    EXPECT_EQ(marks.update(book, make), 1u);
    EXPECT_EQ(marks.update(book, make), 0u);
    EXPECT_EQ(made, (std::vector<std::string>{"vorn-3d guild mark 7", "vorn-3d guild mark 7"}));
    EXPECT_EQ(marks.texture(7), vorn_3d::gfx::TexId{11});
    EXPECT_FALSE(marks.texture(8));

    // The book holds its own copy of the cells, so the 2 written into it does not show here. Cell
    // 0 gives the opaque red pixel in bytes 0 to 3 and cell 1, being 0, a fully transparent one in
    // bytes 4 to 7. Cell 9 starts at byte 9 * 4 = 36.
    auto image = mark_image(cells);
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + 8),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin() + 36, image.pixels.begin() + 40),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

// Each packed action carries a tag, two numbers, a flag and gold, and dispatch_item unpacks them
// into one port call. For tag 18 the single packed flag arrives as both booleans. The fourth
// action has no snapshot and the fifth is NONE, so neither is sent, and none of the five touches
// the click wait.
TEST(ItemActions, TagsGoToTheSessionOnlyWithASnapshot) {
    Recording port;
    ClickWait wait{40, 2};
    dispatch_item(act::pack(0, 12, 20), true, port, wait);
    dispatch_item(act::pack(27, 0, 0, false, 5000), true, port, wait);
    dispatch_item(act::pack(18, 1, 14, true), true, port, wait);
    dispatch_item(act::pack(0, 12, 20), false, port, wait);
    dispatch_item(act::pack(act::NONE), true, port, wait);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"item 0 12 20 false false 0",
                                                    "item 27 0 0 false false 5000",
                                                    "item 18 1 14 true true 0"}));
    EXPECT_EQ(wait.click_ticks, 40u);
}

// Closing restarts the wait with a delay of 6 whether or not there is a snapshot, unlike the
// tagged actions above, which need one to have an effect.
TEST(ItemActions, TradeCancelMakesHeldActionsWait) {
    for (bool snapshot : {true, false}) {
        Recording port;
        ClickWait wait{40, 2};
        dispatch_item(act::pack(act::CLOSE, 5), snapshot, port, wait);
        EXPECT_EQ(wait.click_ticks, 0u);
        EXPECT_EQ(wait.click_delay, 6u);
    }
}

vorn_client::items::Item item(std::uint8_t group, std::uint8_t index, std::uint8_t durability) {
    vorn_client::items::Item it;
    it.group = group;
    it.index = index;
    it.durability = durability;
    // The durability is kept twice, as a field and in the raw bytes. Both start equal here so that
    // a test can tell whether the code keeps them in step.
    it.wire[2] = durability;
    return it;
}

// Without a session the bag itself is edited. Action 2 uses up one unit of the item in a slot,
// action 0 moves an item from the first slot to the second, and action 1 applies the item in the
// first slot to the one in the second.
TEST(ItemActions, OfflineInventory) {
    std::vector<OfflineEntry> bag{{12, item(14, 3, 1)}, {13, item(14, 4, 5)}, {14, item(14, 5, 0)},
                                  {20, item(14, 13, 1)}};
    std::uint8_t awaiting = 1;
    offline_item(act::pack(2, 12), bag, awaiting);  // durability 1: used up
    offline_item(act::pack(2, 13), bag, awaiting);  // durability 5: 4 left
    offline_item(act::pack(2, 14), bag, awaiting);  // durability 0: gone
    EXPECT_EQ(awaiting, 1);
    ASSERT_EQ(bag.size(), 2u);
    // The entries of slots 12 and 14 have been erased, so slot 13 is now at index 0. Its count
    // must go from 5 to 4 in the wire byte as well as in the field.
    EXPECT_EQ(bag[0].item.durability, 4);
    EXPECT_EQ(bag[0].item.wire[2], 4);
    // A move onto a taken slot is refused; onto a free one it goes through.
    offline_item(act::pack(0, 13, 20), bag, awaiting);
    EXPECT_EQ(bag[0].slot, 13);
    // Even the refused move ends the wait, from 1 to 2, while the uses before it left it at 1.
    // Otherwise a refusal would leave the interface waiting for an answer.
    EXPECT_EQ(awaiting, 2);
    offline_item(act::pack(0, 13, 30), bag, awaiting);
    EXPECT_EQ(bag[0].slot, 30);
    offline_item(act::pack(1, 20, 30), bag, awaiting);  // the jewel is used up
    ASSERT_EQ(bag.size(), 1u);
}

// The sounds list is never cleared, so it shows what each answer adds. An applied jewel adds 69
// and leaves the wait at 1, since it does not settle the action. Settled adds 29 and sets 2.
// Failed also sets 2 but adds nothing, so the size stays 2.
TEST(ItemAnswers, JewelKeepsTheWaitSettledReleasesIt) {
    std::uint8_t awaiting = 1;
    std::vector<std::uint16_t> sounds;
    std::vector<Answer> jewel{Answer::JewelApplied};
    take_answers(jewel, awaiting, sounds);
    EXPECT_EQ(awaiting, 1);
    EXPECT_EQ(sounds, std::vector<std::uint16_t>{69});
    std::vector<Answer> settled{Answer::Settled};
    take_answers(settled, awaiting, sounds);
    EXPECT_EQ(awaiting, 2);
    EXPECT_EQ(sounds, (std::vector<std::uint16_t>{69, 29}));
    awaiting = 1;
    std::vector<Answer> failed{Answer::Failed};
    take_answers(failed, awaiting, sounds);
    EXPECT_EQ(awaiting, 2);
    EXPECT_EQ(sounds.size(), 2u);
}

// An item becomes one number, group * 512 + index, so 12 and 3 give 6147. An 8-bit index stays
// below 512, so two groups cannot overlap. Slot 7 feeds the wings and slots 10 and 11 the rings in
// that order, while no entry here supplies a companion.
TEST(MoveFacts, WornSlots) {
    vorn_3d::ui::interface::inventory::Belongings bag;
    bag.items = {{7, item(12, 3, 0)}, {10, item(13, 9, 0)}, {11, item(13, 8, 0)}, {20, item(1, 1, 0)}};
    bag.gold = 900;
    auto f = vorn_3d::ui::interface::move_list::facts_of(bag, 120, 3);
    EXPECT_EQ(f.wings, std::optional<std::uint16_t>(12 * 512 + 3));
    EXPECT_FALSE(f.companion);
    EXPECT_EQ(f.rings[0], std::optional<std::uint16_t>(13 * 512 + 9));
    EXPECT_EQ(f.rings[1], std::optional<std::uint16_t>(13 * 512 + 8));
    EXPECT_EQ(f.gold, 900u);
    EXPECT_EQ(f.level, 120);
    EXPECT_EQ(f.hero_class, 3);
}

// Runs npc_reaction with a fixed lookup that knows only id 3 and with default texts. The flag is
// passed by reference because an answer may clear it, and the caller checks that.
Reaction react(const vorn_3d::session::NpcAnswer& a, bool& asked) {
    static const Texts texts;
    return npc_reaction(
        a, [](std::uint16_t id) -> std::uint16_t { return id == 3 ? 246 : 0; }, asked, texts);
}

TEST(NpcAnswers, Reactions) {
    bool asked = false;
    EXPECT_EQ(react(npc::Shop{{}, 3}, asked),
              Reaction(reaction::Open{Window::Shop, flags::INVENTORY | flags::NPC_PANEL, true, 3, 1}));
    // The lookup gives 0 for id 4, so the shop opens with its flag off, where id 3 above gave 1.
    EXPECT_EQ(std::get<reaction::Open>(react(npc::Shop{{}, 4}, asked)).shop_flag, 0);
    // A castle entry let through closes the window without a notice.
    EXPECT_EQ(react(npc::CastleEntry{{}}, asked), Reaction(reaction::Close{}));
    // Spoke kind 0 with window 5 opens nothing; window 4 the square, 6 the castle.
    EXPECT_EQ(react(npc::Spoke{9, lib::Answer{lib::Answer::Window{5}}}, asked),
              Reaction(reaction::Nothing{}));
    EXPECT_EQ(std::get<reaction::Open>(react(npc::Spoke{9, lib::Answer{lib::Answer::Window{4}}},
                                             asked)).window,
              Window::Square);
    EXPECT_EQ(react(npc::Spoke{9, lib::Answer{lib::Answer::GuildMaster{}}}, asked),
              Reaction(reaction::Open{Window::GuildMaster, flags::NPC_PANEL2, false, 9, 0}));
    EXPECT_EQ(react(npc::Spoke{9, lib::Answer{lib::Answer::ServerCommand{}}}, asked),
              Reaction(reaction::Nothing{}));
    EXPECT_EQ(react(npc::Bought{}, asked), Reaction(reaction::ShopDone{true}));
    EXPECT_EQ(react(npc::Repaired{0}, asked), Reaction(reaction::Nothing{}));
    // A repair amount of 120 gives sound 37, while an amount of 0 just above gives no reaction.
    EXPECT_EQ(react(npc::Repaired{120}, asked), Reaction(reaction::Sound{37}));
    EXPECT_EQ(react(npc::Trainer{2}, asked), Reaction(reaction::Open{Window::Trainer, 0, true, 2, 0}));
    // A time answer without a ticket asked only clears the flag.
    EXPECT_EQ(react(npc::ChaosTime{60, 0}, asked), Reaction(reaction::Nothing{}));
    asked = true;
    // The same answer now yields the times because a ticket was asked about. It also uses up the
    // question, so a second time answer would again show nothing.
    EXPECT_TRUE(std::holds_alternative<reaction::ChaosTimes>(react(npc::ChaosTime{60, 0}, asked)));
    EXPECT_FALSE(asked);
}

// The rates are the first two window bytes, 60 and 45. NPC 369 gives house 1 although the window's
// kind is 0, so the NPC wins. NPC 12 is no house and leaves the choice to the kind: 2 gives house
// 2, and so does the out-of-range 7.
TEST(NpcAnswers, HarmonyOpensWithTheHouseAndRates) {
    bool asked = false;
    vorn_client::harmony::Window window;
    window.kind = 0;
    window.bytes = {60, 45, 0, 0, 0, 0};
    // The NPC names the house; an NPC that is no house falls back on the window's kind.
    EXPECT_EQ(react(npc::Harmony{369, window}, asked),
              Reaction(reaction::OpenHarmony{1, 60, 45}));
    window.kind = 2;
    EXPECT_EQ(react(npc::Harmony{12, window}, asked), Reaction(reaction::OpenHarmony{2, 60, 45}));
    window.kind = 7;
    EXPECT_EQ(react(npc::Harmony{12, window}, asked), Reaction(reaction::OpenHarmony{2, 60, 45}));
}

TEST(NpcAnswers, EntryRefusals) {
    bool asked = false;
    // The square answer is the server's code: 0 let in, the refusals 1.. in order, others kept.
    using Sq = lib::SquareRefusal;
    // An empty entry holds success and gives 0; std::unexpected holds the refusal. The named
    // refusals have fixed codes, such as 3 for TooHigh, while Other carries its own number
    // through. The reaction keeps the whole outcome, leaving the choice of notice to the code that
    // applies it.
    const std::vector<std::pair<vorn_3d::session::Entry<Sq>, std::uint8_t>> square{
        {{}, 0},
        {std::unexpected(Sq(Sq::NoTicket{})), 1},
        {std::unexpected(Sq(Sq::TooHigh{})), 3},
        {std::unexpected(Sq(Sq::Outlaw{})), 6},
        {std::unexpected(Sq(Sq::Other{9})), 9},
    };
    for (const auto& [outcome, code] : square) {
        EXPECT_EQ(square_code(outcome), code);
        EXPECT_EQ(react(npc::SquareEntry{outcome}, asked),
                  Reaction(reaction::SquareAnswered{outcome}));
    }
    // A refused castle or chaos entry closes the window and shows the refusal's notice.
    const Texts texts(std::vector<std::string>(900, "t"));
    auto with = [&](const vorn_3d::session::NpcAnswer& a) {
        return npc_reaction(a, {}, asked, texts);
    };
    using Ca = lib::CastleRefusal;
    EXPECT_EQ(with(npc::CastleEntry{std::unexpected(Ca(Ca::Other{8}))}),
              Reaction(reaction::Close{vorn_3d::ui::interface::castle::refusal_notice(6, 8, texts)}));
    // A refusal code with no notice, such as 200, still closes the window but shows nothing.
    EXPECT_EQ(with(npc::CastleEntry{std::unexpected(Ca(Ca::Other{200}))}),
              Reaction(reaction::Close{}));
    const auto chaos = with(npc::ChaosEntry{std::unexpected(lib::ChaosRefusal(
        lib::ChaosRefusal::NotOpen{}))});
    ASSERT_TRUE(std::holds_alternative<reaction::Close>(chaos));
    EXPECT_TRUE(std::get<reaction::Close>(chaos).notice);
}

// Offline there is no server to ask, so the answer is made on the spot with both times 0. It needs
// a pending question and the time action together; the first call lacks the question and the
// second has the wrong action.
TEST(ItemActions, OfflineTimeQuestionAnswersAtOnce) {
    vorn_3d::ui::interface::Interface ui;
    const Texts texts;
    const auto time = act::pack(22, 3, 0);
    // Nobody asked about a ticket: nothing to show.
    offline_time(time, ui, texts);
    EXPECT_FALSE(ui.chaos_entry);
    ui.ticket_asked = 1;
    ui.ticket_slot = 12;
    offline_time(act::pack(act::MIX, 3, 0), ui, texts);
    EXPECT_FALSE(ui.chaos_entry);
    // The MIX action before this left the question standing, so this call can still answer it.
    // Answering clears ticket_asked and carries slot 12 into the entry window, so the ticket stays
    // known after the question is gone.
    offline_time(time, ui, texts);
    EXPECT_EQ(ui.ticket_asked, 0);
    ASSERT_TRUE(ui.chaos_entry);
    EXPECT_EQ(ui.chaos_entry->slot, 12);
    EXPECT_EQ(ui.chaos_entry->lines, vorn_3d::ui::interface::chaos_entry::time_texts(0, 0, texts));
}

}  // namespace
