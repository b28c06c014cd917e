#pragma once
// The sample world with the front extras, written once per test program, and a windowless
// scene context over it for each test. The sample raven gains the two meshes the raven's drawing
// uses (its grade body and its wings), copies of its own two, so that the backdrop shows it.

#include "bmd.hpp"
#include "ctx.hpp"
#include "data/data.hpp"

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
        widen_raven(dir_->path());
    }

    static void widen_raven(const std::filesystem::path& root) {
        std::filesystem::path file;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            std::string rel = std::filesystem::relative(e.path(), root).generic_string();
            std::transform(rel.begin(), rel.end(), rel.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (rel == "skill/raven.bmd")
                file = e.path();
        }
        ASSERT_FALSE(file.empty()) << "the sample world has no raven";
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto raven = vorn_3d::bmd::Bmd::parse(bytes);
        ASSERT_TRUE(raven) << raven.error();
        ASSERT_EQ(raven->meshes.size(), 2u);
        raven->meshes.push_back(raven->meshes[0]);
        raven->meshes.push_back(raven->meshes[1]);
        const auto out = testkit::bmd_v10(*raven);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(out.data()),
                   static_cast<std::streamsize>(out.size()));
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
