/*
 * Gives the caller one value type for a whole inbound frame: parse takes the frame and returns a
 * Msg, and the caller then finds out by type or by index which alternative it holds. MsgVariant
 * carries the storage and the alternatives' order, while Msg derives from it to add a default
 * value and the scoped names, so the message structs stay in their own namespace. A new message
 * therefore needs its struct, a place in the variant list, an alias in Msg and a new asserted
 * count. Inside Msg, PartyLife and GuildAssign mean the messages, not the same-named records of
 * the enclosing namespace that those messages hold in vectors.
 */
#pragma once
// Decoding of inbound frames: `parse` turns every frame into one `Msg`.

#include <vorn_client/proto/frame.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

#include <cstddef>
#include <variant>

namespace vorn_client::proto::msg {

// The variant order is the order the session and its logs know the messages by.
using MsgVariant = std::variant<
    inbound::Update, inbound::UpdateChunk, inbound::Greeting, inbound::LoginResult,
    inbound::CharacterList, inbound::CharacterCreated, inbound::CharacterDeleted,
    inbound::EnterWorld, inbound::BackToList, inbound::Teleported, inbound::Respawned,
    inbound::Life, inbound::MaxLife, inbound::Mana, inbound::MaxMana, inbound::Damage,
    inbound::Experience, inbound::LevelUp, inbound::PointAdded, inbound::PetInfo,
    inbound::RavenStance, inbound::RavenStrike, inbound::Skills, inbound::SkillAdded,
    inbound::SkillRemoved, inbound::SkillKeys, inbound::AreaCast, inbound::Cast,
    inbound::SkillCharge, inbound::Effect, inbound::EffectEnded, inbound::Action,
    inbound::GearChanged, inbound::Notice, inbound::BottomNotice, inbound::PlayersInSight,
    inbound::MonstersInSight, inbound::SummonsInSight, inbound::Percent, inbound::Died,
    inbound::GroundItems, inbound::GroundItemsGone, inbound::PickedUp, inbound::Inventory,
    inbound::ItemGone, inbound::Durability, inbound::ItemPut, inbound::PartyList,
    inbound::PartyDissolved, inbound::PartyLife, inbound::ItemList, inbound::MixFailedBox,
    inbound::ReviveFailedBox, inbound::NpcOpened, inbound::HarmonyOpened, inbound::Mixed,
    inbound::Bought, inbound::Sold, inbound::Repaired, inbound::WarehouseGold, inbound::ItemMoved,
    inbound::Moved, inbound::Gone, inbound::PlayerMark, inbound::Chat, inbound::Whisper,
    inbound::PingEcho, inbound::Drink, inbound::SummonOwner, inbound::SummonState,
    inbound::ServerCommand, inbound::CastleEntry, inbound::CastleState, inbound::Countdown,
    inbound::CastleResult, inbound::SquareEntry, inbound::EventTime, inbound::SquareCountdown,
    inbound::SquareResult, inbound::ChaosTime, inbound::ChaosEntry, inbound::ChaosState,
    inbound::ChaosResult, inbound::TradeAsked, inbound::TradeOpened, inbound::TheyPut,
    inbound::TheyTook, inbound::GoldTaken, inbound::TheirGold, inbound::TheirOk,
    inbound::TradeDeclined, inbound::TradeClosed, inbound::GuildAssign, inbound::GuildInfo,
    inbound::GuildCleared, inbound::GuildList, inbound::GuildMasterAsks, inbound::GuildCreated,
    inbound::GuildCreateClosed, inbound::GuildAsked, inbound::GuildAnswered, inbound::PartyAsked,
    inbound::PartyAnswered, inbound::FriendList, inbound::FriendAdded, inbound::FriendAsked,
    inbound::FriendRemoved, inbound::FriendOnline, inbound::LetterSent, inbound::LetterArrived,
    inbound::Letter, inbound::LetterDeleted, inbound::TerrainChanged, inbound::Unknown>;

// One decoded inbound message; each alternative is also named as `Msg::Greeting` and so on.
struct Msg : MsgVariant {
    using MsgVariant::MsgVariant;
    // Default constructors are not inherited through the using-declaration above, and the implicit
    // one would select the variant's first alternative, so an empty Msg would pass for an Update.
    // This one selects Unknown instead, at index 113, with its default fields: kind C1 and opcode
    // 0. Such a value compares equal to a parsed Unknown with the same two fields, so equality
    // alone cannot tell a Msg nobody filled in from a C1 frame whose payload was too short to hold
    // an opcode. The inherited constructors still turn a message struct into a Msg, choosing the
    // alternative by the struct's type; that works because each type stands in the list once.
    Msg() : MsgVariant(inbound::Unknown{}) {}

