/*
 * Loads the player settings from a TOML file and writes single values back into the same text.
 * Loading runs from `find` through `parse_toml` and `Reader` to `clamp`, and falls back to default
 * settings when a step fails. Saving does not use the `Settings` record: `save` reads the file,
 * `set_value` edits its text at the positions toml++ reports, and one write puts the result in
 * place. Comments, order and spacing around an edited value therefore survive.
 */
#include "config/settings.hpp"

#include "base/value_read.hpp"

#include <vorn_client/text/unicode.hpp>

#include <vorn_client/log.hpp>

#include <fmt/format.h>
#include <toml++/toml.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace vorn_3d::settings {

namespace {

constexpr std::string_view file_name = "settings.toml";

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::settings");
}

// ------------------------------------------------------------------ reading onto the records

std::string_view kind_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        default:
            return "a date or time";
    }
}

std::string one_of(std::initializer_list<std::string_view> names) {
    std::string out;
    for (auto n : names)
        out += fmt::format("{}`{}`", out.empty() ? "" : ", ", n);
    return out;
}

std::string wrong_kind(std::string_view section, std::string_view key, std::string_view expected,
                       const toml::node& node) {
    return fmt::format("invalid type for `{}.{}`: {}, expected {}", section, key, kind_name(node),
                       expected);
}

// Copies a parsed tree onto a `Settings` record. Its methods return false after storing a message
// in `error`, and callers pass the false straight up, so the message is that of the first failure.
struct Reader {
    std::string error;

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    bool boolean(std::string_view section, std::string_view key, const toml::node& node,
                 bool& out) {
        const auto* v = node.as_boolean();
        if (!v)
            return fail(wrong_kind(section, key, "a boolean", node));
        out = v->get();
        return true;
    }

    bool number(std::string_view section, std::string_view key, const toml::node& node,
                float& out) {
        if (const auto* f = node.as_floating_point()) {
            out = static_cast<float>(f->get());
            return true;
        }
        // TOML keeps integers and floats apart, so `distance = 1000` arrives as an integer and has
        // to be accepted beside `1000.0`. Infinity and NaN also pass as floats and are left to
        // `clamp`.
        if (const auto* i = node.as_integer()) {
            out = static_cast<float>(i->get());
            return true;
        }
        return fail(wrong_kind(section, key, "a number", node));
    }

    // Calls `field(key, node)` for every key of a section, refusing keys not in `names`.
    template <class F>
    bool section(std::string_view name, const toml::node& node,
                 std::initializer_list<std::string_view> names, F&& field) {
        const auto* table = node.as_table();
        if (!table)
            return fail(
                fmt::format("invalid type for `{}`: {}, expected a table", name, kind_name(node)));
        for (const auto& [key, value] : *table) {
            bool listed = false;
            for (auto n : names)
                listed = listed || n == key.str();
            // Names are tested before `field` is called. The callbacks rely on this and treat
            // their last key as the one that remains, such as `volume` in [sound]; a name added to
            // the list needs its own branch there.
            if (!listed)
                return fail(fmt::format("unknown key `{}` in `{}`, expected one of {}", key.str(),
                                        name, one_of(names)));
            if (!field(key.str(), value))
                return false;
        }
        return true;
    }

