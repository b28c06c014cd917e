// Loading a terrain folder without textures: the file forms, their checks, messages and
// warnings, heights, the slope shade and the light map, the grass jitter, folder numbers, and
// the [terrain] key family.
#include "config/key_families.hpp"
#include "fixture.hpp"

#include <vorn_client/terrain.hpp>

#include <testkit/log_capture.hpp>
#include <testkit/map_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace vorn_3d;
using terrain::LoadError;
using terrain::Terrain;

namespace {

// Each test gets its own fixture object, so the folder and the captured log start empty. Within
// one test they persist: a second read() writes over the same folder, and warnings pile up until
// log.clear().
class LoadTest : public ::testing::Test {
protected:
    // Writes the folder and reads it back as the same map with the same scramble values, so a
    // mismatch comes from the reader or from what the test changed. The checks are EXPECT because
    // gtest's ASSERT macros return void and cannot be used in a function with a result.
    std::expected<Terrain, LoadError> read(const testkit::MapFolder& m) {
        auto written = testkit::write_map_folder(dir.path(), m, testkit::test_scramble());
        EXPECT_TRUE(written) << written.error();
        auto data = data::DataDir::open(dir.path());
        EXPECT_TRUE(data) << data.error();
        return Terrain::read(*data, m.map, testkit::test_scramble());
    }
    // Keeps the warnings logged under the terrain target, in the order they were logged, so tests
    // can compare the exact list and also notice a warning too many.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines_of("vorn_3d::terrain"))
            if (line.level == vorn_client::log::Level::warn)
                out.push_back(line.message);
        return out;
    }

    testkit::TempDir dir;
    testkit::LogCapture log;
};

TEST_F(LoadTest, BothAttributeFormsReadTheLowByte) {
    for (const bool two : {false, true}) {
        testkit::MapFolder m;
        m.two_byte = two;
        // The high byte 0x01 must be dropped and 0x04 kept. Cell (255, 255) is the last of the
        // 65536, so a reader that starts at the wrong offset after the header misses it.
        m.attributes[terrain_test::at(3, 4)] = 0x0104;
        m.attributes[terrain_test::at(255, 255)] = 0x21;
        auto t = read(m);
        ASSERT_TRUE(t) << t.error().message;
        EXPECT_EQ(t->attributes[terrain_test::at(3, 4)], 0x04) << "two-byte " << two;
        EXPECT_EQ(t->attributes[terrain_test::at(255, 255)], 0x21);
        EXPECT_EQ(t->attributes.size(), 65536u);
    }
    EXPECT_TRUE(warnings().empty());
}

// The library's terrain model takes the data folder's attribute file by its file number: maps
// 11 to 17 share folder and file 12.
TEST_F(LoadTest, AttributeGridFeedsTheLibrarysTerrainByFileNumber) {
    testkit::MapFolder m;
    m.map = 11;
    m.two_byte = true;
    m.attributes[terrain_test::at(3, 4)] = 0x0104;
    ASSERT_TRUE(testkit::write_map_folder(dir.path(), m, testkit::test_scramble()));
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);

    // The argument is the file number, 12, not the map number 11 the folder was written for.
    const auto grid = terrain::attribute_grid(*data, 12, testkit::test_scramble());
    ASSERT_TRUE(grid);
    // The grid has a three-byte header and then one byte per cell, although the file on disk is in
    // the two-byte form.
    ASSERT_EQ(grid->size(), 3u + 65536u);
    EXPECT_EQ((std::vector<std::uint8_t>(grid->begin(), grid->begin() + 3)),
              (std::vector<std::uint8_t>{0, 255, 255}));
    // The library calls back with a file number. Asking for map 15 succeeds because it shares file
    // 12, the one file written here.
    vorn_client::terrain::Terrain library([&](std::uint8_t n) {
        return terrain::attribute_grid(*data, n, testkit::test_scramble());
    });
    const auto cells = library.get(15);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->at(3, 4), 0x04);
    // The mirrored cell must stay 0, which shows that x and y are not swapped on the way through.
    EXPECT_EQ(cells->at(4, 3), 0x00);

    // File 2 was never written: the result is empty and one warning names the file. The count of
    // one also shows that the reads above logged nothing.
    EXPECT_FALSE(terrain::attribute_grid(*data, 2, testkit::test_scramble()));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_TRUE(warnings()[0].starts_with("terrain attributes World2\\EncTerrain2.att not read"))
        << warnings()[0];
}

