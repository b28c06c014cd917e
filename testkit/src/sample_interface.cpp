// The sample world's interface: every picture the front screens, the bottom bar and the windows
// load, painted by kind (panels, four-frame button strips, orbs, the numeral strip, ornaments)
// from one table of names that grows with the windows; the login scene's logo and sand, the
// faces of the character maker, and the skill table of "Local\".
#include "sample_parts.hpp"

#include "data/keys.hpp"
#include "tables/skills.hpp"
#include "testkit/sample_data.hpp"
#include "testkit/table_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace testkit::sample {

namespace {

using glm::vec3;
using Rgb = std::array<std::uint8_t, 3>;

enum class Paint { Panel, Strip, Orb, Numerals, Ornament, Gauge, WindowTop, WindowBottom, Rail };

struct Picture {
    const char* name;
    Paint paint;
    std::uint32_t width, height;  // the picture; a strip's frame size for `Strip`
    Rgb rgb;
    const char* word = nullptr;  // a button strip's word, written on each of its frames
};

constexpr Rgb STONE{70, 62, 52}, GOLD{200, 160, 80}, DARK{30, 28, 34}, WOOD{110, 80, 50};

// Every picture by name. Buttons are strips of four frames one above the other (normal,
// pointed at, pressed, disabled) of the button's size.
constexpr Picture PICTURES[] = {
    // The bottom bar and its gauges.
    {"Interface\\Menu01_new.jpg", Paint::Panel, 256, 64, STONE},
    {"Interface\\Menu02.jpg", Paint::Panel, 256, 64, STONE},
    {"Interface\\Menu03_new.jpg", Paint::Panel, 256, 64, STONE},
    {"Interface\\Menu04.tga", Paint::Rail, 128, 64, GOLD},
    {"Interface\\Menu_Red.jpg", Paint::Orb, 64, 64, {230, 30, 30}},
    {"Interface\\Menu_Blue.jpg", Paint::Orb, 64, 64, {40, 70, 240}},
    {"Interface\\Menu_Green.jpg", Paint::Gauge, 16, 64, {60, 200, 60}},
    {"Interface\\Menu_Party.jpg", Paint::Panel, 32, 32, {90, 120, 160}},
    {"Interface\\Menu_Character.jpg", Paint::Panel, 32, 32, {150, 110, 70}},
    {"Interface\\Menu_Inventory.jpg", Paint::Panel, 32, 32, {110, 140, 80}},
    {"Interface\\menu_cashshop.OZJ", Paint::Panel, 32, 32, {170, 140, 60}},
    {"Interface\\Guild.jpg", Paint::Panel, 32, 32, {130, 80, 150}},
    {"Interface\\Menu03_new_AG.jpg", Paint::Gauge, 16, 64, {230, 190, 60}},
    {"Interface\\menu01_new2_SD.jpg", Paint::Gauge, 16, 64, {200, 200, 220}},
    {"Interface\\FontTest.tga", Paint::Numerals, 256, 32, {255, 255, 255}},
    // The skill bar, the chat and the commands.
    {"Interface\\Skill.jpg", Paint::Panel, 256, 64, {80, 60, 110}},
    {"Interface\\Skill2.jpg", Paint::Panel, 256, 64, {60, 80, 110}},
    {"Interface\\command.jpg", Paint::Panel, 128, 32, {90, 90, 70}},
    {"Interface\\dialogue1.jpg", Paint::Panel, 256, 64, DARK},
    {"Interface\\dialogue2.jpg", Paint::Panel, 256, 64, DARK},
    {"Interface\\dialogue2_1.jpg", Paint::Panel, 256, 64, DARK},
    // The front screens.
    {"Interface\\login_back.tga", Paint::Panel, 256, 256, DARK},
    {"Interface\\login_me.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\message_back.tga", Paint::Panel, 256, 128, DARK},
    {"Interface\\deco.tga", Paint::Ornament, 256, 64, GOLD},
    {"Interface\\cha_id.tga", Paint::Panel, 256, 64, DARK},
    {"Interface\\character_ex.tga", Paint::Panel, 256, 128, DARK},
    {"Interface\\delete_secret_number.tga", Paint::Panel, 256, 128, DARK},
    {"Interface\\op1_back1.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back2.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back3.jpg", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back4.jpg", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_stone.jpg", Paint::Panel, 64, 64, {110, 110, 120}},
    {"Interface\\message_ok_b_all.tga", Paint::Strip, 54, 30, {60, 130, 60}, "OK"},
    {"Interface\\loding_cancel_b_all.tga", Paint::Strip, 54, 30, {140, 60, 50}, "CANCEL"},
    {"Interface\\server_menu_b_all.tga", Paint::Strip, 54, 30, {80, 90, 140}, "MENU"},
    {"Interface\\server_credit_b_all.tga", Paint::Strip, 54, 30, {120, 100, 60}, "CREDITS"},
    {"Interface\\b_connect.tga", Paint::Strip, 54, 30, {60, 130, 60}, "CONNECT"},
    {"Interface\\b_create.tga", Paint::Strip, 54, 30, {60, 100, 140}, "CREATE"},
    {"Interface\\b_delete.tga", Paint::Strip, 54, 30, {140, 60, 50}, "DELETE"},
    {"Interface\\cha_bt.tga", Paint::Strip, 108, 26, {100, 90, 70}},
    {"Interface\\op1_b_all.tga", Paint::Strip, 108, 30, {100, 90, 70}},
    {"Interface\\win_button.tga", Paint::Strip, 54, 30, {100, 90, 70}},
    // The message box.
    {"Interface\\Message_box.jpg", Paint::Panel, 256, 128, DARK},
    {"Interface\\Message_box1.jpg", Paint::Panel, 256, 64, DARK},
    {"Interface\\Message_box2.jpg", Paint::Panel, 256, 8, GOLD},
    {"Interface\\ok.jpg", Paint::Panel, 64, 32, {60, 130, 60}},
    {"Interface\\ok2.jpg", Paint::Panel, 64, 32, {90, 180, 90}},
    {"Interface\\cancel.jpg", Paint::Panel, 64, 32, {140, 60, 50}},
    {"Interface\\cancel2.jpg", Paint::Panel, 64, 32, {190, 90, 80}},
    // The windows: inventory, shops, vault, trainer, trade.
    {"Interface\\InventoryBox2.jpg", Paint::Panel, 32, 32, {40, 40, 50}},
    // A side window's background in two pictures: the upper 190 × 256 and the lower 190 × 177
    // of the window, one frame round both (the windows draw just those parts, one above the
    // other), so they meet without a line.
    {"Interface\\Item_Back01.jpg", Paint::WindowTop, 256, 256, DARK},
    {"Interface\\Item_Back02.jpg", Paint::WindowBottom, 256, 256, DARK},
    {"Interface\\Item_Money.jpg", Paint::Panel, 256, 32, {90, 80, 40}},
    {"Interface\\Item_box.jpg", Paint::Panel, 32, 32, {50, 50, 60}},
    {"Interface\\Level_box.jpg", Paint::Panel, 64, 32, {60, 60, 70}},
    {"Interface\\Trading_line.jpg", Paint::Panel, 256, 8, GOLD},
    {"Interface\\win_scrollbar.jpg", Paint::Panel, 16, 64, STONE},
    {"Interface\\btn_pshop.jpg", Paint::Panel, 64, 32, WOOD},
    {"Interface\\buy_01.jpg", Paint::Panel, 64, 32, {60, 130, 60}},
    {"Interface\\buy_02.jpg", Paint::Panel, 64, 32, {90, 180, 90}},
    {"Interface\\sell_01.jpg", Paint::Panel, 64, 32, {150, 120, 50}},
    {"Interface\\sell_02.jpg", Paint::Panel, 64, 32, {200, 170, 80}},
    {"Interface\\repair_01.jpg", Paint::Panel, 64, 32, {80, 90, 140}},
    {"Interface\\repair_02.jpg", Paint::Panel, 64, 32, {110, 120, 190}},
    {"Interface\\exit_01.jpg", Paint::Panel, 64, 32, {140, 60, 50}},
    {"Interface\\exit_02.jpg", Paint::Panel, 64, 32, {190, 90, 80}},
    {"Interface\\level_01.jpg", Paint::Panel, 64, 32, {100, 90, 70}},
    {"Interface\\level_02.jpg", Paint::Panel, 64, 32, {150, 140, 110}},
    {"Interface\\Money_01.jpg", Paint::Panel, 64, 32, {170, 140, 60}},
    {"Interface\\Money_02.jpg", Paint::Panel, 64, 32, {220, 190, 100}},
    {"Interface\\lock_01.jpg", Paint::Panel, 32, 32, {100, 100, 110}},
    {"Interface\\lock_02.jpg", Paint::Panel, 32, 32, {140, 140, 150}},
    {"Interface\\lock_03.jpg", Paint::Panel, 32, 32, {150, 60, 50}},
    {"Interface\\lock_04.jpg", Paint::Panel, 32, 32, {200, 90, 80}},
    {"Interface\\mix_button1.jpg", Paint::Panel, 64, 32, {120, 80, 150}},
    {"Interface\\mix_button2.jpg", Paint::Panel, 64, 32, {160, 120, 200}},
    {"Interface\\accept_box01.jpg", Paint::Panel, 32, 32, {60, 60, 70}},
    {"Interface\\accept_box02.jpg", Paint::Panel, 32, 32, {90, 160, 90}},
    // The worn slots' empty pictures.
    {"Interface\\Item_Cap.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Upper.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Lower.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Weapon01.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Gloves.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Boots.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_NeckLace.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Ring.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Wing.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Fairy.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    {"Interface\\Item_Weapon02.jpg", Paint::Panel, 64, 64, {55, 50, 60}},
    // The login scene's drifting sand.
    {"Object9\\sand01.jpg", Paint::Panel, 64, 64, {120, 100, 70}},
    {"Object9\\sand02.jpg", Paint::Panel, 64, 64, {90, 76, 56}},
};

bool has_alpha(std::string_view name) {
    return name.ends_with(".tga");
}

std::uint32_t pow2(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

class Canvas {
public:
    Canvas(std::uint32_t w, std::uint32_t h) : w_(w), h_(h), rgba_(std::size_t{w} * h * 4, 0) {}
    void set(std::uint32_t x, std::uint32_t y, Rgb c, std::uint8_t a = 255) {
        if (x >= w_ || y >= h_)
            return;
        std::uint8_t* p = &rgba_[(std::size_t{y} * w_ + x) * 4];
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = a;
    }
    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Rgb c,
              std::uint8_t a = 255) {
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                set(x, y, c, a);
    }
    std::uint32_t width() const { return w_; }
    std::uint32_t height() const { return h_; }
    std::vector<std::uint8_t>& rgba() { return rgba_; }

private:
    std::uint32_t w_, h_;
    std::vector<std::uint8_t> rgba_;
};

Rgb scaled(Rgb c, float f) {
    const auto ch = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f, 0.0f, 255.0f));
    };
    return {ch(c[0]), ch(c[1]), ch(c[2])};
}