    using Update = inbound::Update;
    using UpdateChunk = inbound::UpdateChunk;
    using Greeting = inbound::Greeting;
    using LoginResult = inbound::LoginResult;
    using CharacterList = inbound::CharacterList;
    using CharacterCreated = inbound::CharacterCreated;
    using CharacterDeleted = inbound::CharacterDeleted;
    using EnterWorld = inbound::EnterWorld;
    using BackToList = inbound::BackToList;
    using Teleported = inbound::Teleported;
    using Respawned = inbound::Respawned;
    using Life = inbound::Life;
    using MaxLife = inbound::MaxLife;
    using Mana = inbound::Mana;
    using MaxMana = inbound::MaxMana;
    using Damage = inbound::Damage;
    using Experience = inbound::Experience;
    using LevelUp = inbound::LevelUp;
    using PointAdded = inbound::PointAdded;
    using PetInfo = inbound::PetInfo;
    using RavenStance = inbound::RavenStance;
    using RavenStrike = inbound::RavenStrike;
    using Skills = inbound::Skills;
    using SkillAdded = inbound::SkillAdded;
    using SkillRemoved = inbound::SkillRemoved;
    using SkillKeys = inbound::SkillKeys;
    using AreaCast = inbound::AreaCast;
    using Cast = inbound::Cast;
    using SkillCharge = inbound::SkillCharge;
    using Effect = inbound::Effect;
    using EffectEnded = inbound::EffectEnded;
    using Action = inbound::Action;
    using GearChanged = inbound::GearChanged;
    using Notice = inbound::Notice;
    using BottomNotice = inbound::BottomNotice;
    using PlayersInSight = inbound::PlayersInSight;
    using MonstersInSight = inbound::MonstersInSight;
    using SummonsInSight = inbound::SummonsInSight;
    using Percent = inbound::Percent;
    using Died = inbound::Died;
    using GroundItems = inbound::GroundItems;
    using GroundItemsGone = inbound::GroundItemsGone;
    using PickedUp = inbound::PickedUp;
    using Inventory = inbound::Inventory;
    using ItemGone = inbound::ItemGone;
    using Durability = inbound::Durability;
    using ItemPut = inbound::ItemPut;
    using PartyList = inbound::PartyList;
    using PartyDissolved = inbound::PartyDissolved;
    using PartyLife = inbound::PartyLife;
    using ItemList = inbound::ItemList;
    using MixFailedBox = inbound::MixFailedBox;
    using ReviveFailedBox = inbound::ReviveFailedBox;
    using NpcOpened = inbound::NpcOpened;
    using HarmonyOpened = inbound::HarmonyOpened;
    using Mixed = inbound::Mixed;
    using Bought = inbound::Bought;
    using Sold = inbound::Sold;
    using Repaired = inbound::Repaired;
    using WarehouseGold = inbound::WarehouseGold;
    using ItemMoved = inbound::ItemMoved;
    using Moved = inbound::Moved;
    using Gone = inbound::Gone;
    using PlayerMark = inbound::PlayerMark;
    using Chat = inbound::Chat;
    using Whisper = inbound::Whisper;
    using PingEcho = inbound::PingEcho;
    using Drink = inbound::Drink;
    using SummonOwner = inbound::SummonOwner;
    using SummonState = inbound::SummonState;
    using ServerCommand = inbound::ServerCommand;
    using CastleEntry = inbound::CastleEntry;
    using CastleState = inbound::CastleState;
    using Countdown = inbound::Countdown;
    using CastleResult = inbound::CastleResult;
    using SquareEntry = inbound::SquareEntry;
    using EventTime = inbound::EventTime;
    using SquareCountdown = inbound::SquareCountdown;
    using SquareResult = inbound::SquareResult;
    using ChaosTime = inbound::ChaosTime;
    using ChaosEntry = inbound::ChaosEntry;
    using ChaosState = inbound::ChaosState;
    using ChaosResult = inbound::ChaosResult;
    using TradeAsked = inbound::TradeAsked;
    using TradeOpened = inbound::TradeOpened;
    using TheyPut = inbound::TheyPut;
    using TheyTook = inbound::TheyTook;
    using GoldTaken = inbound::GoldTaken;
    using TheirGold = inbound::TheirGold;
    using TheirOk = inbound::TheirOk;
    using TradeDeclined = inbound::TradeDeclined;
    using TradeClosed = inbound::TradeClosed;
    using GuildAssign = inbound::GuildAssign;
    using GuildInfo = inbound::GuildInfo;
    using GuildCleared = inbound::GuildCleared;
    using GuildList = inbound::GuildList;
    using GuildMasterAsks = inbound::GuildMasterAsks;
    using GuildCreated = inbound::GuildCreated;
    using GuildCreateClosed = inbound::GuildCreateClosed;
    using GuildAsked = inbound::GuildAsked;
    using GuildAnswered = inbound::GuildAnswered;
    using PartyAsked = inbound::PartyAsked;
    using PartyAnswered = inbound::PartyAnswered;
    using FriendList = inbound::FriendList;
    using FriendAdded = inbound::FriendAdded;
    using FriendAsked = inbound::FriendAsked;
    using FriendRemoved = inbound::FriendRemoved;
    using FriendOnline = inbound::FriendOnline;
    using LetterSent = inbound::LetterSent;
    using LetterArrived = inbound::LetterArrived;
    using Letter = inbound::Letter;
    using LetterDeleted = inbound::LetterDeleted;
    using TerrainChanged = inbound::TerrainChanged;
    using Unknown = inbound::Unknown;

