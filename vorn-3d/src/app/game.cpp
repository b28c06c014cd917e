/*
 * Drives the program frame by frame: elapsed time becomes fixed ticks, the login flow moves on,
 * and the session's snapshot decides which front is shown: login, character list or world. That
 * front gets the input, and its requests go back to the session, the run options and settings, or
 * wait in window_request and screenshot_request. The fronts share ctx, text and clock, while
 * menu_choice remembers what the player asked for until the session has stopped. save_screenshot
 * and capture need a drawn frame, so they belong after frame, and their notices appear in the next
 * one.
 */
#include "app/game.hpp"

#include "app/offline_demo.hpp"
#include "base/game_clock.hpp"
#include "config/keys.hpp"
#include "config/paths.hpp"
#include "config/settings.hpp"
#include "items/table.hpp"
#include "recording/game_capture.hpp"
#include "scenes/world/cursor.hpp"
#include "terrain/built_in_terrain.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/debug.hpp>
#include <vorn_client/harmony.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/text/unicode.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn_3d::app {

namespace {

using scenes::world::WorldScene;
using vorn_client::debug::form;

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::app");
}

// Scenes advance in steps of 40 ms, 25 a second. A stalled frame adds at most 500 ms, which is 12
// or 13 ticks with the remainder carried over, so a long stall does not cause a burst of catching
// up.
constexpr float TICK_MS = 40.0f;
constexpr float MAX_FRAME_MS = 500.0f;
constexpr std::size_t BACKLOG = 50;
constexpr std::size_t ITEM_RECORD = items::ItemTable::record_length;
// 256 groups of 512 records each: with this cap the group number n / 512 in item_speeds fits in a
// byte.
constexpr std::size_t ITEM_RECORDS_MAX = 256 * 512;
constexpr std::string_view OFFICIAL_NAME = "凯尔沃";
constexpr std::string_view CONNECTION_LOST = "和服务器的连接中断了";
// Told when a screenshot could not be written (the log says why).
constexpr std::string_view SCREENSHOT_NOT_SAVED = "无法储存截图";

const char* on_off(bool on) {
    return on ? "on" : "off";
}

// The event kinds kept while no world scene is shown: the texts of the message area.
bool kept_kind(const lib::Event& e) {
    return std::holds_alternative<lib::events::Notice>(e) ||
           std::holds_alternative<lib::events::Announcement>(e) ||
           std::holds_alternative<lib::events::Chat>(e) ||
           std::holds_alternative<lib::events::Whisper>(e);
}

void log_saved(const std::expected<fs::path, std::string>& saved) {
    if (saved)
        log().info("settings written to {}", saved->string());
    else
        log().warn("settings not written: {}", saved.error());
}

lib::Event notice_event(std::string text) {
    return lib::events::Notice{std::move(text)};
}

// The last component of a path, with bytes that are not UTF-8 replaced.
std::string file_name(const fs::path& path) {
    return vorn_client::text::utf8_lossy(std::string_view(path.filename().native()));
}

// Replaces the first `what` in `text` by `with`.
void replace_first(std::string& text, std::string_view what, std::string_view with) {
    // A text without the placeholder stays as it is, so a table entry may leave it out.
    if (auto at = text.find(what); at != std::string::npos)
        text.replace(at, what.size(), with);
}

// A receiver whose sender ended without an answer.
template <class T>
server_ip::Receiver<T> ended_receiver() {
    // tx dies on return, which leaves the receiver disconnected; login_flow takes that for a
    // failed refetch or query and does not wait for ever. The move is spelled out because a
    // structured binding is not moved implicitly on return.
    auto [tx, rx] = server_ip::channel<T>();
    return std::move(rx);
}

}  // namespace

// ------------------------------------------------------------------ built-in tables

// The texts of the monster and harmony tables are data the program carries; this build carries
// neither. (The item attribute table is the library's to read from the data folder.)
std::string_view builtin_monster_text() {
    return "";
}

std::shared_ptr<const vorn_client::monsters::MonsterBook> builtin_monster_book() {
    // Parsed on the first call only; later callers share the same book.
    static const auto table = std::make_shared<const vorn_client::monsters::MonsterBook>(
        vorn_client::monsters::MonsterBook::parse(builtin_monster_text()));
    return table;
}

std::string_view builtin_harmony_text() {
    return "";
}

vorn_client::speed::ItemSpeeds item_speeds(std::span<const std::uint8_t> records) {
    vorn_client::speed::ItemSpeeds out;
    const std::size_t count = std::min(records.size() / ITEM_RECORD, ITEM_RECORDS_MAX);
    for (std::size_t n = 0; n < count; ++n) {
        // The speed is the byte at offset 43 of a record. Zero means the item gets no entry.
        // Record 1025, for example, belongs to group 2, number 1.
        const std::uint8_t speed = records[n * ITEM_RECORD + 43];
        if (speed != 0)
            out.set(static_cast<std::uint8_t>(n / 512), static_cast<std::uint8_t>(n % 256), speed);
    }
    return out;
}

std::string server_line(const texts::Texts& texts, const std::optional<std::string>& uuid) {
    // Without text 461 the caption is empty. Otherwise its first %s becomes the private server's
    // id, or the official name when there is none, and its first %d becomes 1.
    if (!texts.has(461))
        return {};
    std::string line(texts.get(461));
    replace_first(line, "%s", uuid ? std::string_view(*uuid) : OFFICIAL_NAME);
    replace_first(line, "%d", "1");
    return line;
}

std::vector<std::string> server_names(const std::vector<std::string>& uuids) {
    // The official server is always entry 0, and server_choice relies on that: index 0 stands for
    // the official address and the private ids start at 1.
    std::vector<std::string> out{std::string(OFFICIAL_NAME)};
    out.insert(out.end(), uuids.begin(), uuids.end());
    return out;
}

