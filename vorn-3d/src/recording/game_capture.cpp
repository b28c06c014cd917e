/*
 * Puts the recorder and the screenshot code behind the app's capture interface by wrapping each
 * stage of a recording in a small adapter. Starting gives a running adapter that forwards frame
 * grabs; stopping it moves the encoder's remaining work into a stopped adapter, which the caller
 * can poll and then report once. Errors from starting and grabbing pass through unchanged.
 */
#include "recording/game_capture.hpp"

#include "recording/recording.hpp"
#include "recording/screenshot.hpp"

#include <utility>

namespace vorn_3d::recording {

namespace {

namespace cap = app::capture;

class Stopped final : public cap::Finishing {
public:
    // `path_` is declared before `finishing_`, so it is copied before the move empties the source;
    // it also keeps `path` usable after `report` has given the recording away.
    explicit Stopped(recording::Finishing finishing)
        : path_(finishing.path()), finishing_(std::move(finishing)) {}
    bool ended() const override { return !finishing_ || finishing_->done(); }
    bool report() override {
        if (!finishing_)
            return false;
        // Taken out before reporting, so a second call returns false without logging again. The
        // report joins the encoder thread, so calling it before `ended` is true blocks until the
        // video is written.
        recording::Finishing f = std::move(*finishing_);
        finishing_.reset();
        return recording::report(std::move(f));
    }
    const fs::path& path() const override { return path_; }

private:
    fs::path path_;
    std::optional<recording::Finishing> finishing_;
};

class Running final : public cap::Recorder {
public:
    explicit Running(recording::Recorder recorder) : recorder_(std::move(recorder)) {}
    std::expected<void, std::string> grab(gfx::Gfx& gfx, const gfx::Frame& frame,
                                          std::uint32_t width, std::uint32_t height,
                                          float clock) override {
        return grab_frame(recorder_, width, height, gfx, frame, clock);
    }
    std::unique_ptr<cap::Finishing> stop(float clock) override {
        return std::make_unique<Stopped>(recorder_.stop(clock));
    }

private:
    recording::Recorder recorder_;
};

class Machinery final : public cap::Capture {
public:
    fs::path next_video(const fs::path& player_dir) override { return next_path(player_dir); }
    std::expected<std::unique_ptr<cap::Recorder>, std::string> start(
        const fs::path& path, std::uint32_t width, std::uint32_t height,
        std::optional<sound::output::Capture> sound, float clock) override {
        auto started = recording::Recorder::start(path, width, height, std::move(sound), clock);
        if (!started)
            return std::unexpected(started.error());
        return std::make_unique<Running>(std::move(*started));
    }
    fs::path next_shot(const fs::path& player_dir) override { return shots_.next(player_dir); }
    bool save_frame(gfx::Gfx& gfx, const gfx::Frame& frame, const fs::path& path) override {
        return screenshot::save_frame(gfx, frame, path);
    }

private:
    screenshot::Shots shots_;
};

}  // namespace

std::unique_ptr<app::capture::Capture> game_capture() { return std::make_unique<Machinery>(); }

}  // namespace vorn_3d::recording
