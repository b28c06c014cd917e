#pragma once
// The in-world interface: one value built once per world scene by `Interface::load` and owned by
// the scene. It owns every in-world window, takes the frame's keys and mouse (`update`, then
// `item_update`), answers whether the pointer is over it (`mouse_on_window`), hands the world
// one `Request` and one `ItemAction` per frame, follows the session's party, guild, trade and
// kiln state and draws everything in a fixed order (`render`). It never calls the session.

#include "items/sets.hpp"
#include "items/table.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"
#include "ui/interface/bar.hpp"
#include "ui/interface/carry.hpp"
#include "ui/interface/chaos.hpp"
#include "ui/interface/character_window.hpp"
#include "ui/interface/chat.hpp"
#include "ui/interface/event_bars.hpp"
#include "ui/interface/guild.hpp"
#include "ui/interface/guild_master.hpp"
#include "ui/interface/harmony.hpp"
#include "ui/interface/inventory.hpp"
#include "ui/interface/item_action.hpp"
#include "ui/interface/minimap.hpp"
#include "ui/interface/move_list.hpp"
#include "ui/interface/msg_box.hpp"
#include "ui/interface/notice.hpp"
#include "ui/interface/options.hpp"
#include "ui/interface/party.hpp"
#include "ui/interface/question.hpp"
#include "ui/interface/shop.hpp"
#include "ui/interface/skill_bar.hpp"
#include "ui/interface/status.hpp"
#include "ui/interface/trade.hpp"
#include "ui/interface/trainer.hpp"
#include "ui/interface/vault.hpp"

#include <vorn_client/client/event.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::text {
class Text;
}
namespace vorn_3d::ui::interface::item3d {
struct SlotRenderer;
}

namespace vorn_3d::ui::interface {

// Window codes of the plain windows.
namespace window {
inline constexpr std::uint8_t PARTY = 0;
inline constexpr std::uint8_t CHARACTER = 1;
inline constexpr std::uint8_t INVENTORY = 2;
inline constexpr std::uint8_t MOVE_LIST = 3;
inline constexpr std::uint8_t GUILD = 4;
}  // namespace window

// Sound clips the interface plays.
namespace clip {
inline constexpr std::uint16_t CLICK = 25;
inline constexpr std::uint16_t WINDOW = 28;
inline constexpr std::uint16_t ITEM = 29;
}  // namespace clip

// The eight window flags: the plain windows, the two side panels of the open NPC window and the
// move list.
struct WindowFlags {
    std::uint8_t party = 0;
    std::uint8_t character = 0;
    std::uint8_t inventory = 0;
    std::uint8_t spare = 0;
    std::uint8_t guild = 0;
    std::uint8_t npc_panel = 0;
    std::uint8_t npc_panel2 = 0;
    std::uint8_t move_list = 0;