    // Fills `s` as it goes: keys that are absent keep the values `s` came with, and after a
    // failure it holds whatever was read before. The caller has to drop it then, as `load` does.
    bool read(const toml::table& root, Settings& s) {
        for (const auto& [name, node] : root) {
            const std::string_view n = name.str();
            bool ok = true;
            if (n == "sound") {
                ok = section(n, node, {"music", "effects", "volume", "whisper"},
                             [&](std::string_view k, const toml::node& v) {
                                 if (k == "music")
                                     return boolean(n, k, v, s.sound.music);
                                 if (k == "effects")
                                     return boolean(n, k, v, s.sound.effects);
                                 if (k == "whisper")
                                     return boolean(n, k, v, s.sound.whisper);
                                 const auto* i = v.as_integer();
                                 if (!i)
                                     return fail(wrong_kind(n, k, "an integer 0 to 255", v));
                                 // Tested on the 64-bit value, since the cast would turn 256 into
                                 // 0. The narrower limit of 10 belongs to `clamp`: 11 to 255 is
                                 // lowered with a warning, while 256 rejects the whole file.
                                 if (i->get() < 0 || i->get() > 255)
                                     return fail(fmt::format(
                                         "`{}.{}`: {} is not an integer 0 to 255", n, k, i->get()));
                                 s.sound.volume = static_cast<std::uint8_t>(i->get());
                                 return true;
                             });
            } else if (n == "game") {
                ok =
                    section(n, node, {"auto_attack"}, [&](std::string_view k, const toml::node& v) {
                        return boolean(n, k, v, s.game.auto_attack);
                    });
            } else if (n == "camera") {
                ok = section(n, node, {"distance", "free_view", "view_range"},
                             [&](std::string_view k, const toml::node& v) {
                                 if (k == "free_view")
                                     return boolean(n, k, v, s.camera.free_view);
                                 return number(
                                     n, k, v,
                                     k == "distance" ? s.camera.distance : s.camera.view_range);
                             });
            } else if (n == "window") {
                ok = section(n, node, {"size", "fullscreen"},
                             [&](std::string_view k, const toml::node& v) {
                                 if (k == "fullscreen")
                                     return boolean(n, k, v, s.window.fullscreen);
                                 const auto* str = v.as_string();
                                 if (!str)
                                     return fail(wrong_kind(n, k, "a string \"WIDTHxHEIGHT\"", v));
                                 auto size = Size::try_from(str->get());
                                 // A malformed or too small size is not clamped like the camera
                                 // values; it rejects the whole file.
                                 if (!size)
                                     return fail(size.error());
                                 s.window.size = *size;
                                 return true;
                             });
            } else {
                return fail(fmt::format("unknown key `{}`, expected one of {}", n,
                                        one_of({"sound", "game", "camera", "window"})));
            }
            if (!ok)
                return false;
        }
        return true;
    }
};

// Turns the exception of toml++ into a returned message, so callers need no `try` of their own.
std::expected<toml::table, std::string> parse_toml(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& e) {
        return std::unexpected(std::string(e.description()));
    }
}