std::string_view end_message(lib::end::EndKind kind) {
    using K = lib::end::EndKind;
    switch (kind) {
        case K::ConnectFailed: return "无法连接服务器";
        case K::AlreadyConnected: return "账号已在线";
        case K::ServerFull: return "服务器已满";
        case K::LoggedInElsewhere: return "账号在别处登录";
        case K::KickedByGm: return "已被 GM 踢出";
        case K::WrongPassword: return "密码错误";
        case K::NoSuchAccount: return "账号不存在";
        case K::AccountBlocked: return "账号已被封停";
        case K::ClientVersion: return "客户端版本与服务器不符";
        case K::EnterTimedOut: return "进入游戏多次超时";
        // Leaves the switch for the general message below, which also serves a value that none of
        // the cases names.
        case K::Other: break;
    }
    return CONNECTION_LOST;
}

std::string_view query_notice(pserver::QueryError error) {
    switch (error) {
        case pserver::QueryError::NoServerIp: return "网络问题P1 请稍后再试";
        case pserver::QueryError::Network: return "网络问题P2 请稍后再试";
        case pserver::QueryError::Unknown: return "UUID不对 或这个服已经不存在";
        case pserver::QueryError::NotRunning: return "这个服当前没有运行 请到服务器页面先开机";
    }
    return "网络问题P2 请稍后再试";
}

Lookups Lookups::real() {
    const auto places = paths::Places::current();
    auto keys = keys::Keys::load_found(places);
    std::optional<server_ip::Config> ip;
    std::optional<pserver::Config> ps;
    // Either configuration can stay empty: both without keys, ip when make refuses, ps when the
    // keys yield no mask. The functions below can be called all the same and then hand out a
    // receiver that has already ended, or an empty list.
    if (keys) {
        if (auto c = server_ip::Config::make(*keys, places))
            ip = std::move(*c);
        else
            log().warn("server address lookup: {}", c.error());
        if (auto mask = server_ip::mask_from(*keys))
            ps = pserver::Config::make(places, *mask);
    }
    Lookups out;
    // The functions outlive this call, so they capture their configuration by value.
    out.lookup = [ip]() {
        return ip ? server_ip::spawn_lookup(*ip) : ended_receiver<std::optional<std::string>>();
    };
    out.refetch = [ip]() {
        return ip ? server_ip::spawn_refetch(*ip) : ended_receiver<std::optional<std::string>>();
    };
    out.query = [ps](std::string uuid) {
        return ps ? pserver::spawn_query(*ps, std::move(uuid))
                  : ended_receiver<std::expected<std::string, pserver::QueryError>>();
    };
    out.refetch_private = [ps](std::string uuid) {
        return ps ? pserver::spawn_refetch(*ps, std::move(uuid))
                  : ended_receiver<std::optional<std::string>>();
    };
    out.uuids = [ps]() { return ps ? pserver::load_uuids(*ps) : std::vector<std::string>{}; };
    return out;
}

Deps::Deps() : capture(recording::game_capture()) {}

// The constructor itself fills in the capture; loading the keys and setting up the lookups happens
// here, so a Game that is given its own Deps goes without that work.
Deps Deps::real() {
    Deps d;
    d.lookups = Lookups::real();
    return d;
}

// ------------------------------------------------------------------ building

front::Login login_front(Ctx& ctx, const run_options::RunOptions& options,
                         const std::vector<std::string>& names) {
    front::Login out;
    out.scene = std::make_unique<scenes::login::LoginScene>(ctx);
    out.ui = std::make_unique<ui::login_win::LoginUi>(ctx, std::string{});
    // With a choice of server the list comes first and the account window stays hidden until
    // server_choice calls show_account. from_list tells the window that it was reached that way.
    if (options.choose_server) {
        out.ui->list.set_names(names);
        out.ui->shown = false;
        out.ui->from_list = true;
    }
    out.ui->set_account(options.username.value_or(""), options.password.value_or(""));
    return out;
}

Game::Game(Ctx c, run_options::RunOptions o) : Game(std::move(c), std::move(o), Deps::real()) {}

Game::Game(Ctx c, run_options::RunOptions o, Deps deps)
    : ctx(std::move(c)),
      text(ctx.gfx,
           o.font ? std::optional<std::string>(o.font->string()) : std::optional<std::string>(),
           o.scale),
      options(std::move(o)),
      kept(kept::Kept::in_memory()),
      settings_places(deps.settings_places ? *deps.settings_places : paths::Places::current()),
      harmony_text(deps.harmony_text.value_or(std::string(builtin_harmony_text()))),
      lookups(std::move(deps.lookups)),
      captures(std::move(deps.capture)) {
    // 1. Sound.
    ctx.sound.apply_settings(options.volume, options.music, options.effects);
    // 3. Text table.
    texts = texts::Texts::load(ctx.data);
    // 4. Front.
    if (options.offline) {
        build_offline_world();
    } else {
        front = login_front(ctx, options, offered_servers());
    }
    // 5. Cursors, kept through every scene change.
    const bool keep = std::exchange(ctx.textures.keep, true);
    cursors = ui::cursors::Cursors::load(ctx);
    // The flag goes back to its former value at once, so that textures loaded later for a scene
    // are not kept along with the cursors.
    ctx.textures.keep = keep;
    // 6. Item speeds.
    speeds = std::make_shared<const vorn_client::speed::ItemSpeeds>(
        item_speeds(items::ItemTable::load(ctx.data).bytes()));
    // 7 to 12.
    auto_login = options.username.has_value() && options.password.has_value();
    // Start-up does not wait for the address; login_flow asks the receiver for it in each frame.
    if (options.look_up_server && lookups.lookup)
        address_lookup.emplace(lookups.lookup());
    // options.server turns into a private address when the player picks such a server. This copy
    // keeps the official one, and server_choice puts it back.
    official_address = options.server;
    // An offline start that is given no store stays with the in-memory one from the initialiser
    // list, so it does not load what was remembered from real play.
    if (deps.kept)
        kept = std::move(*deps.kept);
    else if (!options.offline)
        kept = kept::Kept::load();
    player_dir = paths::player_dir().value_or(fs::path());
    // 14.
    if (auto* ui = login_ui())
        ui->caption = server_line(texts, std::nullopt);
}

