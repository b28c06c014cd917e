// The living world on the generated sample world, windowless: snapshot sequences taken into
// the scene (players walking, placed, held and posed, effect bits, dying monsters, ground items,
// a snapshot without our character, the appearing effect), the tick (map 30's music, the
// notice lines, monster paths), the offline scenario's happenings, and pictures of an offline
// run that shows walking, fighting figures and monsters.

#include "scenes/world/living.hpp"
#include "scenes/world/scene.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>

#include <vorn_client/client/snapshot.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace lib = vorn_client::client;
namespace evt = vorn_client::client::events;
namespace sel = scenes::world::select;

namespace {

// The class sits in bits 5 to 7 of the class byte, so class 2 is written 2 << 5 = 64 and class 0
// is plain 0.
constexpr std::uint8_t KNIGHT = 0;
constexpr std::uint8_t ELF = 2 << 5;

// The starting point of the intake tests: our character with id 100 stands at (136, 136), and the
// lists of players, monsters and ground items are left for the test to fill. A test that wants no
// character of ours resets me afterwards. The placements count is 1 so that the appearing effect
// has a placement to be tied to.
lib::Snapshot base_snapshot() {
    lib::Snapshot s = lib::Snapshot::empty(lib::ClientState::Connecting{});
    lib::Me me;
    me.name = "hero";
    me.level = 12;
    me.class_ = KNIGHT;
    me.placements = 1;
    me.id = 100;
    me.pos = {136, 136};
    me.dir = 3;
    s.me = me;
    return s;
}

// A listed player carries two cells: where it comes from (from_x, from_y) and where it is headed
// (x, y). Passing the same cell twice describes someone standing still.
lib::view::Player player(std::uint16_t id, std::uint8_t class_byte, std::uint8_t x,
                         std::uint8_t y, std::uint8_t tx, std::uint8_t ty) {
    lib::view::Player p;
    p.name = "p" + std::to_string(id);
    p.id = id;
    p.class_ = class_byte;
    p.from_x = x;
    p.from_y = y;
    p.x = tx;
    p.y = ty;
    p.dir = 1;
    return p;
}

lib::Monster monster(std::uint16_t id, std::uint16_t kind, std::uint8_t x, std::uint8_t y) {
    lib::Monster m;
    m.name = "m" + std::to_string(id);
    m.id = id;
    m.kind = kind;
    m.x = x;
    m.y = y;
    return m;
}

// Fills slots 0 to 6 in list order with a group and an index each: group 0 index 1 first, then
// index 0 of groups 6 to 11. Tests that need a raven or a horse overwrite a slot of the returned
// value before handing it to put_player.
app::Dressed dressed(std::uint8_t class_byte, std::uint8_t x, std::uint8_t y, std::uint8_t dir) {
    app::Dressed d;
    d.class_ = class_byte;
    d.x = x;
    d.y = y;
    d.dir = dir;
    const std::pair<std::uint8_t, std::uint8_t> items[] = {{0, 1}, {6, 0},  {7, 0}, {8, 0},
                                                           {9, 0}, {10, 0}, {11, 0}};
    for (std::size_t i = 0; i < std::size(items); ++i)
        d.slots[i] = {true, items[i].first, items[i].second, 7, 0, 0};
    return d;
}

// A cell is 100 units wide and the cast drops the fraction, so x = 13050 gives 130. It holds for
// positions from 0 up to 25600, the range a byte cell can name.
walk::Cell cell_of(const character::Character& c) {
    return {static_cast<std::uint8_t>(c.walker.position.x / 100.0f),
            static_cast<std::uint8_t>(c.walker.position.y / 100.0f)};
}

// Each test gets a fresh scene of map 0 and a clock that starts at 1000 ms. take feeds the scene
// one snapshot with its events, tick runs its simulation; a test mixes the two in the order it
// needs.
class LivingGl : public testkit::SampleMonstersTest {
protected:
    void SetUp() override {
        SampleMonstersTest::SetUp();
        // A fatal failure in the base set-up returns from that function but does not stop this
        // one, so it is checked before ctx is dereferenced.
        if (!HasFatalFailure())
            scene = std::make_unique<WorldScene>(*ctx, 0);
    }
    void TearDown() override {
        // The scene was built from the base fixture's ctx, so it is destroyed before the base
        // takes its own things down.
        scene.reset();
        SampleMonstersTest::TearDown();
    }

    // Each call moves the clock on by 40 ms after the intake, so two calls in a row see different
    // times. This matters where the scene remembers when something happened, as with dropped
    // items.
    void take(const lib::Snapshot& s, const std::vector<lib::Event>& events = {}) {
        scene->intake(*ctx, s, events, clock);
        clock += 40.0f;
    }
    // The clock stands still here: n ticks all run at the same time. Tests that use it count
    // ticks, not milliseconds.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            scene->tick(clock);
    }

    // Held by pointer so that a test can swap in a scene of another map, or a new scene of the
    // same one, halfway through.
    std::unique_ptr<WorldScene> scene;
    float clock = 1000.0f;
};

// ------------------------------------------------------------------ snapshot intake

