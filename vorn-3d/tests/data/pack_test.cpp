// The packed data file: the keystream, opening and the member reads, against archives from
// the test kit's writer and from real archive programs.
#include "data/pack.hpp"
#include "data/data.hpp"

#include <testkit/pack_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

using namespace vorn_3d::data;

namespace {

// ---------------------------------------------------------------- a reference keystream

// The block function written out plainly, to check the library-backed keystream against.
std::array<std::uint8_t, 64> reference_block(const PackKey& key, std::uint64_t counter) {
    // Holds for c from 1 to 31; c = 0 would shift a 32-bit value by 32, which is undefined. The
    // round below passes 16, 12, 8 and 7.
    auto rotl = [](std::uint32_t v, int c) { return (v << c) | (v >> (32 - c)); };
    std::uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    // Key bytes load low byte first: 01 02 03 04 becomes 0x04030201. The top byte is widened
    // before its shift because a uint8_t promotes to int, and a value such as 0xff shifted by 24
    // does not fit a signed int.
    for (int i = 0; i < 8; ++i) {
        s[4 + i] = static_cast<std::uint32_t>(key.key[4 * i]) | (key.key[4 * i + 1] << 8) |
                   (key.key[4 * i + 2] << 16) |
                   (static_cast<std::uint32_t>(key.key[4 * i + 3]) << 24);
    }
    // The block counter takes two words, low half first. Block 2^32 therefore gives s[12] = 0 and
    // s[13] = 1; with the low word alone it would repeat block 0.
    s[12] = static_cast<std::uint32_t>(counter);
    s[13] = static_cast<std::uint32_t>(counter >> 32);
    s[14] = key.stream_low;
    s[15] = key.stream_high;
    std::uint32_t w[16];
    // The rounds work on a copy, since the untouched input words are added back at the end.
    std::copy(std::begin(s), std::end(s), w);
    // The steps can't be reordered: each one reads a word that the step before it has just
    // changed.
    auto qr = [&](int a, int b, int c, int d) {
        w[a] += w[b];
        w[d] = rotl(w[d] ^ w[a], 16);
        w[c] += w[d];
        w[b] = rotl(w[b] ^ w[c], 12);
        w[a] += w[b];
        w[d] = rotl(w[d] ^ w[a], 8);
        w[c] += w[d];
        w[b] = rotl(w[b] ^ w[c], 7);
    };
    // Seen as a 4 by 4 grid, the first four calls mix the columns and the next four the diagonals.
    // That is two rounds a pass, twenty in all. Within a group of four the calls share no word, so
    // their order there does not matter.
    for (int r = 0; r < 10; ++r) {
        qr(0, 4, 8, 12);
        qr(1, 5, 9, 13);
        qr(2, 6, 10, 14);
        qr(3, 7, 11, 15);
        qr(0, 5, 10, 15);
        qr(1, 6, 11, 12);
        qr(2, 7, 8, 13);
        qr(3, 4, 9, 14);
    }
    std::array<std::uint8_t, 64> out{};
    // Adding the input words back keeps the rounds from simply being run backwards to the key.
    // Words leave low byte first, so 0x04030201 is written as 01 02 03 04.
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t v = w[i] + s[i];
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return out;
}

// Recomputes a whole block for every byte. That is slow, but it keeps no state between bytes, so
// there is no block-crossing logic that could go wrong in the same way as the code under test.
// Offset 62 with length 10 takes bytes 62 and 63 of block 0, then bytes 0 to 7 of block 1.
std::vector<std::uint8_t> reference_keystream(const PackKey& key, std::uint64_t offset,
                                              std::size_t length) {
    std::vector<std::uint8_t> out;
    for (std::uint64_t n = offset; n < offset + length; ++n) {
        out.push_back(reference_block(key, n / 64)[n % 64]);
    }
    return out;
}

// Sealing combines the data with the keystream by XOR, so sealing zero bytes leaves the bare
// keystream.
std::vector<std::uint8_t> keystream(const PackKey& key, std::uint64_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length, 0);
    pack::seal(bytes, offset, key);
    return bytes;
}

// The width of two matters: byte 5 must give "05", or the digits after it would no longer line up
// with the expected strings.
std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (auto b : bytes)
        out += fmt::format("{:02x}", b);
    return out;
}

