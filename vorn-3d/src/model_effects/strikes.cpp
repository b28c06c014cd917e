// Strikes bound to an actor: their per-tick behaviours. Until they are written each one leaves its
// slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool actor_strike(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
