// The debug form's text quoting walks UTF-8 by hand: any bytes must come out as valid UTF-8.
#include "fuzz.hpp"

#include <vorn_client/debug.hpp>

#include <cstdlib>
#include <string_view>

namespace {
// Quotes arbitrary bytes and aborts unless the result is enclosed in double quotes and passes this
// check of UTF-8 sequence lengths and continuation bytes. For E4 B8 AD the lead byte gives n = 3,
// and B8 and AD both match 10xxxxxx.
bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // Rejects a stray continuation byte, and a cut-off sequence before the loop reads past the
        // end.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto q = vorn_client::debug::quoted(std::string_view(reinterpret_cast<const char*>(data), size));
    // The size test comes first: front() needs a character, and a lone quote would match both
    // ends.
    if (q.size() < 2 || q.front() != '"' || q.back() != '"' || !valid_utf8(q)) std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    return {{'a', '"', '\\'}, {0xE4, 0xB8, 0xAD}, {0xF0, 0x9F, 0x98, 0x80}, {0xED, 0xA0, 0x80}, {0xC0, 0x80}};
}
