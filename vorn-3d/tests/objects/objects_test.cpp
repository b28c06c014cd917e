// Map objects: reading the scrambled object list with its per-map set-up and marks, the tick's
// fade and animation, and which objects the main drawing pass draws, marks seen and hands on.
#include "base/game_random.hpp"
#include "effects/effects.hpp"
#include "objects/objects.hpp"
#include "sound/sound.hpp"
#include "terrain/terrain.hpp"

#include <testkit/audio.hpp>
#include <testkit/effects_fakes.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/object_writer.hpp>
#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace vorn_3d;
using objects::Object;
using objects::Objects;
using testkit::ObjectRecord;

namespace {

// One action of one frame on a single root bone, with a textured box 80 units wide and 80 high.
// The result is the bytes of a model file, ready to be written under an Object folder.
std::vector<std::uint8_t> box_model() {
    testkit::ModelBuilder b("Box");
    b.action(1);
    b.bone(-1);
    const auto m = b.mesh("box.jpg", 0);
    b.box(m, {-40, -40, 0}, {40, 40, 80});
    return b.file();
}

// Each test gets its own temporary data directory: it writes the lists, models and clips it needs
// there, then calls read. A file must be in place before read, since the returned Objects holds
// what was found at that moment.
class ObjectsLoad : public ::testing::Test {
protected:
    // The data directory is opened again on each call and the Sound replaced, so clips registered
    // by an earlier read are gone. The texture slots are not replaced; a test that compares slots
    // between maps has to reset them itself.
    Objects read(std::uint8_t map) {
        auto data = data::DataDir::open(dir.path());
        EXPECT_TRUE(data) << data.error();
        sound.emplace(*data);
        return Objects::read(*data, slots, *sound, map, testkit::test_scramble());
    }
    // Here f is the folder number, not the map: for most maps it is the map plus one, so list(2,
    // ...) goes with read(1). A given count replaces the one stored in the file, which lets a test
    // make the two disagree. The scramble must be the one read uses.
    void list(int f, const std::vector<ObjectRecord>& records,
              std::optional<std::int16_t> count = std::nullopt) {
        testkit::write_file(dir / fmt::format("World{}/EncTerrain{}.obj", f, f),
                            testkit::object_list_file(records, testkit::test_scramble(), count));
    }
    testkit::TempDir dir;
    testkit::TextureSlots slots;
    // Outlives read so that a test can play clips on it afterwards and ask what was heard.
    std::optional<sound::Sound> sound;
};

TEST(ObjectRecords, ShortAndNegativeListsGiveNothing) {
    // Three bytes are too short to hold even the list's own header.
    EXPECT_TRUE(objects::parse_records(std::vector<std::uint8_t>{0, 0, 1}).empty());
    // The two records are really there, so the empty result comes from the negative count alone.
    auto minus = testkit::object_list_plain({{1}, {2}}, -5);
    EXPECT_TRUE(objects::parse_records(minus).empty());
    // A count beyond the records stops at the last whole one; a cut record is not read.
    auto many = testkit::object_list_plain({{1}, {2}, {3}}, 40);
    many.resize(many.size() - 1);
    const auto r = objects::parse_records(many);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kind, 2);
    // A shorter count stops early.
    EXPECT_EQ(objects::parse_records(testkit::object_list_plain({{1}, {2}, {3}}, 1)).size(), 1u);
}

TEST_F(ObjectsLoad, ReadsRecordsSkippingKindsAbove159) {
    // The stored count of 3 covers kinds 5, 160 and 7. Kind 160 uses up one of the three without
    // becoming an object.
    list(2, {{5, {100, 200, 3}, {0, 0, 90}, 1.5f}, {160}, {7}, {8}}, 3);
    // The number in a model's file name is one above its slot: Object06 fills models[5]. No other
    // model file exists, so slot 6 stays empty and loading still goes through.
    testkit::write_file(dir / "Object2/Object06.bmd", box_model());
    const Objects s = read(1);
    ASSERT_EQ(s.objects.size(), 2u);  // 160 skipped but counted: kind 8 is beyond the count
    EXPECT_EQ(s.objects[0].kind, 5u);
    EXPECT_EQ(s.objects[0].position, glm::vec3(100, 200, 3));
    EXPECT_EQ(s.objects[0].angles.z, 90.0f);
    EXPECT_EQ(s.objects[0].scale, 1.5f);
    EXPECT_EQ(s.objects[1].kind, 7u);
    EXPECT_EQ(s.models.size(), 160u);
    EXPECT_TRUE(s.models[5]);
    EXPECT_FALSE(s.models[6]);
    EXPECT_EQ(s.objects[0].alpha, 1.0f);
    EXPECT_EQ(s.objects[0].view_margin, -30.0f);
    EXPECT_FALSE(s.objects[0].seen);
}

