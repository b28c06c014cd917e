// Fuzz target: keys.toml and every key family read from it. A file is refused with a message
// naming the file, or read; each family then gives its keys or names the bad one.
#include "fuzz.hpp"
#include "support.hpp"

#include "config/key_families.hpp"
#include "config/keys.hpp"
#include "servers/server_ip.hpp"

#include <testkit/keys.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdlib>

using namespace vorn_3d;

// A refusal is a good outcome as long as its message starts with the file's name. After a
// successful parse the families are read one after another from the same parsed keys. Their
// results are dropped, so that part checks just that odd values do not bring the readers down.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    const auto parsed = keys::Keys::parse(fuzz_support::text_of(data, size));
    if (!parsed) {
        if (!parsed.error().starts_with("keys.toml: "))
            std::abort();
        return 0;
    }
    (void)keys::pack_key(*parsed);
    (void)keys::file_cipher(*parsed);
    (void)keys::table_key(*parsed);
    (void)keys::packet_tables(*parsed);
    (void)server_ip::mask_from(*parsed);
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const auto k = testkit::generate_keys(5).client;
    // {0} is the prefix of three lines: "inbound" gives inbound_modulus, inbound_multiplier and
    // inbound_xor. The text ends in a newline of its own, which is why the packet format has no
    // break after its {}{}.
    const auto set = [](const char* dir, const vorn_client::vorndec::keys::KeySet& s) {
        return fmt::format("{0}_modulus = [{1}]\n{0}_multiplier = [{2}]\n{0}_xor = [{3}]\n", dir,
                           fmt::join(s.modulus, ", "), fmt::join(s.multiplier, ", "),
                           fmt::join(s.xor_word, ", "));
    };
    const std::string packet =
        fmt::format("[packet]\nchain = [{}]\n{}{}check = {}\nlength_mask = {}\nlogin_mask = [{}]\n"
                    "serial = \"{}\"\n",
                    fmt::join(k.chain, ", "), set("inbound", k.inbound), set("outbound", k.outbound),
                    k.check, k.length_mask, fmt::join(k.login_mask, ", "), k.serial);
    using fuzz_support::bytes_of;
    // The sections are spread over three files, so each seed also runs the readers of families
    // whose section is absent. stream_id is a string: as a number, 0xfedcba9876543210 would not
    // fit the signed 64-bit integers of TOML.
    return {bytes_of(packet),
            bytes_of("[pack]\nkey = \"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\"\n"
                     "stream_id = \"0xfedcba9876543210\"\n[model]\ntable = [1, 2, 3, 4, 5, 6, 7, 8, 9, "
                     "10, 11, 12, 13, 14, 15, 16]\nstart = 94\naddend = 0x3d\n[table]\nkey = [0xfc, 0xcf, 0xab]\n"),
            bytes_of("[server_ip]\nmask_key = \"00112233445566778899aabbccddeeff\"\nmask_multiplier = 0x9d\n"
                     "url = \"https://127.0.0.1/server-ip.txt\"\n")};
}
