/*
 * Builds the text forms used in logs and debug output: escaped strings, floating-point numbers,
 * and named records or tuples whose field values arrive already formatted.
 */
#include <vorn_client/debug.hpp>
#include <vorn_client/text/unicode.hpp>

#include <cmath>

namespace vorn_client::debug {


// Works through the text by byte position: escapes advance one byte, valid UTF-8 sequences are
// copied whole.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\0': out += "\\0"; ++i; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", c);
            ++i;
            continue;
        }
        auto step = vorn_client::text::utf8_step(text, i);
        if (!step.valid) {
            // Only the offending byte is escaped, and decoding resumes at the next one, so one bad
            // byte doesn't swallow the valid text after it.
            out += fmt::format("\\x{:02X}", c);
            ++i;
            continue;
        }
        out.append(text.substr(i, step.length));
        i += step.length;
    }
    out.push_back('"');
    return out;
}

std::string real(double value, bool single_precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Narrowing to float first gives the shortest digits for a float: 0.1f prints as 0.1, not as
    // 0.10000000149011612.
    std::string s = single_precision ? fmt::format("{}", static_cast<float>(value)) : fmt::format("{}", value);
    // Marks whole numbers as floating point, so 3 becomes 3.0, while 1e+20 stays as it is.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string record(std::string_view name,
                   std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string out(name);
    // Without fields only the bare name remains, with no empty braces.
    if (fields.size() == 0) return out;
    out += " { ";
    bool first = true;
    for (const auto& [field, value] : fields) {
        if (!first) out += ", ";
        first = false;
        out += field;
        out += ": ";
        out += value;
    }
    out += " }";
    return out;
}

std::string tuple(std::string_view name, std::initializer_list<std::string> fields) {
    std::string out(name);
    if (fields.size() == 0) return out;
    out += "(";
    bool first = true;
    for (const auto& value : fields) {
        if (!first) out += ", ";
        first = false;
        out += value;
    }
    out += ")";
    return out;
}

}  // namespace vorn_client::debug