    // Parts of the messages above.
    using CreateRefusal = inbound::CreateRefusal;
    using EnterStats = inbound::EnterStats;
    using RespawnStats = inbound::RespawnStats;
};

// The size is taken from MsgVariant because std::variant_size is specialized for std::variant
// itself and not for classes derived from it; asking it about Msg would not compile. The valid
// indices run from 0 to one less than this count, so an array with one place per message kind can
// use it as its length and index() as the subscript. Being inline, the constant is one and the
// same object in every source file that includes this header.
inline constexpr std::size_t msg_variant_count = std::variant_size_v<MsgVariant>;
// Stops the build when an alternative is added or removed without this number being changed too,
// which is the moment to look at code that relies on the indices. It sees the count alone:
// swapping two alternatives, or replacing one with another, still gives 114 and passes, although
// the indices then mean other messages. Inserting one after Greeting, for example, moves
// LoginResult from index 3 to 4 and every later one up by one, Unknown included. A missing alias
// in Msg is not noticed here either.
static_assert(msg_variant_count == 114);

// Decodes one frame: the first rule whose head matches and whose least length the payload has
// decides. Never fails (a frame no rule takes is `Msg::Unknown`) and never reads past the
// payload; texts and lists read up to its end.
Msg parse(const frame::Frame& frame);

}  // namespace vorn_client::proto::msg
