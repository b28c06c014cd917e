/*
 * Poses the player model for one figure and reads two attachment points off the resulting bones.
 * The character overload reduces a character to a `HandFigure` and hands it on, and the caller's
 * `bones` serves as scratch space that ends up holding the pose.
 */
#include "character/hand_points.hpp"

#include "character/character.hpp"

namespace vorn_3d::character {

std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> hand_points(
    const HandFigure& figure, const model::Model* player, std::vector<math::Mat34>& bones) {
    if (!player)
        return {};
    player->pose(bones, figure.anim, model::rotation_of({0.0f, 0.0f, figure.facing}),
                 figure.head_angles, 0.0f);
    std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> out;
    // Bone 37 needs at least 38 bones, so a model with 40 yields the first point but not the
    // second.
    if (bones.size() >= 38)
        out.first =
            figure.position + figure.scale * math::transform({-10.0f, 0.0f, 10.0f}, bones[37]);
    if (bones.size() >= 43)
        out.second =
            figure.position + figure.scale * math::transform({0.0f, 0.0f, 0.0f}, bones[42]);
    return out;
}

HandFigure HandFigure::of(const Character& c) {
    return HandFigure{c.anim, c.walker.facing, c.head, c.scale, c.walker.position};
}

std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>> hand_points(
    const Character& character, const PlayerModels& models, std::vector<math::Mat34>& bones) {
    return hand_points(HandFigure::of(character), models.player ? &*models.player : nullptr, bones);
}

}  // namespace vorn_3d::character
