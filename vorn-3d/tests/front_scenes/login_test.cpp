// The login backdrop's tick and drawing: the idle gesture's window and choices, the sand drift,
// the figure's raven and companion, what is drawn without the map's terrain, and which clips
// are played.

#include "scenes/front/login.hpp"
#include "fixture.hpp"
#include "scenes/front/common.hpp"

#include <testkit/render.hpp>

#include <algorithm>
#include <set>

using namespace vorn_3d;
using scenes::login::LoginScene;

namespace {

class Login : public front_test::FrontData {};

// Returns the state after that many draws and leaves the caller's value alone. Comparing states is
// how these tests count the draws made by code they cannot look into.
std::uint32_t stepped(std::uint32_t rng, int times) {
    for (int i = 0; i < times; ++i)
        (void)scenes::front::draw(rng);
    return rng;
}

TEST_F(Login, TheGestureIsDrawnOnlyInTheFirst100MsOfEvery2300) {
    struct Case {
        float clock;
        bool draws;
    };
    // The window is the clock modulo 2300, below 100 and excluding it: 2399.5 leaves 99.5 and
    // draws, 2400 leaves 100 and does not, and 46050 is 20 × 2300 + 50.
    for (const Case c : {Case{0.0f, true}, Case{99.0f, true}, Case{99.9f, true},
                         Case{100.0f, false}, Case{2299.0f, false}, Case{2300.0f, true},
                         Case{2399.5f, true}, Case{2400.0f, false}, Case{46050.0f, true}}) {
        SCOPED_TRACE(c.clock);
        std::uint32_t rng = 7;
        (void)scenes::login::idle_gesture(c.clock, rng);
        // The result is ignored; an unchanged generator proves that no draw was made, even one
        // that chose nothing.
        EXPECT_EQ(rng, c.draws ? stepped(7, 1) : 7u);
    }
}

TEST_F(Login, TwoTicksInTheWindowStepTheGeneratorTwice) {
    // The rest of a tick draws the same whatever the gesture step did, as long as no gesture
    // was chosen: so a tick inside the window equals one step more before a tick outside it.
    LoginScene inside(*ctx);
    inside.tick(50.0f);
    inside.tick(50.0f);
    LoginScene outside(*ctx);
    // One step by hand stands in for the gesture's draw. Both scenes tick twice, so the draws made
    // by the rest of the tick are equal in number and cancel out.
    outside.rng = stepped(outside.rng, 1);
    outside.tick(150.0f);
    outside.rng = stepped(outside.rng, 1);
    outside.tick(150.0f);
    // A chosen gesture would break the comparison, so the test first makes sure that the starting
    // seed gives none.
    ASSERT_EQ(inside.figure->anim.action, outside.figure->anim.action) << "no gesture chosen";
    EXPECT_EQ(inside.rng, outside.rng);
    // One tick inside the window and one outside make one draw fewer. The difference shows that
    // the second tick in the same window draws again, not just once per window.
    LoginScene once(*ctx);
    once.tick(50.0f);
    once.tick(150.0f);
    EXPECT_NE(inside.rng, once.rng);
}

TEST_F(Login, OnlyDraws1And2ChooseAGestureAndAShownOneIsNotRestarted) {
    // A seed whose next draw gives each remainder mod 6.
    std::array<std::optional<std::uint32_t>, 6> seeds{};
    // Tries seeds upwards from 1 and keeps the first for each remainder until all six are found.
    // The draw steps the copy r, so s itself stays usable as the seed.
    for (std::uint32_t s = 1; std::any_of(seeds.begin(), seeds.end(), [](auto& v) { return !v; });
         ++s) {
        std::uint32_t r = s;
        const auto d = scenes::front::draw(r) % 6;
        if (!seeds[d])
            seeds[d] = s;
    }
    for (std::uint32_t d = 0; d < 6; ++d) {
        std::uint32_t r = *seeds[d];
        const auto g = scenes::login::idle_gesture(0.0f, r);
        // Only two of the six remainders choose a gesture, so a draw does so about one time in
        // three.
        EXPECT_EQ(g, d == 1   ? std::optional<std::uint32_t>(84)
                     : d == 2 ? std::optional<std::uint32_t>(85)
                              : std::nullopt)
            << d;
    }
    LoginScene scene(*ctx);
    const std::uint32_t standing = scene.figure->anim.action;
    for (std::uint32_t d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        // The standing action is put back each round; otherwise the gesture of draw 2 would still
        // be showing when draws 3 to 5 are checked.
        scene.figure->anim = {standing, 0, 3.0f, 0.0f};
        // This works only while the gesture takes the tick's first draw from the generator: the
        // seeds were picked by their first draw.
        scene.rng = *seeds[d];
        scene.tick(0.0f);
        EXPECT_EQ(scene.figure->anim.action, d == 1 ? 84u : d == 2 ? 85u : standing);
    }
    // The fields are action, prior action, frame and prior frame. Starting 84 moves 74 and 2.5
    // into the prior pair and begins at frame 0.
    model::Anim anim{74, 3, 2.5f, 1.0f};
    scenes::login::start_gesture(anim, 84);
    EXPECT_EQ(anim.action, 84u);
    EXPECT_EQ(anim.prior_action, 74u);
    EXPECT_FLOAT_EQ(anim.frame, 0.0f);
    EXPECT_FLOAT_EQ(anim.prior_frame, 2.5f);
    anim.frame = 1.5f;
    // Starting the action already shown changes nothing. Otherwise a second choice in the same
    // window would jump back to frame 0 and make the gesture its own prior action.
    scenes::login::start_gesture(anim, 84);
    EXPECT_EQ(anim.prior_action, 74u);
    EXPECT_FLOAT_EQ(anim.frame, 1.5f);
}

TEST_F(Login, SandOffsetsWrapEvery100Seconds) {
    const auto at = [](float c) { return scenes::login::sand_uv(c); };
    EXPECT_FLOAT_EQ(at(0.0f)[0].a, 0.0f);
    // The first layer drifts a tenth of a width per second and the second half a width, five times
    // as fast.
    EXPECT_FLOAT_EQ(at(1000.0f)[0].a, 0.1f);
    EXPECT_FLOAT_EQ(at(1000.0f)[1].a, 0.5f);
    EXPECT_FLOAT_EQ(at(1000.0f)[0].b, 0.4f);
    EXPECT_FLOAT_EQ(at(1000.0f)[1].b, 3.5f);
    EXPECT_FLOAT_EQ(at(1000.0f)[0].h, 0.3f);
    EXPECT_FLOAT_EQ(at(1000.0f)[1].h, 2.0f);
    // Just before the wrap a stands 10 (and 50) whole widths on from where it lands.
    EXPECT_NEAR(at(99999.0f)[0].a - at(100000.0f)[0].a, 10.0f, 0.001f);
    EXPECT_NEAR(at(99999.0f)[1].a - at(100000.0f)[1].a, 50.0f, 0.001f);
    EXPECT_FLOAT_EQ(at(100000.0f)[0].a, 0.0f);
    // 123456 modulo 100000 is 23456, so the wrap holds beyond the first round too.
    EXPECT_FLOAT_EQ(at(123456.0f)[1].a, at(23456.0f)[1].a);
}

// The textures the frame's draw commands use.
std::set<gfx::TexId> textures_drawn(const gfx::Frame& frame) {
    // Commands of other kinds are passed over, and a texture used by several draws is listed once.
    std::set<gfx::TexId> out;
    for (const auto& c : frame.cmds)
        if (const auto* d = std::get_if<gfx::Draw>(&c))
            out.insert(d->tex);
    return out;
}

// Whether any draw command of the frame uses one of the model's textures.
bool draws_model(const gfx::Frame& frame, const model::Model& m) {
    // One shared texture is enough for a match, so this proves a model was drawn only if no other
    // drawn thing uses its textures. Textures that did not load are skipped.
    const auto drawn = textures_drawn(frame);
    return std::any_of(m.textures.begin(), m.textures.end(),
                       [&](const auto& t) { return t && drawn.count(*t); });
}

TEST_F(Login, WithoutTerrainTheFigureLogoAndQuadsAreStillDrawn) {
    // The sample folder is shared by the whole suite, so the terrain is removed from a copy.
    testkit::TempDir copy;
    std::filesystem::copy(dir_->path(), copy.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(copy.path() / "World56");
    // Replaces the context made by the setup with one over the copy; the scene must be built after
    // this.
    open(copy.path());
    // The capture starts before the scene is made, since the warning comes from its constructor.
    testkit::LogCapture log("warn");
    LoginScene scene(*ctx);
    EXPECT_FALSE(scene.terrain);
    EXPECT_TRUE(log.contains("login terrain not loaded: "));
    ASSERT_TRUE(scene.logo);
    for (int i = 0; i < 3; ++i)
        scene.tick(40.0f * static_cast<float>(i));
    gfx::Frame frame = testkit::blank_frame(640, 480);
    scene.render(ctx->sound, frame, 120.0f);
    // The three ticks before the drawing leave no count behind once it is done.
    EXPECT_EQ(scene.frame_ticks, 0u);
    const auto drawn = textures_drawn(frame);
    for (const auto& t :
         {scene.backgrounds[0], scene.backgrounds[1], scene.sand[0], scene.sand[1]}) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(drawn.count(*t)) << *t;
    }
    // The figure, in the armour it wears, and the logo's texture are drawn too.
    const model::Model* armour = scene.player_models.item(8, 28);
    // The pointer is checked first, as the next line reads through it.
    ASSERT_TRUE(armour);
    EXPECT_TRUE(draws_model(frame, *armour));
    EXPECT_GT(drawn.size(), 5u);
    // So are the raven and the companion, which are always outside a safe zone here.
    ASSERT_TRUE(scene.ravens.model);
    EXPECT_TRUE(draws_model(frame, *scene.ravens.model));
    const auto* steed = scene.companions.model_of(scene.player_models, companions::STEED);
    ASSERT_TRUE(steed);
    EXPECT_TRUE(draws_model(frame, *steed));
}

TEST_F(Login, OnlyTheRavenClipsArePlayedOnceAtTheNextRenderInOrder) {
    LoginScene scene(*ctx);
    // Both queues are filled by hand. The effects' clips are emptied without being played, while
    // the ravens' are played.
    scene.effects.sound_queue = {1, 2, 3};
    scene.ravens.sounds = {raven::CLIP_CAW, raven::CLIP_STRIKE, raven::CLIP_DIVE};
    // The recorder belongs to the context and may already hold sounds, so the new ones are counted
    // from here.
    const std::size_t before = ctx->sound.heard().size();
    gfx::Frame frame = testkit::blank_frame(64, 48);
    scene.render(ctx->sound, frame, 0.0f);
    EXPECT_TRUE(scene.effects.sound_queue.empty());
    EXPECT_TRUE(scene.ravens.sounds.empty());
    const auto& heard = ctx->sound.heard();
    ASSERT_EQ(heard.size(), before + 3);
    const std::uint16_t order[] = {raven::CLIP_CAW, raven::CLIP_STRIKE, raven::CLIP_DIVE};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(heard[before + i], (sound::Heard{sound::Heard::Clip{order[i]}})) << i;
    // A second drawing with nothing queued adds no sound, so a clip is not repeated on each frame.
    gfx::Frame again = testkit::blank_frame(64, 48);
    scene.render(ctx->sound, again, 40.0f);
    EXPECT_EQ(ctx->sound.heard().size(), before + 3);
}

TEST_F(Login, TheFigureHasARavenAndACompanionThatAreTickedAndDrawn) {
    LoginScene scene(*ctx);
    ASSERT_TRUE(scene.ravens.model);
    // Loading the model makes no raven; the first one comes with the ticks.
    EXPECT_TRUE(scene.ravens.ravens.empty());
    // The clocks run from 200 to 560, clear of the gesture's first 100 ms, so the figure stays in
    // its standing action.
    for (int i = 0; i < 10; ++i)
        scene.tick(200.0f + 40.0f * static_cast<float>(i));
    ASSERT_EQ(scene.ravens.ravens.size(), 1u);
    const auto& raven = scene.ravens.ravens[0];
    EXPECT_EQ(raven.owner_tag, 0u);
    // Free slots remain in the container, so the ones in use are counted. The one companion must
    // be in slot 0, which is read below.
    const auto held = std::count_if(scene.companions.slots.begin(), scene.companions.slots.end(),
                                    [](const companions::Companion& c) { return !c.free(); });
    ASSERT_EQ(held, 1);
    const auto& steed = scene.companions.slots[0];
    EXPECT_EQ(steed.kind, companions::STEED);
    EXPECT_EQ(steed.owner_tag, 0u);
    // A companion with no alpha would not be visible, so this is checked before looking for its
    // texture in the frame.
    EXPECT_GT(steed.alpha, 0.0f);
    const model::Model* steed_model = scene.companions.model_of(scene.player_models, steed.kind);
    ASSERT_TRUE(steed_model);
    gfx::Frame frame = testkit::blank_frame(640, 480);
    scene.render(ctx->sound, frame, 600.0f);
    EXPECT_TRUE(draws_model(frame, *scene.ravens.model));
    EXPECT_TRUE(draws_model(frame, *steed_model));
}

}  // namespace
