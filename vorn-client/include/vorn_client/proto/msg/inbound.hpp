#pragma once
// The inbound messages, one small struct each. `Msg` (parse.hpp) is the variant of them all,
// and names each as `Msg::Greeting`, `Msg::Damage`, ...
//
// Fields keep the server's values; where a message leaves a field out (a short form), the field
// is an optional or is documented with the value it then takes.

#include <vorn_client/friends.hpp>
#include <vorn_client/guild.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/answers.hpp>
#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/update.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace vorn_client::proto::msg::inbound {

// ------------------------------------------------------------------ lobby and own character

struct Update {
    update::UpdateCheck check{};
    bool operator==(const Update&) const = default;
};

struct UpdateChunk {
    std::uint8_t status = 0;
    std::uint32_t file = 0;
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> data{};
    bool operator==(const UpdateChunk&) const = default;
};

struct Greeting {
    std::uint16_t id = 0;  // the own character's object id for this connection
    bool operator==(const Greeting&) const = default;
};

struct LoginResult {
    std::uint8_t code = 0;
    bool operator==(const LoginResult&) const = default;
};

struct CharacterList {
    std::vector<CharEntry> characters{};
    bool operator==(const CharacterList&) const = default;
};

// A refused character creation: the server's code and, for some codes, why.
struct CreateRefusal {
    std::uint8_t code = 0;
    std::optional<CreateReason> reason{};
    bool operator==(const CreateRefusal&) const = default;
};

struct CharacterCreated {
    std::expected<CharEntry, CreateRefusal> result{};
    bool operator==(const CharacterCreated&) const = default;
};

struct CharacterDeleted {
    std::uint8_t code = 0;
    bool operator==(const CharacterDeleted&) const = default;
};

// The character's numbers as the enter-world message gives them.
struct EnterStats {
    std::uint32_t experience = 0;
    std::uint16_t points = 0;  // to spend
    std::uint16_t strength = 0;
    std::uint16_t agility = 0;
    std::uint16_t vitality = 0;
    std::uint16_t energy = 0;
    std::uint16_t life = 0;
    std::uint16_t max_life = 0;
    std::uint16_t mana = 0;
    std::uint16_t max_mana = 0;
    std::uint32_t money = 0;
    std::uint16_t command = 0;  // 0 when the message is too short to hold it
    bool operator==(const EnterStats&) const = default;
};

struct EnterWorld {
    Pos pos{};
    std::uint8_t dir = 0;
    std::optional<EnterStats> stats{};
    bool operator==(const EnterWorld&) const = default;
};

struct BackToList {
    bool operator==(const BackToList&) const = default;
};

struct Teleported {
    std::uint8_t gate = 0;  // nonzero after a gate move, 0 after a teleport
    Pos pos{};
    bool operator==(const Teleported&) const = default;
};

struct RespawnStats {
    std::uint16_t life = 0;
    std::uint16_t mana = 0;
    std::uint32_t experience = 0;
    std::uint32_t money = 0;
    bool operator==(const RespawnStats&) const = default;
};

struct Respawned {
    Pos pos{};
    std::optional<RespawnStats> stats{};
    bool operator==(const Respawned&) const = default;
};

struct Life {
    std::uint16_t value = 0;
    bool operator==(const Life&) const = default;
};
struct MaxLife {
    std::uint16_t value = 0;
    bool operator==(const MaxLife&) const = default;
};
struct Mana {
    std::uint16_t value = 0;
    bool operator==(const Mana&) const = default;
};
struct MaxMana {
    std::uint16_t value = 0;
    bool operator==(const MaxMana&) const = default;
};

struct Damage {
    std::uint16_t target = 0;
    std::uint16_t damage = 0;
    std::uint8_t kind = 0;   // min(extra, 6); 0 in the short form
    std::uint8_t extra = 0;  // the low four bits of the flag byte; 0 in the short form
    bool operator==(const Damage&) const = default;
};

struct Experience {
    std::uint16_t creature = 0;  // where the experience came from
    std::uint16_t experience = 0;
    bool operator==(const Experience&) const = default;
};

