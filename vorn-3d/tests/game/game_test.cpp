// The game object's frame loop, windowless, against stand-in fronts: snapshots and events come
// from a scripted feed (or a real client for the login flow), lookups and capture are fakes.

#include "app/game.hpp"
#include "base/game_clock.hpp"
#include "effects/joint_tick.hpp"
#include "effects/leaves.hpp"
#include "items/time.hpp"
#include "model/draw.hpp"
#include "objects/hooks_common.hpp"

#include "config/settings.hpp"
#include "data/data.hpp"
#include "options/cli.hpp"
#include "tables/records.hpp"

#include <vorn_client/text/gbk.hpp>

#include <testkit/audio.hpp>
#include <testkit/eventually.hpp>
#include <testkit/fake_server.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <set>

namespace {

using namespace vorn_3d;
using namespace vorn_3d::app;
namespace lib = vorn_client::client;
using input::Input;
using input::Key;
using testkit::eventually;

// What the frame loop sees in place of a running client.
class Script : public session::Feed {
public:
    lib::Snapshot snapshot() override { return now; }
    std::vector<lib::Event> events() override { return std::exchange(queued, {}); }

    lib::Snapshot now = lib::Snapshot::empty(lib::ClientState::Connecting{});
    std::vector<lib::Event> queued;
};

lib::Snapshot choosing(std::vector<std::string> names) {
    std::vector<vorn_client::proto::msg::CharEntry> list;
    for (auto& n : names)
        list.push_back({std::move(n), 1, std::nullopt, 0, 0});
    return lib::Snapshot::empty(lib::ClientState::Choosing{std::move(list)});
}

lib::Snapshot in_world(std::uint8_t map, std::string name = "Hero") {
    auto s = lib::Snapshot::empty(lib::ClientState::InWorld{});
    lib::Me me;
    me.name = std::move(name);
    me.pos = {map, 130, 45};
    me.skills = {0x11, 0x12};
    s.me = me;
    return s;
}

lib::Snapshot stopped(std::optional<lib::end::EndReason> reason = std::nullopt) {
    return lib::Snapshot::empty(lib::ClientState::Stopped{std::move(reason)});
}

// Lookups whose answers the test sends.
struct FakeLookups {
    std::optional<server_ip::Sender<std::optional<std::string>>> lookup, refetch;
    std::optional<server_ip::Sender<std::expected<std::string, pserver::QueryError>>> query;
    std::vector<std::string> uuids;
    std::vector<std::string> queried;
    int refetches = 0;

    Lookups make() {
        Lookups l;
        l.lookup = [this] {
            auto [tx, rx] = server_ip::channel<std::optional<std::string>>();
            lookup.emplace(std::move(tx));
            return std::move(rx);
        };
        l.refetch = [this] {
            ++refetches;
            auto [tx, rx] = server_ip::channel<std::optional<std::string>>();
            refetch.emplace(std::move(tx));
            return std::move(rx);
        };
        l.refetch_private = [this](std::string) { return l_refetch(); };
        l.query = [this](std::string uuid) {
            queried.push_back(uuid);
            auto [tx, rx] = server_ip::channel<std::expected<std::string, pserver::QueryError>>();
            query.emplace(std::move(tx));
            return std::move(rx);
        };
        l.uuids = [this] { return uuids; };
        return l;
    }
    server_ip::Receiver<std::optional<std::string>> l_refetch() {
        ++refetches;
        auto [tx, rx] = server_ip::channel<std::optional<std::string>>();
        refetch.emplace(std::move(tx));
        return std::move(rx);
    }
};

// What the fake capture was asked and how it answers; the test owns it, so it outlives the game.
struct Counts {
    bool start_fails = false;
    bool grab_fails = false;
    bool encoder_done = false;
    bool saves = true;
    bool shot_saves = true;
    int grabbed = 0, stopped = 0, reported = 0, shots = 0;
    std::vector<fs::path> saved_shots;
};

// Capture that records and saves nothing but counts what it was asked.
struct FakeCapture : capture::Capture {
    explicit FakeCapture(Counts& c) : counts(c) {}
    struct Done : capture::Finishing {
        Done(Counts& c, fs::path p) : counts(c), file(std::move(p)) {}
        bool ended() const override { return counts.encoder_done; }
        bool report() override {
            ++counts.reported;
            return counts.saves;
        }
        const fs::path& path() const override { return file; }
        Counts& counts;
        fs::path file;
    };
    struct Rec : capture::Recorder {
        Rec(Counts& c, fs::path p) : counts(c), file(std::move(p)) {}
        std::expected<void, std::string> grab(gfx::Gfx&, const gfx::Frame&, std::uint32_t,
                                              std::uint32_t, float) override {
            ++counts.grabbed;
            if (counts.grab_fails)
                return std::unexpected(std::string("pipe closed"));
            return {};
        }
        std::unique_ptr<capture::Finishing> stop(float) override {
            ++counts.stopped;
            return std::make_unique<Done>(counts, file);
        }
        Counts& counts;
        fs::path file;
    };
    fs::path next_video(const fs::path& dir) override { return dir / "rec-1.mp4"; }
    std::expected<std::unique_ptr<capture::Recorder>, std::string> start(
        const fs::path& path, std::uint32_t, std::uint32_t, std::optional<sound::output::Capture>,
        float) override {
        if (counts.start_fails)
            return std::unexpected(std::string("no encoder"));
        return std::make_unique<Rec>(counts, path);
    }
    fs::path next_shot(const fs::path& dir) override {
        return dir / fmt::format("shot-{}.jpg", counts.shots++);
    }
    bool save_frame(gfx::Gfx&, const gfx::Frame&, const fs::path& path) override {
        counts.saved_shots.push_back(path.filename());
        return counts.shot_saves;
    }

    Counts& counts;
};

std::vector<std::string> texts_of(const std::vector<lib::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (const auto* n = std::get_if<lib::events::Notice>(&e))
            out.push_back(n->text);
    return out;
}

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        EXPECT_TRUE(testkit::write_sample_data(dir.path()));
        std::vector<std::string> t(472, "");
        t[459] = "截图 %s";
        t[461] = "服务器 %s 第%d区 %s";
        t[470] = "正在连接";
        t[471] = "请稍候";
        write_texts(std::move(t));
    }

    // Writes the data folder's text table, in GBK as the game keeps it.
    void write_texts(std::vector<std::string> t) {
        for (auto& text : t) {
            auto bytes = vorn_client::text::gbk::encode(text).value();
            text.assign(bytes.begin(), bytes.end());
        }
        std::vector<std::string_view> views(t.begin(), t.end());
        fs::create_directories(dir / "Local");
        std::ofstream(dir / "Local" / "Text.bmd", std::ios::binary) << [&] {
            auto bytes = testkit::text_file(views, data::default_table_key());
            return std::string(bytes.begin(), bytes.end());
        }();
    }

    // `windowed`: option changes are saved where `deps.settings_places` says.
    std::unique_ptr<Game> make(run_options::RunOptions o = {}, Deps deps = {},
                               bool windowed = false) {
        o.windowed = windowed;
        auto data = data::DataDir::open(dir.path());
        EXPECT_TRUE(data) << data.error();
        auto ctx = gfx::headless_ctx(*data);
        EXPECT_TRUE(ctx) << ctx.error();
        deps.lookups = lookups.make();
        deps.capture = std::make_unique<FakeCapture>(counts);
        if (!deps.kept)
            deps.kept = kept::Kept::in_memory();
        auto g = std::make_unique<Game>(std::move(*ctx), std::move(o), std::move(deps));
        return g;
    }

    void step(Game& g, float ms = 16.0f) {
        frame = gfx::Frame{};
        frame.base = {800.0f, 600.0f};
        frame.size = {800, 600};
        g.frame(input, frame, ms);
        input.end_frame();
    }

    // A press at a point of the 640 × 480 layout of the 800 × 600 test frame.
    void press_layout(float x, float y) {
        input.mouse = {x * 800.0f / 640.0f, y * 600.0f / 480.0f};
        input.left_pressed = true;
    }
    void press_row(int row) { press_layout(250.0f, 131.0f + 30.0f * static_cast<float>(row)); }
    // Fills the boxes and presses Enter in the next frame, after dismissing a notice shown.
    void enter_login(Game& g, std::string account, std::string password) {
        auto* ui = g.login_ui();
        ASSERT_TRUE(ui);
        if (ui->status && ui->status->kind == ui::login_win::LoginStatus::Kind::Notice) {
            input.keys = {input::Key::named(input::Key::Kind::Enter)};
            step(g);
            EXPECT_FALSE(ui->status);
        }
        ui->set_account(std::move(account), std::move(password));
        input.keys = {input::Key::named(input::Key::Kind::Enter)};
    }

    // A game that offers the server list, with one private server "u1".
    std::unique_ptr<Game> listing_servers() {
        run_options::RunOptions o;
        o.choose_server = true;
        o.server = "127.0.0.1:9";
        lookups.uuids = {"u1"};
        return make(o);
    }

    std::shared_ptr<Script> script(Game& g) {
        auto s = std::make_shared<Script>();
        g.session.feed(s);
        return s;
    }

    testkit::LogCapture log{"info"};
    testkit::TempDir dir;
    FakeLookups lookups;
    Counts counts;
    Input input;
    gfx::Frame frame;
};

