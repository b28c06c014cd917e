// Fuzz target: the world scene fed by what a hostile game server sends. A client on a manual
// clock, logged in to the fake server on 127.0.0.1 and placed on map 0 of the sample world,
// takes the input's frames through its own decoding and dispatch; its snapshot and events then
// go through the world scene's passes as the program runs them each frame: the hero's facts,
// the interface's hearing, the intake, the event pass, the guild marks, the tick and the draw
// list (never handed to the GPU), with the overlays over it. The checks are that nothing
// crashes or trips a sanitizer, and that the process holds no more memory after an input than
// the input can account for.
//
// The client, the sample world and the scene are made once for the process: each input starts
// with the hero moved to another map and back (which clears everything in sight), an open trade
// and party closed, the bag emptied and the skills taken away, so what the previous input
// brought leaves. Another map the input moves the hero to gets a scene of its own, made anew
// whenever the map changes, as the program makes one per map; map 0's is kept.
//
// Steps (one byte picks the kind, by its value modulo 4):
//   0  a frame: kind byte (C1..C4 by its low two bits), length byte (255: a 16-bit length
//      follows, little-endian, at most 4096), that many payload bytes (a C3/C4 body starts with
//      its serial byte)
//   1  a crowd: one byte picks the list (players, monsters, summons, ground items), one byte
//      the count (1 to 64; bit 6: each copy of the next kind), then one record; the list
//      carries that many copies of it with ascending ids, spread over the cells beside the
//      record's own
//   2  a drawn frame: one byte gives the ticks before it (0 to 3, 40 ms each)
//   3  the session's clock moves on by (byte + 1) × 100 ms
// A drawn frame first waits until the session has taken every frame sent before it: the server
// sends a notice and waits for its event (frames are served in order). Every input ends with a
// drawn frame. With WORLD_FUZZ_DEBUG set, each drawn frame tells what the scene holds.

#include "fuzz.hpp"
#include "support.hpp"

#include <testkit/eventually.hpp>

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "scenes/world/scene.hpp"
#include "session/session.hpp"
#include "tables/texts.hpp"

#include <testkit/fake_server.hpp>
#include <testkit/keys.hpp>
#include <testkit/lobby_script.hpp>
#include <testkit/manual_clock.hpp>
#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/sample_monsters.hpp>
#include <testkit/sight_records.hpp>
#include <testkit/temp_dir.hpp>
#include <vorn_client/client/client.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/proto/msg/records.hpp>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace std::chrono_literals;
namespace lib = vorn_client::client;
namespace lobby = testkit::lobby;
namespace sight = testkit::sight;
namespace records = vorn_client::proto::msg;
using vorn_3d::scenes::world::WorldScene;
using Bytes = std::vector<std::uint8_t>;

