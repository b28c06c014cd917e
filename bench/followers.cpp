// One world step of a full set of followers: ten flying companions and ten ravens in free
// flight around their owners (the step allocates nothing). The time includes emptying the
// particle pool after each step, so every step makes its sparkles anew.
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/companions.hpp"
#include "followers/raven.hpp"

#include <testkit/effects_fakes.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorn_3d;

void BM_FollowerStep(benchmark::State& state) {
    testkit::FakeTextures fake;
    auto effects = effects::Effects::load(fake, 0);
    character::PlayerModels players;
    companions::Companions pets;
    raven::Ravens ravens;
    std::vector<companions::CompanionOwner> owners;
    std::vector<raven::RavenOwner> raven_owners;
    for (std::uint16_t i = 0; i < 10; ++i) {
        companions::CompanionOwner o;
        o.tag = i == 0 ? 0 : 1;
        o.id = i;
        o.code = 7290;
        o.position = {1000.0f + 300.0f * i, 1000.0f, 0.0f};
        owners.push_back(o);
        raven::RavenOwner r;
        r.tag = o.tag;
        r.id = i;
        r.position = o.position;
        raven_owners.push_back(r);
    }
    std::uint32_t rng = 1;
    raven::NoLookup none;
    pets.follow(owners, 0, rng);
    ravens.follow(raven_owners, 0, nullptr);
    std::int32_t step = 0;
    for (auto _ : state) {
        pets.tick(players, owners, 0, effects, rng, 0.0f);
        ravens.tick(raven_owners, 0, none, effects, rng, 0.0f, ++step);
        // Keep the particle pool from filling so every step does the same work.
        for (auto& p : effects.particles)
            p.live = 0;
        benchmark::DoNotOptimize(pets.slots[0].position);
    }
}
BENCHMARK(BM_FollowerStep);

}  // namespace
