/*
 * Lower-cases a copy byte by byte, so UTF-8 bytes from 0x80 up pass unchanged.
 */
#include "data/text.hpp"

#include <cstdint>

namespace vorn_3d::data {

std::string ascii_lower(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    }
    return out;
}

}  // namespace vorn_3d::data
