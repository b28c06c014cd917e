// The fuzzing driver for builds without libFuzzer (g++). It runs the target's seeds, then
// mutated inputs, and keeps the mutants that reach code no input reached before: the target
// and the libraries are built with -fsanitize-coverage=trace-pc,trace-cmp, whose callbacks
// below fill an edge map (and a dictionary of the constants the code compares against).
//
//   fuzz_<target> [--seconds N] [--runs N] [--seed N] [--timeout S] [--max-len N] [--leak-every N]
//                 [--seeds DIR]... [--corpus DIR] [--artifact-prefix P] [file ...]
//   fuzz_<target> --write-seeds DIR
//
// The fuzzing runs in a child process; before each run the input is copied into memory shared
// with the parent, which waits. Whatever ends the child — an ASan or UBSan report, abort, a
// trap, a leak found after a run, an input running past --timeout seconds (the parent kills
// it) — the parent writes the input the child was running to <prefix>crash-<hash>, leak-<hash>
// or timeout-<hash> and fails. Inputs that add coverage are written to --corpus when given.
// Files named on the command line are replayed once each in this process and the driver stops.
// --write-seeds writes the generated seeds as files (the committed corpus under fuzz/seeds/).
// The same target sources also build as libFuzzer targets with clang.

#include "fuzz.hpp"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#endif

// Sanitizer settings the driver depends on, whatever the environment says: UBSan ends the
// run at its first report (so the input is that report's), ASan reports leaks.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ------------------------------------------------------------------------- coverage
// Edges are pairs of successive basic blocks, hashed into a map of 8-bit hit counts (the
// scheme AFL uses). Threads of the target share the map; a lost increment only blurs a count.
// The largest target (the world scene with the whole session behind it) reaches well over
// 100,000 edges: in a map of 65,536 slots most of them shared a slot with others, so a mutant
// that only hit a known edge through another slot counted as new. A map of 2^20 slots keeps
// the share of slots two edges fall into small; the runs only scan it, word by word.
namespace {

constexpr std::size_t kMapSize = std::size_t{1} << 20;
alignas(64) std::uint8_t edge_map[kMapSize];
thread_local std::uintptr_t previous_block;

// Constants the code compares inputs against, offered to the mutator as words to insert.
constexpr std::size_t kDictSlots = 1024;
struct DictSlot {
    std::atomic<std::uint64_t> value{0};
    std::atomic<std::uint8_t> width{0};
};
DictSlot dictionary[kDictSlots];

void remember_constant(std::uint64_t value, std::uint8_t width) {
    // Small numbers are found by plain mutation; a table full of them would crowd out magic.
    if (value < 0x100 || (width == 2 && value == 0xFFFF) || (width == 4 && value == 0xFFFFFFFF) ||
        (width == 8 && value == ~std::uint64_t{0}))
        return;
    std::uint64_t h = (value ^ width) * 0x9E3779B97F4A7C15ull;
    DictSlot& slot = dictionary[(h >> 40) % kDictSlots];
    slot.value.store(value, std::memory_order_relaxed);
    slot.width.store(width, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
__attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const std::uintptr_t block = (pc ^ (pc >> 16)) & (kMapSize - 1);
    ++edge_map[block ^ previous_block];
    previous_block = block >> 1;
}
void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t) {}
void __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t) {}
void __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t) {}
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_const_cmp2(std::uint16_t c, std::uint16_t) { remember_constant(c, 2); }
void __sanitizer_cov_trace_const_cmp4(std::uint32_t c, std::uint32_t) { remember_constant(c, 4); }
void __sanitizer_cov_trace_const_cmp8(std::uint64_t c, std::uint64_t) { remember_constant(c, 8); }
// cases: count, width in bits, then the case values.
void __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t* cases) {
    const std::uint64_t n = std::min<std::uint64_t>(cases[0], 64);
    const auto width = static_cast<std::uint8_t>(cases[1] / 8);
    for (std::uint64_t i = 0; i < n; ++i)
        remember_constant(cases[2 + i], width);
}
}

