// Every inbound rule from a known payload: the variant and its fields, and, for a payload at
// the rule's least length, what one byte less gives.

#include <vorn_client/proto/msg.hpp>

#include <gtest/gtest.h>

#include "../msg/hex.hpp"

#include <set>
#include <string>
#include <vector>

using namespace vorn_client;
using namespace vorn_client::proto;
using frame::FrameKind;
using msg::Msg;
using M = msg::Msg;
using msg_test::hex;
using Bytes = std::vector<std::uint8_t>;

// Seven item bytes (group 3, index 5, level 3, durability 30) and a 10-byte name field "ab".
#define ITEM " 05 18 1E 00 00 30 00"
// These are macros and not constants because the rows join them to other literals at compile time.
// The leading space parts them from the text before, but nothing parts them from the text after:
// "00" NAME "68 69" ends in "0068 69", so hex has to take digits in pairs whether or not a space
// stands between.
#define NAME " 61 62 00 00 00 00 00 00 00 00"
// A score record: name "ab", two ignored bytes, score s, experience 2, money 3.
#define SCORE(s) NAME " 00 00 " s " 00 00 00 02 00 00 00 03 00 00 00"

namespace {

constexpr auto C1 = FrameKind::C1;
constexpr auto C2 = FrameKind::C2;
constexpr auto C3 = FrameKind::C3;
constexpr auto C4 = FrameKind::C4;

// The same seven bytes as ITEM, decoded without the message parser: 5 is the index, 0x18 holds
// level 3, 0x1E is durability 30 and the high half of 0x30 is group 3. Change both together, or
// the rows that carry ITEM stop matching.
const items::Item kItem =
    items::Item::decode(std::array<std::uint8_t, 7>{5, 0x18, 0x1E, 0, 0, 0x30, 0});

// Pads but does not cut: a size below the written length, 0 included, leaves the bytes as they
// are. "FA 01 02" with size 9 gets six zeros, which keeps rows with long empty tails short.
Bytes payload(std::string_view text, std::size_t size) {
    Bytes p = hex(text);
    if (p.size() < size)
        p.resize(size, 0);
    return p;
}

// The opcode that `Unknown` reports for a payload.
std::uint8_t opcode_of(FrameKind kind, const Bytes& p) {
    // C3 and C4 payloads have the serial byte ahead of the opcode. With no byte at that place the
    // answer is 0, the same value the parser reports: C3 with just "00" has a serial but no
    // opcode.
    std::size_t at = kind == C3 || kind == C4 ? 1 : 0;
    return p.size() > at ? p[at] : 0;
}

// Takes the bytes by value, so a caller that passes its own vector keeps it and can shorten it for
// a second parse.
Msg parse(FrameKind kind, Bytes p) {
    return msg::parse(frame::Frame{kind, std::move(p)});
}

// One payload and the message it must give. Rows that share an opcode show what a longer payload,
// another sub-code or another count changes.
struct Row {
    FrameKind kind;
    std::string text;  // the payload in hex (C3 and C4: serial byte first)
    // Also used to reach an exact length that the rule depends on, as with "93 01 FE" at 26 and at
    // 27 bytes, which give different variants.
    std::size_t size;  // zero-padded to this length; 0: as written
    Msg want;
    // False means that the shorter payload is not tried, often because it is still a good message:
    // "D9 00 05 00 0A 39" without its last byte is a Damage whose last two fields are 0.
    bool least;  // the payload is at the rule's least length: one byte less is Unknown
};

// In the variants' order, so that the table also shows that order.
const std::vector<Row>& rows() {
    using Check = update::UpdateCheck;
    // Built on the first call, when kItem has already been initialised. Some opcodes serve several
    // variants, and their rows pin down the choice. For 0x93, 26 bytes give a SquareResult even
    // with FF or FE in the third byte; at 27 bytes FF gives a CastleResult, FE a ChaosResult and
    // 00 a SquareResult. For 0x91 with 04, four bytes give an EventTime and five a ChaosTime,
    // whose 0x1234 is split over the third and fifth bytes. For 0x92, 03, 06 and 07 are a
    // Countdown, 00 and 02 a SquareCountdown.
    static const std::vector<Row> table = {
        {C2, "FA 01 00 00 01 00 02 00 03", 0, M::Update{Check::UpToDate{{1, 2, 3}}}, true},
        {C2, "FA 01 02", 9, M::Update{Check::NotOffered{}}, true},
        {C2, "FA 01 03 00 01 00 02 00 03", 0, M::Update{Check::Unsupported{{1, 2, 3}}}, true},
        {C2, "FA 02 00 01 00 00 00 00 00 01 00", 0, M::UpdateChunk{0, 1, 0x100, {}}, true},
        {C2, "FA 02 02 01 00 00 00 00 00 01 00 AA BB", 0, M::UpdateChunk{2, 1, 0x100, {0xAA, 0xBB}},
         false},
        {C1, "F1 00 07 12 34", 0, M::Greeting{0x1234}, true},
        {C1, "F1 01 03", 0, M::LoginResult{3}, true},
        {C1, "F3 00 00 00 00", 0, M::CharacterList{}, true},
        {C1, "F3 01 01" NAME "04 2C 01 20", 0,
         M::CharacterCreated{msg::CharEntry{"ab", 300, std::nullopt, 4, 0x20}}, false},
        {C1, "F3 01 01" NAME "04 2C 01", 0,
         M::CharacterCreated{std::unexpected(M::CreateRefusal{1, std::nullopt})}, false},
        {C1, "F3 01 01 01 2C", 0,
         M::CharacterCreated{std::unexpected(M::CreateRefusal{1, std::nullopt})}, false},
        {C1, "F3 01 03 01 2C 01", 0,
         M::CharacterCreated{
             std::unexpected(M::CreateRefusal{3, msg::CreateReason::ClassLocked{300}})},
         false},
        {C1, "F3 01 03 02", 0,
         M::CharacterCreated{
             std::unexpected(M::CreateRefusal{3, msg::CreateReason::ClassClosed{}})},
         false},
        {C1, "F3 01 05", 0, M::CharacterCreated{std::unexpected(M::CreateRefusal{5, std::nullopt})},
         true},
        {C1, "F3 02 01", 0, M::CharacterDeleted{1}, true},
        {C3, "00 F3 03 82 2D 00 03", 0, M::EnterWorld{{0, 130, 45}, 3, std::nullopt}, true},
        {C3, "00 F3 03 82 2D 00 03", 46, M::EnterWorld{{0, 130, 45}, 3, std::nullopt}, false},
        {C3, "00 F1 02 01", 0, M::BackToList{}, true},
        {C3, "00 1C 01 03 82 2D", 0, M::Teleported{1, {3, 130, 45}}, true},
        {C3, "00 F3 04 82 2D 03", 0, M::Respawned{{3, 130, 45}, std::nullopt}, true},
        {C3, "00 F3 04 82 2D 03 00 64 00 32 00 00 00 00 00 40 E2 01 00 A0 86 01 00", 0,
         M::Respawned{{3, 130, 45}, M::RespawnStats{100, 50, 123456, 100000}}, false},
        {C3, "00 F3 04 82 2D 03", 22, M::Respawned{{3, 130, 45}, std::nullopt}, false},
        {C1, "26 FF 01 2C", 0, M::Life{300}, true},
        {C1, "26 FE 01 2C", 0, M::MaxLife{300}, true},
        {C1, "27 FF 00 32", 0, M::Mana{50}, true},
        {C1, "27 FE 00 64", 0, M::MaxMana{100}, true},
        {C1, "D9 00 05 00 0A", 0, M::Damage{5, 10, 0, 0}, true},
        {C1, "D9 00 05 00 0A 39", 0, M::Damage{5, 10, 6, 9}, false},
        {C1, "D9 80 05 00 0A 03", 0, M::Damage{5, 10, 3, 3}, false},
        {C3, "00 16 12 34 00 64", 0, M::Experience{0x1234, 100}, true},
        {C1, "F3 05 0A 00 05 00 C8 00 64 00", 0, M::LevelUp{10, 5, 200, 100}, true},
        {C1, "F3 06 10 00 05 00", 0, M::PointAdded{msg::Stat::Strength, 5}, true},
        {C1, "F3 06 14 00 05 01", 0, M::PointAdded{msg::Stat::Command, 0x105}, true},
        {C1, "A9 01 00 05 03", 0, M::PetInfo{1, 0, 5, 3, std::nullopt}, true},
        {C1, "A9 00 00 05 03 00 00 00 00 00 FF", 0, M::PetInfo{0, 0, 5, 3, 255}, false},
        {C1, "A7 00 02 12 34", 0, M::RavenStance{2, std::nullopt}, true},
        {C1, "A7 00 03 12 34", 0, M::RavenStance{3, 0x1234}, true},
        {C1, "A8 00 01 12 34 56 78", 0, M::RavenStrike{true, 0x1234, 0x5678}, true},
        {C1, "A8 00 02 12 34 56 78", 0, M::RavenStrike{false, 0x1234, 0x5678}, true},
        {C1, "F3 11 00 00", 0, M::Skills{}, true},
        {C1, "F3 11 02 00 00 05 00 00 07 00", 0, M::Skills{{5, 7}}, false},
        {C1, "F3 11 FE 00 00", 0, M::Skills{}, false},  // a count of 254 over no records
        {C1, "F3 11 FE 00 00 2A", 0, M::SkillAdded{42}, false},
        {C1, "F3 11 FF 00 00 2A", 0, M::SkillRemoved{42}, false},
        {C1, "F3 30 01 02 03 04 05 06 07 08 09 0A", 0,
         M::SkillKeys{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, true},
        {C3, "00 1E 09 12 34 82 2D 03", 0, M::AreaCast{9, 0x1234, 130, 45, 3}, true},
        {C3, "00 19 09 12 34 80 05", 0, M::Cast{9, 0x1234, 5, true}, true},
        {C3, "00 19 09 12 34 00 05", 0, M::Cast{9, 0x1234, 5, false}, true},
        {C1, "BA 12 34 28 03", 0, M::SkillCharge{0x1234, 40, 3}, true},
        {C1, "48 12 34 10", 0, M::Effect{0x1234, 16}, true},
        {C1, "1B 28 12 34", 0, M::EffectEnded{40, 0x1234}, true},
        {C1, "18 12 34 0B 78", 0, M::Action{0x1234, msg::Dir{3}, 120, std::nullopt}, true},
        {C1, "18 12 34 03 78 00", 0, M::Action{0x1234, msg::Dir{3}, 120, std::nullopt}, false},
        {C1, "18 12 34 03 78 00 07", 0, M::Action{0x1234, msg::Dir{3}, 120, 7}, false},
        {C1, "25 12 34 05 23 00 01 00 30 00", 0, M::GearChanged{0x1234, 2, 7, 3, 5, true, true},
         true},
        {C1, "25 92 34 FF 0F 00 40 00 F0 00", 0,
         M::GearChanged{0x9234, 0, 0, 15, 0xFF, false, false}, true},
        {C1, "0D 01", 11, M::Notice{1, ""}, true},
        {C1, "0D 00 00 00 00 00 00 00 00 00 00 68 69", 0, M::Notice{0, "hi"}, false},
        {C1, "0D 0A 02", 11, M::Notice{10, ""}, true},
        {C1, "0D 0A 01", 11, M::BottomNotice{"", 0, 0, 0}, true},
        {C1, "0D 0A 01 00 00 00 2C 01 05 00 07 68 69", 0, M::BottomNotice{"hi", 300, 5, 7}, false},
        {C2, "12 05", 0, M::PlayersInSight{}, true},
        {C2, "13 00", 0, M::MonstersInSight{}, true},
        {C2, "13 02 81 23 01 02 00 00 00 00 00 00 0A 0B 00 00 00 00", 0,
         M::MonstersInSight{{{0x0123, 0x0102, 10, 11}}}, false},
        {C2, "1F 00", 0, M::SummonsInSight{}, true},
        {C1, "F3 20 32", 0, M::Percent{50}, true},
        {C1, "17 92 34", 0, M::Died{0x9234}, true},
        {C2, "20 00", 0, M::GroundItems{}, true},
        {C2, "21 00", 0, M::GroundItemsGone{}, true},
        {C2, "21 02 81 23 00 05", 0, M::GroundItemsGone{{0x0123, 5}}, false},
        {C3, "00 22 FF", 0, M::PickedUp{msg::PickupRefused{}}, true},
        {C3, "00 22 FF", 8, M::PickedUp{msg::PickupRefused{}}, false},
        {C3, "00 22 FE 00 01 86 A0", 0, M::PickedUp{msg::PickupGold{100000}}, true},
        {C3, "00 22 05" ITEM, 0, M::PickedUp{msg::PickupItem{5, kItem}}, true},
        {C4, "00 F3 10 00", 0, M::Inventory{}, true},
        {C4, "00 F3 10 01 0C" ITEM, 0, M::Inventory{{{12, kItem}}}, false},
        {C1, "28 0C", 0, M::ItemGone{12}, true},
        {C1, "2A 0C 1E", 0, M::Durability{12, 30}, true},
        {C1, "F3 14 0C" ITEM, 0, M::ItemPut{12, kItem}, true},
        {C1, "42 00 00", 0, M::PartyList{}, true},
        {C1, "43", 0, M::PartyDissolved{}, true},
        {C1, "44 00", 0, M::PartyLife{}, true},
        {C1, "44 02 35 00 1A 00", 0, M::PartyLife{{{3, 5}, {1, 10}}}, false},
        {C2, "31 00 00", 0, M::ItemList{}, true},
        {C2, "31 02 01 0C" ITEM, 0, M::ItemList{{{12, kItem}}}, false},
        {C2, "31 03 00", 0, M::MixFailedBox{}, true},
        {C2, "31 05 00", 0, M::ReviveFailedBox{}, true},
        {C3, "00 30 03", 0, M::NpcOpened{3}, true},
        {C3, "00 30 14", 0, M::NpcOpened{0x14}, true},
        {C3, "00 30 12", 0, M::HarmonyOpened{1, {}}, true},
        {C3, "00 30 11 09 08", 0, M::HarmonyOpened{0, {9, 8, 0, 0, 0, 0}}, false},
        {C3, "00 30 13 01 02 03 04 05 06 07", 0, M::HarmonyOpened{2, {1, 2, 3, 4, 5, 6}}, false},
        {C1, "86 07", 0, M::Mixed{7, std::nullopt}, true},
        {C1, "86 07 FF FF FF FF FF FF FF", 0, M::Mixed{7, std::nullopt}, false},
        {C1, "86 01" ITEM, 0, M::Mixed{1, kItem}, false},
        {C1, "32 FF", 0, M::Bought{}, true},
        {C1, "32 0C" ITEM, 0, M::Bought{msg::SlotItem{12, kItem}}, true},
        {C1, "33", 0, M::Sold{false, 0}, true},
        {C1, "33 00 A0 86 01 00", 0, M::Sold{false, 0}, false},
        {C1, "33 01 A0 86 01", 0, M::Sold{false, 0}, false},
        {C1, "33 01 A0 86 01 00", 0, M::Sold{true, 100000}, false},
        {C1, "34 00 A0 86 01 00", 0, M::Repaired{100000}, true},
        {C1, "81 01 64 00 00 00 C8 00 00 00", 0, M::WarehouseGold{100, 200}, true},
        {C3, "00 24 00 0C", 0, M::ItemMoved{0, 12}, true},
        {C1, "D7 12 34 82 2D", 0, M::Moved{0x1234, 130, 45, std::nullopt}, true},
        {C1, "D7 12 34 82 2D 35", 0, M::Moved{0x1234, 130, 45, msg::Dir{3}}, false},
        {C1, "14 00", 0, M::Gone{}, true},
        {C1, "14 01 81 23", 0, M::Gone{{0x8123}}, false},
        {C1, "F3 08 12 34 02", 0, M::PlayerMark{0x1234, 2}, true},
        {C1, "00" NAME, 0, M::Chat{"ab", ""}, true},
        {C1, "00" NAME "68 69", 0, M::Chat{"ab", "hi"}, false},
        {C1, "02" NAME, 0, M::Whisper{"ab", ""}, true},
        {C1, "0E 78 56 34 12", 0, M::PingEcho{0x12345678}, true},
        {C1, "29 01 2C 01", 0, M::Drink{1, 300}, true},
        {C1, "FB 01 12 34 00 00" NAME, 0, M::SummonOwner{0x1234, "ab"}, true},
        {C1, "FB 02 12 34 00 07 32", 0, M::SummonState{0x1234, 7, 50, 0}, true},
        {C1, "FB 02 12 34 00 07 32 01 02 03", 0, M::SummonState{0x1234, 7, 50, 0x010203}, false},
        {C1, "F3 40 03 07", 0, M::ServerCommand{3, 7}, true},
        {C1, "9A 02", 0, M::CastleEntry{2}, true},
        {C1, "9B 00 01 00 02 00 03 00 05 80 01", 0, M::CastleState{0, 0, 1, 0x20003, 5, 1}, true},
        {C1, "9B 0C 01 00 02 00 03 00 FF FF FF", 0,
         M::CastleState{5, 12, 1, 0x20003, std::nullopt, std::nullopt}, true},
        {C1, "9B 04 00 00 00 00 00 00 FE FF 00", 0,
         M::CastleState{4, 4, 0, 0, 0x7FFE, std::nullopt}, true},
        {C1, "92 03", 0, M::Countdown{msg::CountdownKind::EntryCloses{}, 3}, true},
        {C1, "92 06", 0, M::Countdown{msg::CountdownKind::Closes{}, 6}, true},
        {C1, "92 07", 0, M::Countdown{msg::CountdownKind::Other{7}, 7}, true},
        {C1, "93 01 FF" NAME "00 00 0A 00 00 00 14 00 00 00 1E 00 00 00", 0,
         M::CastleResult{true, "ab", 10, 20, 30}, false},
        {C1, "93 02 FF" NAME "00 00 0A 00 00 00 14 00 00 00 1E 00 00 00", 0,
         M::CastleResult{false, "ab", 10, 20, 30}, false},
        {C1, "90 03", 0, M::SquareEntry{3}, true},
        {C1, "91 02 05", 0, M::EventTime{2, 5}, true},
        {C1, "91 04 05 06", 0, M::EventTime{4, 5}, false},
        {C1, "92 00", 0, M::SquareCountdown{msg::SquareCountdownKind::EntryCloses}, true},
        {C1, "92 02", 0, M::SquareCountdown{msg::SquareCountdownKind::Ends}, true},
        {C1, "93 00 00", 0, M::SquareResult{false, 0, std::nullopt, {}}, true},
        {C1, "93 01 FF", 26, M::SquareResult{true, 1, std::nullopt, {}}, false},
        {C1, "93 01 FE", 26, M::SquareResult{true, 1, std::nullopt, {}}, false},
        {C1, "93 02 00" SCORE("01"), 0, M::SquareResult{true, 2, std::nullopt, {}}, false},
        {C1, "93 01 03" SCORE("01") SCORE("02") SCORE("03"), 0,
         M::SquareResult{
             true, 1, msg::ScoreEntry{"ab", 1, 2, 3}, {{"ab", 2, 2, 3}, {"ab", 3, 2, 3}}},
         false},
        {C1, "93 01 05" SCORE("01") SCORE("02") SCORE("03") "00 00", 0,
         M::SquareResult{
             true, 1, msg::ScoreEntry{"ab", 1, 2, 3}, {{"ab", 2, 2, 3}, {"ab", 3, 2, 3}}},
         false},
        {C1, "93 01 02" SCORE("01") SCORE("02") SCORE("03"), 0,
         M::SquareResult{true, 1, msg::ScoreEntry{"ab", 1, 2, 3}, {{"ab", 2, 2, 3}}}, false},
        {C1, "91 04 12 07 34", 0, M::ChaosTime{0x1234, 7}, false},
        {C1, "AF 01 03", 0, M::ChaosEntry{3}, true},
        {C1, "9B 05 01 02 03 04 06 07", 0, M::ChaosState{3, 0x04030201, 6, 7}, true},
        {C1, "9B 08 00 00 00 00 00 00", 0, M::ChaosState{0, 0, 0, 0}, true},
        {C1, "9B 0A 00 00 00 00 00 00", 0, M::ChaosState{2, 0, 0, 0}, true},
        {C1, "93 01 FE", 27, M::ChaosResult{true, 0, 0, 0}, false},
        {C1, "93 00 FE" NAME "00 00 0A 00 00 00 14 00 00 00 1E 00 00 00", 0,
         M::ChaosResult{false, 10, 20, 30}, false},
        {C3, "00 36" NAME, 0, M::TradeAsked{"ab"}, true},
        {C1, "37 01" NAME "32 00", 0, M::TradeOpened{"ab", 50}, true},
        {C1, "39 0C" ITEM, 0, M::TheyPut{12, kItem}, true},
        {C1, "38 0C", 0, M::TheyTook{12}, true},
        {C1, "3A 01", 0, M::GoldTaken{}, true},
        {C1, "3B 00 A0 86 01 00", 0, M::TheirGold{100000}, true},
        {C1, "3C 01", 0, M::TheirOk{1}, true},
        {C1, "37 00", 0, M::TradeDeclined{}, true},
        {C1, "37 00", 11, M::TradeDeclined{}, false},
        {C1, "37 00", 12, M::TradeDeclined{}, false},  // an empty name is no name
        {C1, "37 02" NAME, 0, M::TradeDeclined{"ab"}, false},
        {C1, "3D 02", 0, M::TradeClosed{2}, true},
        {C2, "65 00", 0, M::GuildAssign{}, true},
        {C2, "65 01 07 00 00 00 80 00 00 81 23 00 00 00", 0, M::GuildAssign{{{0x0123, 7, true}}},
         false},
        {C1, "66", 55, M::GuildInfo{}, true},
        {C1, "5D 81 23", 0, M::GuildCleared{0x0123}, true},
        {C2, "52", 21, M::GuildList{}, true},
        {C2, "52 00 00 00 00 10 27 00 00", 21, M::GuildList{10000, std::nullopt, {}}, true},
        {C2, "52 00 01 00 00 FF FF FF FF 00 61 62 00 00 00 00 00 00 00 00 00" NAME "00 85 80", 0,
         M::GuildList{0, "ab", {{"ab", true, 5, 0x80, true}}}, false},
        {C1, "54", 0, M::GuildMasterAsks{}, true},
        {C1, "55", 0, M::GuildCreated{}, true},
        {C1, "56", 0, M::GuildCreateClosed{}, true},
        {C1, "50 12 34", 0, M::GuildAsked{0x1234}, true},
        {C1, "51 00", 0, M::GuildAnswered{msg::GuildAnswer::No{}, 0}, true},
        {C1, "51 01", 0, M::GuildAnswered{msg::GuildAnswer::Yes{}, 1}, true},
        {C1, "51 07", 0, M::GuildAnswered{msg::GuildAnswer::Level{}, 7}, true},
        {C1, "51 03", 0, M::GuildAnswered{msg::GuildAnswer::Other{3}, 3}, true},
        {C1, "51 C8", 0, M::GuildAnswered{msg::GuildAnswer::Other{200}, 200}, true},
        {C1, "40 12 34", 0, M::PartyAsked{0x1234}, true},
        {C1, "41 03", 0, M::PartyAnswered{msg::PartyAnswer::Gone{}, 3}, true},
        {C1, "41 09", 0, M::PartyAnswered{msg::PartyAnswer::Other{9}, 9}, true},
        {C2, "C0 03 01 00", 0, M::FriendList{3, 1, {}}, true},
        {C2, "C0 03 01 02" NAME "FF", 0, M::FriendList{3, 1, {{"ab", false, 0xFF}}}, false},
        {C1, "C1 01" NAME "05", 0, M::FriendAdded{msg::FriendAnswer::Yes{}, 1, {"ab", true, 5}},
         true},
        {C1, "C1 00" NAME "FF", 0,
         M::FriendAdded{msg::FriendAnswer::NoSuchCharacter{}, 0, {"ab", false, 0xFF}}, true},
        {C1, "C1 09" NAME "01", 0, M::FriendAdded{msg::FriendAnswer::Other{9}, 9, {"ab", true, 1}},
         true},
        {C1, "C2" NAME, 0, M::FriendAsked{"ab"}, true},
        {C1, "C3 01" NAME, 0, M::FriendRemoved{true, "ab"}, true},
        {C1, "C3 02" NAME, 0, M::FriendRemoved{false, "ab"}, true},
        {C1, "C4" NAME "05", 0, M::FriendOnline{"ab", 5}, true},
        {C1, "C5 01 07 00 00 00", 0, M::LetterSent{1, 7}, true},
        {C1, "C6 00 07 00" NAME, 77, M::LetterArrived{{"ab", "", "", "", 7, false, false}}, true},
        {C2, "C7 07 00 02 00", 25, M::Letter{7, ""}, true},
        {C1, "C8 01 07 00", 0, M::LetterDeleted{true, 7}, true},
        {C1, "46 00 08 02 00", 0, M::TerrainChanged{false, 8, false, {}}, true},
        {C1, "46 00 08 01 01 0A 0B 0C 0D 0E", 0,
         M::TerrainChanged{false, 8, true, {{10, 11, 12, 13}}}, false},
        {C1, "46 01 04 02 02 0A 0B 0C 0D 0E", 0,
         M::TerrainChanged{true, 4, true, {{10, 11, 10, 11}, {12, 13, 12, 13}}}, false},
    };
    // The table is static, so the reference outlives the call and the tests share one copy. A new
    // row belongs beside the others of its variant, since TableCoversTheVariantsInOrder rejects a
    // row whose variant comes earlier than the one before it.
    return table;
}

// Shows the text and size as the row states them, not the padded bytes, so that a failure can be
// found by searching the table.
std::string describe(const Row& r) {
    return fmt::format("{} [{}] size {}", frame::describe(r.kind), r.text, r.size);
}

}  // namespace

// The checks are EXPECT and not ASSERT, so one bad row does not hide the rows after it.
TEST(Parse, EveryRuleFromItsBytes) {
    for (const Row& r : rows()) {
        Bytes p = payload(r.text, r.size);
        Msg got = parse(r.kind, p);
        // The index is compared apart from the value: a failure here means that the wrong rule was
        // taken, while a failure in the next check alone means that the right rule read a field
        // wrongly.
        EXPECT_EQ(got.index(), r.want.index()) << describe(r);
        EXPECT_TRUE(got == r.want) << describe(r);
        // A row marked least needs at least one byte, because pop_back on an empty vector is
        // undefined. The least length matters from both sides: the full payload must parse, and
        // one byte less must not give a message with missing fields.
        if (r.least) {
            p.pop_back();
            Msg shorter = parse(r.kind, p);
            // The expected opcode is taken from p after the cut. For most rows it is unchanged, as
            // "F1 00 07 12 34" still reports 0xF1, but the row "43" is left with no bytes and must
            // report 0.
            EXPECT_TRUE((shorter == Msg{M::Unknown{r.kind, opcode_of(r.kind, p)}}))
                << describe(r) << " one byte short gave variant " << shorter.index();
        }
    }
}

// Guards the table itself and parses nothing: it reads the variant of each expected message, so a
// variant added to Msg without a row here fails the count below.
TEST(Parse, TableCoversTheVariantsInOrder) {
    std::set<std::size_t> seen;
    std::size_t last = 0;
    for (const Row& r : rows()) {
        // Equal indexes are allowed, since a variant may have several rows; just a step back
        // fails. Starting last at 0 lets the first row pass.
        EXPECT_GE(r.want.index(), last) << describe(r);
        last = r.want.index();
        // The set counts a variant once however many rows it has, which is what the comparison
        // with the variant count needs.
        seen.insert(last);
    }
    // Every variant but Unknown, which the next tables give.
    EXPECT_EQ(seen.size(), msg::msg_variant_count - 1);
    EXPECT_TRUE(std::holds_alternative<M::Update>(Msg{M::Update{}}));
    // Indexes start at 0, so 113 alternatives stand before Unknown. Adding or removing one of them
    // moves this number, and it must be changed together with the table.
    EXPECT_EQ(Msg{M::Unknown{}}.index(), 113u);
}

// Payloads that no rule accepts. The parser reports them as an ordinary value that carries the
// frame kind and the opcode, not as an error.
TEST(Parse, UnknownFrames) {
    struct Case {
        FrameKind kind;
        std::string text;
        std::size_t size;
        // Written out by hand and not taken from opcode_of, so these cases also check the two
        // by-hand readings: 0 when the payload is too short, and the second byte for C3 and C4.
        std::uint8_t opcode;
    };
    // Three reasons for refusal are mixed here. Some payloads are one byte short: "66" has 54
    // bytes where 55 parse, and "9B 00" has 10 where 11 do. Some come in the wrong frame kind.
    // Others have a sub-code outside the known ones: stats run from 0x10 to 0x14, so 0x0F and 0x15
    // try both sides. Several of these last are padded to 16 bytes, so that a short length cannot
    // be what refuses them.
    const std::vector<Case> cases = {
        {C1, "", 0, 0},  // too short for an opcode
        {C2, "", 0, 0},
        {C3, "00", 0, 0},
        {C4, "", 0, 0},
        {C2, "55", 0, 0x55},                 // no rule
        {C2, "00" NAME, 0, 0x00},            // chat is a C1 message
        {C1, "1C 00 00 00 00 00", 0, 0x1C},  // a C3 message in a C1 frame
        {C1, "F3 10 00 00", 0, 0xF3},        // the inventory comes in C4 frames only
        {C4, "00 F3 11 00", 0, 0xF3},
        {C1, "F3 06 15 00 05 00", 0, 0xF3},  // no such stat
        {C1, "F3 06 0F 00 05 00", 0, 0xF3},
        {C1, "F3 07", 16, 0xF3},
        {C1, "F3 11 FE", 0, 0xF3},  // shorter than the skill list's header
        {C1, "F1 02", 8, 0xF1},
        {C3, "00 F1 02 02", 0, 0xF1},
        {C1, "26 00 01 2C", 0, 0x26},
        {C1, "A9 02 00 05 03", 0, 0xA9},  // no such pet
        {C1, "A7 00 04 00 00", 0, 0xA7},  // no such stance
        {C1, "A7 01 02 00 00", 0, 0xA7},
        {C1, "A8 01 01 12 34 56 78", 0, 0xA8},
        {C1, "AF 02 03", 0, 0xAF},
        {C1, "3A 00", 0, 0x3A},
        {C1, "81 02", 10, 0x81},
        {C1, "FB 03", 16, 0xFB},
        {C1, "37 01" NAME "32", 0, 0x37},  // an opened trade needs its level
        {C1, "32 0C 00 00 00 00 00 00", 0, 0x32},
        {C1, "93 00", 0, 0x93},
        {C1, "91 04", 0, 0x91},
        {C1, "9B 05", 7, 0x9B},
        {C1, "9B 00", 10, 0x9B},
        {C1, "66", 54, 0x66},
        {C3, "00 22 FE 00 01 86", 0, 0x22},
        {C3, "00 22 05 00 00 00 00 00 00", 0, 0x22},
        {C3, "00 F3 05", 16, 0xF3},
        {C2, "FA 01 04 00 01 00 02 00 03", 0, 0xFA},  // no such status
        {C2, "FA 01 01 00 01 00 02 00 03", 150, 0xFA},
        {C2, "FA 03", 16, 0xFA},
    };
    for (const auto& c : cases) {
        Msg got = parse(c.kind, payload(c.text, c.size));
        // Kind and opcode are compared along with the variant, so an Unknown that names the wrong
        // frame or byte fails too.
        EXPECT_TRUE((got == Msg{M::Unknown{c.kind, c.opcode}}))
            << frame::describe(c.kind) << " [" << c.text << "] gave variant " << got.index();
    }
}
