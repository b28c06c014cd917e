// The forbidden-word filter: the word-list reader, the search by GBK characters, the order of
// the lists, built-in words and texts, and the GBK form of names.
#include "tables/filter.hpp"
#include "tables/texts.hpp"

#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn_3d::filter;
using vorn_3d::texts::Texts;

namespace {

const vorn_3d::data::TableKey key = testkit::test_table_key();

Word w(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(WordList, Records) {
    EXPECT_TRUE(parse_word_list(std::vector<std::uint8_t>(19, 0x41), 10, key).empty());

    // "N" is the key's first byte: that record's stored first byte is zero, its word is not.
    ASSERT_EQ(key.key[0], 'N');
    std::vector<testkit::Record> recs = {
        testkit::Record(20).text(0, "ab"), testkit::Record(20).text(0, std::string(25, 'z')),
        testkit::Record(20).text(0, "No"), testkit::Record(20).text(1, "hidden"),
        testkit::Record(20).text(0, "after")};
    auto bytes = testkit::table_file(recs, key);
    ASSERT_EQ(bytes[40], 0);
    const auto words = parse_word_list(bytes, 10, key);
    // A record with no zero byte is 20 bytes; the empty fourth word ends the list.
    EXPECT_EQ(words, (std::vector<Word>{w("ab"), w(std::string(20, 'z')), w("No")}));
}

TEST(WordList, MaximaOfTheTwoFiles) {
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i)
        names.push_back("w" + std::to_string(i));
    const std::vector<std::string_view> views(names.begin(), names.end());
    auto file = testkit::word_file(views, key);
    file.insert(file.end(), {1, 2, 3});  // a trailing piece is ignored
    testkit::TempDir dir;
    testkit::write_file(dir / "Local" / "FilterName.bmd", file);
    testkit::write_file(dir / "Local" / "filter.BMD", file);
    const auto data = vorn_3d::data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    const auto filters = Filters::load(*data, key);
    EXPECT_EQ(filters.names().size(), 500u);
    ASSERT_EQ(filters.words().size(), 600u);
    EXPECT_EQ(filters.words()[599], w("w599"));
    EXPECT_EQ(read_word_list(*data, "Local\\Missing.bmd", 10, key).size(), 0u);
}

TEST(ContainsWord, StepsByGbkCharacters) {
    // 0xC4 0xB0 | 0xA1 0xB0 | 0xA2 0x41: "B0 A1 B0 A2" lies across the character boundaries.
    const Word text = {0xC4, 0xB0, 0xA1, 0xB0, 0xA2, 0x41};
    EXPECT_FALSE(contains_word(text, Word{0xB0, 0xA1, 0xB0, 0xA2}));
    EXPECT_TRUE(contains_word(text, Word{0xA1, 0xB0, 0xA2, 0x41}));
    EXPECT_TRUE(contains_word(text, Word{0xC4, 0xB0}));
    EXPECT_FALSE(contains_word(text, Word{0x41}));  // the trail byte of A2 41
    EXPECT_TRUE(contains_word(w("xab"), w("b")));   // ASCII steps by one
    EXPECT_FALSE(contains_word(w("ab"), w("abc")));
    // Bytes 0x80 and 0xFF step by one.
    EXPECT_TRUE(contains_word(Word{0x80, 0x41}, Word{0x41}));
    EXPECT_TRUE(contains_word(Word{0xFF, 0x41}, Word{0x41}));
}

class FilterWords : public ::testing::Test {
protected:
    Filters filters{{w("bad"), Word{0xB0, 0xA1, 0xB0, 0xA2}}, {w("rude")}};
    Texts texts;

    bool forbidden(std::string_view s) const { return filters.forbidden(w(s), texts); }
};

TEST_F(FilterWords, Lists) {
    EXPECT_FALSE(forbidden("good"));
    EXPECT_TRUE(forbidden("xbadx"));
    EXPECT_TRUE(forbidden("xrude"));
    EXPECT_FALSE(forbidden("\xC4\xB0\xA1\xB0\xA2\x41"));  // only across a boundary
    EXPECT_TRUE(forbidden("\xB0\xA1\xB0\xA2"));
    // A text starting with "/" skips the second list but not the first.
    EXPECT_FALSE(forbidden("/rude"));
    EXPECT_TRUE(forbidden("/bad"));
    EXPECT_TRUE(forbidden("x/rude"));
    EXPECT_FALSE(forbidden(""));
}

TEST_F(FilterWords, BuiltInWords) {
    for (const char* name : {"a b", " ", "a.b", "a\xA1\xA1z", "a\xA1\xA4z", "a\xA1\xAD", "xDravlen",
                             "DravLenx", "dravlen", "DRAVLEN"})
        EXPECT_TRUE(forbidden(name)) << name;
    for (const char* name : {"dRavlen", "Drav", "\xB0\xA1\xA1\xB0"})  // A1 A1 inside two characters
        EXPECT_FALSE(forbidden(name)) << name;
}

TEST_F(FilterWords, TextsFourFiftySevenAndEight) {
    std::vector<std::string> list(458, "");
    list[457] = "Admin";
    texts = Texts(list);
    EXPECT_TRUE(forbidden("theAdmin"));
    list[457] = "";
    list.push_back("GM");  // text 458
    texts = Texts(list);
    EXPECT_FALSE(forbidden("Admin"));
    EXPECT_TRUE(forbidden("GMx"));
    // A table of 458 texts has no text 458.
    list.pop_back();
    list[456] = "GM";
    texts = Texts(list);
    EXPECT_FALSE(forbidden("GMx"));
    // GBK texts are compared in their GBK form.
    list[457] = "管理";
    texts = Texts(list);
    EXPECT_TRUE(forbidden("\xB9\xDC\xC0\xED"));
}

TEST(GbkName, Encoding) {
    EXPECT_EQ(gbk_name("中文"), (std::vector<std::uint8_t>{0xD6, 0xD0, 0xCE, 0xC4}));
    EXPECT_EQ(gbk_name("ab"), w("ab"));
    EXPECT_EQ(gbk_name(""), std::vector<std::uint8_t>{});
    EXPECT_FALSE(gbk_name("a\U0001F600"));
    EXPECT_FALSE(gbk_name("\xFF"));  // not UTF-8
}

}  // namespace
