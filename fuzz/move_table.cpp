// Fuzz target: the move table of "Local\movereq.bmd" on hostile files, then the list's presses
// and drawing over what it gives. The first two bytes pick the frame width and the hero; the
// rest is the file. The reader reads at most the whole records present, every name is valid
// UTF-8 from at most 32 bytes, and the three built-in rows are always there.
#include "fuzz.hpp"
#include "support.hpp"

#include "tables/texts.hpp"
#include "ui/interface/move_list.hpp"

#include <testkit/fake_text.hpp>
#include <testkit/table_writer.hpp>
#include <vorn_client/text/unicode.hpp>

#include <algorithm>
#include <span>

using namespace vorn_3d;
namespace ml = vorn_3d::ui::interface::move_list;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    if (size < 2)
        return 0;
    const std::span<const std::uint8_t> file(data + 2, size - 2);
    const auto rows = ml::MoveTable::parse(file);
    const std::size_t whole =
        file.size() < 4 ? 0 : (file.size() - 4) / ml::MoveTable::record_length;
    if (rows.size() < 3 || rows.size() > whole + 3)
        __builtin_trap();
    for (const auto& r : rows)
        // A GBK or UTF-16 unit gives at most 3 bytes of UTF-8 per byte read.
        if (!vorn_client::text::is_utf8(r.name) || r.name.size() > 32 * 3)
            __builtin_trap();

    static const texts::Texts texts(std::vector<std::string>(1100, "t"));
    const float widths[] = {640, 800, 1024, 1920};
    gfx::Frame frame;
    frame.base = {widths[data[0] % 4], 480};
    ml::MoveFacts facts;
    facts.level = static_cast<std::uint16_t>(data[1] * 3);
    facts.gold = data[1] * 20000u;
    facts.hero_class = data[1] % 5;
    if (data[1] & 1)
        facts.companion = static_cast<std::uint16_t>(6658 + data[1] % 2);
    if (data[1] & 2)
        facts.wings = 6144;
    facts.rings[0] = static_cast<std::uint16_t>(6666 + (data[1] >> 4));
    const ml::MoveList list{rows};
    for (float y = 0; y < 480; y += 7) {
        const auto p = list.press(frame, facts, texts, 10, y);
        if (const auto* c = std::get_if<ml::Command>(&p); c && c->line.size() > 2 + 32 * 3)
            __builtin_trap();
    }
    testkit::FakeText writer;
    list.render(frame, writer, texts, facts, 10, 40);
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const auto key = data::default_table_key();
    const auto file = [&](std::uint32_t count, const std::vector<testkit::Record>& recs) {
        std::vector<std::uint8_t> out{0, 77, static_cast<std::uint8_t>(count), 0, 0, 0};
        const auto body = testkit::table_file(recs, key);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    const auto place = [](std::string_view name, std::int32_t level, std::int32_t gold) {
        return testkit::Record(ml::MoveTable::record_length)
            .text(4, name)
            .i32(68, level)
            .i32(72, gold);
    };
    return {file(2, {place("Town", 10, 100), place("\xb2\xd4\xbc\xac\xbb\xc4\xd4\xad"
                                                   "2",
                                                   200, 9000)}),
            file(3, {place("\xef\xbb\xbf"
                           "UTF",
                           1, 1),
                     place("\xff\xfe\x52\x97", 2, 2), place(std::string(32, 'N'), 3, 3)}),
            file(9, {place("\x80\xff", 1, 1)}),
            {1, 2, 3}};
}
