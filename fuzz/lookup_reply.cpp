// Fuzz target: what the lookup service answers (the bytes after its length) and the UUID list
// file. A reply gives an address that reads back as one, or a reason.
#include "fuzz.hpp"
#include "support.hpp"

#include "servers/pserver.hpp"
#include "servers/server_ip.hpp"

#include <cstdlib>
#include <set>

using namespace vorn_3d;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    const std::string_view text = fuzz_support::text_of(data, size);
    if (const auto answer = pserver::read_reply(text, "0f3a-uuid")) {
        const auto colon = answer->rfind(':');
        if (colon == std::string::npos || !server_ip::parse_ipv4(answer->substr(0, colon)))
            std::abort();
    }
    const auto uuids = pserver::parse_uuids(text);
    const std::set<std::string> distinct(uuids.begin(), uuids.end());
    if (distinct.size() != uuids.size())
        std::abort();
    for (const auto& u : uuids)
        if (u.empty())
            std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    using fuzz_support::bytes_of;
    return {bytes_of("10.0.0.5|55901|99"), bytes_of("10.0.0.5 | 55901 | 0 | x"), bytes_of("10.0.0.5|404"),
            bytes_of("abc-1\r\ndef-2\n\nabc-1\n0f3a-uuid\n")};
}