TEST_F(GameTest, TicksOf40MsFromACappedAccumulator) {
    auto g = make();
    auto* login = std::get_if<front::Login>(&g->front);
    ASSERT_TRUE(login);
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < 3; ++i) {
        step(*g, 16.0f);
        seen.push_back(login->scene->ticks);
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 0, 1}));
    EXPECT_FLOAT_EQ(g->tick_accumulator, 8.0f);

    auto fresh = make();
    auto* f = std::get_if<front::Login>(&fresh->front);
    step(*fresh, 1000.0f);
    EXPECT_EQ(f->scene->ticks, 12u);
    EXPECT_FLOAT_EQ(fresh->tick_accumulator, 20.0f);
    EXPECT_FLOAT_EQ(fresh->clock, 1000.0f);

    // A time that is not a number counts as 500 for the ticks and leaves the clock alone; a
    // negative one only lowers the accumulator.
    step(*fresh, std::nanf(""));
    EXPECT_EQ(f->scene->ticks, 25u);  // 20 + 500
    EXPECT_FLOAT_EQ(fresh->clock, 1000.0f);
    step(*fresh, -30.0f);
    EXPECT_EQ(f->scene->ticks, 25u);
    EXPECT_FLOAT_EQ(fresh->clock, 970.0f);
    step(*fresh, std::numeric_limits<float>::infinity());
    EXPECT_EQ(f->scene->ticks, 36u);
    EXPECT_FLOAT_EQ(fresh->clock, 970.0f);
}

// The clock keeps every frame's step after 200 hours of play, where single precision would
// have stopped it (a 16.7 ms step is a quarter of its resolution there), and hands the world
// scene the same clock.
TEST_F(GameTest, TheClockKeepsEachStepAfter200Hours) {
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    auto g = make(o);
    ASSERT_TRUE(g->world());
    const double start = 200.0 * 3'600'000.0;
    g->clock = start;
    double last = start;
    for (int i = 1; i <= 60; ++i) {
        step(*g, 16.7f);
        EXPECT_NEAR(g->clock - last, 16.7, 1e-6) << "frame " << i;
        last = g->clock;
        EXPECT_EQ(g->world()->frame_clock, g->clock);
    }
    EXPECT_NEAR(g->clock - start, 60 * 16.7, 1e-4);
    // The rules that keep single-precision times of their own see the clock move on by as much,
    // to their precision there (64 ms).
    EXPECT_NEAR(static_cast<double>(game_clock::narrow(g->clock)) -
                    static_cast<double>(game_clock::narrow(start)),
                60 * 16.7, 64.0);
}

// The sum of the colour channels over a rectangle of the 640 × 480 layout of the test frame.
double ink(const testkit::Picture& p, float x0, float y0, float x1, float y1) {
    double sum = 0.0;
    const auto px = [&](float v, float full, std::uint32_t size) {
        return std::min(static_cast<std::uint32_t>(v * static_cast<float>(size) / full), size);
    };
    for (std::uint32_t y = px(y0, 480.0f, p.height); y < px(y1, 480.0f, p.height); ++y)
        for (std::uint32_t x = px(x0, 640.0f, p.width); x < px(x1, 640.0f, p.width); ++x) {
            const auto c = p.at(x, y);
            sum += c[0] + c[1] + c[2];
        }
    return sum;
}

// The world's repeating rules, each against its value at the exact clock, frame by frame 200 and
// 700 hours into play (single precision steps 64 and 256 ms there): every one moves each frame
// and stays within a step of its exact value. `period`: the value's own cycle (0 for none), a
// value just across it is as near as one just before.
TEST_F(GameTest, TheWorldsRulesKeepEveryFrameAfterDaysOfPlay) {
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    auto g = make(o);
    ASSERT_TRUE(g->world());
    using Time = game_clock::Time;
    const auto whole = [](double ms) { return std::floor(ms); };
    const struct Rule {
        const char* what;
        std::function<double(Time)> rule;
        std::function<double(double)> exact;
        double period, within;
        bool moves;
    } rules[] = {
        {"sheen wave", [](Time t) { return model::ChromeTime::at(t).wave; },
         [&](double ms) { return std::fmod(whole(ms), 10000.0) * 0.0001; }, 1.0, 2e-4, true},
        {"second sheen wave", [](Time t) { return model::ChromeTime::at(t).wave2; },
         [&](double ms) { return std::fmod(whole(ms), 5000.0) * 0.00024 - 0.4; }, 1.2, 5e-4, true},
        {"sheen light", [](Time t) { return model::ChromeTime::at(t).light.y; },
         [](double ms) { return std::sin(ms * 0.002); }, 0.0, 1e-3, true},
        {"rain wind", [](Time t) { return effects::leaves::wind_at(t).a; },
         [](double ms) { return std::trunc(std::sin(ms * 0.001) * 10.0) + 30.0; }, 0.0, 1.0, false},
        {"ribbon scroll", [](Time t) { return effects::joints::tick::clock_phase(t); },
         [&](double ms) { return std::fmod(whole(ms), 1000.0); }, 1000.0, 1.0, true},
        {"object turn", [](Time t) { return objects::hooks::spin(t); },
         [&](double ms) { return std::fmod(whole(ms) * 0.1, 360.0); }, 360.0, 0.2, true},
        {"object scroll", [](Time t) { return objects::hooks::scroll(t, 1000, 0.001f); },
         [&](double ms) { return -std::fmod(whole(ms), 1000.0) * 0.001; }, 1.0, 2e-3, true},
        {"item glow", [](Time t) { return items::wave(t, 0.001); },
         [](double ms) { return std::sin(ms * 0.001); }, 0.0, 1e-3, true},
        {"fast item glow", [](Time t) { return items::wave(t, 0.01); },
         [](double ms) { return std::sin(ms * 0.01); }, 0.0, 2e-3, true},
        {"item cycle", [](Time t) { return items::whole_ms(t) % 2000; },
         [&](double ms) { return std::fmod(whole(ms), 2000.0); }, 2000.0, 1.0, true},
    };
    for (const double hours : {200.0, 700.0}) {
        SCOPED_TRACE(testing::Message() << hours << " hours");
        g->clock = hours * 3'600'000.0;
        std::vector<double> last(std::size(rules), std::nan(""));
        for (int i = 0; i < 40; ++i) {
            step(*g, 16.7f);
            const Time t = g->world()->world_clock(g->clock);
            for (std::size_t k = 0; k < std::size(rules); ++k) {
                const Rule& r = rules[k];
                const double v = r.rule(t), e = r.exact(g->clock);
                double off = v - e;
                if (r.period > 0.0)
                    off = std::remainder(off, r.period);
                EXPECT_LE(std::abs(off), r.within) << r.what << " in frame " << i;
                if (r.moves && i > 0) {
                    EXPECT_NE(v, last[k]) << r.what << " stood still in frame " << i;
                }
                last[k] = v;
            }
        }
    }
}

