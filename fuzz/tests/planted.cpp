// A fuzz target with one planted fault of each kind, to show that the driver keeps the input of
// every kind of finding. The first four bytes name the fault; it fires only when more follows,
// so the seed (the name alone) is harmless and only a mutant finds it.
#include "fuzz.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
volatile int sink;
char* volatile lost;

bool is(const std::uint8_t* data, std::size_t size, const char* kind) {
    return size > 4 && std::memcmp(data, kind, 4) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (is(data, size, "ASAN")) {
        auto small = std::make_unique<char[]>(4);
        sink = small[size];  // past the end
    } else if (is(data, size, "ABRT")) {
        std::abort();
    } else if (is(data, size, "TRAP")) {
        __builtin_trap();
    } else if (is(data, size, "UBSN")) {
        volatile int big = INT_MAX;
        sink = big + static_cast<int>(size);  // signed overflow
    } else if (is(data, size, "LEAK")) {
        lost = new char[size];
        lost = nullptr;
    } else if (is(data, size, "HANG")) {
        for (;;)
            sink = sink + 1;
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    const char* kind = std::getenv("PLANTED");
    if (!kind || std::strlen(kind) != 4)
        return {};
    return {{'n', 'o', 'n', 'e', '.'}, std::vector<std::uint8_t>(kind, kind + 4)};
}
