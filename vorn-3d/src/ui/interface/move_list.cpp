/*
 * Reads the table of places, decides which of them the hero may use, and draws and hit-tests the
 * list. MoveTable::parse gives the rows and facts_of gathers the hero's side; press and render
 * then combine the two through available and move_blocked. Both take their geometry from layout
 * and row_top, so what is drawn and what can be pressed stay aligned. Neither changes the list:
 * press only returns a result for the caller to act on.
 */
#include "ui/interface/move_list.hpp"

#include "tables/records.hpp"
#include "tables/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn_3d::ui::interface::move_list {

namespace {

// Reads the same four bytes as unsigned, so a stored -1 becomes 4294967295.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(records::i32_at(b, at));
}

// A built-in row goes directly after the first row of that name, or at the end.
void insert_after(std::vector<MoveRow>& rows, std::string_view anchor, MoveRow row) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const MoveRow& r) { return r.name == anchor; });
    rows.insert(it == rows.end() ? it : it + 1, std::move(row));
}

// The order of the calls matters: the level 200 row goes in after the level 300 one at the same
// anchor, so it ends up directly between the two. With no anchors present the rows simply follow
// in call order.
void add_built_in(std::vector<MoveRow>& rows) {
    insert_after(rows, "苍棘荒原2", {"青穹关", 300, 500000});
    insert_after(rows, "苔阶窟3", {"琉光泽", 50, 3000});
    insert_after(rows, "苍棘荒原2", {"沉砂洼地", 200, 5000});
}

}  // namespace

std::vector<MoveRow> MoveTable::parse(std::span<const std::uint8_t> bytes,
                                      const data::TableKey& key) {
    std::vector<MoveRow> rows;
    // With fewer than four bytes there is no count to read, and size() - 4 would wrap round to a
    // huge number.
    if (bytes.size() >= 4) {
        const std::size_t whole = (bytes.size() - 4) / record_length;
        // The count in the file is not allowed to reach past the data: 204 bytes hold two whole
        // records, so a count of 5 still reads 2.
        const std::size_t n = std::min<std::size_t>(u32_at(bytes, 0), whole);
        rows.reserve(n + 3);
        std::array<std::uint8_t, record_length> rec{};
        for (std::size_t r = 0; r < n; ++r) {
            const auto from = bytes.subspan(4 + r * record_length, record_length);
            // record_step works in place and the input is read-only, so each record is decoded in
            // this buffer.
            std::copy(from.begin(), from.end(), rec.begin());
            records::record_step(rec, key);
            const std::span<const std::uint8_t> plain(rec);
            // The name takes 32 bytes from offset 4, the level is at 68 and the gold at 72, all
            // counted within the decoded record.
            rows.push_back(
                {records::text_field(plain.subspan(4, 32)), u32_at(plain, 68), u32_at(plain, 72)});
        }
    }
    add_built_in(rows);
    return rows;
}

std::vector<MoveRow> MoveTable::load(const data::DataDir& data, const data::TableKey& key) {
    return parse(records::read_or_empty(data, "Local\\movereq.bmd"), key);
}

// Gear can close two groups of places: the one named by text 55, and the one named by text 37
// together with its names ending in 2 and 3. The place is compared by its full name, so row names
// and texts must be spelled alike.
bool move_blocked(const MoveFacts& facts, std::string_view place, const texts::Texts& texts,
                  bool strict) {
    const bool on_sky = place == game_text(texts, 55);
    const auto w = facts.wings.value_or(0);
    const bool winged =
        facts.wings && ((w >= 6144 && w <= 6150) || (w >= 6180 && w <= 6184) || w == 6686);
    const bool flying_companion =
        facts.companion && (*facts.companion == 6659 || *facts.companion == 6693);
    // Either suitable wings or a suitable companion is enough to lift this bar.
    const bool flightless = !flying_companion && !winged;
    const bool ringed = std::any_of(facts.rings.begin(), facts.rings.end(), [&](const auto& r) {
        if (!r)
            return false;
        if (*r == 6696 || *r == 6666)
            return true;
        // These two codes count only for a press, so a row may be drawn as usable and still answer
        // a press with Closed.
        return !strict && (*r == 6697 || *r == 6698);
    });
    // Everything after this reads the companion's code, so an empty slot has to be settled here.
    if (!facts.companion)
        return on_sky && (flightless || ringed);
    const std::uint16_t c = *facts.companion;
    // Code 6658 closes this place even to a hero with wings, while 6659 opens it.
    if (on_sky && (flightless || ringed || c == 6658))
        return true;
    if (c == 6658 || c == 6659) {
        const std::string_view ground = game_text(texts, 37);
        return place == ground || place == fmt::format("{}2", ground) ||
               place == fmt::format("{}3", ground);
    }
    return false;
}

