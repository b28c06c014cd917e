/*
 * Poses a monster's class model and derives from the result the world points, play speed and
 * weapon-trail segments its specials draw. The caller owns the bone buffer, and pose must fill it
 * before point can read it. Trail sampling runs that pair repeatedly on a copied animation state,
 * leaving the monster's own untouched.
 */
#include "monster/special.hpp"

#include "model/pose.hpp"

namespace vorn_3d::monster::special {

const ClassModel* pose(const Monster& m, const MonsterModels& models,
                       std::vector<math::Mat34>& bones, const model::Anim& anim) {
    const ClassModel* cm = models.class_model(m.cls->model);
    if (!cm)
        return nullptr;
    cm->model.pose(bones, anim, model::rotation_of(facing(m)), {0.0f, 0.0f}, 0.0f);
    return cm;
}

glm::vec3 point(const Monster& m, std::span<const math::Mat34> bones, std::size_t bone,
                glm::vec3 offset) {
    if (bone >= bones.size())
        return m.walker.position;
    return m.walker.position + m.scale * math::transform(offset, bones[bone]);
}

float play_speed(const Monster& m, const MonsterModels& models) {
    const ClassModel* cm = models.class_model(m.cls->model);
    if (!cm || m.anim.action >= cm->play.size())
        return 0.0f;
    return cm->play[m.anim.action].speed;
}

void sample_trail(const Monster& m, const MonsterModels& models, std::vector<math::Mat34>& bones,
                  effects::Effects& fx, std::uint16_t id, const TrailSpec& spec) {
    if (!models.class_model(m.cls->model))
        return;
    const float s = play_speed(m, models);
    model::Anim anim = m.anim;
    float c = m.anim.frame - s;
    // With speed 0.25 at frame 4.0, ten steps sample 3.75, 3.775 and so on to 3.975.
    for (std::int32_t i = 0; i < spec.steps; ++i) {
        anim.frame = c;
        // Overwrites the shared buffer, which afterwards holds the last sub-step, not the current
        // frame.
        pose(m, models, bones, anim);
        for (const BonePair& p : spec.pairs)
            fx.create_blur(id, 0, point(m, bones, p.a, p.offset_a), point(m, bones, p.b, p.offset_b),
                           spec.colour, spec.kind, spec.short_life, p.key);
        c += s / 10.0f;
    }
}

}  // namespace vorn_3d::monster::special
