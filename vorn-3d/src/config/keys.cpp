/*
 * Turns the text of a keys file into a two-level map, table name to key name to raw value, and
 * answers typed lookups from it. Parsing rejects value kinds that `Raw` cannot hold; kind, size
 * and range are tested later, when a getter such as `bytes` or `u64` is called with the built-in
 * value. A lookup that finds nothing returns that built-in value, so an absent file, table or key
 * ends the same way. The getters do not notice unknown names: `check_families` and `check_keys`
 * have to be called for that.
 */
#include "config/keys.hpp"

#include "base/value_read.hpp"

#include <vorn_client/text/unicode.hpp>

#include <vorn_client/log.hpp>

#include <fmt/format.h>
#include <toml++/toml.h>

namespace vorn_3d::keys {

namespace {

constexpr std::string_view prefix = "keys.toml: ";

std::string fail(std::string_view family, std::string_view key, std::string_view what) {
    return fmt::format("{}`{}.{}`: {}", prefix, family, key, what);
}

// Copies a node into a `Raw`, or gives none for a kind that has no alternative there. An empty
// array passes as an empty list and is left to the size test of the getter.
std::optional<Raw> raw_of(const toml::node& node) {
    if (const auto* s = node.as_string())
        return Raw(s->get());
    if (const auto* i = node.as_integer())
        return Raw(i->get());
    if (const auto* a = node.as_array()) {
        std::vector<std::int64_t> out;
        out.reserve(a->size());
        for (const auto& item : *a) {
            const auto* i = item.as_integer();
            if (!i)
                return std::nullopt;
            out.push_back(i->get());
        }
        return Raw(std::move(out));
    }
    return std::nullopt;
}

}  // namespace

std::expected<Keys, std::string> Keys::parse(std::string_view text) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        return std::unexpected(
            fmt::format("{}line {}: {}", prefix, e.source().begin.line, e.description()));
    }
    Keys keys;
    for (const auto& [name, node] : root) {
        const auto* table = node.as_table();
        if (!table)
            return std::unexpected(fmt::format("{}`{}` is not a table", prefix, name.str()));
        // The entry is made before its keys are read, so an empty table still counts as present
        // for `has_family` and `check_families`.
        Family& family = keys.families_[std::string(name.str())];
        for (const auto& [key, value] : *table) {
            auto raw = raw_of(value);
            if (!raw)
                return std::unexpected(
                    fail(name.str(), key.str(), "not a text, an integer or an array of integers"));
            // `emplace` would keep an earlier entry, but TOML forbids a repeated key, so no value
            // is dropped here.
            family.emplace(std::string(key.str()), std::move(*raw));
        }
    }
    return keys;
}

std::expected<Keys, std::string> Keys::load(const std::filesystem::path& path) {
    const auto text = paths::read_file(path);
    if (!text)
        return std::unexpected(
            fmt::format("{}{}: {}", prefix, path.string(), text.error().message()));
    return parse(*text);
}

std::expected<Keys, std::string> Keys::load_found(const paths::Places& places) {
    const auto path = paths::find_file(places, "keys.toml");
    // A missing file is a normal start and succeeds with an empty map. A file that is found but
    // cannot be read or parsed is an error and does not fall back to the built-in values.
    if (!path)
        return Keys{};
    auto keys = load(*path);
    if (keys)
        vorn_client::log::logger("vorn_3d::keys").info("keys from {}", path->string());
    return keys;
}

bool Keys::has_family(std::string_view family) const {
    return families_.contains(family);
}

namespace {

std::string listed(std::initializer_list<std::string_view> names) {
    std::string out;
    for (auto n : names)
        out += fmt::format("{}`{}`", out.empty() ? "" : ", ", n);
    return out;
}

bool contains(std::initializer_list<std::string_view> names, std::string_view name) {
    for (auto n : names)
        if (n == name)
            return true;
    return false;
}

}  // namespace

std::expected<void, std::string> Keys::check_families(
    std::initializer_list<std::string_view> known) const {
    // The map is ordered by name, so with several unknown tables the message names the first in
    // that order, not the first in the file.
    for (const auto& [name, family] : families_)
        if (!contains(known, name))
            return std::unexpected(fmt::format("{}`[{}]`: unknown table, expected one of {}",
                                               prefix, name, listed(known)));
    return {};
}

// Gives a pointer into the map, or null when the table or the key is absent. It must not outlive
// this object.
const Raw* Keys::find(std::string_view family, std::string_view key) const {
    const auto f = families_.find(family);
    if (f == families_.end())
        return nullptr;
    const auto k = f->second.find(key);
    return k == f->second.end() ? nullptr : &k->second;
}

std::expected<void, std::string> Keys::check_keys(
    std::string_view family, std::initializer_list<std::string_view> known) const {
    const auto f = families_.find(family);
    if (f == families_.end())
        return {};
    for (const auto& [key, value] : f->second)
        if (!contains(known, key))
            return std::unexpected(
                fail(family, key, "unknown key, expected one of " + listed(known)));
    return {};
}

