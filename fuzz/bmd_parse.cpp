// Fuzz target: the model file reader, on raw files of both versions.
#include "bmd.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)vorn_3d::bmd::Bmd::parse(std::span<const std::uint8_t>(data, size));
    return 0;
}
