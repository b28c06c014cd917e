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
#include <string_view>

#include <glm/vec2.hpp>

namespace testkit::sample {

namespace {

using glm::vec3;
using Rgb = std::array<std::uint8_t, 3>;

enum class Paint {
    Panel, Strip, Orb, Numerals, Ornament, Gauge, WindowTop, WindowBottom, Rail,
    Button,  // one button of the picture's size in the top-left of a power-of-two picture
    Icons,   // a sheet of skill icons, eight 32 × 36 cells a row
    Sky,     // one half of a front scene's sky: `rgb` is the half (0 left, 1 right) and the light
             // (0 day, 1 evening)
};

// What a button shows besides its face: a word (`Picture::word`) or one of these signs.
enum class Mark { None, Cross, Plus, Hammer, Coin, Check, Box, Open, Locked };

struct Picture {
    const char* name;
    Paint paint;
    std::uint32_t width, height;  // the picture; a strip's frame size for `Strip`
    Rgb rgb;
    const char* word = nullptr;  // a button's word, written on each frame of a strip
    Mark mark = Mark::None;
    std::uint32_t first_icon = 0;  // `Icons`: the number of the sheet's first icon
    std::uint32_t icons = 0;       // `Icons`: how many
};

constexpr Rgb STONE{70, 62, 52}, GOLD{200, 160, 80}, DARK{30, 28, 34}, WOOD{110, 80, 50};
// The words and signs of the buttons, and their shadow.
constexpr Rgb INK{255, 250, 225}, SHADOW{20, 16, 12};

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
    // The skill icon sheets: skills 1 to 56, skills 57 and up, the raven's four commands.
    {"Interface\\Skill.jpg", Paint::Icons, 256, 256, {}, nullptr, Mark::None, 1, 56},
    {"Interface\\Skill2.jpg", Paint::Icons, 256, 256, {}, nullptr, Mark::None, 57, 56},
    {"Interface\\command.jpg", Paint::Icons, 256, 256, {}, nullptr, Mark::None, 120, 4},
    {"Interface\\dialogue1.jpg", Paint::Panel, 256, 64, DARK},
    {"Interface\\dialogue2.jpg", Paint::Panel, 256, 64, DARK},
    {"Interface\\dialogue2_1.jpg", Paint::Panel, 256, 64, DARK},
    // The front screens.
    {"Interface\\login_back.tga", Paint::Panel, 329, 245, DARK},
    {"Interface\\login_me.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\message_back.tga", Paint::Panel, 352, 113, DARK},
    {"Interface\\deco.tga", Paint::Ornament, 256, 64, GOLD},
    {"Interface\\cha_id.tga", Paint::Panel, 256, 64, DARK},
    {"Interface\\character_ex.tga", Paint::Panel, 256, 128, DARK},
    {"Interface\\delete_secret_number.tga", Paint::Panel, 256, 128, DARK},
    {"Interface\\op1_back1.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back2.tga", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back3.jpg", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_back4.jpg", Paint::Panel, 256, 128, STONE},
    {"Interface\\op1_stone.jpg", Paint::Panel, 64, 64, {110, 110, 120}},
    // The login scene's evening sky and the character screen's day sky, one picture a half.
    {"Logo\\Login_Back01.jpg", Paint::Sky, 128, 128, {0, 1, 0}},
    {"Logo\\Login_Back02.jpg", Paint::Sky, 128, 128, {1, 1, 0}},
    {"Logo\\character_back01.jpg", Paint::Sky, 128, 128, {0, 0, 0}},
    {"Logo\\character_back02.jpg", Paint::Sky, 128, 128, {1, 0, 0}},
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
    {"Interface\\ok.jpg", Paint::Button, 70, 21, {60, 130, 60}, "OK"},
    {"Interface\\ok2.jpg", Paint::Button, 70, 21, {90, 180, 90}, "OK"},
    {"Interface\\cancel.jpg", Paint::Button, 70, 21, {140, 60, 50}, "CANCEL"},
    {"Interface\\cancel2.jpg", Paint::Button, 70, 21, {190, 90, 80}, "CANCEL"},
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
    {"Interface\\btn_pshop.jpg", Paint::Button, 24, 24, WOOD, "SHOP"},
    {"Interface\\buy_01.jpg", Paint::Button, 24, 24, {60, 130, 60}, "BUY"},
    {"Interface\\buy_02.jpg", Paint::Button, 24, 24, {90, 180, 90}, "BUY"},
    {"Interface\\sell_01.jpg", Paint::Button, 24, 24, {150, 120, 50}, "SELL"},
    {"Interface\\sell_02.jpg", Paint::Button, 24, 24, {190, 160, 70}, "SELL"},
    {"Interface\\repair_01.jpg", Paint::Button, 24, 24, {80, 90, 140}, nullptr, Mark::Hammer},
    {"Interface\\repair_02.jpg", Paint::Button, 24, 24, {110, 120, 190}, nullptr, Mark::Hammer},
    {"Interface\\exit_01.jpg", Paint::Button, 24, 24, {140, 60, 50}, nullptr, Mark::Cross},
    {"Interface\\exit_02.jpg", Paint::Button, 24, 24, {190, 90, 80}, nullptr, Mark::Cross},
    {"Interface\\level_01.jpg", Paint::Button, 24, 24, {100, 90, 70}, nullptr, Mark::Plus},
    {"Interface\\level_02.jpg", Paint::Button, 24, 24, {140, 130, 100}, nullptr, Mark::Plus},
    {"Interface\\Money_01.jpg", Paint::Button, 24, 24, {150, 120, 50}, nullptr, Mark::Coin},
    {"Interface\\Money_02.jpg", Paint::Button, 24, 24, {190, 160, 70}, nullptr, Mark::Coin},
    {"Interface\\lock_01.jpg", Paint::Button, 24, 24, {100, 100, 110}, nullptr, Mark::Open},
    {"Interface\\lock_02.jpg", Paint::Button, 24, 24, {120, 120, 135}, nullptr, Mark::Open},
    {"Interface\\lock_03.jpg", Paint::Button, 24, 24, {150, 60, 50}, nullptr, Mark::Locked},
    {"Interface\\lock_04.jpg", Paint::Button, 24, 24, {190, 90, 80}, nullptr, Mark::Locked},
    {"Interface\\mix_button1.jpg", Paint::Button, 44, 32, {120, 80, 150}, "MIX"},
    {"Interface\\mix_button2.jpg", Paint::Button, 44, 32, {150, 110, 190}, "MIX"},
    {"Interface\\accept_box01.jpg", Paint::Button, 24, 24, {60, 60, 70}, nullptr, Mark::Box},
    {"Interface\\accept_box02.jpg", Paint::Button, 24, 24, {70, 140, 70}, nullptr, Mark::Check},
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
    case 'B': return {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E};
    case 'C': return {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E};
    case 'D': return {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    case 'E': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    case 'H': return {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'I': return {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
    case 'K': return {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
    case 'L': return {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
    case 'M': return {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
    case 'N': return {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    case 'O': return {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    case 'P': return {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    case 'R': return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    case 'S': return {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    case 'T': return {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    case 'U': return {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    case 'X': return {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11};
    case 'Y': return {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04};
    default: return {};
    }
}

// `word` centred in the box (x0, y0)..(x0 + w, y0 + h), six pixels a letter, with a dark
// shadow one pixel down and right.
void write_word(Canvas& c, std::string_view word, std::uint32_t x0, std::uint32_t y0,
                std::uint32_t w, std::uint32_t h, Rgb ink) {
    const auto width = static_cast<std::uint32_t>(6 * word.size() - 1);
    const std::uint32_t left = x0 + (w > width ? (w - width) / 2 : 0), top = y0 + (h - 7) / 2;
    for (const auto& [dx, colour] : {std::pair{1u, SHADOW}, {0u, ink}})
        for (std::size_t k = 0; k < word.size(); ++k) {
            const auto rows = glyph(word[k]);
            for (std::uint32_t row = 0; row < 7; ++row)
                for (std::uint32_t col = 0; col < 5; ++col)
                    if ((rows[row] >> (4 - col)) & 1)
                        c.set(left + static_cast<std::uint32_t>(6 * k) + col + dx, top + row + dx,
                              colour);
        }
}

// The signs of the buttons, sixteen by sixteen, '#' inked.
using Sign = std::array<std::string_view, 16>;

const Sign& sign(Mark m) {
    static const Sign CROSS{"##............##", "###..........###", ".###........###.",
                            "..###......###..", "...###....###...", "....###..###....",
                            ".....######.....", "......####......", "......####......",
                            ".....######.....", "....###..###....", "...###....###...",
                            "..###......###..", ".###........###.", "###..........###",
                            "##............##"};
    static const Sign PLUS{"................", "................", "......####......",
                           "......####......", "......####......", "......####......",
                           "..############..", "..############..", "..############..",
                           "..############..", "......####......", "......####......",
                           "......####......", "......####......", "................",
                           "................"};
    static const Sign HAMMER{"................", "..#########.....", ".###########....",
                             ".###########....", "..#########.....", ".....###........",
                             ".....####.......", "......####......", ".......####.....",
                             "........####....", ".........####...", "..........####..",
                             "...........####.", "............###.", ".............#..",
                             "................"};
    static const Sign COIN{".....######.....", "...##########...", "..###......###..",
                           ".###..####..###.", ".##..##..##..##.", "##..##.......###",
                           "##..##.........#", "##..##..####..##", "##..##....##..##",
                           "##..##....##..##", ".##..##..###.##.", ".###..####..###.",
                           "..###......###..", "...##########...", ".....######.....",
                           "................"};
    static const Sign CHECK{"................", "..............##", ".............###",
                            "............###.", "...........###..", "..........###...",
                            ".........###....", "##......###.....", "###....###......",
                            ".###..###.......", "..######........", "...####.........",
                            "....##..........", "................", "................",
                            "................"};
    static const Sign BOX{"................", "................", "..############..",
                          "..############..", "..##........##..", "..##........##..",
                          "..##........##..", "..##........##..", "..##........##..",
                          "..##........##..", "..##........##..", "..##........##..",
                          "..############..", "..############..", "................",
                          "................"};
    static const Sign OPEN{"..........####..", ".........##..##.", "........##....##",
                           "........##....##", "........##......", "........##......",
                           "..##########....", "..##########....", "..####..####....",
                           "..###....###....", "..####..####....", "..#####.####....",
                           "..##########....", "..##########....", "................",
                           "................"};
    static const Sign LOCKED{"......####......", ".....##..##.....", "....##....##....",
                             "....##....##....", "....##....##....", "....##....##....",
                             "..############..", "..############..", "..#####..#####..",
                             "..####....####..", "..#####..#####..", "..######.#####..",
                             "..############..", "..############..", "................",
                             "................"};
    static const Sign NONE{};
    switch (m) {
    case Mark::Cross: return CROSS;
    case Mark::Plus: return PLUS;
    case Mark::Hammer: return HAMMER;
    case Mark::Coin: return COIN;
    case Mark::Check: return CHECK;
    case Mark::Box: return BOX;
    case Mark::Open: return OPEN;
    case Mark::Locked: return LOCKED;
    case Mark::None: break;
    }
    return NONE;
}

// A sign centred in the box (x0, y0)..(x0 + w, y0 + h), with a dark shadow one pixel down and
// right.
void write_sign(Canvas& c, const Sign& s, std::uint32_t x0, std::uint32_t y0, std::uint32_t w,
                std::uint32_t h) {
    const std::uint32_t left = x0 + (w - 16) / 2, top = y0 + (h - 16) / 2;
    for (const auto& [d, colour] : {std::pair{1u, SHADOW}, {0u, INK}})
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::uint32_t x = 0; x < s[y].size(); ++x)
                if (s[y][x] == '#')
                    c.set(left + x + d, top + y + d, colour);
}

// A skill icon's picture: a sign made of polygons in a 16-unit square (a point is inked when
// it lies inside an odd number of them, so a polygon inside another cuts a hole), its colour
// and a turn of the sign in quarter turns.
struct Icon {
    std::vector<std::vector<glm::vec2>> shapes;
    Rgb colour;
    int turn = 0;
};

using Shape = std::vector<glm::vec2>;

Shape regular(glm::vec2 centre, float r, int sides) {
    Shape out;
    for (int k = 0; k < sides; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
        out.push_back(centre + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

// The signs the skill icons are made of.
enum class Sigil { Bolt, Flame, Drop, Star, Shield, Sword, Arrow, Cross, Ring, Orb, Wave, Fist };
constexpr std::size_t SIGILS = 12;

std::vector<Shape> sigil(Sigil s) {
    switch (s) {
    case Sigil::Bolt: return {{{9, 0}, {2, 9}, {7, 9}, {5, 16}, {14, 6}, {9, 6}, {12, 0}}};
    case Sigil::Flame:
        return {{{8, 0}, {12, 5}, {14, 10}, {11, 16}, {5, 16}, {2, 10}, {4, 5}, {6, 8}},
                {{8, 8}, {10, 12}, {8, 15}, {6, 12}}};
    case Sigil::Drop: return {{{8, 0}, {13, 8}, {13, 12}, {10, 15}, {6, 15}, {3, 12}, {3, 8}}};
    case Sigil::Star:
        return {{{8, 0}, {10, 6}, {16, 8}, {10, 10}, {8, 16}, {6, 10}, {0, 8}, {6, 6}}};
    case Sigil::Shield: return {{{2, 1}, {14, 1}, {14, 8}, {8, 15}, {2, 8}}, {{5, 4}, {11, 4}, {11, 8}, {8, 11}, {5, 8}}};
    case Sigil::Sword:
        return {{{7, 0}, {9, 0}, {9, 10}, {7, 10}}, {{3, 10}, {13, 10}, {13, 12}, {3, 12}},
                {{7, 12}, {9, 12}, {9, 16}, {7, 16}}};
    case Sigil::Arrow:
        return {{{8, 0}, {14, 6}, {10, 6}, {10, 16}, {6, 16}, {6, 6}, {2, 6}}};
    case Sigil::Cross:
        return {{{6, 1}, {10, 1}, {10, 6}, {15, 6}, {15, 10}, {10, 10}, {10, 15}, {6, 15},
                 {6, 10}, {1, 10}, {1, 6}, {6, 6}}};
    case Sigil::Ring: return {regular({8, 8}, 7.5f, 16), regular({8, 8}, 4.5f, 16)};
    case Sigil::Orb: return {regular({8, 8}, 6.5f, 16), regular({6, 6}, 2.0f, 8)};
    case Sigil::Wave:
        return {{{0, 10}, {4, 5}, {8, 10}, {12, 5}, {16, 10}, {16, 14}, {12, 9}, {8, 14}, {4, 9}, {0, 14}},
                {{0, 3}, {4, 0}, {8, 3}, {12, 0}, {16, 3}, {16, 6}, {12, 3}, {8, 6}, {4, 3}, {0, 6}}};
    case Sigil::Fist: return {{{3, 4}, {13, 4}, {13, 13}, {3, 13}}, {{3, 7}, {13, 7}, {13, 8}, {3, 8}}, {{1, 6}, {3, 6}, {3, 11}, {1, 11}}};
    }
    return {};
}

constexpr std::array<Rgb, 8> HUES{{{170, 50, 30}, {40, 90, 170}, {60, 130, 50}, {150, 120, 30},
                                   {110, 50, 150}, {40, 130, 140}, {120, 120, 130}, {150, 60, 100}}};

// The icon of a skill: the named skills of the sample skill table by their names, the raven's
// commands by theirs, the others a sign and a colour of their number, no two alike on a sheet.
Icon icon_of(std::uint32_t skill) {
    struct Named {
        Sigil sigil;
        std::size_t hue;
        int turn;
    };
    // Skills 1 to 24, in the order of the skill table's names.
    constexpr std::array<Named, 24> NAMED{{
        {Sigil::Arrow, 0, 1},  {Sigil::Arrow, 1, 1},  {Sigil::Shield, 6, 0}, {Sigil::Bolt, 3, 0},
        {Sigil::Flame, 0, 0},  {Sigil::Star, 4, 0},   {Sigil::Star, 1, 0},   {Sigil::Orb, 0, 0},
        {Sigil::Cross, 2, 0},  {Sigil::Shield, 3, 0}, {Sigil::Drop, 2, 0},   {Sigil::Wave, 5, 0},
        {Sigil::Drop, 0, 0},   {Sigil::Ring, 4, 0},   {Sigil::Ring, 5, 0},   {Sigil::Sword, 0, 1},
        {Sigil::Sword, 3, 0},  {Sigil::Fist, 7, 0},   {Sigil::Sword, 6, 3},  {Sigil::Fist, 0, 1},
        {Sigil::Arrow, 2, 2},  {Sigil::Star, 3, 0},   {Sigil::Bolt, 1, 0},   {Sigil::Ring, 0, 0},
    }};
    // The raven's four commands, 120 to 123.
    constexpr std::array<Named, 4> COMMANDS{{
        {Sigil::Arrow, 7, 3}, {Sigil::Wave, 4, 1}, {Sigil::Orb, 5, 0}, {Sigil::Cross, 7, 0}}};
    const auto of = [](const Named& n) { return Icon{sigil(n.sigil), HUES[n.hue], n.turn}; };
    if (skill >= 1 && skill <= NAMED.size())
        return of(NAMED[skill - 1]);
    if (skill >= 120 && skill < 120 + COMMANDS.size())
        return of(COMMANDS[skill - 120]);
    return {sigil(static_cast<Sigil>(skill % SIGILS)), HUES[(skill / SIGILS) % HUES.size()],
            static_cast<int>((skill / (SIGILS * HUES.size())) % 4)};
}

bool inside(const Shape& shape, glm::vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
        const glm::vec2 a = shape[i], b = shape[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// One icon in its 32 × 36 cell at (x0, y0): a dark frame round a face shaded from light at the
// top to dark at the bottom, the sign in a pale tint of its colour with a dark outline. The bar
// draws the cell's top 35 rows 36 high, so the frame is a pixel wide at the top and the sides
// and three rows at the bottom: no row of the next cell shows.
void paint_icon(Canvas& c, const Icon& icon, std::uint32_t x0, std::uint32_t y0) {
    constexpr std::uint32_t W = 32, H = 34;
    const Rgb frame{14, 12, 16};
    // Which pixels the sign inks: it fills 20 of the icon's pixels, centred, turned in quarter
    // turns.
    std::array<std::array<bool, W + 2>, H + 2> ink{};
    for (std::uint32_t y = 1; y + 1 < H; ++y)
        for (std::uint32_t x = 1; x + 1 < W; ++x) {
            glm::vec2 p{(static_cast<float>(x) - 5.5f) * 0.8f, (static_cast<float>(y) - 7.0f) * 0.8f};
            for (int t = 0; t < icon.turn; ++t)
                p = {p.y, 16.0f - p.x};
            bool in = false;
            for (const Shape& s : icon.shapes)
                in ^= inside(s, p);
            ink[y][x] = in;
        }
    const Rgb pale{static_cast<std::uint8_t>(190 + icon.colour[0] / 4),
                   static_cast<std::uint8_t>(186 + icon.colour[1] / 4),
                   static_cast<std::uint8_t>(178 + icon.colour[2] / 4)};
    for (std::uint32_t y = 0; y < 36; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            Rgb px = frame;
            if (x >= 1 && x + 1 < W && y >= 1 && y + 1 < H) {
                px = scaled(icon.colour, 1.15f - 0.5f * (static_cast<float>(y) + 0.5f) / static_cast<float>(H));
                if (ink[y][x])
                    px = pale;
                else if (ink[y][x - 1] || ink[y][x + 1] || ink[y - 1][x] || ink[y + 1][x])
                    px = scaled(icon.colour, 0.3f);
            }
            c.set(x0 + x, y0 + y, px);
        }
}

// The sheet of `count` icons from `first` on, icon n in column n mod 8 and row n div 8 of
// 32 × 36 cells.
void paint_icons(Canvas& c, std::uint32_t first, std::uint32_t count) {
    c.fill(0, 0, c.width(), c.height(), {14, 12, 16});
    for (std::uint32_t n = 0; n < count; ++n)
        paint_icon(c, icon_of(first + n), (n % 8) * 32, (n / 8) * 36);
}

// One half of a sky: deep blue at the top paling towards a hazy horizon (a warm one in the
// evening), with soft clouds stretched sideways; the noise runs on across the two halves, so
// they meet unseen.
void paint_sky(Canvas& c, std::uint32_t half, bool evening) {
    const Noise clouds(evening ? 907 : 905, 8, 2.0f * static_cast<float>(c.width()));
    const Noise wisps(evening ? 908 : 906, 24, 2.0f * static_cast<float>(c.width()));
    const Rgb top = evening ? Rgb{30, 40, 100} : Rgb{40, 80, 160};
    const Rgb low = evening ? Rgb{215, 150, 110} : Rgb{170, 195, 220};
    const Rgb cloud = evening ? Rgb{235, 190, 170} : Rgb{245, 245, 250};
    for (std::uint32_t y = 0; y < c.height(); ++y)
        for (std::uint32_t x = 0; x < c.width(); ++x) {
            const float t = static_cast<float>(y) / static_cast<float>(c.height() - 1);
            const float gx = static_cast<float>(x + half * c.width());
            const float n = 0.7f * clouds.at(gx, 2.5f * static_cast<float>(y)) +
                            0.3f * wisps.at(gx, 2.5f * static_cast<float>(y));
            const float cover = std::clamp((n - 0.5f) * 3.0f, 0.0f, 1.0f) * (1.0f - 0.5f * t);
            Rgb px;
            for (std::size_t k = 0; k < 3; ++k) {
                const float sky = static_cast<float>(top[k]) + (static_cast<float>(low[k]) - static_cast<float>(top[k])) * t;
                px[k] = static_cast<std::uint8_t>(sky + (static_cast<float>(cloud[k]) - sky) * cover);
            }
            c.set(x, y, px);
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
                           k == 3 ? Rgb{150, 150, 150} : INK);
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
    case Paint::Button: {
        // The windows draw the top-left part of the picture the button's size.
        Canvas c(pow2(p.width), pow2(p.height));
        bevel(c, 0, 0, c.width(), c.height(), p.rgb, seed);
        bevel(c, 0, 0, p.width, p.height, p.rgb, seed + 1);
        if (p.word != nullptr)
            write_word(c, p.word, 0, 0, p.width, p.height, INK);
        else
            write_sign(c, sign(p.mark), 0, 0, p.width, p.height);
        return c;
    }
    case Paint::Icons: {
        Canvas c(p.width, p.height);
        paint_icons(c, p.first_icon, p.icons);
        return c;
    }
    case Paint::Sky: {
        Canvas c(p.width, p.height);
        paint_sky(c, p.rgb[0], p.rgb[1] == 1);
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
