#pragma once
// The steps of the timed events (Vesper Spire, Gloam Court, Riven Crag) that the world scene
// plays in an offline run as if the server had sent them.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vorn_3d::scenes::world::castle {

struct CastleStep {
    // In this order; the number of a step is its kind's value.
    enum class Kind : std::uint8_t {
        Start,  // Vesper Spire
        Swing,
        Bridge,
        Gate,
        Carry,
        Countdown,
        Won,
        Lost,
        End,
        SquareCountdown,  // Gloam Court
        SquareResult,
        ChaosStart,  // Riven Crag
        ChaosArm,    // with a stage 0..=2
        ChaosFall,   // with a stage 0..=2
        ChaosCountdown,
        ChaosWon,
        ChaosLost,
        ChaosEnd,
    };

    Kind kind = Kind::Start;
    // 0..=2 for ChaosArm and ChaosFall ("chaos-arm1" is stage 0); 0 for every other kind.
    std::uint8_t stage = 0;

    // The step named exactly (case-sensitive, no trimming) by `text`, or "`{text}`: not a castle
    // step".
    static std::expected<CastleStep, std::string> from_str(std::string_view text);

    std::uint8_t number() const { return static_cast<std::uint8_t>(kind); }

    friend bool operator==(const CastleStep&, const CastleStep&) = default;
};

}  // namespace vorn_3d::scenes::world::castle
