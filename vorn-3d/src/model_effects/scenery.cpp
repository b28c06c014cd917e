// Lord skills, creatures and map scenery: their per-tick behaviours. Until they are written each
// one leaves its slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool butterfly(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool wisp(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool lord_skill(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool dragon_head(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool phoenix(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool tower_gate_plane(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                      float) {
    return false;
}

bool tree_glow(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool lightning_flash(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                     float) {
    return false;
}

bool pulsing_aura(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