// A bevelled box: light top and left edges, dark bottom and right, a grained face.
void bevel(Canvas& c, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
           Rgb face, std::uint32_t seed) {
    const auto grain = grained(std::max(x1 - x0, y1 - y0), face[0], face[1], face[2], 8, seed);
    const std::uint32_t side = std::max(x1 - x0, y1 - y0);
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* g = &grain[(std::size_t{y - y0} * side + (x - x0)) * 4];
            Rgb px{g[0], g[1], g[2]};
            const bool edge = x - x0 < 2 || y - y0 < 2 || x1 - x <= 2 || y1 - y <= 2;
            if (edge)
                px = (x - x0 < 2 || y - y0 < 2) ? scaled(face, 1.6f) : scaled(face, 0.45f);
            c.set(x, y, px);
        }
}

// The ten digits as seven-segment figures in the first ten of sixteen cells of the top half.
void numerals(Canvas& c) {
    // Segments a b c d e f g as bits 0..6.
    constexpr std::array<std::uint8_t, 10> SEGMENTS{0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                    0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const std::uint32_t cell = c.width() / 16, half = c.height() / 2;
    const Rgb white{255, 255, 255};
    for (std::uint32_t d = 0; d < 10; ++d) {
        const std::uint32_t x0 = d * cell + cell / 5, x1 = (d + 1) * cell - cell / 5;
        const std::uint32_t y0 = half / 8, y1 = half - half / 8, ym = half / 2;
        const std::uint8_t s = SEGMENTS[d];
        if (s & 0x01) c.fill(x0, y0, x1, y0 + 2, white);
        if (s & 0x02) c.fill(x1 - 2, y0, x1, ym, white);
        if (s & 0x04) c.fill(x1 - 2, ym, x1, y1, white);
        if (s & 0x08) c.fill(x0, y1 - 2, x1, y1, white);
        if (s & 0x10) c.fill(x0, ym, x0 + 2, y1, white);
        if (s & 0x20) c.fill(x0, y0, x0 + 2, ym, white);
        if (s & 0x40) c.fill(x0, ym - 1, x1, ym + 1, white);
    }
}

// Capital letters of five by seven pixels, a row a byte (bit 4 the left column), for the words
// of the button strips.
std::array<std::uint8_t, 7> glyph(char c) {
    switch (c) {
    case 'A': return {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'C': return {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E};
    case 'D': return {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    case 'E': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    case 'I': return {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
    case 'K': return {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
    case 'L': return {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
    case 'M': return {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
    case 'N': return {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    case 'O': return {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    case 'R': return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    case 'S': return {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    case 'T': return {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    case 'U': return {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    default: return {};
    }
}

// `word` centred in the box (x0, y0)..(x0 + w, y0 + h), six pixels a letter, with a dark
// shadow one pixel down and right.
void write_word(Canvas& c, std::string_view word, std::uint32_t x0, std::uint32_t y0,
                std::uint32_t w, std::uint32_t h, Rgb ink) {
    const auto width = static_cast<std::uint32_t>(6 * word.size() - 1);
    const std::uint32_t left = x0 + (w > width ? (w - width) / 2 : 0), top = y0 + (h - 7) / 2;
    for (const auto& [dx, colour] : {std::pair{1u, Rgb{20, 16, 12}}, {0u, ink}})
        for (std::size_t k = 0; k < word.size(); ++k) {
            const auto rows = glyph(word[k]);
            for (std::uint32_t row = 0; row < 7; ++row)
                for (std::uint32_t col = 0; col < 5; ++col)
                    if ((rows[row] >> (4 - col)) & 1)
                        c.set(left + static_cast<std::uint32_t>(6 * k) + col + dx, top + row + dx,
                              colour);
        }
}

Canvas paint(const Picture& p, std::uint32_t seed) {
    const bool alpha = has_alpha(p.name);
    switch (p.paint) {
    case Paint::Panel: {
        Canvas c(p.width, p.height);
        bevel(c, 0, 0, p.width, p.height, p.rgb, seed);
        return c;
    }
    case Paint::WindowTop:
    case Paint::WindowBottom: {
        constexpr std::uint32_t WIDTH = 190, LOWER = 177;
        Canvas c(p.width, p.height);
        bevel(c, 0, 0, p.width, p.height, p.rgb, seed);  // the unused parts alike
        const bool top = p.paint == Paint::WindowTop;
        bevel(c, 0, 0, WIDTH, top ? p.height : LOWER, p.rgb, seed + 1);
        // The edge where the two pictures meet is plain face.
        auto& px = c.rgba();
        const std::size_t row = std::size_t{p.width} * 4;
        for (std::uint32_t y = 0; y < 2; ++y) {
            const std::uint32_t edge = top ? p.height - 1 - y : y;
            const std::uint32_t from = top ? p.height - 3 - y : 2 + y;
            std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(from * row), WIDTH * 4,
                        px.begin() + static_cast<std::ptrdiff_t>(edge * row));
        }
        return c;
    }
    case Paint::Rail: {
        // The bottom bar's side pieces: a gold rail with a row of small studs along the last
        // rows the bar draws of the picture (45 of its 64), clear above, so they sit on the
        // bar's edge below the side windows' contents.
        Canvas c(p.width, p.height);
        const std::uint32_t shown = p.height * 45 / 64;
        c.fill(0, shown - 4, p.width * 108 / 128, shown, p.rgb);
        for (std::uint32_t cx = 6; cx + 4 < p.width * 108 / 128; cx += 12)
            for (std::uint32_t dy = 0; dy < 4; ++dy)
                c.fill(cx - dy, shown - 8 + dy, cx + dy + 1, shown - 7 + dy,
                       scaled(p.rgb, 1.25f));
        return c;
    }
    case Paint::Strip: {
        Canvas c(pow2(p.width), pow2(4 * p.height));
        constexpr std::array<float, 4> LIGHT{1.0f, 1.35f, 0.8f, 0.55f};
        for (std::uint32_t k = 0; k < 4; ++k) {
            const Rgb face = k == 3 ? Rgb{90, 90, 90} : scaled(p.rgb, LIGHT[k]);
            bevel(c, 0, k * p.height, p.width, (k + 1) * p.height, face, seed + k);
            // The pressed frame shows its word a pixel lower, the disabled one in grey.
            if (p.word != nullptr)
                write_word(c, p.word, 0, k * p.height + (k == 2 ? 1 : 0), p.width, p.height,
                           k == 3 ? Rgb{150, 150, 150} : Rgb{255, 250, 225});
        }
        return c;
    }
    case Paint::Orb:
    case Paint::Gauge: {
        // A lit ball (or a rounded column) of the colour, the rim clear or black.
        Canvas c(p.width, p.height);
        const float hw = 0.5f * static_cast<float>(p.width), hh = 0.5f * static_cast<float>(p.height);
        for (std::uint32_t y = 0; y < p.height; ++y)
            for (std::uint32_t x = 0; x < p.width; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - hw) / hw;
                const float dy = p.paint == Paint::Orb ? (static_cast<float>(y) + 0.5f - hh) / hh : 0.0f;
                const float r2 = dx * dx + dy * dy;
                if (r2 > 1.0f) {
                    c.set(x, y, {0, 0, 0}, alpha ? 0 : 255);
                    continue;
                }
                const float light = 0.5f + 0.8f * (1.0f - std::sqrt(r2)) -
                                    (p.paint == Paint::Orb ? 0.3f * dy : 0.0f);
                c.set(x, y, scaled(p.rgb, light));
            }
        return c;
    }
    case Paint::Numerals: {
        Canvas c(p.width, p.height);
        numerals(c);
        return c;
    }
    case Paint::Ornament: {
        // A gold scroll: a band with a row of diamonds, clear around it.
        Canvas c(p.width, p.height);
        const std::uint32_t mid = p.height / 2;
        c.fill(0, mid - p.height / 8, p.width, mid + p.height / 8, scaled(p.rgb, 0.8f));
        for (std::uint32_t cx = p.height / 2; cx < p.width; cx += p.height) {
            const std::uint32_t r = p.height / 3;
            for (std::uint32_t y = mid - r; y <= mid + r; ++y) {
                const std::uint32_t dy = y > mid ? y - mid : mid - y;
                for (std::uint32_t x = cx - (r - dy); x <= cx + (r - dy); ++x)
                    c.set(x, y, scaled(p.rgb, 1.0f + 0.3f * static_cast<float>(r - dy) / static_cast<float>(r)));
            }
        }
        return c;
    }
    }
    return Canvas(1, 1);
}

// The login scene's logo: a shield-shaped plaque with a raised rim and a crest.
void write_logo(const Folder& folder) {
    ModelBuilder b("Logo03");
    b.bone(-1);
    b.action(1);
    b.key(0, 0, 0, vec3(0.0f));
    const std::size_t face = b.mesh("Logo03.jpg", 0);
    const std::size_t rim = b.mesh("Logo03_rim.jpg", 1);
    b.box(face, {-60, -6, -20}, {60, 6, 60});
    cylinder(b, face, 60, 0.01f, -20, -90, 4, 0, 0.7853982f);
    b.box(rim, {-66, -9, 56}, {66, 3, 66});
    b.box(rim, {-8, -10, -60}, {8, -6, 50});
    b.box(rim, {-40, -10, 10}, {40, -6, 24});
    folder.put("Logo\\Logo03.bmd", b.file());
    folder.picture("Logo\\Logo03.jpg", 32, 32, texture_of({60, 70, 130}, 700));
    folder.picture("Logo\\Logo03_rim.jpg", 32, 32, texture_of({210, 170, 80}, 701));
}

// The character maker's faces of the five classes: a bust with a round head, hair, eyes, brows,
// nose, mouth and ears that looks about (action 0) and nods (action 1). The creation window
// draws a face scaled by its class's factor and offset by its class's position, with a camera
// that sees 87.5 × 107 units around (10, 48): each face is built in those units divided by its
// class's scale, so every class's bust stands whole in the middle of the preview, about three
// fifths of its height.
void write_faces(const Folder& folder) {
    constexpr std::array<Rgb, 5> HAIR{{{70, 40, 20}, {200, 190, 170}, {220, 180, 90}, {30, 30, 30}, {120, 40, 40}}};
    constexpr std::array<Rgb, 5> CLOTH{{{60, 70, 150}, {150, 150, 160}, {60, 120, 60}, {110, 40, 50}, {160, 120, 40}}};
    // The creation window's scale and position of each class's face.
    constexpr std::array<float, 5> SCALE{5.9f, 6.05f, 9.1f, 6.0f, 6.0f};
    constexpr std::array<vec3, 5> PLACE{{{0, 0, 0}, {0, 0, 0}, {4.8f, 0, 0}, {0, 0, 1.8f}, {0, 0, 0}}};
    // Where the neck meets the shoulders, in the camera's units, and the size of the sizes below.
    constexpr vec3 PIVOT{10.0f, 0.0f, 31.0f};
    constexpr float SIZE = 0.75f;
    for (std::size_t n = 1; n <= 5; ++n) {
        const std::string name = fmt::format("NewFace{:02}", n);
        const vec3 pivot = (PIVOT - PLACE[n - 1]) / SCALE[n - 1];
        const float s = SCALE[n - 1] / SIZE;
        ModelBuilder b(name);
        b.bone(-1);
        b.bone(0);  // the head, nodding and turning about the neck
        b.bone(0);  // the shoulders, still
        for (std::size_t a = 0; a < 2; ++a) {
            b.action(8);
            for (std::size_t k = 0; k < 8; ++k) {
                const float w = std::sin(2.0f * 3.1415927f * static_cast<float>(k) / 8.0f);
                b.key(0, a, k, vec3(0.0f));
                b.key(1, a, k, pivot, a == 0 ? vec3(0, 0, 0.25f * w) : vec3(0.12f * w, 0, 0));
                b.key(2, a, k, pivot);
            }
        }
        const std::size_t skin = b.mesh(name + ".jpg", 0);
        const std::size_t hair = b.mesh(name + "_hair.jpg", 1);
        const std::size_t dark = b.mesh(name + "_eyes.jpg", 2);
        const std::size_t cloth = b.mesh(name + "_cloth.jpg", 3);
        // Sizes below are in the camera's units around the pivot; the head nods on bone 1.
        const auto box = [&](std::size_t mesh, vec3 lo, vec3 hi) { b.box(mesh, lo / s, hi / s, 1); };
        const auto round = [&](std::size_t mesh, float r0, float r1, float z0, float z1) {
            // Twelve sides with one face square to the camera (which looks along +y).
            cylinder(b, mesh, r0 / s, r1 / s, z0 / s, z1 / s, 12, 1, -1.5707964f - 0.2617994f);
        };
        round(skin, 7, 7, -8, 8);        // the neck
        round(skin, 11, 16, 4, 16);      // the jaw
        round(skin, 16, 16, 16, 44);     // the head
        round(hair, 17, 8, 42, 58);      // the crown
        box(hair, {-16.5f, 4, 18}, {16.5f, 17.5f, 44});
        for (const float side : {-1.0f, 1.0f}) {
            box(dark, {side > 0 ? 4.0f : -9.0f, -16.6f, 30}, {side > 0 ? 9.0f : -4.0f, -14.8f, 35});
            box(hair, {side > 0 ? 3.0f : -10.0f, -16.4f, 37}, {side > 0 ? 10.0f : -3.0f, -14.8f, 39});
            box(skin, {side > 0 ? 15.0f : -18.5f, -3, 24}, {side > 0 ? 18.5f : -15.0f, 3, 34});
        }
        box(skin, {-2.2f, -19, 22}, {2.2f, -15, 31});       // the nose
        box(dark, {-5.5f, -15.9f, 18}, {5.5f, -14.6f, 20});  // the mouth
        cylinder(b, cloth, 30 / s, 13 / s, -22 / s, -2 / s, 12, 2);  // the shoulders
        folder.put(fmt::format("Logo\\{}.bmd", name), b.file());
        const auto seed = static_cast<std::uint32_t>(710 + 4 * n);
        folder.picture(fmt::format("Logo\\{}.jpg", name), 32, 32, texture_of({220, 180, 150}, seed));
        folder.picture(fmt::format("Logo\\{}_hair.jpg", name), 32, 32, texture_of(HAIR[n - 1], seed + 1));
        folder.picture(fmt::format("Logo\\{}_eyes.jpg", name), 32, 32, texture_of({40, 30, 30}, seed + 2));
        folder.picture(fmt::format("Logo\\{}_cloth.jpg", name), 32, 32, texture_of(CLOTH[n - 1], seed + 3));
    }
}

// A few skills with names, energy factors, a tooltip value and no level requirement.
void write_skills(const Folder& folder) {
    constexpr std::size_t LEN = vorn_3d::skills::SkillTable::record_length;
    constexpr std::array<std::string_view, 24> NAMES{
        "Fire Bolt",  "Frost Bolt",   "Stone Skin", "Lightning",   "Flame Wave", "Teleport",
        "Ice Storm",  "Meteor",       "Heal",       "Shield Wall", "Poison Mist", "Slow",
        "Drain Life", "Arcane Burst", "Whirl",      "Cleave",      "Lunge",      "Uppercut",
        "Slash",      "Power Strike", "Arrow Rain", "Guardian",    "Thunder Call", "Fire Ring"};
    std::map<std::size_t, Record> records;
    for (std::size_t n = 1; n <= 24; ++n)
        records.emplace(n, Record(LEN)
                               .text(0, std::string(NAMES[n - 1]))
                               .u8(32, static_cast<std::uint8_t>(4 + n))
                               .u16(34, static_cast<std::uint16_t>(10 * n))
                               .u8(44, 5));
    folder.put("Local\\skill.bmd", numbered_file(records, LEN, vorn_3d::data::default_table_key()));
}

}  // namespace

void write_interface(const Folder& folder) {
    std::uint32_t seed = 800;
    for (const Picture& p : PICTURES) {
        Canvas c = paint(p, seed++);
        folder.picture(p.name, c.width(), c.height(), c.rgba());
    }
    write_logo(folder);
    write_faces(folder);
    write_skills(folder);
}

}  // namespace testkit::sample

std::vector<std::string> testkit::sample_interface_pictures() {
    std::vector<std::string> names;
    for (const sample::Picture& p : sample::PICTURES)
        names.emplace_back(p.name);
    return names;
}