Game::~Game() {
    // Stopping comes first because it moves a running recording into finishing, where the loop
    // then asks it for its report along with the earlier ones.
    stop_video();
    for (auto& f : finishing)
        if (f)
            (void)f->report();
    finishing.clear();
}

void Game::set_up_world(WorldScene& scene) {
    scene.camera_distance = options.camera_distance;
    scene.camera_distance_goal = options.camera_distance;
    scene.free_camera = options.free_view;
    scene.view_range = options.view_range;
    scene.auto_attack = options.auto_attack ? 1 : 0;
    // The run options own the player's settings; the interface's options window shows them,
    // and the whisper sound reads them there, so a change of one option keeps the others.
    auto& ui = scene.interface;
    // The volume shown is capped at 10; options.volume itself is not changed by this.
    ui.sound_settings = {options.music, options.effects, options.whisper,
                         std::min<std::uint8_t>(options.volume, 10)};
    ui.view_settings.width = options.width;
    ui.view_settings.height = options.height;
    ui.view_settings.distance = options.camera_distance;
    ui.view_settings.view_range = options.view_range;
    ui.view_settings.fullscreen = options.full_screen;
    ui.view_settings.free_view = options.free_view;
    ui.auto_attack = scene.auto_attack;
    ui.harmony_window.options = vorn_client::harmony::Options::parse(harmony_text);
}

void Game::build_offline_world() {
    const auto& at = *options.offline;
    auto scene = std::make_unique<WorldScene>(ctx, at.map);
    set_up_world(*scene);
    scene->view_cell = std::pair{at.x, at.y};
    const auto book = builtin_monster_book();
    for (std::size_t i = 0; i < options.spawn.size(); ++i) {
        const auto& s = options.spawn[i];
        const auto* entry = book->get(s.class_);
        // The position in the list serves as the id, so these ids count up from 0. A class that
        // the book does not know gets an empty name.
        scene->spawn(ctx, static_cast<std::uint16_t>(i), s.class_, s.x, s.y,
                     entry ? entry->name : std::string());
    }
    auto& sc = scene->scenario;
    // The options give seconds while the scene's clock counts milliseconds, so 1.5 becomes 1500.
    // An unset time stays unset.
    auto ms = [](std::optional<float> s) { return s ? std::optional<float>(*s * 1000.0f) : s; };
    sc.kill_at = ms(options.kill_at);
    sc.level_up_at = ms(options.level_up_at);
    sc.swing_at = ms(options.swing_at);
    sc.weather = options.weather;
    // Takes its list by value: the times are scaled in the copy, and options keeps its seconds.
    // Scaling in place would multiply them again on another call.
    auto timed = [](auto list) {
        for (auto& v : list)
            v.seconds *= 1000.0f;
        return list;
    };
    sc.stroll = timed(options.stroll);
    sc.cast = timed(options.cast);
    sc.act = timed(options.act);
    sc.monster_cast = timed(options.monster_cast);
    sc.raven = timed(options.raven);
    sc.castle = timed(options.castle);
    for (std::size_t i = 0; i < options.dress.size(); ++i)
    {
        const auto& d = options.dress[i];
        // Players count up from 0x4000 and the monsters above from 0, so the two kinds keep apart
        // as long as fewer than 16384 monsters are spawned.
        scene->put_player(ctx, static_cast<std::uint16_t>(0x4000 + i), d.class_, d.x, d.y, d.dir,
                          d);
    }
    sc.ground = options.drop;
    demo::fill(*scene, options);
    front = front::World{std::move(scene)};
}

// ------------------------------------------------------------------ access

ui::login_win::LoginUi* Game::login_ui() {
    // get_if gives null while another front is shown, so these three accessors also tell which
    // front is up. The pointer is good only until front is assigned again; callers fetch a new one
    // after back_to_login or switch_front.
    auto* f = std::get_if<front::Login>(&front);
    return f ? f->ui.get() : nullptr;
}

WorldScene* Game::world() {
    auto* f = std::get_if<front::World>(&front);
    return f ? f->scene.get() : nullptr;
}

scenes::character::CharacterScene* Game::character() {
    auto* f = std::get_if<front::Character>(&front);
    return f ? f->scene.get() : nullptr;
}

std::string Game::server_key() const {
    // The key under which the skill in hand is remembered, together with the character's name. A
    // private server is asked about first because look_up_server can be set at the same time.
    if (private_server)
        return fmt::format("pserver {}", *private_server);
    // A fixed word and not the address, since a lookup can change options.server and the
    // remembered skill would then be lost.
    if (options.look_up_server)
        return "kelvor";
    return options.server;
}

// ------------------------------------------------------------------ the frame

