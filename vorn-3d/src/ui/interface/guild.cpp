/*
 * Turns mouse input over the guild panel into answer codes and draws the panel from the same
 * state. GuildWin::update changes the open tab, scroll row, selection and armed button, and
 * reports closing, leaving or disbanding to its caller instead of carrying it out.
 * GuildWindow::render just reads that state and the GuildRecord; a null record means there is no
 * guild to show. Hit boxes and drawn rectangles are separate literals in the two methods, so
 * moving a control means changing both. The background, mark and frame drawing is shared with the
 * guild master window.
 */
#include "ui/interface/guild.hpp"

#include "tables/texts.hpp"
#include "ui/interface/msg_box.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vorn_3d::ui::interface::guild {

namespace {

constexpr float C = 1.0f / 255.0f;
constexpr glm::vec4 NONE{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// Channels come in as 0 to 255 and are scaled, but alpha is already 0 to 1: rgb(255, 100, 50,
// 0.498f) gives about {1.0, 0.39, 0.2, 0.498}.
constexpr glm::vec4 rgb(float r, float g, float b, float a = 1.0f) {
    return {r * C, g * C, b * C, a};
}

using msg_box::within;

// Both vectors are origin and extent, not two corners. A picture without a texture draws nothing,
// so a missing image leaves a gap and the rest of the window still appears.
void quad(gfx::Frame& frame, const gfx::Pic& pic, glm::vec4 rect, glm::vec4 uv,
          glm::vec4 colour = WHITE) {
    if (pic.tex)
        frame.bitmap(*pic.tex, state::PICTURE_ALPHA, rect, uv, colour);
}

std::optional<gfx::TexId> tex_of(const gfx::Pic& pic) {
    return pic.tex;
}

}  // namespace

// The mask keeps every byte inside the table: 18 reads entry 2. Entries 0 and 1 are both black,
// but render_mark skips cells of value 0, so black in a mark has to be stored as 1.
glm::vec4 palette(std::uint8_t index) {
    static constexpr std::array<std::array<float, 3>, 16> colours{{
        {0, 0, 0},     {0, 0, 0},     {128, 128, 128}, {255, 255, 255},
        {255, 0, 0},   {255, 128, 0}, {255, 255, 0},   {128, 255, 0},
        {0, 255, 0},   {0, 255, 128}, {0, 255, 255},   {0, 128, 255},
        {0, 0, 255},   {128, 0, 255}, {255, 0, 255},   {255, 0, 128},
    }};
    const auto& c = colours[index & 0x0F];
    return rgb(c[0], c[1], c[2]);
}

// The close box is tested before the guild pointer, so the window can be closed without a guild.
// Everything after the null check may use the record freely. left_held is not written here,
// although render reads it for the scroll arrows.
std::uint8_t GuildWin::update(const input::FrameInput& input, const GuildRecord* guild,
                              Player& sound, float mx, float my) {
    if (input.left_pressed && within(mx, my, 475, 395, 499, 419))
        return CLOSE;
    if (!guild)
        return NOT_MINE;
    // Tests the held button, not the press, so dragging along the strip also switches tabs. The
    // tab already open is passed over, and the input then goes on to the page below.
    if (input.left_held && 75.0f <= my && my < 91.0f)
        for (std::uint8_t t = 0; t < 3; ++t) {
            const float left = 465.0f + 52.0f * t;
            if (left <= mx && mx < left + 52.0f && t != tab) {
                tab = t;
                return TAKEN;
            }
        }
    if (tab == 0) {
        if (within(mx, my, 520, 362, 570, 380)) {
            // The press is handled before the release, so a click that starts and ends within one
            // frame still fires. Sliding off the button disarms it, and coming back with the
            // button still down does not arm it again.
            if (input.left_pressed && button == IDLE)
                button = ARMED;
            if (input.left_released && button == ARMED) {
                button = IDLE;
                sound.play(CLICK);
                return guild->is_master ? DISBAND : LEAVE;
            }
        } else {
            button = IDLE;
        }
    } else if (tab == 1) {
        if (!input.left_pressed)
            return NOT_MINE;
        const std::uint64_t count = guild->members.size();
        if (within(mx, my, 611, 109, 624, 122)) {
            if (first_row > 0)
                --first_row;
        } else if (within(mx, my, 611, 333, 624, 346)) {
            // The highest useful first row, with the subtraction guarded because the values are
            // unsigned: 25 members give 7, and 18 or fewer give 0, which also pulls a stale
            // first_row back to the top.
            const std::uint64_t last = count > LIST_ROWS ? count - LIST_ROWS : 0;
            first_row = std::min(first_row + 1, last);
        } else if (within(mx, my, 466, 110, 610, 345)) {
            // Turns the height into a list index: with first_row 3 and my 140, floor(30 / 13) is
            // 2, so member 5 is meant. A click below the last member keeps the old selection.
            const auto row = first_row + static_cast<std::uint64_t>(std::floor((my - 110.0f) / 13.0f));
            if (row < count)
                selected = row;
        }
    }
    if (!input.left_pressed)
        return NOT_MINE;
    // Presses on the bare panel are still claimed, so the caller can tell them from clicks on what
    // lies outside it. The bounds match the background drawn by panel_back.
    return within(mx, my, 450, 0, 640, 433) ? TAKEN : NOT_MINE;
}

GuildWindow GuildWindow::load(Ctx& ctx) {
    GuildWindow w;
    // The order must follow the Pic enum, since render picks pictures by its values.
    w.pics = {gfx::Pic::load(ctx, "Interface\\Item_Back01.jpg"),
              gfx::Pic::load(ctx, "Interface\\Item_Back02.jpg"),
              gfx::Pic::load(ctx, "Interface\\Trading_line.jpg"),
              gfx::Pic::load(ctx, "Interface\\exit_01.jpg"),
              gfx::Pic::load(ctx, "Interface\\win_button.tga"),
              gfx::Pic::load(ctx, "Interface\\win_scrollbar.jpg")};
    return w;
}

// The two pictures meet at y = 256 and together cover 433 units. The texture extents are 190 / 256
// across for both, and 177 / 256 down for the lower one.
void panel_back(gfx::Frame& frame, const gfx::Pic& upper, const gfx::Pic& lower) {
    quad(frame, upper, {450, 0, 190, 256}, {0.0f, 0.0f, 0.7421875f, 1.0f});
    quad(frame, lower, {450, 256, 190, 177}, {0.0f, 0.0f, 0.7421875f, 0.69140625f});
}

void render_mark(gfx::Frame& frame, std::span<const std::uint8_t, 64> mark, float x, float y) {
    // Cells are stored row by row, eight to a row: cell 10 lands in column 2 of row 1, at (x + 12,
    // y + 6).
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (mark[i] != 0) {
            const float cx = x + 6.0f * static_cast<float>(i % 8);
            const float cy = y + 6.0f * static_cast<float>(i / 8);
            plain_box(frame, cx, cy, cx + 6.0f, cy + 6.0f, palette(mark[i]));
        }
}

void GuildWindow::render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                         const GuildWin& win, const GuildRecord* guild, float mx,
                         float my) const {
    const auto text_n = [&](std::size_t n) { return game_text(texts, n); };
    layout_view(frame);
    panel_back(frame, pics[BACK_UPPER], pics[BACK_LOWER]);
    draw::centred_text(writer, frame, text_n(180), rgb(220, 220, 220), NONE, true, 485, 12, 120);
    // Without a guild, three consecutive texts from 185 on take the place of the title line.
    if (!guild) {
        for (int i = 0; i < 3; ++i)
            draw::text(writer, frame, text_n(185 + static_cast<std::size_t>(i)), rgb(230, 230, 230),
                       NONE, 470, 50.0f + 15.0f * static_cast<float>(i));
    } else {
        const std::string title = guild->name + " ( Score:" + std::to_string(guild->score) + " )";
        draw::centred_text(writer, frame, title, rgb(200, 255, 100), NONE, true, 485, 53, 120);
    }
    quad(frame, pics[EXIT], {475, 395, 24, 24}, {0.0f, 0.0f, 0.75f, 0.75f});
    if (within(mx, my, 475, 395, 499, 419))
        draw::tip_text(writer, frame, text_n(220), 475, 382);
    // The tabs and pages below dereference the record, so drawing has to end here. The layout view
    // is set again as at the normal end.
    if (!guild) {
        layout_view(frame);
        return;
    }
    // The tab strip.
    for (std::uint8_t t = 0; t < 3; ++t) {
        // Open and closed buttons both end at y = 91: 73 + 18 and 75 + 16. A closed tab also gets
        // a thin line under it, while the open one has none and so joins its page.
        const float x = 465.0f + 54.0f * t;
        if (t != win.tab)
            plain_box(frame, x, 91, x + 54.0f, 92, rgb(146, 144, 141));
        const bool open = t == win.tab;
        quad(frame, pics[WIN_BUTTON], {x, open ? 73.0f : 75.0f, 52.0f, open ? 18.0f : 16.0f},
             {0.0f, 0.0f, 0.75f, 0.9375f}, open ? WHITE : rgb(153, 153, 153));
    }
    static constexpr std::array<std::size_t, 3> labels{946, 1330, 1352};
    for (std::uint8_t t = 0; t < 3; ++t)
        draw::centred_text(writer, frame, text_n(labels[t]), WHITE, NONE, true,
                           465.0f + 54.0f * t, t == win.tab ? 78.0f : 79.0f, 52);
    const std::uint64_t count = guild->members.size();
    const auto win_button = tex_of(pics[WIN_BUTTON]);
    if (win.tab == 0) {
        // The strips are 2 units thick and the right one starts at 572, leaving 521 to 572 inside.
        // The mark is 48 units wide from 522, so it fits without touching them.
        guild_master::edges(frame, pics[LINE], pics[BACK_UPPER], 519, 104, 53, 53);
        render_mark(frame, guild->mark, 522, 107);
        guild_master::edges(frame, pics[LINE], pics[BACK_UPPER], 475, 170, 140, 62);
        const std::array<std::uint64_t, 1> score{guild->score};
        const std::array<std::uint64_t, 2> counts{count, guild->member_limit};
        const std::string lines[4] = {
            std::string(text_n(1332)) + " :",
            draw::format(text_n(1256), score),
            guild->is_master ? draw::format(text_n(1362), counts)
                             : draw::format(text_n(1310), std::span(counts).first(1)),
            std::string(text_n(1321)) + " : " + std::string(text_n(1361)),
        };
        for (int i = 0; i < 4; ++i)
            draw::bold_text(writer, frame, lines[i], WHITE, NONE, 480,
                            178.0f + 13.0f * static_cast<float>(i));
        guild_master::edges(frame, pics[LINE], pics[BACK_UPPER], 475, 246, 140, 95);
        draw::bold_text(writer, frame, text_n(1323), WHITE, NONE, 480, 250);
        draw::label_button(frame, writer, win_button, {520, 362, 50, 18},
                           text_n(guild->is_master ? 188 : 189),
                           win.button == ARMED ? draw::ButtonStyle::Pressed
                                               : draw::ButtonStyle::Normal,
                           mx, my);
    } else if (win.tab == 1) {
        if (count > 0) {
            plain_box(frame, 465, 109, 623, 346, {0.0f, 0.0f, 0.0f, 0.4f});
            constexpr glm::vec4 up{0.0f, 0.09375f, 0.8125f, 0.40625f};
            constexpr glm::vec4 down{0.0f, 0.5f, 0.8125f, 0.40625f};
            // Held on an arrow: the other arrow's picture turned half a turn.
            const auto turned = [](glm::vec4 uv) {
                // Starting at the far corner with negative extents flips both axes, which is a
                // half turn: the up rectangle becomes {0.8125, 0.5, -0.8125, -0.40625}.
                return glm::vec4{uv.x + uv.z, uv.y + uv.w, -uv.z, -uv.w};
            };
            const bool on_up = within(mx, my, 611, 109, 624, 122);
            const bool on_down = within(mx, my, 611, 333, 624, 346);
            quad(frame, pics[SCROLLBAR], {611, 109, 13, 13},
                 win.left_held && on_up ? turned(down) : up);
            quad(frame, pics[SCROLLBAR], {611, 333, 13, 13},
                 win.left_held && on_down ? turned(up) : down);
            plain_box(frame, 611, 122, 612, 333, rgb(106, 97, 88));
            plain_box(frame, 623, 122, 624, 333, rgb(106, 97, 88));
            draw::text(writer, frame, text_n(1389), WHITE, NONE, 480, 98);
            draw::text(writer, frame, text_n(1307), WHITE, NONE, 526, 98);
            draw::text(writer, frame, text_n(1022), WHITE, NONE, 572, 98);
            // The list may have shrunk since the last scroll. Clamping to count keeps every index
            // valid, and a row past the end then shows an empty list instead of reading beyond it.
            const std::uint64_t first = std::min(win.first_row, count);
            for (std::uint64_t r = 0; r < LIST_ROWS && first + r < count; ++r) {
                const std::uint64_t index = first + r;
                const Member& m = guild->members[index];
                const float y = std::trunc(113.0f + 13.0f * static_cast<float>(r));
                std::string_view role;
                // Zero alpha marks a rank with no band. Such a member also keeps an empty role, so
                // just the name and server are drawn.
                glm::vec4 band{0.0f};
                if (m.rank == 128) {
                    role = text_n(1300);
                    band = rgb(255, 100, 50, 0.498f);
                } else if (m.rank == 64) {
                    role = text_n(1301);
                    band = rgb(255, 150, 80, 0.498f);
                } else if (m.rank == 32) {
                    role = text_n(1302);
                    band = rgb(255, 200, 100, 0.498f);
                }
                if (band.a > 0.0f)
                    plain_box(frame, 466, y - 3.0f, 611, y + 10.0f, band);
                // An index left over from a longer list matches no row and is ignored. The
                // highlight goes over the rank band, and the text turns black to stay readable on
                // the pale result.
                const bool chosen = win.selected && *win.selected == index;
                if (chosen)
                    plain_box(frame, 466, y - 3.0f, 611, y + 10.0f, {1.0f, 1.0f, 1.0f, 0.5f});
                const glm::vec4 ink = chosen ? BLACK : rgb(230, 220, 200);
                draw::text(writer, frame, m.name, ink, NONE, 474, y);
                if (!role.empty())
                    draw::text(writer, frame, role, ink, NONE, 519, y);
                // Server numbers count from 0 in the record and from 1 on screen. Members who are
                // offline get no number.
                if (m.online)
                    draw::text(writer, frame, std::to_string(m.server + 1), rgb(255, 196, 0), NONE,
                               593, y);
            }
        }
        if (guild->is_master)
            for (int b = 0; b < 3; ++b)
                draw::label_button(frame, writer, win_button,
                                   {468.0f + 52.0f * static_cast<float>(b), 350, 50, 18},
                                   text_n(1307 + static_cast<std::size_t>(b)),
                                   draw::ButtonStyle::Normal, mx, my);
    } else {
        // The gap between 166 and 191 splits the eleven texts, 1257 to 1267, into a group of five
        // and a group of six.
        static constexpr std::array<float, 11> ys{106, 121, 136, 151, 166, 191,
                                                  206, 221, 236, 251, 266};
        for (std::size_t i = 0; i < ys.size(); ++i)
            draw::bold_text(writer, frame, text_n(1257 + i), WHITE, NONE, 475, ys[i]);
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::interface::guild

namespace vorn_3d::ui::interface::guild_master {

// The right and bottom strips lie outside width and height, so the frame reaches 2 units further
// on those sides. Sets the layout view itself, so a caller in pixel view must switch back
// afterwards.
void edges(gfx::Frame& frame, const gfx::Pic& line, const gfx::Pic& side, float x, float y,
           float width, float height) {
    layout_view(frame);
    if (line.tex) {
        // Written as end minus start because the bitmap call takes an extent: the line picture is
        // sampled from 0.0390625 to 0.703125 across.
        const glm::vec4 uv{0.0390625f, 0.3125f, 0.703125f - 0.0390625f, 0.4375f - 0.3125f};
        frame.bitmap(*line.tex, state::PICTURE_ALPHA, {x, y, width, 2.0f}, uv, WHITE);
        // One unit longer than the top strip, to run under the right-hand strip that begins at x +
        // width.
        frame.bitmap(*line.tex, state::PICTURE_ALPHA, {x, y + height, width + 1.0f, 2.0f}, uv,
                     WHITE);
    }
    if (side.tex) {
        const glm::vec4 uv{0.00390625f, 0.3125f, 0.01171875f - 0.00390625f, 0.80078125f - 0.3125f};
        frame.bitmap(*side.tex, state::PICTURE_ALPHA, {x, y, 2.0f, height}, uv, WHITE);
        frame.bitmap(*side.tex, state::PICTURE_ALPHA, {x + width, y, 2.0f, height}, uv, WHITE);
    }
}

}  // namespace vorn_3d::ui::interface::guild_master