TEST_F(LivingGl, NewPlayersWalkFromTheirCellOrArePlacedFromFifteenCellsAway) {
    // Three arrivals, told apart by the distance between their two cells: player 1 has 4 cells to
    // go and walks, player 2 has 15 and is put straight onto (125, 110), player 3 has none and
    // stands.
    auto s = base_snapshot();
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 134, 130),
                             player(2, KNIGHT, 110, 110, 125, 110),
                             player(3, KNIGHT, 140, 120, 140, 120)});
    take(s);
    ASSERT_TRUE(scene->hero);
    EXPECT_EQ(scene->vis.hero_id, std::optional<std::uint16_t>(100));
    EXPECT_EQ(scene->hero_level, 12);
    const auto& walker = scene->characters.at(1);
    EXPECT_TRUE(walker.walker.walking);
    EXPECT_EQ(cell_of(walker), (walk::Cell{130, 130}));
    ASSERT_FALSE(walker.walker.path.empty());
    // The path includes the cell the walk starts from, so its front is the old cell and its back
    // the target.
    EXPECT_EQ(walker.walker.path.front(), (walk::Cell{130, 130}));
    EXPECT_EQ(walker.walker.path.back(), (walk::Cell{134, 130}));
    const auto& placed = scene->characters.at(2);
    EXPECT_FALSE(placed.walker.walking);
    EXPECT_EQ(cell_of(placed), (walk::Cell{125, 110}));
    EXPECT_FALSE(scene->characters.at(3).walker.walking);
    // A departure is dropped at once.
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 134, 130)});
    take(s);
    EXPECT_EQ(scene->characters.size(), 1u);
}

TEST_F(LivingGl, AHeldPlayerWaitsUntilItsTargetChanges) {
    auto s = base_snapshot();
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 130, 130)});
    take(s);
    // The pose action pins it to its cell.
    take(s, {evt::PlayerAction{1, 3, 128}});
    EXPECT_TRUE(scene->held_cells.contains(1));
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 130, 130)});
    auto& c = scene->characters.at(1);
    // y = 13150 lies in row 131 while the snapshot still names row 130. The player is off its
    // listed cell, yet the unchanged target must not set it walking as long as the hold lasts.
    c.walker.position = {13050.0f, 13150.0f, c.walker.position.z};  // drifted a cell
    take(s);
    EXPECT_FALSE(scene->characters.at(1).walker.walking);
    EXPECT_TRUE(scene->held_cells.contains(1));
    // Moving the listed target from column 130 to 133 is what ends the hold, and the same intake
    // already starts the walk.
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 133, 130)});
    take(s);
    EXPECT_FALSE(scene->held_cells.contains(1));
    EXPECT_TRUE(scene->characters.at(1).walker.walking);
    // A pose code for a player not in the snapshot drops its hold.
    scene->held_cells[1] = {133, 130};
    auto none = base_snapshot();
    // The snapshot lists no players, so the event names someone unknown. The hold put in by hand
    // just above must go, or it would pin a later arrival with the same id.
    scene->intake(*ctx, none, {evt::PlayerAction{1, 3, 128}}, clock);
    EXPECT_FALSE(scene->held_cells.contains(1));
}

// The pose of a player is read when it comes into view. Both players sit with pose 0, and the
// class byte decides between the two actions.
TEST_F(LivingGl, SitGivesAction201ForAnElfAnd199Otherwise) {
    auto s = base_snapshot();
    auto elf = player(1, ELF, 130, 130, 130, 130);
    elf.pose = 0;
    auto knight = player(2, KNIGHT, 131, 130, 131, 130);
    knight.pose = 0;
    s.pieces.players.assign({elf, knight});
    take(s);
    EXPECT_EQ(scene->characters.at(1).anim.action, 201u);
    EXPECT_EQ(scene->characters.at(2).anim.action, 199u);
    // A pose that changes later is not taken from the snapshot.
    elf.pose = 1;
    // Pose 1 would give an elf action 206, so an action that is still 201 after this intake shows
    // that the changed pose was not read.
    s.pieces.players.assign({elf, knight});
    take(s);
    EXPECT_EQ(scene->characters.at(1).anim.action, 201u);
}

// Bit 8 of the state word, 0x0100, starts a one-time show when the player comes into view: one
// clip and five joints of bitmap 300. The lower bits 0x3 are set as well, to see that the whole
// word 0x103 ends up in the aura.
TEST_F(LivingGl, EffectBit8OnArrivalGivesClip132AndFiveJoints) {
    auto s = base_snapshot();
    auto p = player(1, KNIGHT, 130, 130, 130, 130);
    p.state = 0x0100 | 0x3;
    s.pieces.players.assign({p});
    scene->pending_sounds.clear();
    take(s);
    EXPECT_EQ(std::count(scene->pending_sounds.begin(), scene->pending_sounds.end(), 132), 1);
    const auto joints = std::count_if(scene->effects.joints.begin(), scene->effects.joints.end(),
                                      [](const auto& j) { return j.alive && j.bitmap == 300; });
    EXPECT_EQ(joints, 5);
    EXPECT_EQ(scene->characters.at(1).aura, 0x103u);
    // Already in view: the bits are not taken again.
    scene->pending_sounds.clear();
    // The aura is wiped by hand while the snapshot still carries 0x103. If the intake read the
    // bits again for a known player, the aura would come back and the clip would be queued a
    // second time.
    scene->characters.at(1).aura = 0;
    take(s);
    EXPECT_EQ(scene->characters.at(1).aura, 0u);
    EXPECT_EQ(std::count(scene->pending_sounds.begin(), scene->pending_sounds.end(), 132), 0);
}