void Game::frame(const input::Input& input, gfx::Frame& frame, float elapsed_ms) {
    // 1. Clock and ticks. A time that is not finite would poison the clock: it only counts
    // for the ticks, as a stalled frame (or, negative, as none).
    if (std::isfinite(elapsed_ms))
        clock += elapsed_ms;
    // Not-a-number counts as a full 500 ms, and so does plus infinity through the min. Minus
    // infinity passes the min and becomes 0 below.
    float d = std::isnan(elapsed_ms) ? MAX_FRAME_MS : std::min(elapsed_ms, MAX_FRAME_MS);
    if (std::isinf(d))
        d = 0.0f;
    tick_accumulator += d;
    std::uint32_t ticks = 0;
    // What is left over waits for the next frame: 100 ms give two ticks and leave 20 ms, and
    // another 20 ms then complete the third.
    while (tick_accumulator >= TICK_MS) {
        tick_accumulator -= TICK_MS;
        ++ticks;
    }
    // 2 to 4.
    login_flow();
    ctx.sound.update(clock);
    // Read once, so that all the steps below decide on the same state. login_flow has run before,
    // since it may start or stop the session.
    std::optional<lib::Snapshot> snapshot = session.snapshot();
    std::vector<lib::Event> events = session.events();
    // 5.
    video_keys(input, frame, events);
    // 6.
    switch_front(snapshot);
    // 7.
    remember(snapshot);
    // 8. The backlog keeps the message area's texts until a world scene shows them.
    if (!world()) {
        for (const auto& e : events)
            if (kept_kind(e))
                event_backlog.push_back(e);
        // Drops the oldest texts beyond the limit: with 53 waiting, the first three go.
        if (event_backlog.size() > BACKLOG)
            event_backlog.erase(event_backlog.begin(),
                                event_backlog.end() - static_cast<std::ptrdiff_t>(BACKLOG));
    } else if (!event_backlog.empty()) {
        // Put in front of this frame's events, so the message area shows the texts in the order in
        // which they came.
        events.insert(events.begin(), std::make_move_iterator(event_backlog.begin()),
                      std::make_move_iterator(event_backlog.end()));
        event_backlog.clear();
    }
    // 9.
    if (character())
        character_front(input, frame, snapshot, ticks);
    else if (world())
        world_front(input, frame, snapshot, events, ticks);
    else if (login_ui())
        login_screen(input, frame, ticks);
    // 10.
    auto* w = world();
    caret = w ? w->interface.caret(text, frame) : std::nullopt;
    // 11.
    text.flush(ctx.gfx);
    // Outside the world the pointer has shape 0. It is drawn last so that it lies over the front.
    const std::uint8_t kind = w ? w->cursor(input) : 0;
    cursors.draw(frame, kind, input.mouse.x, input.mouse.y, clock);
}

void Game::switch_front(const std::optional<lib::Snapshot>& snapshot) {
    // Without a snapshot there is no session state to follow, and the front stays as it is.
    if (!snapshot)
        return;
    const auto& state = snapshot->state;
    if (const auto* choosing = state.get_if<lib::ClientState::Choosing>()) {
        (void)choosing;
        // The list is already up. Returning before the reset below matters: a choice such as
        // "other server" made on this list must stay in menu_choice until the session has stopped.
        if (character())
            return;
        log().info("at the character list");
        menu_choice = 255;
        leaving_snapshot.reset();
        // Has to come before front is assigned, because it stops the ambience through the old
        // world scene.
        leave_world_front();
        ctx.end_scene();
        front = front::Character{std::make_unique<scenes::character::CharacterScene>(ctx)};
        return;
    }
    if (state.is<lib::ClientState::InWorld>()) {
        to_world(*snapshot);
        return;
    }
    if (const auto* ended = state.get_if<lib::ClientState::Reconnecting>()) {
        session_ended(ended->value);
        return;
    }
    if (const auto* stopped = state.get_if<lib::ClientState::Stopped>()) {
        // A stop with a reason was not the player's doing: the reason is shown on the login
        // screen, whatever menu_choice holds.
        if (stopped->value) {
            log().warn("client stopped: {}", *stopped->value);
            back_to_login(std::string(end_message(stopped->value->kind)));
            return;
        }
        // A stop without a reason completes what menu_action began. The value is read here before
        // back_to_login sets it to 255; 255 itself takes the default branch, as a lost connection.
        switch (menu_choice) {
            case 0:
                log().info("the game ends");
                session.stop();
                quit = true;
                menu_choice = 255;
                return;
            case 1:
                back_to_login(std::nullopt);
                if (options.choose_server) {
                    // back_to_login leaves the account window showing, so the list is put in front
                    // again here, with its names read anew.
                    if (auto* ui = login_ui()) {
                        ui->list.set_names(offered_servers());
                        ui->shown = false;
                        ui->from_list = true;
                    }
                }
                return;
            case 2:
                back_to_login(std::nullopt);
                return;
            default:
                back_to_login(std::string(CONNECTION_LOST));
                return;
        }
    }
}

// Leaving a world front: its sounds stop with it.
void Game::leave_world_front() {
    if (auto* w = world()) {
        // Does nothing unless a world is shown, so callers need not check.
        ctx.sound.stop_all();
        ctx.sound.stop_current_music();
        w->stop_ambience(ctx.sound);
    }
}

void Game::to_world(const lib::Snapshot& snapshot) {
    const std::uint8_t m = snapshot.me ? snapshot.me->pos.map : 0;
    // Called in every frame spent in the world; the scene is rebuilt only when the map differs
    // from the one it was made for.
    if (auto* w = world(); w && w->map_given == m)
        return;
    log().info("in the world, map {}", m);
    // On a change of map the old interface's talk moves to the new scene. It has to be taken out
    // before the old scene is replaced, and it stays empty when the player comes from another
    // front.
    std::optional<ui::interface::Talk> talk;
    if (auto* w = world())
        talk = w->interface.take_talk();
    leave_world_front();
    ctx.end_scene();
    auto scene = std::make_unique<WorldScene>(ctx, m);
    set_up_world(*scene);
    scene->show_names = kept.state.show_names;
    // The skill bar's own re-find pair is the pending restore: the bar takes the remembered
    // skill back once the hero's skill list is known.
    if (talk) {
        scene->interface.give_talk(std::move(*talk));
    } else if (snapshot.me) {
        // First entry: the skill remembered for this server and character is looked up. Without
        // one refind stays false, and the 0 is not used for a search.
        const auto skill = kept.skill_in_hand(server_key(), snapshot.me->name);
        scene->interface.refind = skill.has_value();
        scene->interface.refind_skill = skill.value_or(0);
    }
    front = front::World{std::move(scene)};
}