// The world counts its clock from a whole period of its rules: passing one, the times the
// scene keeps (stamps, the offline happenings to come) move with the origin, each as far from
// the world clock as it was.
TEST_F(GameTest, TheWorldsOriginMovesOnWithTheTimesItKeeps) {
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    auto g = make(o);
    auto* w = g->world();
    ASSERT_TRUE(w);
    const double period = game_clock::WORLD_PERIOD_MS;
    const double start = 87.0 * period - 100.0;  // 696 hours, a tenth of a second before
    g->clock = start;
    step(*g, 0.0f);
    EXPECT_EQ(w->clock_origin, 86.0 * period);
    const float now = w->world_clock(g->clock).ms;
    w->music_mark = now - 500.0f;
    w->vis.command_sent_at = now - 200.0f;
    w->recent_drops[7] = now - 300.0f;
    w->objects.ambient_time = now - 400.0f;
    w->model_effects.slots[0].stamp = now - 600.0f;
    w->event_state.countdown.start = now - 700.0f;
    w->scenario.kill_at = now + 5000.0f;
    w->scenario.stroll = {{1, 0, now + 6000.0f}};
    for (int i = 0; i < 20; ++i)
        step(*g, 16.7f);
    EXPECT_EQ(w->clock_origin, 87.0 * period);
    const double passed = g->clock - start;
    const float later = w->world_clock(g->clock).ms;
    EXPECT_NEAR(later, passed - 100.0, 1e-3);
    const struct {
        const char* what;
        float at, ago;
    } kept[] = {
        {"music mark", w->music_mark.value_or(NAN), 500.0f},
        {"command", w->vis.command_sent_at.value_or(NAN), 200.0f},
        {"recent drop", w->recent_drops.contains(7) ? w->recent_drops[7] : NAN, 300.0f},
        {"ambient clip", w->objects.ambient_time, 400.0f},
        {"model effect", w->model_effects.slots[0].stamp, 600.0f},
        {"event countdown", w->event_state.countdown.start, 700.0f},
        {"kill", w->scenario.kill_at.value_or(NAN), -5000.0f},
        {"stroll", w->scenario.stroll.empty() ? NAN : w->scenario.stroll[0].seconds, -6000.0f},
    };
    for (const auto& k : kept)
        EXPECT_NEAR(later - k.at, passed + k.ago, 2.0) << k.what;
}

// The sample world 700 hours into play, where the offline start looks: drawn as it is after a
// minute.
TEST_F(GameTest, TheWorldDrawsAfter700Hours) {
    auto written = testkit::write_sample_world(dir.path());
    ASSERT_TRUE(written) << written.error();
    const auto args = testkit::sample_offline_args();
    unsigned map = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(args.at(1).c_str(), "%u,%u,%u", &map, &x, &y), 3);
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{static_cast<std::uint8_t>(map), static_cast<float>(x),
                                   static_cast<float>(y)};
    auto g = make(o);
    ASSERT_TRUE(g->world());
    const auto picture_at = [&](double ms, const char* name) {
        g->clock = ms;
        for (int i = 0; i < 30; ++i)
            step(*g, 16.7f);
        auto pic = testkit::render_png(g->ctx.gfx, frame, testkit::pictures_dir() / name);
        EXPECT_TRUE(pic) << pic.error();
        return pic ? ink(*pic, 0.0f, 0.0f, 640.0f, 400.0f) : 0.0;
    };
    const double early = picture_at(60'000.0, "world_1_minute.png");
    const double late = picture_at(700.0 * 3'600'000.0, "world_700_hours.png");
    EXPECT_GT(early, 1e6);
    EXPECT_NEAR(late, early, 0.05 * early);
}

// The blinking and fading texts of the interface run on the interface clock in milliseconds:
// the chat caret shows for 500 ms of every second, text 370 of the trade window swings between
// full and 75/255 in 1.26 s, the character window's class line fades out and back in 6.28 s.
// After 200 hours of play each shows what it shows in the first minute, phase for phase.
TEST_F(GameTest, BlinkingTextsKeepTheirMillisecondPeriodsAfterDaysOfPlay) {
    {
        // The class name of a first-tier knight and text 370, wide enough to measure.
        std::vector<std::string> t(472, "");
        t[20] = "骑士骑士骑士骑士";
        t[370] = "当心当心当心当心";
        write_texts(std::move(t));
    }
    auto g = make();
    auto s = script(*g);
    auto snap = in_world(0);
    snap.trade = vorn_client::trade::Trade{};
    snap.trade->partner = "Bob";
    s->now = snap;
    step(*g);
    auto* w = g->world();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->interface.npc<ui::interface::trade::TradeBox>());
    w->interface.windows.character = true;
    w->interface.chat_line.open = true;
    // The picture of the frame whose clock is `ms`.
    const auto at = [&](double ms) {
        g->clock = ms - 16.0;
        step(*g, 16.0f);
        EXPECT_NEAR(w->frame_clock, ms, 1e-6);
        return testkit::render(g->ctx.gfx, frame);
    };
    struct Case {
        const char* what;
        float x0, y0, x1, y1;      // where it shows, in the layout
        double period;             // milliseconds
        double lit, dark;          // a time it shows and one it is dark or dim
        std::vector<double> more;  // further times to compare after 200 hours
    };
    const std::vector<Case> cases{
        {"chat caret", 188.0f, 420.0f, 196.0f, 434.0f, 1000.0, 490.0, 510.0, {250.0, 990.0}},
        {"text 370",
         279.0f,
         183.0f,
         304.0f,
         198.0f,
         400.0 * std::numbers::pi,
         100.0 * std::numbers::pi,
         300.0 * std::numbers::pi,
         {200.0 * std::numbers::pi}},
        {"class line",
         470.0f,
         20.0f,
         624.0f,
         36.0f,
         2000.0 * std::numbers::pi,
         1500.0 * std::numbers::pi,
         500.0 * std::numbers::pi,
         {1000.0 * std::numbers::pi / 6.0}},
    };
    const double days = 200.0 * 3'600'000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto measure = [&](double ms) { return ink(at(ms), c.x0, c.y0, c.x1, c.y1); };
        const double lit = measure(c.lit), dark = measure(c.dark);
        EXPECT_GT(lit - dark, 2000.0) << lit << " against " << dark;
        // A whole number of periods later, about 200 hours into play.
        const double later = std::round(days / c.period) * c.period;
        std::vector<double> times{c.lit, c.dark};
        times.insert(times.end(), c.more.begin(), c.more.end());
        for (const double t : times) {
            const double early = measure(t), late = measure(later + t);
            EXPECT_NEAR(late, early, 0.002 * early + 30.0) << "at " << t << " ms";
        }
    }
    const auto pic =
        testkit::render_png(g->ctx.gfx, frame, testkit::pictures_dir() / "game_blinks.png");
    ASSERT_TRUE(pic) << pic.error();
}

