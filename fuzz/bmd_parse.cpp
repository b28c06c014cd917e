// Fuzz target: the model file reader, on raw files of both versions.
#include "fuzz.hpp"

#include "data/keys.hpp"
#include "model/bmd.hpp"

#include <testkit/bmd_writer.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)vorn_3d::bmd::Bmd::parse(std::span<const std::uint8_t>(data, size));
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    auto model = testkit::sample_model();
    return {testkit::bmd_v10(model), testkit::bmd_v12(model, vorn_3d::data::default_file_cipher())};
}