namespace {

// ------------------------------------------------------------------------- state shared
// Written by the child before each run, read by the parent when the child ends or stalls.
struct SharedInput {
    std::atomic<std::int64_t> started_ns;  // when the current run began; 0 between runs
    std::atomic<std::uint64_t> runs;
    std::atomic<std::uint64_t> size;
    std::atomic<bool> any;  // an input has been run
    std::uint8_t data[1];
};

SharedInput* shared = nullptr;
std::size_t max_len = 1 << 20;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int kLeakExit = 77;     // the child found a leak after a run
constexpr int kTimeoutExit = 78;  // a replayed input ran past its time
constexpr int kLsanExit = 23;     // LeakSanitizer's own exit status (leaks found at exit)

// ------------------------------------------------------------------------- leaks
std::atomic<long> mallocs{0}, frees{0};
std::atomic<bool> counting{false};

#if defined(__SANITIZE_ADDRESS__)
void on_malloc(const volatile void*, std::size_t) {
    if (counting.load(std::memory_order_relaxed))
        mallocs.fetch_add(1, std::memory_order_relaxed);
}
void on_free(const volatile void*) {
    if (counting.load(std::memory_order_relaxed))
        frees.fetch_add(1, std::memory_order_relaxed);
}
#endif

// ------------------------------------------------------------------------- runs
// Runs one input from a buffer of its exact size, so a read past the end is an ASan error.
// Returns whether the run left more allocations than it freed.
bool run_one(const Bytes& input) {
    auto buffer = std::make_unique<std::uint8_t[]>(input.size());
    if (!input.empty())
        std::memcpy(buffer.get(), input.data(), input.size());
    if (shared) {
        if (!input.empty())
            std::memcpy(shared->data, input.data(), input.size());
        shared->size.store(input.size());
        shared->any.store(true);
        shared->started_ns.store(now_ns());
    }
    mallocs = 0;
    frees = 0;
    counting = true;
    LLVMFuzzerTestOneInput(buffer.get(), input.size());
    counting = false;
    if (shared) {
        shared->started_ns.store(0);
        shared->runs.fetch_add(1);
    }
    return mallocs.load() > frees.load();
}

// After a run that kept memory, asks LeakSanitizer whether any of it is unreachable; with
// --leak-every N, only one run in N asks (a target whose process holds a large heap scans it for
// longer than a run takes), and a leak is then told with the input of the run that asked.
unsigned long long leak_every = 1;
unsigned long long runs_since_leak_check = 0;

void check_leaks(bool kept_memory) {
#if defined(__SANITIZE_ADDRESS__)
    if (!kept_memory || ++runs_since_leak_check < leak_every)
        return;
    runs_since_leak_check = 0;
    if (__lsan_do_recoverable_leak_check() != 0) {
        std::fflush(stderr);
        _exit(kLeakExit);
    }
#else
    (void)kept_memory;
#endif
}

// Counts new (edge, hit-count class) pairs against everything seen so far, and clears the map.
std::uint8_t seen[kMapSize];
std::size_t edges_seen = 0;

bool take_coverage() {
    static constexpr auto bucket = [](std::uint8_t n) -> std::uint8_t {
        return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : n == 3 ? 4 : n < 8 ? 8 : n < 16 ? 16 : n < 32 ? 32 : n < 128 ? 64 : 128;
    };
    bool fresh = false;
    for (std::size_t w = 0; w < kMapSize / 8; ++w) {
        std::uint64_t word;
        std::memcpy(&word, edge_map + w * 8, 8);
        if (word == 0)
            continue;
        for (std::size_t i = w * 8; i < w * 8 + 8; ++i) {
            const std::uint8_t b = bucket(edge_map[i]);
            if (b & ~seen[i]) {
                if (seen[i] == 0)
                    ++edges_seen;
                seen[i] |= b;
                fresh = true;
            }
        }
        std::memset(edge_map + w * 8, 0, 8);
    }
    return fresh;
}

std::uint64_t fnv(const Bytes& v) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : v)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string hex_name(const Bytes& v) {
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv(v)));
    return name;
}