// Neither failure ends the load: with no World3 list the objects are empty, and a file that is not
// a model leaves its slot empty. Each puts its own line in the log.
TEST_F(ObjectsLoad, MissingListAndBrokenModelAreLogged) {
    testkit::write_file(dir / "Object3/Object01.bmd", std::string_view("not a model"));
    testkit::LogCapture log;
    const Objects s = read(2);
    EXPECT_TRUE(s.objects.empty());
    EXPECT_TRUE(log.contains("object list of map 2 not loaded: "));
    EXPECT_TRUE(log.contains("model not loaded: "));
    EXPECT_FALSE(s.models[0]);
}

// Map 0 finds its models through a table of names instead of numbered files. Object14 would fill
// slot 13 by the numbering rule, but the table has no entry there, so the file is ignored; Tree01
// goes to slot 0 and Candle01 to slot 150.
TEST_F(ObjectsLoad, Map0KindTableLeavesGapsEmpty) {
    testkit::write_file(dir / "Object1/Tree01.bmd", box_model());
    testkit::write_file(dir / "Object1/Object14.bmd", box_model());
    testkit::write_file(dir / "Object1/Candle01.bmd", box_model());
    list(1, {{52}, {133}, {90}});
    const Objects s = read(0);
    EXPECT_TRUE(s.models[0]);
    EXPECT_FALSE(s.models[13]);
    EXPECT_TRUE(s.models[150]);
    ASSERT_EQ(s.objects.size(), 3u);
    // The objects keep the order of the list, so the indexes 0, 1 and 2 are kinds 52, 133 and 90.
    EXPECT_EQ(s.objects[0].blend_mesh, 1);
    EXPECT_EQ(s.objects[1].hidden_mesh, -2);
    EXPECT_EQ(s.objects[1].tall, 1);
    EXPECT_EQ(s.objects[1].bbox_max.z, 160.0f);
    EXPECT_EQ(s.objects[2].anim_speed, 0.3f);
}

// No list is written here: the five objects are added by the load itself and do not depend on the
// file. Their kind is 480, which is why this map needs 481 slots where map 1 has 160.
TEST_F(ObjectsLoad, Map30StartsWithFiveCastleObjects) {
    const Objects s = read(30);
    EXPECT_EQ(s.models.size(), 481u);
    ASSERT_EQ(s.objects.size(), 5u);
    for (const Object& o : s.objects) {
        EXPECT_EQ(o.kind, 480u);
        EXPECT_EQ(o.position.y, 11300.0f);
        EXPECT_EQ(o.position.z, 270.0f);
    }
    EXPECT_EQ(s.objects[4].position.x, 12300.0f);
}

// The mark step stops after the first 200 objects, so index 199 is tall with a raised box while
// index 200 keeps the unmarked 0 and 80. The hidden mesh is set for both, as the set-up by kind
// has no such limit.
TEST_F(ObjectsLoad, OnlyTwoHundredObjectsAreMarked) {
    std::vector<ObjectRecord> r(201, ObjectRecord{60});
    list(2, r);
    const Objects s = read(1);
    ASSERT_EQ(s.objects.size(), 201u);
    EXPECT_EQ(s.objects[199].tall, 1);
    EXPECT_EQ(s.objects[199].bbox_max.z, 160.0f);
    EXPECT_EQ(s.objects[200].tall, 0);
    EXPECT_EQ(s.objects[200].bbox_max.z, 80.0f);
    EXPECT_EQ(s.objects[200].hidden_mesh, -2);
}

// Maps 12 and 16 both take World12 and Object12, so the usual map plus one does not hold for them.
// Files written once must serve both loads.
TEST_F(ObjectsLoad, EventMapsShareFolderTwelve) {
    list(12, {{4}});
    testkit::write_file(dir / "Object12/Object05.bmd", box_model());
    for (const std::uint8_t map : {12, 16}) {
        const Objects s = read(map);
        ASSERT_EQ(s.objects.size(), 1u) << int(map);
        EXPECT_TRUE(s.models[4]);
    }
}

