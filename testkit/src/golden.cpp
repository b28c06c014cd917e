/*
 * Compares a picture with a stored PNG and returns how many pixels are off. With the environment
 * variable set to 1 it rewrites the PNG first, then still reads it back and compares.
 */
#include "testkit/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testkit {

std::size_t golden_differences(const Picture& got, const std::filesystem::path& golden,
                               int tolerance) {
    if (const char* update = std::getenv("VORN_UPDATE_GOLDEN");
        update && std::string_view(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        EXPECT_TRUE(write_png(golden, got));
    }
    const auto kept = read_png(golden);
    if (!kept) {
        ADD_FAILURE() << "no golden picture " << golden << ": " << kept.error();
        // An unreadable or differently sized golden counts the whole picture as off.
        return got.rgba.size() / 4;
    }
    if (kept->width != got.width || kept->height != got.height)
        return got.rgba.size() / 4;
    std::size_t off = 0;
    // Alpha is left out, and the break counts a pixel once.
    for (std::size_t i = 0; i < got.rgba.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int{kept->rgba[i + c]} - int{got.rgba[i + c]}) > tolerance) {
                ++off;
                break;
            }
    return off;
}

}  // namespace testkit
