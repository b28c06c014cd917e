// The test kit's sample data folder opens as data and its pictures decode.

#include "data/data.hpp"
#include "start/startup.hpp"

#include "testkit/sample_data.hpp"
#include "testkit/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

namespace {

// The written folder has to pass the same search that start-up uses before it is opened, so it
// must hold a Logo folder too.
TEST(SampleData, IsFoundAndItsPicturesDecode) {
    testkit::TempDir tmp;
    ASSERT_TRUE(testkit::write_sample_data(tmp / "data").has_value());
    const std::vector<std::filesystem::path> candidates{tmp / "data"};
    EXPECT_EQ(vorn_3d::startup::find_data(candidates), tmp / "data");

    const auto data = vorn_3d::data::DataDir::open(tmp / "data");
    ASSERT_TRUE(data.has_value()) << data.error();
    // The names use backslashes, and read has to find the files under them.
    for (const char* name :
         {"Logo\\Login_Back01.jpg", "Logo\\Login_Back02.jpg", "Logo\\character_back01.jpg",
          "Logo\\character_back02.jpg", "Logo\\chasellight.jpg"}) {
        const auto bytes = data->read(name);
        ASSERT_TRUE(bytes.has_value()) << name;
        // The decoder starts 24 bytes in. Without this check a shorter file would make the
        // unsigned subtraction below wrap to a huge length.
        ASSERT_GT(bytes->size(), 24u);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load_from_memory(
            bytes->data() + 24, static_cast<int>(bytes->size() - 24), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr) << name;
        // Only the decoded size is checked, so the pixels can be released before the expectations.
        stbi_image_free(pixels);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
}

}  // namespace