    // The flip of window `code`; opening a window closes the ones it shares its place with.
    void flip(std::uint8_t code);
    friend bool operator==(const WindowFlags&, const WindowFlags&) = default;
};

// The event entry windows keep nothing of their own; the castle window's countdown is stepped by
// the world tick.
struct SquareEntry {};
struct CastleEntry {
    std::uint32_t countdown = 0;
};

// The open NPC window and its state, in the order of `NpcKind`.
enum class NpcKind : std::uint8_t {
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
using NpcWindow =
    std::variant<shop::Shop, warehouse::Vault, chaos::Chaos, trainer::Trainer, harmony::Harmony,
                 SquareEntry, CastleEntry, guild_master::GuildMaster, trade::TradeBox>;
// The byte the server's close request takes for each kind.
std::uint8_t close_byte(NpcKind kind);
inline NpcKind kind_of(const NpcWindow& w) {
    return static_cast<NpcKind>(w.index());
}

// What the interface asks the world scene for in one frame; every field has a "nothing" value.
struct ChatRequest {
    enum Kind : std::uint8_t { Say = 0, Line = 1, Whisper = 2, None = 255 };
    std::uint8_t kind = None;
    std::string name;
    std::string text;
    friend bool operator==(const ChatRequest&, const ChatRequest&) = default;
};
struct PartyRequest {
    enum Kind : std::uint8_t { Refresh = 0, Member = 1, Answer = 2, None = 255 };
    std::uint8_t kind = None;
    std::string name;
    bool accept = false;
    friend bool operator==(const PartyRequest&, const PartyRequest&) = default;
};
struct GuildRequest {
    enum Kind : std::uint8_t {
        Begin = 0,
        LeftMaster = 1,
        Make = 2,
        List = 3,
        Answer = 4,
        Leave = 5,
        Disband = 6,
        None = 255
    };
    std::uint8_t kind = None;
    std::string name;
    guild_master::Mark mark{};
    bool accept = false;
    friend bool operator==(const GuildRequest&, const GuildRequest&) = default;
};

struct Request {
    std::optional<std::string> command;  // a move list's command line
    ChatRequest chat;
    PartyRequest party;
    GuildRequest guild;
    std::optional<options::SoundValues> sound;
    std::optional<options::VideoValues> view;
    bool minimap_changed = false;
    std::uint8_t pointer = 0;      // 0 free, 1 on the skill-bar button, 2 the interface took it
    std::uint8_t auto_attack = 2;  // 0 or 1 when changed
    std::uint8_t menu_choice = 255;
    std::uint8_t close_npc = 255;
    friend bool operator==(const Request&, const Request&) = default;
};

// What the world scene tells the interface about the hero each frame beside `Status`.
struct HeroSummary {
    HeroSkills skills;        // `skills.commands` is the raven list flag
    bool raven_keys = false;  // the hero is a `Dl`: Shift+1..4 give the raven commands
};

// A question box with what its answer stands for.
enum class QuestionKind : std::uint8_t { Plain, GuildRequest, Disband };
struct AskedQuestion {
    Question box;
    QuestionKind kind = QuestionKind::Plain;
    std::string asker;  // the guild request's asker
};

// The small box asking to enter the Riven Crag event.
struct ChaosEntryBox {
    std::vector<std::string> lines;
    std::uint8_t slot = 0;
};

// The notice box: a text number or a text of its own.
using NoticeBox = std::variant<std::monostate, std::uint64_t, std::string>;

using EventResult =
    std::variant<castle_run::CastleResult, castle_run::ChaosResult, square_run::SquareResult>;

// What a new world scene's interface takes over from the previous one.
struct Talk {
    chat::ChatLog chat_log;
    notice::Notices notices;
    std::optional<EventResult> event_result;
    std::uint64_t chosen = 0;
    bool refind = false;
    std::uint8_t refind_skill = 0;
    bool minimap_shown = false;
    bool minimap_at_left = false;
};

// A heard record: a system line, a notice, a chat line or a whisper.
struct SystemLine {
    std::string text;
};
using Heard = std::variant<SystemLine, vorn_client::client::events::Notice,
                           vorn_client::client::events::Chat, vorn_client::client::events::Whisper>;

// A head bar over a party member in sight.
struct HeadBar {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t tenths = 0;
};

// The item conversion and value the kiln's mix check uses in the program.
mix::check::ItemRules program_mix_rules();

class Interface {
public:
    // Builds every window with the texture cache's keep flag set, so that its pictures outlive
    // the scene; missing pictures stay absent.
    static Interface load(Ctx& ctx);

    // ---- input (update.cpp)
    Request update(const input::FrameInput& input, const gfx::Frame& frame, const HeroSummary& hero,
                   const move_list::MoveFacts& facts, const texts::Texts& texts, Player& sound);
    std::uint8_t ask_close_npc();
    void toggle_window(std::uint8_t code, Player& sound);
    std::uint8_t window_button(std::uint8_t code, Player& sound);
    // Closes the NPC window: panels cleared, state dropped, a box item let go.
    void close_npc_window();
    // Whether the open NPC window shows a box of its own that Escape must not pass.
    bool npc_busy() const;
    // Escape with no question box, options window or game menu showing; the close byte of an
    // NPC window it closed, else 255.
    std::uint8_t escape_cascade();

