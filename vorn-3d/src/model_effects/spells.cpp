// Elemental spell models: their per-tick behaviours. Until they are written each one leaves its
// slot to the common steps (animation, motion, life).

#include "model_effects/behaviours.hpp"

namespace vorn_3d::model_effects::behaviour {

bool ice_crystal(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool fire_ball(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool poison_cloud(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool magic_orb(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool ground_storm(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool storm_cloud(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

bool snow_ball(MadeSlot&, std::size_t, const ParentView&, TickEnv&, std::vector<Made>&, float) {
    return false;
}

}  // namespace vorn_3d::model_effects::behaviour