TEST_F(ObjectsLoad, PerMapSetUp) {
    list(3, {{20, {0, 0, 0}, {0, 0, -725.7f}}, {91}});
    Objects s = read(2);
    ASSERT_EQ(s.objects.size(), 2u);
    // Whole turns and the fraction are dropped, toward zero: -725.7 plus two turns is -5.7, which
    // becomes -5. Rounding down would give -6. The start angles are taken after this step and so
    // hold the same -5.
    EXPECT_EQ(s.objects[0].angles.z, -5.0f);
    EXPECT_EQ(s.objects[0].start_angles.z, -5.0f);
    EXPECT_EQ(s.objects[1].hidden_mesh, -2);
    EXPECT_EQ(s.objects[1].bbox_max.z, 160.0f);

    // Kind 86 on map 55 ignores its record: listed position, angles and scale are all overwritten.
    // Kind 90 shows that a scale can be replaced for another kind too.
    list(56, {{86, {1, 2, 3}, {4, 5, 6}, 2.0f}, {90}});
    s = read(55);
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[0].position, glm::vec3(8600, 25000, 5000));
    EXPECT_EQ(s.objects[0].angles, glm::vec3(0));
    EXPECT_EQ(s.objects[0].scale, 60.0f);
    EXPECT_EQ(s.objects[1].scale, 110.0f);

    list(31, {{83}, {4}, {79, {7, 8, 9}}});
    s = read(30);
    // The five objects the load adds come first, so the three listed ones start at index 5.
    ASSERT_EQ(s.objects.size(), 8u);
    EXPECT_EQ(s.objects[5].hidden_mesh, -1);  // kind 83 shows while closed
    EXPECT_EQ(s.objects[6].hidden_mesh, -2);  // kind 4 shows only when open
    EXPECT_EQ(s.objects[7].position, glm::vec3(7, 8, 9));  // the banner stands as listed
}

// One table holds the expected state for many kinds, and the loop at the end turns it into one
// object list per map. A row that names only map and kind states that this kind gets no set-up at
// all there.
TEST_F(ObjectsLoad, SetUpOfMaps3To72ByKind) {
    // What each kind has after loading; the other fields keep their load values.
    struct Row {
        std::uint8_t map;
        std::uint16_t kind;
        int blend = -1;
        int hidden = -1;
        float speed = 0.16f;
        bool start = false;  // start_position copied from the position
        float z = 300.0f;
    };
    std::vector<Row> rows = {
        {3, 1, 1},
        {3, 9, 3},
        {3, 17, 0},
        {3, 19, 0},
        {3, 37, 0},
        {3, 18, 2},
        {3, 38, -1, -2},
        {3, 2},
        {7, 39, -1, -2},
        {7, 38},
        {39, 0, -1, -1, 0.16f, false, -1700.0f},
        {39, 1},
        {71, 58, 0},
        {72, 58},
        {71, 52},  // map 71 lends only its kinds 0..3 map-0 tuning
    };
    // These kinds of map 39 have their whole body hidden from the start, and nothing else about
    // them changes.
    for (const std::uint16_t kind : {32, 47, 51, 52, 53, 54, 57, 58, 70})
        rows.push_back({39, kind, -1, -2});
    // Kinds 0..3 of maps 71 and 72 take map 0's kinds 52, 90, 97 and 98.
    for (const std::uint8_t map : {71, 72}) {
        rows.push_back({map, 0, 1});
        rows.push_back({map, 1, 1, -1, 0.3f});
        rows.push_back({map, 2, -1, -1, 0.3f});
        rows.push_back({map, 3, 2});
    }
    // The riven crag's inner rings hide until their stage and sink from where they stand; the
    // outer ring stays shown and sinks with it.
    for (std::uint8_t map = 18; map <= 23; ++map) {
        // The true in the fifth place asks for start_position to equal the loaded position, so
        // that later movement has a fixed point to be measured from.
        for (const std::uint16_t kind : {18, 21, 24, 29, 30, 35})
            rows.push_back({map, kind, -1, -2, 0.16f, true});
        for (const std::uint16_t kind : {0, 5, 13, 17})
            rows.push_back({map, kind, -1, -1, 0.16f, true});
        // These numbers lie between or just beside the ring kinds. They catch a range test that
        // takes in too much: they must stay shown and have no start position.
        for (const std::uint16_t kind : {6, 12, 22, 23, 36})
            rows.push_back({map, kind});
    }

    // Grouping by map lets each list be written and read once. Rows keep their order within a
    // group, so object i of a map belongs to row i.
    std::map<std::uint8_t, std::vector<Row>> by_map;
    for (const Row& r : rows)
        by_map[r.map].push_back(r);
    for (const auto& [map, of_map] : by_map) {
        std::vector<ObjectRecord> records;
        // All records share one position and one angle, so a difference between objects can only
        // come from the set-up of their kind.
        for (const Row& r : of_map)
            records.push_back({r.kind, {100, 200, 300}, {0, 0, 45}});
        list(map + 1, records);
        const Objects s = read(map);
        ASSERT_EQ(s.objects.size(), of_map.size()) << int(map);
        for (std::size_t i = 0; i < of_map.size(); ++i) {
            const Row& r = of_map[i];
            const Object& o = s.objects[i];
            const auto where = ::testing::Message() << "map " << int(map) << " kind " << r.kind;
            EXPECT_EQ(o.kind, r.kind) << where;
            EXPECT_EQ(o.blend_mesh, r.blend) << where;
            EXPECT_EQ(o.hidden_mesh, r.hidden) << where;
            EXPECT_EQ(o.anim_speed, r.speed) << where;
            EXPECT_EQ(o.position, glm::vec3(100, 200, r.z)) << where;
            // Without a start position the field must still be zero. The listed position is not
            // zero, so a copy made for the wrong kind shows up here.
            EXPECT_EQ(o.start_position, r.start ? o.position : glm::vec3(0)) << where;
            EXPECT_EQ(o.start_angles, glm::vec3(0)) << where;
            EXPECT_EQ(o.view_margin, -30.0f) << where;
        }
    }
}

