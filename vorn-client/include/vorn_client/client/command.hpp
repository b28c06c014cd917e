/*
 * Pairs the arguments of a request with the sending end of a one-shot channel, so the side that
 * builds a command keeps the receiving end and the side that handles it answers through the
 * `reply` stored inside. Apart from `Halt` and `Quit`, the kinds carry `Value`, `Error` and
 * `Result` aliases, which let generic code name the answer from the command type alone. The
 * `Command` variant joins the kinds into one type that can be queued and told apart by index. The
 * structs check none of their arguments: slots, ids and codes are plain integers, so ranges are a
 * matter for whoever fills or handles them.
 */
#pragma once
// The requests the application's side hands to the session loop: one kind per player action,
// each (but `Quit`) with the one-shot reply its handler answers at most once. The kinds keep
// their order (their index is the kind number).

#include <vorn_client/chaos.hpp>
#include <vorn_client/client/aim.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/replies.hpp>
#include <vorn_client/client/say.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/items.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/oneshot.hpp>
#include <vorn_client/update.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_client::client {

// The reply of a command: its success value or its refusal.
template <class T, class E>
using ReplyTo = typename runtime::OneShot<std::expected<T, E>>::Sender;

// How an item moves against a box: into it, out of it, or within it.
enum class BoxMove : std::uint8_t { Put, Take, Shift };
// Returns a view and not a string, so the text behind it must outlive the call, as a string
// literal does.
std::string_view debug_name(BoxMove m);

