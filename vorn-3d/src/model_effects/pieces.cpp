// Falling pieces and ground shocks: their per-tick behaviours. Until they are written each one
// leaves its slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool tumbling_piece(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                    float) {
    return false;
}

bool falling_dungeon_stone(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                           float) {
    return false;
}

bool blast_ball(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool quake_piece(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

void coffin_lid(MadeSlot&, bool, std::int16_t, TickEnv&, std::vector<Made>&) {}

}  // namespace vorn_3d::model_effects::behaviour