    // ---- items (item_update.cpp)
    ItemAction item_update(const input::FrameInput& input, const gfx::Frame& frame,
                           const inventory::Belongings& belongings, const items::ItemTable& table,
                           const Status& status, const texts::Texts& texts, Player& sound);
    bool carried_in_place(const inventory::Belongings& belongings) const;
    ItemAction repair_click(const inventory::Belongings& belongings, const items::ItemTable& table,
                            float x, float y) const;
    ItemAction trainer_result(ItemAction result, Player& sound);
    // The event ticket asks the server when its run starts; where the hero cannot enter, the
    // server's answer to the entry says why.
    ItemAction use_ticket(const vorn_client::items::Item& ticket, std::uint8_t slot);
    void push_line(std::string text, chat::Kind kind);

    // ---- following the session (hear.cpp)
    void hear(const Writer& writer, const gfx::Frame& frame, std::span<const Heard> heard,
              std::uint16_t level, Player& sound);
    // The same for the session's events: its notices, chat lines and whispers.
    void hear(const Writer& writer, const gfx::Frame& frame,
              std::span<const vorn_client::client::Event> events, std::uint16_t level,
              Player& sound);
    void follow_party(std::vector<party::Entry> members, const std::optional<std::string>& asker,
                      std::string_view own);
    std::uint8_t follow_guild(std::optional<guild::GuildRecord> record,
                              const std::optional<std::string>& asker, const texts::Texts& texts);
    ItemAction follow_trade(const std::optional<vorn_client::trade::Trade>& trade,
                            const std::optional<std::string>& asker, Player& sound);
    void follow_chaos(const std::optional<std::vector<grid::Record>>& contents,
                      const items::ItemTable& table);
    void open_chaos(std::uint16_t npc, const items::ItemTable& table, Player& sound);
    // Opens `w` as the NPC window beside the inventory, every other window closed.
    void open_beside_inventory(NpcWindow w, Player& sound);
    void mixed(std::uint8_t answer, const texts::Texts& texts, Player& sound);
    void revived(std::uint8_t answer, Player& sound);
    void square_answered(std::uint8_t answer);
    void system_line(std::string text);
    std::optional<std::pair<float, float>> caret(const Writer& writer,
                                                 const gfx::Frame& frame) const;
    std::optional<std::pair<float, float>> caret(text::Text& text, const gfx::Frame& frame) const;
    void give_talk(Talk talk);
    Talk take_talk();
    std::optional<std::string> party_pointed(const gfx::Frame& frame,
                                             const input::FrameInput& input,
                                             std::uint8_t hero_class,
                                             const HeroSummary& hero) const;

    // ---- pointer (mouse_on.cpp)
    bool mouse_on_window(const gfx::Frame& frame, const input::FrameInput& input,
                         const HeroSummary& hero) const;

    // ---- drawing (render.cpp)
    struct RenderArgs {
        // The item models of every slot, the carried item and the potion slots are drawn
        // through it.
        explicit RenderArgs(item3d::SlotRenderer& m) : models(m) {}
        item3d::SlotRenderer& models;
        const Status* status = nullptr;
        const inventory::Belongings* belongings = nullptr;
        const items::ItemTable* table = nullptr;
        const HeroSummary* hero = nullptr;
        std::string_view name;
        // The interface clock: milliseconds of play, as precise as the game keeps them. The
        // windows take it in single precision, those that blink or fade reduced by their period.
        double clock_ms = 0.0;
    };
    void render(Writer& writer, const texts::Texts& texts, gfx::Frame& frame,
                const input::FrameInput& input, const RenderArgs& args);
    // The tooltip of the item under the pointer (nothing carried), from the NPC window's grids
    // first, then the bag; under the repair mode the bag shows repair prices.
    void render_tooltip(Writer& writer, const texts::Texts& texts, gfx::Frame& frame, glm::vec2 p,
                        const Status& status, const inventory::Belongings& shown,
                        const items::ItemTable& table);