TEST_F(GameTest, FrontsFollowTheSessionState) {
    auto g = make();
    auto s = script(*g);
    step(*g);
    EXPECT_TRUE(g->login_ui());  // connecting: nothing changes

    s->now = choosing({"Ann"});
    step(*g);
    ASSERT_TRUE(g->character());
    EXPECT_TRUE(log.contains("at the character list"));

    s->now = in_world(3);
    step(*g);
    auto* first = g->world();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->map, 3);
    EXPECT_TRUE(log.contains("in the world, map 3"));
    EXPECT_FALSE(first->interface.refind);  // nothing remembered: nothing to restore
    step(*g);
    EXPECT_EQ(g->world(), first);  // the same map builds the scene once
    EXPECT_EQ(first->frames, 2u);

    // A map change builds a new scene that keeps the chat lines.
    first->interface.chat_log.push("", "hello", 1);
    s->now = in_world(4);
    step(*g);
    ASSERT_TRUE(g->world());
    EXPECT_EQ(g->world()->map, 4);
    ASSERT_EQ(g->world()->interface.chat_log.lines.size(), 1u);
    EXPECT_EQ(g->world()->interface.chat_log.lines[0].text, "hello");

    s->now = choosing({"Ann"});
    step(*g);
    EXPECT_TRUE(g->character());

    // A stop without a reason or a menu action goes back to the login screen.
    s->now = stopped();
    step(*g);
    ASSERT_TRUE(g->login_ui());
    EXPECT_EQ(g->login_ui()->status,
              ui::login_win::LoginStatus::notice({"和服务器的连接中断了"}));
    EXPECT_EQ(g->login_ui()->caption, "服务器 凯尔沃 第1区 %s");
    EXPECT_FALSE(g->session.running());

    // A stop with a reason shows the reason's message.
    s = script(*g);
    s->now = stopped(lib::end::EndReason::wrong_password());
    step(*g);
    EXPECT_EQ(g->login_ui()->status, ui::login_win::LoginStatus::notice({"密码错误"}));
    EXPECT_TRUE(log.contains("client stopped: "));
}

TEST_F(GameTest, BacklogKeepsTheNewest50TextsForTheNextWorld) {
    auto g = make();
    auto s = script(*g);
    s->now = choosing({"Ann"});
    step(*g);
    for (int i = 0; i < 60; ++i)
        s->queued.push_back(lib::events::Notice{fmt::format("n{}", i)});
    s->queued.push_back(lib::events::Died{});
    s->queued.push_back(lib::events::Chat{"Bob", "hi"});
    step(*g);
    EXPECT_EQ(g->event_backlog.size(), 50u);

    s->now = in_world(0);
    s->queued.push_back(lib::events::Notice{"now"});
    step(*g);
    const auto& got = g->world()->last_events;
    ASSERT_EQ(got.size(), 51u);
    EXPECT_EQ(std::get<lib::events::Notice>(got[0]).text, "n11");
    EXPECT_TRUE(std::holds_alternative<lib::events::Chat>(got[49]));
    EXPECT_EQ(std::get<lib::events::Notice>(got[50]).text, "now");
    EXPECT_TRUE(g->event_backlog.empty());
}

TEST_F(GameTest, MenuActions) {
    // Without a session, exit ends at once and the others do nothing.
    auto idle = make();
    idle->menu_action(1);
    EXPECT_FALSE(idle->quit);
    idle->menu_action(0);
    EXPECT_TRUE(idle->quit);

    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    g->world()->menu_action = 2;
    step(*g);
    EXPECT_TRUE(log.contains("menu: back to the character list"));
    EXPECT_EQ(g->menu_choice, 2);
    ASSERT_TRUE(g->leaving_snapshot);
    // While logging in again the world shows the leaving snapshot.
    s->now = lib::Snapshot::empty(lib::ClientState::Connected{});
    step(*g);
    ASSERT_TRUE(g->world()->last_snapshot);
    EXPECT_TRUE(g->world()->last_snapshot->state.is<lib::ClientState::InWorld>());
    // Exit still turns the return into the end of the game.
    g->menu_action(0);
    EXPECT_EQ(g->menu_choice, 0);
    EXPECT_TRUE(log.contains("menu: exit game"));
    g->menu_action(2);
    EXPECT_EQ(g->menu_choice, 0);
    EXPECT_FALSE(g->quit);
    s->now = stopped();
    step(*g);
    EXPECT_TRUE(log.contains("the game ends"));
    EXPECT_TRUE(g->quit);
    EXPECT_EQ(g->menu_choice, 255);
}

TEST_F(GameTest, WorldRequestsApplyOptions) {
    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    auto* w = g->world();
    w->video_options = scenes::world::VideoOptions{1024, 768, false, true, 1200.0f, 3.0f};
    w->sound_options = scenes::world::SoundOptions{true, false, true, 12};
    w->auto_attack_request = false;
    step(*g);
    EXPECT_TRUE(log.contains(
        "options: camera distance 1200, window 1024x768, camera drag on, view range 3"));
    EXPECT_EQ(g->window_request, (Game::WindowRequest{1024, 768, false}));
    EXPECT_EQ(g->options.width, 1024u);
    EXPECT_TRUE(log.contains("options: music off, sound on, volume 120%, whisper sound on"));
    EXPECT_FLOAT_EQ(g->ctx.sound.volume, 1.0f);
    EXPECT_FALSE(g->ctx.sound.music_on);
    EXPECT_TRUE(log.contains("options: auto attack off"));
    EXPECT_FALSE(g->options.auto_attack);
    EXPECT_FALSE(log.contains("settings written"));  // the windowless run saves nothing
    EXPECT_FALSE(w->video_options);
}

