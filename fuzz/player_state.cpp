// Fuzz target: client-state.toml, the state kept per player. Loading never fails; whatever was
// read, a change is saved and reads back as the whole state held.
#include "fuzz.hpp"
#include "support.hpp"

#include "config/kept.hpp"

#include <testkit/temp_dir.hpp>

#include <cstdlib>

using namespace vorn_3d;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_logs();
    static const testkit::TempDir dir;
    std::filesystem::remove_all(dir / "state");
    dir.write("state/client-state.toml", fuzz_support::text_of(data, size));
    const auto path = dir / "state/client-state.toml";
    kept::Kept first = kept::Kept::load_at(path);
    first.keep_skill_in_hand("127.0.0.1:55901", "Hero", 7);
    // A save the file system refused (a full disk) is logged and proves nothing of the reader.
    if (first.warned())
        return 0;
    const kept::Kept again = kept::Kept::load_at(path);
    if (again.skill_in_hand("127.0.0.1:55901", "Hero") != std::optional<std::uint8_t>(7) ||
        !(again.state == first.state))
        std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    kept::State state;
    state.show_names = true;
    state.skill_in_hand[kept::digest("10.0.0.5:55901")]["\xe5\x89\x91\xe5\xa3\xab"] = 3;
    state.skill_in_hand[kept::digest("127.0.0.1:55901")]["Hero"] = 9;
    using fuzz_support::bytes_of;
    return {bytes_of(kept::render(state)), bytes_of(kept::render(kept::State{})),
            // An older file keyed by plain server texts, converted when read.
            bytes_of("show_names = false\n[skill_in_hand.\"10.0.0.5:55901\"]\nHero = 4\n")};
}
