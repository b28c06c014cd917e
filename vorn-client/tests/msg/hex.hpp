#pragma once
// Byte strings written as hexadecimal text ("D7 82 78") for known-answer tables.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msg_test {

inline std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// n zero bytes as hexadecimal text, to splice into a table entry.
inline std::string zeros(std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k)
        out += " 00";
    return out;
}

}  // namespace msg_test
