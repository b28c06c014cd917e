#pragma once
// The world frame's requests to the session: the item action word's 29 tags, the party and
// guild actions, the offline stand-in for the item moves, the session's answers turned into
// what the interface shows, and the small per-frame facts the interface is handed (move facts,
// the party size watch, the guild member limit and the guild mark textures).

#include "assets/texture.hpp"
#include "gfx/frame.hpp"
#include "scenes/world/commands.hpp"
#include "session/session.hpp"
#include "tables/texts.hpp"
#include "ui/interface/guild.hpp"
#include "ui/interface/interface.hpp"
#include "ui/interface/item_action.hpp"

#include <vorn_client/items.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::scenes::world::requests {

using ui::interface::ItemAction;

// Every session operation the world frame starts; each returns at once.
class SessionPort : public commands::LinePort {
public:
    virtual void say(std::string line) = 0;
    virtual void whisper(std::string name, std::string line) = 0;
    virtual void close_npc(std::uint8_t close_byte) = 0;
    virtual void party_list() = 0;
    virtual void answer_party(bool accept) = 0;
    virtual void leave_party() = 0;
    virtual void kick_from_party(std::string name) = 0;
    virtual void begin_guild() = 0;
    virtual void leave_guild_master() = 0;
    virtual void make_guild(std::string name, std::array<std::uint8_t, 64> mark) = 0;
    virtual void guild_list() = 0;
    virtual void answer_guild(bool accept) = 0;
    virtual void answer_trade(bool accept) = 0;
    // The item action's session operation; `tag` is 0..28.
    virtual void item(std::uint8_t tag, std::uint8_t a, std::uint8_t b, bool flag, bool flag2,
                      std::uint32_t gold) = 0;
};

// The port over the application's session.
class SessionBridge final : public SessionPort {
public:
    explicit SessionBridge(const session::Session& session) : session_(session) {}
    void ask_trade(std::uint16_t player) override { session_.ask_trade(player); }
    void ask_party(std::uint16_t player) override { session_.ask_party(player); }
    void ask_guild(std::uint16_t player) override { session_.ask_guild(player); }
    void command(std::string line) override { session_.command(std::move(line)); }
    void say(std::string line) override { session_.say(std::move(line)); }
    void whisper(std::string name, std::string line) override {
        session_.whisper(std::move(name), std::move(line));
    }
    void close_npc(std::uint8_t close_byte) override;
    void party_list() override { session_.party_list(); }
    void answer_party(bool accept) override { session_.answer_party(accept); }
    void leave_party() override { session_.leave_party(); }
    void kick_from_party(std::string name) override { session_.kick_from_party(std::move(name)); }
    void begin_guild() override { session_.begin_guild(); }
    void leave_guild_master() override { session_.leave_guild_master(); }
    void make_guild(std::string name, std::array<std::uint8_t, 64> mark) override {
        session_.make_guild(std::move(name), mark);
    }
    void guild_list() override { session_.guild_list(); }
    void answer_guild(bool accept) override { session_.answer_guild(accept); }
    void answer_trade(bool accept) override { session_.answer_trade(accept); }
    void item(std::uint8_t tag, std::uint8_t a, std::uint8_t b, bool flag, bool flag2,
              std::uint32_t gold) override;

private:
    const session::Session& session_;
};

// ------------------------------------------------------------------ party and guild actions

// The hero's own name as the party window compares it: `Me.name`, or "勇者" without one.
std::string own_name(const vorn_client::client::Snapshot& snapshot);
// A party member's button: ourselves leave, anyone else is put out.
void party_member(std::string_view name, std::string_view own, SessionPort& port);

// Text 502 once when the party list empties.
struct PartyWatch {
    std::size_t size = 0;
    // The text to queue, if any, for the new list's length.
    std::optional<std::uint16_t> update(std::size_t new_size);
};

// How many members the hero's guild may hold.
std::uint32_t member_limit(std::uint16_t level, std::uint8_t class_, std::uint16_t leadership);

