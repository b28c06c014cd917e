/*
 * Builds the caller's handle to a runner and turns requests into commands for it. Client::start
 * checks the config, makes the command queue, the snapshot watch and the event broadcast, shares
 * them and some state with the runner it spawns, and keeps its own ends in the returned Client. A
 * request method packs its arguments and the sending half of a one-shot channel into a command,
 * and the Pending it returns holds the receiving half. Snapshots and events reach the caller apart
 * from those answers.
 */
#include <vorn_client/client/client.hpp>

#include "client/runner_task.hpp"

#include <vorn_client/client/runner.hpp>
#include <vorn_client/monsters.hpp>

namespace vorn_client::client {

namespace {
constexpr std::size_t command_slots = 32;
constexpr std::size_t event_slots = 256;
}  // namespace

// Bundle that carries the handles from start to the constructor. start fills it by position, so
// the order of the fields here and the order of the values there must change together.
struct Client::Parts {
    runtime::Queue<Command>::Sender commands;
    runtime::Watch<Snapshot> snapshots;
    runtime::Broadcast<Event>::Sender events;
    // The runner's Shared gets the same pointer, so both sides see one Terrain, and access goes
    // through the Locked wrapper.
    std::shared_ptr<runtime::Locked<terrain::Terrain>> terrain;
    // Shared with the runner as well; it starts at 0.
    std::shared_ptr<std::atomic<std::uint64_t>> hold;
    std::shared_ptr<runtime::Locked<PingLog>> ping_log;
    // The same flag is given to runner::spawn; it starts false.
    std::shared_ptr<std::atomic<bool>> runner_done;
};

Client::Client(Parts p)
    : commands_(std::move(p.commands)),
      snapshots_(std::move(p.snapshots)),
      events_(std::move(p.events)),
      terrain_(std::move(p.terrain)),
      hold_(std::move(p.hold)),
      ping_log_(std::move(p.ping_log)),
      runner_done_(std::move(p.runner_done)) {}

// Moving hands over the whole set of handles, so a moved-from Client is good only for assignment
// or destruction.
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

// Returns as soon as the runner is spawned and does not wait for a connection, so the first
// snapshot a caller sees may still be Connecting. The io context belongs to the caller; start does
// not run it.
std::expected<Client, std::string> Client::start(config::ClientConfig config, asio::io_context& io,
                                                 std::shared_ptr<runtime::Clock> clock,
                                                 std::optional<std::uint64_t> seed) {
    // Checked before anything is built, so a bad config leaves no runner behind.
    if (auto ok = config.validate(); !ok)
        return std::unexpected(ok.error());

    // The sender stays with the Client and the receiver goes to the runner.
    auto [commands, receiver] = runtime::Queue<Command>::make(command_slots);
    runtime::Watch<Snapshot> snapshots(Snapshot::empty(ClientState::Connecting{}));
    // Made without a receiver: nothing emitted before the first `subscribe` reaches anyone.
    auto events = runtime::Broadcast<Event>::make(event_slots);

    // A supplied reader takes the place of the maps directory. This and the book below read
    // config, so both must come before config is moved into Shared.
    auto terrain = config.terrain_reader ? std::make_shared<runtime::Locked<terrain::Terrain>>(
                                               terrain::Terrain(config.terrain_reader))
                                         : std::make_shared<runtime::Locked<terrain::Terrain>>(
                                               terrain::Terrain(config.data_dir / "maps"));
    // A book passed in the config is shared as it is; otherwise one is loaded from data_dir here,
    // during start.
    std::shared_ptr<const monsters::MonsterBook> book =
        config.monster_book ? config.monster_book
                            : std::make_shared<const monsters::MonsterBook>(
                                  monsters::MonsterBook::load(config.data_dir));
    auto hold = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto ping_log = std::make_shared<runtime::Locked<PingLog>>();
    auto done = std::make_shared<std::atomic<bool>>(false);

    // Terrain, hold, ping_log, snapshots and events are passed without a move because the Client
    // needs them again below. The argument of value_or is evaluated even when a seed was given,
    // but the given seed wins.
    auto shared = std::make_shared<runner::Shared>(
        std::move(config), std::move(clock), terrain, std::move(book), hold, ping_log, snapshots,
        events, seed.value_or(runner::Random::entropy_seed()));
    // The receiver is moved away here, so this runner is the one reader of the command queue.
    runner::spawn(io, std::move(shared), std::move(receiver), done);

    // The last use of these handles, hence the moves; the values follow the field order of Parts.
    return Client(Parts{std::move(commands), std::move(snapshots), std::move(events),
                        std::move(terrain), std::move(hold), std::move(ping_log), std::move(done)});
}

// Copies the current value out of the watch, so the result does not change when a later snapshot
// is published.
Snapshot Client::snapshot() const {
    return *snapshots_.get();
}

// Each call makes a receiver of its own. Subscribe before sending a request whose events matter,
// since earlier events may not be delivered to it.
runtime::Broadcast<Event>::Receiver Client::subscribe() const {
    return events_.subscribe();
}

// Common path of the request methods. C names the command struct, whose Value and Error give the
// return type. The arguments fill its fields by position and the reply sender comes last, so a new
// command must declare its fields in that order. For example, buy(3) builds Buy{3, tx}. The braces
// also refuse narrowing, so argument types must fit the fields.
template <class C, class... F>
Request<typename C::Value, typename C::Error> Client::ask(F&&... fields) {
    using R = typename C::Result;
    auto [tx, rx] = runtime::OneShot<R>::make();
    // Nothing is put on the queue in this function: Pending receives the queue sender, the
    // finished command, the reply receiver and the snapshot watch.
    return Pending<R>(commands_, Command(C{std::forward<F>(fields)..., std::move(tx)}),
                      std::move(rx), snapshots_);
}

using namespace commands;

// Strings and vectors are taken by value and moved on, so a caller that passes a temporary pays
// for no copy here.
Request<void, ChooseError> Client::enter_character(std::string name) {
    return ask<EnterCharacter>(std::move(name));
}
Request<void, DeleteError> Client::delete_character(std::string name) {
    return ask<DeleteCharacter>(std::move(name));
}
Request<void, LeaveError> Client::leave_world() {
    return ask<LeaveWorld>();
}
Request<proto::msg::CharEntry, CreateError> Client::create_character(std::string name,
                                                                     std::uint8_t class_) {
    return ask<CreateCharacter>(std::move(name), class_);
}
Request<Client::Pos, WalkError> Client::walk(
    std::optional<std::uint64_t> pace, std::vector<Dir> steps,
    std::optional<std::pair<std::uint8_t, std::uint8_t>> start) {
    return ask<Walk>(pace, std::move(steps), start);
}
// Sends the Say command; the line is raw bytes, not a string.
Request<void, SayError> Client::command(std::vector<std::uint8_t> line) {
    return ask<Say>(std::move(line));
}
Request<void, SayError> Client::whisper(std::string name, std::vector<std::uint8_t> line) {
    return ask<Whisper>(std::move(name), std::move(line));
}
Request<void, TurnError> Client::stand_at(Facing facing) {
    return ask<Turn>(facing);
}
Request<std::uint16_t, AttackError> Client::attack(Aim aim) {
    return ask<Attack>(aim);
}
// Differs from speak in its command and its answer: this one yields a list of shop items, speak an
// Answer.
Request<std::vector<ShopItem>, ShopError> Client::talk(std::uint16_t npc) {
    return ask<Talk>(npc);
}
Request<Answer, ShopError> Client::speak(std::uint16_t npc) {
    return ask<Speak>(npc);
}
// The ticket slot counts from the first bag slot: entry_ticket adds 12, so slot 0 here means
// inventory slot 12. The square and chaos entries count the same way.
Request<void, CastleError> Client::enter_castle(std::uint8_t castle, std::uint8_t ticket_slot) {
    return ask<EnterCastle>(castle, ticket_slot);
}
Request<void, SquareError> Client::enter_square(std::uint8_t square, std::uint8_t ticket_slot) {
    return ask<EnterSquare>(square, ticket_slot);
}
Request<Opens, TimeError> Client::event_time(std::uint8_t level, std::uint8_t event) {
    return ask<EventTime>(level, event);
}
// The answer type is chaos::ChaosTime, while the unqualified ChaosTime below is the command.
Request<chaos::ChaosTime, TimeError> Client::chaos_time(std::uint8_t level) {
    return ask<ChaosTime>(level);
}
Request<void, ChaosError> Client::enter_chaos(std::uint8_t ticket_slot) {
    return ask<EnterChaos>(ticket_slot);
}
Request<ShopItem, ShopError> Client::buy(std::uint8_t shop_slot) {
    return ask<Buy>(shop_slot);
}
Request<void, ShopError> Client::close_npc() {
    return ask<CloseNpc>();
}
Request<std::uint32_t, ShopError> Client::sell(std::uint8_t slot) {
    return ask<Sell>(slot);
}
// Both slots have the same type, so swapping them compiles and reverses the move. The same holds
// for the other move methods.
Request<void, MoveError> Client::move_item(std::uint8_t from, std::uint8_t to) {
    return ask<MoveItem>(from, to);
}
Request<std::vector<proto::msg::SlotItem>, ShopError> Client::open_warehouse(std::uint16_t npc) {
    return ask<OpenWarehouse>(npc);
}
Request<void, MoveError> Client::store(std::uint8_t slot, std::uint8_t warehouse_slot) {
    return ask<Store>(slot, warehouse_slot);
}
Request<void, ShopError> Client::close_warehouse() {
    return ask<CloseWarehouse>();
}
Request<void, ShopError> Client::warehouse_gold(std::uint32_t amount, bool deposit) {
    return ask<WarehouseGold>(amount, deposit);
}
Request<void, MoveError> Client::warehouse_move(std::uint8_t from, std::uint8_t to,
                                                bool to_inventory) {
    return ask<WarehouseMove>(from, to, to_inventory);
}
Request<void, ShopError> Client::open_chaos(std::uint16_t npc) {
    return ask<OpenChaos>(npc);
}
Request<void, MoveError> Client::chaos_move(std::uint8_t from, std::uint8_t to, BoxMove how) {
    return ask<ChaosMove>(from, to, how);
}
Request<Mixed, ShopError> Client::chaos_mix(std::uint8_t code) {
    return ask<ChaosMix>(code);
}
Request<void, ShopError> Client::close_chaos() {
    return ask<CloseChaos>();
}
Request<void, ShopError> Client::open_trainer(std::uint16_t npc) {
    return ask<OpenTrainer>(npc);
}
Request<harmony::Window, ShopError> Client::open_harmony(std::uint16_t npc) {
    return ask<OpenHarmony>(npc);
}
Request<std::uint32_t, ShopError> Client::repair(bool all, std::uint8_t slot, bool by_self) {
    return ask<Repair>(all, slot, by_self);
}
Request<void, ShopError> Client::restore_pet(bool steed) {
    return ask<RestorePet>(steed);
}
// The from slot of a Put is a plain inventory slot, without the offset of 12 that the ticket slots
// get.
Request<void, MoveError> Client::pet_move(std::uint8_t from, std::uint8_t to, BoxMove how) {
    return ask<PetMove>(from, to, how);
}
Request<Mixed, ShopError> Client::revive(std::uint8_t code) {
    return ask<Revive>(code);
}
Request<void, ShopError> Client::close_trainer() {
    return ask<CloseTrainer>();
}
Request<void, TradeError> Client::ask_trade(std::uint16_t player) {
    return ask<AskTrade>(player);
}
Request<void, TradeError> Client::answer_trade(bool accept) {
    return ask<AnswerTrade>(accept);
}
Request<void, MoveError> Client::trade_move(std::uint8_t from, std::uint8_t to, bool into_trade) {
    return ask<TradeMove>(from, to, into_trade);
}
Request<void, TradeError> Client::offer_gold(std::uint32_t amount) {
    return ask<OfferGold>(amount);
}
Request<void, TradeError> Client::confirm_trade(std::uint8_t flag) {
    return ask<ConfirmTrade>(flag);
}
Request<void, TradeError> Client::cancel_trade() {
    return ask<CancelTrade>();
}
Request<void, GuildError> Client::guild_master(std::uint8_t choice) {
    return ask<GuildMaster>(choice);
}
Request<void, GuildError> Client::create_guild(std::string name,
                                               std::array<std::uint8_t, 32> mark) {
    return ask<CreateGuild>(std::move(name), mark);
}
Request<void, GuildError> Client::ask_guild(std::uint16_t player) {
    return ask<AskGuild>(player);
}
Request<void, GuildError> Client::answer_guild(bool accept) {
    return ask<AnswerGuild>(accept);
}
// The answer is void, so the list itself does not come back through this request. friend_list,
// inbox and party_list are alike in this.
Request<void, GuildError> Client::guild_list() {
    return ask<GuildList>();
}
Request<void, PartyError> Client::ask_party(std::uint16_t player) {
    return ask<AskParty>(player);
}
Request<void, PartyError> Client::answer_party(bool accept) {
    return ask<AnswerParty>(accept);
}
Request<Client::Pos, TeleportError> Client::teleport(std::uint8_t x, std::uint8_t y) {
    return ask<Teleport>(x, y);
}
Request<void, FriendError> Client::friend_list() {
    return ask<FriendList>();
}
Request<void, FriendError> Client::add_friend(std::string name) {
    return ask<AddFriend>(std::move(name));
}
Request<void, FriendError> Client::answer_friend(bool accept) {
    return ask<AnswerFriend>(accept);
}
Request<void, FriendError> Client::delete_friend(std::string name) {
    return ask<DeleteFriend>(std::move(name));
}
Request<void, FriendError> Client::inbox() {
    return ask<Inbox>();
}
Request<std::string, FriendError> Client::read_letter(std::uint16_t letter) {
    return ask<ReadLetter>(letter);
}
Request<void, FriendError> Client::delete_letter(std::uint16_t letter) {
    return ask<DeleteLetter>(letter);
}
// Three strings in a row: their order must match the fields of SendLetter, as the compiler cannot
// tell them apart.
Request<void, FriendError> Client::send_letter(std::string recipient, std::string subject,
                                               std::string text) {
    return ask<SendLetter>(std::move(recipient), std::move(subject), std::move(text));
}
Request<std::uint8_t, UseError> Client::use_item(std::uint8_t slot) {
    return ask<UseItem>(slot);
}
Request<items::Item, UseError> Client::apply_jewel(std::uint8_t jewel_slot,
                                                   std::uint8_t target_slot) {
    return ask<ApplyJewel>(jewel_slot, target_slot);
}
Request<proto::msg::Pickup, PickupError> Client::pick_up(std::uint16_t ground_id) {
    return ask<PickUp>(ground_id);
}
Request<std::uint16_t, PointError> Client::add_point(proto::msg::Stat stat) {
    return ask<AddPoint>(stat);
}
Request<Client::Pos, GateError> Client::enter_gate(std::uint8_t gate) {
    return ask<EnterGate>(gate);
}
// The result is update::UpdateCheck; the unqualified name below is the command of the same name.
Request<update::UpdateCheck, update::UpdateError> Client::update_check(update::Version version,
                                                                       std::string name) {
    return ask<UpdateCheck>(version, std::move(name));
}
Request<std::vector<std::uint8_t>, update::UpdateError> Client::update_chunk(std::uint32_t file_id,
                                                                             std::uint32_t offset) {
    return ask<UpdateChunk>(file_id, offset);
}
Request<void, AttackError> Client::buff(std::uint16_t target, std::uint8_t skill) {
    return ask<Buff>(target, skill);
}
Request<void, AttackError> Client::charge_nova() {
    return ask<ChargeNova>();
}
Request<void, AttackError> Client::summon(std::uint8_t skill) {
    return ask<Summon>(skill);
}
Request<void, PartyError> Client::party_list() {
    return ask<PartyList>();
}
Request<void, PartyError> Client::leave_party() {
    return ask<LeaveParty>();
}
Request<void, PartyError> Client::kick_from_party(std::string name) {
    return ask<KickFromParty>(std::move(name));
}
// Stance 3 needs a target and is refused with NoTarget without one.
Request<void, RavenError> Client::raven_stance(std::uint8_t stance,
                                               std::optional<std::uint16_t> target) {
    return ask<RavenStance>(stance, target);
}

// Built by hand instead of through ask because its reply is a bare monostate with no error type.
Pending<std::monostate> Client::halt() {
    auto [tx, rx] = runtime::OneShot<std::monostate>::make();
    return Pending<std::monostate>(commands_, Command(Halt{std::move(tx)}), std::move(rx),
                                   snapshots_);
}

// Quit carries no reply sender, so there is no receiver to pass on and nullopt stands in its
// place.
Pending<std::monostate> Client::quit() {
    return Pending<std::monostate>(commands_, Command(Quit{}), std::nullopt, snapshots_);
}

}  // namespace vorn_client::client