TEST_F(ObjectsLoad, Map31PhasesFromAGeneratorStartedAtOneEachLoad) {
    // The generator from state 1 gives 41, 18467, 6334: phases 0.41, 4.67 and 3.34.
    list(32, {{27}, {3}, {54}, {27}});
    for (int load = 0; load < 2; ++load) {
        const Objects s = read(31);
        // Kind 3 takes no number from the generator: its phase stays 0 and kind 54 gets the second
        // draw, 18467. If it did draw, every later phase would shift by one.
        ASSERT_EQ(s.objects.size(), 4u);
        EXPECT_FLOAT_EQ(s.objects[0].phase, 0.41f) << load;
        EXPECT_EQ(s.objects[1].phase, 0.0f) << load;
        EXPECT_FLOAT_EQ(s.objects[2].phase, 4.67f) << load;
        EXPECT_FLOAT_EQ(s.objects[3].phase, 3.34f) << load;
    }
}

// The map list holds the maps next to each chrome range as well, such as 23 and 31 around 24 to
// 30, so that a limit moved by one fails.
TEST_F(ObjectsLoad, ChromeAndFlagTexturesByMap) {
    using Tex = std::optional<std::pair<gfx::TexId, bool>>;
    // Looks up the slot a path was given during the load and pairs it with the expected alpha
    // flag. It yields nothing if the path was never loaded, so it must be called after read.
    const auto id = [&](std::string_view path, bool alpha) -> Tex {
        const auto t = slots.id_of(path);
        return t ? Tex{{*t, alpha}} : std::nullopt;
    };
    for (const std::uint8_t map : {0, 3, 4, 8, 23, 24, 29, 30, 31, 34, 36, 37}) {
        // Forgets the paths of the previous map; otherwise a texture loaded there would still have
        // an id here.
        slots = {};
        const Objects s = read(map);
        const bool chrome = map == 4 || map == 8 || (map >= 24 && map <= 30) || map == 36;
        // Checked apart from the value: if the texture failed to load, both sides of the next
        // comparison would be empty and it would pass.
        EXPECT_EQ(s.chrome_texture.has_value(), chrome) << int(map);
        EXPECT_EQ(s.chrome_texture, chrome ? id("Effect\\Chrome01.jpg", false) : Tex{}) << int(map);
        EXPECT_EQ(s.flag_texture.has_value(), map == 30) << int(map);
        EXPECT_EQ(s.flag_texture, map == 30 ? id("Object31\\Flag.tga", true) : Tex{}) << int(map);
    }
    // A texture that does not load leaves its field absent and the others as they are.
    slots = {};
    slots.missing = {"Effect\\Chrome01.jpg"};
    const Objects castle = read(30);
    EXPECT_FALSE(castle.chrome_texture);
    EXPECT_TRUE(castle.flag_texture);
}

