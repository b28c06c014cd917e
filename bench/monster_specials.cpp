// The event-map specials over a crowd of 200 monsters, once a tick and once a frame: most are
// of other families and return on their model id; the family ones pose a 120-bone model.
#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/monster.hpp"
#include "objects/objects.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <benchmark/benchmark.h>

#include <deque>

namespace {

using namespace vorn_3d;

// Holds all that the specials work on, so that one object can be ticked, drawn and emptied
// repeatedly. Members initialise in the order declared, and `textures` must stay above `fx`, whose
// initialiser loads from it.
struct Crowd {
    testkit::TextureSlots slots;
    testkit::FakeTextures textures;
    monster::MonsterModels models;
    character::PlayerModels players;
    effects::Effects fx = effects::Effects::load(textures, 0);
    model_effects::ModelEffects made = model_effects::ModelEffects::without_models();
    objects::Objects objects;
    // A deque leaves its existing elements in place when it grows at the end, so a reference to an
    // earlier class stays valid while the crowd is being filled.
    std::deque<monster::MonsterClass> classes;
    std::deque<monster::Monster> monsters;
    // Working storage for poses, lent to each monster in turn so that its capacity is reused
    // across the crowd.
    std::vector<math::Mat34> bones;
    std::uint32_t rng = 1;
    float shake = 0.0f;

    // `family` of every 10 monsters are of the event-map families, the rest of model 403.
    explicit Crowd(int family) {
        testkit::ModelBuilder b("Class");
        for (int i = 0; i < 120; ++i)
            b.bone(-1);
        // The 11 actions match the 11 play entries given to each class model below; the two counts
        // belong together.
        for (int a = 0; a < 11; ++a)
            b.action(10);
        b.box(b.mesh("body.jpg", 0), {-40, -40, 0}, {40, 40, 100});
        const bmd::Bmd bmd = b.build();
        const std::uint16_t ids[]{467, 471, 497, 499, 503, 507, 515, 517, 518, 519};
        for (int i = 0; i < 200; ++i) {
            // With `family` 1, monsters 0, 10, 20 and so on take the ten ids in turn, giving 20
            // family monsters with each id twice. With 10, all 200 are family monsters, and each
            // block of ten shares an id.
            const std::uint16_t id = i % 10 < family ? ids[(i / 10) % 10] : 403;
            // Each id gets its model once, at its first monster; later monsters of that id share
            // it.
            if (!models.class_model(id))
                models.models.insert_or_assign(
                    id, monster::ClassModel{model::Model::with_textures(bmd, slots, "", 1, 0),
                                            std::vector<character::ActionPlay>(
                                                11, character::ActionPlay{0.4f, 0, false})});
            monster::MonsterClass c;
            c.model = id;
            classes.push_back(c);
            // Places the crowd in 4 rows of 50, from (10, 10) to (59, 13).
            monsters.emplace_back(classes.back(), 10 + i % 50, 10 + i / 50, nullptr);
            // Actions 0 to 4 and frames 0 to 8 stay within the 11 actions of 10 keys built above.
            // The pairs repeat only after 45 monsters, so the poses vary.
            monsters.back().anim.action = static_cast<std::uint32_t>(i % 5);
            monsters.back().anim.frame = static_cast<float>(i % 9);
        }
    }
    void tick_and_frame(float clock) {
        monster::SpecialTickCtx t{fx, made, rng, nullptr, clock};
        monster::SpecialDrawCtx d{fx, made, rng, clock, 1, 0, 1, 0};
        std::uint16_t id = 0;
        for (monster::Monster& m : monsters) {
            // One draw context serves the whole crowd, so the owner must be updated before the
            // drawing calls of each monster. The calls that take `id` directly get the same
            // number.
            d.owner_id = id;
            m.tick_pellgard(models, players, bones, t, id);
            m.tick_ostreva(models, players, bones, t);
            m.tick_dunmere(t, std::nullopt);
            m.swing_trails(models, players, bones, fx, id);
            m.dunmere_trails(models, players, bones, fx, rng, id, std::nullopt);
            m.zorvath_dying(d, shake);
            m.render_ostreva(models, players, bones, d,
                             {shake, objects.water, objects.stones, false});
            m.render_tamsel(models, players, bones, std::nullopt, d);
            m.render_pellgard(models, players, bones, d);
            benchmark::DoNotOptimize(m.render_dunmere(models, players, bones, d));
            ++id;
        }
    }
    // What the scene does between frames: the sprites drawn, the sounds played, the pools
    // emptied (standing in for their ageing).
    void reset() {
        for (auto& s : fx.sprites)
            s.live = 0;
        for (auto& p : fx.particles)
            p.live = 0;
        // Assigning as many default entries as there already are empties the pool without changing
        // its size.
        fx.joints.assign(fx.joints.size(), {});
        fx.blurs.assign(fx.blurs.size(), {});
        made.slots.fill({});
        fx.sound_queue.clear();
    }
};

void BM_SpecialsOfACrowd(benchmark::State& state) {
    // The argument is the number of family monsters in every ten. The crowd is built once, outside
    // the timed loop.
    Crowd crowd(static_cast<int>(state.range(0)));
    float clock = 0.0f;
    for (auto _ : state) {
        crowd.tick_and_frame(clock);
        clock += 40.0f;
        state.PauseTiming();
        // Emptied with the clock stopped, so each iteration starts with free pools and the effects
        // of earlier ones do not pile up.
        crowd.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
// The three arguments give 0, 20 and 200 family monsters; the first shows what the early returns
// alone cost.
BENCHMARK(BM_SpecialsOfACrowd)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