bool write_file(const fs::path& path, const Bytes& v) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
    return static_cast<bool>(out);
}

std::optional<Bytes> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ------------------------------------------------------------------------- mutation
struct Mutator {
    std::mt19937_64 rng;
    const std::vector<Bytes>* pool;

    std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }

    const std::vector<Bytes>* words;  // the target's own dictionary

    std::optional<Bytes> word() {
        // Half the words come from the target's dictionary when it has one.
        if (!words->empty() && rng() & 1)
            return (*words)[pick(words->size())];
        for (int tries = 0; tries < 8; ++tries) {
            const DictSlot& slot = dictionary[pick(kDictSlots)];
            const std::uint8_t width = slot.width.load(std::memory_order_relaxed);
            if (width == 0)
                continue;
            std::uint64_t value = slot.value.load(std::memory_order_relaxed);
            Bytes w(width);
            const bool big_endian = rng() & 1;
            for (std::size_t i = 0; i < width; ++i) {
                w[big_endian ? width - 1 - i : i] = static_cast<std::uint8_t>(value);
                value >>= 8;
            }
            return w;
        }
        return std::nullopt;
    }

    Bytes operator()(Bytes v) {
        static constexpr std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFF, 0xFE,
                                                       0xC1, 0xC2, 0xC3, 0xC4, 0x10, 0x20, 0x40};
        const int rounds = 1 + static_cast<int>(rng() % 4);
        for (int r = 0; r < rounds; ++r) {
            switch (rng() % 10) {
                case 0:
                    if (!v.empty())
                        v[pick(v.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    break;
                case 1:
                    if (!v.empty())
                        v[pick(v.size())] = interesting[pick(std::size(interesting))];
                    break;
                case 2:
                    if (!v.empty())
                        v[pick(v.size())] = static_cast<std::uint8_t>(rng());
                    break;
                case 3: {
                    const std::size_t at = pick(v.size() + 1);
                    const std::size_t n = 1 + pick(8);
                    for (std::size_t i = 0; i < n; ++i)
                        v.insert(v.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng()));
                    break;
                }
                case 4:
                    if (!v.empty())
                        v.resize(pick(v.size()));
                    break;
                case 5:
                    if (v.size() > 1) {
                        const std::size_t at = pick(v.size());
                        const std::size_t n = 1 + pick(std::min<std::size_t>(16, v.size() - at));
                        v.erase(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
                    }
                    break;
                case 6:
                    if (!pool->empty()) {
                        const Bytes& other = (*pool)[pick(pool->size())];
                        const std::size_t cut = pick(v.size() + 1);
                        const std::size_t from = pick(other.size() + 1);
                        v.resize(cut);
                        v.insert(v.end(), other.begin() + static_cast<long>(from), other.end());
                    }
                    break;
                case 7:  // a small sum on a byte
                    if (!v.empty()) {
                        const auto delta = static_cast<std::uint8_t>(1 + pick(16));
                        std::uint8_t& b = v[pick(v.size())];
                        b = static_cast<std::uint8_t>(rng() & 1 ? b + delta : b - delta);
                    }
                    break;
                case 8:  // a compared-against constant, written over the input or inserted
                case 9:
                    if (auto w = word()) {
                        if (rng() & 1 && v.size() >= w->size()) {
                            std::copy(w->begin(), w->end(), v.begin() + static_cast<long>(pick(v.size() - w->size() + 1)));
                        } else {
                            v.insert(v.begin() + static_cast<long>(pick(v.size() + 1)), w->begin(), w->end());
                        }
                    }
                    break;
            }
        }
        if (v.size() > max_len)
            v.resize(max_len);
        return v;
    }
};

// ------------------------------------------------------------------------- the command
struct Options {
    double seconds = 5;
    unsigned long long runs = ~0ull;
    std::uint64_t seed = 1;
    double timeout = 10;
    std::vector<fs::path> seed_dirs;
    std::optional<fs::path> corpus;
    std::string artifact_prefix;
    std::optional<fs::path> write_seeds;
    std::vector<std::string> files;
};