void Game::remember(const std::optional<lib::Snapshot>& snapshot) {
    auto* w = world();
    if (!w || !snapshot || !snapshot->me)
        return;
    const auto& me = *snapshot->me;
    // While refind is still pending the bar does not yet hold the remembered skill, and saving now
    // would overwrite it with whatever the bar starts with. A chosen slot past the end of the list
    // or holding 0 is not remembered either.
    const std::uint64_t chosen = w->interface.skill_bar.chosen;
    if (!w->interface.refind && chosen < me.skills.size() && me.skills[chosen] != 0)
        kept.keep_skill_in_hand(server_key(), me.name, me.skills[chosen]);
    // Compared first, so that the store is written on a change and not in every frame.
    if (w->show_names != kept.state.show_names) {
        kept.state.show_names = w->show_names;
        kept.save();
    }
}

void Game::character_front(const input::Input& input, gfx::Frame& frame,
                           const std::optional<lib::Snapshot>& snapshot, std::uint32_t ticks) {
    auto& front_ = std::get<front::Character>(front);
    auto* scene = front_.scene.get();
    for (std::uint32_t i = 0; i < ticks; ++i)
        scene->tick(game_clock::narrow(clock));
    const auto answers = session.list_answers();
    // list below is a reference, so the empty case needs a vector that outlives the expression.
    static const std::vector<vorn_client::proto::msg::CharEntry> none;
    const auto* choosing =
        snapshot ? snapshot->state.get_if<lib::ClientState::Choosing>() : nullptr;
    const auto& list = choosing ? choosing->value : none;
    // A refused enter leaves the list taking input again: the flag clears when the list comes
    // back after the snapshot left it for the enter, or when the enter task failed while the
    // list is still shown.
    const auto ends = session.enter_ends();
    // After an enter the snapshot normally leaves Choosing, which sets left_list. If Choosing then
    // returns, the enter was refused and input is opened again. Without left_list the first frames
    // after the click, still in Choosing, would look like a refusal.
    if (scene->entering) {
        if (!choosing)
            front_.left_list = true;
        const bool refused = std::any_of(ends.begin(), ends.end(), [](bool ok) { return !ok; });
        if (choosing && (front_.left_list || refused)) {
            scene->entering = false;
            front_.left_list = false;
        }
    }
    ui::TextWriter writer(text);
    ui::SoundPlayer player(ctx.sound);
    namespace c = scenes::character::choice;
    auto request = scene->frame(ctx, writer, player, texts, input, frame, list, answers,
                                game_clock::narrow(clock));
    if (choosing) {
        auto listed = [&](const std::string& name) {
            return std::any_of(list.begin(), list.end(),
                               [&](const auto& e) { return e.name == name; });
        };
        // The wish to create is used up the first time the list is shown, even if the name already
        // exists, so it is sent once at most.
        if (auto create = std::exchange(options.create, std::nullopt); create && !listed(*create))
            session.create_character(*create, 1);
        // This wish stays until the name is listed, so a character created just above is entered
        // once the list contains it. It takes the place of a request made by hand in the same
        // frame.
        if (options.character && listed(*options.character))
            request = c::Enter{*std::exchange(options.character, std::nullopt)};
    }
    character_choice(request);
}

void Game::character_choice(const scenes::character::Choice& request) {
    namespace c = scenes::character::choice;
    auto* scene = character();
    if (!scene)
        return;
    if (const auto* enter = std::get_if<c::Enter>(&request)) {
        scene->entering = true;
        session.enter_character(enter->name);
    } else if (const auto* del = std::get_if<c::Delete>(&request)) {
        session.delete_character(del->name);
    } else if (const auto* create = std::get_if<c::Create>(&request)) {
        // Classes from 5 upward are sent as 0.
        session.create_character(create->name,
                                 static_cast<std::uint8_t>(create->class_ < 5 ? create->class_ : 0));
    } else if (std::holds_alternative<c::ExitGame>(request)) {
        log().info("the game ends");
        session.stop();
        quit = true;
    } else if (std::holds_alternative<c::OtherServer>(request)) {
        // Takes the same way as the world menu's server list entry, so switch_front finishes both.
        menu_action(1);
    }
}

