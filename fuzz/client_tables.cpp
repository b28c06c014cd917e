// Fuzz target: the library's item attribute table and monster book on hostile text. The first
// byte picks the table. Parsing never fails; every entry it keeps has a name without white
// space, and every label and lookup answers.
#include "fuzz.hpp"
#include "support.hpp"

#include <vorn_client/item_names.hpp>
#include <vorn_client/monsters.hpp>

#include <cstdint>
#include <string>

namespace {

// Feeds arbitrary text to one of two table parsers, then looks entries up by key and traps when
// one breaks a rule. The low bit of the first byte picks the parser and the remaining bytes are
// the text, so each seed starts with such a byte. Names from both tables pass through this check,
// which traps on an empty name.
void check_name(const std::string& name) {
    if (name.empty())
        __builtin_trap();
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn_client;
    // The selector byte is read below, so an empty input has to stop here.
    if (size < 1)
        return 0;
    const auto text = fuzz_support::text_of(data + 1, size - 1);
    if (data[0] & 1) {
        const auto book = monsters::MonsterBook::parse(text);
        std::size_t seen = 0;
        // Asks for 0 to 511 one by one, then every 97th number: 512, 609, up to 65502. A 16-bit n
        // could wrap and never pass 0xFFFF.
        for (unsigned n = 0; n <= 0xFFFF; n += (n < 512 ? 1 : 97)) {
            if (const auto* kind = book.get(static_cast<std::uint16_t>(n))) {
                check_name(kind->name);
                ++seen;
            }
        }
        // The stride can step over kept entries, so the count may fall short of size() but not
        // exceed it.
        if (seen > book.size())
            __builtin_trap();
    } else {
        const auto names = items::ItemNames::parse(text);
        std::size_t seen = 0;
        for (unsigned group = 0; group < 256; ++group) {
            for (unsigned index = 0; index < 256; ++index) {
                const auto* entry = names.get(static_cast<std::uint8_t>(group),
                                              static_cast<std::uint8_t>(index));
                if (!entry)
                    continue;
                check_name(entry->name);
                // The label must start with the name: find() gives 0 only then.
                if (names.label(static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(index))
                        .find(entry->name) != 0)
                    __builtin_trap();
                ++seen;
            }
        }
        // The loops try all 65536 pairs of byte keys, so here the counts must be equal.
        if (seen != names.size())
            __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const std::string items =
        "// id w h DmgMin DmgMax Speed Def DefE DefR DmgMinE DmgMaxE MLv. Skill DropLv DLE name\n"
        "0-00\t1\t3\t6 11 20 0 0 0 0 0 0 0 0 0 Kris\n"
        "1-02 2 3 0 0 0 0 0 0 0 0 0 0 0 0 Blade // a comment\r\n"
        "+C-+1F 1 1 0 0 0 0 0 0 0 0 0 0 0 0 Orb\n"
        "G-00 1 1 0 0 0 0 0 0 0 0 0 0 0 0 Bad\n";
    const std::string monsters =
        "// number name level life ...\n"
        "150 Spider 52 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
        "226 Keeper 999 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "70000 Far 5 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    std::vector<std::uint8_t> a{0}, b{1};
    a.insert(a.end(), items.begin(), items.end());
    b.insert(b.end(), monsters.begin(), monsters.end());
    return {a, b};
}
