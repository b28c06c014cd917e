#pragma once
// The sample world with the front extras, written once per test program, and a windowless
// scene context over it for each test.

#include "assets/ctx.hpp"
#include "data/data.hpp"
#include "model/bmd.hpp"

#include <testkit/bmd_writer.hpp>
#include <testkit/front_data.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/sample_data.hpp>
#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace front_test {

class FrontData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (dir_)
            return;
        dir_ = new testkit::TempDir;
        auto written = testkit::write_sample_world(dir_->path());
        ASSERT_TRUE(written) << written.error();
        auto extras = testkit::write_front_extras(dir_->path());
        ASSERT_TRUE(extras) << extras.error();
    }

    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // A context over `root` (the shared folder by default).
    void open(const std::filesystem::path& root) {
        ctx.reset();
        auto data = vorn_3d::data::DataDir::open(root);
        ASSERT_TRUE(data) << data.error();
        auto made = vorn_3d::gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
    }
    void SetUp() override { open(dir_->path()); }
    void TearDown() override {
        if (ctx)
            ctx->end_scene();
    }

    static testkit::TempDir* dir_;
    std::optional<vorn_3d::Ctx> ctx;
};

inline testkit::TempDir* FrontData::dir_ = nullptr;

}  // namespace front_test
