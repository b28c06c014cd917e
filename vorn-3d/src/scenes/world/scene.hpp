#pragma once
// The world scene: the one record holding everything in sight while the player is in the world
// (the map's scenery, the actors and their models, the effect pools, the camera, the pointing
// and the queues between the tick and the frame), its construction for a map, the placing of
// figures and monsters, the cursor choice, and the frame's drawing, ambience and music passes.
// The game object builds one per map and drives it: `tick` per 40 ms step, `frame` per drawn
// frame, `cursor` for the mouse picture. Main thread only.

#include "app/offline.hpp"
#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "base/game_clock.hpp"
#include "base/input.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "effects/points.hpp"
#include "followers/companions.hpp"
#include "followers/raven.hpp"
#include "gfx/frame.hpp"
#include "ground/ground.hpp"
#include "model/draw.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/models.hpp"
#include "monster/monster.hpp"
#include "objects/objects.hpp"
#include "options/scenario.hpp"
#include "scenes/world/actions.hpp"
#include "scenes/world/block.hpp"
#include "scenes/world/event_maps.hpp"
#include "scenes/world/overlays.hpp"
#include "scenes/world/pointing.hpp"
#include "scenes/world/press.hpp"
#include "scenes/world/requests.hpp"
#include "scenes/world/select.hpp"
#include "scenes/world/view.hpp"
#include "scenes/world/visual_state.hpp"
#include "tables/gates.hpp"
#include "tables/texts.hpp"
#include "terrain/path.hpp"
#include "terrain/terrain.hpp"
#include "ui/interface/interface.hpp"
#include "ui/interface/names.hpp"
#include "ui/interface/notice.hpp"
#include "ui/interface/render_item.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/runtime/clock.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

namespace vorn_3d::app {
class Game;
}
namespace vorn_3d::ui {
class Writer;
}

namespace vorn_3d::scenes::world {

// The option changes the scene asks the game to apply and save.
struct VideoOptions {
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool full_screen = false;
    bool free_view = false;  // camera drag
    float camera_distance = 1000.0f;
    float view_range = 2.0f;
    bool operator==(const VideoOptions&) const = default;
};
struct SoundOptions {
    bool effects = true;
    bool music = true;
    bool whisper = false;
    std::uint8_t volume = 5;  // 0 to 10
    bool operator==(const SoundOptions&) const = default;
};

// The offline scenario, with every time in milliseconds (the `seconds` fields included).
struct Scenario {
    std::optional<float> kill_at;
    std::optional<float> level_up_at;
    std::optional<float> swing_at;
    std::optional<std::int32_t> weather;
    std::vector<scenario::TimedStep> stroll;
    std::vector<scenario::TimedCode> cast;
    std::vector<scenario::TimedCode> act;
    std::vector<scenario::TimedCode> monster_cast;
    std::vector<scenario::TimedCode> raven;
    std::vector<scenario::TimedCastleStep> castle;
    std::vector<app::Dropped> ground;
};

// What the tick hands the followers and the monster specials besides the scene itself: the
// clock, the hero's id as the session knows it (the hero is found by id only with it) and the
// level of the raven the hero holds (0 for none).
struct FollowerTick {
    float clock = 0.0f;
    std::optional<std::uint16_t> hero_id;
    std::uint8_t raven_level = 0;
};

// Where the targets of the bosses that aim at them stand, by monster id, rebuilt every tick.
using BossTargets = std::map<std::uint16_t, monster::TargetPose>;

// What the interface tells the pointer passes each frame, and what they hand back to it.
struct PointerUi {
    bool over_window = false;      // the pointer is over a window
    bool carrying = false;         // an item is carried
    bool keys_taken = false;       // the chat line has the keyboard
    bool npc_window_open = false;
    bool own_raven = false;
    std::optional<std::uint8_t> skill;  // the skill in hand
    std::optional<select::Target> party_candidate;
    const skills::SkillTable* skill_table = nullptr;
    // Handed back.
    bool labels = false;  // the ground item labels are drawn this frame
    std::vector<overlays::HeadBar> head_bars;  // the party members' life bars in sight
};

// A queued hit of the hero or a character that lands this tick.
struct Hit {
    std::uint16_t kind = 0;
    std::uint16_t id = 0;
    std::uint8_t skill = 0;
    std::uint8_t spare = 0;
};

class WorldScene {
public:
    // Builds the scene for `map` (map 32 is drawn as map 9).
    WorldScene(Ctx& ctx, std::uint32_t map);

