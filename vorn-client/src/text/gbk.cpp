#include <vorn_client/text/gbk.hpp>

#include <vorn_client/log.hpp>
#include <vorn_client/text/unicode.hpp>

#include <fmt/format.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <optional>

namespace vorn_client::text::gbk {

namespace {

// glibc's GB18030 table holds every two- and four-byte sequence the gb18030 decoder knows, but
// differs from the WHATWG index in these places:
// - 0xA3A0 is U+E5E5 in glibc, U+3000 in the index (and U+E5E5 has no GBK form);
// - six codes of the 0xFE row go to supplementary-plane characters in glibc, to the private
//   use area in the index (and those supplementary characters have no GBK form);
// - glibc refuses the four-byte codes of the 18 characters that also have a two-byte code;
//   the index's ranges give them those same characters;
// - the single byte 0x80 (the euro sign) is not GB18030 at all.
struct TwoByte {
    std::uint16_t code;
    char32_t code_point;
};
constexpr std::array<TwoByte, 7> two_byte_mends{{
    {0xA3A0, 0x3000},
    {0xFE51, 0xE816},
    {0xFE52, 0xE817},
    {0xFE53, 0xE818},
    {0xFE6C, 0xE831},
    {0xFE76, 0xE83B},
    {0xFE91, 0xE855},
}};
constexpr std::array<char32_t, 7> no_gbk_form{0xE5E5,  0x20087, 0x20089, 0x200CC,
                                              0x215D7, 0x2298F, 0x241FE};
constexpr char32_t euro = 0x20AC;

std::optional<char32_t> mended_two_byte(std::uint16_t code) {
    for (const auto& m : two_byte_mends) {
        if (m.code == code)
            return m.code_point;
    }
    return std::nullopt;
}

// Four-byte pointers 19057..19064 are U+9FB4..U+9FBB and 39076..39085 U+FE10..U+FE19.
std::optional<char32_t> mended_four_byte(std::uint32_t pointer) {
    if (pointer >= 19057 && pointer <= 19064)
        return 0x9FB4 + (pointer - 19057);
    if (pointer >= 39076 && pointer <= 39085)
        return 0xFE10 + (pointer - 39076);
    return std::nullopt;
}

// Characters whose GBK form is not glibc's: the euro sign, the six private-use characters of
// the 0xFE row, and the characters that glibc encodes but GBK has no form for.
bool needs_mend(char32_t cp) {
    if (cp == euro)
        return true;
    for (const auto& m : two_byte_mends) {
        if (m.code >= 0xFE00 && m.code_point == cp)
            return true;
    }
    for (char32_t c : no_gbk_form) {
        if (c == cp)
            return true;
    }
    return false;
}

bool four_byte_pointer_valid(std::uint32_t pointer) {
    return pointer <= 39419 || (pointer >= 189000 && pointer <= 1237575);
}

bool is_lead(std::uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}
bool is_digit(std::uint8_t b) {
    return b >= 0x30 && b <= 0x39;
}

// One iconv descriptor per direction and thread; iconv keeps state, so it is never shared.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (!ok()) {
            log::logger("vorn_client::text::gbk")
                .error("iconv cannot convert {} to {}: GBK texts are lost", from, to);
        }
    }
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can into `out` (large enough for all of it). Returns the
    // number of input bytes taken; fewer than in.size() means the next sequence is refused.
    std::size_t convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::size_t old = out.size();
        out.resize(old + in.size() * 4);
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char* op = out.data() + old;
        std::size_t ol = out.size() - old;
        while (il > 0) {
            std::size_t r = iconv(cd_, &ip, &il, &op, &ol);
            if (r != static_cast<std::size_t>(-1))
                break;
            if (errno == EINTR)
                continue;
            break;  // EILSEQ or EINVAL: the caller deals with the sequence at ip
        }
        out.resize(out.size() - ol);
        return in.size() - il;
    }

private:
    iconv_t cd_;
};

Iconv& to_utf8() {
    thread_local Iconv cd("UTF-8", "GB18030");
    return cd;
}

Iconv& from_utf8() {
    thread_local Iconv cd("GB18030", "UTF-8");
    return cd;
}

// Length of the GB18030 sequence at s[i] within a run of well-formed sequences.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80)
        return 1;
    if (i + 1 < s.size() && is_digit(static_cast<std::uint8_t>(s[i + 1])))
        return 4;
    return 2;
}

// Converts a run of well-formed GB18030 sequences.
void decode_run(std::string_view run, std::string& out) {
    Iconv& cd = to_utf8();
    std::size_t at = 0;
    while (at < run.size()) {
        std::size_t taken = cd.ok() ? cd.convert(run.substr(at), out) : 0;
        at += taken;
        if (at >= run.size())
            break;
        append_utf8(out, replacement_character);
        at += sequence_length(run, at);
    }
}

enum class Mode { Strict, References };