TEST_F(ObjectsLoad, MapClipsAreRegisteredByMap) {
    // The clip ids a map registers, first and last; the clips just outside exist as files too
    // and must stay silent.
    struct Row {
        std::uint8_t map;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> runs;
    };
    const Row rows[] = {
        {33, {{582, 613}}},
        {34, {{528, 557}}},
        {31, {{495, 495}}},
        {12, {{139, 139}}},
        {17, {{139, 139}}},
        {18, {{153, 153}}},
        {23, {{153, 153}}},
        {30, {{482, 482}}},
        {24, {{467, 481}}},
        {36, {{467, 481}}},
        {3, {}},
    };
    // Holds the first and last id of each run and their neighbours. Clip 482 serves twice: it is
    // just past the run of maps 24 and 36, and is itself the one clip of map 30.
    const std::uint16_t probes[] = {139, 140, 153, 154, 467, 481, 482, 483, 494, 495,
                                    496, 527, 528, 557, 558, 581, 582, 613, 614};
    for (const Row& row : rows) {
        // Asked of the terrain code rather than computed as map plus one, because some maps in the
        // table share a folder.
        const int f = terrain::folder_number(row.map);
        for (const std::uint16_t id : probes)
            testkit::write_file(dir / fmt::format("Sound/World{}/{}.wav", f, id),
                                testkit::tone_wav(20));
        const Objects s = read(row.map);
        std::vector<std::uint16_t> expected;
        for (const std::uint16_t id : probes) {
            // Every probe is played, registered or not. An unregistered clip leaves no entry, so
            // the heard ids must equal the expected ones in number and order.
            sound->play(id);
            for (const auto& [first, last] : row.runs)
                if (id >= first && id <= last)
                    expected.push_back(id);
        }
        std::vector<std::uint16_t> heard;
        for (const auto& h : sound->heard())
            heard.push_back(std::get<sound::Heard::Clip>(h.what).id);
        EXPECT_EQ(heard, expected) << int(row.map);
        EXPECT_EQ(s.water.has_value(), row.map == 24 || row.map == 36) << int(row.map);
    }
}

// ---------------------------------------------------------------- tick

class ObjectsTick : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::ModelBuilder b("Anim");
        b.action(10);
        b.action(10);
        b.bone(-1);
        const auto m = b.mesh("a.jpg", 0);
        b.box(m, {-10, -10, 0}, {10, 10, 20});
        s.models.resize(objects::SLOTS);
        s.hold_actions.resize(objects::SLOTS);
        s.models[125] = model::Model::with_textures(b.build(), slots, "", 1, 0);
        effects = effects::Effects::load(fake, 0);
    }
    // The reference points into the vector, so a further add may leave it dangling. Tests with
    // several objects go through s.objects[i] instead.
    Object& add(std::uint32_t kind, bool seen = true) {
        Object o;
        o.kind = kind;
        o.seen = seen;
        s.objects.push_back(o);
        return s.objects.back();
    }
    // Time is in milliseconds. Tile is what drives the roof fade on map 0: 4 fades out, 0 fades
    // back in. The value written to out is not checked by any test here.
    void tick(std::uint8_t tile = 0, float time = 0.0f) {
        float out = 0.0f;
        s.tick({}, nullptr, tile, rng, nullptr, effects, nullptr, time, out);
    }
    Objects s;
    testkit::TextureSlots slots;
    testkit::FakeTextures fake;
    effects::Effects effects;
    std::uint32_t rng = 7;
};

// Thirty ticks on tile 4 are more than the twenty a full fade takes, so an unseen object that was
// still stepped would have both fields changed.
TEST_F(ObjectsTick, UnseenObjectsAreFrozen) {
    add(125, false);
    for (int i = 0; i < 30; ++i)
        tick(4);
    EXPECT_EQ(s.objects[0].anim.frame, 0.0f);
    EXPECT_EQ(s.objects[0].alpha, 1.0f);
}

