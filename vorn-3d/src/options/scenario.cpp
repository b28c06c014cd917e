/*
 * Turns the text of one option into a typed value by cutting it at its separators, trimming each
 * piece and reading it as a number of the field's width. The parsers share one pattern: a missing
 * separator or an unreadable piece ends in the local `fail`, which reports the form wanted, and a
 * value is built only once all its pieces are present. The castle parser differs in that the step
 * name brings its own error.
 */
#include "options/scenario.hpp"

#include "base/value_read.hpp"

#include <fmt/format.h>

#include <optional>

namespace vorn_3d::scenario {

namespace vr = value_read;

namespace {

// Quotes the whole option text rather than the piece that failed, so the user can find the option
// among several of the same kind.
std::string expected_form(std::string_view text, std::string_view form) {
    return fmt::format("`{}`: expected {}", text, form);
}

// Every piece is trimmed before it is read.
std::optional<std::uint8_t> u8_piece(std::string_view piece) {
    return vr::read_u8(vr::trim(piece));
}

std::optional<float> f32_piece(std::string_view piece) {
    auto v = vr::read_f32(vr::trim(piece));
    if (!v)
        return std::nullopt;
    return *v;
}

}  // namespace

std::expected<MapPoint, std::string> parse_map_point(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "map,x,y")); };
    const auto pieces = vr::first_pieces<3>(text, ',');
    if (!pieces)
        return fail();
    const auto map = u8_piece((*pieces)[0]);
    const auto x = f32_piece((*pieces)[1]);
    const auto y = f32_piece((*pieces)[2]);
    if (!map || !x || !y)
        return fail();
    return MapPoint{*map, *x, *y};
}

std::expected<Placement, std::string> parse_placement(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "class@x,y")); };
    // Cut at `@` before the comma: `7@120,130` first gives `7` and `120,130`, then the tile 120,
    // 130.
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    const auto place = vr::split_first(at->second, ',');
    if (!place)
        return fail();
    // The class is read as 16 bits while the tile's coordinates are bytes, so class 300 can be
    // named but a tile at x 300 is refused.
    const auto class_ = vr::read_u16(vr::trim(at->first));
    const auto x = u8_piece(place->first);
    const auto y = u8_piece(place->second);
    if (!class_ || !x || !y)
        return fail();
    return Placement{*class_, *x, *y};
}

std::expected<TimedStep, std::string> parse_timed_step(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "dx,dy@seconds")); };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    const auto d = vr::split_first(at->first, ',');
    if (!d)
        return fail();
    const auto dx = vr::read_i8(vr::trim(d->first));
    const auto dy = vr::read_i8(vr::trim(d->second));
    const auto seconds = f32_piece(at->second);
    if (!dx || !dy || !seconds)
        return fail();
    return TimedStep{*dx, *dy, *seconds};
}

std::expected<TimedCode, std::string> parse_timed_code(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "skill@seconds")); };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    const auto code_text = vr::trim(at->first);
    std::optional<std::uint64_t> code;
    // Only a lower-case `0x` selects hexadecimal, and the prefix is cut off before reading:
    // `0x1F@2` reads `1F` in base 16, which is code 31.
    if (code_text.starts_with("0x")) {
        code = vr::read_unsigned(code_text.substr(2), 0xFF, 16);
    } else {
        code = vr::read_unsigned(code_text, 0xFF, 10);
    }
    const auto seconds = f32_piece(at->second);
    if (!code || !seconds)
        return fail();
    // Both branches pass 0xFF as the upper limit, so this narrowing to a byte loses nothing.
    return TimedCode{static_cast<std::uint8_t>(*code), *seconds};
}

std::expected<WindowPoint, std::string> parse_window_point(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "x,y")); };
    const auto comma = vr::split_first(text, ',');
    if (!comma)
        return fail();
    const auto x = f32_piece(comma->first);
    const auto y = f32_piece(comma->second);
    if (!x || !y)
        return fail();
    return WindowPoint{*x, *y};
}

std::expected<TimedCastleStep, std::string> parse_timed_castle_step(std::string_view text) {
    const auto fail = [&] { return std::unexpected(expected_form(text, "step@seconds")); };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    // The step is read before the time, so when both are wrong the message is the one about the
    // step.
    auto step = scenes::world::castle::CastleStep::from_str(vr::trim(at->first));
    if (!step)
        return std::unexpected(std::move(step.error()));
    const auto seconds = f32_piece(at->second);
    if (!seconds)
        return fail();
    return TimedCastleStep{*step, *seconds};
}

}  // namespace vorn_3d::scenario
