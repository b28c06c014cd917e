/*
 * Reads the run's scripted clicks, typed lines, whispers and key presses from their short text
 * forms. Each reader cuts its text at fixed separators, turns the pieces into numbers or keys, and
 * answers either the finished entry or an error that quotes the text and names the expected form.
 * Whispers build on the reader for typed lines and then split the name off.
 */
#include "headless/script.hpp"

#include "base/value_read.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace vorn_3d::headless {

namespace vr = value_read;

namespace {

std::optional<float> seconds(std::string_view piece) {
    auto v = vr::read_f32(vr::trim(piece));
    if (!v)
        return std::nullopt;
    return *v;
}

// Names match in any case, and a single letter gives the same key in either case: `a` and `A` are
// both the letter A. Shift comes only from the prefix that `Press::from_str` strips beforehand.
std::optional<input::Key> read_key(std::string_view text) {
    using Kind = input::Key::Kind;
    static constexpr std::array<std::pair<std::string_view, Kind>, 9> kNamed{{
        {"space", Kind::Space},
        {"f2", Kind::F2},
        {"f3", Kind::F3},
        {"enter", Kind::Enter},
        {"tab", Kind::Tab},
        {"up", Kind::Up},
        {"down", Kind::Down},
        {"printscreen", Kind::PrintScreen},
        {"escape", Kind::Escape},
    }};
    for (const auto& [name, kind] : kNamed) {
        if (vr::ascii_iequal(text, name))
            return input::Key::named(kind);
    }
    if (text.size() != 1)
        return std::nullopt;
    const char c = text.front();
    if (c >= 'a' && c <= 'z')
        return input::Key::letter(static_cast<char>(c - 32));
    if (c >= 'A' && c <= 'Z')
        return input::Key::letter(c);
    if (c >= '0' && c <= '9')
        return input::Key::digit(static_cast<std::uint8_t>(c - '0'));
    return std::nullopt;
}

}  // namespace

std::expected<Click, std::string> Click::from_str(std::string_view text) {
    const auto fail = [&] {
        return std::unexpected(fmt::format("`{}`: expected x,y@seconds or x,y@seconds+held", text));
    };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    const auto point = vr::split_first(at->first, ',');
    if (!point)
        return fail();
    Click click;
    std::string_view when = at->second;
    if (const auto plus = vr::split_first(when, '+')) {
        const auto held = seconds(plus->second);
        if (!held)
            return fail();
        click.held = *held;
        when = plus->first;
    }
    const auto x = seconds(point->first);
    const auto y = seconds(point->second);
    const auto t = seconds(when);
    if (!x || !y || !t)
        return fail();
    click.x = *x;
    click.y = *y;
    click.at = *t;
    return click;
}

std::expected<Typed, std::string> Typed::from_str(std::string_view text) {
    // Cut at the last @, so the text may hold others: a@b@3 types a@b at 3 s.
    const auto at = vr::split_last(text, '@');
    const auto t = at ? seconds(at->second) : std::nullopt;
    if (!t)
        return std::unexpected(fmt::format("`{}`: expected text@seconds", text));
    return Typed{std::string(at->first), *t};
}

std::expected<Whispered, std::string> Whispered::from_str(std::string_view text) {
    const auto typed = Typed::from_str(text);
    // Cut at the first >, so the message may hold more of them: Bo>x>y@3 sends x>y to Bo at 3 s.
    const auto to = typed ? vr::split_first(typed->text, '>') : std::nullopt;
    if (!to)
        return std::unexpected(fmt::format("`{}`: expected name>text@seconds", text));
    return Whispered{std::string(to->first), std::string(to->second), typed->at};
}

std::expected<Press, std::string> Press::from_str(std::string_view text) {
    const auto fail = [&] {
        return std::unexpected(fmt::format(
            "`{}`: expected letter@seconds, digit@seconds, or a named key (space, f2, f3, enter, "
            "tab, up, down, printscreen, escape)@seconds",
            text));
    };
    const auto at = vr::split_first(text, '@');
    if (!at)
        return fail();
    std::string_view key_text = vr::trim(at->first);
    Press press;
    // The prefix counts in any case and may have spaces after it: Shift+ a@2 is the letter A with
    // Shift at 2 s. With nothing after the prefix, `read_key` finds no key and the press is
    // refused.
    if (key_text.size() >= 6 && vr::ascii_iequal(key_text.substr(0, 6), "shift+")) {
        press.shift = true;
        key_text = vr::trim(key_text.substr(6));
    }
    const auto key = read_key(key_text);
    const auto t = seconds(at->second);
    if (!key || !t)
        return fail();
    press.key = *key;
    press.at = *t;
    return press;
}

}  // namespace vorn_3d::headless
