// Packet cipher throughput for a full C3 body (184 bytes) and a 64 KiB body. Each benchmark
// also times a memcpy of the same size in the same run and reports cipher time over memcpy
// time as the counter `x_memcpy`. The remainder step alone, by division and by the
// precomputed multiply, over a chain of dependent words as the cipher runs them.

#include <testkit/keys.hpp>

#include <vorn_client/vorndec/keys.hpp>

#include "vorndec/block.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

using vorn_client::vorndec::keys::DecVorn;
using vorn_client::vorndec::keys::KeyTables;
using Clock = std::chrono::steady_clock;

DecVorn loopback_keys() {
    const auto pair = testkit::generate_key_pair(42);
    KeyTables t = testkit::generate_keys(42).client;
    t.outbound = pair.encrypt;
    t.inbound = pair.decrypt;
    return DecVorn(t);
}

std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// Runs `op` once per iteration, then as many memcpys of `bytes` bytes, and reports the ratio.
template <class Op>
void run_against_memcpy(benchmark::State& state, std::size_t bytes, Op op) {
    const auto t0 = Clock::now();
    for (auto _ : state)
        op();
    const auto t1 = Clock::now();
    std::vector<std::uint8_t> src(bytes, 1), dst(bytes);
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    const double copy = std::chrono::duration<double>(t2 - t1).count();
    state.counters["x_memcpy"] =
        copy > 0 ? std::chrono::duration<double>(t1 - t0).count() / copy : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Encrypt(benchmark::State& state) {
    const auto keys = loopback_keys();
    const auto plain = random_bytes(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(plain.size() / 8 * 11);
    run_against_memcpy(state, plain.size(), [&] {
        auto r = keys.encrypt_into(plain, out, keys.outbound());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    });
}

void BM_Decrypt(benchmark::State& state) {
    const auto keys = loopback_keys();
    const auto plain = random_bytes(static_cast<std::size_t>(state.range(0)));
    const auto cipher = keys.encrypt_c3(plain, keys.outbound()).value();
    std::vector<std::uint8_t> out(plain.size());
    run_against_memcpy(state, plain.size(), [&] {
        auto r = keys.decrypt_into(cipher, out, keys.inbound());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    });
}

// The allocating form the frame reader uses.
void BM_DecryptAllocating(benchmark::State& state) {
    const auto keys = loopback_keys();
    const auto plain = random_bytes(static_cast<std::size_t>(state.range(0)));
    const auto cipher = keys.encrypt_c3(plain, keys.outbound()).value();
    run_against_memcpy(state, plain.size(), [&] {
        auto r = keys.decrypt_c3(cipher, keys.inbound());
        benchmark::DoNotOptimize(r);
    });
}

// Each word depends on the one before, as e1 depends on e0 in a block.
template <class Rem>
void remainder_chain(benchmark::State& state, Rem rem) {
    const auto keys = loopback_keys();
    const auto& set = keys.outbound();
    std::uint32_t x = 12345;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) {
            const auto j = static_cast<std::size_t>(i & 3);
            x = rem(static_cast<std::uint32_t>((x ^ set.xor_word[j]) * set.multiplier[j]), j) & 0xFFFFu;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_RemainderDivide(benchmark::State& state) {
    const auto set = loopback_keys().outbound();
    remainder_chain(state, [&](std::uint32_t n, std::size_t j) { return n % set.modulus[j]; });
}

void BM_RemainderMultiply(benchmark::State& state) {
    const auto set = loopback_keys().outbound();
    const auto magic = vorn_client::vorndec::block::magic_of(set);
    remainder_chain(state, [&](std::uint32_t n, std::size_t j) {
        return vorn_client::vorndec::block::fast_mod(n, magic[j], set.modulus[j]);
    });
}

}  // namespace

BENCHMARK(BM_RemainderDivide);
BENCHMARK(BM_RemainderMultiply);
BENCHMARK(BM_Encrypt)->Arg(184)->Arg(64 * 1024);
BENCHMARK(BM_Decrypt)->Arg(184)->Arg(64 * 1024);
BENCHMARK(BM_DecryptAllocating)->Arg(184)->Arg(64 * 1024);