// Clamps to [lo, hi]; a value that is not finite becomes `fallback`.
float clamp_range(float v, float lo, float hi, float fallback) {
    // This has to come first: NaN compares false with both bounds and would pass through the line
    // below unchanged. Infinity takes the fallback too, so an infinite distance becomes 1000 and
    // not 1400.
    if (!std::isfinite(v))
        return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Brings the numbers that `Reader` accepted into the range the program uses, with one warning for
// each value it changes. A distance of 1500 becomes 1400 and a volume of 11 becomes 10.
void clamp(Settings& s) {
    const auto f = [](float v) { return plain_number(v, true); };
    const float d = s.camera.distance;
    const float dc = clamp_range(d, 800.0f, 1400.0f, 1000.0f);
    // NaN is unequal to its replacement, so it is warned about as well.
    if (!(dc == d))
        log().warn("[camera] distance {}: {} to {}; {} is used", f(d), f(800), f(1400), f(dc));
    s.camera.distance = dc;
    const float r = s.camera.view_range;
    const float rc = clamp_range(r, 1.0f, 4.0f, 2.0f);
    if (!(rc == r))
        log().warn("[camera] view_range {}: 1 to {}; {} is used", f(r), f(4), f(rc));
    s.camera.view_range = rc;
    if (s.sound.volume > 10) {
        log().warn("[sound] volume {}: 0 to {}; {} is used", s.sound.volume, 10, 10);
        s.sound.volume = 10;
    }
}

// ------------------------------------------------------------------ text editing

// Maps toml++ positions (line, column in code points, both from 1) to byte offsets.
class Offsets {
public:
    // Records where each line starts: "a\nbc" gives 0 and 2. A byte order mark is stepped over, as
    // it takes no column in the positions.
    explicit Offsets(std::string_view text) : text_(text) {
        std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        lines_.push_back(start);
        for (std::size_t i = start; i < text.size(); ++i)
            if (text[i] == '\n')
                lines_.push_back(i + 1);
    }

    // Walks from the start of the line, one code point for each column. In "é = 1" the digit is at
    // column 5 but at byte 5 and not 4, since é takes two bytes. A line number out of range gives
    // the end of the text.
    std::size_t at(const toml::source_position& pos) const {
        if (pos.line == 0 || pos.line > lines_.size())
            return text_.size();
        std::size_t off = lines_[pos.line - 1];
        for (toml::source_index col = 1; col < pos.column && off < text_.size(); ++col) {
            ++off;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are passed over
            // together with its first byte.
            while (off < text_.size() && (static_cast<unsigned char>(text_[off]) & 0xC0) == 0x80)
                ++off;
        }
        return off;
    }

private:
    // A view, not a copy: the text must outlive this object and stay unchanged while offsets are
    // taken from it.
    std::string_view text_;
    std::vector<std::size_t> lines_;
};

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += fmt::format("\\u{:04X}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Gives the TOML spelling of a value. The result must read back as the same kind, because
// `set_value` compares it through `holds`.
std::string render(const Value& value) {
    struct V {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return fmt::format("{}", i); }
        std::string operator()(double d) const {
            // Handled here because TOML spells it in lower case, while `plain_number` gives "NaN".
            if (std::isnan(d))
                return "nan";
            if (std::isinf(d))
                return d > 0 ? "inf" : "-inf";
            std::string s = plain_number(d, false);
            // Without a point TOML would read an integer: 1000.0 comes out as "1000" and is
            // written as "1000.0".
            if (s.find('.') == std::string::npos)
                s += ".0";
            return s;
        }
        std::string operator()(const std::string& s) const { return quote(s); }
    };
    return std::visit(V{}, value);
}

// Compares kind as well as value: an integer 1000 in the file does not hold the float 1000.0. A
// null node holds nothing.
bool holds(const toml::node* node, const Value& value) {
    if (!node)
        return false;
    struct V {
        const toml::node& n;
        bool operator()(bool b) const { return n.as_boolean() && n.as_boolean()->get() == b; }
        bool operator()(std::int64_t i) const {
            return n.as_integer() && n.as_integer()->get() == i;
        }
        bool operator()(double d) const {
            if (!n.as_floating_point())
                return false;
            const double got = n.as_floating_point()->get();
            // NaN is unequal to itself, so without the second test a NaN that was written
            // correctly would look like a failed edit.
            return got == d || (std::isnan(got) && std::isnan(d));
        }
        bool operator()(const std::string& s) const {
            return n.as_string() && n.as_string()->get() == s;
        }
    };
    return std::visit(V{*node}, value);
}

// A standard table ([header] or dotted keys), as opposed to a value (inline tables are values).
bool is_standard_table(const toml::node* node) {
    return node && node->is_table() && !node->as_table()->is_inline();
}

// The offset just past the line that holds `offset` (the end of the text on the last line).
std::size_t after_line(std::string_view text, std::size_t offset) {
    const std::size_t nl = text.find('\n', offset);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

// Puts `line` on a line of its own at offset `at`, which should be the start of a line or the end
// of the text. If the last line lacks its newline, one is added first, so that "a = 1" and "b = 2"
// do not run together.
std::string insert_line(std::string_view text, std::size_t at, std::string_view line) {
    std::string out(text.substr(0, at));
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    out += line;
    out += '\n';
    out += text.substr(at);
    return out;
}

// Candidate texts that add a new key to an existing table, best first.
std::vector<std::string> add_key_candidates(std::string_view text, const toml::table& table,
                                            std::string_view section, std::string_view key,
                                            const std::string& value) {
    const Offsets offsets(text);
    std::vector<std::string> out;
    const std::string assignment = fmt::format("{} = {}", key, value);
    if (table.is_inline()) {
        const std::size_t end = offsets.at(table.source().end);  // just past '}'
        // Makes sure that the reported end really lies just past the brace. If not, no candidate
        // is offered and `set_value` reports that the key cannot be set.
        if (end == 0 || end > text.size() || text[end - 1] != '}')
            return out;
        std::size_t at = end - 1;
        // Steps back over the blanks before the brace, so `{ a = 1 }` becomes `{ a = 1, b = 2 }`
        // and keeps its inner spacing.
        while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
            --at;
        std::string t(text);
        // An empty table is replaced whole, since a comma with nothing before it would not parse.
        if (table.empty())
            t.replace(offsets.at(table.source().begin), end - offsets.at(table.source().begin),
                      "{ " + assignment + " }");
        else
            t.insert(at, ", " + assignment);
        out.push_back(std::move(t));
        return out;
    }
    // The last place in the table's own text: its header, or its last value.
    const std::size_t begin = offsets.at(table.source().begin);
    // A table opened by a header starts at its bracket; one made by dotted keys such as
    // `sound.volume = 5` starts at the key.
    const bool header = begin < text.size() && text[begin] == '[';
    std::size_t anchor = header ? offsets.at(table.source().end) : begin;
    // The table is walked in key order, not file order, so the furthest end has to be searched
    // for. Sub-tables with their own text are skipped: a line added after one of their values
    // would belong to them.
    for (const auto& [k, v] : table)
        if (!is_standard_table(&v))
            anchor = std::max(anchor, offsets.at(v.source().end));
    // Going to the end of the line leaves a comment behind the last value where it is.
    const std::size_t at = after_line(text, anchor);
    if (header) {
        out.push_back(insert_line(text, at, assignment));
    } else {
        // There is no header to stand under, so the new line repeats the section name, as in
        // `sound.volume = 5`.
        out.push_back(insert_line(text, at, fmt::format("{}.{}", section, assignment)));
    }
    // A table made only implicitly by a [section.sub] header takes a header of its own.
    std::string t(text);
    if (!t.empty() && t.back() != '\n')
        t += '\n';
    // For such a table the first candidate can land inside [section.sub], where the read-back does
    // not find the key, and this one is tried next. Where the section already has a header, this
    // text repeats it and fails to parse.
    out.push_back(t + fmt::format("\n[{}]\n{}\n", section, assignment));
    return out;
}

}  // namespace

// ------------------------------------------------------------------ public

std::expected<Size, std::string> Size::try_from(std::string_view text) {
    const auto refuse = [&] {
        return std::unexpected(fmt::format("`{}`: expected WIDTHxHEIGHT, at least 800x600", text));
    };
    const std::string_view t = vorn_client::text::trim_white_space(text);
    // `cut` is the byte position of the separator and `width` its length in bytes, so the height
    // starts at `cut + width`.
    std::size_t cut = std::string_view::npos, width = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == 'x' || t[i] == 'X') {
            cut = i;
            width = 1;
            break;
        }
        // These two bytes are the UTF-8 form of the multiplication sign ×, so "1280×720" is cut at
        // byte 4 and the height starts at byte 6.
        if (t.substr(i).starts_with("\xC3\x97")) {
            cut = i;
            width = 2;
            break;
        }
    }
    if (cut == std::string_view::npos)
        return refuse();
    const auto number = [](std::string_view s) -> std::optional<std::uint32_t> {
        // Each side is trimmed by itself, so blanks around the separator are allowed, as in "1280
        // x 720".
        auto v = value_read::read_unsigned(vorn_client::text::trim_white_space(s), UINT32_MAX);
        if (!v)
            return std::nullopt;
        return static_cast<std::uint32_t>(*v);
    };
    const auto w = number(t.substr(0, cut));
    const auto h = number(t.substr(cut + width));
    // Both limits are inclusive: 800x600 is accepted and 800x599 is refused.
    if (!w || !h || *w < 800 || *h < 600)
        return refuse();
    return Size{*w, *h};
}