std::uint32_t required_level(const MoveRow& row, std::uint8_t hero_class) {
    // Rounds down: level 50 becomes 33 and 300 becomes 200. The 64-bit product keeps the doubling
    // of a large level from wrapping.
    if (hero_class == 3 || hero_class == 4)
        return static_cast<std::uint32_t>(std::uint64_t{row.level} * 2 / 3);
    return row.level;
}

// Checks level and gold only; gear is left to move_blocked, which callers have to ask as well.
bool available(const MoveRow& row, const MoveFacts& facts) {
    return facts.level >= required_level(row, facts.hero_class) && facts.gold >= row.gold;
}

Layout layout(float frame_width) {
    // Converting a float that is negative, too large or not a number to an integer is undefined,
    // so such widths become 0.
    const std::uint32_t w =
        frame_width >= 1.0f && frame_width < 4.0e9f ? static_cast<std::uint32_t>(frame_width) : 0;
    const std::size_t band = w < 720 ? 0 : w < 912 ? 1 : w < 1152 ? 2 : 3;
    constexpr std::array<float, 4> widths{190, 170, 150, 130};
    constexpr std::array<float, 4> names{45, 40, 35, 30};
    constexpr std::array<float, 4> levels{105, 100, 90, 75};
    constexpr std::array<float, 4> golds{155, 145, 130, 110};
    // This is the text size times 640, so the division below turns text pixels into layout units.
    // At width 640 a row is 6400 / 640 + 2 = 12 high.
    const std::uint32_t span = w < 912 ? 6400 : w < 1152 ? 7040 : 7680;
    Layout l;
    l.width = widths[band];
    l.right = widths[band] - 2.0f;
    l.name_x = names[band];
    l.level_x = levels[band];
    l.gold_x = golds[band];
    l.row_h = static_cast<float>(span / std::max<std::uint32_t>(w, 1) + 2);
    l.text_size = w < 912 ? 10.0f : w < 1152 ? 11.0f : 12.0f;
    return l;
}

namespace {

// Rows count from 1, since place 0 belongs to the column heads. With a row height of 12 the first
// row starts at 38.
float row_top(const Layout& l, std::size_t k) {
    return 26.0f + l.row_h * static_cast<float>(k);
}

}  // namespace

Press MoveList::press(const gfx::Frame& frame, const MoveFacts& facts, const texts::Texts& texts,
                      float x, float y) const {
    const Layout l = layout(frame.base.x);
    if (x < 3.0f || x >= l.right)
        return NotOnList{};
    for (std::size_t k = 1; k <= rows.size(); ++k) {
        const MoveRow& row = rows[k - 1];
        const float top = row_top(l, k);
        // A row the hero cannot afford or is too low for is passed over, so pressing it does not
        // close the list.
        if (!available(row, facts) || y < top || y >= top + l.row_h)
            continue;
        if (move_blocked(facts, row.name, texts, false))
            return Closed{};
        return Command{fmt::format("{} {}", game_text(texts, 260), row.name)};
    }
    // The strip for closing is one row high and ends at n * h + 54, the same box that render fills
    // in red.
    const float bottom = static_cast<float>(rows.size()) * l.row_h + 54.0f;
    if (y >= bottom - l.row_h && y < bottom)
        return Closed{};
    return NotOnList{};
}

