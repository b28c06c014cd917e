#pragma once
// The "debug form" of values, used wherever a log line or a display text shows a value as a
// developer reads it: a text in double quotes with escapes, None / Some(v) for an optional,
// [a, b] for a list, Name { f: v } for a record, Name(v) for a tuple-like variant.
//
// `form(v)` picks the rendering by type. A type of our own takes part by providing, found by
// argument-dependent lookup, either `std::string debug_form(const T&)` or, for an enumeration,
// `std::string_view debug_name(T)` (the variant name).

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn_client::debug {

// A text in double quotes; quotes, backslashes and control characters escaped (\n, \r, \t, \0,
// \u{1b}). Bytes that are not valid UTF-8 are shown as \x hex escapes.
std::string quoted(std::string_view text);

// A float as the debug form shows it: shortest round-trip digits, with ".0" for whole values,
// "NaN", "inf" and "-inf".
std::string real(double value, bool single_precision);

// Name { a: 1, b: "x" }; with no fields, just Name.
std::string record(std::string_view name,
                   std::initializer_list<std::pair<std::string_view, std::string>> fields);

// Name(a, b); with no fields, just Name.
std::string tuple(std::string_view name, std::initializer_list<std::string> fields);

template <class T>
std::string form(const T& value);

namespace detail {
template <class T>
concept HasDebug = requires(const T& v) {
    { debug_form(v) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasDebugName = std::is_enum_v<T> && requires(T v) {
    { debug_name(v) } -> std::convertible_to<std::string_view>;
};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <class T>
std::string form(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (detail::HasDebug<U>) {
        return std::string(debug_form(value));
    } else if constexpr (detail::HasDebugName<U>) {
        return std::string(debug_name(value));
    } else if constexpr (std::is_same_v<U, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
        return quoted(std::string_view(&value, 1));
    } else if constexpr (std::is_floating_point_v<U>) {
        return real(static_cast<double>(value), std::is_same_v<U, float>);
    } else if constexpr (std::is_arithmetic_v<U>) {
        return fmt::format("{}", +value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return quoted(std::string_view(value));
    } else if constexpr (detail::is_optional<U>::value) {
        return value ? "Some(" + form(*value) + ")" : std::string("None");
    } else if constexpr (std::ranges::range<U>) {
        std::string out = "[";
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            out += form(item);
        }
        out += "]";
        return out;
    } else {
        static_assert(sizeof(U) == 0, "no debug form for this type");
    }
}

}  // namespace vorn_client::debug