std::optional<fs::path> find() {
    return find(paths::Places::current());
}
std::optional<fs::path> find(const paths::Places& places) {
    return paths::find_file(places, file_name);
}

fs::path dir() {
    return dir(paths::Places::current());
}
// Chooses the folder in this order: the player folder, the folder where a settings file was found,
// the working folder. A file found beside the executable therefore sets the folder for this run.
fs::path dir(const paths::Places& places) {
    if (places.player_dir)
        return *places.player_dir;
    // A file found by its bare name has no parent path; it lies in the working folder, which the
    // last line gives as ".".
    if (const auto found = find(places); found && !found->parent_path().empty())
        return found->parent_path();
    return places.work_dir.empty() ? fs::path(".") : places.work_dir;
}

Settings Settings::load() {
    return load(paths::Places::current());
}

// Reports trouble through the log alone and has no error to return. Defaults replace the whole
// record, not single keys: one bad value in the file discards the good ones too.
Settings Settings::load(const paths::Places& places) {
    const auto path = find(places);
    if (!path) {
        log().info("no {}: default settings", file_name);
        return {};
    }
    const auto text = paths::read_file(*path);
    if (!text) {
        log().warn("{}: {}; default settings", path->string(), text.error().message());
        return {};
    }
    auto root = parse_toml(*text);
    Settings s;
    Reader reader;
    // The reader runs only when parsing worked, so the message below is taken from `root` or from
    // `reader`, whichever failed.
    if (!root || !reader.read(*root, s)) {
        log().warn("{}: {}; default settings", path->string(), root ? reader.error : root.error());
        return {};
    }
    clamp(s);
    log().info("settings from {}", path->string());
    return s;
}