// Checks both implementations against fixed strings. This also anchors the reference, which the
// next test uses as its measure for offsets that have no fixed string here.
TEST(Keystream, PublishedVectorsOfTheSixtyFourBitNonceVariant) {
    PackKey zero{};
    PackKey key_one{};
    key_one.key[0] = 1;
    PackKey stream_one{};
    stream_one.stream_low = 1;
    PackKey all_ones{};
    all_ones.key.fill(0xff);
    all_ones.stream_low = all_ones.stream_high = 0xffffffff;
    const std::pair<PackKey, std::string> cases[] = {
        {zero,
         "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
         "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"
         "9f07e7be5551387a98ba977c732d080dcb0f29a048e3656912c6533e32ee7aed"
         "29b721769ce64e43d57133b074d839d531ed1f28510afb45ace10a1f4b794d6f"},
        {key_one,
         "c5d30a7ce1ec119378c84f487d775a8542f13ece238a9455e8229e888de85bbd"
         "29eb63d0a17a5b999b52da22be4023eb07620a54f6fa6ad8737b71eb0464dac0"},
        {stream_one,
         "ef3fdfd6c61578fbf5cf35bd3dd33b8009631634d21e42ac33960bd138e50d32"
         "111e4caf237ee53ca8ad6426194a88545ddc497a0b466e7d6bbdb0041b2f586b"},
        {all_ones,
         "d9bf3f6bce6ed0b54254557767fb57443dd4778911b606055c39cc25e674b836"
         "3feabc57fde54f790c52c8ae43240b79d49042b777bfd6cb80e931270b7f50eb"},
    };
    for (const auto& [key, expected] : cases) {
        // Two digits make a byte, so the 256-digit string of the zero key asks for 128 bytes and
        // also covers the step from block 0 to block 1. The 128-digit strings stay within one
        // block.
        EXPECT_EQ(hex(keystream(key, 0, expected.size() / 2)), expected);
        EXPECT_EQ(hex(reference_keystream(key, 0, expected.size() / 2)), expected);
    }
}

TEST(Keystream, AnyStretchEqualsTheKeystreamAtItsOffset) {
    const PackKey key = testkit::test_pack_key();
    const std::uint64_t wrap = std::uint64_t{1} << 38;  // block 2^32: the low counter word wraps
    // The stretches start and end on both sides of block edges: {62, 10} crosses byte 64, {64, 64}
    // is exactly one block, {4092, 4} stops right at 4096 and {4091, 10} runs over it. The last
    // two cross the counter wrap, one of them with 4096 bytes on either side.
    const std::pair<std::uint64_t, std::size_t> cases[] = {
        {0, 1},     {1, 10},   {3, 5},       {62, 10},      {63, 2},          {64, 64},
        {4091, 10}, {4092, 4}, {4093, 9000}, {12345, 5000}, {wrap - 10, 100}, {wrap - 4096, 8192},
    };
    for (const auto& [offset, length] : cases) {
        EXPECT_EQ(keystream(key, offset, length), reference_keystream(key, offset, length))
            << offset << "+" << length;
    }
}

TEST(Keystream, SplitReadsAgreeAndSealingTwiceRestores) {
    const PackKey key = testkit::test_pack_key();
    std::vector<std::uint8_t> whole(10);
    std::iota(whole.begin(), whole.end(), std::uint8_t{1});
    const std::vector<std::uint8_t> original = whole;
    std::vector<std::uint8_t> head(whole.begin(), whole.begin() + 2);
    std::vector<std::uint8_t> tail(whole.begin() + 2, whole.end());
    // The cut falls on the block edge: the head covers offsets 62 and 63, the tail starts at 64.
    // Each piece must be sealed at its own offset in the whole; sealing the tail at 62 would reuse
    // the head's keystream.
    pack::seal(whole, 62, key);
    pack::seal(head, 62, key);
    pack::seal(tail, 64, key);
    head.insert(head.end(), tail.begin(), tail.end());
    EXPECT_EQ(whole, head);
    // Without this check a seal that changed nothing would pass the other two comparisons.
    EXPECT_NE(whole, original);
    // XOR with the same keystream undoes itself, so one function both seals and opens, provided
    // the offset and key are the same.
    pack::seal(whole, 62, key);
    EXPECT_EQ(whole, original);
}