// A monster missing from the snapshot is normally removed at once. The death event makes the
// difference: a dying one is kept so that its death can be played, and the ticks remove it when
// that is over.
TEST_F(LivingGl, ADeadMonsterStaysUntilItsDeathEndsAndIsSpawnedAnewWhenListedAgain) {
    auto s = base_snapshot();
    s.pieces.monsters.assign({monster(7, 0, 132, 134), monster(8, 2, 134, 132)});
    take(s);
    ASSERT_EQ(scene->monsters.size(), 2u);
    s.pieces.monsters.assign({monster(8, 2, 134, 132)});
    // The death event comes with the very snapshot that no longer lists monster 7, so the intake
    // has to look at the event before it drops what is missing.
    take(s, {evt::MonsterDied{7, 0}});
    ASSERT_TRUE(scene->monsters.contains(7));
    EXPECT_NE(scene->monsters.at(7).dying, 0);
    // A living monster that leaves is dropped at once.
    s.pieces.monsters.assign({});
    take(s);
    EXPECT_FALSE(scene->monsters.contains(8));
    ASSERT_TRUE(scene->monsters.contains(7));
    // Reported again while dying: spawned anew.
    s.pieces.monsters.assign({monster(7, 0, 132, 134)});
    take(s);
    ASSERT_TRUE(scene->monsters.contains(7));
    EXPECT_EQ(scene->monsters.at(7).dying, 0);
    s.pieces.monsters.assign({});
    take(s, {evt::MonsterDied{7, 0}});
    int ticks = 0;
    // The limit of 400 ticks keeps a death that does not end from hanging the test. The lower
    // bound of 5 afterwards rules out a monster that vanishes without having played its death.
    while (scene->monsters.contains(7) && ticks < 400) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(scene->monsters.contains(7)) << "the death never ended";
    EXPECT_GT(ticks, 5);
}

// The length of pending_sounds serves as the sign of a remade item: it grows when the item is
// tossed anew and stays the same when the intake leaves it alone.
TEST_F(LivingGl, AGroundItemDroppedJustNowIsRemadeOnce) {
    auto s = base_snapshot();
    lib::view::Ground g;
    g.id = 4;
    g.x = 137;
    g.y = 136;
    g.what = vorn_client::proto::msg::Money{500};
    s.pieces.ground.assign({g});
    scene->pending_sounds.clear();
    take(s);
    ASSERT_TRUE(scene->ground_items.items.contains(4));
    const auto sounds_after_first = scene->pending_sounds.size();
    take(s);
    EXPECT_EQ(scene->pending_sounds.size(), sounds_after_first);  // same data: not remade
    lib::view::Ground dropped = g;
    // The item's data is the same as before; the drop event alone causes the remake. The next
    // intake without the event must not repeat it, so the remembered drop has to be used up here.
    take(s, {evt::ItemDropped{dropped}});
    EXPECT_GT(scene->pending_sounds.size(), sounds_after_first);  // remade as tossed
    const auto sounds_after_drop = scene->pending_sounds.size();
    take(s);
    EXPECT_EQ(scene->pending_sounds.size(), sounds_after_drop);
    // A drop more than 1000 ms old is forgotten before the item is listed.
    s.pieces.ground.assign({});
    take(s, {evt::ItemDropped{dropped}});
    EXPECT_FALSE(scene->ground_items.items.contains(4));
    // The drop was taken in at some time c and take then added 40 ms, so with this step the next
    // intake runs at c + 1040, past the 1000 ms limit. The item is listed again but without a
    // toss, and no sound is added.
    clock += 1000.0f;
    s.pieces.ground.assign({g});
    take(s);
    EXPECT_EQ(scene->pending_sounds.size(), sounds_after_drop);
    // Gold is compared by amount.
    g.what = vorn_client::proto::msg::Money{501};
    s.pieces.ground.assign({g});
    take(s);
    // The packed word holds code 7183 in its upper half and the amount in the lower one, so 500
    // and 501 differ as words and the known item with id 4 is replaced.
    EXPECT_EQ(scene->ground_items.items.at(4).item, (std::uint64_t{7183} << 32 | 501));
}

// Three events go in and two clips come out. The whole vector is compared, so a clip too many or a
// swapped order fails as well.
TEST_F(LivingGl, PickUpsQueueTheirClipsInArrivalOrder) {
    const auto s = base_snapshot();
    take(s);
    vorn_client::items::Item jewel;
    jewel.group = 14;
    jewel.index = 13;
    scene->pending_sounds.clear();
    take(s, {evt::PickedUp{vorn_client::proto::msg::PickupItem{12, jewel}},
             evt::PickedUp{vorn_client::proto::msg::PickupRefused{}},
             evt::PickedUp{vorn_client::proto::msg::PickupGold{50}}});
    EXPECT_EQ(scene->pending_sounds, (std::vector<std::uint16_t>{69, 29}));
}

// Resetting me leaves no hero. The listed player is then passed over too, while the monster and
// the gold in the same snapshot are still taken.
TEST_F(LivingGl, WithoutOurCharacterOnlyMonstersAndItemsAreTaken) {
    auto s = base_snapshot();
    s.me.reset();
    s.pieces.players.assign({player(1, KNIGHT, 130, 130, 130, 130)});
    s.pieces.monsters.assign({monster(7, 0, 132, 134)});
    lib::view::Ground g;
    g.id = 2;
    g.x = 137;
    g.y = 136;
    g.what = vorn_client::proto::msg::Money{5};
    s.pieces.ground.assign({g});
    take(s);
    EXPECT_FALSE(scene->hero);
    EXPECT_TRUE(scene->characters.empty());
    EXPECT_TRUE(scene->monsters.contains(7));
    EXPECT_TRUE(scene->ground_items.items.contains(2));
}

