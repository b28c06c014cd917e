/*
 * Turns text into numbers strictly: a reader takes the whole piece or refuses it. The integer
 * readers all end in read_unsigned, which checks digits and range; the signed ones strip the sign
 * first and pass the largest magnitude that sign allows. read_f32 checks the literal's shape by
 * hand, then leaves the conversion to from_chars and settles out-of-range results itself. No state
 * is kept between calls, and split pieces are views into the caller's text, which must outlive
 * them.
 */
#include "base/value_read.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vorn_3d::value_read {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::string_view kNotFloat = "not a decimal number";

}  // namespace

// Letters count on from 10, so 'f' is 15 in base 16; in base 10 it is not below the base and gives
// -1.
int digit_value(char c, unsigned base) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (c >= 'a' && c <= 'z') {
        v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
        v = c - 'A' + 10;
    }
    return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}


// Only the first match cuts: "a=b=c" at '=' gives "a" and "b=c". A match at either end leaves an
// empty piece, not a failure.
std::optional<std::pair<std::string_view, std::string_view>> split_first(std::string_view text,
                                                                         char at) {
    const auto pos = text.find(at);
    if (pos == std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, pos), text.substr(pos + 1)};
}

// Searching from the end, "a=b=c" at '=' gives "a=b" and "c".
std::optional<std::pair<std::string_view, std::string_view>> split_last(std::string_view text,
                                                                        char at) {
    const auto pos = text.rfind(at);
    if (pos == std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, pos), text.substr(pos + 1)};
}

std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max,
                                           unsigned base) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A lone "+" is empty by now and fails like empty text.
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int d = digit_value(c, base);
        if (d < 0)
            return std::nullopt;
        // max is at most u64 max / 16 in every use, but guard the multiplication anyway.
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / base)
            return std::nullopt;
        // With max 255, "256" goes 2, 25, 256 and fails on the last digit; leading zeros add
        // nothing, so "007" reads as 7.
        value = value * base + static_cast<unsigned>(d);
        if (value > max)
            return std::nullopt;
    }
    return value;
}

std::optional<std::uint8_t> read_u8(std::string_view text) {
    auto v = read_unsigned(text, 0xFF);
    if (!v)
        return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

std::optional<std::uint16_t> read_u16(std::string_view text) {
    auto v = read_unsigned(text, 0xFFFF);
    if (!v)
        return std::nullopt;
    return static_cast<std::uint16_t>(*v);
}

std::optional<std::uint32_t> read_u32(std::string_view text) {
    auto v = read_unsigned(text, 0xFFFF'FFFF);
    if (!v)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<std::int8_t> read_i8(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // read_unsigned would take a plus of its own, so "-+5" has to be refused here.
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    // The negative side reaches one further: "-128" fits, "128" does not.
    auto magnitude = read_unsigned(text, negative ? 128 : 127);
    if (!magnitude)
        return std::nullopt;
    return static_cast<std::int8_t>(negative ? -static_cast<int>(*magnitude)
                                             : static_cast<int>(*magnitude));
}

std::expected<std::int64_t, std::string> read_i64(std::string_view text) {
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::unexpected(std::string("not a whole number"));
    // Checking the digits first leaves range as the only way read_unsigned can fail below, so its
    // failure can be reported as too small or too large.
    for (char c : digits) {
        if (!is_digit(c))
            return std::unexpected(std::string("not a whole number"));
    }
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
    auto magnitude = read_unsigned(digits, negative ? kMaxMagnitude : kMaxMagnitude - 1);
    if (!magnitude) {
        return std::unexpected(std::string(negative ? "number too small" : "number too large"));
    }
    // Negating while unsigned keeps the magnitude 2^63 defined; it converts to the lowest 64-bit
    // value.
    if (negative)
        return static_cast<std::int64_t>(0 - *magnitude);
    return static_cast<std::int64_t>(*magnitude);
}

std::expected<float, std::string> read_f32(std::string_view text) {
    if (text.empty())
        return std::unexpected(std::string("empty, not a decimal number"));
    bool negative = false;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // copysign also marks a zero or a NaN, so "-0" gives negative zero.
    const auto signed_value = [negative](float magnitude) {
        return std::copysign(magnitude, negative ? -1.0f : 1.0f);
    };
    if (ascii_iequal(body, "inf") || ascii_iequal(body, "infinity")) {
        return signed_value(std::numeric_limits<float>::infinity());
    }
    if (ascii_iequal(body, "nan")) {
        return signed_value(std::numeric_limits<float>::quiet_NaN());
    }

    // Check the literal's shape ourselves: from_chars alone would take a prefix ("1e"), the
    // "nan(...)" form and more.
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    // Decimal exponent of the first non-zero digit, to tell an overflow from an underflow.
    long long lead_exponent = 0;
    bool seen_nonzero = false;
    std::size_t int_digits = 0;
    while (i < body.size() && is_digit(body[i])) {
        if (!seen_nonzero && body[i] != '0') {
            seen_nonzero = true;
            // Counts the digits before the first non-zero one; the full digit count is added after
            // the loop. "00123" gives -2 + 5 - 1 = 2, as 123 is 1.23 × 10^2.
            lead_exponent = -static_cast<long long>(int_digits);
        }
        ++int_digits;
        ++i;
    }
    if (seen_nonzero)
        lead_exponent += static_cast<long long>(int_digits) - 1;
    mantissa_digits += int_digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        std::size_t frac = 0;
        while (i < body.size() && is_digit(body[i])) {
            if (!seen_nonzero && body[i] != '0') {
                seen_nonzero = true;
                // "0.05" has one zero after the point, so this gives -1 - 1 = -2.
                lead_exponent = -static_cast<long long>(frac) - 1;
            }
            ++frac;
            ++i;
        }
        mantissa_digits += frac;
    }
    if (mantissa_digits == 0)
        return std::unexpected(std::string(kNotFloat));
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            exp_negative = body[i] == '-';
            ++i;
        }
        std::size_t exp_digits = 0;
        while (i < body.size() && is_digit(body[i])) {
            // Past a million the remaining digits are checked but no longer added, so a very long
            // exponent cannot overflow.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (body[i] - '0');
            ++exp_digits;
            ++i;
        }
        if (exp_digits == 0)
            return std::unexpected(std::string(kNotFloat));
        if (exp_negative)
            exponent = -exponent;
    }
    // Leftover text such as the "x" in "1.5x" refuses the whole literal.
    if (i != body.size())
        return std::unexpected(std::string(kNotFloat));

    float value = 0.0f;
    const auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // from_chars reports too large and too small alike and leaves value untouched. The first
    // digit's power of ten decides: "1e39" gives 39 and reads as infinity, "1e-50" gives -50 and
    // reads as zero.
    if (ec == std::errc::result_out_of_range) {
        const bool overflow = seen_nonzero && lead_exponent + exponent >= 0;
        return signed_value(overflow ? std::numeric_limits<float>::infinity() : 0.0f);
    }
    if (ec != std::errc() || end != body.data() + body.size()) {
        return std::unexpected(std::string(kNotFloat));
    }
    return signed_value(value);
}

// Equal lengths make b[i] valid for each i; bytes outside A to Z must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}


}  // namespace vorn_3d::value_read
