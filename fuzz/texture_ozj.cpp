// Fuzz target: the ozj texture decoder (a 24-byte wrapper, then JPEG) on hostile files. A file
// gives a whole picture of a size within bounds, or none.
#include "fuzz.hpp"
#include "texture_check.hpp"

#include <testkit/texture_writer.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    texture_check::decode_and_check("fuzz.ozj", data, size);
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    return {testkit::ozj_file(8, 8, texture_check::gradient(8, 8), 100),
            testkit::ozj_file(16, 4, texture_check::gradient(16, 4), 40),
            testkit::ozj_file(3, 5, testkit::solid_rgba(3, 5, {200, 10, 10, 255}), 75)};
}
