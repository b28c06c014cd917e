// The data source over a folder: name normalisation, case-insensitive lookup with cached
// listings, and the exact messages.
#include "data/data.hpp"

#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <string>

using vorn_3d::data::DataDir;
using vorn_3d::data::ErrorKind;
using vorn_3d::data::normalize_name;

namespace {

// Turns file bytes into text, so that a mismatch prints readably.
std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(NormalizeName, Cases) {
    // Traced for "data//data/x": trimming "data/" leaves "/data/x", whose leading slash stops a
    // second trim, and dropping the empty segment then gives "data/x". For "Dir.jpg/file" the text
    // after the last dot is "jpg/file", which matches no known extension, so nothing is replaced.
    // jpg, tga and bmp are swapped for ozj, ozt and ozb, but jpeg is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\Local\\Text.bmd", "local/text.bmd"},
        {"Object1\\Tree01.JPG", "object1/tree01.ozj"},
        {"Interface/Cursor.tga", "interface/cursor.ozt"},
        {"Item\\Sword.bmp", "item/sword.ozb"},
        {"a.jpeg", "a.jpeg"},
        {"Item\\Sword.jpeg", "item/sword.jpeg"},
        {"Data\\Data\\Local\\Text.bmd", "local/text.bmd"},
        {"DATA/local//text.BMD", "local/text.bmd"},
        {"/local/text.bmd", "local/text.bmd"},
        // Prefixes are trimmed before empty segments go, so these keep an inner data folder.
        {"/data/x", "data/x"},
        {"data//data/x", "data/x"},
        {"Name.", "name"},
        {"NoDot", "nodot"},
        // The last dot counts even inside a folder name.
        {"Dir.jpg/file", "dir.jpg/file"},
        {"Folder.v2\\File", "folder.v2/file"},
        {"Folder.jpg\\", "folder.jpg"},
        {"x.JPGX", "x.jpgx"},
        {"Data\\", ""},
        {"/", ""},
        {"", ""},
        // Only ASCII letters are lower-cased; other bytes are kept.
        {"\xC4\x80/\xB0\xA1.TGA", "\xC4\x80/\xB0\xA1.ozt"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_name(in), out) << in;
}

// A small tree of mixed-case names, opened anew for each test, so listings cached by one test
// cannot reach another.
class FolderSource : public ::testing::Test {
protected:
    // The tree is finished before the source is opened, because a folder that has been listed is
    // not listed again. A failed ASSERT here keeps the test body from running, so the tests may
    // use `data` without checking it.
    void SetUp() override {
        testkit::write_file(dir / "Local" / "Text.bmd", "text");
        testkit::write_file(dir / "Object1" / "Tree01.OZJ", "tree");
        testkit::write_file(dir / "Object1" / "Sub" / "Deep.ozt", "deep");
        testkit::write_file(dir / "Item" / "Sword.jpeg", "jpeg");
        testkit::write_file(dir / "Item" / "name", "dotless");
        std::filesystem::create_directories(dir / "logo");
        auto opened = DataDir::open(dir.path());
        ASSERT_TRUE(opened) << opened.error();
        data.emplace(std::move(*opened));
    }
    testkit::TempDir dir;
    // Optional because a `DataDir` comes out of `open`, which can fail and runs only in SetUp.
    // Declared after `dir`, so it is destroyed before the folder object.
    std::optional<DataDir> data;
};

TEST_F(FolderSource, ReadsMixedCaseTreeByAnySpelling) {
    // Names are normalised before the lookup, so a request for Tree01.jpg becomes
    // object1/tree01.ozj and finds Tree01.OZJ on disk.
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\Data\\Local\\Text.bmd", "text"},
        {"DATA/local//text.BMD", "text"},
        {"/local/text.bmd", "text"},
        {"Object1\\Tree01.jpg", "tree"},
        {"object1/sub/DEEP.tga", "deep"},
        {"Item\\Sword.jpeg", "jpeg"},
        {"Item\\Name.", "dotless"},
    };
    for (const auto& [name, content] : cases) {
        auto got = data->read(name);
        ASSERT_TRUE(got) << name << ": " << got.error().message;
        EXPECT_EQ(text_of(*got), content) << name;
        EXPECT_TRUE(data->exists(name)) << name;
    }
    // The folder key cache names folders by their lower-cased relative path.
    const auto& listings = data->source().folder()->listings;
    // The root has the empty key; the other keys end in a slash.
    EXPECT_TRUE(listings.contains(""));
    EXPECT_TRUE(listings.contains("object1/"));
    EXPECT_TRUE(listings.contains("object1/sub/"));
}