// ---------------------------------------------------------------- packs

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// Repeats a twelve-character text, so deflate shrinks it strongly. The modulo keeps the index at
// 11 or less, short of the literal's closing zero.
std::vector<std::uint8_t> compressible(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>("tree leaves "[i % 12]);
    return out;
}

// A fixed seed gives the same bytes on every run, so a failure can be repeated. The data hardly
// compresses, the opposite case to compressible().
std::vector<std::uint8_t> noise(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(gen());
    return out;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class Packs : public ::testing::Test {
protected:
    // Returns the path because the open errors begin with it. Calls that leave out the name share
    // one path within a test, so the loops below let the opened data go out of scope before
    // writing the next archive.
    std::filesystem::path seal_to_file(std::vector<std::uint8_t> plain,
                                       const char* name = "kelvor.data") {
        const auto path = dir / name;
        testkit::write_file(path, testkit::sealed(std::move(plain), key));
        return path;
    }
    // Opens with the same key that seal_to_file() used; a test that wants another key calls
    // DataDir::open itself.
    std::expected<DataDir, std::string> open(const std::filesystem::path& path) {
        return DataDir::open(path, key);
    }
    testkit::TempDir dir;
    PackKey key = testkit::test_pack_key();
};

TEST_F(Packs, ReadsTheSameMembersAsTheFolder) {
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"Local/Text.bmd", bytes_of("numbered texts")},
        {"Object1/Tree01.OZJ", compressible(20000)},
        {"Interface/Cursor.ozt", noise(3000, 1)},
        {"Music/Empty.mp3", {}},
    };
    testkit::ZipWriter zip;
    // Adds a record beyond the four files, so the member count checked below would be five if
    // folder records were kept.
    zip.add_folder("local/");
    for (const auto& [name, bytes] : files) {
        testkit::write_file(dir / "folder" / name, bytes);
        // The 14-byte text and the empty file are stored, the 20000 and 3000 byte files deflated,
        // so both methods and a zero-length member are read.
        const bool stored = bytes.size() < 100;
        // The pack gets normalized names while the folder keeps its mixed case, so the same
        // request has to find its file in both.
        zip.add(normalize_name(name), bytes,
                stored ? testkit::ZipMethod::Stored : testkit::ZipMethod::Deflated);
    }
    auto folder = DataDir::open(dir / "folder");
    auto packed = open(seal_to_file(zip.finish().bytes));
    ASSERT_TRUE(folder) << folder.error();
    ASSERT_TRUE(packed) << packed.error();
    ASSERT_NE(packed->source().pack(), nullptr);
    EXPECT_EQ(packed->source().pack()->archive->members().size(), files.size());
    // The requests differ from the files on disk in several ways: a leading Data folder,
    // backslashes, letter case, and .jpg or .tga where the files end in .OZJ or .ozt.
    for (const char* name : {"Data\\Local\\Text.bmd", "Object1\\Tree01.jpg",
                             "Interface\\Cursor.tga", "music/empty.mp3"}) {
        auto a = folder->read(name);
        auto b = packed->read(name);
        ASSERT_TRUE(a) << name << ": " << a.error().message;
        ASSERT_TRUE(b) << name << ": " << b.error().message;
        EXPECT_EQ(*a, *b) << name;
        EXPECT_TRUE(packed->exists(name)) << name;
    }
    EXPECT_FALSE(packed->exists("local"));  // folder records are not members
    auto missing = packed->read("Local\\Missing.bmd");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
    // The message repeats the name as it was asked for, with its case and backslash, not the
    // normalized form.
    EXPECT_EQ(missing.error().message, "no such data file: Local\\Missing.bmd");
}

TEST_F(Packs, MemberNamesAreLowerCasedAndTheLaterDuplicateWins) {
    testkit::ZipWriter zip;
    // Three records leave two members, because the first and third names both fold to
    // "local/text.bmd". Their methods differ too, so the later record has to replace the earlier
    // one as a whole, method and offset included.
    zip.add("Local/Text.bmd", "first", testkit::ZipMethod::Stored)
        .add("", "unnamed", testkit::ZipMethod::Stored)
        .add("LOCAL/text.BMD", "second", testkit::ZipMethod::Deflated);
    auto data = open(seal_to_file(zip.finish().bytes));
    ASSERT_TRUE(data) << data.error();
    const auto& members = data->source().pack()->archive->members();
    EXPECT_EQ(members.size(), 2u);
    EXPECT_TRUE(members.contains(""));  // an empty name is a member, though no name reaches it
    EXPECT_FALSE(data->exists("Data\\"));
    auto got = data->read("Local\\Text.bmd");
    ASSERT_TRUE(got);
    EXPECT_EQ(text_of(*got), "second");
}

