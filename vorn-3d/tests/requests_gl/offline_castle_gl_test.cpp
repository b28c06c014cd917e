// The offline castle steps played into the event-map state and drawn windowless as the
// interface shows them: the Vesper Spire bar after "start", the Riven Crag bar after an arming
// step, and the countdown line. The pictures go to build/pictures.

#include "assets/ctx.hpp"
#include "assets/text.hpp"
#include "objects/objects.hpp"
#include "scenes/world/offline_steps.hpp"
#include "tables/texts.hpp"
#include "ui/interface/event_bars.hpp"
#include "ui/interface/msg_box.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;
using scenes::world::castle::CastleStep;
namespace em = scenes::world::event_maps;
namespace os = scenes::world::offline_steps;

namespace {

// The font comes from the system, not from the test data, so SetUp checks has_regular() before a
// test draws text.
const std::string WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Only the five entries set here hold words; the other slots of the 1200 stay empty strings. The
// size must stay above the highest index written, 1146.
texts::Texts game_texts() {
    std::vector<std::string> t(1200);
    t[864] = "%d / %d";
    t[865] = "Time left";
    t[826] = "%s opens in %d s";  // countdown kind 6
    t[1146] = "Vesper Spire";
    return texts::Texts(std::move(t));
}

// The three classes cannot overlap: orange and red both need red above 230 but split on green
// (above 110, below 60), and blue needs red below 160. A pixel therefore counts once at most.
struct Count {
    int orange = 0;
    int red = 0;
    int blue = 0;
};
// Both ranges leave out their upper bound, so x from 480 to 640 ends at column 639, the last of a
// 640-wide picture.
Count count(const testkit::Picture& pic, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
            std::uint32_t y1) {
    Count c;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const auto p = pic.at(x, y);
            c.orange += p[0] > 230 && p[1] > 110 && p[1] < 170 && p[2] < 40;
            c.red += p[0] > 230 && p[1] < 60 && p[2] < 60;
            c.blue += p[2] > 200 && p[0] < 160;
        }
    return c;
}

// Members are destroyed in reverse order, so the text goes before the context it was made with,
// and the context before its data directory. Keep that order when adding fields.
class OfflineCastle : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the tests can
    // dereference ctx and text unchecked.
    void SetUp() override {
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
        text.emplace(ctx->gfx, WQY, 1.0f);
        ASSERT_TRUE(text->has_regular());
    }
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the state
    // unplayed. The tests therefore check the state themselves before they use it.
    void play(em::EventMapState& state, std::uint8_t map, const char* step, float clock) {
        auto s = CastleStep::from_str(step);
        ASSERT_TRUE(s) << s.error();
        objects.map = map;
        os::play_offline_step(state, objects, map, grid, *s, clock);
    }

    testkit::TempDir dir;
    std::optional<Ctx> ctx;
    std::optional<text::Text> text;
    std::vector<std::uint16_t> grid = std::vector<std::uint16_t>(256 * 256, 0);
    objects::Objects objects;
};

TEST_F(OfflineCastle, VesperSpireBarAndCountdownPicture) {
    em::EventMapState state;
    play(state, 11, "start", 0.0f);
    play(state, 11, "countdown", 1000.0f);
    ASSERT_TRUE(state.castle_bar);
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    ib::castle_run::render_bar(*state.castle_bar, writer, frame, texts, 1500.0f);
    ib::castle_run::render_countdown(state.countdown, writer, frame, texts, 2000.0f);
    // The flush follows the last writer call and precedes the rendering, so it covers the text of
    // both the bar and the countdown.
    text->flush(ctx->gfx);
    auto pic =
        testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "offline_castle_start.png");
    ASSERT_TRUE(pic) << pic.error();
    // 20 minutes left: the clock is orange, the counter orange too; nothing red.
    auto bar = count(*pic, 480, 640, 340, 400);
    EXPECT_GT(bar.orange, 20);
    EXPECT_EQ(bar.red, 0);
    EXPECT_GT(count(*pic, 10, 150, 372, 384).blue, 10);
    // With tolerance 0, the middle of the screen must be exactly black: neither the bar nor the
    // countdown may draw there.
    EXPECT_TRUE(testkit::pixel_near(*pic, 320, 200, {0, 0, 0, 255}, 0));
}

TEST_F(OfflineCastle, RivenCragBarPicture) {
    em::EventMapState state;
    play(state, 18, "chaos-start", 0.0f);
    play(state, 18, "chaos-arm1", 0.0f);
    ASSERT_TRUE(state.riven_bar);
    const auto texts = game_texts();
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    auto stage = ib::castle_run::render_chaos_bar(*state.riven_bar, writer, frame, texts, 500.0f);
    EXPECT_EQ(stage, std::uint8_t{0});  // count 46: the outer ring
    text->flush(ctx->gfx);
    auto pic =
        testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "offline_riven_arm.png");
    ASSERT_TRUE(pic) << pic.error();
    // Four minutes ten left: a red clock.
    EXPECT_GT(count(*pic, 480, 640, 340, 400).red, 20);
    // After the end the bar is gone.
    play(state, 18, "chaos-end", 0.0f);
    EXPECT_FALSE(state.riven_bar);
}

TEST_F(OfflineCastle, GloamCourtCountdownAndResultPicture) {
    em::EventMapState state;
    play(state, 9, "square-countdown", 500.0f);
    play(state, 9, "square-result", 600.0f);
    EXPECT_EQ(state.countdown.kind, 3);
    // get_if gives null when the variant holds another kind of result, so the next check must come
    // before any use of the pointer.
    const auto* result = std::get_if<ib::square_run::SquareResult>(&state.result);
    ASSERT_TRUE(result);
    // The sample rows: the own row (the third repeated) first, then the three.
    ASSERT_EQ(result->rows.size(), 4u);
    // The rank counts from 1 while row 0 is the extra copy of the own row, so rank 3 is found at
    // rows[3].
    EXPECT_EQ(result->rows[0], result->rows[3]);
    EXPECT_EQ(result->own_rank, 3);

    // Every index below 2100 gives the same word, so the picture does not depend on which entries
    // the result lines look up.
    const texts::Texts texts(std::vector<std::string>(2100, "Gloam"));
    ui::TextWriter writer(*text);
    auto frame = testkit::blank_frame(640, 480);
    ib::msg_box::MessageBox{}.render_result(frame, writer, ib::msg_box::ResultKind::Square,
                                            ib::box_lines(result->lines(texts, "Corwin")), 0.0f,
                                            0.0f);
    text->flush(ctx->gfx);
    auto pic =
        testkit::render_png(ctx->gfx, frame, testkit::pictures_dir() / "offline_square_result.png");
    ASSERT_TRUE(pic) << pic.error();
    // The heading and the table rows are written in the box's middle; the corners stay dark.
    int lit = 0;
    for (std::uint32_t y = 60; y < 300; ++y)
        for (std::uint32_t x = 200; x < 440; ++x)
            lit += testkit::brightness(pic->at(x, y)) > 120 ? 1 : 0;
    EXPECT_GT(lit, 200);
    EXPECT_TRUE(testkit::pixel_near(*pic, 10, 470, {0, 0, 0, 255}, 0));
}

}  // namespace