    // ---- the windows and their pictures, in load order
    bar::Bar bar;
    chat::ChatLog chat_log;
    chat::ChatLine chat_line;
    notice::Notices notices;
    inventory::FramePics frame_pics;
    inventory::InventoryWindow inventory_window;
    character_window::CharacterWindow character_window;
    skills::SkillTable skill_table;
    items::sets::ItemSets item_sets;
    skill_bar::SkillBar skill_bar;
    shop::ShopWindow shop_window;
    warehouse::VaultWindow vault_window;
    chaos::ChaosWindow chaos_window;
    trainer::TrainerWindow trainer_window;
    harmony::HarmonyWindow harmony_window;
    guild_master::GuildMasterWindow guild_master_window;
    trade::TradeWindow trade_window;
    party::PartyWindow party_window;
    guild::GuildWindow guild_window;
    BoxPics box_pics;
    msg_box::MessageBox message_box;
    move_list::MoveList move_list;

    // ---- state
    guild::GuildWin guild_win;
    std::optional<NpcWindow> npc_window;
    std::vector<party::Entry> party_members;
    std::vector<std::uint64_t> pending_texts;
    std::vector<std::pair<std::string, chat::Kind>> pending_lines;
    std::vector<std::string> pending_whispers;
    std::optional<std::string> trade_request;
    std::optional<std::string> trade_answered;
    std::optional<std::string> party_request;
    std::optional<std::string> party_answered;
    std::optional<guild::GuildRecord> guild_data;
    std::optional<AskedQuestion> question;
    std::optional<std::string> guild_asker;
    std::optional<ChaosEntryBox> chaos_entry;
    NoticeBox notice_box;
    std::optional<EventResult> event_result;
    WindowFlags windows;
    bool refind = false;  // the skill bar looks for `refind_skill` again once skills arrive
    std::uint8_t refind_skill = 0;
    minimap::MiniMap minimap;
    std::vector<HeadBar> head_bars;
    std::string own_name;
    options::SoundValues sound_settings;
    options::VideoValues view_settings;
    std::uint8_t auto_attack = 1;
    std::array<QuickSlot, 3> potion_slots = FIRST_QUICK_SLOTS;
    float time = 0.0f;  // the interface clock of the last render, milliseconds
    std::uint32_t rng = 0;
    bool took_pointer = false;
    std::uint8_t click_held = 0;
    bool menu_open = false;
    std::uint8_t options_page = 255;
    carry::Carried carried;
    std::uint8_t awaiting = 0;
    std::uint8_t repair_step = 0;
    std::uint8_t repair_mode = 0;
    std::uint8_t ticket_asked = 0;
    std::uint8_t ticket_slot = 0;
    std::uint8_t box_closed = 0;
    mix::check::ItemRules mix_rules = program_mix_rules();

    template <class T>
    T* npc() {
        return npc_window ? std::get_if<T>(&*npc_window) : nullptr;
    }
    template <class T>
    const T* npc() const {
        return npc_window ? std::get_if<T>(&*npc_window) : nullptr;
    }
    bool npc_is(NpcKind k) const { return npc_window && kind_of(*npc_window) == k; }
};

// The interface's text size for a frame width: 12 below 720, 13 below 912, 14 below 1152, else 15.
float text_size(float frame_width);
// The mouse in the 640 × 480 layout: floor(x · 640 / width), floor(y · 480 / height).
glm::vec2 layout_point(const gfx::Frame& frame, glm::vec2 mouse);
// Whether the frame has an area (a frame without one is skipped: the mapping divides by it).
bool has_area(const gfx::Frame& frame);
// The top of a question box of `n` non-empty lines at line height `h`.
float question_top(float h, std::size_t n);

}  // namespace vorn_3d::ui::interface