[[noreturn]] void usage(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::exit(2);
}

Options read_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage("an option lacks its value");
            return argv[++i];
        };
        if (a == "--seconds")
            o.seconds = std::atof(value());
        else if (a == "--runs")
            o.runs = std::strtoull(value(), nullptr, 10);
        else if (a == "--seed")
            o.seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--timeout")
            o.timeout = std::atof(value());
        else if (a == "--leak-every")
            leak_every = std::max(1ull, std::strtoull(value(), nullptr, 10));
        else if (a == "--max-len")
            max_len = std::strtoull(value(), nullptr, 10);
        else if (a == "--seeds")
            o.seed_dirs.emplace_back(value());
        else if (a == "--corpus")
            o.corpus = value();
        else if (a == "--artifact-prefix")
            o.artifact_prefix = value();
        else if (a == "--write-seeds")
            o.write_seeds = value();
        else if (a.starts_with("--"))
            usage("unknown option");
        else
            o.files.emplace_back(a);
    }
    if (o.timeout <= 0)
        usage("--timeout must be above 0");
    return o;
}

// Sorted by name, so a run is the same from one machine to the next.
std::vector<Bytes> read_dir(const fs::path& dir) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file())
            names.push_back(e.path());
    }
    std::sort(names.begin(), names.end());
    std::vector<Bytes> out;
    for (const auto& n : names) {
        if (auto b = read_file(n))
            out.push_back(std::move(*b));
    }
    return out;
}

// The child: seeds first, then mutants until the time or the run budget is used up.
void initialize(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
}

[[noreturn]] void fuzz(const Options& o, int argc, char** argv) {
    initialize(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
    std::vector<Bytes> pool;
    std::set<std::uint64_t> known;
    const auto add = [&](Bytes b) {
        if (b.size() > max_len || !known.insert(fnv(b)).second)
            return false;
        pool.push_back(std::move(b));
        return true;
    };
    for (auto& s : vorn_fuzz_seeds())
        add(std::move(s));
    for (const auto& dir : o.seed_dirs)
        for (auto& s : read_dir(dir))
            add(std::move(s));
    if (o.corpus)
        for (auto& s : read_dir(*o.corpus))
            add(std::move(s));
    add({});
    const std::size_t starting = pool.size();
    take_coverage();  // what the seed generation reached is not the target's
    for (std::size_t i = 0; i < starting; ++i) {
        check_leaks(run_one(pool[i]));
        take_coverage();
    }

    const std::vector<Bytes> words = vorn_fuzz_dictionary ? vorn_fuzz_dictionary() : std::vector<Bytes>{};
    Mutator mutate{std::mt19937_64(o.seed), &pool, &words};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    unsigned long long done = 0;
    std::size_t found = 0;
    // A long run tells how it goes once a minute: the runs, the slots of the map filled and the
    // inputs kept.
    const auto started = std::chrono::steady_clock::now();
    auto next_status = started + std::chrono::minutes(1);
    while (done < o.runs && std::chrono::steady_clock::now() < end) {
        if (const auto now = std::chrono::steady_clock::now(); now >= next_status) {
            next_status += std::chrono::minutes(1);
            const double minutes = std::chrono::duration<double, std::ratio<60>>(now - started).count();
            std::fprintf(stderr, "fuzz: %llu runs (%.0f a minute), %zu of %zu slots, %zu inputs\n", done,
                         static_cast<double>(done) / minutes, edges_seen, kMapSize, pool.size());
            std::fflush(stderr);
        }
        for (int batch = 0; batch < 64 && done < o.runs; ++batch, ++done) {
            // Later finds are the deeper ones: half the picks come from the newest quarter.
            const std::size_t n = pool.size();
            const std::size_t from = n > 8 && (mutate.rng() & 1) ? n - 1 - mutate.pick((n + 3) / 4)
                                                                 : mutate.pick(n);
            Bytes input = mutate(pool[from]);
            check_leaks(run_one(input));
            if (take_coverage() && pool.size() < 65536) {
                if (o.corpus)
                    write_file(*o.corpus / hex_name(input), input);
                if (add(std::move(input)))
                    ++found;
            }
        }
    }
    // Leaks the runs did not show on their own (memory freed and lost in one run) are still
    // reported, with the last input.
    runs_since_leak_check = leak_every;
    check_leaks(true);
    std::fprintf(stderr, "fuzz: %llu runs, %zu edges (of %zu slots), %zu inputs (%zu new), no fault\n",
                 done, edges_seen, kMapSize, pool.size(), found);
    std::fflush(stderr);
    std::exit(0);
}

}  // namespace