// The ends are compared exactly: the fade has to land on 0 and 1 themselves at the twentieth tick,
// with no rounding remainder left over.
TEST_F(ObjectsTick, Map0RoofFadesOutAndBackInTwentyTicks) {
    add(125);
    for (int i = 0; i < 19; ++i)
        tick(4);
    EXPECT_GT(s.objects[0].alpha, 0.0f);
    tick(4);
    EXPECT_EQ(s.objects[0].alpha, 0.0f);
    const float frame = s.objects[0].anim.frame;
    tick(4);
    EXPECT_EQ(s.objects[0].anim.frame, frame);  // faded out: no animation
    for (int i = 0; i < 19; ++i)
        tick(0);
    EXPECT_LT(s.objects[0].alpha, 1.0f);
    tick(0);
    EXPECT_EQ(s.objects[0].alpha, 1.0f);
}

TEST_F(ObjectsTick, FramesWrapHoldAndKeepHoldFrames) {
    Object& o = add(125);
    o.anim.frame = 9.9f;
    tick();
    // 9.9 plus the speed 0.16 is 10.06, and taking off the ten frames of the action leaves 0.06.
    // The prior frame is the whole part of the old one, 9.
    EXPECT_NEAR(o.anim.frame, 0.06f, 1e-4);
    EXPECT_EQ(o.anim.prior_frame, 9.0f);

    // Two frames early the wrap keeps the whole frame: 7.9 → 8.06 stays, 9.9 → 0.06.
    s.hold_frames = true;
    o.anim.frame = 7.9f;
    tick();
    EXPECT_NEAR(o.anim.frame, 8.06f, 1e-4);
    s.hold_frames = false;

    // A held action stops just before its end.
    o.anim.action = 1;
    o.anim.frame = 9.9f;
    // The flags are indexed by action, so action 1 of kind 125 is held and action 0 still wraps.
    // The 10.06 becomes 9.99, and the second tick shows that 10.15 is pulled back to the same
    // place.
    s.hold_actions[125] = {false, true};
    tick();
    EXPECT_NEAR(o.anim.frame, 9.99f, 1e-4);
    tick();
    EXPECT_NEAR(o.anim.frame, 9.99f, 1e-4);
}

// The first sound comes at once, at 1000. At 200000 the wait is not over, and the last two ticks,
// 300000 and 300001 ms after the first, may give only one more between them. By 700000 another is
// due, but with nothing in view none is queued.
TEST_F(ObjectsTick, Map31AmbienceOncePerFiveMinutes) {
    s.map = 31;
    add(3);
    tick(0, 1000.0f);
    tick(0, 200000.0f);
    tick(0, 301000.0f);
    tick(0, 301001.0f);
    EXPECT_EQ(effects.sound_queue, (std::vector<std::uint16_t>{495, 495}));
    s.objects[0].seen = false;
    tick(0, 700000.0f);
    EXPECT_EQ(effects.sound_queue.size(), 2u);
}

TEST_F(ObjectsTick, EventCountdownSaturates) {
    // The first tick reaches the smallest value and the second must stay on it; one more
    // subtraction would overflow a signed integer, which the language leaves undefined.
    s.event_countdown = std::numeric_limits<std::int32_t>::min() + 1;
    tick();
    tick();
    EXPECT_EQ(s.event_countdown, std::numeric_limits<std::int32_t>::min());
}