    // One 40 ms step at the game clock `clock` (milliseconds), which the rules take as the world
    // clock (`world_clock`).
    void tick(double clock);
    // One drawn frame: the press filter, the intake of what the game hands in, then the
    // drawing, sound and music passes. `clock`: the game clock in milliseconds; the interface
    // takes it whole, the passes as their rules do, in single precision.
    void frame(Ctx& ctx, const input::Input& input, gfx::Frame& frame, text::Text& text,
               const texts::Texts& texts, const vorn_client::client::Snapshot* snapshot,
               const std::vector<vorn_client::client::Event>& events, double clock,
               app::Game& game);
    // The cursor kind (0 to 9) for what is under the mouse.
    std::uint8_t cursor(const input::Input& input) const;

    // The offline set-up's figures and every monster that comes into sight.
    void put_player(Ctx& ctx, std::uint16_t id, std::uint8_t class_byte, std::uint8_t x,
                    std::uint8_t y, std::uint8_t direction, const app::Dressed& dress);
    void name_player(std::uint16_t id, std::string name);
    void spawn(Ctx& ctx, std::uint16_t id, std::uint16_t class_, std::uint8_t x, std::uint8_t y,
               std::string name);

    // The shared helpers of the world passes.
    view::CameraState camera_state() const;
    camera::Camera camera() const;
    // The side panels the interface has open, which narrow the 3D view.
    view::WindowFlags windows() const;
    float view_width() const { return view::view_width(windows()); }
    bool hero_in_safe_zone() const;
    void engage_after_skill(std::uint8_t class_byte, std::uint8_t skill);
    std::optional<select::Target> find_by_name(std::string_view name,
                                               std::string_view own_name) const;
    terrain::Frustum2D frustum(const camera::Camera& camera, glm::vec2 size) const;
    // The pointer block on the previous frame's pointing (before drawing), and this frame's
    // pointing (after drawing). Without a session nothing is sent.
    void pointer_pass(const gfx::Frame& frame, float clock, actions::Requests* session);
    void pointing_pass(const gfx::Frame& frame);
    // The bag slot an item code would go to, with the items taken offline this frame added.
    std::optional<std::uint8_t> bag_room(std::uint16_t code,
                                         std::span<const block::Taken> taken) const;
    // The tints of the actors drawn in the category passes that ran.
    void tint_passes(std::span<const std::uint8_t> passes);
    // The 2D layer over the world that the scene draws itself: the label or name of what is
    // pointed at, the ground item labels while shown, and the minimap with the ground the
    // camera shows.
    void overlay_pass(gfx::Frame& frame, text::Text& text, const texts::Texts& texts);
    // A ground item's name label at a layout point, or at the mouse; nothing for an item gone.
    void draw_item_label(ui::Writer& writer, gfx::Frame& frame, const texts::Texts& texts,
                         std::uint16_t id, std::optional<glm::vec2> at);
    // The hero's facts the interface reads this frame, from the snapshot's own character and
    // inventory, or from the offline inventory without a session.
    void hero_facts(const vorn_client::client::Snapshot* snapshot);
    // The interface drawn over everything, with the party's head bars of this frame.
    void interface_render(gfx::Frame& frame, text::Text& text, const texts::Texts& texts);
    // One texture per guild mark the snapshot knows, made again only when a mark changes.
    void update_marks(Ctx& ctx, const vorn_client::client::Snapshot* snapshot);
    // The hero's and every character's guild mark from their guilds and the mark textures.
    void assign_marks(const vorn_client::client::Snapshot* snapshot);
    // The interface's hearing of the frame's notices, chat lines and whispers.
    // The event passes after the intake: resets, notices and answer texts, the chat balloons
    // and the event maps' state (with `ctx`, the carrier's quest weapon model is loaded);
    // `settle_event_state` hands the event state's turn, result and
    // clips to the actors, the interface and the sound pass (offline too).
    void event_pass(const gfx::Frame& frame, text::Text& text,
                    const vorn_client::client::Snapshot& snapshot,
                    std::span<const vorn_client::client::Event> events, const texts::Texts& texts,
                    float clock, Ctx* ctx = nullptr);
    void settle_event_state();
    // The balloons' ageing of one tick: each counter falls by one, and a balloon over an actor
    // not drawn last frame ends.
    void tick_balloons();
    // "[guild] " and the master's or member's title of a guild the snapshot knows, with whether
    // it is our own; none for master byte 2 (no guild) or a guild not known.
    std::optional<std::pair<std::string, bool>> guild_line(std::uint32_t number,
                                                           std::uint8_t master,
                                                           const texts::Texts& texts) const;
    // The 2D steps of the overlay pass: the event bars, the balloon or name of what is pointed
    // at, the labels over the actors drawn, and the item models the interface's slots show.
    void event_bars(ui::Writer& writer, gfx::Frame& frame, const texts::Texts& texts);
    void pointed_balloon(ui::Writer& writer, gfx::Frame& frame, const texts::Texts& texts);
    void draw_balloons(ui::Writer& writer, gfx::Frame& frame);
    void load_slot_models(Ctx& ctx);
    // The queued notices (as system lines) and events after them; both queues are emptied.
    void interface_hear(const gfx::Frame& frame, text::Text& text, const texts::Texts& texts,
                        std::span<const vorn_client::client::Event> events);
    // The interface's input of the frame and what it asks of the session, the following of the
    // session's party, guild, boxes and trade, and the session's answers.
    struct InterfaceAnswers {
        std::span<const session::Answer> items;
        std::span<const session::NpcAnswer> npc;
    };
    void interface_input(const gfx::Frame& frame, const texts::Texts& texts,
                         const vorn_client::client::Snapshot* snapshot, requests::SessionPort& port,
                         const InterfaceAnswers& answers, double clock);
    actions::World action_world();
    // Moves the clip ids the actors and pools queued into `pending_sounds`; without
    // `from_characters` the other players are left out, for a gathering that knows none of them
    // has queued anything since the last.
    void gather_sounds(bool from_characters = true);

