// One whole session played by input alone, windowless, against the fake game server: the game
// logs in, the mouse picks the character and Enter takes it into the world; a ground click
// walks the hero, a click on the pet trainer talks to it and its window opens, a click on an item
// lying beside the hero picks it up into the bag, where its model shows, a click on a monster
// attacks it and the right button casts the skill in hand at it, a click on a seat sits the
// hero down, and the game menu leaves the game. The server checks each request as it arrives.
// A second session shows what the server's fight messages draw: a damage number, a monster's
// attack, another player's skill and the level-ups of that player and of the hero.

#include "../front_scenes/fixture.hpp"
#include "../front_scenes/game_start.hpp"
#include "play_peer.hpp"

#include "app/game.hpp"
#include "scenes/front/character.hpp"
#include "scenes/world/scene.hpp"
#include "ui/interface/chaos_entry.hpp"
#include "view/pick.hpp"

#include <vorn_client/vorndec/keys.hpp>

#include <testkit/lobby_script.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/sight_records.hpp>
#include <testkit/table_writer.hpp>

#include <fstream>
#include <functional>

using namespace vorn_3d;
namespace lobby = testkit::lobby;
namespace lib = vorn_client::client;
using play::Bytes;
using play::FrameKind;
using play::Send;

namespace {

using namespace std::chrono_literals;

// Where things stand: the hero enters on the town's north wall; the walk to (132, 118) passes
// the monster, whose cell makes the path finder go round it north first.
constexpr std::uint16_t MONSTER = 0x0101, NPC = 0x0202, ITEM = 0x0303;
constexpr std::uint8_t MONSTER_X = 131, MONSTER_Y = 119;
constexpr std::uint8_t NPC_X = 133, NPC_Y = 119;
constexpr std::uint8_t ITEM_X = 131, ITEM_Y = 118;
constexpr std::uint8_t SEAT_X = 130, SEAT_Y = 117;
constexpr std::uint16_t SEAT_KIND = 146;  // a seat to sit on, on map 0
constexpr std::uint8_t SKILL = 19;        // a skill cast at a creature, needing no energy
constexpr std::array<std::uint8_t, 7> SWORD{1, 0, 20, 0, 0, 0x00, 0};  // item (0, 1)
constexpr std::uint8_t BAG_SLOT = 12;

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class PlayTest : public front_test::FrontData {
protected:
    // The sample world with a seat beside the walk's end on map 0 (the only object there) and
    // a skill table that gives the skill its reach.
    static void SetUpTestSuite() {
        FrontData::SetUpTestSuite();
        const std::filesystem::path root = dir_->path();
        testkit::ModelBuilder seat("Bench");
        seat.bone(-1);
        seat.action(1);
        seat.key(0, 0, 0, glm::vec3(0.0f));
        seat.box(seat.mesh("logs.jpg", 0), {-40.0f, -30.0f, 0.0f}, {40.0f, 30.0f, 45.0f});
        write(root / "Object1" / "Furniture07.bmd", seat.file());
        const float sx = SEAT_X * 100.0f + 50.0f, sy = SEAT_Y * 100.0f + 50.0f;
        auto data = data::DataDir::open(root);
        ASSERT_TRUE(data) << data.error();
        const auto ground = terrain::Terrain::read(*data, 0);
        ASSERT_TRUE(ground);
        const std::vector<testkit::ObjectRecord> records{
            {SEAT_KIND, {sx, sy, ground->height(sx, sy)}, {0.0f, 0.0f, 90.0f}, 1.0f}};
        write(root / "World1" / "EncTerrain1.obj",
              testkit::object_list_file(records, terrain::default_scramble()));

        constexpr std::size_t LEN = 60;
        std::map<std::size_t, testkit::Record> skills;
        for (std::size_t n = 1; n <= 24; ++n)
            skills.emplace(n, testkit::Record(LEN)
                                  .text(0, fmt::format("Skill {}", n))
                                  .u8(32, static_cast<std::uint8_t>(4 + n))
                                  .u16(34, static_cast<std::uint16_t>(10 * n))
                                  .u8(38, 3)
                                  .u8(44, 5));
        write(root / "Local" / "skill.bmd",
              testkit::numbered_file(skills, LEN, data::default_table_key()));

        // The library's own tables in the data folder: the program carries none, so the
        // session names the monster and the sword from these.
        const auto text = [&](const char* name, std::string_view body) {
            std::ofstream(root / name, std::ios::binary) << body;
        };
        text("Monster.txt",
             "// number name level life ...\n"
             "0\tCaveSpider\t2\t30 0 0 4 7 1 0 0 0 0 0 0 0\n"
             "226\tTrainer\t999\t0 0 0 0 0 0 0 0 0 0 0 0 0\n");
        text("ItemAttrs.txt",
             "// id w h DmgMin DmgMax Speed Def DefE DefR DmgMinE DmgMaxE MLv. Skill DropLv DLE "
             "name\n"
             "0-01 1 3 6 11 50 0 0 0 0 0 0 0 1 0 Kris\r\n");
    }

    std::unique_ptr<app::Game> make_game() { return front_test::start_game(ctx, server.address()); }

    // One frame of 20 ms with the input, after a short real pause for the network.
    void step(const input::FrameInput& in = {}) {
        std::this_thread::sleep_for(5ms);
        frame = testkit::blank_frame(640, 480);
        game->frame(in, frame, 20.0f);
    }
    // Frames with the mouse resting at `mouse` until `done` holds, at most `limit` of them.
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            step(at(mouse));
        }
        return done();
    }
    input::FrameInput at(glm::vec2 p) const {
        input::FrameInput in;
        in.mouse = p;
        in.alt = alt;
        return in;
    }
    scenes::world::WorldScene& world() { return *game->world(); }
    std::optional<lib::Snapshot> snapshot() { return game->session.snapshot(); }

    // Where a world point shows in the window (the frame is the 640 × 480 layout itself).
    glm::vec2 screen_of(glm::vec3 p) {
        auto& w = world();
        const auto s =
            pick::project(w.camera(), {0.0f, 0.0f, w.view_width(), 432.0f}, p, 640.0f, 480.0f);
        EXPECT_TRUE(s);
        return s ? glm::vec2(s->x, s->y) : glm::vec2(-100.0f);
    }
    glm::vec3 ground_at(std::uint8_t x, std::uint8_t y, float above = 0.0f) {
        const float wx = x * 100.0f + 50.0f, wy = y * 100.0f + 50.0f;
        return {wx, wy, world().terrain->height(wx, wy) + above};
    }
    // Rests the mouse on a point until the pointing says what it wants.
    bool point_at(glm::vec2 p, const std::function<bool()>& pointed) {
        mouse = p;
        step(at(mouse));
        step(at(mouse));
        return until(pointed, 50);
    }
    // A left click at the mouse: the button goes down and stays down until the press has
    // been acted on (clicks act on the frame after a tick, once the click delay has passed),
    // then comes up.
    bool click() {
        input::FrameInput down = at(mouse);
        down.left_pressed = down.left_held = true;
        step(down);
        input::FrameInput held = at(mouse);
        held.left_held = true;
        bool fired = false;
        for (int i = 0; i < 100 && !fired; ++i) {
            fired = world().pointer_state.world_press == 0;
            if (!fired)
                step(held);
        }
        input::FrameInput up = at(mouse);
        up.left_released = true;
        step(up);
        return fired;
    }
    void key(input::Key k) {
        input::FrameInput in = at(mouse);
        in.keys.push_back(k);
        step(in);
    }
    // A few more frames, then the last one as a picture in build/pictures.
    std::expected<testkit::Picture, std::string> picture(const char* name) {
        for (int i = 0; i < 5; ++i)
            step(at(mouse));
        return testkit::render_png(game->ctx.gfx, frame, testkit::pictures_dir() / name);
    }
    // Escape, pressed again until `done` holds (at most ten times).
    bool escape_until(const std::function<bool()>& done) {
        for (int i = 0; i < 10 && !done(); ++i)
            key(input::Key::named(input::Key::Kind::Escape));
        return done();
    }
    // A short right click: the press filter hands the press on when the button comes up.
    void right_click() {
        input::FrameInput down = at(mouse);
        down.right_pressed = down.right_held = true;
        step(down);
        step(at(mouse));
    }
    bool hero_stands_on(std::uint8_t x, std::uint8_t y) {
        const auto s = snapshot();
        auto& w = world();
        return s && s->me && !s->me->walking && s->me->pos.x == x && s->me->pos.y == y && w.hero &&
               !w.hero->walking() && w.hero->walker.cell == walk::Cell{x, y};
    }

    // Logs in, selects the listed figure with the mouse and enters with Enter.
    void enter_world() {
        game = make_game();
        ASSERT_TRUE(game->login_ui());
        ASSERT_TRUE(until([&] { return game->character() && !game->character()->listed.empty(); }))
            << peer->error();
        auto& scene = *game->character();
        const auto& p = scene.listed.front().figure.walker.position;
        const auto fig = pick::project(scene.camera, {0.0f, 25.0f, 640.0f, 430.0f},
                                       p + glm::vec3(-10.0f, -10.0f, 60.0f), 640.0f, 480.0f);
        ASSERT_TRUE(fig);
        mouse = {fig->x, fig->y};
        ASSERT_TRUE(until(
            [&] { return game->character()->pointed == std::optional<std::uint8_t>(0); }, 20));
        click_front();
        ASSERT_EQ(game->character()->selected, std::optional<std::uint8_t>(0));
        key(input::Key::named(input::Key::Kind::Enter));
        ASSERT_TRUE(until([&] {
            const auto s = snapshot();
            return game->world() && s && s->me && s->me->name == "Hero";
        })) << peer->error();
    }
    void click_front() {
        input::FrameInput down = at(mouse);
        down.left_pressed = down.left_held = true;
        step(down);
        input::FrameInput up = at(mouse);
        up.left_released = true;
        step(up);
    }

    testkit::FakeServer server{
        *testkit::ServerCodec::for_client(vorn_client::vorndec::keys::default_tables())};
    gfx::Frame frame;
    glm::vec2 mouse{320.0f, 240.0f};
    bool alt = false;  // held: the ground items come before the actors
    std::unique_ptr<play::Peer> peer;
    std::unique_ptr<app::Game> game;
};