TEST_F(ObjectsTick, PerMapStepsOfTheLoop) {
    // Map 3 kind 18 scrolls by the second; map 6 kind 21 by the negative second.
    s.map = 3;
    add(18);
    tick(0, 1250.0f);
    // Only the part within the second counts: 1250 ms gives 0.25, not 1.25.
    EXPECT_FLOAT_EQ(s.objects[0].blend_v, 0.25f);
    s.map = 6;
    s.objects[0].kind = 21;
    tick(0, 1250.0f);
    EXPECT_EQ(s.objects[0].blend_mesh, 3);
    EXPECT_FLOAT_EQ(s.objects[0].blend_v, -0.25f);

    // Map 30: the siege ambience every tick, the castle step with the gates' state.
    s.map = 30;
    s.objects[0].kind = 83;
    add(4);
    s.castle_open = true;
    tick(0, 1000.0f);
    // The queue holds nothing but this tick's sound, so the steps of maps 3 and 6 above queued
    // none.
    EXPECT_EQ(effects.sound_queue, (std::vector<std::uint16_t>{482}));
    EXPECT_FLOAT_EQ(s.objects[0].blend_v, -0.4f);
    EXPECT_EQ(s.objects[0].hidden_mesh, -2);
    EXPECT_EQ(s.objects[1].hidden_mesh, -1);

    // Maps 11..17: four draws a tick for the ash; a flake when the fourth is divisible by 4.
    s.map = 12;
    // Takes the generator state by value, so trying out seeds moves neither rng nor the seed being
    // tested.
    const auto fourth = [](std::uint32_t state) {
        std::int32_t r = 0;
        for (int i = 0; i < 4; ++i)
            r = draw(state);
        return r;
    };
    const auto live = [&] {
        return std::count_if(effects.particles.begin(), effects.particles.end(),
                             [](const effects::Particle& p) { return p.live != 0; });
    };
    std::uint32_t seed = 1;
    // Looks for a start whose fourth draw is not divisible by 4, the case in which the tick makes
    // no flake.
    while (fourth(seed) % 4 == 0)
        ++seed;
    rng = seed;
    tick();
    std::uint32_t after = seed;
    for (int i = 0; i < 4; ++i)
        draw(after);
    // The replay takes four draws from the same seed. Equal states prove that the tick used
    // exactly four, even though no flake came of them.
    EXPECT_EQ(rng, after);
    EXPECT_EQ(live(), 0);
    while (fourth(seed) % 4 != 0)
        ++seed;
    rng = seed;
    tick();
    ASSERT_EQ(live(), 1);
    const auto& flake = *std::find_if(effects.particles.begin(), effects.particles.end(),
                                      [](const effects::Particle& p) { return p.live != 0; });
    EXPECT_EQ(flake.type, 2056u);
    EXPECT_GE(flake.position.z, 250.0f);
}

// The hidden mesh starts at 7, a value the function does not set, so kind 10 still showing 7
// proves that other kinds are left alone. Kinds 38 and 85 are shown while closed, kind 4 while
// open.
TEST(CastleVisibility, GatesOpenAndClosed) {
    for (const auto& [kind, open, hidden] :
         std::vector<std::tuple<std::uint32_t, bool, int>>{{4, true, -1},
                                                           {4, false, -2},
                                                           {38, true, -2},
                                                           {38, false, -1},
                                                           {85, true, -2},
                                                           {85, false, -1},
                                                           {10, true, 7},
                                                           {10, false, 7}}) {
        Object o;
        o.kind = kind;
        o.hidden_mesh = 7;
        objects::castle_visibility(o, open);
        EXPECT_EQ(o.hidden_mesh, hidden) << kind << ' ' << open;
    }
}

// ---------------------------------------------------------------- drawing

class ObjectsDraw : public ObjectsTick {
protected:
    void SetUp() override {
        ObjectsTick::SetUp();
        ground.heights.assign(terrain::POINTS, 0.0f);
        ground.attributes.assign(terrain::POINTS, 0);
        ground.light.assign(terrain::POINTS, glm::vec3(1.0f));
        // The ground quad: cells (10, 10) .. (20, 20), clockwise from above.
        frustum.quad_x = {10, 10, 20, 20};
        frustum.quad_y = {10, 20, 20, 10};
    }
    // Positions are given in cells, and a cell is 100 units: (15, 15) stands at 1500, 1500, the
    // middle of the quad.
    Object& at(float cx, float cy, std::uint32_t kind = 125) {
        Object& o = add(kind, false);
        o.position = {cx * 100.0f, cy * 100.0f, 0.0f};
        return o;
    }
    // Draws one frame and returns the number of draw commands. The objects handed on leave no
    // command, so they are counted by stepping a copy of the old generator state until it meets
    // the new one; the limit of 100 ends the search if it never does.
    std::size_t draws() {
        auto frame = testkit::blank_frame(64, 64);
        const std::uint32_t before = rng;
        s.render(frame, ground, frustum, rng, effects, nullptr, 1, 0.0f);
        std::uint32_t steps = 0;
        for (std::uint32_t r = before; r != rng && steps < 100; ++steps)
            draw(r);
        hooks = steps;
        return testkit::commands(frame).size();
    }
    terrain::Terrain ground;
    terrain::Frustum2D frustum;
    std::uint32_t hooks = 0;  // objects handed to their after-draw step (one draw each)
};

