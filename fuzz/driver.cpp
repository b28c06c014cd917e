// A small fuzzing driver for builds without libFuzzer (g++): it runs the target's seeds, then
// mutated inputs (bit flips, interesting bytes, inserts, cuts, splices) until its time or its
// iteration budget is used up. Built with AddressSanitizer and UBSan, a fault aborts the run;
// the input that caused it is written to "crash-<n>" in the working folder first.
//
//   fuzz_<target> [--seconds N] [--runs N] [--seed N] [file ...]
//
// Files given on the command line are run once each (to replay a crash) and then the driver
// stops. The same target sources also build as libFuzzer targets with clang.

#include "fuzz.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" void __sanitizer_set_death_callback(void (*)(void));

namespace {

std::vector<std::uint8_t> current;

void write_current() {
    static int n = 0;
    std::string name = "crash-" + std::to_string(n++);
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(current.data(), 1, current.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz: input written to %s (%zu bytes)\n", name.c_str(), current.size());
    }
}

void run(const std::vector<std::uint8_t>& input) {
    current = input;
    LLVMFuzzerTestOneInput(current.data(), current.size());
}

std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> v, const std::vector<std::vector<std::uint8_t>>& pool,
                                 std::mt19937_64& rng) {
    static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFF, 0xFE,
                                                   0xC1, 0xC2, 0xC3, 0xC4, 0x10, 0x20, 0x40};
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 7) {
            case 0:
                if (!v.empty()) v[pick(v.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                if (!v.empty()) v[pick(v.size())] = interesting[pick(std::size(interesting))];
                break;
            case 2:
                if (!v.empty()) v[pick(v.size())] = static_cast<std::uint8_t>(rng());
                break;
            case 3: {
                std::size_t at = pick(v.size() + 1);
                std::size_t n = 1 + pick(8);
                for (std::size_t i = 0; i < n; ++i) v.insert(v.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng()));
                break;
            }
            case 4:
                if (!v.empty()) v.resize(pick(v.size()));
                break;
            case 5:
                if (v.size() > 1) {
                    std::size_t at = pick(v.size());
                    std::size_t n = 1 + pick(std::min<std::size_t>(16, v.size() - at));
                    v.erase(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
                }
                break;
            case 6:
                if (!pool.empty()) {
                    const auto& other = pool[pick(pool.size())];
                    std::size_t cut = pick(v.size() + 1);
                    std::size_t from = pick(other.size() + 1);
                    v.resize(cut);
                    v.insert(v.end(), other.begin() + static_cast<long>(from), other.end());
                }
                break;
        }
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    unsigned long long runs = ~0ull;
    std::uint64_t seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            files.emplace_back(a);
        }
    }
    __sanitizer_set_death_callback(write_current);

    if (!files.empty()) {
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "fuzz: cannot read %s\n", f.c_str());
                return 2;
            }
            run(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
        return 0;
    }

    auto pool = vorn_fuzz_seeds();
    pool.emplace_back();
    for (const auto& s : pool) run(s);

    std::mt19937_64 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long long done = 0;
    while (done < runs && std::chrono::steady_clock::now() < end) {
        for (int batch = 0; batch < 64 && done < runs; ++batch, ++done) {
            auto input = mutate(pool[rng() % pool.size()], pool, rng);
            run(input);
            // Keep a few mutants as further starting points, so depth builds up over the run.
            if (rng() % 512 == 0 && pool.size() < 4096) pool.push_back(std::move(input));
        }
    }
    std::fprintf(stderr, "fuzz: %llu runs, %zu inputs in the pool, no fault\n", done, pool.size());
    return 0;
}