struct LevelUp {
    std::uint16_t level = 0;
    std::uint16_t points = 0;
    std::uint16_t max_life = 0;
    std::uint16_t max_mana = 0;
    bool operator==(const LevelUp&) const = default;
};

struct PointAdded {
    Stat stat = Stat::Strength;
    std::uint16_t value = 0;
    bool operator==(const PointAdded&) const = default;
};

struct PetInfo {
    std::uint8_t pet = 0;    // 0 the raven, 1 the ashen steed
    std::uint8_t place = 0;  // 0 the inventory
    std::uint8_t slot = 0;
    std::uint8_t level = 0;
    std::optional<std::uint8_t> durability{};
    bool operator==(const PetInfo&) const = default;
};

struct RavenStance {
    std::uint8_t stance = 0;                // 0 Rest, 1 Random, 2 WithOwner, 3 Target
    std::optional<std::uint16_t> target{};  // only with stance 3
    bool operator==(const RavenStance&) const = default;
};

struct RavenStrike {
    bool special = false;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    bool operator==(const RavenStrike&) const = default;
};

struct Skills {
    std::vector<std::uint8_t> skills{};
    bool operator==(const Skills&) const = default;
};

struct SkillAdded {
    std::uint8_t skill = 0;
    bool operator==(const SkillAdded&) const = default;
};

struct SkillRemoved {
    std::uint8_t skill = 0;
    bool operator==(const SkillRemoved&) const = default;
};

struct SkillKeys {
    std::array<std::uint8_t, 10> keys{};  // as sent
    bool operator==(const SkillKeys&) const = default;
};

// ------------------------------------------------------------------ world and sight

struct AreaCast {
    std::uint8_t skill = 0;
    std::uint16_t caster = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t dir = 0;
    bool operator==(const AreaCast&) const = default;
};

struct Cast {
    std::uint8_t skill = 0;
    std::uint16_t caster = 0;
    std::uint16_t target = 0;
    bool flag = false;  // the top bit of the target's first byte: the cast hit
    bool operator==(const Cast&) const = default;
};

struct SkillCharge {
    std::uint16_t id = 0;
    std::uint8_t skill = 0;
    std::uint8_t value = 0;
    bool operator==(const SkillCharge&) const = default;
};

struct Effect {
    std::uint16_t id = 0;
    std::uint8_t effect = 0;
    bool operator==(const Effect&) const = default;
};

struct EffectEnded {
    std::uint8_t skill = 0;
    std::uint16_t id = 0;
    bool operator==(const EffectEnded&) const = default;
};

// A creature in sight acts (action 120: it attacks).
struct Action {
    std::uint16_t id = 0;
    Dir dir{};
    std::uint8_t action = 0;
    std::optional<std::uint16_t> target{};  // absent in the short form

    // The strike kind of an attack: 1 when the message names its target, 0 when it does not
    // (a skill's strike is kind 2). An attack without a target may be on us, so only a
    // targeted one can be told apart as aimed at someone else.
    std::uint16_t first() const { return target ? 1 : 0; }

    bool operator==(const Action&) const = default;
};

// One piece of a player in sight changed.
struct GearChanged {
    std::uint16_t player = 0;
    std::uint8_t slot = 0;  // 0 right hand, 1 left hand, 2 to 6 helm to boots, 7 wings, 8 pet
    std::uint8_t level = 0;
    std::uint8_t group = 0;
    std::uint8_t index = 0;
    bool present = false;
    bool excellent = false;
    bool operator==(const GearChanged&) const = default;
};

struct Notice {
    std::uint8_t type = 0;
    std::string text{};
    bool operator==(const Notice&) const = default;
};

struct BottomNotice {
    std::string text{};
    std::uint16_t word = 0;  // passed on as received
    std::uint8_t first_byte = 0;
    std::uint8_t second_byte = 0;
    bool operator==(const BottomNotice&) const = default;
};

struct PlayersInSight {
    std::vector<PlayerEntry> players{};
    bool operator==(const PlayersInSight&) const = default;
};

struct MonstersInSight {
    std::vector<MonsterEntry> monsters{};
    bool operator==(const MonstersInSight&) const = default;
};

struct SummonsInSight {
    std::vector<SummonEntry> summons{};
    bool operator==(const SummonsInSight&) const = default;
};

