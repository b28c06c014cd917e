#pragma once
// The application's side of the connection: the runtime the library client and every request
// task run on, the client while a session runs, its event receiver, and the three answer lists
// that request tasks fill for the frame loop and the world scene.
//
// Every request method returns at once. Without a client it does nothing; otherwise it starts
// one detached task on the runtime that makes one library request, writes one warning (target
// vorn_3d::session) when it fails and, for the methods the interface waits on, pushes one
// answer. Dropping the session drops the runtime first: every task ends at its next wait, the
// library's runner with them, and the connection closes without a leaving message.

#include <vorn_client/client/client.hpp>
#include <vorn_client/client/config.hpp>
#include <vorn_client/client/errors.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/client/replies.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/proto/msg/types.hpp>
#include <vorn_client/runtime/broadcast.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::session {

namespace lib = vorn_client::client;

// Item-move and jewel outcomes, for the world scene.
enum class Answer : std::uint8_t {
    Settled = 0,       // moved, or refused for a reason about the items or the box
    Failed = 1,        // refused for a reason about the session or the hero
    JewelApplied = 2,  // a jewel was applied
};

// An event entry: entered, or the server's refusal.
template <class Refusal>
using Entry = std::expected<void, Refusal>;

// NPC-window, shop, mixing and event-entry outcomes, for the world scene.
namespace npc {
struct Shop {
    std::vector<lib::ShopItem> items;
    std::uint16_t npc = 0;
    bool operator==(const Shop&) const = default;
};
struct Warehouse {
    std::uint16_t npc = 0;
    bool operator==(const Warehouse&) const = default;
};
struct Chaos {
    std::uint16_t npc = 0;
    bool operator==(const Chaos&) const = default;
};
// code 0: failed, the box still holds items; 1: an item was made; 2: the request failed.
struct Mixed {
    std::uint8_t code = 0;
    bool operator==(const Mixed&) const = default;
};
struct Harmony {
    std::uint16_t npc = 0;
    vorn_client::harmony::Window window;
    bool operator==(const Harmony&) const = default;
};
struct Spoke {
    std::uint16_t npc = 0;
    lib::Answer answer;
    bool operator==(const Spoke&) const = default;
};
struct SquareEntry {
    Entry<lib::SquareRefusal> outcome;
    bool operator==(const SquareEntry&) const = default;
};
struct CastleEntry {
    Entry<lib::CastleRefusal> outcome;
    bool operator==(const CastleEntry&) const = default;
};
struct ChaosTime {
    std::uint16_t seconds = 0;
    std::uint8_t count = 0;
    bool operator==(const ChaosTime&) const = default;
};
struct ChaosEntry {
    Entry<lib::ChaosRefusal> outcome;
    bool operator==(const ChaosEntry&) const = default;
};
struct Trainer {
    std::uint16_t npc = 0;
    bool operator==(const Trainer&) const = default;
};
struct Revived {
    std::uint8_t code = 0;  // as for Mixed
    bool operator==(const Revived&) const = default;
};
struct Refused {
    std::uint16_t npc = 0;
    bool operator==(const Refused&) const = default;
};
struct Bought {
    bool operator==(const Bought&) const = default;
};
struct NotBought {
    bool operator==(const NotBought&) const = default;
};
struct Sold {
    bool operator==(const Sold&) const = default;
};
struct NotSold {
    bool operator==(const NotSold&) const = default;
};
struct Repaired {
    std::uint32_t money = 0;
    bool operator==(const Repaired&) const = default;
};
}  // namespace npc

using NpcAnswer =
    std::variant<npc::Shop, npc::Warehouse, npc::Chaos, npc::Mixed, npc::Harmony, npc::Spoke,
                 npc::SquareEntry, npc::CastleEntry, npc::ChaosTime, npc::ChaosEntry, npc::Trainer,
                 npc::Revived, npc::Refused, npc::Bought, npc::NotBought, npc::Sold, npc::NotSold,
                 npc::Repaired>;

