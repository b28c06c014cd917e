#pragma once
// The generated sample world (with its monsters) and a windowless context over it, made once
// for a whole benchmark program, and the milliseconds a stretch of a frame took. With
// VORN_BENCH_WORLD naming a folder, the world is read from there, written there first when the
// folder holds none yet: two builds compared on one folder draw the same world.

#include "assets/ctx.hpp"

#include <testkit/sample_data.hpp>
#include <testkit/sample_monsters.hpp>
#include <testkit/temp_dir.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace sample_world {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct World {
    testkit::TempDir dir;
    std::optional<vorn_3d::Ctx> ctx;

    World() {
        const char* given = std::getenv("VORN_BENCH_WORLD");
        const std::filesystem::path root = given ? std::filesystem::path(given) : dir.path();
        // The mark is written last, so a folder whose writing was cut short is written again.
        const std::filesystem::path mark = root / ".sample-world";
        if (!given || !std::filesystem::exists(mark)) {
            if (auto w = testkit::write_sample_world(root); !w)
                throw std::runtime_error(w.error());
            if (auto m = testkit::write_sample_monsters(root); !m)
                throw std::runtime_error(m.error());
            std::ofstream{mark};
        }
        auto data = vorn_3d::data::DataDir::open(root);
        if (!data)
            throw std::runtime_error(data.error());
        auto made = vorn_3d::gfx::headless_ctx(*data);
        if (!made)
            throw std::runtime_error(made.error());
        ctx.emplace(*std::move(made));
    }
};

inline World& world() {
    static World w;
    return w;
}

}  // namespace sample_world
