// The scripted death of the ostreva boss (model 467): a burst of joints at frame 8 of its death,
// then a second cry that raises the after-death flag the body pass breaks the body on.

#include "monster/monster.hpp"
#include "monster/special.hpp"

namespace vorn_3d::monster {

void Monster::zorvath_dying(SpecialDrawCtx& ctx, float& shake) {
    if (!special::is(*this, 467) || anim.action != 6)
        return;
    std::uint32_t& rng = ctx.random;
    const float f = anim.frame;
    if (f > 14.8f && stage == 90) {
        ctx.effects.sound_queue.push_back(477);
        shake = static_cast<float>(special::roll(rng, 8) - 8) * 0.1f;
        stage = 10;
        after_death = 1;
    } else if (f > 8.0f && stage >= 100) {
        ctx.effects.sound_queue.push_back(478);
        const glm::vec3 at = walker.position + glm::vec3(0.0f, 0.0f, 200.0f);
        for (std::int32_t i = 0; i <= 85; ++i) {
            const auto k = static_cast<float>(i * (special::roll(rng, 10) + 10));
            for (const std::uint32_t bitmap : {2060u, 2299u})
                ctx.effects.create_joint(rng, bitmap, at, at, {-10.0f, 0.0f, k}, 3,
                                         effects::joints::Owner::none(), 50.0f);
        }
        shake = static_cast<float>(special::roll(rng, 8) - 8) * 0.1f;
        stage = 90;
    }
}

}  // namespace vorn_3d::monster
