/*
 * Covers the text tables that give items and monsters their names, from splitting a line into
 * fields up to loading files from a data folder. A line is cut into fields, its numbers are
 * range-checked, and a record that fails is dropped without stopping the rest of the table. The
 * parsing tests work on strings in memory; the file tests write a temporary folder and capture the
 * log, since a file that cannot be used shows up only as a warning and an empty table.
 */
#include <vorn_client/item_names.hpp>
#include <vorn_client/monsters.hpp>
#include <vorn_client/text_table.hpp>

#include <testkit/log_capture.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace vorn_client;
using items::ItemNames;
using monsters::MonsterBook;

namespace {

// The unread middle columns of an item line. With the id, width and height before them and the
// name after, a record has 3 + 12 + 1 = 16 fields.
const std::string kZeros12 = "0 0 0 0 0 0 0 0 0 0 0 0";

// A temporary data folder, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // The random suffix keeps test runs at the same time from sharing, and then deleting, one
        // folder.
        path = std::filesystem::temp_directory_path() /
               ("vorn_vocab_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    void write(const std::string& name, const std::string& bytes) const {
        // Binary mode writes line ends and non-UTF-8 bytes as given. The temporary stream closes
        // at the end of the statement, so the data is in the file before a loader opens it.
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

// Has only a group and an index, which is enough for the label overload that takes an item.
struct FakeItem {
    std::uint8_t group;
    std::uint8_t index;
};

}  // namespace

TEST(TextTable, FieldsSplitAtUnicodeWhiteSpaceAndStopAtComments) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(text_table::fields("a  b\tc\r"), (V{"a", "b", "c"}));
    EXPECT_EQ(text_table::fields("  a b // c d"), (V{"a", "b"}));
    // A comment starts at the two slashes even in the middle of a field, so a name cannot contain
    // them.
    EXPECT_EQ(text_table::fields("a//b"), (V{"a"}));
    EXPECT_EQ(text_table::fields("// only a comment"), V{});
    EXPECT_EQ(text_table::fields(""), V{});
    // Full-width space, no-break space and an em space separate; other UTF-8 stays in a field.
    EXPECT_EQ(text_table::fields("\xe5\x89\x91\xe3\x80\x80x\xc2\xa0y\xe2\x80\x83z"),
              (V{"\xe5\x89\x91", "x", "y", "z"}));
    // Bytes that are not UTF-8 are kept as field bytes.
    EXPECT_EQ(text_table::fields("\xff\xfe a"), (V{"\xff\xfe", "a"}));
}