namespace {

void replay_timeout(int) {
    static const char msg[] = "fuzz: the input ran past its time\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(kTimeoutExit);
}

int replay(const Options& o, int argc, char** argv) {
    initialize(argc, argv);
    std::signal(SIGALRM, replay_timeout);
    for (const auto& f : o.files) {
        auto input = read_file(f);
        if (!input) {
            std::fprintf(stderr, "fuzz: cannot read %s\n", f.c_str());
            return 2;
        }
        alarm(static_cast<unsigned>(std::max(1.0, o.timeout + 0.5)));
        check_leaks(run_one(*input));
        alarm(0);
    }
    std::fprintf(stderr, "fuzz: %zu input(s) replayed, no fault\n", o.files.size());
    return 0;
}

// The parent: waits for the child, kills it when one input runs too long, and keeps the input
// of whatever ended it.
int supervise(const Options& o, int argc, char** argv) {
    const std::size_t bytes = sizeof(SharedInput) + max_len;
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        usage("cannot map the shared input");
    shared = new (mem) SharedInput{};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        usage("cannot start the fuzzing process");
    if (child == 0)
        fuzz(o, argc, argv);

    const auto limit = static_cast<std::int64_t>(o.timeout * 1e9);
    // Generating seeds, reading the corpus and the last runs all fit in this bound.
    const std::int64_t give_up = now_ns() + static_cast<std::int64_t>((o.seconds + o.timeout + 120) * 1e9);
    int status = 0;
    const char* kind = nullptr;
    for (;;) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child)
            break;
        const std::int64_t started = shared->started_ns.load();
        const std::int64_t now = now_ns();
        if ((started != 0 && now - started > limit) || now > give_up) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            kind = "timeout";
            std::fprintf(stderr, "fuzz: an input ran for more than %g s\n", o.timeout);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!kind) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return 0;
        const bool leak = WIFEXITED(status) && (WEXITSTATUS(status) == kLeakExit || WEXITSTATUS(status) == kLsanExit);
        kind = leak ? "leak" : "crash";
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "fuzz: the target died of signal %d\n", WTERMSIG(status));
    }
    if (!shared->any.load()) {
        std::fprintf(stderr, "fuzz: %s before any input ran\n", kind);
        return 1;
    }
    const std::size_t size = std::min<std::size_t>(shared->size.load(), max_len);
    const Bytes input(shared->data, shared->data + size);
    const std::string name = o.artifact_prefix + kind + "-" + hex_name(input);
    if (write_file(name, input))
        std::fprintf(stderr, "fuzz: %s after %llu runs: input written to %s (%zu bytes)\n", kind,
                     static_cast<unsigned long long>(shared->runs.load()), name.c_str(), size);
    else
        std::fprintf(stderr, "fuzz: %s, and the input could not be written to %s\n", kind, name.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = read_options(argc, argv);
    if (o.write_seeds) {
        fs::create_directories(*o.write_seeds);
        std::size_t n = 0;
        for (const auto& s : vorn_fuzz_seeds())
            n += write_file(*o.write_seeds / hex_name(s), s) ? 1 : 0;
        std::fprintf(stderr, "fuzz: %zu seeds written to %s\n", n, o.write_seeds->c_str());
        return 0;
    }
    if (!o.files.empty())
        return replay(o, argc, argv);
    if (o.corpus)
        fs::create_directories(*o.corpus);
    return supervise(o, argc, argv);
}