// The guild window's record of the hero's own guild, none when the hero has none. The guild's
// name and mark come from the known-guild book (empty when the guild is not in it).
std::optional<ui::interface::guild::GuildRecord> guild_record(
    const vorn_client::client::Snapshot& snapshot, std::uint16_t level, std::uint8_t class_,
    std::uint16_t leadership);

// The guild mark picture: 8 × 8 RGBA, a zero cell transparent.
texture::Image mark_image(const std::array<std::uint8_t, 64>& cells);

// One texture per known guild mark, made again only when a mark's cells change.
class MarkTextures {
public:
    using Make = std::function<gfx::TexId(const std::string& name, const texture::Image& image)>;
    // Makes the textures of new or changed marks; gives how many were made.
    std::size_t update(const std::map<std::uint32_t, std::array<std::uint8_t, 64>>& marks,
                       const Make& make);
    std::optional<gfx::TexId> texture(std::uint32_t guild) const;

private:
    std::map<std::uint32_t, std::pair<std::array<std::uint8_t, 64>, gfx::TexId>> entries_;
};

// ------------------------------------------------------------------ the request record

// The scene's held-button wait after the interface used the pointer.
struct ClickWait {
    std::uint32_t click_ticks = 0;
    std::uint32_t click_delay = 6;
};

// What a request record changes in the scene beside the session operations.
struct RequestEffects {
    bool stamp = false;             // `command_sent_at` := now
    bool camera_returning = false;  // the minimap key changed the map
    std::optional<std::uint8_t> menu_choice;
    std::optional<std::uint8_t> auto_attack;  // 0 also ends the engagement
    commands::LineEffects line;               // of a typed command line
};

// The request record to the session, field by field. Without a snapshot the NPC window close
// and the party and guild actions are dropped; chat and commands still go out.
RequestEffects dispatch_request(const ui::interface::Request& request,
                                const commands::LineScene& line_scene,
                                const vorn_client::client::Snapshot* snapshot,
                                const texts::Texts& texts, SessionPort& port, ClickWait& wait);

// ------------------------------------------------------------------ item actions

bool is_item_move(std::uint8_t tag);

// The item action word to the session (with a snapshot). The trade cancel resets the click
// wait with or without one.
void dispatch_item(ItemAction action, bool snapshot, SessionPort& port, ClickWait& wait);

// The offline inventory: entries of (slot, item).
struct OfflineEntry {
    std::uint8_t slot = 0;
    vorn_client::items::Item item;
    bool operator==(const OfflineEntry&) const = default;
};
// Applies an item action without a server. A move onto a slot that holds an item is refused,
// so no two entries ever share a slot. `awaiting` 1 becomes 2 for the item moves.
void offline_item(ItemAction action, std::vector<OfflineEntry>& inventory, std::uint8_t& awaiting);

// Offline the kiln's question for the next run's time (tag 22) answers at once with no run
// due: while a ticket was asked about, the entry box gets the lines for (0, 0).
void offline_time(ItemAction action, ui::interface::Interface& ui, const texts::Texts& texts);

// The item-move answers: releases the awaited move and queues the clips.
void take_answers(std::span<const session::Answer> answers, std::uint8_t& awaiting,
                  std::vector<std::uint16_t>& sounds);

// ------------------------------------------------------------------ NPC-window answers

// The eight window flags of the interface, as bits.
namespace flags {
inline constexpr std::uint8_t PARTY = 1;
inline constexpr std::uint8_t CHARACTER = 2;
inline constexpr std::uint8_t INVENTORY = 4;
inline constexpr std::uint8_t SPARE = 8;
inline constexpr std::uint8_t GUILD = 16;
inline constexpr std::uint8_t NPC_PANEL = 32;
inline constexpr std::uint8_t NPC_PANEL2 = 64;
inline constexpr std::uint8_t MOVE_LIST = 128;
}  // namespace flags

// The NPC windows, in the order the interface keeps them.
enum class Window : std::uint8_t {
    Shop,
    Vault,
    Chaos,
    Trainer,
    Harmony,
    Square,
    Castle,
    GuildMaster,
    Trade
};