TEST(TextTable, Numbers) {
    using text_table::parse_unsigned;
    // The arguments are the text, the base and the highest value allowed. One leading plus is
    // accepted, a minus or a second plus is not.
    EXPECT_EQ(parse_unsigned("1F", 16, 255), 31u);
    EXPECT_EQ(parse_unsigned("+1f", 16, 255), 31u);
    EXPECT_EQ(parse_unsigned("FF", 16, 255), 255u);
    // Hexadecimal 100 is 256, one above the limit.
    EXPECT_EQ(parse_unsigned("100", 16, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("G", 16, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("256", 10, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("65535", 10, 65535), 65535u);
    EXPECT_EQ(parse_unsigned("70000", 10, 65535), std::nullopt);
    EXPECT_EQ(parse_unsigned("5a", 10, 65535), std::nullopt);
    EXPECT_EQ(parse_unsigned("+", 10, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("", 10, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("-1", 10, 255), std::nullopt);
    EXPECT_EQ(parse_unsigned("++1", 10, 255), std::nullopt);
    // Too long for a 64-bit integer; it must be refused, not wrapped round to a small value.
    EXPECT_EQ(parse_unsigned("99999999999999999999999", 10, 65535), std::nullopt);
}

TEST(ItemNames, ParsesRecordsAndSkipsBadLines) {
    const std::string text =
        "// id w h DmgMin DmgMax Speed Def DefE DefR DmgMinE DmgMaxE MLv. Skill DropLv DLE name\n"
        "1-02 2 3 " +
        kZeros12 +
        " Blade\r\n"
        "1-03\t1\t4\t" +
        kZeros12 +
        "\tSpear // a comment after the record\n"
        "C-1F 1 1 " +
        kZeros12 +
        " Orb\n"
        "+D-+20 1 2 " +
        kZeros12 +
        " Ring\n"
        "2-00 1 1 0 0 0 0 0 0 0 0 0 0 0 Fifteen\n"  // 15 fields
        "2-01 1 1 " +
        kZeros12 +
        " Seventeen extra\n"  // 17 fields
        "G-00 1 1 " +
        kZeros12 +
        " BadGroup\n"
        "2-100 1 1 " +
        kZeros12 +
        " BadIndex\n"
        "2-02 256 1 " +
        kZeros12 +
        " TooWide\n"
        "2-03 1 x " +
        kZeros12 +
        " BadHeight\n"
        "203 1 1 " +
        kZeros12 +
        " NoDash\n"
        "\n"
        "5-05 1 1 " +
        kZeros12 +
        " First\n"
        "5-05 2 2 " +
        kZeros12 +
        " Second\n"
        "7-1A 1 1 " +
        kZeros12 + " Last";  // no line feed at the end
    auto table = ItemNames::parse(text);
    // Six records remain: 1-02, 1-03, C-1F, D-20, 5-05 and 7-1A. The id 5-05 appears twice but
    // counts once.
    EXPECT_EQ(table.size(), 6u);
    ASSERT_NE(table.get(1, 2), nullptr);
    EXPECT_EQ(*table.get(1, 2), (items::ItemEntry{"Blade", 2, 3}));
    EXPECT_EQ(*table.get(1, 3), (items::ItemEntry{"Spear", 1, 4}));
    // Ids are hexadecimal, a group and an index: C-1F is group 12, index 31.
    EXPECT_EQ(table.get(12, 31)->name, "Orb");
    EXPECT_EQ(table.get(13, 32)->name, "Ring");
    // The later line replaces the earlier one with the same id.
    EXPECT_EQ(*table.get(5, 5), (items::ItemEntry{"Second", 2, 2}));
    EXPECT_EQ(table.get(7, 0x1A)->name, "Last");
    // The malformed lines with a usable id were 2-00 to 2-03, so none of these may have left an
    // entry.
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(table.get(2, index), nullptr) << index;
}

TEST(ItemNames, TheSignedIdIsTheSameId) {
    auto plain = ItemNames::parse("C-1F 1 1 " + kZeros12 + " A");
    auto signed_id = ItemNames::parse("+C-+1F 1 1 " + kZeros12 + " A");
    ASSERT_NE(signed_id.get(12, 31), nullptr);
    EXPECT_EQ(*signed_id.get(12, 31), *plain.get(12, 31));
}

TEST(ItemNames, Labels) {
    auto table = ItemNames::parse("7-0A 1 1 " + kZeros12 + " Blade");
    // The id is written as one uppercase hexadecimal digit for the group and two for the index, so
    // index 10 prints as 0A. It stands alone when the table has no name.
    EXPECT_EQ(table.label(7, 10), "Blade (7-0A)");
    EXPECT_EQ(table.label(7, 11), "7-0B");
    EXPECT_EQ(table.label(FakeItem{14, 13}), "E-0D");
    EXPECT_EQ(table.label(FakeItem{7, 10}), "Blade (7-0A)");
    EXPECT_EQ(ItemNames{}.label(15, 255), "F-FF");
}

TEST(MonsterBook, ParsesRecordsAndSkipsBadLines) {
    // Number, name and level plus these 13 make the 16 fields of a monster record.
    const std::string rest = " 0 0 0 0 0 0 0 0 0 0 0 0 0";  // 13 unread columns
    const std::string text =
        "// number name level ...\n"
        "150 Spider 52" +
        rest +
        "\n"
        "151 Short 52 0 0 0 0 0 0 0 0 0 0 0 0\n"  // 15 fields
        "70000 Huge 1" +
        rest +
        "\n"
        "152 BadLevel 5a" +
        rest +
        "\n"
        "+226 Merchant 999" +
        rest +
        " // an NPC\r\n"
        "150 Spider2 60" +
        rest + "\n";
    auto book = MonsterBook::parse(text);
    EXPECT_EQ(book.size(), 2u);
    ASSERT_NE(book.get(150), nullptr);
    EXPECT_EQ(*book.get(150), (monsters::MonsterKind{"Spider2", 60}));
    EXPECT_EQ(*book.get(226), (monsters::MonsterKind{"Merchant", 999}));
    EXPECT_EQ(book.get(151), nullptr);
    EXPECT_EQ(book.get(152), nullptr);
    // 70000 does not fit in 16 bits. Cut down to them it would be 4464, so this catches a parser
    // that narrows the number before checking its range.
    EXPECT_EQ(book.get(70000 & 0xFFFF), nullptr);
    EXPECT_EQ(book.get(9), nullptr);
}

TEST(MonsterBook, NpcNumbersAreFixed) {
    for (std::uint16_t n : {226, 230, 256, 368, 369, 370})
        EXPECT_TRUE(MonsterBook::is_npc(n)) << n;
    // 227, 257, 367 and 371 sit right beside NPC numbers, so a test by range would fail here.
    for (std::uint16_t n : {0, 150, 227, 257, 367, 371, 65535}) {
        EXPECT_FALSE(MonsterBook::is_npc(n)) << n;
    }
    // The table does not change the answer.
    auto book = MonsterBook::parse("227 Guard 999 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_FALSE(book.is_npc(227));
}

TEST(TableFiles, LoadFromTheDataFolder) {
    TempDir dir;
    dir.write("ItemAttrs.txt", "1-02 2 3 " + kZeros12 + " Blade\n");
    // Data folders come in any letter case.
    dir.write("monster.TXT", "150 Spider 52 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    testkit::LogCapture logs;
    EXPECT_EQ(ItemNames::load(dir.path).get(1, 2)->name, "Blade");
    EXPECT_EQ(MonsterBook::load(dir.path).get(150)->level, 52);
    // A successful load logs nothing, even when the file name differs in letter case.
    EXPECT_TRUE(logs.lines().empty());
}

TEST(TableFiles, UnreadableFilesGiveAWarningAndAnEmptyTable) {
    TempDir dir;
    {
        // Each block has its own capture, so the second one cannot match warnings left by the
        // first.
        testkit::LogCapture logs;
        EXPECT_TRUE(ItemNames::load(dir.path).empty());
        EXPECT_TRUE(MonsterBook::load(dir.path).empty());
        auto items = logs.lines_of("vorn_client::items");
        auto monsters = logs.lines_of("vorn_client::monsters");
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(monsters.size(), 1u);
        EXPECT_EQ(items[0].level, spdlog::level::warn);
        EXPECT_EQ(items[0].message, "cannot read " + (dir.path / "ItemAttrs.txt").string() +
                                        ": No such file or directory");
        // The warning names the file in its standard spelling, although the lookup accepts other
        // letter cases.
        EXPECT_EQ(monsters[0].message, "cannot read " + (dir.path / "Monster.txt").string() +
                                           ": No such file or directory");
        // Without an entry a label is the identity alone.
        EXPECT_EQ(ItemNames::load(dir.path).label(7, 10), "7-0A");
    }
    {
        // 0xB5 cannot start a UTF-8 character. The whole file is refused, although the field
        // splitter alone would keep such bytes.
        dir.write("ItemAttrs.txt", "1-02 2 3 " + kZeros12 + " \xb5\xb6\n");  // GBK, not UTF-8
        // A directory with the table's name is found but cannot be read, which gives a different
        // reason from a missing file.
        std::filesystem::create_directory(dir.path / "Monster.txt");
        testkit::LogCapture logs;
        EXPECT_TRUE(ItemNames::load(dir.path).empty());
        EXPECT_TRUE(MonsterBook::load(dir.path).empty());
        EXPECT_TRUE(logs.contains("ItemAttrs.txt: not valid UTF-8 text"));
        EXPECT_TRUE(logs.contains("Monster.txt: Is a directory"));
    }
}
