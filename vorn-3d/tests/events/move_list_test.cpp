// The move list: reading the scrambled table with its built-in rows, the gear rules, presses
// and what the panel draws.

#include "events.hpp"

#include "ui/interface/move_list.hpp"

#include <testkit/table_writer.hpp>
#include <testkit/temp_dir.hpp>

using namespace events_test;
namespace ml = vorn_3d::ui::interface::move_list;

namespace {

// The same key must scramble the records here and be handed to parse or load, or the fields would
// come out as noise.
const data::TableKey key = testkit::test_table_key();

// A record is 80 bytes: the name has 32 bytes from offset 4 to 35, the level is at 68 and the gold
// at 72. Both numbers are written signed, so -1 sets all 32 bits.
testkit::Record place(std::string_view name, std::int32_t level, std::int32_t gold) {
    return testkit::Record(80).text(4, name).i32(68, level).i32(72, gold);
}

// The count, then the records scrambled one by one.
std::vector<std::uint8_t> move_file(std::uint32_t count, const std::vector<testkit::Record>& recs) {
    // The count is plain, not scrambled, and goes out lowest byte first whatever the host's order:
    // 1000 becomes e8 03 00 00.
    std::vector<std::uint8_t> out{
        static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    const auto body = testkit::table_file(recs, key);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Order is kept, so comparing two lists also checks where the built-in rows were put.
std::vector<std::string> names(const std::vector<ml::MoveRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.name);
    return out;
}

// This is the order when no row of the file serves as an anchor. The literals are UTF-8, as parsed
// names are, while the file holds GBK.
const std::vector<std::string> BUILT_IN{"青穹关", "琉光泽", "沉砂洼地"};

}  // namespace

TEST(MoveTable, BuiltInRowsAndAnchors) {
    // Three bytes are too short for the four-byte count, so nothing is read and the built-in rows
    // remain.
    EXPECT_EQ(names(ml::MoveTable::parse(std::vector<std::uint8_t>{1, 0, 0}, key)), BUILT_IN);
    // A count of 0 wins over the record that is present.
    EXPECT_EQ(names(ml::MoveTable::parse(move_file(0, {place("A", 1, 1)}), key)), BUILT_IN);
    const auto rows = ml::MoveTable::parse(move_file(0, {}), key);
    EXPECT_EQ(rows[0], (ml::MoveRow{"青穹关", 300, 500000}));
    EXPECT_EQ(rows[1], (ml::MoveRow{"琉光泽", 50, 3000}));
    EXPECT_EQ(rows[2], (ml::MoveRow{"沉砂洼地", 200, 5000}));

    // Names in the file are GBK: "苍棘荒原2" and "苔阶窟3".
    const std::string thorn =
        "\xb2\xd4\xbc\xac\xbb\xc4\xd4\xad"
        "2";
    const std::string moss =
        "\xcc\xa6\xbd\xd7\xbf\xdf"
        "3";
    // The first thorn row is followed by two built-in rows and the moss row by one. The second
    // thorn row gets none, so 4 rows from the file and 3 built-in ones make 7, with no built-in
    // row twice.
    const auto anchored =
        ml::MoveTable::parse(move_file(4, {place("Town", 1, 0), place(thorn, 100, 10),
                                           place(moss, 20, 5), place(thorn, 1, 1)}),
                             key);
    EXPECT_EQ(names(anchored), (std::vector<std::string>{"Town", "苍棘荒原2", "沉砂洼地", "青穹关",
                                                         "苔阶窟3", "琉光泽", "苍棘荒原2"}));
    // An anchor row keeps the level and gold it has in the file.
    EXPECT_EQ(anchored[1], (ml::MoveRow{"苍棘荒原2", 100, 10}));
}

TEST(MoveTable, HostileFiles) {
    // A count beyond the records reads the whole records present; a trailing piece is ignored.
    auto file = move_file(1000, {place("One", 10, 20), place("Two", 30, 40)});
    // 79 bytes are one short of a record, the longest piece that must still be dropped.
    file.insert(file.end(), 79, 0x55);
    const auto rows = ml::MoveTable::parse(file, key);
    // Two rows from the file plus the three built-in ones. The assert comes first because the next
    // line indexes the list.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], (ml::MoveRow{"Two", 30, 40}));
    // Fewer records than present: only the count.
    EXPECT_EQ(
        ml::MoveTable::parse(move_file(1, {place("One", 1, 2), place("Two", 3, 4)}), key).size(),
        4u);
    // A name of 32 non-zero bytes is taken whole, and nothing of the next field with it.
    const std::string full(32, 'N');
    auto rec = place(full, 1, 2);
    rec.text(36, "tail");
    EXPECT_EQ(ml::MoveTable::parse(move_file(1, {rec}), key)[0].name, full);
    // Byte-order marks, and bytes GBK cannot decode.
    const auto marked = ml::MoveTable::parse(
        move_file(3, {place("\xef\xbb\xbfUTF", 0, 0), place("\xff\xfe\x52\x97", 0, 0),
                      place("\x80\xff", 0, 0)}),
        key);
    // The three mark bytes choose UTF-8 and are not part of the name.
    EXPECT_EQ(marked[0].name, "UTF");
    // After the mark ff fe the bytes 52 97 read as 0x9752.
    EXPECT_EQ(marked[1].name, "青");  // UTF-16 little-endian
    // The raw byte must not reach the name, which is UTF-8 from here on; the replacement character
    // stands in its place.
    EXPECT_EQ(marked[2].name.find('\x80'), std::string::npos);
    EXPECT_NE(marked[2].name.find("\xef\xbf\xbd"), std::string::npos);  // U+FFFD
    // Levels and gold are full u32 values.
    EXPECT_EQ(ml::MoveTable::parse(move_file(1, {place("Big", -1, -2)}), key)[0],
              (ml::MoveRow{"Big", 0xffffffffu, 0xfffffffeu}));
}

TEST(MoveTable, LoadsThroughTheDataSource) {
    testkit::TempDir dir;
    testkit::write_file(dir / "Local" / "MoveReq.BMD", move_file(1, {place("Harbour", 5, 6)}));
    const auto data = data::DataDir::open(dir.path());
    ASSERT_TRUE(data);
    // The file's row comes first, as the built-in rows without an anchor follow the rows read.
    EXPECT_EQ(ml::MoveTable::load(*data, key).front(), (ml::MoveRow{"Harbour", 5, 6}));
    testkit::TempDir empty;
    const auto none = data::DataDir::open(empty.path());
    ASSERT_TRUE(none);
    // A missing file is no failure: the list still offers the built-in rows.
    EXPECT_EQ(names(ml::MoveTable::load(*none, key)), BUILT_IN);
}

TEST(MoveList, GearRules) {
    // The sky and the dunes are recognised by comparing the place with texts 55 and 37, so these
    // names must match the ones used in the cases.
    const auto texts = table({{55, "Sky"}, {37, "Dunes"}});
    const auto facts = [](std::optional<std::uint16_t> wings,
                          std::optional<std::uint16_t> companion,
                          std::optional<std::uint16_t> ring) {
        ml::MoveFacts f;
        f.wings = wings;
        f.companion = companion;
        // The ring goes into the second place and the first stays empty, which shows that both are
        // looked at; the press test below uses the first.
        f.rings = {std::nullopt, ring};
        return f;
    };
    struct Case {
        const char* what;
        ml::MoveFacts facts;
        const char* place;
        // True means blocked. The first is the answer for a press, the second the one used for
        // drawing.
        bool pressing, drawing;
    };
    // Ring 6697 with wings is the one case where the two answers differ: the row looks usable but
    // a press is refused. Companion 6658 blocks the sky even with wings, while 6693 replaces
    // missing wings. The dunes rule covers the bare name and the endings 2 and 3, not 4.
    const Case cases[] = {
        {"flightless to the sky", facts({}, {}, {}), "Sky", true, true},
        {"wings to the sky", facts(6144, {}, {}), "Sky", false, false},
        {"wings 6686", facts(6686, {}, {}), "Sky", false, false},
        {"wings 6151 are none", facts(6151, {}, {}), "Sky", true, true},
        {"ring 6697 with wings", facts(6180, {}, 6697), "Sky", true, false},
        {"ring 6696 with wings", facts(6180, {}, 6696), "Sky", true, true},
        {"flying companion", facts({}, 6693, {}), "Sky", false, false},
        {"companion 6658 to the sky", facts(6144, 6658, {}), "Sky", true, true},
        {"companion 6658 to the dunes", facts({}, 6658, {}), "Dunes", true, true},
        {"companion 6659 to dunes 2", facts({}, 6659, {}), "Dunes2", true, true},
        {"companion 6658 to dunes 3", facts({}, 6658, {}), "Dunes3", true, true},
        {"companion 6658 to dunes 4", facts({}, 6658, {}), "Dunes4", false, false},
        {"companion 6693 to the dunes", facts({}, 6693, {}), "Dunes", false, false},
        {"no companion to the dunes", facts({}, {}, {}), "Dunes", false, false},
        {"anywhere else", facts({}, {}, 6666), "Town", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ml::move_blocked(c.facts, c.place, texts, false), c.pressing) << c.what;
        EXPECT_EQ(ml::move_blocked(c.facts, c.place, texts, true), c.drawing) << c.what;
    }
}

TEST(MoveList, LayoutBands) {
    struct Case {
        float width;
        float panel, right, name, level, gold, row_h, size;
    };
    // The widths sit on both sides of a step, such as 719 and 720. The row heights equal text size
    // × 640 / width, cut to a whole number, plus 2: at 1024, 11 × 640 / 1024 = 6.875 gives 6 + 2 =
    // 8. Width 0 yields the same as width 1 would, 6402, so nothing is divided by zero.
    const Case cases[] = {
        {640, 190, 188, 45, 105, 155, 12, 10}, {719, 190, 188, 45, 105, 155, 10, 10},
        {720, 170, 168, 40, 100, 145, 10, 10}, {1024, 150, 148, 35, 90, 130, 8, 11},
        {1920, 130, 128, 30, 75, 110, 6, 12},  {0, 190, 188, 45, 105, 155, 6402, 10}};
    for (const auto& c : cases) {
        const auto l = ml::layout(c.width);
        EXPECT_EQ(l.width, c.panel) << c.width;
        EXPECT_EQ(l.right, c.right) << c.width;
        EXPECT_EQ(l.name_x, c.name);
        EXPECT_EQ(l.level_x, c.level);
        EXPECT_EQ(l.gold_x, c.gold);
        EXPECT_EQ(l.row_h, c.row_h) << c.width;
        EXPECT_EQ(l.text_size, c.size);
    }
}

TEST(MoveList, Presses) {
    const auto texts = table({{55, "Sky"}, {260, "/move"}});
    // A list made directly holds just these rows; the built-in ones are added by parsing. Rows
    // count from 1, so Town covers y 38 to 50, Sky 50 to 62, Far 62 to 74 and Dear 74 to 86.
    const ml::MoveList list{{{"Town", 10, 0}, {"Sky", 10, 0}, {"Far", 300, 0}, {"Dear", 0, 9999}}};
    ml::MoveFacts facts;
    facts.level = 200;
    facts.gold = 100;
    facts.hero_class = 3;
    facts.wings = 6144;
    facts.rings = {6697, std::nullopt};
    const auto f = frame_of(640, 480);  // rows 12 high: row k from 26 + 12 k
    // The command is text 260, a space and the name of the row.
    EXPECT_EQ(list.press(f, facts, texts, 10, 40), ml::Press(ml::Command{"/move Town"}));
    // A row reaches from x 3 up to, but not including, 188.
    EXPECT_EQ(list.press(f, facts, texts, 187.9f, 40), ml::Press(ml::Command{"/move Town"}));
    EXPECT_EQ(list.press(f, facts, texts, 188, 40), ml::Press(ml::NotOnList{}));
    EXPECT_EQ(list.press(f, facts, texts, 2.9f, 40), ml::Press(ml::NotOnList{}));
    // The ring keeps the hero from the sky: the press closes the list.
    EXPECT_EQ(list.press(f, facts, texts, 10, 50), ml::Press(ml::Closed{}));
    // Class 3 at level 200 may use a level-300 row.
    EXPECT_EQ(list.press(f, facts, texts, 10, 62), ml::Press(ml::Command{"/move Far"}));
    // Too little gold: the row is passed over.
    EXPECT_EQ(list.press(f, facts, texts, 10, 74), ml::Press(ml::NotOnList{}));
    // The close row: 4 × 12 + 54 − 12 up to 4 × 12 + 54.
    EXPECT_EQ(list.press(f, facts, texts, 10, 90), ml::Press(ml::Closed{}));
    // The lower edge is open, so 101.9 still closes the list and 102 is already off it.
    EXPECT_EQ(list.press(f, facts, texts, 10, 101.9f), ml::Press(ml::Closed{}));
    EXPECT_EQ(list.press(f, facts, texts, 10, 102), ml::Press(ml::NotOnList{}));
    // The first row starts at 38; the strip above it belongs to no row.
    EXPECT_EQ(list.press(f, facts, texts, 10, 37.9f), ml::Press(ml::NotOnList{}));
}

TEST(MoveList, RenderRowsAndColours) {
    testkit::FakeText w;
    w.bold_face = true;
    const auto texts = table({{55, "Sky"}, {933, "Move"}, {1002, "Close"}});
    const ml::MoveList list{{{"Town", 10, 0}, {"Sky", 10, 0}, {"Far", 300, 50}, {"Dear", 0, 9999}}};
    ml::MoveFacts facts;
    facts.level = 200;
    facts.gold = 100;
    facts.hero_class = 3;
    facts.wings = 6144;
    facts.rings = {6697, std::nullopt};
    auto f = frame_of(640, 480);
    // y 63 is inside row 3, which covers 62 to 74, so the highlight must appear there.
    list.render(f, w, texts, facts, 10, 63);
    const glm::vec4 dull{164 / 255.0f, 39 / 255.0f, 17 / 255.0f, 1.0f};
    const glm::vec4 red{1.0f, 51 / 255.0f, 26 / 255.0f, 1.0f};
    const glm::vec4 white{1, 1, 1, 1};
    // The sky row is drawn usable: drawing counts only rings 6666 and 6696.
    EXPECT_EQ(w.find("Sky")->colour, white);
    // Class 3 at level 200 sees 200 for the level-300 row.
    ASSERT_NE(w.find("200"), nullptr);
    EXPECT_EQ(w.find("200")->colour, white);
    EXPECT_FLOAT_EQ(w.find("200")->size, 10);
    // Row 3 starts at 26 + 3 × 12 = 62, and its text sits one lower.
    EXPECT_FLOAT_EQ(w.find("200")->y, 26 + 36 + 1);
    // The hero has 100 gold and the row asks 9999, so the name turns dull and the amount he lacks
    // turns red.
    EXPECT_EQ(w.find("Dear")->colour, dull);
    EXPECT_EQ(w.find("9999")->colour, red);
    // This gives 91, one below the top of the close bar at 90, the same inset as in the rows.
    EXPECT_EQ(w.find("Close")->y, 4 * 12 + 55 - 12);
    EXPECT_TRUE(w.find("Move")->bold);
    // The panel, the close bar and the highlight under the mouse on row 3.
    const auto quads = quads_of(f, gfx::WHITE);
    // Flat areas use the white texture, and the list keeps the order of drawing: the panel must
    // come first or it would cover the other two.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].first, glm::vec4(1, 1, 190, 4 * 12 + 60));
    EXPECT_EQ(quads[0].second, glm::vec4(0, 0, 0, 0.8f));
    // The bar is 185 wide, from x 3 to 188, the same range that a press accepts.
    EXPECT_EQ(quads[1].first, glm::vec4(3, 90, 185, 12));
    EXPECT_EQ(quads[2].first, glm::vec4(3, 62, 185, 12));
    EXPECT_EQ(quads[2].second, glm::vec4(0.8f, 0.8f, 26 / 255.0f, 0.6f));
}