TEST_F(LivingGl, TheFirstFrameOnAMapMakesTheAppearingEffectOncePerPlacement) {
    // Recording has to be on before the first intake, since that is the call that makes the
    // effect. The count below runs over all creations recorded so far in the current scene.
    scene->model_effects.recording.on = true;
    auto s = base_snapshot();
    take(s);
    take(s);
    const auto count = [&] {
        const auto calls = scene->model_effects.recording.of<model_effects::recording::Create>();
        return std::count_if(calls.begin(), calls.end(),
                             [](const auto& c) { return c.made.kind == 2072; });
    };
    EXPECT_EQ(count(), 1);
    // The next map's scene keeps the mark: the same placement makes no second one.
    const auto mark = scene->vis.appear_mark;
    scene = std::make_unique<WorldScene>(*ctx, 0);
    scene->vis.appear_mark = mark;
    scene->model_effects.recording.on = true;
    take(s);
    EXPECT_EQ(count(), 0);
    scene = std::make_unique<WorldScene>(*ctx, 0);
    scene->vis.appear_mark = mark;
    scene->model_effects.recording.on = true;
    // The mark carried over stands for placement 1, so a count of 2 is a new placement and the
    // effect is due again.
    s.me->placements = 2;
    take(s);
    EXPECT_EQ(count(), 1);
}

// The stance can arrive before there is a raven to give it to: the snapshot comes first and the
// tick creates the raven. Until then the stance must stay unseen, or the order would be lost.
TEST_F(LivingGl, ARavenStanceWaitsForOurRavenAndIsAppliedOnce) {
    auto s = base_snapshot();
    vorn_client::items::Inventory inv;
    vorn_client::items::Item raven;
    raven.group = 13;
    raven.index = 5;
    inv.put(1, raven);
    s.pieces.inventory.assign(inv);
    s.ravens.entries[{0, 1}] = {raven, true, 2};
    s.raven_stance = 3;
    s.raven_target = 7;
    take(s);
    EXPECT_EQ(scene->vis.raven_level, 2);
    EXPECT_FALSE(scene->raven_stance_seen);  // no raven yet
    tick();
    ASSERT_EQ(scene->ravens.ravens.size(), 1u);
    take(s);
    ASSERT_TRUE(scene->raven_stance_seen);
    const auto& r = scene->ravens.ravens.front();
    EXPECT_EQ(r.chase_target, std::optional<std::uint16_t>(7));
    EXPECT_TRUE(r.chase);
    // An unchanged stance is not applied again.
    scene->ravens.ravens.front().chase = false;
    take(s);
    EXPECT_FALSE(scene->ravens.ravens.front().chase);
}

// ------------------------------------------------------------------ tick

TEST_F(LivingGl, Map30RestartsItsMusicAtOnceThenEveryHalfHour) {
    scene = std::make_unique<WorldScene>(*ctx, 30);
    // The first tick, at 10 ms, restarts the music and starts the wait. 1'000'000 is still within
    // 1'800'000 ms of it; 1'800'011 is 1 ms past. exchange takes the request as its reader would,
    // so the next check starts from false.
    scene->tick(10.0f);
    EXPECT_TRUE(std::exchange(scene->music_restart, false));
    scene->tick(1'000'000.0f);
    EXPECT_FALSE(scene->music_restart);
    scene->tick(1'800'011.0f);
    EXPECT_TRUE(scene->music_restart);
}

// A yaw of 350 is 10 degrees short of home, so the return goes through −10 and keeps two thirds of
// it: −6.67. The later 0.1 would leave 0.067, near enough to be set to exactly 0, which ends the
// return.
TEST_F(LivingGl, TheTickEasesTheCameraBackAndReadsTheTileUnderTheFocus) {
    scene->camera_returning = true;
    scene->camera_yaw = 350.0f;
    scene->focus = {-250.0f, 150.0f, 0.0f};
    tick();
    EXPECT_NEAR(scene->camera_yaw, -6.6667f, 1e-3f);
    EXPECT_TRUE(scene->camera_returning);
    ASSERT_TRUE(scene->terrain);
    EXPECT_EQ(scene->focus_tile, scene->terrain->layer1[256]);  // column 0, row 1
    scene->camera_yaw = 0.1f;
    tick();
    EXPECT_EQ(scene->camera_yaw, 0.0f);
    EXPECT_FALSE(scene->camera_returning);
    // The water frame runs on and the tick is marked for the frame.
    EXPECT_EQ(scene->terrain->water_frame, 2u);
    EXPECT_TRUE(scene->ticked);
    EXPECT_EQ(scene->frame_ticks, 2u);
}

// Two equal scenes run the same tick, one with a hit list that begins with the end mark 0xFFFF,
// the other with none. The two entries behind the mark must leave no trace: random state, sounds
// and waiting casts are compared.
TEST_F(LivingGl, AHitListStartingWithTheEndMarkIsProcessedAsEmpty) {
    auto other = std::make_unique<WorldScene>(*ctx, 0);
    for (WorldScene* s : {scene.get(), other.get()}) {
        s->hero.emplace(KNIGHT, 136, 136, 4, 0, &*s->terrain);
        s->vis.hero_id = 100;
        s->put_player(*ctx, 0x4000, KNIGHT, 131, 136, 4, dressed(KNIGHT, 131, 136, 4));
        s->spawn(*ctx, 7, 0, 132, 136, "beast");
        // The monster's id sits in the upper half of the aim word, so this cast of player 0x4000
        // is aimed at monster 7. It gives both ticks some work whose result can be compared.
        s->vis.pending_casts[sel::Target{sel::PLAYER, 0x4000}] = 7u << 16;
    }
    scene->hits = {{0xFFFF, 0, 0, 0}, {1, 0x4000, 0, 0}, {2, 0, 0, 0}};
    scene->tick(clock);
    other->tick(clock);
    EXPECT_TRUE(scene->hits.empty());
    EXPECT_EQ(scene->rng, other->rng);
    EXPECT_EQ(scene->pending_sounds, other->pending_sounds);
    EXPECT_EQ(scene->vis.pending_casts, other->vis.pending_casts);
}

