// The cipher's division-free remainder against the % operator: every modulus a key check lets
// through, each with the products at and around its multiples and the ends of the 32-bit range,
// plus a random sample; then every 32-bit product for a few moduli, on a stride.
#include "vorndec/block.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace vorn_client::vorndec;

namespace {

std::size_t mismatches(std::uint32_t m, std::uint32_t n, std::uint64_t magic) {
    return block::fast_mod(n, magic, m) != n % m;
}

TEST(FastMod, MatchesTheRemainderForEveryCheckedModulus) {
    std::mt19937 rng(7);
    std::size_t wrong = 0;
    std::uint64_t checked = 0;
    for (std::uint32_t m = 65537; m <= 262144; ++m) {
        const std::uint64_t magic = block::magic_of(m);
        const std::uint32_t top = UINT32_MAX - UINT32_MAX % m;  // the last multiple in range
        const std::uint32_t edges[] = {0,       1,       m - 1,         m,           m + 1,
                                       2 * m - 1, 2 * m, top - 1,       top,         top + m - 1,
                                       UINT32_MAX, UINT32_MAX - 1, UINT32_MAX - m, 1u << 31,
                                       (1u << 31) - 1};
        for (std::uint32_t n : edges)
            wrong += mismatches(m, n, magic);
        for (int i = 0; i < 16; ++i)
            wrong += mismatches(m, static_cast<std::uint32_t>(rng()), magic);
        checked += std::size(edges) + 16;
    }
    EXPECT_EQ(wrong, 0u) << "of " << checked;
}

TEST(FastMod, MatchesTheRemainderAcrossTheWholeProductRange) {
    // The smallest and largest moduli, one with two prime factors and a prime.
    for (std::uint32_t m : {65537u, 90119u, 131071u, 262144u, 262139u}) {
        const std::uint64_t magic = block::magic_of(m);
        std::size_t wrong = 0;
        for (std::uint64_t n = 0; n <= UINT32_MAX; n += 997)
            wrong += mismatches(m, static_cast<std::uint32_t>(n), magic);
        EXPECT_EQ(wrong, 0u) << m;
    }
}

TEST(FastMod, SmallModuliToo) {
    // Outside what the key check accepts, the identity still holds (1 wraps its magic to 0).
    for (std::uint32_t m : {1u, 2u, 3u, 7u, 65535u, 65536u, UINT32_MAX}) {
        const std::uint64_t magic = block::magic_of(m);
        for (std::uint32_t n : {0u, 1u, m - 1, m, UINT32_MAX, 123456789u})
            EXPECT_EQ(block::fast_mod(n, magic, m), n % m) << m << " " << n;
    }
}

}  // namespace