// The server's half: the lobby and the world entry with the skill, the monster and the NPC in
// sight, then the answers to the talk, the pick-up and the leaving.
// The lobby and the world entry of the hero on map 0, with an empty bag or the inventory list
// given.
std::expected<void, std::string> enter_hero(testkit::FakeConn& conn,
                                            const Bytes& inventory = lobby::empty_inventory()) {
    if (auto in = lobby::log_in(conn, 7, {{"Hero", 50, 0x20}}); !in)
        return in;
    const lobby::WorldStats stats{1234, 5000, 50, 60, 200, 200, 20, 30};
    if (auto p = lobby::place(conn, "Hero", {0, 130, 120}, 0, stats); !p)
        return p;
    conn.send_c4(inventory);
    return {};
}

std::unique_ptr<play::Peer> serve(testkit::FakeServer& server) {
    auto opening = [](testkit::FakeConn& conn) -> std::expected<void, std::string> {
        if (auto in = enter_hero(conn); !in)
            return in;
        conn.send_c1(Bytes{0xF3, 0x11, 1, 0, 0, SKILL, 0});
        conn.send_c2(
            testkit::sight::list(0x13, {testkit::sight::monster(MONSTER, 0, MONSTER_X, MONSTER_Y),
                                        testkit::sight::monster(NPC, 226, NPC_X, NPC_Y)}));
        return {};
    };
    auto answer = [](const testkit::frame::Frame& f) -> std::vector<Send> {
        const Bytes& p = f.payload;
        if (f.kind != FrameKind::C3 || p.size() < 2)
            return {};
        // The NPC is the pet trainer: its window opens.
        if (p[1] == 0x30)
            return {{FrameKind::C3, {0x00, 0x30, 0x07}}};
        // The item goes into the bag and leaves the ground.
        if (p[1] == 0x22 && p.size() >= 4) {
            Bytes picked{0x00, 0x22, BAG_SLOT};
            picked.insert(picked.end(), SWORD.begin(), SWORD.end());
            return {{FrameKind::C3, picked}, {FrameKind::C2, {0x21, 1, p[2], p[3]}}};
        }
        // The character leaves: the server closes the connection.
        if (p.size() >= 4 && p[1] == 0xF1 && p[2] == 0x02)
            return {{FrameKind::C1, {}, true}};
        return {};
    };
    return std::make_unique<play::Peer>(server, opening, answer);
}

