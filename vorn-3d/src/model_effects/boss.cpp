// Boss pieces and summons: their per-tick behaviours. Until they are written each one leaves its
// slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool boss_summons(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

void boss_piece(MadeSlot&, bool, std::int16_t, TickEnv&, std::vector<Made>&) {}

}  // namespace vorn_3d::model_effects::behaviour