void Game::world_front(const input::Input& input, gfx::Frame& frame,
                       const std::optional<lib::Snapshot>& snapshot,
                       std::vector<lib::Event>& events, std::uint32_t ticks) {
    auto* scene = world();
    // 1. While going back to the character list the last in-world snapshot stands in.
    const lib::Snapshot* shown = nullptr;
    // Without a running session the scene gets no snapshot at all. On the way back to the
    // character list the state is Connected for a while, and the saved snapshot keeps the world on
    // screen until Choosing arrives.
    if (session.running() && snapshot) {
        shown = &*snapshot;
        if (snapshot->state.is<lib::ClientState::Connected>() && leaving_snapshot)
            shown = &*leaving_snapshot;
    }
    // 2.
    for (std::uint32_t i = 0; i < ticks; ++i)
        scene->tick(clock);
    // 3. Screenshot keys. The notice waits for the save (`save_screenshot`, after the frame is
    // drawn): the player is told a picture exists only once it does.
    if (input.has(input::Key::named(input::Key::Kind::PrintScreen)) ||
        input.has(input::Key::named(input::Key::Kind::F2))) {
        // The path is fixed now so that the notice can name the file, but the picture is only
        // taken in save_screenshot.
        const fs::path path = captures->next_shot(player_dir);
        const std::string name = file_name(path);
        std::string notice = name;
        // Text 459 supplies the wording, with the file name in place of its %s. The bare file name
        // serves when the text is missing or empty.
        if (texts.has(459)) {
            notice = std::string(texts.get(459));
            replace_first(notice, "%s", name);
            if (notice.empty())
                notice = name;
        }
        if (shown && shown->me)
            notice += fmt::format(" [{}]", shown->me->name);
        screenshot_request = ScreenshotRequest{path, std::move(notice)};
    }
    // 4.
    scene->frame(ctx, input, frame, text, texts, shown, events, clock, *this);
    // 5 to 9: the scene's requests, each taken once.
    auto action = scene->take_menu_action();
    auto video = scene->take_video_options();
    auto sound = scene->take_sound_options();
    auto attack = scene->take_auto_attack();
    if (action)
        menu_action(*action);
    if (video) {
        const auto& v = *video;
        log().info("options: camera distance {}, window {}x{}{}, camera drag {}, view range {}",
                   v.camera_distance, v.width, v.height, v.full_screen ? " full screen" : "",
                   on_off(v.free_view), v.view_range);
        // Compared before options takes the new values below, or no difference would ever be seen.
        // The window is asked to change only when its size or mode does.
        if (v.width != options.width || v.height != options.height ||
            v.full_screen != options.full_screen)
            window_request = WindowRequest{v.width, v.height, v.full_screen};
        options.camera_distance = v.camera_distance;
        options.width = v.width;
        options.height = v.height;
        options.full_screen = v.full_screen;
        options.free_view = v.free_view;
        options.view_range = v.view_range;
        // The options change for this run in either case; they are written to the settings only
        // when this flag is set, as are the sound and auto attack settings.
        if (options.windowed) {
            log_saved(settings::save_video(settings_places, v.width, v.height, v.camera_distance,
                                           v.view_range, v.full_screen, v.free_view));
        }
    }
    if (sound)
        apply_sound_options(*sound);
    if (attack) {
        log().info("options: auto attack {}", on_off(*attack));
        options.auto_attack = *attack;
        if (options.windowed) {
            log_saved(settings::save_game(settings_places, *attack));
        }
    }
}

void Game::apply_sound_options(const scenes::world::SoundOptions& o) {
    // The volume is logged with a 0 put after it: 7 reads as 70%.
    log().info("options: music {}, sound {}, volume {}0%, whisper sound {}", on_off(o.music),
               on_off(o.effects), o.volume, on_off(o.whisper));
    ctx.sound.apply_settings(o.volume, o.music, o.effects);
    options.effects = o.effects;
    options.music = o.music;
    options.whisper = o.whisper;
    options.volume = o.volume;
    if (options.windowed) {
        log_saved(settings::save_sound(settings_places, o.music, o.effects, o.whisper, o.volume));
    }
}

void Game::login_screen(const input::Input& input, gfx::Frame& frame, std::uint32_t ticks) {
    auto& f = std::get<front::Login>(front);
    for (std::uint32_t i = 0; i < ticks; ++i)
        f.scene->tick(game_clock::narrow(clock));
    f.scene->render(ctx.sound, frame, game_clock::narrow(clock));
    ui::TextWriter writer(text);
    ui::SoundPlayer player(ctx.sound);
    const auto answer = f.ui->frame(writer, texts, input, frame, player, game_clock::narrow(clock));
    namespace w = ui::login_win;
    // The window reports one answer a frame. For a server, column 1 means that the entry was
    // picked for logging in; another column only opens it.
    if (const auto* login = std::get_if<w::Login>(&answer))
        request_login(login->account, login->password);
    else if (const auto* server = std::get_if<w::Server>(&answer))
        server_choice(server->column == 1, server->index);
    else if (std::holds_alternative<w::Quit>(answer))
        quit = true;
}

void Game::menu_action(std::uint8_t a) {
    // One choice at a time: 255 means none is pending. Only the way back to the character list (2)
    // can still be overruled, by leaving the game (0) or going to the server list (1).
    if (!(menu_choice == 255 || (menu_choice == 2 && (a == 0 || a == 1))))
        return;
    const auto snapshot = session.snapshot();
    // With no session to wind down no Stopped state would follow, so leaving the game takes effect
    // directly and the other choices do nothing.
    if (!session.running() || !snapshot) {
        quit = quit || a == 0;
        return;
    }
    switch (a) {
        case 0:
            log().info("menu: exit game");
            session.quit();
            break;
        case 1:
            log().info("menu: back to the server list");
            session.quit();
            break;
        case 2:
            log().info("menu: back to the character list");
            // Saved before leave_world, so that world_front has something to show during the
            // change.
            leaving_snapshot = snapshot;
            session.leave_world();
            break;
        default:
            return;
    }
    // Recorded only for a known action. quit and leave_world do not change the front themselves;
    // switch_front does so when the session's state has followed.
    menu_choice = a;
}

// ------------------------------------------------------------------ the login flow

