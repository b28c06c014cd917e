#pragma once
// The two points of a player figure where carried effects are attached: the hand and the back.

#include "model/model.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace vorn_3d::character {

struct Character;
struct PlayerModels;

// What the hand points read of a figure.
struct HandFigure {
    model::Anim anim;
    float facing = 0.0f;          // degrees about z
    glm::vec2 head_angles{0.0f};  // degrees
    float scale = 1.0f;
    glm::vec3 position{0.0f};

    static HandFigure of(const Character& character);
};

// Poses the player model (null when it failed to load: both points absent) into `bones` and
// gives bone 37 at (-10, 0, 10) and the origin of bone 42, each scaled and moved to the figure;
// a point whose bone the model lacks is absent.
std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> hand_points(
    const HandFigure& figure, const model::Model* player, std::vector<math::Mat34>& bones);
// The same for a character, posed with the player skeleton of `models`.
std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> hand_points(
    const Character& character, const PlayerModels& models, std::vector<math::Mat34>& bones);

}  // namespace vorn_3d::character