void MoveList::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                      const MoveFacts& facts, float mouse_x, float mouse_y) const {
    const auto rgb = [](float r, float g, float b, float a = 1.0f) {
        return glm::vec4{r / 255.0f, g / 255.0f, b / 255.0f, a};
    };
    const Layout l = layout(frame.base.x);
    const float h = l.row_h;
    const float n = static_cast<float>(rows.size());
    layout_view(frame);
    plain_box(frame, 1.0f, 1.0f, 1.0f + l.width, 1.0f + n * h + 60.0f, {0.0f, 0.0f, 0.0f, 0.8f});
    plain_box(frame, 3.0f, n * h + 54.0f - h, l.width - 2.0f, n * h + 54.0f, rgb(153, 0, 0));

    const float s = draw::small_size(frame.base.x);
    const float to_layout = frame.base.x > 0.0f ? 640.0f / frame.base.x : 1.0f;
    const float middle = std::floor(l.width / 2.0f);
    const std::string_view title = game_text(texts, 933);
    // The width is measured in pixels and halved in layout units: at frame width 1280, 100 pixels
    // are 50 units, so the title starts 25 left of the middle.
    draw::bold_text(writer, frame, title, rgb(255, 204, 26), {0.0f, 0.0f, 0.0f, 0.0f},
                    middle - std::floor(std::floor(writer.width(title, s)) * to_layout / 2.0f),
                    5.0f);
    const glm::vec4 head = rgb(127, 178, 255);
    draw::centred_on(writer, frame, game_text(texts, 934), head, l.name_x, 25.0f, s);
    draw::centred_on(writer, frame, game_text(texts, 935), head, l.level_x, 25.0f, s);
    draw::centred_on(writer, frame, game_text(texts, 936), head, l.gold_x, 25.0f, s);

    const glm::vec4 dull = rgb(164, 39, 17);
    const glm::vec4 short_of = rgb(255, 51, 26);
    for (std::size_t k = 1; k <= rows.size(); ++k) {
        const float y = row_top(l, k);
        if (y > 480.0f)  // rows below the screen are not drawn
            break;
        const MoveRow& row = rows[k - 1];
        const std::uint32_t need = required_level(row, facts.hero_class);
        const bool usable = available(row, facts) && !move_blocked(facts, row.name, texts, true);
        glm::vec4 colour = usable ? WHITE : dull;
        // The highlight goes down before the row's texts, which would otherwise be covered by it.
        if (usable && mouse_x >= 3.0f && mouse_x < l.width - 2.0f && mouse_y >= y &&
            mouse_y < y + h) {
            plain_box(frame, 3.0f, y, l.width - 2.0f, y + h, rgb(204, 204, 26, 0.6f));
            colour = WHITE;
        }
        draw::centred_on(writer, frame, row.name, colour, l.name_x, y + 1.0f, l.text_size);
        // Shows the level after the class reduction, and marks just the number that falls short.
        draw::centred_on(writer, frame, std::to_string(need),
                         facts.level < need ? short_of : colour, l.level_x, y + 1.0f, l.text_size);
        draw::centred_on(writer, frame, std::to_string(row.gold),
                         facts.gold < row.gold ? short_of : colour, l.gold_x, y + 1.0f,
                         l.text_size);
    }
    draw::centred_on(writer, frame, game_text(texts, 1002), WHITE, middle, n * h + 55.0f - h,
                     l.text_size);
    layout_view(frame);
}

MoveFacts facts_of(const inventory::Belongings& held, std::uint16_t level,
                   std::uint8_t hero_class) {
    MoveFacts f;
    f.gold = held.gold;
    f.level = level;
    f.hero_class = hero_class;
    for (const auto& r : held.items) {
        // Slots without an item leave their fact empty. Rings in slots 10 and 11 go to indices 0
        // and 1.
        if (r.slot == 7)
            f.wings = r.item.code();
        else if (r.slot == 8)
            f.companion = r.item.code();
        else if (r.slot == 10 || r.slot == 11)
            f.rings[r.slot - 10] = r.item.code();
    }
    return f;
}

}  // namespace vorn_3d::ui::interface::move_list