// The mean of the red, green and blue values over a rectangle of a picture.
double mean_brightness(const testkit::Picture& pic, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1) {
    double sum = 0.0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const auto c = pic.at(x, y);
            sum += (c[0] + c[1] + c[2]) / 3.0;
        }
    return sum / static_cast<double>((x1 - x0) * (y1 - y0));
}

// The session's log lines, printed when the test has failed.
struct LogOnFailure {
    testkit::LogCapture log{"info,vorn_client::client=debug"};
    ~LogOnFailure() {
        if (!::testing::Test::HasFailure())
            return;
        for (const auto& l : log.lines())
            if (l.target.starts_with("vorn_client") || l.target.starts_with("vorn_3d::session"))
                fmt::print(stderr, "{}: {}\n", l.target, l.message);
    }
};

TEST_F(PlayTest, LogInWalkTalkPickUpFightSitAndLeave) {
    const LogOnFailure log;
    peer = serve(server);
    enter_world();
    ASSERT_TRUE(until([&] {
        return world().monsters.contains(MONSTER) && world().monsters.contains(NPC) &&
               world().hero && hero_stands_on(130, 120);
    })) << peer->error();
    for (int i = 0; i < 5; ++i)
        step(at(mouse));

    // 1. A ground click on (132, 118): the monster's cell turns the path north first, so the
    // walk goes up, up-right and right.
    ASSERT_TRUE(point_at(screen_of(ground_at(132, 118)), [&] {
        auto& w = world();
        return !w.pointed && !w.pointed_npc && !w.pointed_item && !w.pointed_object;
    }));
    ASSERT_TRUE(click());
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C1, {0xD7}); }));
    EXPECT_EQ(peer->find(FrameKind::C1, {0xD7}), (Bytes{0xD7, 0x82, 0x78, 0x13, 0x12, 0x30}));
    ASSERT_TRUE(until([&] { return hero_stands_on(132, 118); }));

    // 2. A click on the NPC beside the hero, the pet trainer: the talk reaches the server, which
    // opens the trainer's window, and the window shows.
    ASSERT_TRUE(point_at(screen_of(world().monsters.at(NPC).walker.position + glm::vec3(0, 0, 80)),
                         [&] { return world().pointed_npc == std::optional<std::uint16_t>(NPC); }));
    ASSERT_TRUE(click());
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C3, {0x00, 0x30, 0x02, 0x02}); }));
    ASSERT_TRUE(until([&] { return world().interface.npc_is(ui::interface::NpcKind::Trainer); }));
    const auto trainer = picture("e2e_play_trainer.png");
    ASSERT_TRUE(trainer) << trainer.error();
    // The window's dark page covers the middle of the view, where the ground was green.
    EXPECT_LT(mean_brightness(*trainer, 230, 160, 410, 280), 60.0);
    // Escape closes it again.
    ASSERT_TRUE(escape_until([&] { return !world().interface.npc_window; }));

    // 3. The server drops a sword beside the hero; a click on it walks there and picks it up,
    // and it arrives in the bag.
    peer->send(FrameKind::C2, testkit::sight::list(0x20, {testkit::sight::ground_item(
                                                             ITEM, true, ITEM_X, ITEM_Y, SWORD)}));
    ASSERT_TRUE(until([&] {
        const auto it = world().ground_items.items.find(ITEM);
        return it != world().ground_items.items.end() && it->second.seen && it->second.age > 30;
    }));
    // The monster stands in front of the sword: Alt points at items before actors.
    alt = true;
    {
        const auto& item = world().ground_items.items.at(ITEM);
        ASSERT_TRUE(point_at(screen_of((item.pick_min + item.pick_max) * 0.5f), [&] {
            return world().pointed_item == std::optional<std::uint16_t>(ITEM);
        }));
    }
    ASSERT_TRUE(click());
    alt = false;
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C3, {0x00, 0x22, 0x03, 0x03}); }));
    ASSERT_TRUE(until([&] {
        const auto s = snapshot();
        const auto item = s ? s->inventory().get(BAG_SLOT) : std::nullopt;
        return item && item->group == 0 && item->index == 1;
    }));
    // The session names the sword from the data folder's item table.
    EXPECT_TRUE(std::ranges::any_of(log.log.lines(), [](const auto& l) {
        return l.message == "picked up Kris (0-01) into slot 12";
    }));
    ASSERT_TRUE(until([&] {
        return hero_stands_on(ITEM_X, ITEM_Y) && !world().ground_items.items.contains(ITEM);
    }));
    // The bag opened with I shows the sword's model in its first cell, where the empty cells
    // show only their dark picture.
    key(input::Key::letter('I'));
    ASSERT_TRUE(until([&] { return world().interface.windows.inventory != 0; }, 5));
    const auto bag = picture("e2e_play_bag.png");
    ASSERT_TRUE(bag) << bag.error();
    const auto sword_pixels = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                  std::uint32_t y1) {
        return testkit::count_pixels(*bag, x0, x1, y0, y1, [](testkit::Rgba p) {
            return p[0] > 95 && p[2] > 115 && p[2] > p[0] + 8;
        });
    };
    EXPECT_GT(sword_pixels(465, 200, 485, 260), 20);  // bag slot 12 is cell (0, 0), 1 x 3
    EXPECT_EQ(sword_pixels(505, 200, 625, 360), 0);   // empty cells
    key(input::Key::letter('I'));
    ASSERT_TRUE(until([&] { return world().interface.windows.inventory == 0; }, 5));

    // 4. A click on the monster right below the hero attacks it; the right button casts the
    // skill in hand at it.
    ASSERT_TRUE(point_at(
        screen_of(world().monsters.at(MONSTER).walker.position + glm::vec3(0, 0, 50)), [&] {
            return world().pointed == std::optional(scenes::world::select::Target{
                                          scenes::world::select::MONSTER, MONSTER});
        }));
    ASSERT_TRUE(click());
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C1, {0xD9}); }));
    EXPECT_EQ(peer->find(FrameKind::C1, {0xD9}), (Bytes{0xD9, 0x01, 0x01, 0x78, 0x05}));
    // The skill in hand goes out from the hero's cell with the monster as its target.
    right_click();
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C3, {0x00, 0x1E, SKILL}); }));
    const auto cast = peer->find(FrameKind::C3, {0x00, 0x1E, SKILL});
    ASSERT_GE(cast->size(), 11u);  // enciphered frames come padded
    EXPECT_EQ((*cast)[3], ITEM_X);
    EXPECT_EQ((*cast)[4], ITEM_Y);
    EXPECT_EQ(Bytes(cast->begin() + 6, cast->begin() + 11), (Bytes{0x00, 0x00, 0x01, 0x01, 0x00}));

    // 5. A click on the seat: the hero steps onto it and sits, and the server hears where and
    // how. The auto attack keeps the monster pointed until a button goes down; a right click
    // at the seat lets go of it (and casts once more at it).
    mouse = screen_of(ground_at(SEAT_X, SEAT_Y, 25.0f));
    right_click();
    ASSERT_TRUE(point_at(screen_of(ground_at(SEAT_X, SEAT_Y, 25.0f)), [&] {
        return world().pointed_object.has_value() && !world().pointed && !world().pointed_npc;
    }));
    ASSERT_TRUE(click());
    // The hero stands on the seat's cell, then takes the sitting pose (18, direction, pose
    // action with bit 7 set; a turn has 7A there).
    const auto posed = [&]() -> std::optional<Bytes> {
        for (const Bytes& b : peer->all(FrameKind::C1))
            if (b.size() == 3 && b[0] == 0x18 && (b[2] & 0x80))
                return b;
        return std::nullopt;
    };
    ASSERT_TRUE(until([&] { return posed().has_value(); })) << peer->error();
    EXPECT_TRUE(peer->seen(FrameKind::C1, {0xD7, SEAT_X, SEAT_Y}));
    EXPECT_EQ(world().hero->anim.action, 199u);
    const auto pic = picture("e2e_play_seated.png");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_GT(mean_brightness(*pic, 230, 160, 410, 280), 60.0);

    // 6. Escape opens the game menu; its first row leaves the game: the server hears the
    // character leave, closes, and the game ends.
    ASSERT_TRUE(escape_until([&] { return world().interface.menu_open; }));
    mouse = {320.0f, 71.0f};
    step(at(mouse));
    click_front();
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C3, {0x00, 0xF1, 0x02, 0x00}); }, 100));
    ASSERT_TRUE(until([&] { return game->quit; }, 100));
    EXPECT_TRUE(peer->closed());
}