namespace {

[[noreturn]] void fail(const char* what) { fuzz_support::fail("world", what); }

// Real-time bound on what the session may take to serve the frames of one step under the
// sanitizers; past it the session is taken to be stuck.
constexpr auto kStuck = 4s;
constexpr std::uint16_t kOid = 0x1234;
constexpr std::uint8_t kHeroX = 134;
constexpr std::uint8_t kHeroY = 134;
constexpr std::size_t kMaxFrame = 4096;
constexpr int kMaxSteps = 256;
constexpr int kMaxDrawn = 8;
constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;

// The bytes the process has allocated: the sanitizer's count, or the C library's without it.
std::size_t allocated() {
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

template <class P>
bool eventually(P pred, std::chrono::milliseconds limit = kStuck) {
    return testkit::eventually(pred, limit, 50us);
}

using fuzz_support::Reader;

// The sample world on disk and a windowless context over it, with the text renderer and the
// tables the passes read.
struct Stage {
    testkit::TempDir dir;
    std::optional<vorn_3d::Ctx> ctx;
    std::optional<vorn_3d::text::Text> text;
    std::optional<vorn_3d::texts::Texts> texts;
    vorn_3d::session::Session idle;  // what the passes ask of the session goes nowhere

    Stage() {
        if (auto w = testkit::write_sample_world(dir.path()); !w)
            fail("the sample world could not be written");
        if (auto m = testkit::write_sample_monsters(dir.path()); !m)
            fail("the sample monsters could not be written");
        auto data = vorn_3d::data::DataDir::open(dir.path());
        if (!data)
            fail("the sample world does not open");
        auto made = vorn_3d::gfx::headless_ctx(*data);
        if (!made)
            fail("no windowless context");
        ctx.emplace(*std::move(made));
        text.emplace(ctx->gfx, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1.0f);
        texts.emplace(vorn_3d::texts::Texts::load(ctx->data));
    }
};

// The client's side: the runtime threads, the keys, the fake server and the client in the
// world, made again only when an input ended its session.
class Link {
public:
    Link() : guard_(asio::make_work_guard(io_)) {
        for (auto& t : threads_)
            t = std::thread([this] { io_.run(); });
    }

    lib::Client& client() { return *client_; }
    testkit::FakeConn& conn() { return *conn_; }

    bool in_world() const {
        return client_ && client_->snapshot().state.is<lib::ClientState::InWorld>();
    }

    // A fresh server and a client logged in and placed on map 0.
    void connect() {
        events_.reset();
        conn_.reset();
        client_.reset();
        server_.reset();
        server_ = std::make_unique<testkit::FakeServer>(testkit::ServerCodec(keys_));
        clock_ = std::make_shared<testkit::ManualClock>();
        auto started = lib::Client::start(config(), io_, clock_, 7);
        if (!started)
            fail("the client did not start");
        client_.emplace(std::move(*started));
        events_.emplace(client_->subscribe());
        conn_ = server_->accept();
        if (!conn_)
            fail("no connection");
        if (!lobby::log_in(*conn_, kOid, {{"Hero", 50, 0x20}}))
            fail("no login");
        const lobby::WorldStats stats{1234, 5000, 50, 60, 200, 200, 20, 30};
        if (!lobby::place(*conn_, "Hero", {0, kHeroX, kHeroY}, 3, stats))
            fail("not placed");
        conn_->send_c4(lobby::empty_inventory());
        if (!eventually([&] { return in_world(); }))
            fail("not in the world");
        unsynced_ = true;
    }

    // A payload too long for its kind's length field is no frame a server can send; the fake
    // server refuses to frame it, and it is left out.
    void send(std::uint8_t kind, const Bytes& payload) {
        try {
            switch (kind & 3) {
                case 0: conn_->send_c1(payload); break;
                case 1: conn_->send_c2(payload); break;
                case 2: conn_->send_c3(payload); break;
                case 3: conn_->send_c4(payload); break;
            }
        } catch (const std::invalid_argument&) {
            return;
        }
        unsynced_ = true;
    }

    // Waits until the session has served every frame sent so far and hands out the events it
    // emitted meanwhile (the barrier's own notice left out). A session that ended on one of
    // them is as good.
    std::vector<lib::Event> sync() {
        std::vector<lib::Event> out;
        if (!unsynced_) {
            drain(out, nullptr);
            return out;
        }
        unsynced_ = false;
        if (!alive()) {
            drain(out, nullptr);
            return out;
        }
        const std::string marker = "fuzz barrier " + std::to_string(++barriers_);
        conn_->send_c1(lobby::notice(1, marker));
        if (!eventually([&] { return drain(out, &marker) || !alive(); }))
            fail("the session stopped taking frames");
        return out;
    }

    // Moves the session's clock and waits until the session waits on it again.
    void advance(std::chrono::milliseconds by) {
        (void)sync();
        clock_->advance(by);
        if (!eventually([&] { return clock_->pending() > 0 || client_->runner_finished(); }))
            fail("the session never waited on the clock again");
    }

    // What the client wrote is read and dropped, so its socket never fills.
    void discard_writes() {
        while (conn_ && conn_->recv(0ms))
            ;
    }

private:
    lib::config::ClientConfig config() const {
        return fuzz_support::fake_server_client(server_->address(), data_.path(), keys_.client, book_);
    }

    bool alive() const {
        const auto state = client_->snapshot().state;
        return !state.is<lib::ClientState::Reconnecting>() &&
               !state.is<lib::ClientState::Stopped>() && !state.is<lib::ClientState::Connecting>();
    }

    // Moves the events received so far into `out`; true once the barrier's notice came.
    bool drain(std::vector<lib::Event>& out, const std::string* marker) {
        for (;;) {
            auto e = events_->try_recv();
            if (!e) {
                if (e.error().kind == vorn_client::runtime::BroadcastRecvError::Lagged)
                    continue;
                return false;
            }
            if (const auto* n = std::get_if<lib::events::Notice>(&*e); n && marker && n->text == *marker)
                return true;
            out.push_back(std::move(*e));
        }
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::array<std::thread, 2> threads_;
    testkit::GeneratedKeys keys_ = testkit::generate_keys(21);
    testkit::TempDir data_;
    std::shared_ptr<const vorn_client::monsters::MonsterBook> book_ =
        std::make_shared<vorn_client::monsters::MonsterBook>();
    std::unique_ptr<testkit::FakeServer> server_;
    std::shared_ptr<testkit::ManualClock> clock_;
    std::optional<lib::Client> client_;
    std::optional<vorn_client::runtime::Broadcast<lib::Event>::Receiver> events_;
    std::unique_ptr<testkit::FakeConn> conn_;
    bool unsynced_ = false;
    int barriers_ = 0;
};

// WORLD_FUZZ_DEBUG set: each drawn frame tells what the scene holds.
const bool debug = std::getenv("WORLD_FUZZ_DEBUG") != nullptr;

// Everything kept across runs. Lives until exit: its threads outlast every run.
struct Rig {
    Stage stage;
    Link link;
    // The scene of map 0, made once, and the scene of the other map the hero stands on, made
    // again whenever the hero moves to another one, as the program makes one per map.
    std::unique_ptr<WorldScene> home;
    std::unique_ptr<WorldScene> away;
    std::size_t scene_bytes = 0;  // what making the scenes of this run took
    vorn_3d::gfx::Frame frame;    // kept from frame to frame, as the program keeps its own
    float clock = 0.0f;

    // The scene of the hero's map.
    WorldScene& scene_for(std::uint8_t map) {
        auto& s = map == 0 ? home : away;
        if (!s || s->map_given != map) {
            const std::size_t before = allocated();
            s.reset();
            s = std::make_unique<WorldScene>(*stage.ctx, map);
            s->effective_input.mouse = {kWidth / 2.0f, kHeight / 2.0f - 40.0f};
            const std::size_t after = allocated();
            scene_bytes += after > before ? after - before : 0;
        }
        return *s;
    }

    // One drawn frame of the program's world front on what the session holds now.
    void draw(const std::vector<lib::Event>& events, std::uint8_t ticks) {
        const lib::Snapshot snap = link.client().snapshot();
        if (!snap.state.is<lib::ClientState::InWorld>())
            return;
        auto& ctx = *stage.ctx;
        WorldScene& scene = scene_for(snap.me ? snap.me->pos.map : 0);
        for (std::uint8_t i = 0; i < ticks; ++i) {
            scene.tick(clock);
            clock += 40.0f;
        }
        testkit::blank_frame(frame, kWidth, kHeight, {0.2f, 0.3f, 0.5f, 1.0f});
        scene.hero_facts(&snap);
        scene.interface_hear(frame, *stage.text, *stage.texts, events);
        scene.intake(ctx, snap, events, clock);
        scene.event_pass(frame, *stage.text, snap, events, *stage.texts, clock, &ctx);
        scene.update_marks(ctx, &snap);
        scene.assign_marks(&snap);
        scene.draw_pass(frame, clock);
        scene.pointing_pass(frame);
        scene.overlay_pass(frame, *stage.text, *stage.texts);
        stage.text->flush(ctx.gfx);
        clock += 20.0f;
        if (debug)
            std::fprintf(stderr,
                         "drawn: map %d, %zu players, %zu monsters, %zu events, %zu vertices, %zu listed, "
                         "%zu scenes, %zu MB held\n",
                         snap.me ? snap.me->pos.map : -1, scene.characters.size(), scene.monsters.size(),
                         events.size(), frame.vertices.size(), snap.players().size(),
                         std::size_t{home != nullptr} + std::size_t{away != nullptr}, allocated() >> 20);
    }

    // Brings the session back to the hero alone on map 0 of the sample world.
    void reset() {
        if (!link.in_world()) {
            link.connect();
            return;
        }
        link.discard_writes();
        link.send(2, {0x00, 0x1C, 0x00, 1, kHeroX, kHeroY});  // to map 1: the view is cleared
        link.send(2, {0x00, 0x1C, 0x00, 0, kHeroX, kHeroY});  // and back to map 0
        link.send(0, {0x3D, 0x00});                           // a trade closed
        link.send(0, {0x43});                                 // the party dissolved
        link.send(3, lobby::empty_inventory());               // the bag emptied
        link.send(0, {0xF3, 0x11, 0, 0});                     // no skills
    }
};

Rig& rig() {
    static Rig* r = [] {
        auto* made = new Rig;
        made->link.connect();
        return made;
    }();
    return *r;
}

// The record sizes of the crowd lists, with where a record keeps its cells (x, then y) and
// the byte of its kind (a player's class, a monster's or summon's low class byte, an item's
// index); the id is the first two bytes of each.
struct CrowdList {
    std::uint8_t head;
    std::size_t size;
    std::size_t cells[2];  // a player has the cell it comes from and the one it stands on
    std::size_t kind_at;
    std::uint8_t kind_step;
};
constexpr CrowdList kCrowds[] = {
    {0x12, records::player_size, {2, 38}, 4, 0x20},
    {0x13, records::monster_size, {10, 10}, 3, 1},
    {0x1F, records::summon_size, {10, 10}, 3, 1},
    {0x20, records::ground_size, {2, 2}, 4, 1},
};

// Count byte: the low six bits give the count less one; bit 6 set, each copy is of the next
// kind.
Bytes crowd(Reader& in) {
    const CrowdList& list = kCrowds[in.byte() % std::size(kCrowds)];
    const std::uint8_t count_byte = in.byte();
    const int count = 1 + count_byte % 64;
    const bool kinds = (count_byte & 0x40) != 0;
    Bytes record = in.bytes(list.size);
    record.resize(list.size);
    Bytes out{list.head, static_cast<std::uint8_t>(count)};
    for (int i = 0; i < count; ++i) {
        Bytes r = record;
        const int id = ((r[0] & 0x7F) << 8 | r[1]) + i;
        r[0] = static_cast<std::uint8_t>((r[0] & 0x80) | ((id >> 8) & 0x7F));
        r[1] = static_cast<std::uint8_t>(id);
        for (std::size_t at : list.cells) {
            r[at] = static_cast<std::uint8_t>(record[at] + i % 8);
            r[at + 1] = static_cast<std::uint8_t>(record[at + 1] + i / 8);
        }
        if (kinds)
            r[list.kind_at] = static_cast<std::uint8_t>(record[list.kind_at] + i * list.kind_step);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::quiet_logs();
    (void)rig();
    // The seeds once, untimed: the first frames compile the GL driver's shaders and load the
    // models the seeds show, which no input's time should carry.
    for (const auto& seed : vorn_fuzz_seeds())
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    Rig& r = rig();
    r.reset();
    r.scene_bytes = 0;
    const std::size_t before = allocated();

    Reader in{std::span<const std::uint8_t>(data, size)};
    std::vector<lib::Event> events;
    int drawn = 0;
    for (int steps = 0; steps < kMaxSteps && !in.empty(); ++steps) {
        const auto step_start = std::chrono::steady_clock::now();
        const std::uint8_t kind = in.byte() % 4;
        // A step that runs long is told before the driver's time limit ends the run, so a
        // time-out's log says where its time went.
        const struct Slow {
            std::chrono::steady_clock::time_point start;
            int step;
            std::uint8_t kind;
            ~Slow() {
                const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (ms > 300.0)
                    std::fprintf(stderr, "world fuzz: step %d (kind %d) took %.0f ms\n", step, kind, ms);
            }
        } slow{step_start, steps, kind};
        switch (kind) {
            case 0: {
                const std::uint8_t frame_kind = in.byte();
                std::size_t length = in.byte();
                if (length == 255)
                    length = std::min<std::size_t>(in.byte() | in.byte() << 8, kMaxFrame);
                const Bytes payload = in.bytes(length);
                if (!payload.empty())
                    r.link.send(frame_kind, payload);
                break;
            }
            case 1:
                r.link.send(1, crowd(in));
                break;
            case 2: {
                const std::uint8_t ticks = in.byte() % 4;
                if (drawn < kMaxDrawn) {
                    auto got = r.link.sync();
                    events.insert(events.end(), got.begin(), got.end());
                    r.draw(events, ticks);
                    events.clear();
                    ++drawn;
                }
                break;
            }
            case 3:
                r.link.advance(std::chrono::milliseconds(100) * (1 + in.byte()));
                break;
        }
    }
    auto got = r.link.sync();
    events.insert(events.end(), got.begin(), got.end());
    r.draw(events, 1);

    // What the scene keeps from an input (characters, monsters, effects, textures of guild
    // marks, models loaded once) is bounded by the pools and tables, not by the input; a fixed
    // margin for the models and a few hundred bytes per input byte cover it.
    const std::size_t now = allocated();
    const std::size_t bound = (std::size_t{64} << 20) + 512 * size + r.scene_bytes;
    if (now > before && now - before > bound)
        fail("the world holds more than its input accounts for");
    return 0;
}

namespace {

// Seed steps.
void frame_step(Bytes& seed, std::uint8_t kind, const Bytes& payload) {
    if (payload.size() < 255) {
        seed.insert(seed.end(), {0, kind, static_cast<std::uint8_t>(payload.size())});
    } else {
        seed.insert(seed.end(), {0, kind, 255, static_cast<std::uint8_t>(payload.size()),
                                 static_cast<std::uint8_t>(payload.size() >> 8)});
    }
    seed.insert(seed.end(), payload.begin(), payload.end());
}
void c1(Bytes& seed, const Bytes& p) { frame_step(seed, 0, p); }
void c2(Bytes& seed, const Bytes& p) { frame_step(seed, 1, p); }
void c3(Bytes& seed, const Bytes& p) { frame_step(seed, 2, p); }
void c4(Bytes& seed, const Bytes& p) { frame_step(seed, 3, p); }
void crowd_step(Bytes& seed, std::uint8_t list, std::uint8_t count, const Bytes& record,
                bool kinds = false) {
    seed.insert(seed.end(), {1, list, static_cast<std::uint8_t>((kinds ? 0x40 : 0) | (count - 1))});
    seed.insert(seed.end(), record.begin(), record.end());
}
void drawn_step(Bytes& seed, std::uint8_t ticks) { seed.insert(seed.end(), {2, ticks}); }
void clock_step(Bytes& seed, std::uint8_t tenths) { seed.insert(seed.end(), {3, tenths}); }

Bytes item(std::uint8_t group, std::uint8_t index, std::uint8_t level) {
    // The 7-byte wire form: index with the group's high bits, level and options, durability,
    // extras.
    return {static_cast<std::uint8_t>(index | (group & 1) << 7), static_cast<std::uint8_t>(level << 3), 20,
            0, 0, static_cast<std::uint8_t>((group >> 1) << 4), 0};
}

Bytes player_with_gear(std::uint16_t id, std::string_view name, std::uint8_t x, std::uint8_t y,
                       std::uint8_t cls) {
    Bytes r = sight::player(id, name, x, y, 3);
    r[4] = cls;
    for (std::size_t i = 5; i < 23; ++i)
        r[i] = static_cast<std::uint8_t>(i * 7);
    return r;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    std::vector<Bytes> seeds;
    constexpr std::uint8_t X = kHeroX, Y = kHeroY;

    // Players and monsters come into sight, walk and fight; one goes.
    Bytes fight;
    c2(fight, sight::list(0x12, {sight::player(7, "Bob", X + 2, Y + 1, 5),
                                 player_with_gear(8, "Ann", X - 2, Y, 0x20)}));
    c2(fight, sight::list(0x13, {sight::monster(0x20, 0, X + 3, Y + 3), sight::monster(0x21, 2, X - 3, Y + 2),
                                 sight::monster(0x22, 226, X, Y + 4)}));
    drawn_step(fight, 1);
    c1(fight, {0xD7, 0x00, 0x07, X + 3, Y + 2, 0x20});      // Bob walks
    c1(fight, {0x18, 0x00, 0x07, 0x20, 0x78, 0x00, 0x20});  // Bob strikes the monster
    c1(fight, {0xD9, 0x00, 0x20, 0x00, 0x30, 0x00});        // it is hurt
    c3(fight, {0x00, 0x19, 0x09, 0x00, 0x07, 0x00, 0x20});  // a cast at it
    c3(fight, {0x00, 0x1E, 0x01, 0x00, 0x07, X + 2, Y + 2, 0x00});
    drawn_step(fight, 2);
    c1(fight, {0x17, 0x00, 0x20});  // it dies
    c1(fight, {0x14, 0x01, 0x00, 0x08});
    drawn_step(fight, 3);
    clock_step(fight, 9);
    drawn_step(fight, 1);
    seeds.push_back(fight);

    // Crowds: dozens of dressed players and of monsters at once.
    Bytes crowds;
    crowd_step(crowds, 0, 40, player_with_gear(0x100, "crowd", X - 4, Y - 4, 0x40));
    crowd_step(crowds, 1, 48, sight::monster(0x300, 2, X - 4, Y + 1));
    drawn_step(crowds, 1);
    crowd_step(crowds, 2, 8, sight::summon(0x400, true, 1, X + 1, Y - 3, "crowd"));
    drawn_step(crowds, 2);
    seeds.push_back(crowds);

    // Crowds of every kind: players of each class, monsters of the first 64 classes, items.
    Bytes kinds;
    crowd_step(kinds, 0, 8, player_with_gear(0x100, "kind", X - 3, Y - 3, 0x00), true);
    crowd_step(kinds, 1, 64, sight::monster(0x300, 0, X - 4, Y - 4), true);
    crowd_step(kinds, 3, 32, sight::ground_item(0x500, true, X - 2, Y + 2, {0, 0, 20, 0, 0, 0, 0}), true);
    drawn_step(kinds, 1);
    drawn_step(kinds, 3);
    seeds.push_back(kinds);

    // Things on the ground: dropped, picked up, gone.
    Bytes ground;
    c2(ground, sight::list(0x20, {sight::ground_item(0x50, true, X + 1, Y, {0x01, 0x00, 20, 0, 0, 0, 0}),
                                  sight::ground_money(0x51, true, X, Y + 1, 1500)}));
    drawn_step(ground, 1);
    Bytes picked{0x00, 0x22, 12};
    const Bytes sword = item(0, 1, 3);
    picked.insert(picked.end(), sword.begin(), sword.end());
    c3(ground, picked);
    c2(ground, {0x21, 1, 0x00, 0x50});
    drawn_step(ground, 1);
    seeds.push_back(ground);

    // The hero's skills, effects, life and a level gained.
    Bytes skills;
    c1(skills, {0xF3, 0x11, 3, 0, 0, 9, 0, 1, 1, 0, 2, 17, 0});
    c1(skills, {0x48, 0x12, 0x34, 0x02});          // an effect on the hero
    c1(skills, {0x48, 0x00, 0x07, 0x05});          // and on nobody known
    c1(skills, {0x26, 0xFF, 0x00, 0x20, 0x00});     // life
    c1(skills, {0x27, 0xFF, 0x00, 0x40, 0x00});     // mana
    c1(skills, {0xF3, 0x05, 51, 0, 0x10, 0, 0x80, 0, 0x40, 0});
    c3(skills, {0x00, 0x16, 0x00, 0x00, 0x01, 0x00});  // experience
    drawn_step(skills, 1);
    c1(skills, {0x1B, 0x02, 0x12, 0x34});  // the effect ends
    drawn_step(skills, 2);
    seeds.push_back(skills);

    // A trade asked, answered and filled.
    Bytes trade;
    c2(trade, sight::list(0x12, {sight::player(7, "Bob", X + 1, Y + 1, 5)}));
    Bytes asked{0x00, 0x36};
    for (char ch : std::string_view("Bob\0\0\0\0\0\0\0", 10))
        asked.push_back(static_cast<std::uint8_t>(ch));
    c3(trade, asked);
    Bytes answer{0x37, 0x01};
    for (char ch : std::string_view("Bob\0\0\0\0\0\0\0", 10))
        answer.push_back(static_cast<std::uint8_t>(ch));
    answer.insert(answer.end(), {0x00, 0x32, 0x00, 0x00, 0x00});
    c1(trade, answer);
    Bytes put{0x39, 0x05};
    put.insert(put.end(), sword.begin(), sword.end());
    c1(trade, put);
    c1(trade, {0x3B, 0x00, 0x10, 0x27, 0x00, 0x00});
    c1(trade, {0x3C, 0x01});
    drawn_step(trade, 1);
    c1(trade, {0x3D, 0x01});
    drawn_step(trade, 1);
    seeds.push_back(trade);

    // The event maps: entries, times, countdowns, the castle and the arena.
    Bytes events;
    c1(events, {0x90, 0x01});
    c1(events, {0x91, 0x01, 0x05});
    c1(events, {0x91, 0x04, 0x00, 0x01, 0x2C});
    c1(events, {0x92, 0x00, 0x00, 0x0A});
    c1(events, {0x9A, 0x01});
    c1(events, {0x9B, 0x00, 0x01, 0x00, 0x00});
    c1(events, {0xAF, 0x01, 0x01});
    drawn_step(events, 1);
    c3(events, {0x00, 0x1C, 0x00, 9, 20, 20});  // to the event map
    drawn_step(events, 1);
    c1(events, {0x93, 0x01, 0x02, 0x00, 0x00});
    drawn_step(events, 2);
    seeds.push_back(events);

    // The world entered again elsewhere, with stats, and the full inventory.
    Bytes enter;
    c3(enter, lobby::enter_world({0, 140, 140}, 2, lobby::WorldStats{5000, 100, 80, 80, 30, 30, 40, 0}));
    c4(enter, lobby::empty_inventory());
    c1(enter, lobby::notice(0, "welcome back"));
    c1(enter, {0x00, 'B', 'o', 'b', 0, 0, 0, 0, 0, 0, 0, 'h', 'i'});
    drawn_step(enter, 1);
    seeds.push_back(enter);
    return seeds;
}

// The heads of the messages the session reads, as whole frame steps of their shortest length:
// the mutator drops them into inputs, so every kind of message is a step away.
std::vector<std::vector<std::uint8_t>> vorn_fuzz_dictionary() {
    struct Head {
        std::uint8_t kind;  // 0 C1, 1 C2, 2 C3, 3 C4
        Bytes head;         // the first payload bytes (C3 and C4: the serial byte first)
        std::size_t length;
    };
    static const Head heads[] = {
        {0, {0x00}, 13}, {0, {0x02}, 13}, {0, {0x0D}, 13}, {0, {0x0E}, 5}, {0, {0x14, 1}, 4},
        {0, {0x17}, 3}, {0, {0x18}, 7}, {0, {0x1B}, 4}, {0, {0x25}, 10}, {0, {0x26, 0xFF}, 5},
        {0, {0x26, 0xFE}, 5}, {0, {0x27, 0xFF}, 5}, {0, {0x27, 0xFE}, 5}, {0, {0x28}, 2},
        {0, {0x29}, 4}, {0, {0x2A}, 3}, {0, {0x32}, 10}, {0, {0x33}, 6}, {0, {0x34}, 6},
        {0, {0x37}, 17}, {0, {0x38}, 2}, {0, {0x39}, 9}, {0, {0x3A, 0x01}, 2}, {0, {0x3B}, 6},
        {0, {0x3C}, 2}, {0, {0x3D}, 2}, {0, {0x40}, 3}, {0, {0x41}, 2}, {0, {0x42, 0, 1}, 3},
        {0, {0x43}, 1}, {0, {0x44, 1}, 2}, {0, {0x46}, 5}, {0, {0x48}, 4}, {0, {0x50}, 3},
        {0, {0x51}, 2}, {0, {0x54}, 1}, {0, {0x55}, 1}, {0, {0x56}, 1}, {0, {0x5D}, 3},
        {0, {0x66}, 55}, {0, {0x81, 0x01}, 10}, {0, {0x86}, 2}, {0, {0x90}, 2}, {0, {0x91}, 3},
        {0, {0x92}, 4}, {0, {0x93}, 5}, {0, {0x9A}, 2}, {0, {0x9B}, 4}, {0, {0xA7}, 4},
        {0, {0xA8, 0x00}, 7}, {0, {0xA9, 0x00}, 5}, {0, {0xAF, 0x01}, 3}, {0, {0xBA}, 5},
        {0, {0xC1}, 13}, {0, {0xC2}, 11}, {0, {0xC3}, 12}, {0, {0xC4}, 12}, {0, {0xC5}, 6},
        {0, {0xC6}, 77}, {0, {0xC8}, 4}, {0, {0xD7}, 5}, {0, {0xD9}, 5}, {0, {0xF1, 0x00}, 5},
        {0, {0xF3, 0x05}, 10}, {0, {0xF3, 0x06, 0x10}, 6}, {0, {0xF3, 0x08}, 5},
        {0, {0xF3, 0x11, 1}, 7}, {0, {0xF3, 0x11, 0xFE}, 6}, {0, {0xF3, 0x14}, 10},
        {0, {0xF3, 0x20}, 3}, {0, {0xF3, 0x30}, 12}, {0, {0xF3, 0x40}, 4}, {0, {0xFB}, 8},
        {1, {0x12, 1}, 2 + records::player_size}, {1, {0x13, 1}, 2 + records::monster_size},
        {1, {0x1F, 1}, 2 + records::summon_size}, {1, {0x20, 1}, 2 + records::ground_size},
        {1, {0x21, 1}, 4}, {1, {0x31, 0, 0}, 3}, {1, {0x52}, 21},
        {1, {0x65, 1}, 2 + records::guild_assign_size}, {1, {0xC0}, 4}, {1, {0xC7}, 25},
        {2, {0x00, 0x16}, 6}, {2, {0x00, 0x19}, 7}, {2, {0x00, 0x1C}, 6}, {2, {0x00, 0x1E}, 8},
        {2, {0x00, 0x22}, 10}, {2, {0x00, 0x24}, 4}, {2, {0x00, 0x30}, 3}, {2, {0x00, 0x36}, 12},
        {2, {0x00, 0xF1, 0x02, 0x01}, 4}, {2, {0x00, 0xF3, 0x03}, 47}, {2, {0x00, 0xF3, 0x04}, 23},
        {3, {0x00, 0xF3, 0x10, 0}, 4},
    };
    std::vector<Bytes> words;
    for (const Head& h : heads) {
        Bytes payload = h.head;
        payload.resize(std::max(h.length, h.head.size()));
        Bytes word{0, h.kind, static_cast<std::uint8_t>(payload.size())};
        word.insert(word.end(), payload.begin(), payload.end());
        words.push_back(std::move(word));
    }
    for (std::uint8_t list = 0; list < 4; ++list)
        words.push_back({1, list, 39});  // a crowd of forty
    words.push_back({2, 1});             // a drawn frame after a tick
    return words;
}
