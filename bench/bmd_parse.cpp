// Parsing a model file of about 5 MB (version 12, so deciphering is included), against its
// parts: the decipher step alone and reading the file from the (cached) disk. The goal is a
// parse within 3 times the read.
#include "data/data.hpp"
#include "model/bmd.hpp"

#include <testkit/bmd_writer.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>


namespace {

using namespace vorn_3d::bmd;

// Builds one synthetic model in memory, enciphers it into file bytes, and times three operations
// on those bytes. The parse takes the whole file, the decipher step takes the file without its
// first 8 bytes, and the read fetches a copy written to a temporary folder. Each benchmark builds
// its own copy before its timed loop, so generation never counts. The writer and the decipher step
// must use the same default cipher.
std::vector<std::uint8_t> five_megabyte_model() {
    Bmd m;
    m.name = "Bench";
    for (int mi = 0; mi < 10; ++mi) {
        Mesh mesh;
        for (int i = 0; i < 4000; ++i) {
            // i % 40 stays within 0 to 39, the range of the 40 bones added below.
            mesh.vertices.push_back({static_cast<std::int16_t>(i % 40), {1.0f * i, 2.0f, 3.0f}});
            mesh.normals.push_back(
                {static_cast<std::int16_t>(i % 40), {0, 0, 1}, static_cast<std::int16_t>(i)});
            mesh.tex_coords.emplace_back(0.5f, 0.25f);
        }
        for (int i = 0; i < 4000; ++i)
            mesh.triangles.push_back({3, {0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}});
        mesh.texture_name = "Body_R.jpg";
        m.meshes.push_back(std::move(mesh));
    }
    for (int a = 0; a < 40; ++a)
        m.actions.push_back({20, a % 4 == 0, {}});
    // Only locked actions (0, 4, up to 36) get positions, one per key, so 20 each.
    for (auto& a : m.actions) {
        if (a.lock_positions)
            a.positions.assign(a.key_count, glm::vec3(0, 0, 1));
    }
    for (int b = 0; b < 40; ++b) {
        // The bones form a single chain: bone 0 gets -1, bone 39 gets 38.
        Bone bone{false, "Bone", static_cast<std::int16_t>(b - 1), {}};
        for (const auto& a : m.actions) {
            // Each bone needs one entry per model action, in the same order, with that action's
            // key count: 40 x 40 x 20 = 32,000 keys in all.
            BoneAction ba;
            for (int k = 0; k < a.key_count; ++k)
                ba.keys.push_back({{1, 2, 3}, {0.1f * k, 0.2f, 0.3f}, {}});
            bone.actions.push_back(std::move(ba));
        }
        m.bones.push_back(std::move(bone));
    }
    return testkit::bmd_v12(m, vorn_3d::data::default_file_cipher());
}

void BM_ParseModel5MB(benchmark::State& state) {
    // Static because the library may call this function several times while settling the iteration
    // count.
    static const auto file = five_megabyte_model();
    for (auto _ : state) {
        auto model = Bmd::parse(file);
        if (!model)
            state.SkipWithError(model.error().c_str());
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_ParseModel5MB)->Unit(benchmark::kMillisecond);

void BM_DecipherBody5MB(benchmark::State& state) {
    static const auto file = five_megabyte_model();
    const auto body = std::span<const std::uint8_t>(file).subspan(8);
    for (auto _ : state) {
        auto plain = decipher(body, vorn_3d::data::default_file_cipher());
        benchmark::DoNotOptimize(plain.data());
    }
    // The rate counts only the bytes deciphered, 8 fewer than the file.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_DecipherBody5MB)->Unit(benchmark::kMillisecond);

// Reading the same file whole through the data folder, from the page cache.
void BM_ReadModelFile5MB(benchmark::State& state) {
    static const auto file = five_megabyte_model();
    const testkit::TempDir dir;
    testkit::write_file(dir / "Player/Bench.bmd", file);
    // The folder object is declared earlier, so it outlives this reader.
    auto data = vorn_3d::data::DataDir::open(dir.path());
    if (!data) {
        state.SkipWithError(data.error().c_str());
        return;
    }
    for (auto _ : state) {
        // The backslash name must resolve to the file written above with a forward slash.
        auto bytes = data->read("Player\\Bench.bmd");
        if (!bytes)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ReadModelFile5MB)->Unit(benchmark::kMillisecond);

}  // namespace