    // The living world: the snapshot intake with the event steps it interleaves, the offline
    // scenario that runs in its place without a snapshot, the walk grid and the walks that
    // both give.
    void intake(Ctx& ctx, const vorn_client::client::Snapshot& snapshot,
                const std::vector<vorn_client::client::Event>& events, float clock);
    void offline(Ctx& ctx, float clock);
    void refresh_walk_grid();
    // Sends a character toward cell (x, y): placed there from 15 cells away, else walked along
    // at most 15 cells of the found path or of the straight line.
    void walk_toward(vorn_3d::character::Character& c, std::uint8_t x, std::uint8_t y);
    // Sends a listed character toward its reported cell unless it stands there or walks there
    // already: placed when fading out or hidden (its id then noted in `placed`), else walked.
    void move_toward(vorn_3d::character::Character& c, walk::Cell target, std::uint16_t id,
                     std::vector<std::uint16_t>& placed);

    // The followers and the monster specials of one tick. The tick calls the parts at their own
    // steps: `tick_ravens` after the characters' updates, `tick_monster_specials` for each
    // monster right after its `Monster::tick` (with `boss_targets` built once per tick), and
    // `tick_companions` after the landed attacks.
    void tick_ravens(const FollowerTick& t);
    void tick_monster_specials(std::uint16_t id, monster::Monster& m, const BossTargets& targets,
                               game_clock::Time clock);
    void tick_companions(const FollowerTick& t);
    BossTargets boss_targets();
    // The owners the pets follow this tick: the hero first (kind 0), then the other players.
    std::vector<raven::RavenOwner> raven_owners(std::uint8_t raven_level);
    std::vector<companions::CompanionOwner> companion_owners() const;
    // Where the actor of an id stands: a monster still present, else a player, else the hero
    // when `hero_id` is its id.
    std::optional<glm::vec3> owner_position(std::uint16_t id,
                                            std::optional<std::uint16_t> hero_id) const;
    // Where the actor a monster is linked to stands and faces (`visuals::actor_pose`: the hero
    // by its id, then a player, then a monster); none for an actor not in sight.
    std::optional<monster::TargetPose> linked_pose(std::uint16_t id);

