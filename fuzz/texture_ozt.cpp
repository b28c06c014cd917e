// Fuzz target: the ozt texture decoder (a 4-byte wrapper, then a 32-bit TGA) on hostile files.
// A file gives a whole picture of a size within bounds, or none.
#include "fuzz.hpp"
#include "texture_check.hpp"

#include <testkit/texture_writer.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    texture_check::decode_and_check("fuzz.ozt", data, size);
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    return {testkit::ozt_file(4, 4, texture_check::gradient(4, 4)),
            testkit::ozt_file(7, 2, texture_check::gradient(7, 2)),
            testkit::ozt_file(1, 1, testkit::solid_rgba(1, 1, {0, 0, 0, 0}))};
}
