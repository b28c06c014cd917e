/*
 * Builds the text and colour of a ground item's label from its packed code and option bits, then
 * draws it on a black box. item_label works out the Label without drawing: fixed gold items return
 * early, the others get one colour and then their suffixes. draw_item_name takes the finished
 * Label, measures it in pixels, draws in the pixel view and sets the layout view again before it
 * returns.
 */
#include "ui/interface/item_label.hpp"

#include "tables/texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vorn_3d::ui::item_name {

namespace {

// code_of(14, 15) is 14 * 512 + 15 = 7183. Groups up to 127 with an index below 512 fit the 16
// bits.
constexpr std::uint16_t code_of(unsigned group, unsigned index) {
    return static_cast<std::uint16_t>(group * 512 + index);
}

bool one_of(std::uint16_t code, std::initializer_list<std::uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool in(std::uint16_t code, std::uint16_t lo, std::uint16_t hi) {
    return code >= lo && code <= hi;
}

// The four items that always show magenta.
bool magenta(std::uint16_t code) {
    return one_of(code, {code_of(0, 19), code_of(2, 13), code_of(4, 18), code_of(5, 10)});
}

}  // namespace

Label item_label(std::uint16_t code, std::uint32_t option, std::uint8_t excellent,
                 const items::ItemTable& table, const texts::Texts& texts) {
    // The index keeps eight of the code's nine low bits, so bit 8 is lost to the table lookup,
    // though it still counts where the whole code is compared.
    const auto group = static_cast<std::uint8_t>((code >> 9) & 0x7F);
    const auto index = static_cast<std::uint8_t>(code & 0xFF);
    const std::string name = table.name(group, index);
    const std::uint32_t level = (option >> 3) & 15;

    if (code == code_of(12, 15) || code == code_of(13, 14) ||
        (group == 14 && one_of(index, {13, 14, 22, 31, 41, 42, 43, 44})))
        return {name, colour::GOLD, true};
    // Here option is the amount itself, so it is printed whole, and the return comes before its
    // bits could be taken for suffixes.
    if (code == code_of(14, 15))
        return {fmt::format("{} {}", name, option), colour::GOLD, false};
    if (group == 14 && (index == 17 || index == 18 || index == 19))
        return {level == 0 ? name : fmt::format("{} +{}", name, level), colour::GOLD, true};

    // The order decides: level 9 is gold whatever the option bits, level 3 with bit 2 set is blue
    // and not orange, and levels 5 and 6 fall through to the last blue.
    const auto ordinary = [&] {
        if (level > 6)
            return colour::GOLD;
        if ((option & 0x87) != 0)
            return colour::BLUE;
        if (level == 0)
            return colour::GREY;
        if (level <= 2)
            return colour::WHITE;
        if (level <= 4)
            return colour::ORANGE;
        return colour::BLUE;
    };
    glm::vec3 c;
    // Bit 6 is masked out: it adds a suffix below but does not give the excellent colour.
    if ((excellent & 0x3F) != 0) {
        if (magenta(code))
            c = colour::MAGENTA;
        else if (in(code, code_of(12, 3), code_of(12, 6)) ||
                 in(code, code_of(12, 36), code_of(12, 40)) || code == code_of(13, 30))
            c = ordinary();
        else
            c = colour::EXCELLENT;
    } else if (magenta(code)) {
        c = colour::MAGENTA;
    } else if (one_of(code, {code_of(12, 25), code_of(14, 28), code_of(14, 29)})) {
        c = colour::GOLD;
    } else {
        c = ordinary();
    }

    Label label{level > 0 ? fmt::format("{} +{}", name, level) : name, c, false};
    if ((option & 0x80) != 0) {
        if (code == code_of(13, 3)) {
            label.text += " +";
            label.text += game_text(texts, 179);
        } else {
            label.text += game_text(texts, 176);
        }
    }
    if ((option & 3) != 0 || (excellent & 0x40) != 0)
        label.text += game_text(texts, 177);
    if ((option & 4) != 0)
        label.text += game_text(texts, 178);
    return label;
}

void draw_item_name(Writer& writer, gfx::Frame& frame, const Label& label, float x, float y) {
    // The frame view's units; a minimised window has none to place the label by.
    const float fw = frame.base.x, fh = frame.base.y;
    // Written as a negated test so that NaN also returns. The bounds keep W from being zero in the
    // division below.
    if (!(fw >= 2.0f && fh >= 2.0f && fw < 4.0e9f && fh < 4.0e9f))
        return;
    const auto W = static_cast<std::int64_t>(fw);
    const auto H = static_cast<std::int64_t>(fh);
    const float s = small_size(fw);
    const float tw = std::floor(writer.width(label.text, s));
    // Half the text width, turned from pixels into interface units: 101 pixels on a 1280 wide
    // frame give 50 * 640 / 1280 = 25.
    const std::int64_t shift = (static_cast<std::int64_t>(tw) / 2) * 640 / W;
    const float left = (x - static_cast<float>(shift)) * static_cast<float>(W) / 640.0f;
    const float top = (y - 15.0f) * static_cast<float>(H) / 480.0f;

    pixel_view(frame);
    plain_box(frame, left, top, left + tw + (label.bold ? 1.0f : 0.0f), top + s,
              {0.0f, 0.0f, 0.0f, 1.0f});
    const glm::vec4 c{label.colour, 1.0f};
    if (!label.bold) {
        writer.draw(frame, label.text, c, false, left, top, s);
    } else if (writer.has_bold()) {
        writer.draw(frame, label.text, c, true, left, top, s);
    } else {
        // Without a bold face, the regular one is drawn repeatedly across one pixel: a scale of 2
        // gives offsets 0, 0.5 and 1, which the box's extra pixel covers.
        const float n = std::max(std::round(writer.scale()), 1.0f);
        const int copies = static_cast<int>(std::min(n, 16.0f));
        for (int i = 0; i <= copies; ++i)
            writer.draw(frame, label.text, c, false, left + static_cast<float>(i) / n, top, s);
    }
    layout_view(frame);
}

}  // namespace vorn_3d::ui::item_name