// The options window's switches stop only their own sounds: music off leaves a looped clip
// playing, effects off stops it, and effects on again starts it again (it was asked for once).
TEST_F(GameTest, SoundSwitchesStopTheirOwnSoundsAndLoopsComeBack) {
    fs::create_directories(dir / "Sound");
    {
        const auto wav = testkit::tone_wav(150);
        std::ofstream(dir / "Sound" / "iItem030.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    auto* w = g->world();
    ASSERT_TRUE(w);
    auto& sound = g->ctx.sound;
    sound.play(30, true);
    sound.play_music("data\\music\\theme.mp3");
    ASSERT_TRUE(sound.voice(30));
    w->sound_options = scenes::world::SoundOptions{true, false, false, 5};
    step(*g);
    EXPECT_FALSE(sound.music_path());
    EXPECT_TRUE(sound.voice(30)) << "music off stopped an effect";
    w->sound_options = scenes::world::SoundOptions{false, false, false, 5};
    step(*g);
    EXPECT_FALSE(sound.voice(30)) << "a looped clip played on with effects off";
    EXPECT_FALSE(sound.effects_on);
    w->sound_options = scenes::world::SoundOptions{true, false, false, 5};
    step(*g);
    EXPECT_TRUE(sound.voice(30)) << "the loop did not come back";
    EXPECT_FALSE(sound.voice(30)->until);
}

TEST_F(GameTest, CharacterListRequests) {
    auto g = make();
    auto s = script(*g);
    s->now = choosing({"Ann"});
    step(*g);
    namespace choice = scenes::character::choice;
    g->character_choice(choice::Enter{"Ann"});
    step(*g);
    EXPECT_TRUE(g->character()->entering);
    g->character_choice(choice::OtherServer{});
    step(*g);
    EXPECT_TRUE(log.contains("menu: back to the server list"));
    EXPECT_EQ(g->menu_choice, 1);
    g->character_choice(choice::ExitGame{});
    step(*g);
    EXPECT_TRUE(g->quit);
    EXPECT_TRUE(log.contains("the game ends"));
}

TEST_F(GameTest, TheListTakesInputAgainWhenItComesBackAfterAnEnter) {
    auto g = make();
    auto s = script(*g);
    s->now = choosing({"Ann"});
    step(*g);
    g->character_choice(scenes::character::choice::Enter{"Ann"});
    step(*g);
    EXPECT_TRUE(g->character()->entering);
    s->now = lib::Snapshot::empty(lib::ClientState::Connecting{});
    step(*g);
    ASSERT_TRUE(g->character());
    EXPECT_TRUE(g->character()->entering);
    s->now = choosing({"Ann"});
    step(*g);
    EXPECT_FALSE(g->character()->entering);
}

TEST_F(GameTest, VideoAndScreenshotNotices) {
    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    // F3 without Shift does nothing.
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    EXPECT_FALSE(g->recorder);

    input.shift = true;
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    ASSERT_TRUE(g->recorder);
    EXPECT_EQ(texts_of(g->world()->last_events), std::vector<std::string>{"开始录像"});
    g->capture(frame);
    EXPECT_EQ(counts.grabbed, 1);
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    EXPECT_FALSE(g->recorder);
    EXPECT_EQ(g->finishing.size(), 1u);
    step(*g);
    EXPECT_TRUE(texts_of(g->world()->last_events).empty());  // still encoding
    counts.encoder_done = true;
    step(*g);
    EXPECT_EQ(texts_of(g->world()->last_events), std::vector<std::string>{"rec-1.mp4:录像已储存"});
    EXPECT_TRUE(g->finishing.empty());

    // A grab failure stops the recording.
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    counts.grab_fails = true;
    g->capture(frame);
    EXPECT_TRUE(log.contains("video stopped: pipe closed"));
    EXPECT_FALSE(g->recorder);
    counts.saves = false;
    step(*g);
    EXPECT_EQ(texts_of(g->world()->last_events), std::vector<std::string>{"无法录像"});
    counts.start_fails = true;
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    EXPECT_TRUE(log.contains("video not started: no encoder"));
    EXPECT_EQ(texts_of(g->world()->last_events), std::vector<std::string>{"无法录像"});

    // F2 and Print Screen in one frame take one screenshot. The player hears of it only once
    // the drawn frame has been saved, in the next frame: saved, or not (with or without Shift).
    struct Shot {
        bool shift;
        bool saves;
        const char* told;
    } shots[] = {
        {false, true, "截图 shot-0.jpg [Hero]"},
        {true, true, "截图 shot-1.jpg [Hero]"},
        {false, false, "无法储存截图"},
    };
    for (const Shot& shot : shots) {
        const int before = counts.shots;
        input.shift = shot.shift;
        input.keys = {Key::named(Key::Kind::F2), Key::named(Key::Kind::PrintScreen)};
        step(*g);
        EXPECT_EQ(counts.shots, before + 1) << shot.told;
        EXPECT_TRUE(texts_of(g->world()->last_events).empty()) << shot.told;
        counts.shot_saves = shot.saves;
        g->save_screenshot(frame);
        EXPECT_EQ(counts.saved_shots.back().string(), fmt::format("shot-{}.jpg", before));
        step(*g);
        EXPECT_EQ(texts_of(g->world()->last_events), std::vector<std::string>{shot.told});
    }
    // Saving takes the request: a frame with no screenshot key saves nothing.
    g->save_screenshot(frame);
    step(*g);
    EXPECT_EQ(counts.saved_shots.size(), 3u);
    EXPECT_TRUE(texts_of(g->world()->last_events).empty());
}

TEST_F(GameTest, DroppingTheGameFinishesItsRecordings) {
    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    input.shift = true;
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);  // one stopped, still encoding
    input.keys = {Key::named(Key::Kind::F3)};
    step(*g);  // and one running
    ASSERT_TRUE(g->recorder);
    EXPECT_EQ(counts.stopped, 1);
    g.reset();
    EXPECT_EQ(counts.stopped, 2);
    EXPECT_EQ(counts.reported, 2);
}

TEST_F(GameTest, OfflineWorldAtOnce) {
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    o.spawn = {{7, 121, 131}};
    o.dress = {app::Dressed{}, app::Dressed{}};
    o.kill_at = 2.5f;
    o.stroll = {{1, 0, 1.5f}};
    auto g = make(o);
    auto* w = g->world();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->map, 0);
    EXPECT_EQ(w->view_cell, (std::optional<std::pair<float, float>>{{120.0f, 130.0f}}));
    ASSERT_EQ(w->monsters.size(), 1u);
    const auto& spawned = w->monsters.at(0);
    EXPECT_EQ(spawned.row().number, 7);
    EXPECT_EQ(spawned.walker.position.x, 12150.0f);
    EXPECT_EQ(spawned.walker.position.y, 13150.0f);
    EXPECT_EQ(spawned.name, "");
    ASSERT_EQ(w->characters.size(), 2u);
    EXPECT_TRUE(w->characters.contains(0x4000));
    EXPECT_TRUE(w->characters.contains(0x4001));
    EXPECT_EQ(w->scenario.kill_at, 2500.0f);
    EXPECT_EQ(w->scenario.stroll.at(0).seconds, 1500.0f);
    EXPECT_FALSE(g->address_lookup);
}

TEST_F(GameTest, DemoSwitchesFillTheOfflineWorld) {
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    o.dress = {app::Dressed{}, app::Dressed{}};
    auto plain = make(o);
    ASSERT_TRUE(plain->world());
    EXPECT_FALSE(plain->world()->demo_status);
    EXPECT_TRUE(plain->world()->interface.chat_log.lines.empty());
    EXPECT_FALSE(plain->world()->offline_trade);
    EXPECT_TRUE(plain->world()->offline_party.empty());
    EXPECT_FALSE(plain->world()->offline_guild);

    o.demo_interface = o.demo_trade = o.demo_party = o.demo_guild = true;
    auto g = make(o);
    auto* w = g->world();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->demo_status);
    EXPECT_EQ(w->demo_status->life, 420);
    // The fixed status is what the interface reads each frame, with the figure's cell.
    step(*g);
    EXPECT_EQ(w->ui_status.level, w->demo_status->level);
    EXPECT_EQ(w->ui_status.max_life, 600);
    std::set<std::string> speakers;
    std::vector<std::string> said;
    for (const auto& line : w->interface.chat_log.lines) {
        speakers.insert(line.name);
        said.push_back(line.text);
    }
    EXPECT_EQ(speakers, (std::set<std::string>{"勇者", "红头发", "远方客"}));
    for (const char* text : {"欢迎来到灵域世界", "组队吗?~去雾松原", "这是一句很长的话, 长到要分成两行才能放下"})
        EXPECT_NE(std::find(said.begin(), said.end(), text), said.end()) << text;
    ASSERT_FALSE(w->interface.notices.lines.empty());
    EXPECT_EQ(w->interface.notices.lines.front().text, "服务器将于十分钟后维护");

    ASSERT_TRUE(w->offline_trade);
    EXPECT_EQ(w->offline_trade->partner, "红头发");
    EXPECT_EQ(w->offline_trade->our_money, 5'000u);
    EXPECT_EQ(w->offline_trade->their_money, 20'000'000u);
    EXPECT_FALSE(w->offline_trade->ours.empty());
    EXPECT_FALSE(w->offline_trade->theirs.empty());

    ASSERT_EQ(w->offline_party.size(), 3u);
    const std::pair<std::uint32_t, std::uint32_t> lives[] = {{300, 300}, {420, 600}, {90, 900}};
    const char* names[] = {"勇者", "红头发", "远方客"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->offline_party[i].name, names[i]);
        EXPECT_EQ(w->offline_party[i].life, lives[i].first);
        EXPECT_EQ(w->offline_party[i].max_life, lives[i].second);
    }

    ASSERT_TRUE(w->offline_guild);
    EXPECT_EQ(w->offline_guild->name, "勇者之心");
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(w->offline_guild->mark[i], (i + i / 8) % 2 == 0 ? 12 : 0) << i;
    EXPECT_EQ(w->guild_marks.at(0x4000), (vorn_client::guild::Membership{1, false}));
    EXPECT_EQ(w->guild_marks.at(0x4001), (vorn_client::guild::Membership{2, true}));
    EXPECT_EQ(w->characters.at(0x4000).name, "红头发");
    EXPECT_EQ(w->characters.at(0x4001).name, "远方客");
    // The interface follows the demo's trade, party and guild in the frame.
    EXPECT_TRUE(w->interface.npc_is(ui::interface::NpcKind::Trade));

    // The pictures of both worlds: the demo's windows and lines show where the plain world has
    // none.
    step(*g);
    const auto demo = testkit::render_png(g->ctx.gfx, frame, testkit::pictures_dir() / "game_demo.png");
    ASSERT_TRUE(demo) << demo.error();
    step(*plain);
    const auto bare =
        testkit::render_png(plain->ctx.gfx, frame, testkit::pictures_dir() / "game_demo_off.png");
    ASSERT_TRUE(bare) << bare.error();
    const auto lit = [](const testkit::Picture& p, std::uint32_t x0, std::uint32_t y0,
                        std::uint32_t x1, std::uint32_t y1) {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) {
                const auto c = p.at(x, y);
                n += c[0] + c[1] + c[2] > 150;
            }
        return n;
    };
    struct Area {
        const char* what;
        std::uint32_t x0, y0, x1, y1;
    };
    const Area areas[] = {{"party list", 256, 4, 324, 80},
                          {"trade partner", 345, 55, 430, 85},
                          {"trade amounts", 395, 200, 470, 218},
                          {"notice", 330, 372, 470, 390},
                          {"chat lines", 5, 378, 290, 478}};
    for (const Area& a : areas) {
        EXPECT_GT(lit(*demo, a.x0, a.y0, a.x1, a.y1), 20) << a.what;
        EXPECT_EQ(lit(*bare, a.x0, a.y0, a.x1, a.y1), 0) << a.what;
    }
}