TEST_F(LivingGl, TheWalkingHeroQueuesFootstepsOfItsGround) {
    scene->hero.emplace(KNIGHT, 130, 130, 4, 0, &*scene->terrain);
    const auto walk = [&](bool swimming_action) {
        std::vector<walk::Cell> path;
        for (std::uint8_t x = 130; x < 140; ++x)
            path.emplace_back(x, 130);
        // Put back to the centre of cell (130, 130), because the first walk has moved the hero
        // away and the second must cover the same ten cells.
        scene->hero->walker.position = {13050.0f, 13050.0f, scene->hero->walker.position.z};
        vorn_3d::scenes::world::living::start_walk(scene->hero->walker, path);
        scene->pending_sounds.clear();
        std::size_t steps = 0;
        for (int i = 0; i < 40; ++i) {
            // The tick reads the ground tile under the focus, not under the hero, so the focus has
            // to follow the hero before each tick.
            scene->focus = scene->hero->walker.position;
            // Action 30 is set anew before each tick, so that a walking action the tick may have
            // chosen does not carry over into the next one.
            if (swimming_action)
                scene->hero->anim.action = 30;
            tick();
            steps += static_cast<std::size_t>(std::count_if(
                scene->pending_sounds.begin(), scene->pending_sounds.end(),
                [](std::uint16_t c) { return c == 8 || c == 9; }));
            scene->pending_sounds.clear();
        }
        return steps;
    };
    // The plain walk is checked first: without footsteps there, the silence of the second walk
    // would prove nothing.
    EXPECT_GT(walk(false), 0u);
    EXPECT_EQ(walk(true), 0u);
}

// The tick steps the timers of what the interface draws: its notice lines and the castle
// entry's countdown.
TEST_F(LivingGl, SixNoticeLinesScrollOneEvery301TicksAndTheCastleCountdownStopsAtZero) {
    auto& notices = scene->interface.notices;
    for (int i = 0; i < 6; ++i)
        notices.push("line " + std::to_string(i), 1);
    // With 300 on the countdown, 300 ticks still leave the first line and the 301st removes it.
    // The second round of 300 and 1 shows that the countdown was set back to the same length by
    // the scroll.
    notices.countdown = 300;
    tick(300);
    EXPECT_EQ(notices.lines.front().text, "line 0");
    tick(1);
    EXPECT_EQ(notices.lines.front().text, "line 1");
    tick(300);
    EXPECT_EQ(notices.lines.front().text, "line 1");
    tick(1);
    EXPECT_EQ(notices.lines.front().text, "line 2");

    // A countdown of 2 gets three ticks, one more than it needs, so the last one meets a zero. It
    // must stay there, and the window stays open.
    scene->interface.npc_window = ui::interface::CastleEntry{2};
    tick(3);
    ASSERT_TRUE(scene->interface.npc<ui::interface::CastleEntry>());
    EXPECT_EQ(scene->interface.npc<ui::interface::CastleEntry>()->countdown, 0u);
}

TEST_F(LivingGl, MonstersFindPathsOfAtMostFifteenCellsAndTheWalkGridMarksActors) {
    scene->spawn(*ctx, 7, 0, 120, 120, "beast");
    auto& m = scene->monsters.at(7);
    // The goal lies farther off than one path may reach. The path is cut to 15 cells, its start
    // included, and at least 2 are needed for the monster to move at all.
    m.goal = {160, 160};  // 40 cells off
    tick();
    EXPECT_TRUE(m.walker.walking);
    EXPECT_LE(m.walker.path.size(), 15u);
    EXPECT_GE(m.walker.path.size(), 2u);
    ASSERT_EQ(scene->walk_grid.size(), 65536u);
    const auto cell = std::size_t{120} * 256 + 120;
    // The grid is indexed by row · 256 + column, and the bit of value 2 marks an occupied cell.
    // After one tick the monster is still within its first cell.
    EXPECT_NE(scene->walk_grid[cell] & 2, 0);
    // A dying monster gets no new path.
    scene->spawn(*ctx, 8, 0, 100, 100, "other");
    auto& d = scene->monsters.at(8);
    d.dying = 1;
    d.goal = {110, 100};
    tick();
    EXPECT_FALSE(d.walker.walking);
}

// ------------------------------------------------------------------ offline scenario

TEST_F(LivingGl, OfflineStrollsApplyInListOrderUpToFifteenCells) {
    scene->put_player(*ctx, 0x4000, KNIGHT, 130, 130, 1, dressed(KNIGHT, 130, 130, 1));
    auto& c = scene->characters.at(0x4000);
    // Offsets in cells and the time at which they are due. At 500 the first three are due together
    // and applied in list order, so the last of them stands: 40 cells to the left, cut to 15 with
    // the start, which ends at 130 − 14 = 116. The fourth waits for 9000.
    scene->scenario.stroll = {{0, 0, 500.0f}, {3, 0, 500.0f}, {-40, 0, 500.0f}, {2, 2, 9000.0f}};
    scene->offline(*ctx, 400.0f);
    EXPECT_FALSE(c.walker.walking);
    scene->offline(*ctx, 500.0f);
    ASSERT_TRUE(c.walker.walking);
    ASSERT_EQ(c.walker.path.size(), 15u);  // the second replaced the first
    EXPECT_EQ(c.walker.path.back(), (walk::Cell{116, 130}));
    EXPECT_EQ(scene->scenario.stroll.size(), 1u);
}