void Game::login_flow() {
    // 1. The start-up lookup.
    if (address_lookup) {
        // Takes all answers that are waiting, and the last address wins. A failed one only changes
        // the notice in request_login, since a later answer may still bring an address.
        while (auto answer = address_lookup->try_recv()) {
            if (!*answer) {
                lookup_failed = true;
                continue;
            }
            log().info("server at {}", **answer);
            // A player who has already picked a private server keeps its address; the official one
            // is only noted for later.
            if (!private_server)
                options.server = **answer;
            official_address = **answer;
        }
        // The receiver is dropped once an official address is known, so after failures alone it is
        // asked again in the next frame.
        if (!official_address.empty())
            address_lookup.reset();
    }
    // 2. A renewed lookup.
    if (refetch) {
        auto answer = refetch->try_recv();
        // A sender that ended without an answer counts as one without an address; otherwise the
        // login would hang.
        if (answer || refetch->disconnected()) {
            refetch.reset();
            const std::optional<std::string> address = answer ? *answer : std::nullopt;
            // Trying again makes sense only at a different address. With the same one, or none,
            // the player is told that the connection failed.
            if (address && *address != options.server && pending_login) {
                log().info("server moved to {}", *address);
                if (private_server)
                    private_address = std::pair{*private_server, *address};
                else
                    official_address = *address;
                options.server = *address;
                // Copies, because start_login assigns pending_login while its arguments are
                // references. It is called directly and not through request_login, which would
                // clear refetched and allow one retry after another.
                const auto [account, password] = *pending_login;
                start_login(account, password);
            } else {
                back_to_login(std::string(end_message(lib::end::EndKind::ConnectFailed)));
            }
        }
    }
    // 3. A private-server query.
    if (server_query) {
        auto answer = server_query->answer.try_recv();
        if (answer || server_query->answer.disconnected()) {
            const std::expected<std::string, pserver::QueryError> got =
                answer ? std::move(*answer)
                       : std::expected<std::string, pserver::QueryError>(
                             std::unexpected(pserver::QueryError::Network));
            // Taken out and cleared before use, so one answer is handled once.
            const auto query = std::move(*server_query);
            server_query.reset();
            // If the login window has gone in the meantime the answer is dropped, and
            // private_address keeps its former value.
            if (auto* ui = login_ui()) {
                if (!got) {
                    log().warn("pserver {}: {}", query.uuid, pserver::debug_name(got.error()));
                    ui->status = ui::login_win::LoginStatus::notice({std::string(query_notice(got.error()))});
                } else {
                    log().info("pserver {} at {}", query.uuid, *got);
                    private_address = std::pair{query.uuid, *got};
                    ui->status.reset();
                    // The list may have been refilled since the query began, so the index is
                    // checked again. The address noted above is what lets server_choice accept a
                    // pick of this server.
                    ui->list.open = query.index < ui->list.names.size()
                                                ? std::optional<std::size_t>(query.index)
                                                : std::nullopt;
                }
            }
        }
    }
    // 4. The command-line login.
    if (auto_login && !options.server.empty()) {
        // Cleared first, so the automatic login is tried once only; it has waited until an address
        // was known.
        auto_login = false;
        request_login(options.username.value_or(""), options.password.value_or(""));
    }
}

void Game::request_login(const std::string& account, const std::string& password) {
    if (!options.server.empty()) {
        // A login made by hand, or the automatic one, has a fresh right to one renewed lookup.
        refetched = false;
        start_login(account, password);
        return;
    }
    // The login is not queued: the player is told to wait, or that the lookup failed, and has to
    // press the button again.
    if (auto* ui = login_ui())
        ui->status = ui::login_win::LoginStatus::notice({lookup_failed
                                                             ? "无法获取服务器地址，请检查网络，稍后再试"
                                                             : "正在获取服务器地址，请稍候"});
}

void Game::start_login(const std::string& account, const std::string& password) {
    pending_login = std::pair{account, password};
    auto config = session::login_config(options.server, account, password);
    config.keys = options.packet_keys;
    // A table whose text the program does not carry is left to the library, which reads
    // ItemAttrs.txt and Monster.txt from the data folder itself; a packed data file has no
    // folder for it to read, and its creatures keep their numbers for names.
    if (!builtin_monster_text().empty())
        config.monster_book = builtin_monster_book();
    // Stays unset when the data does not come from a folder.
    if (const auto* folder = ctx.data.source().folder())
        config.data_dir = folder->root;
    // A shared pointer to the table built once in the constructor, so a login does not read the
    // item file again.
    config.item_speeds = speeds;
    // The grids the program carries first; this build carries none of the game's own, so the
    // data folder's attribute files stand in (without a grid the library refuses every walk).
    config.terrain_reader = [data = ctx.data](std::uint8_t number)
        -> std::optional<std::vector<std::uint8_t>> {
        // The reader goes to the session inside config and may be called later, so it holds its
        // own data object and no reference to this Game.
        if (auto grid = built_in_terrain(number))
            return std::vector<std::uint8_t>(grid->begin(), grid->end());
        return terrain::attribute_grid(data, number);
    };
    config.step_ms = 333;
    config.packet_steps = 15;
    config.pause_odds = 0;
    config.ask_pick = true;
    config.create_class = 255;
    auto started = session.start(std::move(config));
    auto* ui = login_ui();
    // A refused start leaves the player at the login window with a notice. pending_login stays
    // set, but only a refetch uses it, and that needs a session that has failed to connect.
    if (!started) {
        log().warn("login not started: {}", started.error());
        if (ui)
            ui->status = ui::login_win::LoginStatus::notice({"账号或密码格式不正确"});
        return;
    }
    if (ui)
        ui->status = ui::login_win::LoginStatus::busy({std::string(texts.get(470)), std::string(texts.get(471))});
}

void Game::back_to_login(std::optional<std::string> message) {
    session.stop();
    event_backlog.clear();
    menu_choice = 255;
    leaving_snapshot.reset();
    // When the login window is already up it is kept, with its server choice, and only its status
    // changes.
    if (!login_ui()) {
        leave_world_front();
        ctx.end_scene();
        // The new window's server list, for Cancel to go back to.
        front = login_front(ctx, options, offered_servers());
        auto* ui = login_ui();
        ui->caption = server_line(texts, private_server);
        // login_front hides the account window when servers are offered; here it is shown again,
        // so that the message below has a window.
        ui->shown = true;
    }
    auto* ui = login_ui();
    if (message)
        ui->status = ui::login_win::LoginStatus::notice({std::move(*message)});
    else
        ui->status.reset();
}

std::vector<std::string> Game::offered_servers() const {
    // Avoids reading the list of private servers when no list will be shown.
    if (!options.choose_server)
        return {};
    return server_names(lookups.uuids ? lookups.uuids() : std::vector<std::string>{});
}

