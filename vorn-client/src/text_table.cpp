/*
 * Reads a text file that must be UTF-8 and offers the pieces for parsing it: splitting a line into
 * fields and turning a field into a bounded number. decode_at serves both the whole-file check in
 * read_utf8 and the splitting in fields, and reports a malformed sequence with length 0. Failures
 * come back as values, either a message string or an empty optional.
 */
#include <vorn_client/text_table.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vorn_client::text_table {

namespace {

// The code point starting at s[i] and its length in bytes; a byte that starts no valid UTF-8
// sequence comes back as itself with length 1 (it is never white space).
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80)
        return {b, 1};
    std::size_t n;
    char32_t cp;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else {
        return {0xFFFD, 0};
    }
    // Checked before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    if (i + n > s.size())
        return {0xFFFD, 0};
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return {0xFFFD, 0};
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by sequence length: the smallest value that needs that many bytes. C0 AF decodes to
    // 0x2F, below 0x80, and is refused as overlong.
    static constexpr char32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0xFFFD, 0};
    return {cp, n};
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, n] = decode_at(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only; other bytes must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::unexpected(std::generic_category().message(errno));
    std::string out;
    char buffer[16384];
    while (true) {
        std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        out.append(buffer, got);
        // A short read means either end of file or an error, which ferror tells apart below. The
        // bytes were appended first, so the last partial chunk is kept.
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(file.get()))
        return std::unexpected(std::generic_category().message(errno));
    return out;
}

}  // namespace

// Accepts the same code points as text::is_white_space.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The returned views point into the storage behind line, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // The cut falls at the first pair of slashes even inside a field, so a//b yields just a.
    if (auto comment = line.find("//"); comment != std::string_view::npos) {
        line = line.substr(0, comment);
    }
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;  // start of the field being read
    for (std::size_t i = 0; i < line.size();) {
        auto [cp, n] = decode_at(line, i);
        // Without this a malformed byte would never be passed and the loop would not end. The byte
        // stays part of its field.
        if (n == 0)
            n = 1;
        if (is_space(cp)) {
            if (start != std::string_view::npos)
                out.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += n;
    }
    if (start != std::string_view::npos)
        out.push_back(line.substr(start));
    return out;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text, unsigned base,
                                            std::uint64_t max) {
    // One leading plus sign is dropped; a lone plus then counts as empty and fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'Z') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= base)
            return std::nullopt;
        // Tests value * base + digit <= max without computing it, so nothing can wrap. With base
        // 10 and max 255, the last digit of 256 sees 25 > (255 - 6) / 10 = 24 and fails, while 255
        // sees 25 > 25 and passes. The digit > max test comes first to keep max - digit from
        // wrapping.
        if (digit > max || value > (max - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

std::expected<std::string, std::string> read_utf8(const std::filesystem::path& folder,
                                                  std::string_view name,
                                                  std::filesystem::path* used) {
    auto path = folder / name;
    std::error_code ec;
    // The exact name wins; only when it is absent is the folder searched ignoring case. The first
    // match in directory order is taken, and that order is unspecified. With no match, path stays
    // as asked and read_file reports the error.
    if (!std::filesystem::exists(path, ec)) {
        std::filesystem::directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (same_ignoring_case(it->path().filename().native(), name)) {
                path = it->path();
                break;
            }
        }
    }
    // Set before reading, so the caller learns the path even when the read fails.
    if (used)
        *used = path;
    auto text = read_file(path);
    if (!text)
        return text;
    if (!valid_utf8(*text))
        return std::unexpected(std::string("not valid UTF-8 text"));
    return text;
}

}  // namespace vorn_client::text_table