// The server's half of the fight: the lobby, the monster and another player in sight.
constexpr std::uint16_t BOB = 0x0404;
constexpr std::uint8_t BOB_X = 129, BOB_Y = 121;

std::unique_ptr<play::Peer> serve_fight(testkit::FakeServer& server) {
    auto opening = [](testkit::FakeConn& conn) -> std::expected<void, std::string> {
        if (auto in = enter_hero(conn); !in)
            return in;
        conn.send_c2(testkit::sight::list(
            0x13, {testkit::sight::monster(MONSTER, 0, MONSTER_X, MONSTER_Y)}));
        conn.send_c2(testkit::sight::list(0x12, {testkit::sight::player(BOB, "Bob", BOB_X, BOB_Y)}));
        return {};
    };
    return std::make_unique<play::Peer>(server, opening,
                                        [](const testkit::frame::Frame&) { return std::vector<Send>{}; });
}

// Every bitmap the live joints draw, as a plain white texture: the sample world has no effect
// pictures.
void white_joints(effects::Effects& fx) {
    for (const auto& j : fx.joints)
        if (j.alive && !fx.bitmap(j.texture))
            fx.bitmaps.push_back({j.texture, gfx::WHITE, {32.0f, 32.0f}, 1});
}

// Pixels inside the box around (x, y) that differ by more than 40 in some channel.
int changed(const testkit::Picture& a, const testkit::Picture& b, glm::vec2 at, int half) {
    int n = 0;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    for (int py = std::max(0, y - half); py < std::min(480, y + half); ++py)
        for (int px = std::max(0, x - half); px < std::min(640, x + half); ++px) {
            const auto p = a.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
            const auto q = b.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 40) {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST_F(PlayTest, TheServersFightMessagesShowInTheWorld) {
    const LogOnFailure log;
    peer = serve_fight(server);
    enter_world();
    ASSERT_TRUE(until([&] {
        return world().monsters.contains(MONSTER) && world().characters.contains(BOB) &&
               world().hero && hero_stands_on(130, 120);
    })) << peer->error();
    const std::uint16_t hero_id = snapshot()->me->id;
    // The monster carries the name of the data folder's monster table into the world.
    EXPECT_EQ(world().monsters.at(MONSTER).name, "CaveSpider");
    EXPECT_EQ(world().characters.at(BOB).name, "Bob");
    const auto before = picture("e2e_fight_before.png");
    ASSERT_TRUE(before) << before.error();

    // 1. A hit on the monster of damage kind 1: its number, cyan and large, over the monster.
    peer->send(FrameKind::C1, {0xD9, 0x01, 0x01, 0x00, 42, 0x01});
    const auto number = [&]() -> const points::Point* {
        for (const auto& p : world().points.points)
            if (p.live && p.value == 42)
                return &p;
        return nullptr;
    };
    ASSERT_TRUE(until([&] { return number() != nullptr; })) << peer->error();
    EXPECT_EQ(number()->colour, glm::vec3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(number()->size, 50.0f);
    const glm::vec3 above = world().monsters.at(MONSTER).walker.position + glm::vec3(0, 0, 140);
    const auto hit = picture("e2e_fight_damage.png");
    ASSERT_TRUE(hit) << hit.error();
    EXPECT_GT(changed(*before, *hit, screen_of(above), 30), 30) << "the damage number";
    EXPECT_LT(changed(*before, *hit, {600.0f, 30.0f}, 20), 5);

    // 2. The monster's attack on us: it turns to the message's direction and swings at the hero.
    peer->send(FrameKind::C1, {0x18, 0x01, 0x01, 0x03, 120});
    ASSERT_TRUE(until([&] {
        const auto& m = world().monsters.at(MONSTER);
        return m.anim.action == 3 || m.anim.action == 4;
    })) << peer->error();
    EXPECT_EQ(world().monsters.at(MONSTER).walker.facing, 90.0f);
    EXPECT_EQ(world().monsters.at(MONSTER).target, std::optional<std::uint16_t>(hero_id));

    // 3. Bob casts skill 48 at the monster: his cast lands in the tick as the ring of joints
    // around him.
    peer->send(FrameKind::C3, {0x00, 0x19, 48, 0x04, 0x04, 0x01, 0x01});
    const auto joints = [&](std::uint32_t bitmap) {
        return std::count_if(world().effects.joints.begin(), world().effects.joints.end(),
                             [&](const auto& j) { return j.alive && j.bitmap == bitmap; });
    };
    ASSERT_TRUE(until([&] { return joints(2060) > 0; })) << peer->error();

    // 4. Bob's level-up (effect 16) and ours: the rising flares around each, with the level
    // effect model on each.
    peer->send(FrameKind::C1, {0x48, 0x04, 0x04, 16});
    peer->send(FrameKind::C1, {0xF3, 0x05, 51, 0, 5, 0, 210, 0, 70, 0});
    const auto level_model = [&](std::uint16_t id) {
        return std::any_of(world().model_effects.slots.begin(), world().model_effects.slots.end(),
                           [&](const auto& m) {
                               return m.alive && m.kind == 2071 && m.actor == std::optional(id);
                           });
    };
    ASSERT_TRUE(until([&] { return level_model(BOB) && level_model(hero_id); })) << peer->error();
    EXPECT_GE(joints(2056), 15);
    white_joints(world().effects);
    step(at(mouse));
    white_joints(world().effects);
    const auto up = picture("e2e_fight_level_up.png");
    ASSERT_TRUE(up) << up.error();
    const glm::vec3 bob = world().characters.at(BOB).walker.position + glm::vec3(0, 0, 100);
    EXPECT_GT(changed(*before, *up, screen_of(bob), 50), 200) << "the effects around Bob";
}

// The server's half of the harmony window: a harmony NPC beside the hero, and the window's
// opening as the answer to the talk, with nothing after it.
constexpr std::uint16_t HARMONY_NPC = 0x0505;
constexpr std::uint16_t HARMONY_KIND = 368;  // the first house

std::unique_ptr<play::Peer> serve_harmony(testkit::FakeServer& server) {
    auto opening = [](testkit::FakeConn& conn) -> std::expected<void, std::string> {
        if (auto in = enter_hero(conn); !in)
            return in;
        conn.send_c2(testkit::sight::list(
            0x13, {testkit::sight::monster(HARMONY_NPC, HARMONY_KIND, 131, 121)}));
        return {};
    };
    auto answer = [](const testkit::frame::Frame& f) -> std::vector<Send> {
        const Bytes& p = f.payload;
        if (f.kind == FrameKind::C3 && p.size() >= 4 && p[1] == 0x30)
            return {{FrameKind::C3, {0x00, 0x30, 0x11, 60, 40, 3, 4, 5, 6}}};
        return {};
    };
    return std::make_unique<play::Peer>(server, opening, answer);
}

TEST_F(PlayTest, TheHarmonyWindowStaysOpenOnceTheServerOpensIt) {
    const LogOnFailure log;
    peer = serve_harmony(server);
    enter_world();
    ASSERT_TRUE(until([&] {
        const auto s = snapshot();
        return s && s->monsters().size() == 1 && world().hero && hero_stands_on(130, 120);
    })) << peer->error();

    // The talk the pointer hands on for a harmony NPC (its models are not in the sample world,
    // so it cannot be clicked here).
    game->session.open_harmony(HARMONY_NPC);
    ASSERT_TRUE(until([&] {
        return peer->seen(FrameKind::C3, {0x00, 0x30, 0x05, 0x05});
    })) << peer->error();
    namespace iface = ui::interface;
    ASSERT_TRUE(until([&] { return world().interface.npc_is(iface::NpcKind::Harmony); }, 100))
        << peer->error();
    const auto* h = world().interface.npc<iface::harmony::Harmony>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->house, 0);
    EXPECT_EQ(h->normal_rate, 60);
    EXPECT_EQ(h->excellent_rate, 40);

    // With nothing else arriving, the window stays open and the server hears no closing.
    for (int i = 0; i < 120; ++i) {
        step(at(mouse));
        ASSERT_TRUE(world().interface.npc_is(iface::NpcKind::Harmony)) << "closed after " << i;
    }
    EXPECT_FALSE(peer->seen(FrameKind::C1, {0x87}));
    EXPECT_FALSE(peer->seen(FrameKind::C3, {0x00, 0x87}));
    const auto open = picture("e2e_play_harmony.png");
    ASSERT_TRUE(open) << open.error();
    // The window's dark page stands between the view and the bag, where the ground was.
    EXPECT_LT(mean_brightness(*open, 300, 350, 440, 425), 60.0);
}

// The server's half of the event ticket: the hero enters with the ticket of the riven crag
// (item (13, 29) at level 3) in the bag's first cell; the server answers the question for the
// run's time (open, 7 places left) and refuses the entry as not open yet.
constexpr std::uint8_t TICKET_SLOT = 12, TICKET_LEVEL = 3;
constexpr std::uint8_t REFUSED_NOT_OPEN = 2;

std::unique_ptr<play::Peer> serve_ticket(testkit::FakeServer& server) {
    auto opening = [](testkit::FakeConn& conn) {
        return enter_hero(conn,
                          {0x00, 0xF3, 0x10, 1, TICKET_SLOT, 29,
                           static_cast<std::uint8_t>(TICKET_LEVEL << 3), 1, 0, 0, 13 << 4, 0});
    };
    auto answer = [](const testkit::frame::Frame& f) -> std::vector<Send> {
        const Bytes& p = f.payload;
        if (f.kind != FrameKind::C1 || p.size() < 2)
            return {};
        if (p[0] == 0x91 && p[1] == 0x04)
            return {{FrameKind::C1, {0x91, 0x04, 0x00, 0x07, 0x00}}};
        if (p[0] == 0xAF && p[1] == 0x01)
            return {{FrameKind::C1, {0xAF, 0x01, REFUSED_NOT_OPEN}}};
        return {};
    };
    return std::make_unique<play::Peer>(server, opening, answer);
}

// Wherever the hero stands, the ticket asks the server for the run's time; the entry box shows
// the answer's lines, its OK sends the entry with the ticket's slot, and the server's refusal
// shows in the notice box.
TEST_F(PlayTest, TheEventTicketAsksTheServerAndItsAnswerJudgesTheEntry) {
    const LogOnFailure log;
    peer = serve_ticket(server);
    enter_world();
    ASSERT_TRUE(until([&] {
        const auto s = snapshot();
        return s && s->inventory().get(TICKET_SLOT) && world().hero && hero_stands_on(130, 120);
    })) << peer->error();
    key(input::Key::letter('I'));
    ASSERT_TRUE(until([&] { return world().interface.windows.inventory != 0; }, 5));

    // A right click on the ticket in the bag's first cell asks for the time of its level.
    mouse = {475.0f, 210.0f};
    right_click();
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C1, {0x91, 0x04}); })) << peer->error();
    EXPECT_EQ(peer->find(FrameKind::C1, {0x91, 0x04}), (Bytes{0x91, 0x04, TICKET_LEVEL}));
    ASSERT_TRUE(until([&] { return world().interface.chaos_entry.has_value(); }, 100));
    namespace ce = ui::interface::chaos_entry;
    EXPECT_EQ(world().interface.chaos_entry->lines, ce::time_texts(0, 7, game->texts));
    EXPECT_EQ(world().interface.chaos_entry->slot, TICKET_SLOT);
    mouse = {20.0f, 20.0f};
    const auto box = picture("e2e_play_ticket_entry.png");
    ASSERT_TRUE(box) << box.error();
    // The time lines in orange from y 115, centred on x 320.
    const auto orange = [](testkit::Rgba c) {
        return c[0] > 170 && c[1] > 90 && c[1] < 0.85 * c[0] && c[2] < 70;
    };
    EXPECT_GT(testkit::count_pixels(*box, 200, 440, 113, 129, orange), 30);
    EXPECT_GT(testkit::count_pixels(*box, 200, 440, 131, 147, orange), 30);

    // Its OK sends the entry with the ticket's level and slot; the refusal names the reason.
    mouse = {269.0f, 230.0f};
    click_front();
    ASSERT_TRUE(until([&] { return peer->seen(FrameKind::C1, {0xAF, 0x01}); })) << peer->error();
    EXPECT_EQ(peer->find(FrameKind::C1, {0xAF, 0x01}),
              (Bytes{0xAF, 0x01, TICKET_LEVEL, TICKET_SLOT}));
    ASSERT_TRUE(until(
        [&] { return std::holds_alternative<std::string>(world().interface.notice_box); }, 100))
        << peer->error();
    EXPECT_FALSE(world().interface.chaos_entry);
    // The refusals count from the server's code 1.
    const auto refused = ce::refusal_notice(REFUSED_NOT_OPEN - 1, game->texts);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<std::string>(world().interface.notice_box), *refused);
}

}  // namespace
