#pragma once
// What maps 37 to 39 share: the kinds drawn late, the glow helpers maps 37 and 38 use.

#include <cstdint>
#include <span>

namespace vorn_3d::effects {
struct Effects;
}

namespace vorn_3d::objects {

struct Object;
struct AfterCtx;
struct BoneCtx;

// The kinds of maps 37..39 drawn by the later pass (none on other maps).
std::span<const std::uint32_t> later_kinds(std::uint8_t map);

// Sparks and a glow at bone 4 (models of at least 5 bones): a particle and a chance of a
// joint per tick taken, a sprite per frame.
void variant_sparks(Object& object, AfterCtx& ctx, std::uint32_t joint_sub_kind,
                    float joint_scale);
// A faint glow sprite at each of the first ten bones.
void variant_glow_pass(const BoneCtx& bones, effects::Effects& effects);

}  // namespace vorn_3d::objects