// Character creation and deletion outcomes, for the character list.
namespace list {
struct Created {
    bool ok = false;
    bool full = false;
    bool operator==(const Created&) const = default;
};
struct ClassLocked {
    std::uint8_t class_ = 0;
    std::uint16_t level = 0;
    bool operator==(const ClassLocked&) const = default;
};
struct ClassClosed {
    std::uint8_t class_ = 0;
    bool operator==(const ClassClosed&) const = default;
};
struct Deleted {
    bool ok = false;
    bool operator==(const Deleted&) const = default;
};
}  // namespace list

using ListAnswer = std::variant<list::Created, list::ClassLocked, list::ClassClosed, list::Deleted>;

// The raven's stance, in the order the library numbers them.
enum class RavenStance : std::uint8_t { Rest, Random, WithOwner, Target };
std::string_view debug_name(RavenStance stance);

// A list shared by the session and the tasks that push into it. A value that cannot be stored
// marks the list poisoned: from then on takes give nothing and pushes are dropped.
template <class T>
class Answers {
public:
    void push(T value) {
        std::lock_guard lock(mutex_);
        if (poisoned_)
            return;
        try {
            values_.push_back(std::move(value));
        } catch (...) {
            poisoned_ = true;
        }
    }
    std::vector<T> take() {
        std::lock_guard lock(mutex_);
        if (poisoned_)
            return {};
        return std::exchange(values_, {});
    }

private:
    std::mutex mutex_;
    std::vector<T> values_;
    bool poisoned_ = false;
};

// Stands in for a running client where a test scripts what the frame loop sees.
class Feed {
public:
    virtual ~Feed() = default;
    virtual lib::Snapshot snapshot() = 0;
    virtual std::vector<lib::Event> events() = 0;
};

struct Runtime;

class Session {
public:
    // Builds the runtime (two worker threads) and the empty lists; a runtime that cannot be
    // built ends the program.
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the library client on this runtime and subscribes to its events, replacing a
    // running one. The error is the library's, unchanged; a running session is then untouched.
    std::expected<void, std::string> start(lib::config::ClientConfig config);
    // The same on another clock than the system's.
    std::expected<void, std::string> start(lib::config::ClientConfig config,
                                           std::shared_ptr<vorn_client::runtime::Clock> clock);
    // Releases the client and the receiver and empties the three lists; the runtime stays.
    void stop();

    bool running() const { return client_ != nullptr || feed_ != nullptr; }
    // The library's latest published state; none without a client.
    std::optional<lib::Snapshot> snapshot() const;
    // The events waiting, in order, without waiting for more; a lag is logged as
    // "{} events missed" and draining goes on.
    std::vector<lib::Event> events();
    std::vector<Answer> answers() { return answers_->take(); }
    std::vector<NpcAnswer> npc_answers() { return npc_answers_->take(); }
    std::vector<ListAnswer> list_answers() { return list_answers_->take(); }
    // One entry per finished enter task, true when the library accepted the enter: how the game
    // learns that a refused enter leaves the character list taking input again.
    std::vector<bool> enter_ends() { return enter_ends_->take(); }

    // The running client, for the scenes that read its terrain and hold count; none while idle.
    const std::shared_ptr<lib::Client>& client() const { return client_; }

    // A test's script in place of a client, until `stop`.
    void feed(std::shared_ptr<Feed> feed) { feed_ = std::move(feed); }

    // ------------------------------------------------------------ movement, combat, skills
    void walk_paced(std::uint8_t x, std::uint8_t y, std::vector<std::uint8_t> steps,
                    std::uint64_t pace_ms) const;
    void turn(std::uint8_t dir) const;
    void settle(std::optional<std::pair<std::uint8_t, std::uint8_t>> tile,
                std::optional<vorn_client::proto::msg::Pose> pose, std::uint8_t dir) const;
    void attack(std::uint16_t target) const;
    void cast(std::uint8_t skill, std::uint16_t target) const;
    void cast_toward(std::uint8_t skill, std::uint8_t x, std::uint8_t y) const;
    void cast_area(std::uint8_t skill) const;
    void buff(std::uint8_t skill, std::uint16_t target) const;
    void summon(std::uint8_t skill) const;
    void charge_nova() const;
    void teleport(std::uint8_t x, std::uint8_t y) const;
    void enter_gate(std::uint8_t gate) const;
    void raven_stance(RavenStance stance, std::optional<std::uint16_t> target) const;
    void add_point(vorn_client::proto::msg::Stat stat) const;
    void use_item(std::uint8_t slot) const;
    void pick_up(std::uint16_t item) const;