namespace reaction {
struct Nothing {
    bool operator==(const Nothing&) const = default;
};
// Installs a window: `carried` := 255, the flags set to the pattern, and (with `sounds`) clips
// 25 and 28 played at once.
struct Open {
    Window window = Window::Shop;
    std::uint8_t flags = 0;
    bool sounds = true;
    std::uint16_t npc = 0;
    std::uint8_t shop_flag = 0;  // a shop of NPC kind 243, 246 or 251
    bool operator==(const Open&) const = default;
};
// Drops any window but the trade box, all flags off, then shows the notice when there is one.
struct Close {
    std::optional<std::string> notice;
    bool operator==(const Close&) const = default;
};
// Handed to the interface's own answers.
struct OpenChaos {
    std::uint16_t npc = 0;
    bool operator==(const OpenChaos&) const = default;
};
struct Mixed {
    std::uint8_t code = 0;
    bool operator==(const Mixed&) const = default;
};
struct SquareAnswered {
    session::Entry<vorn_client::client::SquareRefusal> outcome;
    bool operator==(const SquareAnswered&) const = default;
};
// Installs the harmony window of a house with the success rates the server gave, beside the
// bag, as `Open` does.
struct OpenHarmony {
    std::uint8_t house = 0;
    std::uint8_t normal_rate = 0;
    std::uint8_t excellent_rate = 0;
    bool operator==(const OpenHarmony&) const = default;
};
struct ChaosTimes {
    std::vector<std::string> lines;  // the entry box's lines when a ticket was asked about
    bool operator==(const ChaosTimes&) const = default;
};
struct Revived {
    std::uint8_t code = 0;
    bool operator==(const Revived&) const = default;
};
// The shop's waiting byte := 0; a purchase also plays clip 29.
struct ShopDone {
    bool bought = false;
    bool operator==(const ShopDone&) const = default;
};
struct Sound {
    std::uint16_t clip = 0;
    bool operator==(const Sound&) const = default;
};
}  // namespace reaction

using Reaction =
    std::variant<reaction::Nothing, reaction::Open, reaction::Close, reaction::OpenChaos,
                 reaction::Mixed, reaction::SquareAnswered, reaction::ChaosTimes,
                 reaction::Revived, reaction::ShopDone, reaction::Sound, reaction::OpenHarmony>;

// The kind byte of an NPC's class record (0 for an NPC not in sight).
using NpcKindOf = std::function<std::uint16_t(std::uint16_t npc)>;

// The square entry's answer byte as the interface reads it: 0 let in, else the server's code.
std::uint8_t square_code(const session::Entry<vorn_client::client::SquareRefusal>& outcome);

// Carries out the reactions that need nothing but the interface's own state: closing, the shop's
// answers, the clips, the entry box's time lines, the square answer and the windows opened
// without a goods list (vault, trainer, harmony, the two entries and the guild master). Gives
// false for the reactions that need the frame's tables or sound (shop goods, the kiln, mixes,
// revivals). Clips go to `sounds`, the two opening clips included.
bool apply_reaction(ui::interface::Interface& ui, const Reaction& reaction,
                    std::vector<std::uint16_t>& sounds);

// A window box of the snapshot as the interface's grid records.
std::vector<ui::interface::grid::Record> box_records(const vorn_client::items::WindowList& list);

// Keeps the open vault and pet trainer in step with the snapshot's boxes; a box the snapshot no
// longer has closes its window. The trainer learns whether the hero holds a raven in slot 1
// and a pet in slot 8, with their levels.
void sync_boxes(ui::interface::Interface& ui, const vorn_client::client::Snapshot& snapshot);

// What one NPC-window answer does. `ticket_asked` is cleared by a time answer; the entry box
// lines are only given while it was set.
Reaction npc_reaction(const session::NpcAnswer& answer, const NpcKindOf& kind_of,
                      bool& ticket_asked, const texts::Texts& texts);

}  // namespace vorn_3d::scenes::world::requests