TEST_F(LivingGl, OfflineCastsWithoutMonstersAimThreeCellsAhead) {
    scene->put_player(*ctx, 0x4000, KNIGHT, 130, 130, 1, dressed(KNIGHT, 130, 130, 1));
    scene->put_player(*ctx, 0x4001, KNIGHT, 140, 140, 3, dressed(KNIGHT, 140, 140, 3));
    scene->scenario.cast = {{9, 0.0f}};
    scene->offline(*ctx, 0.0f);
    // A reference into the scene, so the checks further down see the word that the second cast
    // writes.
    const auto& casts = scene->vis.pending_casts;
    ASSERT_TRUE(casts.contains(sel::Target{sel::PLAYER, 0x4000}));
    // Direction 1 faces 0 degrees (toward −y), direction 3 faces 90 (toward +x).
    EXPECT_EQ(casts.at(sel::Target{sel::PLAYER, 0x4000}), 0u << 24 | 127u << 16 | 130u << 8 | 1u);
    EXPECT_EQ(casts.at(sel::Target{sel::PLAYER, 0x4001}), 64u << 24 | 140u << 16 | 143u << 8 | 1u);
    // With a monster, a skill aimed at actors takes its id.
    scene->spawn(*ctx, 9, 0, 131, 131, "beast");
    scene->scenario.cast = {{1, 0.0f}};
    scene->offline(*ctx, 1.0f);
    // Skill 1 aims at actors, unlike 9, which aims at a place. The new word replaces the old one
    // whole: id 9 in the upper half, and bit 0, which marks a place aim, is clear.
    EXPECT_EQ(casts.at(sel::Target{sel::PLAYER, 0x4000}), 9u << 16);
}

TEST_F(LivingGl, OfflineKillLeavesTheDyingAloneAndDropsHappenOnce) {
    scene->spawn(*ctx, 1, 0, 132, 134, "a");
    scene->spawn(*ctx, 2, 2, 134, 132, "b");
    // Already in the middle of dying. A kill that hit it again would put it back to 1, the value
    // with which monster 1 starts, and its death would begin anew.
    scene->monsters.at(2).dying = 9;
    scene->scenario.kill_at = 100.0f;
    const app::Dropped gold{app::Dropped::Gold{300}, 135, 135};
    scene->scenario.ground = {gold, gold};
    // The drops have no time of their own, so this first call lays them down, although the kill is
    // not due before 100. Two equal drops still become two items, with ids counted from 1.
    scene->offline(*ctx, 50.0f);
    EXPECT_EQ(scene->ground_items.items.size(), 2u);
    EXPECT_TRUE(scene->ground_items.items.contains(1));
    EXPECT_TRUE(scene->ground_items.items.contains(2));
    EXPECT_EQ(scene->monsters.at(1).dying, 0);
    scene->offline(*ctx, 100.0f);
    EXPECT_EQ(scene->monsters.at(1).dying, 1);
    EXPECT_EQ(scene->monsters.at(2).dying, 9);
    EXPECT_FALSE(scene->scenario.kill_at);
    EXPECT_TRUE(scene->scenario.ground.empty());
}

// Monster 3 is one cell from the first player and monster 4 four cells, so distance alone would
// choose 3. It is dying, and the strike goes to 4.
TEST_F(LivingGl, OfflineRavenStrikesGoAtTheNearestLivingMonster) {
    auto d = dressed(KNIGHT, 130, 130, 1);
    d.slots[app::Dressed::kLeftHand] = {true, 13, 5, 0, 0, 0};
    scene->put_player(*ctx, 0x4000, KNIGHT, 130, 130, 1, d);
    scene->put_player(*ctx, 0x4001, KNIGHT, 140, 140, 1, dressed(KNIGHT, 140, 140, 1));
    scene->spawn(*ctx, 3, 0, 131, 131, "near but dying");
    scene->monsters.at(3).dying = 4;
    scene->spawn(*ctx, 4, 0, 134, 134, "beast");
    // The raven comes into being in the tick, so one has to run before the strike is due;
    // otherwise there would be nothing to send.
    tick();
    ASSERT_EQ(scene->ravens.ravens.size(), 1u);  // only the first holds a raven
    scene->scenario.raven = {{0, 100.0f}};
    scene->offline(*ctx, 100.0f);
    const auto& r = scene->ravens.ravens.front();
    EXPECT_EQ(r.strike_target, std::optional<std::uint16_t>(4));
    EXPECT_EQ(r.state, 5);  // diving
    EXPECT_TRUE(scene->scenario.raven.empty());
}