TEST_F(FolderSource, NotFoundRepeatsTheNameAsGiven) {
    // Sword.jpg turns into sword.ozj, which does not exist, although Sword.jpeg does. The last
    // three names normalise to nothing and count as missing, not as the root folder.
    for (const char* name : {"Local\\Missing.bmd", "Item\\Sword.jpg", "Data\\", "/", ""}) {
        auto got = data->read(name);
        ASSERT_FALSE(got) << name;
        EXPECT_EQ(got.error().kind, ErrorKind::NotFound);
        EXPECT_EQ(got.error().message, std::string("no such data file: ") + name);
        EXPECT_FALSE(data->exists(name)) << name;
    }
}

TEST_F(FolderSource, AFolderExistsButCannotBeRead) {
    // `exists` is true for folders too, so it does not promise that `read` will succeed.
    EXPECT_TRUE(data->exists("Logo"));
    EXPECT_TRUE(data->exists("LOCAL"));
    auto got = data->read("Logo");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ErrorKind::Os);
    EXPECT_EQ(got.error().os_error, std::errc::is_a_directory);
    // The message is the system's text alone, without the file name that the not-found message
    // carries.
    EXPECT_EQ(got.error().message, std::error_code(EISDIR, std::system_category()).message());
}

TEST_F(FolderSource, ListingsAreNotRefreshed) {
    // This read caches the listings of the root and of Local, so files added afterwards stay
    // invisible to this source.
    ASSERT_TRUE(data->read("Local\\Text.bmd"));
    testkit::write_file(dir / "Local" / "Later.bmd", "later");
    EXPECT_FALSE(data->exists("Local\\Later.bmd"));
    // The root was listed before Fresh existed, so Fresh stays unknown too.
    testkit::write_file(dir / "Fresh" / "New.bmd", "new");
    EXPECT_FALSE(data->exists("Fresh\\New.bmd"));
}

TEST_F(FolderSource, CopiesShareOneSource) {
    const DataDir copy = *data;
    // Copying does not duplicate the listings: the read through the copy below fills the cache
    // that the original sees. Reading works on a const object even though it adds listings.
    EXPECT_EQ(&copy.source(), &data->source());
    ASSERT_TRUE(copy.read("local/text.bmd"));
    EXPECT_TRUE(data->source().folder()->listings.contains("local/"));
}

TEST(FolderSourceCase, HoldsLogoButNotLogoCapitalised) {
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "logo");
    testkit::write_file(dir / "logo" / "Mark.OZJ", "m");
    auto data = DataDir::open(dir.path());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->exists("Logo"));
    EXPECT_TRUE(data->exists("logo"));
    EXPECT_TRUE(data->exists("Logo\\mark.jpg"));
}

TEST(FolderSourceCase, TwoSpellingsOfOneNameGiveOneOfThem) {
    testkit::TempDir dir;
    testkit::write_file(dir / "ABC.bmd", "upper");
    // On a file system that ignores case this overwrites the first file, and the test still holds.
    testkit::write_file(dir / "abc.bmd", "lower");
    auto data = DataDir::open(dir.path());
    ASSERT_TRUE(data);
    auto got = data->read("Abc.BMD");
    ASSERT_TRUE(got);
    const std::string text = text_of(*got);
    // Which spelling wins is left open, so callers must not rely on either.
    EXPECT_TRUE(text == "upper" || text == "lower") << text;
}

TEST(FolderSourceCase, ListingKeepsNamesThatAreNotUtf8) {
    testkit::TempDir dir;
    // GBK bytes: matched through their lossy text (two lone continuation bytes), opened by
    // their real bytes.
    testkit::write_file(dir / "\xB0\xA1.txt", "gbk");
    auto data = DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // EF BF BD is U+FFFD, the replacement character. Each of the two bytes B0 and A1 becomes one,
    // so the lookup name holds two.
    auto got = data->read("\xEF\xBF\xBD\xEF\xBF\xBD.txt");
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(text_of(*got), "gbk");
}

TEST(DataDirOpen, MissingPathFailsWithTheOsText) {
    testkit::TempDir dir;
    const auto path = dir / "nothing-here";
    auto data = DataDir::open(path);
    ASSERT_FALSE(data);
    // Here the error is a plain string, the path followed by the system's text, and the expected
    // text is taken from the library instead of being spelled out.
    EXPECT_EQ(data.error(),
              path.string() + ": " +
                  std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
