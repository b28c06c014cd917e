#pragma once
// The per-kind behaviours the tick dispatches to, one function per behaviour, grouped by
// family in their own files. A main behaviour answers true to end its slot once its
// follow-ups are made; a second-group behaviour (coffin lids, boss pieces) sees only whether
// its parent exists and the parent's `param`. Behaviours change their own slot, the scene
// through `TickEnv`, and append model effects to `follow_ups`, which the tick creates after
// the call; they never create model effects themselves. A sprite is added with
// `Effects::add_sprite`, its random draws made before the call, so they are made even when
// no sprite record is free.

#include "model_effects/model_effects.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn_3d::model_effects::behaviour {

using Main = bool (*)(MadeSlot& made, std::size_t slot, const ParentView& parent, TickEnv& env,
                      std::vector<Made>& follow_ups, float glow);
using Second = void (*)(MadeSlot& made, bool parent_exists, std::int16_t parent_param, TickEnv& env,
                        std::vector<Made>& follow_ups);

#define VORN_MAIN_BEHAVIOUR(name)                                                       \
    bool name(MadeSlot& made, std::size_t slot, const ParentView& parent, TickEnv& env, \
              std::vector<Made>& follow_ups, float glow)

// Falling pieces and ground shocks (pieces.cpp).
VORN_MAIN_BEHAVIOUR(tumbling_piece);
VORN_MAIN_BEHAVIOUR(falling_dungeon_stone);
VORN_MAIN_BEHAVIOUR(blast_ball);
VORN_MAIN_BEHAVIOUR(quake_piece);
void coffin_lid(MadeSlot& made, bool parent_exists, std::int16_t parent_param, TickEnv& env,
                std::vector<Made>& follow_ups);

// Elemental spell models (spells.cpp).
VORN_MAIN_BEHAVIOUR(ice_crystal);
VORN_MAIN_BEHAVIOUR(fire_ball);
VORN_MAIN_BEHAVIOUR(poison_cloud);
VORN_MAIN_BEHAVIOUR(magic_orb);
VORN_MAIN_BEHAVIOUR(ground_storm);
VORN_MAIN_BEHAVIOUR(storm_cloud);
VORN_MAIN_BEHAVIOUR(snow_ball);

// Arrows and shots (shots.cpp).
VORN_MAIN_BEHAVIOUR(arrow_shot);

// Strikes bound to an actor (strikes.cpp).
VORN_MAIN_BEHAVIOUR(actor_strike);

// Lord skills, creatures and map scenery (scenery.cpp).
VORN_MAIN_BEHAVIOUR(butterfly);
VORN_MAIN_BEHAVIOUR(wisp);
VORN_MAIN_BEHAVIOUR(lord_skill);
VORN_MAIN_BEHAVIOUR(dragon_head);
VORN_MAIN_BEHAVIOUR(phoenix);
VORN_MAIN_BEHAVIOUR(tower_gate_plane);
VORN_MAIN_BEHAVIOUR(tree_glow);
VORN_MAIN_BEHAVIOUR(lightning_flash);
VORN_MAIN_BEHAVIOUR(pulsing_aura);

// Boss pieces and summons (boss.cpp).
VORN_MAIN_BEHAVIOUR(boss_summons);
void boss_piece(MadeSlot& made, bool parent_exists, std::int16_t parent_param, TickEnv& env,
                std::vector<Made>& follow_ups);

// Texture-kind model effects (texture_kinds.cpp).
VORN_MAIN_BEHAVIOUR(texture_kind);

// Rings, flashes, water spout and homing skull (rings.cpp).
VORN_MAIN_BEHAVIOUR(charged_nova);
VORN_MAIN_BEHAVIOUR(fading_ring);
VORN_MAIN_BEHAVIOUR(lightning_ring);
VORN_MAIN_BEHAVIOUR(ground_ring);
VORN_MAIN_BEHAVIOUR(inferno_pieces);
VORN_MAIN_BEHAVIOUR(flash);
VORN_MAIN_BEHAVIOUR(water_spout);
VORN_MAIN_BEHAVIOUR(homing_skull);

#undef VORN_MAIN_BEHAVIOUR

// The main behaviour of a kind and sub kind, null when it has none (it only animates, moves
// and counts down).
Main main_of(std::uint16_t kind, std::int32_t sub_kind);
// The second-group behaviour of a kind and sub kind, null for every main-call kind.
Second second_of(std::uint16_t kind, std::int32_t sub_kind);

}  // namespace vorn_3d::model_effects::behaviour

namespace vorn_3d::model_effects {
// The sprites a kind-2017 or kind-2018 effect adds for one drawn frame.
void sprite_line(MadeSlot& made, effects::Effects& effects);
}  // namespace vorn_3d::model_effects
