/*
 * Checks the client state kept between runs: a flag, and per server and character a number for the
 * skill in hand. Text goes into a temporary folder, Kept::load_at turns it into an object, and the
 * tests then compare the object, the file and the captured log. keep_skill_in_hand writes the file
 * itself when a value changes, so the tests read the file straight after it without calling save.
 * Servers are looked up by plain text but stored under a digest of that text. A LogCapture has to
 * exist before the call whose warnings are counted.
 */
#include "config/kept.hpp"

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>
#include <testkit/temp_dir.hpp>

namespace kept = vorn_3d::kept;
using kept::Kept;

// Digests serve as table keys in the saved file, so a different result for the same text would
// leave earlier entries impossible to find.
TEST(Digest, Fnv1a64KnownAnswers) {
    EXPECT_EQ(kept::digest(""), "cbf29ce484222325");
    EXPECT_EQ(kept::digest("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(kept::digest("foobar"), "85944171f73967e8");
}

// Only the form is judged: exactly 16 characters from 0-9 and a-f. The refused samples miss it by
// upper case, by one digit too few, by one too many, by a letter past f, and by being an address.
TEST(Digest, OnlySixteenLowerCaseHexDigitsAreADigestKey) {
    EXPECT_TRUE(kept::is_digest_key("0123456789abcdef"));
    EXPECT_FALSE(kept::is_digest_key("0123456789ABCDEF"));
    EXPECT_FALSE(kept::is_digest_key("0123456789abcde"));
    EXPECT_FALSE(kept::is_digest_key("0123456789abcdef0"));
    EXPECT_FALSE(kept::is_digest_key("0123456789abcdeg"));
    EXPECT_FALSE(kept::is_digest_key("127.0.0.1:55901"));
}

namespace {

class KeptFile : public ::testing::Test {
protected:
    testkit::TempDir tmp;
    // Must stay below tmp: members are initialised in the order of their declaration, and this one
    // is built from tmp.
    std::filesystem::path path = tmp / "client-state.toml";

    // Overwrites the file left by an earlier call, so one test can load several texts in turn. The
    // returned object goes on saving to the same path.
    Kept load(std::string_view text) {
        tmp.write("client-state.toml", text);
        return Kept::load_at(path);
    }
    // Filters by module and level, so that the exact counts below are not upset by other log
    // lines.
    std::vector<std::string> warnings(const testkit::LogCapture& cap) const {
        std::vector<std::string> out;
        for (const auto& l : cap.lines_of("vorn_3d::kept"))
            if (l.level == spdlog::level::warn)
                out.push_back(l.message);
        return out;
    }
};

}  // namespace

TEST_F(KeptFile, LoadsKnownKeysAndIgnoresOthersUntilTheNextSave) {
    testkit::LogCapture cap;
    Kept k = load("show_names = true\nfuture = 1\n");
    EXPECT_TRUE(k.state.show_names);
    EXPECT_TRUE(k.state.skill_in_hand.empty());
    EXPECT_TRUE(cap.contains("kept state from " + path.string()));
    // Loading alone leaves the file as it was, unknown key included.
    EXPECT_EQ(tmp.read("client-state.toml"), "show_names = true\nfuture = 1\n");
    k.save();
    // A save writes the known state anew instead of editing the old text, so `future` is gone.
    // With no servers the bare [skill_in_hand] header is still written.
    EXPECT_EQ(tmp.read("client-state.toml"), "show_names = true\n\n[skill_in_hand]\n");
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();  // no temporary file left
}

TEST_F(KeptFile, RemembersPerServerAndCharacterAndSavesOnlyChanges) {
    // A missing file is no error: the state starts empty, and no file appears until something is
    // kept.
    Kept k = Kept::load_at(path);
    EXPECT_FALSE(tmp.exists("client-state.toml"));
    k.keep_skill_in_hand("kelvor", "Aria", 12);
    k.keep_skill_in_hand("10.0.0.5:55901", "Aria", 40);
    k.keep_skill_in_hand("kelvor", "Bo Rin", 3);
    EXPECT_EQ(k.skill_in_hand("kelvor", "Aria"), 12);
    EXPECT_EQ(k.skill_in_hand("10.0.0.5:55901", "Aria"), 40);
    EXPECT_EQ(k.skill_in_hand("kelvor", "Nobody"), std::nullopt);
    // A server that was never kept gives nullopt, just like an unknown character on a known
    // server.
    EXPECT_EQ(k.skill_in_hand("pserver x", "Aria"), std::nullopt);
    const std::string saved = tmp.read("client-state.toml");
    // Servers in byte order of their digests (8613.. before c7b2..), characters by name.
    ASSERT_LT(kept::digest("kelvor"), kept::digest("10.0.0.5:55901"));
    // A name with a space needs quotes as a TOML key, hence 'Bo Rin' beside the bare Aria. The
    // flag is written although it was never set.
    EXPECT_EQ(saved,
              fmt::format("show_names = false\n\n[skill_in_hand.{}]\nAria = 12\n'Bo Rin' = 3\n\n"
                          "[skill_in_hand.{}]\nAria = 40\n",
                          kept::digest("kelvor"), kept::digest("10.0.0.5:55901")));
    // The same value again writes nothing: a marker put in the file stays.
    tmp.write("client-state.toml", "marker");
    k.keep_skill_in_hand("kelvor", "Aria", 12);
    EXPECT_EQ(tmp.read("client-state.toml"), "marker");
    // 13 differs from the 12 in memory, so this call does write. The whole state replaces the
    // marker, and reloading gives back the other server and character too.
    k.keep_skill_in_hand("kelvor", "Aria", 13);
    Kept again = Kept::load_at(path);
    EXPECT_EQ(again.state, k.state);
}

TEST_F(KeptFile, PlainServerKeysBecomeDigestsAndTheFileIsRewritten) {
    testkit::LogCapture cap;
    const std::string plain = "127.0.0.1:55901";
    // The address appears twice, once plain and once as its digest, with Aria in both tables. The
    // upper-case name has 16 hex digits but is not a digest key, so it counts as plain. The last
    // table has no characters.
    Kept k =
        load(fmt::format("[skill_in_hand.\"{}\"]\nAria = 5\nBo = 6\n"
                         "[skill_in_hand.{}]\nAria = 9\n"
                         "[skill_in_hand.0123456789ABCDEF]\nCy = 1\n"
                         "[skill_in_hand.empty]\n",
                         plain, kept::digest(plain)));
    EXPECT_EQ(k.skill_in_hand(plain, "Aria"), 9);  // the value under the digest stays
    // Bo stood only under the plain key, so the merge carries the 6 over to the digest's table.
    EXPECT_EQ(k.skill_in_hand(plain, "Bo"), 6);
    // Lookups digest the server text they are given, so an entry moved under its digest is still
    // found by the plain name.
    EXPECT_EQ(k.skill_in_hand("0123456789ABCDEF", "Cy"), 1);
    // A server table without characters is converted as well, not dropped.
    EXPECT_TRUE(k.state.skill_in_hand.contains(kept::digest("empty")));
    for (const auto& [key, _] : k.state.skill_in_hand)
        EXPECT_TRUE(kept::is_digest_key(key)) << key;
    EXPECT_TRUE(cap.contains("server addresses in client-state.toml made digests"));
    // No save was called here, so equal states show that the load itself wrote the converted file.
    EXPECT_EQ(Kept::load_at(path).state, k.state);
    EXPECT_EQ(tmp.read("client-state.toml").find(plain), std::string::npos);
}

TEST_F(KeptFile, UnreadableFileStartsAfreshAndIsMovedAsideBeforeTheFirstSave) {
    // In order: a number out of range, a text for a number, an integer for the flag, a number for
    // the outer table, a number for a server's table, and a syntax error.
    const char* cases[] = {
        "[skill_in_hand.abc]\nAria = 300\n",
        "[skill_in_hand.abc]\nAria = \"5\"\n",
        "show_names = 1\n",
        "skill_in_hand = 5\n",
        "[skill_in_hand]\nabc = 5\n",
        "show_names = \n",
    };
    // The folder is shared by the rounds, so from the second one on a .bad file is already there
    // and has to be replaced by the new one.
    for (const char* text : cases) {
        testkit::LogCapture cap;
        Kept k = load(text);
        EXPECT_EQ(k.state, kept::State{}) << text;
        auto w = warnings(cap);
        ASSERT_EQ(w.size(), 1u) << text;
        EXPECT_TRUE(w[0].starts_with(path.string() + ": ")) << w[0];
        EXPECT_TRUE(w[0].ends_with("; started afresh")) << w[0];
        EXPECT_EQ(w[0].find("line"), std::string::npos) << w[0];
        // Nothing is touched until a change is saved; then the old file is kept aside, once.
        EXPECT_EQ(tmp.read("client-state.toml"), text);
        // Two saves, because only the first may move the old file. If the second moved it again,
        // the good file holding 7 would take the place of the unreadable text in .bad.
        k.keep_skill_in_hand("kelvor", "Aria", 7);
        k.keep_skill_in_hand("kelvor", "Aria", 8);
        EXPECT_EQ(tmp.read("client-state.toml.bad"), text);
        EXPECT_EQ(Kept::load_at(path).skill_in_hand("kelvor", "Aria"), 8);
        // One warning from the load and one from the move; the second save adds none.
        w = warnings(cap);
        ASSERT_EQ(w.size(), 2u) << text;
        EXPECT_EQ(w[1], fmt::format("{} could not be read; moved to {}.bad", path.string(),
                                    path.string()));
    }
}

TEST_F(KeptFile, FailedSavesWarnOnceUntilASaveSucceeds) {
    const auto dir = tmp / "state";
    Kept k = Kept::load_at(dir / "client-state.toml");  // the folder does not exist
    testkit::LogCapture cap;
    // Both saves fail for want of the folder, yet only the first logs. warned() then stays true
    // and silences the repeats.
    k.keep_skill_in_hand("kelvor", "Aria", 1);
    k.keep_skill_in_hand("kelvor", "Aria", 2);
    EXPECT_TRUE(k.warned());
    EXPECT_EQ(warnings(cap), std::vector<std::string>{(dir / "client-state.toml").string() +
                                                      " not written: No such file or directory"});
    EXPECT_FALSE(std::filesystem::exists(dir));  // no folder is made
    // A failed write does not lose the value: memory holds the latest one, and a later save can
    // still write it.
    EXPECT_EQ(k.skill_in_hand("kelvor", "Aria"), 2);

    std::filesystem::create_directories(dir);
    // This save succeeds and clears the flag, so the failure after the folder is removed warns
    // afresh: one warning before, one now, two in all.
    k.keep_skill_in_hand("kelvor", "Aria", 3);
    EXPECT_FALSE(k.warned());
    std::filesystem::remove_all(dir);
    k.keep_skill_in_hand("kelvor", "Aria", 4);
    EXPECT_EQ(warnings(cap).size(), 2u);
}

TEST(KeptMemory, NothingIsReadOrWritten) {
    testkit::TempDir tmp;
    Kept k = Kept::in_memory();
    // Without a path the value is still remembered, and neither this call nor save() has a file to
    // write.
    k.keep_skill_in_hand("kelvor", "Aria", 1);
    k.state.show_names = true;
    k.save();
    EXPECT_EQ(k.path(), std::nullopt);
    EXPECT_EQ(k.skill_in_hand("kelvor", "Aria"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}