TEST_F(LoadTest, AttributeWarnings) {
    testkit::MapFolder m;
    // A first byte of 1 draws the warning, yet the terrain still loads. The next case changes just
    // that byte to 0 and the warning goes away, so the 7 is not its cause.
    m.header = {1, 7, 255, 255};
    ASSERT_TRUE(read(m));
    EXPECT_EQ(warnings(), std::vector<std::string>{"terrain attribute header [1, 7, 255, 255] looks corrupt"});

    log.clear();
    m.header = {0, 7, 255, 255};
    ASSERT_TRUE(read(m));
    EXPECT_TRUE(warnings().empty());

    // Two cells hold values of 0x80 or more, but a single warning is expected for the whole grid,
    // and the values are kept as they were read.
    m.attributes[10] = 0x90;
    m.attributes[11] = 0xFF;
    auto t = read(m);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->attributes[10], 0x90);
    EXPECT_EQ(warnings(), std::vector<std::string>{"terrain attributes hold values >= 0x80, which the client refuses"});
}

TEST_F(LoadTest, FileLengthsAreCheckedFirst) {
    const auto scramble = testkit::test_scramble();
    // The accepted lengths are 4 + 65536 = 65540 and 4 + 2 × 65536 = 131076 bytes. The sizes tried
    // are one byte to either side of each, and an empty file.
    for (const std::size_t size : {0ul, 65539ul, 65541ul, 131075ul, 131077ul}) {
        std::vector<std::uint8_t> bytes(size, 0);
        auto r = terrain::parse_attributes(bytes, scramble);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, fmt::format("terrain attributes of {} bytes", size));
        EXPECT_EQ(r.error().kind, LoadError::Kind::InvalidData);
    }
    EXPECT_EQ(terrain::parse_heights(std::vector<std::uint8_t>(66619), 1).error().message,
              "terrain height too short");

    testkit::MapFolder m;
    // Two layers and the alpha plane take 3 × 65536 = 196608 bytes; one byte more than that is
    // still refused.
    m.mapping_size = 196609;
    auto short_map = read(m);
    ASSERT_FALSE(short_map);
    EXPECT_EQ(short_map.error().message, "terrain mapping too short");

    // A longer file than needed is accepted. The marks sit at the last cell of the first layer and
    // the first cell of the second, so planes cut at a wrong offset would show.
    m.mapping_size = 200000;
    m.layer1[65535] = 9;
    m.layer2[0] = 4;
    // Alpha bytes are scaled to 0..1: 51 / 255 = 0.2.
    m.alpha[7] = 51;
    auto t = read(m);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->layer1[65535], 9);
    EXPECT_EQ(t->layer2[0], 4);
    EXPECT_FLOAT_EQ(t->alpha[7], 0.2f);
}

TEST_F(LoadTest, FailuresAndTheirTexts) {
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // The folder is still empty, so getting Unsupported rather than Read shows that the map number
    // is refused before a missing file is reported.
    auto map42 = Terrain::read(*data, 42);
    ASSERT_FALSE(map42);
    EXPECT_EQ(map42.error().kind, LoadError::Kind::Unsupported);
    EXPECT_EQ(map42.error().message, "map 42's 24-bit height map is not read");

    // Nothing written yet: the data layer's own error comes back.
    auto missing = Terrain::read(*data, 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, LoadError::Kind::Read);
    // A Read error carries the data layer's error along and repeats its message unchanged.
    ASSERT_TRUE(missing.error().read);
    EXPECT_EQ(missing.error().message, missing.error().read->message);

    testkit::MapFolder m;
    m.light_side = 128;
    auto small = read(m);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message, "the light map is not 256×256");

    // Replaces just the light map in the folder that read(m) wrote, so the other files stay
    // readable. The file on disk ends in .ozj, while the message names it .jpg.
    testkit::write_file(dir / "World2/TerrainLight.ozj", std::vector<std::uint8_t>(40, 7));
    auto fresh = data::DataDir::open(dir.path());
    ASSERT_TRUE(fresh);
    auto bad = Terrain::read(*fresh, 1, testkit::test_scramble());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "bad World2\\TerrainLight.jpg");
}

TEST_F(LoadTest, HeightsScaleByMap) {
    // The same height byte, 200, gives 300 on map 1 (× 1.5) and 600 on map 55 (× 3).
    for (const auto& [map, want] : {std::pair{1, 300.0f}, {55, 600.0f}}) {
        testkit::MapFolder m;
        m.map = static_cast<std::uint8_t>(map);
        m.heights[terrain_test::at(5, 6)] = 200;
        auto t = read(m);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->heights[terrain_test::at(5, 6)], want);
        EXPECT_EQ(t->heights[terrain_test::at(6, 6)], 0.0f);
        EXPECT_EQ(t->map, map);
    }
}