    // Takes `by` milliseconds off every world clock time the scene and its pools keep.
    void move_stamps(float by);

    // The passes of a frame, in their order.
    void draw_pass(gfx::Frame& frame, game_clock::Time time);
    void sound_pass(sound::Sound& sound);
    void music_pass(sound::Sound& sound);

    // Stops the looped ambient clips (when sound effects are turned off or the scene is left).
    void stop_ambience(sound::Sound& sound);

    // Takes a request, leaving none.
    std::optional<std::uint8_t> take_menu_action() { return std::exchange(menu_action, {}); }
    std::optional<VideoOptions> take_video_options() { return std::exchange(video_options, {}); }
    std::optional<SoundOptions> take_sound_options() { return std::exchange(sound_options, {}); }
    std::optional<bool> take_auto_attack() { return std::exchange(auto_attack_request, {}); }

    // Map.
    std::uint8_t map = 0;
    std::uint8_t map_given = 0;

    // Scenery.
    std::optional<terrain::Terrain> terrain;
    objects::Objects objects;
    gates::Gates gates;
    path::PathFinder path_finder;
    std::vector<std::uint16_t> walk_grid;

    // Actors and their models.
    vorn_3d::character::PlayerModels player_models;
    monster::MonsterModels monster_models;
    std::optional<vorn_3d::character::Character> hero;
    std::map<std::uint16_t, vorn_3d::character::Character> characters;
    std::map<std::uint16_t, monster::Monster> monsters;
    companions::Companions companions;
    raven::Ravens ravens;
    ground::GroundItems ground_items;
    std::set<std::uint16_t> warned_classes;

    // Effects.
    effects::Effects effects;
    model_effects::ModelEffects model_effects;
    points::Points points;
    model::Posed pose_scratch;
    // The fight visuals' own state: hero id, casts to show, figure marks, point rises.
    visuals::VisualState vis;

    // Interface and overlays.
    ui::interface::Interface interface;
    // Draws the interface's item models from the scene's player models, reusing its buffers.
    ui::interface::item3d::SlotRenderer slot_renderer{player_models};
    // What the interface is handed about the hero each frame (`hero_facts`).
    ui::interface::Status ui_status;
    ui::interface::inventory::Belongings belongings;
    ui::interface::HeroSummary hero_summary;
    std::string own_name;
    // Without a session: the items the hero holds, the party, trade and guild the demo shows.
    std::vector<requests::OfflineEntry> offline_inventory;
    std::uint32_t offline_gold = 0;
    std::vector<vorn_client::proto::msg::PartyMember> offline_party;
    std::optional<vorn_client::trade::Trade> offline_trade;
    std::optional<ui::interface::guild::GuildRecord> offline_guild;
    std::uint32_t offline_guild_number = 0;  // the offline guild's number among the known guilds
    // The speech balloons over the actors, the event maps' state, the party size watch, the
    // guild mark textures and whether whispers are refused.
    std::vector<ui::names::Balloon> balloons =
        std::vector<ui::names::Balloon>(ui::names::BALLOON_SLOTS);
    event_maps::EventMapState event_state;
    requests::PartyWatch party_watch;
    requests::MarkTextures mark_textures;
    std::optional<vorn_client::client::Guilds> seen_guilds;  // the book the marks were made from
    bool whispers_blocked = false;
    // The game clock of the frame being made, in milliseconds, as precise as the game keeps it.
    double frame_clock = 0.0;
    // The game clock (ms) the world's rules count from: a whole `game_clock::WORLD_PERIOD_MS`,
    // moved on as the game clock passes the next one, so the times they keep stay small.
    double clock_origin = 0.0;
    // The world clock of the game clock `ms` (milliseconds). Moves the origin to `ms`'s own
    // first, and every time the scene and its pools keep by as much.
    game_clock::Time world_clock(double ms);
    std::vector<select::Drawn> drawn;
    std::optional<gfx::TexId> font_texture;