TEST_F(Packs, EndRecordIsFoundBehindTheLongestComment) {
    // The comment length is a 16-bit field, so 65535 is its maximum. The 22-byte end record then
    // starts 65557 bytes before the end of the file, and with no comment exactly 22 bytes before
    // it.
    for (std::size_t comment : {std::size_t{0}, std::size_t{65535}}) {
        testkit::ZipWriter zip;
        // A stray end signature inside the comment would be taken first, so fill it plainly.
        zip.add("a.txt", "alpha", testkit::ZipMethod::Stored).comment(std::string(comment, 'c'));
        auto data = open(seal_to_file(zip.finish().bytes));
        ASSERT_TRUE(data) << comment << ": " << data.error();
        EXPECT_TRUE(data->exists("a.txt"));
    }
}

// Such an archive is just an end record. It opens without error, and the failure comes when a
// member is read.
TEST_F(Packs, AnEmptyArchiveHasNoMembers) {
    auto data = open(seal_to_file(testkit::ZipWriter().finish().bytes));
    ASSERT_TRUE(data) << data.error();
    EXPECT_TRUE(data->source().pack()->archive->members().empty());
    EXPECT_FALSE(data->read("a").has_value());
}

// The wrong keystream turns the end signature into other bytes, so the error is the same as for a
// file that was never an archive; nothing tells the caller that the key was at fault.
TEST_F(Packs, AnotherKeyFindsNoArchive) {
    testkit::ZipWriter zip;
    zip.add("a.txt", "alpha");
    const auto path = seal_to_file(zip.finish().bytes);
    auto data = DataDir::open(path, default_pack_key());
    ASSERT_FALSE(data);
    EXPECT_EQ(data.error(), path.string() + ": not a zip archive");
}

TEST_F(Packs, MembersDecodeOnSeveralThreadsAtOnce) {
    testkit::ZipWriter zip;
    std::vector<std::vector<std::uint8_t>> contents;
    for (int i = 0; i < 8; ++i) {
        // Lengths depend on i (30000, 5001, 30002, 5003 and so on), so a read that returned
        // another member's data would fail the comparison.
        contents.push_back(i % 2 ? noise(5000 + i, i) : compressible(30000 + i));
        zip.add(fmt::format("m{}.bin", i), contents.back());
    }
    auto data = open(seal_to_file(zip.finish().bytes));
    ASSERT_TRUE(data);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Thread t starts at member t, so the threads tend to decode different members of
                // the one shared DataDir at the same moment.
                const int i = (t + round) % 8;
                auto got = data->read(fmt::format("m{}.bin", i));
                if (got && *got == contents[i])
                    ++good;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Four threads with 20 rounds make 80 reads; a failed or wrong read shows up as a lower count.
    EXPECT_EQ(good.load(), 80);
}