TEST_F(LoadTest, SlopeShadeAndLightMap) {
    // Point (20, 20): B = h(21, 20) = D = h(21, 21), C = h(20, 21) = D − 75, so the normal is
    // (−7500, 0, 10000) / 12500 = (−0.6, 0, 0.8).
    for (const auto& [map, shade] : {std::pair{1, 0.6f}, {30, 1.0f}}) {
        testkit::MapFolder m;
        m.map = static_cast<std::uint8_t>(map);
        // A height byte of 50 becomes 50 × 1.5 = 75, the height difference used above.
        m.heights[terrain_test::at(21, 20)] = 50;
        m.heights[terrain_test::at(21, 21)] = 50;
        // Light map: picture row 255 − y; grid row 20 is red, everything else white.
        m.light = std::vector<std::uint8_t>(256 * 256 * 4, 255);
        for (std::size_t x = 0; x < 256; ++x) {
            // Grid row 20 is picture row 235, at four bytes a pixel. Clearing green and blue
            // leaves red; a reader that did not flip the rows would find white here and fail the
            // green check below.
            const std::size_t p = ((255 - 20) * 256 + x) * 4;
            m.light[p + 1] = 0;
            m.light[p + 2] = 0;
        }
        auto t = read(m);
        ASSERT_TRUE(t) << t.error().message;
        const glm::vec3 n = t->normals[terrain_test::at(20, 20)];
        EXPECT_NEAR(n.x, -0.6f, 1e-6f);
        EXPECT_NEAR(n.y, 0.0f, 1e-6f);
        EXPECT_NEAR(n.z, 0.8f, 1e-6f);
        // The base light is the picture's colour times the shade: red 1 × 0.6 on map 1, and green
        // 0 whatever the shade.
        const glm::vec3 l = t->base_light[terrain_test::at(20, 20)];
        EXPECT_NEAR(l.r, shade, 0.01f) << "map " << map;
        EXPECT_NEAR(l.g, 0.0f, 0.01f);
        // A flat point shades 1.0 on every map; the working light starts as a copy.
        EXPECT_NEAR(t->base_light[terrain_test::at(100, 100)].g, 1.0f, 0.01f);
        EXPECT_EQ(t->light, t->base_light);
    }
}

TEST_F(LoadTest, GridDefaults) {
    testkit::MapFolder m;
    m.map = 18;
    auto t = read(m);
    ASSERT_TRUE(t);
    // The jitter is a fixed sequence, not random per load; the second read below, for another map,
    // must give the same values.
    EXPECT_EQ((std::vector<float>(t->jitter.begin(), t->jitter.begin() + 4)),
              (std::vector<float>{0.25f, 0.75f, 0.5f, 0.0f}));
    EXPECT_FALSE(t->grass_allowed);
    EXPECT_EQ(t->water_frame, 0u);
    // With no textures in the folder a tile slot stays empty and its size stays at 1 × 1.
    EXPECT_FALSE(t->tiles[0]);
    EXPECT_EQ(t->tile_sizes[0], (std::pair{1.0f, 1.0f}));

    m.map = 17;
    auto other = read(m);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->grass_allowed);
    EXPECT_EQ(other->jitter, t->jitter);
}

// A folder number is the map number plus one, except that maps 11 to 17 share 12 and map 36 uses
// 25, the folder of map 24.
TEST(TerrainFolders, NumbersAndMap36) {
    EXPECT_EQ(terrain::folder_number(0), 1);
    EXPECT_EQ(terrain::folder_number(11), 12);
    EXPECT_EQ(terrain::folder_number(17), 12);
    EXPECT_EQ(terrain::folder_number(18), 19);
    EXPECT_EQ(terrain::folder_number(24), 25);
    EXPECT_EQ(terrain::folder_number(36), 25);
    EXPECT_EQ(terrain::folder_number(37), 38);
    // 256 does not fit in a byte, so the result needs a wider type than the map number.
    EXPECT_EQ(terrain::folder_number(255), 256);

    // Map 36 reads World25\EncTerrain25.*: the writer puts them there, and they load.
    testkit::TempDir dir;
    testkit::MapFolder m;
    m.map = 36;
    ASSERT_TRUE(testkit::write_map_folder(dir.path(), m, testkit::test_scramble()));
    EXPECT_TRUE(dir.exists("World25/EncTerrain25.att"));
    EXPECT_TRUE(dir.exists("World25/EncTerrain25.map"));
    auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    EXPECT_TRUE(Terrain::read(*data, 36, testkit::test_scramble()));
}