void Game::server_choice(bool picked, std::size_t index) {
    auto* ui = login_ui();
    if (!ui)
        return;
    const auto& names = ui->list.names;
    if (picked && index == 0) {
        // The address can still be empty if the lookup has not answered; request_login then tells
        // the player to wait.
        options.server = official_address;
        private_server.reset();
        log().info("server chosen: {}", form(private_server));
        ui->show_account(server_line(texts, std::nullopt));
        return;
    }
    if (picked) {
        // A private server counts as picked only after its query has succeeded, since
        // private_address has to belong to this very name. Otherwise the click has no effect.
        if (index < names.size() && private_address && private_address->first == names[index]) {
            options.server = private_address->second;
            private_server = names[index];
            log().info("server chosen: {}", form(private_server));
            ui->show_account(server_line(texts, private_server));
        }
        return;
    }
    if (index == 0) {
        // The official server needs no query, so its entry opens at once; a private one opens in
        // login_flow when its address has arrived.
        ui->list.open = names.empty() ? std::nullopt : std::optional<std::size_t>(0);
        return;
    }
    if (index < names.size()) {
        ui->status = ui::login_win::LoginStatus::busy({"正在获取服务器信息", "请稍候片刻"});
        // A new query replaces one still under way, so only the answer for the entry clicked last
        // is used.
        if (lookups.query)
            server_query = ServerQuery{names[index], index, lookups.query(names[index])};
    }
}

void Game::session_ended(const lib::end::EndReason& reason) {
    // Another attempt needs four things: the login window is up, none was made since the last
    // request_login, the connection itself failed, and the address came from a lookup. A wrong
    // password, for example, goes straight to the message.
    const bool again = login_ui() && !refetched && reason.kind == lib::end::EndKind::ConnectFailed &&
                       (private_server || options.look_up_server);
    if (!again) {
        log().warn("session ended: {}", reason);
        back_to_login(std::string(end_message(reason.kind)));
        return;
    }
    // The address is fetched again from where it came: by id for a private server, else by the
    // official lookup. login_flow waits for the answer and logs in with pending_login.
    if (private_server && lookups.refetch_private)
        refetch.emplace(lookups.refetch_private(*private_server));
    else if (lookups.refetch)
        refetch.emplace(lookups.refetch());
    log().warn("session ended: {}; fetching the server's address again", reason);
    // Set before the second attempt, so that its failure leads to the message and not to a further
    // lookup.
    refetched = true;
    session.stop();
}

// ------------------------------------------------------------------ video and screenshots

void Game::video_keys(const input::Input& input, const gfx::Frame& frame,
                      std::vector<lib::Event>& events) {
    if (input.shift && input.has(input::Key::named(input::Key::Kind::F3))) {
        // Shift+F3 works as a switch: with a recorder running it stops the video, otherwise it
        // starts one.
        if (recorder) {
            stop_video();
        } else if (ctx.gfx.format() != gfx::Format::Rgba8Unorm &&
                   ctx.gfx.format() != gfx::Format::Bgra8Unorm) {
            log().warn("video not started: the window's pixels cannot be read");
            notices.push_back("无法录像");
        } else {
            const fs::path path = captures->next_video(player_dir);
            auto* output = ctx.sound.output();
            std::optional<sound::output::Capture> tap;
            // Without a sound output tap stays empty and the recorder is started without it.
            if (output)
                tap.emplace(output->start_capture());
            // The recorder counts from its own start, exactly however long the game has run.
            recording_start = clock;
            auto started = captures->start(path, frame.size.x, frame.size.y, std::move(tap), 0.0f);
            if (!started) {
                // The sound capture was begun before the recorder, so it has to be ended again
                // when the recorder does not start.
                if (output)
                    output->stop_capture();
                log().warn("video not started: {}", started.error());
                notices.push_back("无法录像");
            } else {
                recorder = std::move(*started);
                notices.push_back("开始录像");
            }
        }
    }
    std::vector<std::unique_ptr<capture::Finishing>> waiting;
    // A stopped video may still be being written. Those not finished move to waiting and are asked
    // again in the next frame; the others give one notice each, by their report.
    for (auto& f : finishing) {
        if (!f->ended()) {
            waiting.push_back(std::move(f));
            continue;
        }
        if (f->report())
            notices.push_back(fmt::format("{}:录像已储存", file_name(f->path())));
        else
            notices.push_back("无法录像");
    }
    finishing = std::move(waiting);
    // Also carries the notices that save_screenshot and capture left after the previous frame. As
    // Notice events they pass kept_kind, so none is lost while no world is shown.
    for (auto& n : notices)
        events.push_back(notice_event(std::move(n)));
    notices.clear();
}

void Game::save_screenshot(const gfx::Frame& frame) {
    // The request is taken out first, so a failed save is reported once and not tried again.
    auto request = std::exchange(screenshot_request, std::nullopt);
    if (!request)
        return;
    if (captures->save_frame(ctx.gfx, frame, request->path))
        notices.push_back(std::move(request->notice));
    else
        notices.push_back(std::string(SCREENSHOT_NOT_SAVED));
}

void Game::stop_video() {
    auto running = std::move(recorder);
    if (!running)
        return;
    // The sound is cut off first, then the recorder gets its end time. The video joins finishing,
    // from which video_keys or the destructor collects the outcome.
    if (auto* output = ctx.sound.output())
        output->stop_capture();
    finishing.push_back(running->stop(game_clock::narrow(clock - recording_start)));
}

void Game::capture(const gfx::Frame& frame) {
    if (!recorder)
        return;
    // The difference is taken before it is narrowed, so the time keeps its precision even late in
    // a long game.
    auto grabbed = recorder->grab(ctx.gfx, frame, frame.size.x, frame.size.y,
                                  game_clock::narrow(clock - recording_start));
    if (!grabbed) {
        // A failed grab ends the video in the same way as the key does, so the sound capture is
        // released and the player hears of the outcome through finishing.
        log().warn("video stopped: {}", grabbed.error());
        stop_video();
    }
}

}  // namespace vorn_3d::app
