// The body pass of the ostreva family (models 466 to 472). Until its extra mesh passes are
// built it draws nothing and says so, and the monster is drawn with the default body pass.

#include "monster/monster.hpp"

namespace vorn_3d::monster {

bool Monster::render_ostreva_body(const model::Model&, const MonsterModels&,
                                  const std::array<std::optional<gfx::TexId>, 4>&, model::Posed&,
                                  gfx::Frame&, const model::Draw&, float, const glm::vec3&,
                                  const terrain::Terrain*, const SpecialDrawCtx*, float) const {
    return false;
}

}  // namespace vorn_3d::monster