std::expected<std::vector<std::uint8_t>, std::string> Keys::bytes(
    std::string_view family, std::string_view key, std::span<const std::uint8_t> builtin) const {
    const Raw* raw = find(family, key);
    if (!raw)
        return std::vector<std::uint8_t>(builtin.begin(), builtin.end());
    // The built-in value sets the required length as well as the default: for 3 bytes the text
    // form needs 6 hex digits and the array form 3 integers.
    const std::size_t n = builtin.size();
    const std::string bad = fmt::format(
        "expected {} bytes: {} hex digits or an array of {} integers 0 to 255", n, 2 * n, n);
    std::vector<std::uint8_t> out;
    out.reserve(n);
    if (const auto* s = std::get_if<std::string>(raw)) {
        if (s->size() != 2 * n)
            return std::unexpected(fail(family, key, bad));
        for (std::size_t i = 0; i < n; ++i) {
            // The high digit comes first: "9d" gives 9 * 16 + 13 = 157.
            const int hi = value_read::digit_value((*s)[2 * i], 16),
                      lo = value_read::digit_value((*s)[2 * i + 1], 16);
            if (hi < 0 || lo < 0)
                return std::unexpected(fail(family, key, bad));
            out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        return out;
    }
    if (const auto* a = std::get_if<std::vector<std::int64_t>>(raw)) {
        if (a->size() != n)
            return std::unexpected(fail(family, key, bad));
        for (auto v : *a) {
            // Tested before the cast, which would turn 256 into 0 without an error.
            if (v < 0 || v > 255)
                return std::unexpected(fail(family, key, bad));
            out.push_back(static_cast<std::uint8_t>(v));
        }
        return out;
    }
    return std::unexpected(fail(family, key, bad));
}

std::expected<std::vector<std::uint32_t>, std::string> Keys::u32_list(
    std::string_view family, std::string_view key, std::span<const std::uint32_t> builtin) const {
    const Raw* raw = find(family, key);
    if (!raw)
        return std::vector<std::uint32_t>(builtin.begin(), builtin.end());
    const std::string bad =
        fmt::format("expected an array of {} integers 0 to 4294967295", builtin.size());
    // Unlike `bytes`, there is no text form here: a string fails even when its length would fit.
    const auto* a = std::get_if<std::vector<std::int64_t>>(raw);
    if (!a || a->size() != builtin.size())
        return std::unexpected(fail(family, key, bad));
    std::vector<std::uint32_t> out;
    out.reserve(a->size());
    for (auto v : *a) {
        // TOML integers are signed 64-bit, so the range is tested before narrowing; 4294967296
        // would otherwise become 0.
        if (v < 0 || v > 0xFFFFFFFFll)
            return std::unexpected(fail(family, key, bad));
        out.push_back(static_cast<std::uint32_t>(v));
    }
    return out;
}

std::expected<std::uint64_t, std::string> Keys::u64(std::string_view family, std::string_view key,
                                                    std::uint64_t builtin,
                                                    std::uint64_t max) const {
    const Raw* raw = find(family, key);
    if (!raw)
        return builtin;
    const std::string bad = fmt::format("expected an integer 0 to {}", max);
    std::uint64_t value = 0;
    if (const auto* i = std::get_if<std::int64_t>(raw)) {
        if (*i < 0)
            return std::unexpected(fail(family, key, bad));
        value = static_cast<std::uint64_t>(*i);
    } else if (const auto* s = std::get_if<std::string>(raw)) {
        const std::string_view t = *s;
        // A length of 3 to 18 means "0x" and 1 to 16 digits. Sixteen hex digits are exactly 64
        // bits, so the loop below cannot overflow.
        if (t.size() < 3 || t.size() > 18 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X'))
            return std::unexpected(fail(family, key, bad));
        for (char c : t.substr(2)) {
            const int d = value_read::digit_value(c, 16);
            if (d < 0)
                return std::unexpected(fail(family, key, bad));
            // For "0x1F" the value goes from 0 to 1, then to 1 * 16 + 15 = 31.
            value = value * 16 + static_cast<std::uint64_t>(d);
        }
    } else {
        return std::unexpected(fail(family, key, bad));
    }
    // One test serves both forms, so a hex text is held to `max` just as an integer is.
    if (value > max)
        return std::unexpected(fail(family, key, bad));
    return value;
}

std::expected<std::string, std::string> Keys::text(std::string_view family, std::string_view key,
                                                   std::string_view builtin,
                                                   std::size_t max_len) const {
    const Raw* raw = find(family, key);
    if (!raw)
        return std::string(builtin);
    // The limit counts bytes, not characters, so a letter of two UTF-8 bytes uses up two. The
    // built-in text was returned above without these tests.
    const std::string bad = fmt::format("expected a text of 1 to {} bytes", max_len);
    const auto* s = std::get_if<std::string>(raw);
    if (!s || s->empty() || s->size() > max_len || !vorn_client::text::is_utf8(*s))
        return std::unexpected(fail(family, key, bad));
    // The loop variable has to be unsigned: where `char` is signed, the bytes of a non-ASCII
    // letter would be negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : *s)
        if (c < 0x20 || c == 0x7F)
            return std::unexpected(fail(family, key, bad));
    return *s;
}

}  // namespace vorn_3d::keys
