/*
 * Hands out numbered file names for videos and screenshots but records and saves nothing: `start`
 * answers with an error string instead of a recorder, and `save_frame` only logs a warning.
 * Callers get it through `stand_in` as a plain `Capture`, which owns its two counters.
 */
#include "app/game_capture.hpp"

#include <vorn_client/log.hpp>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace vorn_3d::app::capture {

namespace {

class StandIn final : public Capture {
public:
    fs::path next_video(const fs::path& player_dir) override {
        return player_dir / fmt::format("kelvor-{}.mp4", videos_++);
    }
    std::expected<std::unique_ptr<Recorder>, std::string> start(
        const fs::path&, std::uint32_t, std::uint32_t, std::optional<sound::output::Capture>,
        float) override {
        return std::unexpected(std::string("video recording is not built yet"));
    }
    fs::path next_shot(const fs::path& player_dir) override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const auto name = fmt::format("ss-kelvor-{:%Y-%m-%d-%H-%M-%S}-{:04}.jpg", local, shots_);
        // Wraps to 0 after 9999 so the field keeps four digits; names made within one second
        // differ by this number alone.
        shots_ = (shots_ + 1) % 10000;
        return player_dir / name;
    }
    void save_frame(gfx::Gfx&, const gfx::Frame&, const fs::path&) override {
        vorn_client::log::logger("vorn_3d::screenshot")
            .warn("screenshot not saved: screenshots are not built yet");
    }

private:
    std::uint32_t videos_ = 0;
    std::uint32_t shots_ = 0;
};

}  // namespace

std::unique_ptr<Capture> stand_in() {
    return std::make_unique<StandIn>();
}

}  // namespace vorn_3d::app::capture