// The demo's guild gives the first player, who is in it, the guild's mark over its head; the
// second player's guild is not known, so it shows none. The demo's party gives each member in
// sight a head bar.
TEST_F(GameTest, DemoGuildMarksAndPartyHeadBarsShow) {
    // The sample world's figures, whose skeletons carry the mark above their heads.
    const auto world = testkit::write_sample_world(dir.path());
    ASSERT_TRUE(world) << world.error();
    run_options::RunOptions o;
    o.offline = scenario::MapPoint{0, 120.0f, 130.0f};
    // Two figures in front of the camera, beside the cell it looks at.
    app::Dressed first, second;
    first.x = 119, first.y = 129;
    second.x = 121, second.y = 129;
    o.dress = {first, second};
    auto plain = make(o);
    o.demo_guild = true;
    auto guild = make(o);
    o.demo_guild = false;
    o.demo_party = true;
    auto party = make(o);
    for (int i = 0; i < 3; ++i) {
        step(*plain);
        step(*guild);
        step(*party);
    }

    auto* w = guild->world();
    ASSERT_TRUE(w);
    const auto mark = w->mark_textures.texture(1);
    ASSERT_TRUE(mark);
    EXPECT_EQ(w->characters.at(0x4000).head_mark, mark);
    EXPECT_FALSE(w->characters.at(0x4001).head_mark);
    EXPECT_FALSE(plain->world()->characters.at(0x4000).head_mark);
    EXPECT_FALSE(party->world()->characters.at(0x4000).head_mark);

    // The party list's members in sight: "红头发" (the first player) alone; the hero's own
    // name has no figure offline and "远方客" is no one in the scene.
    auto* p = party->world();
    ASSERT_EQ(p->interface.party_members.size(), 3u);
    ASSERT_EQ(p->interface.head_bars.size(), 1u);
    EXPECT_TRUE(plain->world()->interface.head_bars.empty());
    EXPECT_TRUE(w->interface.head_bars.empty());

    step(*plain);
    const auto bare =
        testkit::render_png(plain->ctx.gfx, frame, testkit::pictures_dir() / "game_demo_plain.png");
    ASSERT_TRUE(bare) << bare.error();
    step(*guild);
    const auto marked =
        testkit::render_png(guild->ctx.gfx, frame, testkit::pictures_dir() / "game_demo_guild.png");
    ASSERT_TRUE(marked) << marked.error();
    // The guild frame draws the mark on the first player's figure: one quad of its texture.
    // (What the texture holds is checked enlarged where the mark pass is tested.)
    const auto cmds = testkit::commands(frame);
    EXPECT_EQ(
        std::count_if(cmds.begin(), cmds.end(),
                      [&](const testkit::Command& c) { return c.tex == *mark && c.vertices == 6; }),
        1);
    step(*party);
    const auto bars =
        testkit::render_png(party->ctx.gfx, frame, testkit::pictures_dir() / "game_demo_party.png");
    ASSERT_TRUE(bars) << bars.error();

    // Each head bar: its red frame and segments at its point (the 640 x 480 layout scaled to
    // the 800 x 600 frame), where the plain world shows no red.
    const auto red = [](const testkit::Picture& pic, const ui::interface::HeadBar& b) {
        int n = 0;
        const float sx = 800.0f / 640.0f, sy = 600.0f / 480.0f;
        const auto x0 = static_cast<std::uint32_t>(std::max(0.0f, (b.x - 19.0f) * sx));
        const auto y0 = static_cast<std::uint32_t>(std::max(0.0f, b.y * sy));
        for (std::uint32_t y = y0; y < std::min(pic.height, y0 + 7); ++y)
            for (std::uint32_t x = x0; x < std::min(pic.width, x0 + 52); ++x) {
                const auto c = pic.at(x, y);
                n += c[0] > c[1] + 60 && c[0] > c[2] + 60;
            }
        return n;
    };
    for (const auto& b : p->interface.head_bars) {
        EXPECT_GT(red(*bars, b), 20) << b.x << ", " << b.y;
        EXPECT_LT(red(*bare, b), 5) << b.x << ", " << b.y;
    }
}

TEST_F(GameTest, LoginFlowWithLookups) {
    run_options::RunOptions o;
    o.look_up_server = true;
    auto g = make(o);
    ASSERT_TRUE(g->address_lookup);
    auto* ui = g->login_ui();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->caption, "服务器 凯尔沃 第1区 %s");

    // Too early: asked to wait; after a failed lookup: told it failed.
    enter_login(*g, "acct", "pw");
    step(*g);
    EXPECT_EQ(ui->status, ui::login_win::LoginStatus::notice({"正在获取服务器地址，请稍候"}));
    lookups.lookup->send(std::nullopt);
    enter_login(*g, "acct", "pw");
    step(*g);
    EXPECT_TRUE(g->lookup_failed);
    EXPECT_EQ(ui->status, ui::login_win::LoginStatus::notice({"无法获取服务器地址，请检查网络，稍后再试"}));
    EXPECT_FALSE(g->session.running());

    // An address nobody answers at: the login starts, the connection fails, one renewed lookup.
    testkit::FakeServer gone{testkit::ServerCodec(testkit::generate_keys(3))};
    const std::string dead = [] {
        testkit::FakeServer s{testkit::ServerCodec(testkit::generate_keys(4))};
        return s.address();
    }();
    lookups.lookup->send(dead);
    step(*g);
    EXPECT_TRUE(log.contains("server at " + dead));
    EXPECT_EQ(g->options.server, dead);
    EXPECT_FALSE(g->address_lookup);
    enter_login(*g, "acct", "pw");
    step(*g);
    ASSERT_TRUE(g->session.running());
    EXPECT_EQ(ui->status, ui::login_win::LoginStatus::busy({"正在连接", "请稍候"}));
    ASSERT_TRUE(eventually([&] {
        step(*g);
        return lookups.refetches == 1;
    }));
    EXPECT_TRUE(g->refetched);
    EXPECT_TRUE(log.contains("; fetching the server's address again"));
    EXPECT_FALSE(g->session.running());

    // The renewed lookup answers a new address: the same login is tried there.
    lookups.refetch->send(gone.address());
    step(*g);
    EXPECT_TRUE(log.contains("server moved to " + gone.address()));
    EXPECT_TRUE(g->session.running());
    EXPECT_TRUE(gone.accept());

    // The same address again would go back with the connection message.
    g->refetch.emplace(lookups.make().refetch());
    lookups.refetch->send(gone.address());
    step(*g);
    EXPECT_EQ(g->login_ui()->status,
              ui::login_win::LoginStatus::notice({"无法连接服务器"}));
}