namespace commands {

using proto::msg::Dir;
using proto::msg::Pos;

// Each kind names its reply's value as `Result`; `reply` is its last field.
#define VORN_COMMAND_RESULT(T, E) \
    using Value = T;              \
    using Error = E;              \
    using Result = std::expected<T, E>

// The preprocessor splits the macro's arguments at commas, also inside angle brackets. A result
// type such as a pair of two types therefore needs an alias before it can be passed to
// VORN_COMMAND_RESULT.
struct EnterCharacter {
    VORN_COMMAND_RESULT(void, ChooseError);
    std::string name;
    ReplyTo<void, ChooseError> reply;
};
struct DeleteCharacter {
    VORN_COMMAND_RESULT(void, DeleteError);
    std::string name;
    ReplyTo<void, DeleteError> reply;
};
// Unlike `Quit`, this has a reply, so the caller can wait for the outcome or learn of a refusal.
struct LeaveWorld {
    VORN_COMMAND_RESULT(void, LeaveError);
    ReplyTo<void, LeaveError> reply;
};
struct CreateCharacter {
    VORN_COMMAND_RESULT(proto::msg::CharEntry, CreateError);
    std::string name;
    // The trailing underscore is needed because `class` is a keyword.
    std::uint8_t class_ = 0;
    ReplyTo<proto::msg::CharEntry, CreateError> reply;
};
struct Walk {
    VORN_COMMAND_RESULT(Pos, WalkError);
    // An empty optional and a pace of 0 are different values: only the empty one selects the
    // configured pace.
    std::optional<std::uint64_t> pace;  // ms of a straight step; none: the configured one
    std::vector<Dir> steps;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> start;  // the declared start cell
    ReplyTo<Pos, WalkError> reply;
};
struct Say {
    VORN_COMMAND_RESULT(void, SayError);
    // Holds bytes, not characters. In GBK a Chinese character takes two bytes and an ASCII letter
    // one, so one of each gives a size of 3; any length limit must say which of the two it counts.
    std::vector<std::uint8_t> line;  // GBK, as `encode_say` gave it
    ReplyTo<void, SayError> reply;
};
struct Whisper {
    VORN_COMMAND_RESULT(void, SayError);
    std::string name;
    std::vector<std::uint8_t> line;
    ReplyTo<void, SayError> reply;
};

// What a turn request asks: face a direction, take a pose, or stand at a cell.
struct TurnTo {
    // Has no default here, so set the direction explicitly when building any of the three facings.
    Dir dir;
    bool operator==(const TurnTo&) const = default;
};
// Equality of `Facing` compares the alternative first and the fields after it, so a `PoseAs` never
// equals a `TurnTo`, even with the same direction.
struct PoseAs {
    proto::msg::Pose pose = proto::msg::Pose::Sit;
    Dir dir;
    bool operator==(const PoseAs&) const = default;
};
struct StandAt {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    Dir dir;
    bool operator==(const StandAt&) const = default;
};
using Facing = std::variant<TurnTo, PoseAs, StandAt>;

struct Turn {
    VORN_COMMAND_RESULT(void, TurnError);
    Facing facing;
    ReplyTo<void, TurnError> reply;
};
struct Attack {
    VORN_COMMAND_RESULT(std::uint16_t, AttackError);
    Aim aim;
    ReplyTo<std::uint16_t, AttackError> reply;
};
struct Talk {
    VORN_COMMAND_RESULT(std::vector<ShopItem>, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<std::vector<ShopItem>, ShopError> reply;
};
// Takes the same argument as `Talk` but answers with an `Answer` in place of a shop list. Only the
// kind tells the handler which of the two the caller expects.
struct Speak {
    VORN_COMMAND_RESULT(Answer, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<Answer, ShopError> reply;
};
struct EnterCastle {
    VORN_COMMAND_RESULT(void, CastleError);
    std::uint8_t castle = 0;
    std::uint8_t ticket_slot = 0;
    ReplyTo<void, CastleError> reply;
};
struct EnterSquare {
    VORN_COMMAND_RESULT(void, SquareError);
    // As squares count from 1, the default 0 names no square and the field must be filled in.
    std::uint8_t square = 0;  // counted from 1
    std::uint8_t ticket_slot = 0;
    ReplyTo<void, SquareError> reply;
};
struct EventTime {
    VORN_COMMAND_RESULT(Opens, TimeError);
    std::uint8_t level = 0;
    std::uint8_t event = 0;
    ReplyTo<Opens, TimeError> reply;
};
struct ChaosTime {
    // The `chaos::` qualifier is required: inside this struct a bare `ChaosTime` names the command
    // itself. `UpdateCheck` below needs `update::` for the same reason.
    VORN_COMMAND_RESULT(chaos::ChaosTime, TimeError);
    std::uint8_t level = 0;
    ReplyTo<chaos::ChaosTime, TimeError> reply;
};
struct EnterChaos {
    VORN_COMMAND_RESULT(void, ChaosError);
    std::uint8_t ticket_slot = 0;
    ReplyTo<void, ChaosError> reply;
};
struct Buy {
    VORN_COMMAND_RESULT(ShopItem, ShopError);
    std::uint8_t shop_slot = 0;
    ReplyTo<ShopItem, ShopError> reply;
};
// Has the same shape as `CloseWarehouse`, `CloseChaos` and `CloseTrainer`. They stay separate
// types because the variant alternative is the only thing that says which window is meant.
struct CloseNpc {
    VORN_COMMAND_RESULT(void, ShopError);
    ReplyTo<void, ShopError> reply;
};
struct Sell {
    VORN_COMMAND_RESULT(std::uint32_t, ShopError);  // our money after the sale
    std::uint8_t slot = 0;
    ReplyTo<std::uint32_t, ShopError> reply;
};
// Success carries no value, so the reply confirms the move without describing the resulting slots.
// Both slots have the same type, so swapped arguments still compile.
struct MoveItem {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    ReplyTo<void, MoveError> reply;
};
struct OpenWarehouse {
    VORN_COMMAND_RESULT(std::vector<proto::msg::SlotItem>, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<std::vector<proto::msg::SlotItem>, ShopError> reply;
};
struct Store {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t slot = 0;
    std::uint8_t warehouse_slot = 0;
    ReplyTo<void, MoveError> reply;
};
struct CloseWarehouse {
    VORN_COMMAND_RESULT(void, ShopError);
    ReplyTo<void, ShopError> reply;
};
struct WarehouseGold {
    VORN_COMMAND_RESULT(void, ShopError);
    std::uint32_t amount = 0;
    // Gives the direction, since `amount` is unsigned: taking out 500 is amount 500 with `deposit`
    // false, which is also the default.
    bool deposit = false;
    ReplyTo<void, ShopError> reply;
};
struct WarehouseMove {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    // Tells where `to` counts: with `to` at 12 and this true, the target is inventory slot 12. The
    // opposite way, from the inventory into the warehouse, is `Store`.
    bool to_inventory = false;
    ReplyTo<void, MoveError> reply;
};
struct OpenChaos {
    VORN_COMMAND_RESULT(void, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<void, ShopError> reply;
};
struct ChaosMove {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    // Decides which side each slot number belongs to. With `from` 3 and `to` 5, Put reads 3
    // outside the box and 5 inside, Take the reverse, and Shift reads both inside.
    BoxMove how = BoxMove::Put;
    ReplyTo<void, MoveError> reply;
};
struct ChaosMix {
    VORN_COMMAND_RESULT(Mixed, ShopError);
    std::uint8_t code = 0;
    ReplyTo<Mixed, ShopError> reply;
};
struct CloseChaos {
    VORN_COMMAND_RESULT(void, ShopError);
    ReplyTo<void, ShopError> reply;
};
struct OpenTrainer {
    VORN_COMMAND_RESULT(void, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<void, ShopError> reply;
};
struct OpenHarmony {
    VORN_COMMAND_RESULT(harmony::Window, ShopError);
    std::uint16_t npc = 0;
    ReplyTo<harmony::Window, ShopError> reply;
};
struct Repair {
    VORN_COMMAND_RESULT(std::uint32_t, ShopError);  // our money after the repair
    // Left at its defaults, the request names slot 0 alone, not everything.
    bool all = false;
    std::uint8_t slot = 0;
    bool by_self = false;
    ReplyTo<std::uint32_t, ShopError> reply;
};
struct RestorePet {
    VORN_COMMAND_RESULT(void, ShopError);
    bool steed = false;  // the ashen steed; else the raven
    ReplyTo<void, ShopError> reply;
};
// Same fields as `ChaosMove`, but a kind of its own, because a slot number does not say which box
// it refers to.
struct PetMove {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    BoxMove how = BoxMove::Put;
    ReplyTo<void, MoveError> reply;
};
struct Revive {
    VORN_COMMAND_RESULT(Mixed, ShopError);
    std::uint8_t code = 0;
    ReplyTo<Mixed, ShopError> reply;
};
struct CloseTrainer {
    VORN_COMMAND_RESULT(void, ShopError);
    ReplyTo<void, ShopError> reply;
};
struct AskTrade {
    VORN_COMMAND_RESULT(void, TradeError);
    std::uint16_t player = 0;
    ReplyTo<void, TradeError> reply;
};
// Carries no player id, so the handler must itself know which request is pending. The default is
// to decline. `AnswerGuild`, `AnswerParty` and `AnswerFriend` follow the same pattern.
struct AnswerTrade {
    VORN_COMMAND_RESULT(void, TradeError);
    bool accept = false;
    ReplyTo<void, TradeError> reply;
};
struct TradeMove {
    VORN_COMMAND_RESULT(void, MoveError);
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    bool into_trade = false;
    ReplyTo<void, MoveError> reply;
};
struct OfferGold {
    VORN_COMMAND_RESULT(void, TradeError);
    std::uint32_t amount = 0;
    ReplyTo<void, TradeError> reply;
};
struct ConfirmTrade {
    VORN_COMMAND_RESULT(void, TradeError);
    std::uint8_t flag = 0;
    ReplyTo<void, TradeError> reply;
};
struct CancelTrade {
    VORN_COMMAND_RESULT(void, TradeError);
    ReplyTo<void, TradeError> reply;
};
struct GuildMaster {
    VORN_COMMAND_RESULT(void, GuildError);
    std::uint8_t choice = 0;
    ReplyTo<void, GuildError> reply;
};
struct CreateGuild {
    VORN_COMMAND_RESULT(void, GuildError);
    std::string name;
    // The empty braces zero all 32 bytes; without them a default-initialised command would hold
    // indeterminate ones.
    std::array<std::uint8_t, 32> mark{};  // as `guild::pack_mark` packs it
    ReplyTo<void, GuildError> reply;
};
struct AskGuild {
    VORN_COMMAND_RESULT(void, GuildError);
    std::uint16_t player = 0;
    ReplyTo<void, GuildError> reply;
};
struct AnswerGuild {
    VORN_COMMAND_RESULT(void, GuildError);
    bool accept = false;
    ReplyTo<void, GuildError> reply;
};
// Despite the name, the reply carries no list, only success or a refusal. The same holds for
// `FriendList`, `Inbox` and `PartyList`.
struct GuildList {
    VORN_COMMAND_RESULT(void, GuildError);
    ReplyTo<void, GuildError> reply;
};
struct AskParty {
    VORN_COMMAND_RESULT(void, PartyError);
    std::uint16_t player = 0;
    ReplyTo<void, PartyError> reply;
};
struct AnswerParty {
    VORN_COMMAND_RESULT(void, PartyError);
    bool accept = false;
    ReplyTo<void, PartyError> reply;
};
struct Teleport {
    VORN_COMMAND_RESULT(Pos, TeleportError);
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    ReplyTo<Pos, TeleportError> reply;
};
struct FriendList {
    VORN_COMMAND_RESULT(void, FriendError);
    ReplyTo<void, FriendError> reply;
};
struct AddFriend {
    VORN_COMMAND_RESULT(void, FriendError);
    std::string name;
    ReplyTo<void, FriendError> reply;
};
struct AnswerFriend {
    VORN_COMMAND_RESULT(void, FriendError);
    bool accept = false;
    ReplyTo<void, FriendError> reply;
};
struct DeleteFriend {
    VORN_COMMAND_RESULT(void, FriendError);
    std::string name;
    ReplyTo<void, FriendError> reply;
};
struct Inbox {
    VORN_COMMAND_RESULT(void, FriendError);
    ReplyTo<void, FriendError> reply;
};
struct ReadLetter {
    VORN_COMMAND_RESULT(std::string, FriendError);  // the letter's text
    std::uint16_t letter = 0;
    ReplyTo<std::string, FriendError> reply;
};
struct DeleteLetter {
    VORN_COMMAND_RESULT(void, FriendError);
    std::uint16_t letter = 0;
    ReplyTo<void, FriendError> reply;
};
// Three strings in a row: the compiler cannot notice a swapped recipient, subject and text, so
// keep to the field order or name the fields.
struct SendLetter {
    VORN_COMMAND_RESULT(void, FriendError);
    std::string recipient;
    std::string subject;
    std::string text;
    ReplyTo<void, FriendError> reply;
};
struct UseItem {
    // A result holding 0 is still a success, so test whether the `expected` has a value, not
    // whether the number is non-zero.
    VORN_COMMAND_RESULT(std::uint8_t, UseError);  // durability after the use; 0 used up
    std::uint8_t slot = 0;
    ReplyTo<std::uint8_t, UseError> reply;
};
struct ApplyJewel {
    VORN_COMMAND_RESULT(items::Item, UseError);  // the changed item
    std::uint8_t jewel_slot = 0;
    std::uint8_t target_slot = 0;
    ReplyTo<items::Item, UseError> reply;
};
struct PickUp {
    VORN_COMMAND_RESULT(proto::msg::Pickup, PickupError);
    std::uint16_t ground_id = 0;
    ReplyTo<proto::msg::Pickup, PickupError> reply;
};
struct AddPoint {
    VORN_COMMAND_RESULT(std::uint16_t, PointError);  // the stat's new value
    // A command whose stat was never set asks for Strength, so set it explicitly.
    proto::msg::Stat stat = proto::msg::Stat::Strength;
    ReplyTo<std::uint16_t, PointError> reply;
};
struct EnterGate {
    VORN_COMMAND_RESULT(Pos, GateError);
    std::uint8_t gate = 0;
    ReplyTo<Pos, GateError> reply;
};
struct UpdateCheck {
    VORN_COMMAND_RESULT(update::UpdateCheck, update::UpdateError);
    update::Version version{};
    std::string name;
    ReplyTo<update::UpdateCheck, update::UpdateError> reply;
};
struct UpdateChunk {
    VORN_COMMAND_RESULT(std::vector<std::uint8_t>, update::UpdateError);
    std::uint32_t file_id = 0;
    // The request has no length field, so the size of the returned vector tells how far to
    // advance: after 1000 bytes at offset 0, the next offset is 1000.
    std::uint32_t offset = 0;
    ReplyTo<std::vector<std::uint8_t>, update::UpdateError> reply;
};
// Shares `AttackError` with `Attack`, as `ChargeNova` and `Summon` do, so a new refusal added
// there reaches the callers of all four.
struct Buff {
    VORN_COMMAND_RESULT(void, AttackError);
    std::uint16_t target = 0;
    std::uint8_t skill = 0;
    ReplyTo<void, AttackError> reply;
};
struct ChargeNova {
    VORN_COMMAND_RESULT(void, AttackError);
    ReplyTo<void, AttackError> reply;
};
struct Summon {
    VORN_COMMAND_RESULT(void, AttackError);
    std::uint8_t skill = 0;
    ReplyTo<void, AttackError> reply;
};
struct PartyList {
    VORN_COMMAND_RESULT(void, PartyError);
    ReplyTo<void, PartyError> reply;
};
struct LeaveParty {
    VORN_COMMAND_RESULT(void, PartyError);
    ReplyTo<void, PartyError> reply;
};
struct KickFromParty {
    VORN_COMMAND_RESULT(void, PartyError);
    std::string name;
    ReplyTo<void, PartyError> reply;
};
struct RavenStance {
    VORN_COMMAND_RESULT(void, RavenError);
    std::uint8_t stance = 0;  // 0 rest, 1 random, 2 with the owner, 3 at a target
    // Belongs to stance 3; the other stances can leave it empty. The struct does not tie the two
    // fields together, so whoever sets the stance must set this to match.
    std::optional<std::uint16_t> target;
    ReplyTo<void, RavenError> reply;
};
// Stops the walk after its current leg; answered (with nothing) once the walk has ended.
struct Halt {
    // A bare `monostate` instead of an `expected`: a halt cannot be refused, and generic code that
    // relies on `Result` needs a separate branch here.
    runtime::OneShot<std::monostate>::Sender reply;
};
// Leaves the world politely and stops the client; nothing answers it.
struct Quit {};

#undef VORN_COMMAND_RESULT

}  // namespace commands

using Command = std::variant<
    commands::EnterCharacter, commands::DeleteCharacter, commands::LeaveWorld,
    commands::CreateCharacter, commands::Walk, commands::Say, commands::Whisper, commands::Turn,
    commands::Attack, commands::Talk, commands::Speak, commands::EnterCastle, commands::EnterSquare,
    commands::EventTime, commands::ChaosTime, commands::EnterChaos, commands::Buy,
    commands::CloseNpc, commands::Sell, commands::MoveItem, commands::OpenWarehouse,
    commands::Store, commands::CloseWarehouse, commands::WarehouseGold, commands::WarehouseMove,
    commands::OpenChaos, commands::ChaosMove, commands::ChaosMix, commands::CloseChaos,
    commands::OpenTrainer, commands::OpenHarmony, commands::Repair, commands::RestorePet,
    commands::PetMove, commands::Revive, commands::CloseTrainer, commands::AskTrade,
    commands::AnswerTrade, commands::TradeMove, commands::OfferGold, commands::ConfirmTrade,
    commands::CancelTrade, commands::GuildMaster, commands::CreateGuild, commands::AskGuild,
    commands::AnswerGuild, commands::GuildList, commands::AskParty, commands::AnswerParty,
    commands::Teleport, commands::FriendList, commands::AddFriend, commands::AnswerFriend,
    commands::DeleteFriend, commands::Inbox, commands::ReadLetter, commands::DeleteLetter,
    commands::SendLetter, commands::UseItem, commands::ApplyJewel, commands::PickUp,
    commands::AddPoint, commands::EnterGate, commands::UpdateCheck, commands::UpdateChunk,
    commands::Buff, commands::ChargeNova, commands::Summon, commands::PartyList,
    commands::LeaveParty, commands::KickFromParty, commands::RavenStance, commands::Halt,
    commands::Quit>;

// Catches a kind added or dropped without updating the count, but not a changed order: swapping
// two kinds still gives 74. Indices run from 0 (`EnterCharacter`) to 73 (`Quit`). Inserting a kind
// before `Walk`, now 4, would make it 5 and shift everything after it.
static_assert(std::variant_size_v<Command> == 74);

}  // namespace vorn_client::client