// The parsed tree serves as a test and is then dropped; the document keeps the text alone. Empty
// text is valid and makes an empty document.
std::expected<Document, std::string> Document::parse(std::string text) {
    if (auto root = parse_toml(text); !root)
        return std::unexpected(root.error());
    return Document(std::move(text));
}

// Changes one value in the document's text, or adds it. The text is replaced only after an edit
// has been confirmed, so a failure leaves `doc` as it was.
std::expected<void, std::string> set_value(Document& doc, std::string_view section,
                                           std::string_view key, const Value& value) {
    // Parsed anew at each call, because an earlier edit may have shifted the positions of all that
    // follows it.
    auto root = parse_toml(doc.text_);
    if (!root)
        return std::unexpected(root.error());
    const std::string rendered = render(value);
    std::vector<std::string> candidates;
    toml::node* sec = root->get(section);
    if (!sec) {
        std::string t = doc.text_;
        // The new section goes to the end, where it cannot take over keys of another table. A
        // blank line separates it from earlier text, and an empty document gets none.
        if (!t.empty() && t.back() != '\n')
            t += '\n';
        if (!t.empty())
            t += '\n';
        candidates.push_back(t + fmt::format("[{}]\n{} = {}\n", section, key, rendered));
    } else if (!sec->is_table()) {
        return std::unexpected(fmt::format("`{}` is not a table", section));
    } else {
        toml::table& table = *sec->as_table();
        toml::node* current = table.get(key);
        // Such a table may be spread over several places in the text, so no single span could be
        // replaced by a value. An inline table is one span and passes.
        if (is_standard_table(current))
            return std::unexpected(fmt::format("`{}.{}` is a table, not a value", section, key));
        if (current) {
            const Offsets offsets(doc.text_);
            const std::size_t b = offsets.at(current->source().begin);
            const std::size_t e = offsets.at(current->source().end);
            // Replaces the value's own bytes and nothing else: `volume = 7 # low` becomes `volume
            // = 10 # low`.
            if (b <= e && e <= doc.text_.size())
                candidates.push_back(doc.text_.substr(0, b) + rendered + doc.text_.substr(e));
        } else {
            candidates = add_key_candidates(doc.text_, table, section, key, rendered);
        }
    }
    // Every edit is read back: the file is only ever given a text that parses and holds the value.
    for (auto& candidate : candidates) {
        auto edited = parse_toml(candidate);
        if (!edited)
            continue;
        const toml::node* s = edited->get(section);
        if (!s || !s->is_table() || !holds(s->as_table()->get(key), value))
            continue;
        doc.text_ = std::move(candidate);
        return {};
    }
    return std::unexpected(fmt::format("cannot set `{}.{}` in this file", section, key));
}

// Prints a number in plain decimal form without an exponent. It takes the shortest digits from fmt
// and, if they carry an exponent, moves the decimal point by hand.
std::string plain_number(double value, bool single_precision) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Precision decides the digits: a float 0.1 widened to double prints as 0.10000000149011612,
    // but as "0.1" when narrowed again.
    std::string s =
        single_precision ? fmt::format("{}", static_cast<float>(value)) : fmt::format("{}", value);
    const std::size_t e = s.find('e');
    if (e == std::string::npos)
        return s;
    // The exponent may carry a sign, as in "1e+20" or "1.5e-07"; `stoi` reads both signs and the
    // leading zero.
    const int exp = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, e);
    std::string sign;
    // The sign is set aside so that the digit counts below cover digits alone, and it is put back
    // in each result.
    if (mantissa.starts_with('-')) {
        sign = "-";
        mantissa.erase(0, 1);
    }
    const std::size_t dot = mantissa.find('.');
    const int int_len = static_cast<int>(dot == std::string::npos ? mantissa.size() : dot);
    if (dot != std::string::npos)
        mantissa.erase(dot, 1);
    const int digits = static_cast<int>(mantissa.size());
    // The place of the decimal point, counted from the start of the digits. For 1.5e-07 the digits
    // are "15" and the point is at 1 - 7 = -6.
    const int point = int_len + exp;
    // The point lies before the digits, so zeros fill the gap: -6 gives six of them and the result
    // 0.00000015.
    if (point <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + mantissa;
    // The point lies at or past the last digit: 1e+20 has one digit and the point at 21, so 20
    // zeros follow and no point is written.
    if (point >= digits)
        return sign + mantissa + std::string(static_cast<std::size_t>(point - digits), '0');
    return sign + mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
           mantissa.substr(static_cast<std::size_t>(point));
}