TEST_F(LivingGl, OfflineLevelUpShowsOnTheHeroThenEachCharacterOnce) {
    scene->hero.emplace(KNIGHT, 136, 136, 4, 0, &*scene->terrain);
    scene->vis.hero_id = 100;
    // The higher id is put in first, so that the order found below, 0x4000 before 0x4001, follows
    // the ids and not the order of arrival.
    scene->put_player(*ctx, 0x4001, KNIGHT, 140, 140, 3, dressed(KNIGHT, 140, 140, 3));
    scene->put_player(*ctx, 0x4000, ELF, 130, 130, 1, dressed(ELF, 130, 130, 1));
    scene->effects.recording.on = true;
    scene->model_effects.recording.on = true;
    scene->scenario.level_up_at = 300.0f;
    scene->offline(*ctx, 299.0f);
    EXPECT_TRUE(scene->effects.recording.calls.empty());
    ASSERT_TRUE(scene->scenario.level_up_at);
    scene->pending_sounds.clear();

    scene->offline(*ctx, 300.0f);
    EXPECT_FALSE(scene->scenario.level_up_at);
    // Fifteen rising flares at each actor, aimed at its own place and turned by its facing:
    // the hero first, then the characters in id order.
    const struct {
        const character::Character& actor;
        std::uint16_t id;
    } order[] = {{*scene->hero, 100},
                 {scene->characters.at(0x4000), 0x4000},
                 {scene->characters.at(0x4001), 0x4001}};
    const auto joints = scene->effects.recording.of<effects::recording::Joint>();
    ASSERT_EQ(joints.size(), 45u);
    for (std::size_t n = 0; n < joints.size(); ++n) {
        // 45 joints in groups of 15: entries 0 to 14 belong to the hero, 15 to 29 to 0x4000 and 30
        // to 44 to 0x4001.
        const auto& [actor, id] = order[n / 15];
        const glm::vec3 at = actor.walker.position;
        EXPECT_EQ(joints[n].bitmap, 2056u) << n;
        EXPECT_EQ(joints[n].sub_kind, 0u) << n;
        EXPECT_EQ(joints[n].scale, 40.0f) << n;
        EXPECT_EQ(joints[n].position, at) << n;
        EXPECT_EQ(joints[n].target, at) << n;
        EXPECT_EQ(joints[n].angles, glm::vec3(0, 0, actor.walker.facing)) << n;
        EXPECT_EQ(joints[n].owner, effects::joints::Owner::actor(id)) << n;
    }
    // One level-up model effect and one sound each, owned by the actor.
    const auto creates = scene->model_effects.recording.of<model_effects::recording::Create>();
    // The recording may hold other kinds too, so the list is filtered by kind 2071. Comparing the
    // owners as a list checks the number and the order at once.
    std::vector<std::optional<std::uint16_t>> owners;
    for (const auto& c : creates)
        if (c.made.kind == 2071)
            owners.push_back(c.made.actor);
    EXPECT_EQ(owners, (std::vector<std::optional<std::uint16_t>>{100, 0x4000, 0x4001}));
    EXPECT_EQ(std::ranges::count(scene->pending_sounds, 152), 3);
    // Once only.
    scene->effects.recording.calls.clear();
    scene->offline(*ctx, 900.0f);
    EXPECT_TRUE(scene->effects.recording.calls.empty());
}

TEST_F(LivingGl, OfflineActsTurnEachCharacterToItsNearestDirectionAndPlayTheAction) {
    // Facing 100 gives trunc(3.72) = 3, so 90; 350 gives 9 % 8 = 1, so 0; 300 gives 8 % 8 = 0, so
    // −45, not 315; 23 gives trunc(2.01) = 2, so 45, just past the 22.5 border.
    const struct {
        std::uint16_t id;
        std::uint8_t class_byte;
        float facing, turned;  // trunc(1 + (facing + 22.5) / 45) % 8, then (d − 1) · 45
    } rows[] = {{0x4000, KNIGHT, 100.0f, 90.0f},
                {0x4001, ELF, 350.0f, 0.0f},
                {0x4002, KNIGHT, 300.0f, -45.0f},
                {0x4004, KNIGHT, 23.0f, 45.0f}};
    std::uint8_t x = 130;
    for (const auto& r : rows) {
        scene->put_player(*ctx, r.id, r.class_byte, x, 130, 1, dressed(r.class_byte, x, 130, 1));
        auto& c = scene->characters.at(r.id);
        c.walker.facing = r.facing;
        c.walker.position.x += 30.0f;  // off its cell's centre, walking
        c.walker.walking = true;
        c.walker.path = {{x, 130}, {x, 131}};
        x += 4;
    }
    // A rider of the horse refuses every server action.
    auto rider = dressed(KNIGHT, 150, 130, 1);
    rider.slots[app::Dressed::kCompanion] = {true, 13, 4, 0, 0, 0};
    scene->put_player(*ctx, 0x4003, KNIGHT, 150, 130, 1, rider);
    // The same facing that the first row turns to 90, so the unchanged 100 at the end means the
    // rider was refused, not that it happened to face right.
    scene->characters.at(0x4003).walker.facing = 100.0f;
    const auto rider_action = scene->characters.at(0x4003).anim.action;
    scene->pending_sounds.clear();

    scene->scenario.act = {{18, 200.0f}, {130, 5000.0f}};
    scene->offline(*ctx, 200.0f);
    ASSERT_EQ(scene->scenario.act.size(), 1u);
    EXPECT_EQ(scene->scenario.act[0].code, 130);
    for (const auto& r : rows) {
        const auto& c = scene->characters.at(r.id);
        SCOPED_TRACE(r.id);
        EXPECT_EQ(c.walker.facing, r.turned);
        // The act puts the figure back on its cell's centre, undoing the 30 units it was off, and
        // drops the rest of its path, so that the action is played on the spot.
        EXPECT_EQ(c.walker.position.x, (float(c.walker.cell.first) + 0.5f) * 100.0f);
        EXPECT_FALSE(c.walker.walking);
        EXPECT_TRUE(c.walker.path.empty());
        EXPECT_EQ(c.anim.action, 152u);  // code 18, with clip 111
    }
    EXPECT_EQ(scene->pending_sounds, (std::vector<std::uint16_t>{111, 111, 111, 111}));
    EXPECT_EQ(scene->characters.at(0x4003).walker.facing, 100.0f);
    EXPECT_EQ(scene->characters.at(0x4003).anim.action, rider_action);

    // Pose 130: 203, and 204 for the elf class; no sound.
    scene->offline(*ctx, 5000.0f);
    EXPECT_EQ(scene->characters.at(0x4000).anim.action, 203u);
    EXPECT_EQ(scene->characters.at(0x4001).anim.action, 204u);
    EXPECT_EQ(scene->pending_sounds.size(), 4u);
    EXPECT_TRUE(scene->scenario.act.empty());
}