    // Pointing.
    std::optional<select::Target> pointed;
    std::optional<std::uint16_t> pointed_npc;
    std::optional<std::uint16_t> pointed_item;
    std::optional<std::size_t> pointed_object;
    std::uint8_t auto_attack = 1;
    std::uint8_t engagement = 2;
    bool walk_blocked = false;
    std::uint16_t hero_level = 0;
    block::State pointer_state;
    pointing::AltLabels item_labels;
    PointerUi pointer_ui;

    // Queues between the passes.
    std::vector<std::uint16_t> pending_sounds;
    std::vector<std::uint16_t> sounds_to_stop;
    std::vector<std::uint16_t> looped_sounds;  // clips to start looping
    std::vector<vorn_client::client::Event> pending_events;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint64_t>>> pending_notices;
    std::vector<Hit> hits;

    // Camera.
    glm::vec3 focus{0.0f};
    float camera_distance = 1000.0f;
    float camera_distance_goal = 1000.0f;
    float view_range = 2.0f;
    float camera_yaw = 0.0f;
    std::optional<float> camera_pitch;
    bool free_camera = false;
    float camera_shake = 0.0f;
    bool camera_returning = false;
    std::uint8_t focus_tile = 0;

    // Time and chance.
    std::uint32_t rng = 1;
    std::uint32_t ticks = 0;
    std::uint32_t frame_ticks = 0;
    std::uint32_t click_ticks = 0;
    std::uint32_t click_delay = 6;
    std::uint32_t idle_ticks = 0;
    bool ticked = false;

    // Music of map 30, the press filter and its clock, the offline view cell.
    bool music_restart = false;
    std::optional<float> music_mark;
    press::PressState press_state;
    std::shared_ptr<vorn_client::runtime::Clock> press_clock = vorn_client::runtime::system_clock();
    std::optional<std::pair<float, float>> view_cell;

    Scenario scenario;
    std::optional<ui::interface::Status> demo_status;  // the demo's fixed hero status
    bool show_names = false;

    std::optional<std::uint8_t> menu_action;
    std::optional<VideoOptions> video_options;
    std::optional<SoundOptions> sound_options;
    std::optional<bool> auto_attack_request;

    // The snapshot intake's memory of earlier frames.
    std::uint64_t placement_mark = 0;
    std::int32_t placed_ticks = 30;
    std::unordered_map<std::uint16_t, vorn_client::guild::Membership> guild_marks;
    std::unordered_map<std::uint16_t, walk::Cell> held_cells;
    std::unordered_set<std::uint16_t> monster_ids;
    std::unordered_map<std::uint16_t, float> recent_drops;
    std::optional<std::pair<std::uint8_t, std::optional<std::uint16_t>>> raven_stance_seen;
    // The player list whose names, gear and guilds the characters hold, as the last full pass
    // took it in; none until then and after a character is put or renamed by hand.
    std::optional<vorn_client::client::Piece<std::vector<vorn_client::client::view::Player>>>
        players_taken;

    // What the last frame was handed, for the intake that reads them.
    std::uint64_t frames = 0;
    std::vector<vorn_client::client::Event> last_events;
    std::optional<vorn_client::client::Snapshot> last_snapshot;
    // The input the rest of the last frame read (the press filter's output).
    input::FrameInput effective_input;
};

}  // namespace vorn_3d::scenes::world