namespace {

// Sets all the values in one text in memory and writes the file once. If one value cannot be set,
// nothing is written and the file keeps its old contents. Returns the path that was written.
std::expected<fs::path, std::string> save(
    const paths::Places& places,
    std::initializer_list<std::tuple<std::string_view, std::string_view, Value>> values) {
    // Writes back to the file that loading would use, so the next `load` sees the change; with
    // none found, a new one is named in `dir`.
    fs::path target = find(places).value_or(dir(places) / file_name);
    std::string text;
    if (auto read = paths::read_file(target); read) {
        // A missing file leaves `text` empty and a new file is built from nothing. Other read
        // errors stop the save, since going on would replace an existing file with one that holds
        // just these values.
        text = std::move(*read);
    } else if (read.error() != std::errc::no_such_file_or_directory) {
        return std::unexpected(read.error().message());
    }
    auto doc = Document::parse(std::move(text));
    // A file with a syntax error is left as it is and the save fails, although `load` goes on with
    // defaults for the same file.
    if (!doc)
        return std::unexpected(doc.error());
    for (const auto& [section, key, value] : values)
        if (auto set = set_value(*doc, section, key, value); !set)
            return std::unexpected(set.error());
    if (auto written = paths::write_replacing(target, doc->text()); !written)
        return std::unexpected(written.error());
    return target;
}

}  // namespace

std::expected<fs::path, std::string> save_sound(bool music, bool effects, bool whisper,
                                                std::uint8_t volume) {
    return save_sound(paths::Places::current(), music, effects, whisper, volume);
}

std::expected<fs::path, std::string> save_sound(const paths::Places& places, bool music,
                                                bool effects, bool whisper, std::uint8_t volume) {
    // The volume is stored as a TOML integer, the one kind `Reader` takes for it. It is not
    // limited here: a value above 10 is written as given and lowered at the next load.
    return save(places, {{"sound", "music", music},
                         {"sound", "effects", effects},
                         {"sound", "volume", static_cast<std::int64_t>(volume)},
                         {"sound", "whisper", whisper}});
}

std::expected<fs::path, std::string> save_video(std::uint32_t width, std::uint32_t height,
                                                float distance, float view_range, bool fullscreen,
                                                bool free_view) {
    return save_video(paths::Places::current(), width, height, distance, view_range, fullscreen,
                      free_view);
}

std::expected<fs::path, std::string> save_video(const paths::Places& places, std::uint32_t width,
                                                std::uint32_t height, float distance,
                                                float view_range, bool fullscreen, bool free_view) {
    // The size is written in the form `Size::try_from` reads. Callers must pass at least 800 by
    // 600, since a smaller size makes the next load reject the whole file. The floats are widened
    // and written with double precision, so 1.1 appears as 1.100000023841858 and narrows to the
    // same float when read.
    return save(places, {{"camera", "distance", static_cast<double>(distance)},
                         {"camera", "free_view", free_view},
                         {"camera", "view_range", static_cast<double>(view_range)},
                         {"window", "size", fmt::format("{}x{}", width, height)},
                         {"window", "fullscreen", fullscreen}});
}

std::expected<fs::path, std::string> save_game(bool auto_attack) {
    return save_game(paths::Places::current(), auto_attack);
}

std::expected<fs::path, std::string> save_game(const paths::Places& places, bool auto_attack) {
    return save(places, {{"game", "auto_attack", auto_attack}});
}

}  // namespace vorn_3d::settings