TEST_F(GameTest, PrivateServerChoice) {
    run_options::RunOptions o;
    o.choose_server = true;
    o.server = "127.0.0.1:9";
    lookups.uuids = {"u1", "u2"};
    auto g = make(o);
    auto* ui = g->login_ui();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->list.names, (std::vector<std::string>{"凯尔沃", "u1", "u2"}));
    EXPECT_FALSE(ui->shown);

    press_row(1);
    step(*g);
    EXPECT_EQ(lookups.queried, std::vector<std::string>{"u1"});
    EXPECT_EQ(ui->status,
              ui::login_win::LoginStatus::busy({"正在获取服务器信息", "请稍候片刻"}));
    lookups.query->send("10.0.0.2:5000");
    step(*g);  // the answer confirms the choice...
    EXPECT_TRUE(log.contains("pserver u1 at 10.0.0.2:5000"));
    EXPECT_EQ(ui->list.open, std::optional<std::uint64_t>(1));
    press_layout(390.0f, 131.0f);  // ...and its sub entry picks it
    step(*g);
    EXPECT_EQ(g->options.server, "10.0.0.2:5000");
    EXPECT_EQ(g->private_server, std::optional<std::string>("u1"));
    EXPECT_TRUE(log.contains("server chosen: Some(\"u1\")"));
    EXPECT_EQ(ui->caption, "服务器 u1 第1区 %s");
    EXPECT_EQ(g->server_key(), "pserver u1");

    input.keys = {input::Key::named(input::Key::Kind::Escape)};  // back to the list
    step(*g);
    EXPECT_FALSE(ui->shown);
    press_row(2);
    step(*g);
    lookups.query->send(std::unexpected(pserver::QueryError::NotRunning));
    step(*g);
    EXPECT_TRUE(log.contains("pserver u2: NotRunning"));
    EXPECT_EQ(ui->status, ui::login_win::LoginStatus::notice({"这个服当前没有运行 请到服务器页面先开机"}));
}

TEST_F(GameTest, RemembersTheSkillInHandAndTheNameSwitch) {
    auto g = make();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    auto* w = g->world();
    // The bar's choice is what is remembered: first its opening entry, then the one picked.
    EXPECT_EQ(g->kept.skill_in_hand(g->server_key(), "Hero"), std::optional<std::uint8_t>(0x11));
    w->interface.skill_bar.chosen = 1;
    w->show_names = true;
    step(*g);
    EXPECT_EQ(g->kept.skill_in_hand(g->server_key(), "Hero"), std::optional<std::uint8_t>(0x12));
    EXPECT_TRUE(g->kept.state.show_names);
    // A map change carries the bar's choice over.
    s->now = in_world(4);
    step(*g);
    ASSERT_NE(g->world(), w);
    EXPECT_EQ(g->world()->interface.skill_bar.chosen, 1u);

    // A world entered from the list, before the hero's skills have arrived: the restore waits
    // for them and keeps the remembered skill from being overwritten meanwhile.
    s->now = choosing({"Hero"});
    step(*g);
    auto early = in_world(5);
    early.me->skills.clear();
    s->now = early;
    step(*g);
    step(*g);
    EXPECT_TRUE(g->world()->interface.refind);
    EXPECT_EQ(g->world()->interface.skill_bar.chosen, 0u);
    EXPECT_TRUE(g->world()->show_names);
    s->now = in_world(5);
    step(*g);
    EXPECT_FALSE(g->world()->interface.refind);
    EXPECT_EQ(g->world()->interface.skill_bar.chosen, 1u);
    step(*g);
    EXPECT_EQ(g->kept.skill_in_hand(g->server_key(), "Hero"), std::optional<std::uint8_t>(0x12));

    // A remembered skill the hero no longer has leaves the bar's first entry in hand.
    g->kept.keep_skill_in_hand(g->server_key(), "Hero", 0x33);
    s->now = choosing({"Hero"});
    step(*g);
    s->now = in_world(5);
    step(*g);
    EXPECT_EQ(g->world()->interface.skill_bar.chosen, 0u);
}

// A player folder holding a settings.toml of `text`, and the run options built from it.
struct PlayerFiles {
    PlayerFiles(const fs::path& root, std::string_view text) {
        places.player_dir = root / "player";
        fs::create_directories(*places.player_dir);
        std::ofstream(*places.player_dir / "settings.toml") << text;
        const auto settings = settings::Settings::load(places);
        const run_options::Window window{settings.window.size.width, settings.window.size.height,
                                         settings.window.fullscreen};
        options = run_options::RunOptions::build(cli::Args{}, settings, window, 1.0f, false);
    }
    Deps deps() const {
        Deps d;
        d.settings_places = places;
        return d;
    }
    settings::Settings saved() const { return settings::Settings::load(places); }

    paths::Places places;
    run_options::RunOptions options;
};

TEST_F(GameTest, TheOptionsWindowShowsAndSavesThePlayersOwnSettings) {
    const PlayerFiles files(dir.path(),
                            "[sound]\nvolume = 7\nwhisper = true\n\n"
                            "[camera]\ndistance = 1400\nview_range = 3\n\n"
                            "[window]\nsize = \"1280x1024\"\n");
    auto g = make(files.options, files.deps(), true);
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    auto& ui = g->world()->interface;
    namespace opt = ui::interface::options;
    EXPECT_EQ(ui.view_settings, (opt::VideoValues{1280, 1024, 1400.0f, 3.0f, false, false, 0}));
    EXPECT_EQ(ui.sound_settings, (opt::SoundValues{true, true, true, 7}));

    // The display page's 900 box of the distance row changes the distance alone.
    ui.options_page = 2;
    press_layout(290.0f, 88.0f);
    step(*g);
    EXPECT_TRUE(log.contains(
        "options: camera distance 900, window 1280x1024, camera drag off, view range 3"));
    EXPECT_FALSE(g->window_request);
    auto saved = files.saved();
    EXPECT_EQ(saved.camera.distance, 900.0f);
    EXPECT_EQ(saved.camera.view_range, 3.0f);
    EXPECT_EQ(saved.window.size, (settings::Size{1280, 1024}));

    // The sound page's music switch turns the music alone off.
    ui.options_page = 1;
    press_layout(320.0f, 70.0f);
    step(*g);
    EXPECT_TRUE(log.contains("options: music off, sound on, volume 70%, whisper sound on"));
    saved = files.saved();
    EXPECT_EQ(saved.sound, (settings::SoundSettings{false, true, 7, true}));
    EXPECT_EQ(saved.camera.distance, 900.0f);

    // The next map's window shows the changed values.
    s->now = in_world(4);
    step(*g);
    EXPECT_EQ(g->world()->interface.view_settings.distance, 900.0f);
    EXPECT_FALSE(g->world()->interface.sound_settings.music);
    EXPECT_EQ(g->world()->interface.sound_settings.volume, 7);
}

TEST_F(GameTest, TheAutoAttackChoiceIsAppliedSavedAndKeptAcrossMaps) {
    const PlayerFiles files(dir.path(), "[game]\nauto_attack = true\n");
    auto g = make(files.options, files.deps(), true);
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    EXPECT_EQ(g->world()->auto_attack, 1);
    g->world()->interface.options_page = 0;
    press_layout(320.0f, 70.0f);  // the main page's auto-attack switch
    step(*g);
    EXPECT_TRUE(log.contains("options: auto attack off"));
    EXPECT_FALSE(g->options.auto_attack);
    EXPECT_EQ(g->world()->auto_attack, 0);
    EXPECT_EQ(g->world()->engagement, 2);
    EXPECT_FALSE(files.saved().game.auto_attack);

    s->now = in_world(4);
    step(*g);
    EXPECT_EQ(g->world()->auto_attack, 0);
    EXPECT_EQ(g->world()->interface.auto_attack, 0);
    g->world()->interface.options_page = 0;
    press_layout(320.0f, 70.0f);
    step(*g);
    EXPECT_TRUE(g->options.auto_attack);
    EXPECT_TRUE(files.saved().game.auto_attack);
}

