#pragma once
// What the windowless interface tests share: a data folder of solid pictures and a scene
// context over it.

#include "assets/ctx.hpp"

#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace iface_gl {

using namespace vorn_3d;

struct DataFolder : ::testing::Test {
    // A solid `w` × `h` picture "Interface\{name}.jpg".
    void jpg(const std::string& name, std::uint32_t w, std::uint32_t h, testkit::Rgba c) {
        testkit::write_file(dir / ("Interface/" + name + ".ozj"),
                            testkit::ozj_file(w, h, testkit::solid_rgba(w, h, c)));
    }
    // The scene context over the folder as it is now.
    void open() {
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
    }

    testkit::TempDir dir;
    std::optional<Ctx> ctx;
};

}  // namespace iface_gl