// The edge value is the distance outside times the edge's length of ten cells: y 22 is 2 cells
// past 20 and gives -20, within the margin of -30, while 23.5 gives -35 and is out.
TEST_F(ObjectsDraw, ViewMarginOfThirtyCellUnits) {
    at(15, 15);
    at(15, 22);    // edge value -20
    at(15, 23.5);  // edge value -35
    EXPECT_GT(draws(), 0u);
    EXPECT_TRUE(s.objects[0].seen);
    EXPECT_TRUE(s.objects[1].seen);
    EXPECT_FALSE(s.objects[2].seen);
    EXPECT_EQ(hooks, 2u);
    // Map 10 lets more in: the object at -35 is now seen from the same place.
    s.map = 10;
    draws();
    EXPECT_TRUE(s.objects[2].seen);
}

TEST_F(ObjectsDraw, HiddenBodyEmptySlotAndBoxCullStillGetAfterDraw) {
    // Two ways of having nothing to draw: a body that is hidden whole, and a kind whose slot is
    // empty. Both objects are inside the quad and must still be seen and handed on.
    at(15, 15).hidden_mesh = -2;
    at(16, 16, 3);  // no model
    EXPECT_EQ(draws(), 0u);
    EXPECT_TRUE(s.objects[0].seen);
    EXPECT_TRUE(s.objects[1].seen);
    EXPECT_EQ(hooks, 2u);

    s.objects[0].hidden_mesh = -1;
    EXPECT_GT(draws(), 0u);
    // A box test that rejects everything: nothing drawn, both still seen and handed on.
    frustum.clip = glm::mat4(0.0f);
    // With all other entries zero, every point is mapped to w = -1. Seen depends on the ground
    // quad and not on this box test, so the flags stay set.
    frustum.clip->operator[](3)[3] = -1.0f;  // every corner behind the eye
    EXPECT_EQ(draws(), 0u);
    EXPECT_TRUE(s.objects[0].seen);
    EXPECT_EQ(hooks, 2u);
}

TEST_F(ObjectsDraw, Map2GateByHeroLevel) {
    s.map = 2;
    // The gated kind needs a model of its own; with an empty slot the zero draws below would prove
    // nothing.
    s.models[100] = s.models[125];
    at(15, 15, 100);
    s.hero_known = 1;
    s.hero_class = 1 << 5;
    s.hero_level = 49;
    EXPECT_EQ(draws(), 0u);
    EXPECT_TRUE(s.objects[0].seen);
    // Unlike a hidden body, an object held back by the level is not handed on either, although it
    // counts as seen.
    EXPECT_EQ(hooks, 0u);
    s.hero_level = 50;
    EXPECT_GT(draws(), 0u);
    // The level needed depends on the class: 33 is enough here, where the class before was still
    // refused at 49.
    s.hero_class = 3 << 5;
    s.hero_level = 33;
    EXPECT_GT(draws(), 0u);
}

TEST_F(ObjectsDraw, DrawCycleCountsOneToFortyOne) {
    auto frame = testkit::blank_frame(8, 8);
    s.render(frame, ground, frustum, rng, effects, nullptr, 41, 0.0f);
    EXPECT_EQ(s.draw_cycle, 41u);
    // After 41 the count starts over at 1, so two further steps end at 2 and not at 43.
    s.render(frame, ground, frustum, rng, effects, nullptr, 2, 0.0f);
    EXPECT_EQ(s.draw_cycle, 2u);
}

// The tall mark and the raised box are separate: kind 6 of map 0 is tall but keeps the height of
// 80, while kind 133 gets 160. The last two rows are unmarked, and kind 6 of map 4 shows that the
// map decides as well as the kind.
TEST(MarkKinds, TenMapsAndTheirHighKinds) {
    for (const auto& [map, kind, tall, high] :
         std::vector<std::tuple<int, int, int, bool>>{{0, 6, 1, false},
                                                      {0, 133, 1, true},
                                                      {1, 60, 1, true},
                                                      {2, 91, 1, true},
                                                      {2, 73, 1, false},
                                                      {3, 38, 1, false},
                                                      {7, 39, 1, false},
                                                      {8, 78, 1, false},
                                                      {30, 84, 1, false},
                                                      {38, 3, 1, false},
                                                      {71, 63, 1, false},
                                                      {72, 75, 1, false},
                                                      {72, 5, 0, false},
                                                      {4, 6, 0, false}}) {
        Object o;
        o.kind = static_cast<std::uint32_t>(kind);
        objects::mark_kinds(o, static_cast<std::uint8_t>(map));
        EXPECT_EQ(o.tall, tall) << map << ' ' << kind;
        EXPECT_EQ(o.bbox_max.z, high ? 160.0f : 80.0f) << map << ' ' << kind;
    }
}

}  // namespace
