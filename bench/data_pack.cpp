// The packed data file: opening a pack of 20,000 members, and member reads (decipher, inflate,
// CRC) against plain reads of the same bytes from a folder; the two inflaters and the two
// CRC-32s on one member's bytes, side by side.
//
// The member reads also run on 1 and 4 threads at once, each thread reading every member;
// beside them a plain copy (memcpy) of the same bytes, into one buffer or a fresh one per
// member, at 1 and 4 threads, shows how far the machine's memory lets any reader scale.
#include "data/data.hpp"

#include <testkit/pack_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace {

using vorn_3d::data::DataDir;

// Built on first use and shared by the packs and the folder. read_set() reaches it while building
// its own static, so the directory object outlives the DataDirs held there: statics are destroyed
// in the reverse of the order in which they were completed.
const testkit::TempDir& temp() {
    static testkit::TempDir dir;
    return dir;
}

// The same size and seed give the same bytes; member_bytes() relies on this to rebuild what
// read_set() wrote.
std::vector<std::uint8_t> texture_like(std::size_t n, unsigned seed) {
    // Half noise, half runs: compresses to about 60 %, like the game's image files.
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> out(n);
    // Blocks of 64 bytes alternate, a run first. At i = 5000 the block is 78, even, so the byte is
    // 5000 / 4096 = 1; at i = 4160 the block is 65, odd, so the byte comes from the generator,
    // which advances only in noise blocks.
    for (std::size_t i = 0; i < n; ++i) {
        out[i] =
            (i / 64) % 2 ? static_cast<std::uint8_t>(gen()) : static_cast<std::uint8_t>(i / 4096);
    }
    return out;
}

const std::filesystem::path& big_pack() {
    static const std::filesystem::path path = [] {
        testkit::ZipWriter zip;
        for (int i = 0; i < 20000; ++i) {
            // The number i is part of the name, so no two members collide: i = 12345 gives
            // object25/model12345.bmd.
            zip.add(fmt::format("object{}/model{:05}.bmd", i % 80, i), fmt::format("member {}", i),
                    testkit::ZipMethod::Stored);
        }
        const auto p = temp() / "big.data";
        testkit::write_file(p, testkit::sealed(zip.finish().bytes, testkit::test_pack_key()));
        return p;
    }();
    return path;
}

// Fetching the path before the loop keeps the building of the pack out of the timing. Each DataDir
// is destroyed at the end of its iteration, so closing is timed along with opening.
void BM_OpenPack20000(benchmark::State& state) {
    const auto& path = big_pack();
    const auto key = testkit::test_pack_key();
    for (auto _ : state) {
        auto data = DataDir::open(path, key);
        if (!data)
            state.SkipWithError(data.error().c_str());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_OpenPack20000)->Unit(benchmark::kMillisecond);

constexpr int kMembers = 32;
// 32 members of 512 KiB make 16 MiB per pass over the set.
constexpr std::size_t kMemberSize = 512 * 1024;

struct ReadSet {
    DataDir packed;
    DataDir folder;
};

// Puts each member's bytes in three places, the folder and the pack's deflated/ and stored/, so
// the read benchmarks differ in how the bytes are kept and not in the bytes. One thread builds the
// static while any others wait for it.
const ReadSet& read_set() {
    static const ReadSet set = [] {
        testkit::ZipWriter zip;
        for (int i = 0; i < kMembers; ++i) {
            const auto bytes = texture_like(kMemberSize, static_cast<unsigned>(i));
            // Written as .ozj although read_all() asks for .jpg: the benchmarks depend on
            // DataDir::read finding the one under the other.
            const auto name = fmt::format("m{:02}.ozj", i);
            testkit::write_file(temp() / "folder" / name, bytes);
            zip.add("deflated/" + name, bytes, testkit::ZipMethod::Deflated);
            zip.add("stored/" + name, bytes, testkit::ZipMethod::Stored);
        }
        const auto p = temp() / "read.data";
        testkit::write_file(p, testkit::sealed(zip.finish().bytes, testkit::test_pack_key()));
        return ReadSet{*DataDir::open(p, testkit::test_pack_key()),
                       *DataDir::open(temp() / "folder")};
    }();
    return set;
}

// In the threaded runs several threads are in here with the same DataDir, while names and results
// are local to each. The names are formatted before the loop so that formatting is not timed.
void read_all(benchmark::State& state, const DataDir& data, const char* prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < kMembers; ++i)
        names.push_back(fmt::format("{}m{:02}.jpg", prefix, i));
    for (auto _ : state) {
        for (const auto& name : names) {
            auto got = data.read(name);
            if (!got)
                state.SkipWithError(got.error().message.c_str());
            benchmark::DoNotOptimize(got);
        }
    }
    // Each thread reports its own reads, and the library adds them up.
    state.SetBytesProcessed(state.iterations() * kMembers * static_cast<std::int64_t>(kMemberSize));
}