// ---------------------------------------------------------------- real archive programs

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// SetUp() writes the tree as plain files, a test has an outside program pack them, and check()
// seals that archive and compares what it reads with the tree in memory.
class PeerArchives : public Packs {
protected:
    void SetUp() override {
        tree = {
            {"local/text.bmd", bytes_of("short")},
            {"object1/tree01.ozj", compressible(50000)},
            {"object1/sub/noise.ozt", noise(4000, 7)},
        };
        for (const auto& [name, bytes] : tree)
            testkit::write_file(dir / "src" / name, bytes);
    }
    // A failed ASSERT here leaves check() but not the test that called it, so the tests call it as
    // their last step.
    void check(const std::filesystem::path& zip_path) {
        auto data = open(seal_to_file(testkit::read_file(zip_path), "peer.data"));
        ASSERT_TRUE(data) << data.error();
        for (const auto& [name, bytes] : tree) {
            auto got = data->read(name);
            ASSERT_TRUE(got) << name << ": " << got.error().message;
            EXPECT_EQ(*got, bytes) << name;
        }
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tree;
};

TEST_F(PeerArchives, ZipProgram) {
    // The command changes into src first, which makes member names relative to it, as check() asks
    // for them. The archive goes one level up so that it does not end up inside the tree being
    // packed.
    if (!run("command -v zip >/dev/null 2>&1"))
        GTEST_SKIP() << "no zip program";
    // zip writes folder records and extra fields in both headers.
    ASSERT_TRUE(run("cd '" + (dir / "src").string() + "' && zip -q -r ../peer.zip ."));
    check(dir / "peer.zip");
}

TEST_F(PeerArchives, PythonZipfile) {
    if (!run("command -v python3 >/dev/null 2>&1"))
        GTEST_SKIP() << "no python3";
    // Stores text.bmd and deflates the rest, so both methods come from this writer. The 15-byte
    // archive comment moves the end record away from the end of the file, to 37 bytes before it.
    const std::string script =
        "import os, sys, zipfile\n"
        "src, out = sys.argv[1], sys.argv[2]\n"
        "with zipfile.ZipFile(out, 'w') as z:\n"
        "    z.comment = b'made by zipfile'\n"
        "    for root, dirs, files in os.walk(src):\n"
        "        for f in sorted(files):\n"
        "            p = os.path.join(root, f)\n"
        "            name = os.path.relpath(p, src)\n"
        "            method = zipfile.ZIP_STORED if f == 'text.bmd' else zipfile.ZIP_DEFLATED\n"
        "            z.write(p, name, compress_type=method)\n";
    // The script contains single quotes, which would end a quoted shell argument, so it is run
    // from a file. That file lies beside src and is not packed.
    testkit::write_file(dir / "mkzip.py", script);
    ASSERT_TRUE(run("python3 '" + (dir / "mkzip.py").string() + "' '" + (dir / "src").string() +
                    "' '" + (dir / "peer.zip").string() + "'"));
    check(dir / "peer.zip");
}

// ---------------------------------------------------------------- damaged packs

struct Damage {
    const char* what;
    std::function<void(testkit::ZipLayout&)> damage;
    std::string open_error;  // after "{path}: "; empty when opening succeeds
    std::string read_error;  // of reading member "object1/tree01.ozj" (index 1)
};

// Members: 0 "local/text.bmd" stored, 1 "object1/tree01.ozj" deflated, 2 folder "local/".
testkit::ZipLayout base_archive() {
    testkit::ZipWriter zip;
    // Most damages aim at member 1, which leaves member 0 intact to show that the pack still
    // works. The folder record comes last, so an overlong name length there runs past the
    // directory's end.
    zip.add("local/text.bmd", "hello text", testkit::ZipMethod::Stored)
        .add("object1/tree01.ozj", compressible(10000), testkit::ZipMethod::Deflated)
        .add_folder("local/");
    return zip.finish();
}

// Central directory fields.
constexpr std::uint64_t kFlags = 8, kMethod = 10, kCrc = 16, kCsize = 20, kPsize = 24,
                        kNameLen = 28, kOffset = 42;

// Reads low byte first, without a bounds check: at + 3 must lie inside b. The top byte is widened
// before its shift, since it could overflow an int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Swaps a member's data for other bytes and moves everything behind it, offsets included.
void replace_data(testkit::ZipLayout& z, std::size_t member, std::vector<std::uint8_t> data,
                  std::uint32_t csize_field) {
    const std::uint64_t local = z.local_offsets[member];
    // Data follows the 30-byte fixed header and the name. The extra field's length is not added,
    // so this relies on local headers that have none. For "object1/tree01.ozj", 18 characters, the
    // data starts at local + 48.
    const std::uint64_t start = local + 30 + (z.bytes[local + 26] | (z.bytes[local + 27] << 8));
    // Must be read before the bytes move and before the size field is overwritten below.
    const std::uint64_t old_size = u32_at(z.bytes, z.central_offsets[member] + kCsize);
    std::vector<std::uint8_t> out(z.bytes.begin(), z.bytes.begin() + start);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), z.bytes.begin() + start + old_size, z.bytes.end());
    // Replacing 100 bytes by 4 gives 2^64 - 96, and adding that to an offset wraps round to 96
    // less.
    const std::uint64_t shift = data.size() - old_size;  // modular: works for shrinking too
    z.bytes = std::move(out);
    z.directory_offset += shift;
    z.end_offset += shift;
    // The directory lies behind the data of every member, so all its records move, while only the
    // local headers after this member do.
    for (auto& c : z.central_offsets)
        c += shift;
    for (std::size_t i = member + 1; i < z.local_offsets.size(); ++i) {
        z.local_offsets[i] += shift;
        // Needs the central offsets already shifted, because z.bytes is the new array by now.
        testkit::put_u32(z.bytes, z.central_offsets[i] + kOffset,
                         static_cast<std::uint32_t>(z.local_offsets[i]));
    }
    // The caller chooses the size written here; it is not taken from data.size(). The CRC and the
    // unpacked size are left alone and still describe the old content.
    testkit::put_u32(z.bytes, z.central_offsets[member] + kCsize, csize_field);
    testkit::put_u32(z.bytes, z.end_offset + 16, static_cast<std::uint32_t>(z.directory_offset));
}

