/*
 * Turns the text name of a timed-event step into its kind and stage by searching a fixed table
 * from the front.
 */
#include "scenes/world/castle.hpp"

#include <fmt/format.h>
#include <array>
#include <utility>

namespace vorn_3d::scenes::world::castle {

namespace {

using Kind = CastleStep::Kind;

// Names count stages from 1 but the stored stage counts from 0, so "chaos-fall3" gives ChaosFall
// with stage 2. The declared size has to match the rows: with too few, the leftover entries would
// have an empty name and turn an empty text into Start.
constexpr std::array<std::pair<std::string_view, CastleStep>, 22> kNames{{
    {"start", {Kind::Start, 0}},
    {"swing", {Kind::Swing, 0}},
    {"bridge", {Kind::Bridge, 0}},
    {"gate", {Kind::Gate, 0}},
    {"carry", {Kind::Carry, 0}},
    {"countdown", {Kind::Countdown, 0}},
    {"won", {Kind::Won, 0}},
    {"lost", {Kind::Lost, 0}},
    {"end", {Kind::End, 0}},
    {"square-countdown", {Kind::SquareCountdown, 0}},
    {"square-result", {Kind::SquareResult, 0}},
    {"chaos-start", {Kind::ChaosStart, 0}},
    {"chaos-arm1", {Kind::ChaosArm, 0}},
    {"chaos-arm2", {Kind::ChaosArm, 1}},
    {"chaos-arm3", {Kind::ChaosArm, 2}},
    {"chaos-fall1", {Kind::ChaosFall, 0}},
    {"chaos-fall2", {Kind::ChaosFall, 1}},
    {"chaos-fall3", {Kind::ChaosFall, 2}},
    {"chaos-countdown", {Kind::ChaosCountdown, 0}},
    {"chaos-won", {Kind::ChaosWon, 0}},
    {"chaos-lost", {Kind::ChaosLost, 0}},
    {"chaos-end", {Kind::ChaosEnd, 0}},
}};

}  // namespace

std::expected<CastleStep, std::string> CastleStep::from_str(std::string_view text) {
    for (const auto& [name, step] : kNames) {
        if (name == text)
            return step;
    }
    // An empty text ends here too, because no row has an empty name.
    return std::unexpected(fmt::format("`{}`: not a castle step", text));
}

}  // namespace vorn_3d::scenes::world::castle