// The cast has no aim of its own: each living monster looks for the nearest character, turns to it
// and keeps it as its target. Monster 1 is nearest to 0x4000, monster 2 to 0x4001.
TEST_F(LivingGl, OfflineMonsterCastsAimEachLivingMonsterAtItsNearestCharacter) {
    // Without characters nothing happens, and the cast is used up.
    scene->spawn(*ctx, 1, 0, 131, 131, "near a");
    scene->scenario.monster_cast = {{3, 100.0f}};
    scene->offline(*ctx, 100.0f);
    EXPECT_TRUE(scene->scenario.monster_cast.empty());
    EXPECT_FALSE(scene->monsters.at(1).target);
    EXPECT_TRUE(scene->pending_sounds.empty());

    scene->put_player(*ctx, 0x4000, KNIGHT, 130, 133, 1, dressed(KNIGHT, 130, 133, 1));
    scene->put_player(*ctx, 0x4001, KNIGHT, 140, 140, 1, dressed(KNIGHT, 140, 140, 1));
    // The hero stands right by monster 2 but is not a character: the casts go to characters.
    scene->hero.emplace(KNIGHT, 138, 137, 4, 0, &*scene->terrain);
    scene->vis.hero_id = 100;
    scene->spawn(*ctx, 2, 0, 138, 138, "near b");
    scene->spawn(*ctx, 3, 0, 130, 132, "dying");
    // Monster 3 stands next to 0x4000 and would have a target at once if it were alive. Its facing
    // is kept to show that it is not even turned.
    scene->monsters.at(3).dying = 4;
    const float dying_facing = scene->monsters.at(3).walker.facing;
    scene->scenario.monster_cast = {{3, 200.0f}};
    scene->offline(*ctx, 200.0f);
    const struct { std::uint16_t monster, target; } rows[] = {{1, 0x4000}, {2, 0x4001}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.monster);
        const auto& m = scene->monsters.at(r.monster);
        const auto& c = scene->characters.at(r.target);
        EXPECT_EQ(m.target, std::optional<std::uint16_t>(r.target));
        EXPECT_EQ(m.skill, 3);
        EXPECT_EQ(m.walker.facing, walk::create_angle(m.walker.position.x, m.walker.position.y,
                                                      c.walker.position.x, c.walker.position.y));
        EXPECT_EQ(m.anim.action, 3u);  // a monster's first cast swing
    }
    EXPECT_FALSE(scene->monsters.at(3).target);
    EXPECT_EQ(scene->monsters.at(3).walker.facing, dying_facing);
    EXPECT_EQ(scene->pending_sounds, (std::vector<std::uint16_t>{80, 80}));  // skill 3's clip
}

// One frame is 20 ms: the tick runs on even frames, so every 40 ms, and the scenario in each frame
// after it. The stroll starts at frame 5, the swing at 30, the cast at 45 and the kill at 65. The
// pictures are taken at 800 ms, after the swing, and at 1800 ms, 500 ms into the deaths.
TEST_F(LivingGl, OfflineRunShowsWalkingFightingFiguresAndMonsters) {
    scene->view_cell = std::pair{134.0f, 134.0f};
    scene->put_player(*ctx, 0x4000, ELF, 131, 136, 4, dressed(ELF, 131, 136, 4));
    scene->put_player(*ctx, 0x4001, KNIGHT, 137, 133, 6, dressed(KNIGHT, 137, 133, 6));
    scene->spawn(*ctx, 0, 0, 133, 132, "beast");
    scene->spawn(*ctx, 1, 2, 135, 135, "brute");
    scene->spawn(*ctx, 2, 34, 132, 135, "guard");
    scene->scenario.stroll = {{2, 1, 100.0f}};
    scene->scenario.swing_at = 600.0f;
    scene->scenario.cast = {{9, 900.0f}};
    scene->scenario.kill_at = 1300.0f;
    const auto at_start = scene->characters.at(0x4000).walker.position;
    std::vector<testkit::Picture> shots;
    float t = 0.0f;
    for (int frame_no = 0; frame_no <= 90; ++frame_no, t += 20.0f) {
        if (frame_no % 2 == 0)
            scene->tick(t);
        scene->offline(*ctx, t);
        if (frame_no == 40 || frame_no == 90) {
            gfx::Frame f = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
            scene->draw_pass(f, t);
            const auto file = testkit::pictures_dir() /
                              ("living_offline_" + std::to_string(frame_no) + ".png");
            auto pic = testkit::render_png(ctx->gfx, f, file);
            ASSERT_TRUE(pic) << pic.error();
            shots.push_back(std::move(*pic));
        }
    }
    const auto moved = scene->characters.at(0x4000).walker.position - at_start;
    // Half a cell, summed over both axes. The stroll of (2, 1) leaves plenty of room above that,
    // so the check does not depend on the exact walking speed.
    EXPECT_GT(std::abs(moved.x) + std::abs(moved.y), 50.0f) << "the stroll did not walk";
    for (const auto& [id, m] : scene->monsters)
        EXPECT_NE(m.dying, 0) << "monster " << id;
    // Figures were drawn: the drawn list holds both players and the monsters.
    EXPECT_GE(scene->drawn.size(), 4u);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].rgba, shots[1].rgba);
    // The figures stand in the middle of the picture: far more than the sky's few colours there.
    std::set<std::uint32_t> colours;
    // Every second pixel of a square of 200 by 200 around the centre, 10'000 samples in all. The
    // colours are packed without their alpha, so the set counts visible differences.
    for (std::uint32_t y = 140; y < 340; y += 2)
        for (std::uint32_t x = 220; x < 420; x += 2) {
            const auto c = shots[1].at(x, y);
            colours.insert(std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]);
        }
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace
