/*
 * Derives cipher keys from a seed, so the same seed gives the same keys with the same standard
 * library. Both halves of a pair share modulus and xor word, and their multipliers are inverses
 * modulo that modulus. generate_keys makes one pair per direction and gives each side the half it
 * needs, while counterpart works out the other half of an existing set.
 */
#include <testkit/keys.hpp>

#include <random>

namespace testkit {

namespace {

constexpr std::uint64_t kTwo32 = std::uint64_t{1} << 32;

// The inverse of a modulo m, or 0 when there is none.
std::uint64_t inverse(std::uint64_t a, std::uint64_t m) {
    // Extended Euclid, keeping t * a equal to r modulo m at each step. For a = 3, m = 7 the
    // remainders run 7, 3, 1, 0 and t0 ends at -2, which becomes 5; 3 * 5 = 15 leaves 1.
    std::int64_t r0 = static_cast<std::int64_t>(m), r1 = static_cast<std::int64_t>(a % m);
    std::int64_t t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t q = r0 / r1;
        std::int64_t r2 = r0 - q * r1;
        r0 = r1;
        r1 = r2;
        std::int64_t t2 = t0 - q * t1;
        t0 = t1;
        t1 = t2;
    }
    if (r0 != 1)
        return 0;
    if (t0 < 0)
        t0 += static_cast<std::int64_t>(m);
    return static_cast<std::uint64_t>(t0);
}

}  // namespace

KeyPair generate_key_pair(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    KeyPair pair;
    for (std::size_t i = 0; i < 4; ++i) {
        for (;;) {
            const auto m = std::uniform_int_distribution<std::uint64_t>(0x10001, 0x10400)(rng);
            const std::uint64_t bound = (kTwo32 - 1) / m;  // largest k with k * m < 2^32
            const auto k = std::uniform_int_distribution<std::uint64_t>(2, bound)(rng);
            const std::uint64_t inv = inverse(k, m);
            // The inverse must fit the range k was drawn from, so that its product with m also
            // stays below 2^32. For m = 0x10001 the bound is 65535. A rejected draw starts over
            // with a new modulus.
            if (inv < 2 || inv > bound)
                continue;
            const auto x = std::uniform_int_distribution<std::uint32_t>(0, 0xFFFF)(rng);
            pair.encrypt.modulus[i] = pair.decrypt.modulus[i] = static_cast<std::uint32_t>(m);
            pair.encrypt.xor_word[i] = pair.decrypt.xor_word[i] = x;
            pair.encrypt.multiplier[i] = static_cast<std::uint32_t>(k);
            pair.decrypt.multiplier[i] = static_cast<std::uint32_t>(inv);
            break;
        }
    }
    return pair;
}

std::optional<KeySet> counterpart(const KeySet& set) {
    KeySet out = set;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint64_t m = set.modulus[i];
        // inverse() takes a remainder by m, so zero must be turned away first. One bad word
        // rejects the whole set.
        if (m == 0)
            return std::nullopt;
        const std::uint64_t inv = inverse(set.multiplier[i], m);
        if (inv == 0 || inv * m >= kTwo32)
            return std::nullopt;
        out.multiplier[i] = static_cast<std::uint32_t>(inv);
    }
    return out;
}

GeneratedKeys generate_keys(std::uint64_t seed) {
    std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15ull);
    std::uniform_int_distribution<int> byte(0, 255);
    GeneratedKeys keys;
    // Doubling the seed keeps neighbouring seeds apart: 3 uses 7 and 8, 4 uses 9 and 10.
    const KeyPair up = generate_key_pair(seed * 2 + 1);    // client to server
    const KeyPair down = generate_key_pair(seed * 2 + 2);  // server to client
    keys.client.outbound = up.encrypt;
    keys.server_inbound = up.decrypt;
    keys.server_outbound = down.encrypt;
    keys.client.inbound = down.decrypt;
    for (auto& b : keys.client.chain)
        b = static_cast<std::uint8_t>(byte(rng));
    keys.client.check = static_cast<std::uint8_t>(byte(rng));
    keys.client.length_mask = static_cast<std::uint8_t>(byte(rng));
    for (auto& b : keys.client.login_mask)
        b = static_cast<std::uint8_t>(byte(rng));
    std::uniform_int_distribution<int> letter(0, 25);
    for (std::size_t i = 0; i < vorn_client::vorndec::keys::kSerialLength; ++i) {
        keys.client.serial.push_back(static_cast<char>('A' + letter(rng)));
    }
    return keys;
}

}  // namespace testkit