TEST_F(GameTest, ATradeWithAnItemPutInIsAcceptedOnceTheLockHasRunOut) {
    auto g = make();
    auto s = script(*g);
    vorn_client::items::Item sword;
    sword.group = 0;
    sword.index = 1;
    auto snap = in_world(0);
    snap.pieces.inventory.edit().replace({{12, sword}});
    snap.trade = vorn_client::trade::Trade{};
    snap.trade->partner = "Bob";
    s->now = snap;
    step(*g);
    auto& ui = g->world()->interface;
    auto* box = ui.npc<ui::interface::trade::TradeBox>();
    ASSERT_TRUE(box);
    // The sword is picked from the bag's first cell and put into the own box.
    press_layout(475.0f, 210.0f);
    step(*g);
    ASSERT_TRUE(ui.carried.carrying());
    press_layout(285.0f, 280.0f);
    step(*g);
    EXPECT_EQ(box->lock, ui::interface::trade::LOCK_TICKS);
    // The server moves it.
    snap.pieces.inventory.edit().replace({});
    snap.trade->we_put(0, sword);
    s->now = snap;
    step(*g);
    EXPECT_FALSE(ui.carried.carrying());

    const auto accept = [&] {
        press_layout(360.0f, 400.0f);
        step(*g);
    };
    accept();
    EXPECT_FALSE(box->warned);  // dead while locked
    // 40 ms a tick: a 500 ms frame counts 12 ticks off.
    const std::uint32_t before = box->lock;
    step(*g, 500.0f);
    EXPECT_EQ(box->lock, before - 12);
    for (int i = 0; i < 13; ++i)
        step(*g, 500.0f);
    EXPECT_EQ(box->lock, 0u);
    accept();
    EXPECT_TRUE(box->warned);
}

TEST_F(GameTest, TheHarmonyTableReachesItsWindow) {
    std::string values, costs;
    for (int i = 0; i < 14; ++i) {
        values += fmt::format("{}{}", i ? "," : "", i + 1);
        costs += fmt::format("{}{}", i ? "," : "", (i + 1) * 1000);
    }
    Deps deps;
    deps.harmony_text = fmt::format("opt physical 2 {} {} 攻击力\n", values, costs);
    auto g = make({}, std::move(deps));
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    const auto& table = g->world()->interface.harmony_window.options;
    ASSERT_EQ(table.size(), 1u);
    const auto* def = table.get(vorn_client::harmony::Pool::Physical, 2);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->costs[3], 4000u);
}

TEST_F(GameTest, CommandLineCharacterOptionsAreUsedOnce) {
    run_options::RunOptions o;
    o.create = "Ann";
    o.character = "Ann";
    auto g = make(o);
    auto s = script(*g);
    s->now = choosing({"Bob"});
    step(*g);
    step(*g);
    EXPECT_FALSE(g->options.create);  // taken (no client here to send it)
    EXPECT_EQ(g->options.character, std::optional<std::string>("Ann"));
    EXPECT_FALSE(g->character()->entering);
    s->now = choosing({"Bob", "Ann"});
    step(*g);
    EXPECT_FALSE(g->options.character);
    EXPECT_TRUE(g->character()->entering);
}

TEST_F(GameTest, BackToTheServerListOpensTheList) {
    auto g = listing_servers();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    lookups.uuids = {"u1", "u2"};
    g->world()->menu_action = 1;
    step(*g);
    EXPECT_TRUE(log.contains("menu: back to the server list"));
    s->now = stopped();
    step(*g);
    auto* ui = g->login_ui();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->list.names, (std::vector<std::string>{"凯尔沃", "u1", "u2"}));
    EXPECT_FALSE(ui->shown);
    EXPECT_FALSE(ui->status);
}

TEST_F(GameTest, AfterADroppedConnectionCancelShowsTheServers) {
    auto g = listing_servers();
    auto s = script(*g);
    s->now = in_world(0);
    step(*g);
    ASSERT_TRUE(g->world());
    // The connection drops in the world: the login screen shows its account boxes with the
    // notice, and its server list holds the servers again.
    lookups.uuids = {"u1", "u2"};
    s->now = stopped();
    step(*g);
    auto* ui = g->login_ui();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->status, ui::login_win::LoginStatus::notice({"和服务器的连接中断了"}));
    EXPECT_TRUE(ui->shown);
    EXPECT_EQ(ui->list.names, (std::vector<std::string>{"凯尔沃", "u1", "u2"}));
    // Enter takes the notice away, then Cancel (Escape) goes back to the list.
    input.keys = {Key::named(Key::Kind::Enter)};
    step(*g);
    EXPECT_FALSE(ui->status);
    input.keys = {Key::named(Key::Kind::Escape)};
    step(*g);
    EXPECT_FALSE(ui->shown);
    EXPECT_FALSE(g->quit);
    step(*g);
    const auto shown =
        testkit::render_png(g->ctx.gfx, frame, testkit::pictures_dir() / "game_servers_again.png");
    ASSERT_TRUE(shown) << shown.error();
    // Three rows of names in the list's column (x 190, rows 30 apart from y 120 in the 640 × 480
    // layout, 1.25 times that here), and nothing below them.
    const auto lit = [&](float row) {
        const auto y0 = static_cast<std::uint32_t>((120.0f + 30.0f * row) * 1.25f);
        int n = 0;
        for (std::uint32_t y = y0; y < y0 + 27; ++y)
            for (std::uint32_t x = 238; x < 388; ++x) {
                const auto c = shown->at(x, y);
                n += c[0] + c[1] + c[2] > 450;
            }
        return n;
    };
    EXPECT_GT(lit(0), 20);
    EXPECT_GT(lit(1), 20);
    EXPECT_GT(lit(2), 20);
    EXPECT_EQ(lit(3), 0);
}

// A repeating rule's clock is reduced by its period before it is narrowed to single precision:
// exact 200 hours into play, and nothing from a clock or period that is no number.
TEST(GameClock, PhaseReducesByThePeriodBeforeNarrowing) {
    const double days = 200.0 * 3'600'000.0;
    const struct {
        double ms, period;
        float phase;
    } cases[] = {
        {490.0, 1000.0, 490.0f},      {days + 490.0, 1000.0, 490.0f},
        {-250.0, 1000.0, 750.0f},     {1000.0, 1000.0, 0.0f},
        {std::nan(""), 1000.0, 0.0f}, {std::numeric_limits<double>::infinity(), 1000.0, 0.0f},
        {490.0, 0.0, 0.0f},           {490.0, -5.0, 0.0f},
        {490.0, std::nan(""), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game_clock::phase(c.ms, c.period), c.phase) << c.ms << " by " << c.period;
    // Single precision there has steps of 64 ms: the narrowed clock cannot hold 490.
    EXPECT_NE(std::fmod(static_cast<double>(game_clock::narrow(days + 490.0)), 1000.0), 490.0);
}

TEST(GameTables, ItemSpeedsKeyAndServerLine) {
    std::vector<std::uint8_t> records(84 * 600, 0);
    records[300 * 84 + 43] = 9;
    records[512 * 84 + 43] = 3;
    const auto speeds = item_speeds(records);
    EXPECT_EQ(speeds.get(0, 44), 9);
    EXPECT_EQ(speeds.get(1, 0), 3);
    EXPECT_EQ(speeds.size(), 2u);

    std::vector<std::string> few(461, "x");
    EXPECT_EQ(server_line(texts::Texts(few), std::nullopt), "");
    few.push_back("%s-%d-%s-%d");
    EXPECT_EQ(server_line(texts::Texts(few), std::nullopt), "凯尔沃-1-%s-%d");
    EXPECT_EQ(server_line(texts::Texts(few), std::string("abc")), "abc-1-%s-%d");
    EXPECT_EQ(server_names({"a", "b"}), (std::vector<std::string>{"凯尔沃", "a", "b"}));
    EXPECT_EQ(end_message(lib::end::EndKind::ConnectFailed), "无法连接服务器");
    EXPECT_EQ(end_message(lib::end::EndKind::Other), "和服务器的连接中断了");
}

}  // namespace
