#pragma once
// Building blocks of the library's closed enumerations: their variants print in the debug form
// (a unit variant by its name, a variant with one unnamed field as Name(value), a variant with
// named fields as Name { f: v }), and a variant's ordinal is its position in the declaration.
//
// - `VORN_NAMED_ENUM(Type, A, B, ...)` declares `enum class Type : std::uint8_t { A, B, ... }`
//   together with its `debug_name`, from one list, so names and order cannot drift apart.
// - `Unit<"Name">` is a variant without fields, `Wrap<"Name", T>` one with a single unnamed
//   field, and `Of<Alternatives...>` the base of an enumeration whose variants carry fields.

#include <vorn_client/debug.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorn_client::tagged {

// A string literal usable as a template argument.
template <std::size_t N>
struct Name {
    char text[N]{};
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// A variant without fields.
template <Name N>
struct Unit {
    static constexpr std::string_view name() { return N.view(); }
    friend constexpr bool operator==(Unit, Unit) { return true; }
    friend std::string debug_form(const Unit&) { return std::string(N.view()); }
};

// A variant with one unnamed field.
template <Name N, class T>
struct Wrap {
    T value;
    static constexpr std::string_view name() { return N.view(); }
    friend bool operator==(const Wrap&, const Wrap&) = default;
    friend std::string debug_form(const Wrap& w) {
        return debug::tuple(N.view(), {debug::form(w.value)});
    }
};

// The base of an enumeration whose variants carry fields. A default value is the first variant;
// every alternative converts implicitly, so `WalkError e = WalkError::Held{}` reads naturally.
template <class... A>
class Of {
public:
    using Variant = std::variant<A...>;

    constexpr Of() = default;
    template <class T>
    requires(std::same_as<std::remove_cvref_t<T>, A> || ...) constexpr Of(T&& alternative)
        : value_(std::forward<T>(alternative)) {}

    // The variant's position in the declaration, counted from 0.
    constexpr std::size_t ordinal() const { return value_.index(); }
    template <class T>
    constexpr bool is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    constexpr const T* get_if() const {
        return std::get_if<T>(&value_);
    }
    constexpr const Variant& variant() const { return value_; }

    friend bool operator==(const Of&, const Of&) = default;
    friend std::string debug_form(const Of& v) {
        return std::visit([](const auto& alt) { return debug::form(alt); }, v.value_);
    }

private:
    Variant value_;
};

// The variant of `E` with the given ordinal, its fields value-initialised.
template <class E>
E at(std::size_t ordinal) {
    using V = typename E::Variant;
    E out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I == ordinal ? (void)(out = E(std::variant_alternative_t<I, V>{})) : void()), ...);
    }
    (std::make_index_sequence<std::variant_size_v<V>>{});
    return out;
}

// A server code mapped to a variant by a table of ordinals (-1: no variant of its own); codes
// without a variant become `E::Other` carrying the code.
template <class E, std::size_t N>
E from_code(std::uint8_t code, const std::array<std::int8_t, N>& ordinals) {
    if (code < N && ordinals[code] >= 0)
        return at<E>(static_cast<std::size_t>(ordinals[code]));
    return typename E::Other{code};
}

// The `index`-th name of a comma-separated list ("A, B, C"); "?" past its end.
constexpr std::string_view nth_name(std::string_view list, std::size_t index) {
    while (true) {
        auto comma = list.find(',');
        auto item = list.substr(0, comma);
        if (index == 0) {
            while (!item.empty() && item.front() == ' ')
                item.remove_prefix(1);
            while (!item.empty() && item.back() == ' ')
                item.remove_suffix(1);
            return item;
        }
        if (comma == std::string_view::npos)
            return "?";
        list.remove_prefix(comma + 1);
        --index;
    }
}

// How many names a comma-separated list holds.
constexpr std::size_t name_count(std::string_view list) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

}  // namespace vorn_client::tagged

// Declares a closed enumeration of unit variants with its debug name, in the current namespace.
// `enum_size(Type{})` gives its number of variants.
#define VORN_NAMED_ENUM(Type, ...)                                                         \
    enum class Type : std::uint8_t { __VA_ARGS__ };                                        \
    constexpr std::string_view debug_name(Type v) {                                        \
        return ::vorn_client::tagged::nth_name(#__VA_ARGS__, static_cast<std::size_t>(v)); \
    }                                                                                      \
    constexpr std::size_t enum_size(Type) {                                                \
        return ::vorn_client::tagged::name_count(#__VA_ARGS__);                            \
    }
