// Rings, flashes, the water spout and the homing skull: their per-tick behaviours. Until they are
// written each one leaves its slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool charged_nova(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool fading_ring(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool lightning_ring(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                    float) {
    return false;
}

bool ground_ring(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool inferno_pieces(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&,
                    float) {
    return false;
}

bool flash(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool water_spout(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool homing_skull(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
