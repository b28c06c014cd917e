/*
 * Checks how terrain grids are found, loaded, cached, changed and forgotten, and also the event
 * map ranges and the distance test. A terrain file holds 3 leading bytes and then 256 rows of 256
 * cells, so cell (x, y) sits at 3 + y * 256 + x. Tests ask for a map but stock files by file
 * number, and the two often differ: map 0 reads file 1. Where caching matters, an in-memory reader
 * counts its calls, so a cached grid shows as a read that did not happen.
 */
#include <vorn_client/client/session/within.hpp>
#include <vorn_client/terrain.hpp>

#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace vorn_client;
using terrain::Grid;
using terrain::Terrain;

namespace {

// An attribute file: the 3 leading bytes, then cell (x, y) = fill(x, y), then `extra` bytes.
std::vector<std::uint8_t> att_file(std::uint8_t fill, std::size_t size = 3 + 65536) {
    // `size` is the length of the whole file. Filling stops at the file's end or after the last
    // cell, whichever comes first, so 70000 leaves 4461 zero bytes behind the cells.
    std::vector<std::uint8_t> bytes(size, 0);
    for (std::size_t i = 3; i < std::min<std::size_t>(size, 3 + 65536); ++i)
        bytes[i] = fill;
    return bytes;
}

// A reader serving files by number and counting how often each was asked for.
struct Files {
    std::map<std::uint8_t, std::vector<std::uint8_t>> files;
    // Shared with the readers, so a test still sees the counts after its reader has been handed to
    // a Terrain.
    std::shared_ptr<std::map<std::uint8_t, int>> asked =
        std::make_shared<std::map<std::uint8_t, int>>();
    terrain::Reader reader() {
        // The file table is copied here, so files must be stocked before reader() is called.
        return [files = files,
                asked = asked](std::uint8_t n) -> std::optional<std::vector<std::uint8_t>> {
            // Counted before the lookup, so a request for an absent file counts too.
            ++(*asked)[n];
            auto it = files.find(n);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        };
    }
};

}  // namespace

TEST(TerrainFileNumber, FollowsTheMapTable) {
    // Empty braces mean a map without a file. Pairs such as 11 and 17, or 18 and 23, are the ends
    // of a range sharing one file, and their neighbours show where it stops.
    const std::vector<std::pair<int, std::optional<int>>> cases = {
        {0, 1},   {4, 5},   {5, {}},  {6, 6},   {7, 8},    {10, 11}, {11, 12}, {17, 12},
        {18, 19}, {23, 19}, {24, 25}, {29, 25}, {30, 31},  {31, {}}, {32, 33}, {41, 42},
        {42, {}}, {43, {}}, {44, 45}, {45, {}}, {50, {}},  {51, 52}, {53, 54}, {54, {}},
        {70, {}}, {71, 72}, {72, 73}, {73, {}}, {255, {}},
    };
    for (auto [map, file] : cases) {
        auto got = terrain::terrain_file_number(static_cast<std::uint8_t>(map));
        if (file) {
            EXPECT_EQ(got, std::optional<std::uint8_t>(static_cast<std::uint8_t>(*file))) << map;
        } else {
            EXPECT_EQ(got, std::nullopt) << map;
        }
    }
}

// The castle's and the fortress's maps at both edges of each range.
TEST(EventMaps, CastleAndFortressRanges) {
    struct Case {
        int map;
        bool castle;
        bool fortress;
    };
    const Case cases[] = {
        {10, false, false}, {11, true, false}, {17, true, false},
        {18, false, true},  {23, false, true}, {24, false, false},
    };
    for (const auto& c : cases) {
        const auto map = static_cast<std::uint8_t>(c.map);
        EXPECT_EQ(terrain::castle_map(map), c.castle) << c.map;
        EXPECT_EQ(terrain::fortress_map(map), c.fortress) << c.map;
    }
}

TEST(Terrain, LoadsFromTheFolderAndCachesFailures) {
    testkit::TempDir dir;
    auto file = att_file(0);
    // The row is multiplied, not the column: 3 + 1792 + 9 = 1804. Reading (7, 9) as well catches
    // swapped coordinates.
    file[3 + 7 * 256 + 9] = 4;  // cell (9, 7)
    testkit::write_file(dir / "maps" / "Terrain6.att", file);
    Terrain t(dir.path() / "maps");
    testkit::LogCapture log;

    auto grid = t.get(6);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->at(9, 7), 4);
    EXPECT_EQ(grid->at(7, 9), 0);
    EXPECT_EQ(t.get(6), grid);  // the cached handle

    EXPECT_EQ(t.get(5), nullptr);
    EXPECT_EQ(t.get(5), nullptr);
    // Two requests for map 5 must leave a single line, which shows that the failure itself is
    // cached. The lines are collected before map 0 logs its own failure.
    auto warns = log.lines_of("vorn_client::terrain");
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(warns[0].message, "no terrain file known for map 5");

    EXPECT_EQ(t.get(0), nullptr);  // Terrain1.att is missing
    EXPECT_TRUE(log.contains("cannot read terrain file " +
                             (dir.path() / "maps" / "Terrain1.att").string()));
}