struct Percent {
    std::uint8_t value = 0;
    bool operator==(const Percent&) const = default;
};

struct Died {
    std::uint16_t id = 0;
    bool operator==(const Died&) const = default;
};

struct GroundItems {
    std::vector<GroundEntry> items{};
    bool operator==(const GroundItems&) const = default;
};

struct GroundItemsGone {
    std::vector<std::uint16_t> ids{};
    bool operator==(const GroundItemsGone&) const = default;
};

// ------------------------------------------------------------------ items

struct PickedUp {
    Pickup pickup{};
    bool operator==(const PickedUp&) const = default;
};

struct Inventory {
    std::vector<SlotItem> items{};
    bool operator==(const Inventory&) const = default;
};

struct ItemGone {
    std::uint8_t slot = 0;
    bool operator==(const ItemGone&) const = default;
};

struct Durability {
    std::uint8_t slot = 0;
    std::uint8_t durability = 0;
    bool operator==(const Durability&) const = default;
};

struct ItemPut {
    std::uint8_t slot = 0;
    items::Item item{};
    bool operator==(const ItemPut&) const = default;
};

// ------------------------------------------------------------------ party (1)

struct PartyList {
    std::vector<PartyMember> members{};
    bool operator==(const PartyList&) const = default;
};

struct PartyDissolved {
    bool operator==(const PartyDissolved&) const = default;
};

struct PartyLife {
    std::vector<msg::PartyLife> lives{};
    bool operator==(const PartyLife&) const = default;
};

// ------------------------------------------------------------------ NPC windows and shops

// A shop's or the warehouse's contents.
struct ItemList {
    std::vector<SlotItem> items{};
    bool operator==(const ItemList&) const = default;
};

// The fusion kiln box after a failed mix.
struct MixFailedBox {
    std::vector<SlotItem> items{};
    bool operator==(const MixFailedBox&) const = default;
};

// The pet box after a failed revival.
struct ReviveFailedBox {
    std::vector<SlotItem> items{};
    bool operator==(const ReviveFailedBox&) const = default;
};

struct NpcOpened {
    std::uint8_t kind = 0;
    bool operator==(const NpcOpened&) const = default;
};

struct HarmonyOpened {
    std::uint8_t kind = 0;                // 0 to 2
    std::array<std::uint8_t, 6> bytes{};  // those past the message's end are 0
    bool operator==(const HarmonyOpened&) const = default;
};

// The answer to a mix or a revival.
struct Mixed {
    std::uint8_t code = 0;
    std::optional<items::Item> item{};  // absent when missing or sent as seven 0xFF bytes

    // The success flag: bit 0 set when the answer carries an item. A mix or a revival has
    // succeeded only with its code and an item to show for it.
    std::uint8_t flag() const { return item ? 1 : 0; }

    bool operator==(const Mixed&) const = default;
};

struct Bought {
    std::optional<SlotItem> bought{};  // none: refused
    bool operator==(const Bought&) const = default;
};

struct Sold {
    bool ok = false;
    std::uint32_t money = 0;  // 0 when refused
    bool operator==(const Sold&) const = default;
};

struct Repaired {
    std::uint32_t money = 0;  // the money left
    bool operator==(const Repaired&) const = default;
};

struct WarehouseGold {
    std::uint32_t warehouse = 0;
    std::uint32_t inventory = 0;
    bool operator==(const WarehouseGold&) const = default;
};

// Where the server put a moved item.
struct ItemMoved {
    std::uint8_t box = 0;
    std::uint8_t slot = 0;
    bool operator==(const ItemMoved&) const = default;
};

// ------------------------------------------------------------------ sight, chat and pets

struct Moved {
    std::uint16_t id = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::optional<Dir> dir{};  // absent in the short form
    bool operator==(const Moved&) const = default;
};

struct Gone {
    std::vector<std::uint16_t> ids{};
    bool operator==(const Gone&) const = default;
};

struct PlayerMark {
    std::uint16_t player = 0;
    std::uint8_t mark = 0;
    bool operator==(const PlayerMark&) const = default;
};

struct Chat {
    std::string name{};
    std::string text{};
    bool operator==(const Chat&) const = default;
};