TEST_F(Packs, EachDamageGivesItsMessage) {
    // The same bytes as member 1 of base_archive(), so the cases can derive sizes and deflate
    // streams from the real content.
    const auto big = compressible(10000);
    // Damage to the end record, or to directory fields that opening checks, fails the open. A bad
    // local header, CRC, unpacked size or deflate stream shows up when the member is read. The
    // last row raises the local extra length to 65535, which pushes the data start past the end of
    // the file while the directory still looks right.
    const std::vector<Damage> cases = {
        {"end signature", [](auto& z) { z.bytes[z.end_offset] ^= 0xFF; }, "not a zip archive", ""},
        {"end record cut short", [](auto& z) { z.bytes.resize(z.end_offset + 21); },
         "not a zip archive", ""},
        {"fewer than 22 bytes",
         [](auto& z) { z.bytes.assign(z.bytes.end() - 22, z.bytes.end() - 1); },
         "not a zip archive", ""},
        {"zip64 count", [](auto& z) { testkit::put_u16(z.bytes, z.end_offset + 10, 0xFFFF); },
         "a zip64 archive", ""},
        {"zip64 offset", [](auto& z) { testkit::put_u32(z.bytes, z.end_offset + 16, 0xFFFFFFFF); },
         "a zip64 archive", ""},
        {"directory beyond the file",
         [](auto& z) { testkit::put_u32(z.bytes, z.end_offset + 12, 0x7FFFFFFF); },
         "a broken central directory", ""},
        {"truncated directory", [](auto& z) { testkit::put_u16(z.bytes, z.end_offset + 10, 4); },
         "a broken central directory", ""},
        {"record signature", [](auto& z) { z.bytes[z.central_offsets[1]] = 0; },
         "a broken central directory", ""},
        {"name past the directory",
         [](auto& z) { testkit::put_u16(z.bytes, z.central_offsets[2] + kNameLen, 200); },
         "a broken central directory", ""},
        {"encrypted member", [](auto& z) { z.bytes[z.central_offsets[1] + kFlags] |= 1; },
         "object1/tree01.ozj: encrypted", ""},
        {"encrypted folder record", [](auto& z) { z.bytes[z.central_offsets[2] + kFlags] |= 1; },
         "local/: encrypted", ""},
        {"unknown method",
         [](auto& z) { testkit::put_u16(z.bytes, z.central_offsets[1] + kMethod, 12); },
         "object1/tree01.ozj: compression method 12", ""},
        {"data into the directory",
         [](auto& z) {
             // Leaves ten bytes before the directory, less than the 30-byte local header alone
             // needs. The directory gives the offset, so this is caught on opening.
             testkit::put_u32(z.bytes, z.central_offsets[1] + kOffset,
                              static_cast<std::uint32_t>(z.directory_offset - 10));
         },
         "object1/tree01.ozj: past the end of the files", ""},
        {"local header signature", [](auto& z) { z.bytes[z.local_offsets[1]] = 'X'; }, "",
         "no local header"},
        {"CRC mismatch", [](auto& z) { z.bytes[z.central_offsets[1] + kCrc] ^= 1; }, "", "damaged"},
        {"inflates one byte long",
         [&](auto& z) {
             // Announces 9999 bytes for data that inflates to 10000; stopping quietly once the
             // announced size is reached would miss the extra byte.
             testkit::put_u32(z.bytes, z.central_offsets[1] + kPsize,
                              static_cast<std::uint32_t>(big.size() - 1));
         },
         "", "damaged"},
        {"inflates far beyond its size",
         [](auto& z) { testkit::put_u32(z.bytes, z.central_offsets[1] + kPsize, 10); }, "",
         "damaged"},
        {"announces more than it can hold",
         [](auto& z) { testkit::put_u32(z.bytes, z.central_offsets[1] + kPsize, 0xFFFFFFFF); }, "",
         "damaged"},
        {"bad deflate data",
         [](auto& z) {
             // The three lowest bits of 0xFF mark a final block of type 3, which deflate reserves.
             // The size field matches the four bytes, so the content is the one thing wrong.
             replace_data(z, 1, {0xFF, 0xFF, 0xFF, 0xFF}, 4);
         },
         "", "invalid block type"},
        {"deflate data cut short",
         [&](auto& z) {
             auto d = testkit::deflate_raw(big);
             d.resize(d.size() / 2);
             // Taken before the call, because d is moved from in the same argument list.
             const auto n = static_cast<std::uint32_t>(d.size());
             replace_data(z, 1, std::move(d), n);
         },
         "", "unexpected end of deflate data"},
        {"short member",
         [](auto& z) { testkit::put_u16(z.bytes, z.local_offsets[1] + 28, 0xFFFF); }, "",
         std::string(pack::kShortRead)},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh archive for each row, so damages do not add up. They are made on the plain bytes
        // and sealed afterwards, so opening recovers exactly the damaged archive.
        testkit::ZipLayout z = base_archive();
        c.damage(z);
        const auto path = seal_to_file(z.bytes);
        auto data = open(path);
        if (!c.open_error.empty()) {
            ASSERT_FALSE(data);
            EXPECT_EQ(data.error(), path.string() + ": " + c.open_error);
            continue;
        }
        ASSERT_TRUE(data) << data.error();
        // Asked for as .jpg with capitals, yet the error below names the member as the directory
        // does, in lower case and ending in .ozj.
        auto got = data->read("Object1\\Tree01.jpg");
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().kind, ErrorKind::InvalidData);
        EXPECT_EQ(got.error().message, "object1/tree01.ozj: " + c.read_error);
        // The pack stays usable for its other members.
        auto other = data->read("local/text.bmd");
        ASSERT_TRUE(other) << other.error().message;
        EXPECT_EQ(text_of(*other), "hello text");
    }
}