TEST(Terrain, FindsTheFileWhateverItsLetterCase) {
    testkit::TempDir dir;
    testkit::write_file(dir / "maps" / "terrain2.ATT", att_file(1));
    Terrain t(dir.path() / "maps");
    auto grid = t.get(1);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->at(0, 0), 1);
}

TEST(Terrain, FileOf65539BytesLoadsAndOneByteLessIsTooShort) {
    Files files;
    auto whole = att_file(1, 65539);
    // 3 + 255 * 256 + 255 = 65538, the final index of the shortest file that loads.
    whole[65538] = 9;  // the last cell, (255, 255)
    files.files[1] = whole;
    files.files[2] = att_file(1, 65538);
    files.files[3] = att_file(1, 70000);  // bytes after the cells are ignored
    Terrain t(files.reader());
    testkit::LogCapture log;

    auto grid = t.get(0);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->at(255, 255), 9);
    EXPECT_EQ(t.get(1), nullptr);
    EXPECT_TRUE(log.contains("terrain file Terrain2.att is too short"));
    EXPECT_TRUE(t.get(2));
    // File 4 was not stocked, so the reader returns nullopt, which is reported differently from a
    // short file.
    EXPECT_EQ(t.get(3), nullptr);
    EXPECT_TRUE(log.contains("terrain file Terrain4.att is not built in"));
}

TEST(Terrain, CastleMapsShareOneFileWithBit5ClearedEach) {
    Files files;
    files.files[12] = att_file(0xFF);
    files.files[11] = att_file(0xFF);
    Terrain t(files.reader());
    for (std::uint8_t map = 11; map <= 17; ++map) {
        auto grid = t.get(map);
        ASSERT_TRUE(grid) << int(map);
        for (auto cell : grid->cells())
            ASSERT_EQ(cell, 0xDF) << int(map);
    }
    // Seven maps read file 12 once each, because the cache goes by map and not by file. Bit 5 is
    // 0x20, hence 0xFF becoming 0xDF.
    EXPECT_EQ((*files.asked)[12], 7);      // separate cache entries, one read each
    EXPECT_EQ(t.get(10)->at(3, 3), 0xFF);  // map 10 (file 11) keeps bit 5
}

TEST(Terrain, ChangeClearsTheRectangleGivenInEitherOrder) {
    Files files;
    files.files[8] = att_file(0x0F);
    Terrain t(files.reader());
    auto before = t.get(7);
    // Two opposite corners, (10, 20) and (5, 18), with the larger one first. Both edges count, so
    // 6 by 3 cells change.
    const proto::msg::Rect rect{10, 20, 5, 18};
    // With true the mask's bits are cleared: 0x0F without 0x03 is 0x0C. With false, further down,
    // they are set: 0x0F with 0x30 is 0x3F.
    t.change(7, 0x03, true, std::span(&rect, 1));
    auto after = t.get(7);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool inside = x >= 5 && x <= 10 && y >= 18 && y <= 20;
            ASSERT_EQ(after->at(x, y), inside ? 0x0C : 0x0F) << x << "," << y;
        }
    }
    EXPECT_EQ(before->at(7, 19), 0x0F);  // an older handle keeps its grid

    // Touches the last column and row, where an 8-bit counter running up to and including 255
    // would wrap around.
    const proto::msg::Rect corner{255, 255, 254, 255};
    t.change(7, 0x30, false, std::span(&corner, 1));
    EXPECT_EQ(t.get(7)->at(255, 255), 0x3F);
    EXPECT_EQ(t.get(7)->at(254, 255), 0x3F);
    EXPECT_EQ(t.get(7)->at(253, 255), 0x0F);

    t.change(5, 0x01, false, std::span(&rect, 1));  // no grid: ignored
    EXPECT_EQ(t.get(5), nullptr);
}

TEST(Terrain, ForgetRereadsOnlyTheEventMaps) {
    Files files;
    files.files[12] = att_file(0);
    files.files[25] = att_file(0);
    Terrain t(files.reader());
    t.get(15);
    t.get(24);
    // Map 15 is a castle map, so its grid is dropped and file 12 is read again. Map 24 lies just
    // past the fortress range and keeps its cached grid, leaving file 25 at one read.
    t.forget(15);
    t.forget(24);
    t.get(15);
    t.get(24);
    EXPECT_EQ((*files.asked)[12], 2);
    EXPECT_EQ((*files.asked)[25], 1);
}

TEST(Within, SameMapAndRadiusInclusive) {
    using client::session::within;
    using proto::msg::Pos;
    EXPECT_FALSE(within(Pos{1, 10, 10}, Pos{2, 10, 10}, 5));
    EXPECT_TRUE(within(Pos{1, 10, 10}, Pos{1, 13, 14}, 5));  // exactly 5 away
    // 4 and 4 give 32, above 5 squared, while 3 and 4 give exactly 25.
    EXPECT_FALSE(within(Pos{1, 10, 10}, Pos{1, 14, 14}, 5));
    EXPECT_TRUE(within(Pos{1, 0, 0}, Pos{1, 0, 0}, 0));
    // The squared distance is 130050 against 65025. Cut to 16 bits it would be 64514 and wrongly
    // pass, so the sum needs a wider type.
    EXPECT_FALSE(within(Pos{1, 0, 0}, Pos{1, 255, 255}, 255));
}
