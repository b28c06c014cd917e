// Gfx::render_to_pixels at 1024 × 768: render, wait and read the picture back; and the read-back
// alone beside GL's own glReadPixels of the same target, and beside a recording's grab of it,
// in the same run.

#include "gfx/gfx.hpp"
#include "gfx/gl.hpp"
#include "recording/recording.hpp"

#include <testkit/render.hpp>
#include <testkit/temp_dir.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace vorn_3d::gfx;

namespace {

Frame sixteen_bitmaps() {
    Frame frame = testkit::blank_frame(1024, 768, {0.1f, 0.2f, 0.3f, 1.0f});
    frame.screen_view();
    for (int i = 0; i < 16; ++i)
        frame.bitmap(WHITE, {.blend = state::BLEND_ALPHA}, {float(i) * 40, float(i) * 30, 160, 120},
                     {0, 0, 1, 1}, {1, 0.5f, 0.25f, 0.5f});
    return frame;
}

// A recording whose "ffmpeg" (alone on PATH while it starts) takes the pictures and drops them.
class DroppingRecorder {
public:
    using Started = std::expected<vorn_3d::recording::Recorder, std::string>;
    DroppingRecorder() : started_(start(dir_)) {}
    vorn_3d::recording::Recorder* get() { return started_ ? &*started_ : nullptr; }
    const std::string& error() const { return started_.error(); }

private:
    static Started start(const testkit::TempDir& dir) {
        const auto program = dir / "ffmpeg";
        std::ofstream(program) << "#!/bin/sh\ncase \" $* \" in *\" -encoders \"*) exit 0;; esac\n"
                                  "exec /bin/cat > /dev/null\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        const std::string kept = old ? old : "";
        setenv("PATH", dir.path().c_str(), 1);
        auto started = vorn_3d::recording::Recorder::start(dir / "v.mp4", 1024, 768, std::nullopt, 0.0f);
        setenv("PATH", kept.c_str(), 1);
        return started;
    }
    testkit::TempDir dir_;
    Started started_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void render_each(benchmark::State& bench, Gfx& gfx, const Frame& frame) {
    for (auto _ : bench) {
        auto pixels = gfx.render_to_pixels(frame);
        benchmark::DoNotOptimize(pixels.data());
    }
    bench.SetBytesProcessed(bench.iterations() * 1024 * 768 * 4);
}

// Runs `body` with a windowless renderer and the frame, or skips where there is no GL.
template <class Body>
void on_gfx(benchmark::State& bench, Body body) {
    auto made = testkit::windowless_gfx();
    if (!made) {
        bench.SkipWithError(made.error().c_str());
        return;
    }
    body(**made, sixteen_bitmaps());
}

void BM_RenderToPixels(benchmark::State& bench) {
    on_gfx(bench, [&](Gfx& gfx, const Frame& frame) { render_each(bench, gfx, frame); });
}
BENCHMARK(BM_RenderToPixels)->Unit(benchmark::kMillisecond);

// Each iteration renders the frame and waits for it untimed, then times one of four reads in
// turn: `Gfx::read_back` into a vector kept from frame to frame (as the windowless run and the
// world frame benchmark read), `Gfx::read_back` returning a fresh vector (the cost of a picture
// read into new memory), glReadPixels alone into a kept buffer with GL's own packing, rows bottom
// first, and a recording's grab with a video frame due, reading into a buffer its encoder thread
// handed back and sending it there. Reports each one's median (the grab's over the grabs that
// sent a picture, and how many did not) and the kept read-back's ratio to glReadPixels.
void read_each(benchmark::State& bench, Gfx& gfx, const Frame& frame) {
    DroppingRecorder recorder;
    if (!recorder.get()) {
        bench.SkipWithError(recorder.error().c_str());
        return;
    }
    std::vector<std::uint8_t> kept, raw(1024 * 768 * 4);
    gfx.render_to_pixels(frame, kept);
    const bool invert = epoxy_has_gl_extension("GL_MESA_pack_invert");
    std::vector<double> times[4];
    using Clock = std::chrono::steady_clock;
    std::uint64_t n = 0, not_sent = 0;
    float clock_ms = 0.0f;
    for (auto _ : bench) {
        bench.PauseTiming();
        gfx.submit(frame, Target::offscreen(), 0, 0, 1024, 768);
        gfx.wait_idle();
        bench.ResumeTiming();
        const auto t = Clock::now();
        bool timed = true;
        switch (n % 4) {
            case 0:
                gfx.read_back(kept);
                benchmark::DoNotOptimize(kept.data());
                break;
            case 1: {
                auto fresh = gfx.read_back();
                benchmark::DoNotOptimize(fresh.data());
                break;
            }
            case 3: {
                const auto sent = recorder.get()->frames();
                auto grabbed = recorder.get()->grab(
                    1024, 768, [&](std::vector<std::uint8_t>& pixels) { gfx.read_back(pixels); },
                    clock_ms);
                clock_ms += 40.0f;
                if (!grabbed) {
                    bench.SkipWithError(grabbed.error().c_str());
                    return;
                }
                timed = recorder.get()->frames() > sent;
                not_sent += timed ? 0 : 1;
                break;
            }
            default:
                // The read framebuffer and packing are the ones the read-backs left bound.
                if (invert)
                    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
                glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
                if (invert)
                    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
                benchmark::DoNotOptimize(raw.data());
                break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        if (timed)
            times[n % 4].push_back(ms);
        ++n;
    }
    const double read_back = median(times[0]), gl = median(times[2]);
    bench.counters["read_back_ms"] = read_back;
    bench.counters["returned_ms"] = median(times[1]);
    bench.counters["glReadPixels_ms"] = gl;
    bench.counters["grab_ms"] = median(times[3]);
    bench.counters["grabs_not_sent"] = static_cast<double>(not_sent);
    bench.counters["read_back_over_gl"] = gl > 0.0 ? read_back / gl : 0.0;
}
void ReadBackBesideGlReadPixels(benchmark::State& bench) {
    on_gfx(bench, [&](Gfx& gfx, const Frame& frame) { read_each(bench, gfx, frame); });
}
BENCHMARK(ReadBackBesideGlReadPixels)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