TEST(TerrainScramble, PassesUndoTheWriter) {
    const auto s = testkit::test_scramble();
    std::vector<std::uint8_t> plain(100);
    // 37 is odd, so k × 37 modulo 256 repeats no value within the 100 bytes; a swapped or shifted
    // byte would show.
    for (std::size_t k = 0; k < plain.size(); ++k)
        plain[k] = static_cast<std::uint8_t>(k * 37);
    EXPECT_EQ(terrain::unscramble_keyed(testkit::scramble_keyed(plain, s), s), plain);
    // Wrong values garble it.
    EXPECT_NE(terrain::unscramble_keyed(testkit::scramble_keyed(plain, s), terrain::default_scramble()), plain);
}

TEST(TerrainScramble, KeyFamily) {
    // With no [terrain] table the built-in values apply. Below, a table that sets start and mask
    // keeps the built-in table, so each key is replaced on its own.
    EXPECT_EQ(keys::terrain_scramble(keys::Keys{}), terrain::default_scramble());

    auto keys = keys::Keys::parse("[terrain]\nstart = 9\nmask = \"a1b2c3\"\n");
    ASSERT_TRUE(keys) << keys.error();
    auto s = keys::terrain_scramble(*keys);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->start, 9);
    EXPECT_EQ(s->mask, (std::array<std::uint8_t, 3>{0xa1, 0xb2, 0xc3}));
    EXPECT_EQ(s->table, terrain::default_scramble().table);

    // In turn: a start too large for a byte, a mask of two bytes instead of three, an unknown key,
    // and a table of one byte. The text parses each time; it is the key family that refuses it,
    // naming the key.
    for (const char* text : {"[terrain]\nstart = 256\n", "[terrain]\nmask = \"a1b2\"\n",
                             "[terrain]\naddend = 1\n", "[terrain]\ntable = \"00\"\n"}) {
        auto bad = keys::Keys::parse(text);
        ASSERT_TRUE(bad);
        auto refused = keys::terrain_scramble(*bad);
        ASSERT_FALSE(refused) << text;
        EXPECT_NE(refused.error().find("terrain."), std::string::npos) << refused.error();
    }
}

// keys.toml's [terrain] table reaches every terrain reader through the data source it opens:
// the terrain, the map's attribute grid for the library, with no key of their own.
TEST_F(LoadTest, TheDataSourcesScrambleFromKeysTomlReachesTheReaders) {
    testkit::MapFolder m;
    m.map = 11;
    m.attributes[terrain_test::at(3, 4)] = 0x04;
    const terrain::Scramble s = testkit::test_scramble();
    ASSERT_TRUE(testkit::write_map_folder(dir.path(), m, s));
    // Generic, because the table and the mask are both passed through it. The two-digit padding
    // matters: 0x04 must become "04", or the digits after it would pair up wrongly.
    const auto hex = [](auto bytes) {
        std::string out;
        for (auto b : bytes)
            out += fmt::format("{:02x}", b);
        return out;
    };
    auto file = keys::Keys::parse(fmt::format("[terrain]\ntable = \"{}\"\nstart = {}\nmask = \"{}\"\n",
                                              hex(s.table), s.start, hex(s.mask)));
    ASSERT_TRUE(file) << file.error();
    auto keys = keys::data_keys(*file);
    ASSERT_TRUE(keys) << keys.error();
    auto data = data::DataDir::open(dir.path(), *keys);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->keys().terrain, s);
    // No scramble is passed, so the reader has to take it from the keys the data source was opened
    // with.
    auto t = terrain::Terrain::read(*data, 11);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->attributes[terrain_test::at(3, 4)], 0x04);
    auto grid = terrain::attribute_grid(*data, 12);
    ASSERT_TRUE(grid);
    // The 3 skips the grid's header: cell (3, 4) is at 3 + 4 × 256 + 3 = 1030.
    EXPECT_EQ((*grid)[3 + terrain_test::at(3, 4)], 0x04);

    // The built-in values do not read these files.
    auto built_in = data::DataDir::open(dir.path());
    ASSERT_TRUE(built_in);
    auto garbled = terrain::Terrain::read(*built_in, 11);
    // Wrong values may make the read fail or merely give other attributes, so either outcome
    // passes. The error test comes first so that a failed result is not dereferenced.
    EXPECT_TRUE(!garbled || garbled->attributes[terrain_test::at(3, 4)] != 0x04);
}

}  // namespace
