#pragma once
// A player for interface tests that records every clip it is asked to play.

#include "ui/button.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testkit {

class RecordingSound final : public vorn_3d::ui::Player {
public:
    void play(std::uint16_t clip) override { played.push_back(clip); }
    std::size_t count(std::uint16_t clip) const {
        return static_cast<std::size_t>(std::count(played.begin(), played.end(), clip));
    }
    std::vector<std::uint16_t> played;
};

}  // namespace testkit