void BM_ReadFolderPlain(benchmark::State& state) {
    read_all(state, read_set().folder, "");
}
void BM_ReadPackStored(benchmark::State& state) {
    read_all(state, read_set().packed, "stored/");
}
void BM_ReadPackDeflated(benchmark::State& state) {
    read_all(state, read_set().packed, "deflated/");
}
BENCHMARK(BM_ReadFolderPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackDeflated)->Unit(benchmark::kMillisecond);
// A second registration of the same function, named apart from the plain one. Rates are taken over
// wall time, so perfect scaling would show four times the bytes per second at 4 threads.
BENCHMARK(BM_ReadPackStored)
    ->Name("BM_ReadPackStored/threads")
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackDeflated)
    ->Name("BM_ReadPackDeflated/threads")
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The members' plain bytes, end to end, as the reads above return them.
const std::vector<std::uint8_t>& member_bytes() {
    static const std::vector<std::uint8_t> all = [] {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < kMembers; ++i) {
            const auto bytes = texture_like(kMemberSize, static_cast<unsigned>(i));
            // Member i starts at i * kMemberSize, which is how copy_all() finds it: member 3 is at
            // 1,572,864.
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }();
    return all;
}

// Copies every member's bytes into one buffer kept by the thread (the memory's own pace), or
// into a buffer of its own per member, as a read returns them (`fresh`).
void copy_all(benchmark::State& state, bool fresh) {
    const auto& all = member_bytes();
    std::vector<std::uint8_t> kept(kMemberSize);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMembers; ++i) {
            // The vector's constructor zeroes its bytes, so the fresh case pays for allocation and
            // clearing on top of the copy. Otherwise it stays empty and must not be written to,
            // hence the choice of pointer below.
            std::vector<std::uint8_t> own(fresh ? kMemberSize : 0);
            std::uint8_t* out = fresh ? own.data() : kept.data();
            std::memcpy(out, all.data() + i * kMemberSize, kMemberSize);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(state.iterations() * kMembers * static_cast<std::int64_t>(kMemberSize));
}
void BM_CopyKept(benchmark::State& state) {
    copy_all(state, false);
}
void BM_CopyFresh(benchmark::State& state) {
    copy_all(state, true);
}
BENCHMARK(BM_CopyKept)
    ->Name("BM_CopyKept/threads")
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFresh)
    ->Name("BM_CopyFresh/threads")
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The buffer is allocated once, and each pass works on whatever the previous one left in it.
void BM_Keystream(benchmark::State& state) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(state.range(0)));
    const auto key = testkit::test_pack_key();
    for (auto _ : state) {
        vorn_3d::data::pack::seal(buf, 61, key);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// At 64 bytes the fixed cost of a call weighs most; at 1 MiB the cost per byte does.
BENCHMARK(BM_Keystream)->Arg(64)->Arg(4096)->Arg(1 << 20);

// One member's plain bytes and their raw deflate stream.
struct Member {
    // Must stay declared before deflated: members are initialized in declaration order, and
    // deflated is made from plain.
    std::vector<std::uint8_t> plain = texture_like(kMemberSize, 99);
    std::vector<std::uint8_t> deflated = testkit::deflate_raw(plain);
};

const Member& member() {
    static const Member m;
    return m;
}

void BM_InflateZlib(benchmark::State& state) {
    const auto& m = member();
    // One byte more than the data needs, so a correct result never fills the buffer.
    std::vector<std::uint8_t> out(m.plain.size() + 1);
    for (auto _ : state) {
        z_stream zs{};
        // Negative window bits select raw deflate, with no zlib header or checksum, to match
        // deflate_raw(). Setup and inflateEnd are inside the loop, so their cost is part of each
        // iteration.
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = const_cast<Bytef*>(m.deflated.data());
        zs.avail_in = static_cast<uInt>(m.deflated.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        // All input and enough room are given at once, so a single call with Z_FINISH must reach
        // the end of the stream; any other result counts as failure.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(m.plain.size()));
}
BENCHMARK(BM_InflateZlib);

void BM_InflateLibdeflate(benchmark::State& state) {
    const auto& m = member();
    std::vector<std::uint8_t> out(m.plain.size() + 1);
    // Allocated once and reused, unlike the zlib state above, which is set up anew for each
    // member.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        // Needed though its value is not read: given a null pointer here, libdeflate reports an
        // output shorter than the buffer as an error, and this buffer is one byte too long.
        std::size_t got = 0;
        if (libdeflate_deflate_decompress(d, m.deflated.data(), m.deflated.size(), out.data(),
                                          out.size(), &got) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(m.plain.size()));
}
BENCHMARK(BM_InflateLibdeflate);

void BM_Crc32Zlib(benchmark::State& state) {
    const auto& m = member();
    // Both CRC benchmarks start from 0, the initial value for a new checksum, and cover the whole
    // member in one call.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, m.plain.data(), m.plain.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(m.plain.size()));
}
BENCHMARK(BM_Crc32Zlib);

void BM_Crc32Libdeflate(benchmark::State& state) {
    const auto& m = member();
    for (auto _ : state)
        benchmark::DoNotOptimize(libdeflate_crc32(0, m.plain.data(), m.plain.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(m.plain.size()));
}
BENCHMARK(BM_Crc32Libdeflate);

}  // namespace
