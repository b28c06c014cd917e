// Fuzz target: the masked address files (the published server address and the lookup
// service's metainfo file). A line gives a well-formed address or none.
#include "fuzz.hpp"
#include "support.hpp"

#include "servers/mask.hpp"
#include "servers/server_ip.hpp"

#include <testkit/mask_writer.hpp>

#include <cstdlib>

using namespace vorn_3d;

// The same text goes through three readers: the first line, the address unmasked from that line,
// and the plain decoder over the whole text. Giving no result passes; a result that breaks its
// rule aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    const std::string_view text = fuzz_support::text_of(data, size);
    const auto& mask = server_ip::builtin_mask();
    const std::string line = server_ip::first_line(text);
    if (line.find('\n') != std::string::npos)
        std::abort();
    if (const auto ip = server_ip::unmask_ip(line, mask); ip && !server_ip::parse_ipv4(*ip))
        std::abort();
    // Each decoded byte must use up at least two characters: 9 characters may give 4 bytes but not
    // 5.
    if (const auto plain = mask::decode(mask, text); plain && plain->size() * 2 > text.size())
        std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const auto& mask = server_ip::builtin_mask();
    using fuzz_support::bytes_of;
    // Written with the mask the target reads with, so they get past decoding. The second has a
    // further line to cut off, and the third hides text that is no address.
    return {bytes_of(testkit::mask_line(mask.key, mask.multiplier, "10.0.0.5")),
            bytes_of(testkit::mask_line(mask.key, mask.multiplier, "127.0.0.1") + "\r\nsecond line\n"),
            bytes_of(testkit::mask_line(mask.key, mask.multiplier, "not an address", "12345678", "abcdefgh"))};
}