struct Whisper {
    std::string name{};
    std::string text{};
    bool operator==(const Whisper&) const = default;
};

struct PingEcho {
    std::uint32_t tick = 0;  // the value the ping carried
    bool operator==(const PingEcho&) const = default;
};

struct Drink {
    std::uint8_t flag = 0;
    std::uint16_t value = 0;
    bool operator==(const Drink&) const = default;
};

struct SummonOwner {
    std::uint16_t summon = 0;
    std::string owner{};
    bool operator==(const SummonOwner&) const = default;
};

struct SummonState {
    std::uint16_t summon = 0;
    std::uint16_t kind = 0;
    std::uint8_t percent = 0;
    std::uint32_t life = 0;  // 0 in the short form
    bool operator==(const SummonState&) const = default;
};

struct ServerCommand {
    std::uint8_t kind = 0;
    std::uint8_t arg = 0;
    bool operator==(const ServerCommand&) const = default;
};

// ------------------------------------------------------------------ timed events

struct CastleEntry {
    std::uint8_t code = 0;
    bool operator==(const CastleEntry&) const = default;
};

// How a castle run stands. The numbers are passed on as received.
struct CastleState {
    std::uint8_t state = 0;  // min(code, 5)
    std::uint8_t code = 0;   // the state byte itself
    std::uint16_t first = 0;
    std::uint32_t second = 0;
    std::optional<std::uint16_t> id{};    // absent when sent as 0xFFFF
    std::optional<std::uint8_t> count{};  // present when 1 to 254
    bool operator==(const CastleState&) const = default;
};

struct Countdown {
    CountdownKind kind{};
    std::uint8_t value = 0;  // the countdown byte itself
    bool operator==(const Countdown&) const = default;
};

struct CastleResult {
    bool won = false;
    std::string name{};
    std::uint32_t score = 0;
    std::uint32_t experience = 0;
    std::uint32_t money = 0;
    bool operator==(const CastleResult&) const = default;
};

struct SquareEntry {
    std::uint8_t code = 0;
    bool operator==(const SquareEntry&) const = default;
};

struct EventTime {
    std::uint8_t event = 0;
    std::uint8_t value = 0;
    bool operator==(const EventTime&) const = default;
};

struct SquareCountdown {
    SquareCountdownKind kind = SquareCountdownKind::EntryCloses;
    bool operator==(const SquareCountdown&) const = default;
};

struct SquareResult {
    bool won = false;
    std::uint8_t code = 0;            // the won byte itself
    std::optional<ScoreEntry> own{};  // absent when the table is empty
    std::vector<ScoreEntry> table{};  // the entries after our own
    bool operator==(const SquareResult&) const = default;
};

struct ChaosTime {
    std::uint16_t time = 0;
    std::uint8_t value = 0;
    bool operator==(const ChaosTime&) const = default;
};

struct ChaosEntry {
    std::uint8_t code = 0;
    bool operator==(const ChaosEntry&) const = default;
};

// How a fortress run stands. The numbers are passed on as received.
struct ChaosState {
    std::uint8_t state = 0;  // 0, 1, 2 a ring falls; 3 begins; 4 a status; 5 over for us
    std::uint32_t value = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    bool operator==(const ChaosState&) const = default;
};

struct ChaosResult {
    bool won = false;
    std::uint32_t monsters = 0;
    std::uint32_t players = 0;
    std::uint32_t experience = 0;
    bool operator==(const ChaosResult&) const = default;
};

// ------------------------------------------------------------------ trade

struct TradeAsked {
    std::string name{};
    bool operator==(const TradeAsked&) const = default;
};

struct TradeOpened {
    std::string name{};
    std::uint16_t level = 0;
    bool operator==(const TradeOpened&) const = default;
};

struct TheyPut {
    std::uint8_t slot = 0;
    items::Item item{};
    bool operator==(const TheyPut&) const = default;
};

struct TheyTook {
    std::uint8_t slot = 0;
    bool operator==(const TheyTook&) const = default;
};

// The server accepted our money offer into the trade.
struct GoldTaken {
    bool operator==(const GoldTaken&) const = default;
};