// Appends the GBK form of `text`, or stops at the first character without one (Strict).
std::optional<Unencodable> encode_into(std::string_view text, Mode mode,
                                       std::vector<std::uint8_t>& out) {
    out.reserve(out.size() + text.size());
    std::optional<Unencodable> refused;
    // Handles a character without a GBK form; false when encoding must stop.
    auto unencodable = [&](char32_t cp, std::size_t offset) {
        if (mode == Mode::Strict) {
            refused = Unencodable{cp, offset};
            return false;
        }
        std::string ref = fmt::format("&#{};", static_cast<std::uint32_t>(cp));
        out.insert(out.end(), ref.begin(), ref.end());
        return true;
    };
    std::string converted;
    // Converts text[begin, end), a run of well-formed UTF-8, through iconv, refusing every
    // character that only has a four-byte form.
    auto flush = [&](std::size_t begin, std::size_t end) {
        Iconv& cd = from_utf8();
        std::size_t at = begin;
        while (at < end) {
            converted.clear();
            std::size_t taken = cd.ok() ? cd.convert(text.substr(at, end - at), converted) : 0;
            std::size_t k = 0;
            for (std::size_t stop = at + taken; at < stop;) {
                Utf8Step s = utf8_step(text, at);
                std::size_t n = sequence_length(converted, k);
                if (n == 4) {
                    if (!unencodable(s.code_point, at))
                        return false;
                } else {
                    out.insert(out.end(), converted.begin() + static_cast<std::ptrdiff_t>(k),
                               converted.begin() + static_cast<std::ptrdiff_t>(k + n));
                }
                k += n;
                at += s.length;
            }
            if (at < end) {
                Utf8Step s = utf8_step(text, at);
                if (!unencodable(s.code_point, at))
                    return false;
                at += s.length;
            }
        }
        return true;
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        Utf8Step s = utf8_step(text, i);
        char32_t cp = s.code_point;
        if (s.valid && !needs_mend(cp)) {
            i += s.length;
            continue;
        }
        if (!flush(run, i))
            return refused;
        if (s.valid && cp == euro) {
            out.push_back(0x80);
        } else {
            std::optional<std::uint16_t> code;
            for (const auto& m : two_byte_mends) {
                if (s.valid && m.code_point == cp && m.code >= 0xFE00)
                    code = m.code;
            }
            if (code) {
                out.push_back(static_cast<std::uint8_t>(*code >> 8));
                out.push_back(static_cast<std::uint8_t>(*code & 0xFF));
            } else if (!unencodable(cp, i)) {
                return refused;
            }
        }
        i += s.length;
        run = i;
    }
    flush(run, text.size());
    return refused;
}

}  // namespace

std::string decode(std::span<const std::uint8_t> bytes) {
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const std::size_t n = bytes.size();
    std::size_t run = 0;  // start of the pending run of well-formed sequences
    std::size_t i = 0;
    // Ends the pending run at i, adds `cp` and skips `length` bytes.
    auto emit = [&](char32_t cp, std::size_t length) {
        decode_run(view.substr(run, i - run), out);
        append_utf8(out, cp);
        i = std::min(n, i + length);
        run = i;
    };
    while (i < n) {
        std::uint8_t b0 = bytes[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        if (b0 == 0x80) {
            emit(euro, 1);
            continue;
        }
        if (!is_lead(b0)) {
            emit(replacement_character, 1);  // 0xFF
            continue;
        }
        if (i + 1 >= n) {
            emit(replacement_character, 1);  // a lead byte at the end
            continue;
        }
        std::uint8_t b1 = bytes[i + 1];
        if (is_digit(b1)) {
            if (i + 2 >= n) {
                emit(replacement_character, n);
                continue;
            }
            std::uint8_t b2 = bytes[i + 2];
            if (!is_lead(b2)) {
                emit(replacement_character, 1);
                continue;
            }
            if (i + 3 >= n) {
                emit(replacement_character, n);
                continue;
            }
            std::uint8_t b3 = bytes[i + 3];
            if (!is_digit(b3)) {
                emit(replacement_character, 1);
                continue;
            }
            std::uint32_t pointer =
                (b0 - 0x81u) * 12600u + (b1 - 0x30u) * 1260u + (b2 - 0x81u) * 10u + (b3 - 0x30u);
            if (auto cp = mended_four_byte(pointer)) {
                emit(*cp, 4);
            } else if (!four_byte_pointer_valid(pointer)) {
                emit(replacement_character, 4);
            } else {
                i += 4;
            }
            continue;
        }
        if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE)) {
            if (auto cp = mended_two_byte(static_cast<std::uint16_t>(b0 << 8 | b1))) {
                emit(*cp, 2);
            } else {
                i += 2;
            }
            continue;
        }
        // A bad trail byte: an ASCII one is read again on its own.
        emit(replacement_character, b1 < 0x80 ? 1 : 2);
    }
    decode_run(view.substr(run, n - run), out);
    return out;
}

Sniffed sniff(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return {Bom::Utf8, 3};
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return {Bom::Utf16Le, 2};
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return {Bom::Utf16Be, 2};
    return {Bom::None, 0};
}

std::string decode_sniffed(std::span<const std::uint8_t> bytes) {
    Sniffed s = sniff(bytes);
    auto rest = bytes.subspan(s.length);
    switch (s.bom) {
        case Bom::Utf8:
            return utf8_lossy(rest);
        case Bom::Utf16Le:
            return utf16_lossy(rest, false);
        case Bom::Utf16Be:
            return utf16_lossy(rest, true);
        case Bom::None:
            break;
    }
    return decode(bytes);
}

std::string describe(const Unencodable& error) {
    return fmt::format("U+{:04X} at byte {} has no GBK form",
                       static_cast<std::uint32_t>(error.code_point), error.offset);
}

std::expected<std::vector<std::uint8_t>, Unencodable> encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    if (auto refused = encode_into(text, Mode::Strict, out))
        return std::unexpected(*refused);
    return out;
}

std::vector<std::uint8_t> encode_with_references(std::string_view text) {
    std::vector<std::uint8_t> out;
    encode_into(text, Mode::References, out);
    return out;
}

}  // namespace vorn_client::text::gbk