TEST_F(Packs, AStoredMemberWithUnequalSizesIsDamaged) {
    testkit::ZipLayout z = base_archive();
    // "hello text" has 10 bytes, and stored data must have equal packed and unpacked sizes. The
    // mismatch does not stop the open; it is reported on reading.
    testkit::put_u32(z.bytes, z.central_offsets[0] + kPsize, 11);
    auto data = open(seal_to_file(z.bytes));
    ASSERT_TRUE(data);
    auto got = data->read("local/text.bmd");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "local/text.bmd: damaged");
}

TEST(PackDirectory, OffsetsAndSizesAddInSixtyFourBits) {
    // A record whose offset plus size wraps in 32 bits must not pass the bound.
    testkit::ZipWriter zip;
    zip.add("a", "x", testkit::ZipMethod::Stored);
    testkit::ZipLayout z = zip.finish();
    // 0xFFFFFFF0 + 0x20 is 0x100000010. Cut to 32 bits that is 0x10, which lies before the
    // directory and would look valid.
    testkit::put_u32(z.bytes, z.central_offsets[0] + kOffset, 0xFFFFFFF0);
    testkit::put_u32(z.bytes, z.central_offsets[0] + kCsize, 0x20);
    // The directory is passed as plain bytes and ends where the end record begins, so no sealing
    // or file is involved here.
    const std::span<const std::uint8_t> dir(z.bytes.data() + z.directory_offset,
                                            z.end_offset - z.directory_offset);
    auto members = pack::read_directory(dir, 1, z.directory_offset);
    ASSERT_FALSE(members);
    EXPECT_EQ(members.error(), "a: past the end of the files");
    // Three bytes cannot hold the 22-byte end record, so the search has to give up with an error
    // instead of stepping back past the start.
    EXPECT_EQ(pack::locate_directory(std::span<const std::uint8_t>(z.bytes).first(3), 3).error(),
              "not a zip archive");
}

}  // namespace