struct TheirGold {
    std::uint32_t money = 0;
    bool operator==(const TheirGold&) const = default;
};

struct TheirOk {
    std::uint8_t confirmation = 0;
    bool operator==(const TheirOk&) const = default;
};

struct TradeDeclined {
    std::optional<std::string> name{};
    bool operator==(const TradeDeclined&) const = default;
};

struct TradeClosed {
    std::uint8_t outcome = 0;
    bool operator==(const TradeClosed&) const = default;
};

// ------------------------------------------------------------------ guild

struct GuildAssign {
    std::vector<msg::GuildAssign> assignments{};
    bool operator==(const GuildAssign&) const = default;
};

struct GuildInfo {
    std::uint32_t guild = 0;
    std::string name{};
    guild::Badge mark{};
    bool operator==(const GuildInfo&) const = default;
};

struct GuildCleared {
    std::uint16_t player = 0;
    bool operator==(const GuildCleared&) const = default;
};

struct GuildList {
    std::uint32_t value = 0;  // passed on as received; a negative one reads as 0
    std::optional<std::string> name{};
    std::vector<GuildMember> members{};
    bool operator==(const GuildList&) const = default;
};

struct GuildMasterAsks {
    bool operator==(const GuildMasterAsks&) const = default;
};

// The answer to a guild creation or to the guild master's window.
struct GuildCreated {
    bool operator==(const GuildCreated&) const = default;
};

struct GuildCreateClosed {
    bool operator==(const GuildCreateClosed&) const = default;
};

struct GuildAsked {
    std::uint16_t player = 0;
    bool operator==(const GuildAsked&) const = default;
};

struct GuildAnswered {
    GuildAnswer answer{};
    std::uint8_t code = 0;
    bool operator==(const GuildAnswered&) const = default;
};

// ------------------------------------------------------------------ party (2)

struct PartyAsked {
    std::uint16_t player = 0;
    bool operator==(const PartyAsked&) const = default;
};

struct PartyAnswered {
    PartyAnswer answer{};
    std::uint8_t code = 0;
    bool operator==(const PartyAnswered&) const = default;
};

// ------------------------------------------------------------------ friends and letters

struct FriendList {
    std::uint8_t letters = 0;  // the letter count
    std::uint8_t next = 0;     // the byte after it, as received
    std::vector<friends::Friend> friends{};
    bool operator==(const FriendList&) const = default;
};

struct FriendAdded {
    FriendAnswer outcome{};
    std::uint8_t code = 0;
    friends::Friend friend_{};
    bool operator==(const FriendAdded&) const = default;
};

struct FriendAsked {
    std::string name{};
    bool operator==(const FriendAsked&) const = default;
};

struct FriendRemoved {
    bool ok = false;
    std::string name{};
    bool operator==(const FriendRemoved&) const = default;
};

struct FriendOnline {
    std::string name{};
    std::uint8_t server = 0;
    bool operator==(const FriendOnline&) const = default;
};

struct LetterSent {
    std::uint8_t code = 0;
    std::uint32_t number = 0;
    bool operator==(const LetterSent&) const = default;
};

struct LetterArrived {
    friends::Letter letter{};
    bool operator==(const LetterArrived&) const = default;
};

// A letter's text.
struct Letter {
    std::uint16_t number = 0;
    std::string text{};
    bool operator==(const Letter&) const = default;
};

struct LetterDeleted {
    bool ok = false;
    std::uint16_t number = 0;
    bool operator==(const LetterDeleted&) const = default;
};

// ------------------------------------------------------------------ terrain, and the rest

// A change of the walkable or safe area of the current map.
struct TerrainChanged {
    bool form = false;  // false: rectangles; true: single cells
    std::uint8_t attribute = 0;
    bool clear = false;  // true: the attribute bits are cleared in the rectangles, else set
    std::vector<Rect> rects{};
    bool operator==(const TerrainChanged&) const = default;
};

// A frame that no rule took. The opcode is 0 when the payload is too short to hold it.
struct Unknown {
    frame::FrameKind kind = frame::FrameKind::C1;
    std::uint8_t opcode = 0;
    bool operator==(const Unknown&) const = default;
};

}  // namespace vorn_client::proto::msg::inbound