    // ------------------------------------------------------------ item moves (Answer list)
    void move_item(std::uint8_t from, std::uint8_t to) const;
    void store(std::uint8_t from, std::uint8_t to) const;
    void take(std::uint8_t from, std::uint8_t to) const;
    void shift(std::uint8_t from, std::uint8_t to) const;
    void chaos_put(std::uint8_t from, std::uint8_t to) const;
    void chaos_take(std::uint8_t from, std::uint8_t to) const;
    void chaos_shift(std::uint8_t from, std::uint8_t to) const;
    void pet_put(std::uint8_t from, std::uint8_t to) const;
    void pet_take(std::uint8_t from, std::uint8_t to) const;
    void pet_shift(std::uint8_t from, std::uint8_t to) const;
    void trade_put(std::uint8_t from, std::uint8_t to) const;
    void trade_take(std::uint8_t from, std::uint8_t to) const;
    void apply_jewel(std::uint8_t jewel, std::uint8_t target) const;

    // ------------------------------------------------------------ NPC windows, event entries
    void talk(std::uint16_t npc) const;
    void speak(std::uint16_t npc) const;
    void open_warehouse(std::uint16_t npc) const;
    void open_chaos(std::uint16_t npc) const;
    void open_harmony(std::uint16_t npc) const;
    void open_trainer(std::uint16_t npc) const;
    void buy(std::uint8_t slot) const;
    void sell(std::uint8_t slot) const;
    void repair(std::optional<std::uint8_t> slot, bool from_inventory) const;
    void revive(std::uint8_t kind) const;
    void chaos_mix(std::uint8_t kind) const;
    void restore_pet(bool horse) const;
    void close_npc(lib::NpcWindow window) const;
    void chaos_time(std::uint8_t level) const;
    void enter_chaos(std::uint8_t slot) const;
    void enter_castle(std::uint8_t level, std::uint8_t slot) const;
    void enter_square(std::uint8_t level, std::uint8_t slot) const;

    // ------------------------------------------------------------ chat, party, guild, trade
    void say(std::string line) const;
    void command(std::string line) const;
    void whisper(std::string name, std::string line) const;
    void ask_party(std::uint16_t player) const;
    void answer_party(bool accept) const;
    void party_list() const;
    void leave_party() const;
    void kick_from_party(std::string name) const;
    void ask_guild(std::uint16_t player) const;
    void answer_guild(bool accept) const;
    void guild_list() const;
    void begin_guild() const;
    void leave_guild_master() const;
    void make_guild(std::string name, std::array<std::uint8_t, 64> mark) const;
    void ask_trade(std::uint16_t player) const;
    void answer_trade(bool accept) const;
    void offer_gold(std::uint32_t amount) const;
    void confirm_trade(bool confirm) const;

    // ------------------------------------------------------------ characters and leaving
    void enter_character(std::string name) const;
    void create_character(std::string name, std::uint8_t class_) const;
    void delete_character(std::string name) const;
    void leave_world() const;
    // Sends the quit and waits, without a time limit, until the client has stopped.
    void quit() const;

private:
    // Field order is release order: the runtime goes first.
    std::unique_ptr<Runtime> runtime_;
    std::shared_ptr<lib::Client> client_;
    std::optional<vorn_client::runtime::Broadcast<lib::Event>::Receiver> events_;
    std::shared_ptr<Answers<Answer>> answers_;
    std::shared_ptr<Answers<ListAnswer>> list_answers_;
    std::shared_ptr<Answers<NpcAnswer>> npc_answers_;
    std::shared_ptr<Answers<bool>> enter_ends_;
    std::shared_ptr<Feed> feed_;
};

// The library configuration of a login: the server, the account and the password, every other
// field at its fixed value.
lib::config::ClientConfig login_config(std::string server, std::string account,
                                       std::string password);

}  // namespace vorn_3d::session
