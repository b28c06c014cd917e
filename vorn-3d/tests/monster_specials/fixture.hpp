#pragma once
// What the special tests share: class models whose bone b sits at (0, 0, b), monsters of
// those classes, recording effect pools and the contexts the world scene hands the specials.

#include "effects/effects.hpp"
#include "model/model.hpp"
#include "model_effects/model_effects.hpp"
#include "monster/monster.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <deque>
#include <vector>

namespace specials_test {

using namespace vorn_3d;
using Rec = effects::recording::Call;
namespace fxr = effects::recording;
namespace mer = model_effects::recording;

// A class model of `bones` bones, bone b at (0, 0, b) in every key, `actions` actions of two
// keys, and mesh 0 (one quad); `mesh6` adds meshes 1 to 6, the last a quad too.
inline bmd::Bmd class_bmd(std::size_t bones, std::size_t actions = 11, bool mesh6 = false) {
    testkit::ModelBuilder b("Class");
    for (std::size_t i = 0; i < bones; ++i)
        b.bone(-1);
    for (std::size_t a = 0; a < actions; ++a) {
        b.action(2);
        for (std::size_t i = 0; i < bones; ++i)
            for (std::size_t k = 0; k < 2; ++k)
                b.key(i, a, k, {0.0f, 0.0f, static_cast<float>(i)});
    }
    b.rectangle(b.mesh("body.jpg", 0), -40, -40, 40, 40, 0);
    if (mesh6) {
        for (int m = 1; m < 6; ++m)
            b.mesh("body.jpg", 0);
        b.rectangle(b.mesh("body.jpg", 0), -10, -10, 10, 10, 5);
    }
    return b.build();
}

struct Stage {
    testkit::TextureSlots slots;
    testkit::FakeTextures textures;
    monster::MonsterModels models;
    character::PlayerModels players;
    effects::Effects fx = effects::Effects::load(textures, 0);
    model_effects::ModelEffects made = model_effects::ModelEffects::without_models();
    std::uint32_t rng = 12345;
    std::vector<math::Mat34> bones;
    std::deque<monster::MonsterClass> classes;
    std::deque<monster::Monster> monsters;

    Stage() {
        fx.recording.on = true;
        made.recording.on = true;
    }

    // The class model of `id`, every action playing at `speed` frames a tick.
    void model(std::uint16_t id, std::size_t bones = 120, float speed = 0.5f,
               bool mesh6 = false) {
        monster::ClassModel cm{model::Model::with_textures(class_bmd(bones, 11, mesh6), slots,
                                                           "", 1, 0),
                               std::vector<character::ActionPlay>(
                                   11, character::ActionPlay{speed, 0, false})};
        models.models.insert_or_assign(id, std::move(cm));
    }
    // A monster of model `id` at (1000, 2000, 0) facing 0, scale 1, its model loaded unless
    // already there.
    monster::Monster& monster(std::uint16_t id, std::uint16_t number = 1,
                              std::uint16_t variant = 0, std::uint16_t kind = 0) {
        if (!models.class_model(id))
            model(id);
        monster::MonsterClass c;
        c.model = id;
        c.number = number;
        c.variant = variant;
        c.kind = kind;
        classes.push_back(c);
        monsters.emplace_back(classes.back(), 10, 20, nullptr);
        monster::Monster& m = monsters.back();
        m.walker.position = {1000.0f, 2000.0f, 0.0f};
        m.walker.facing = 0.0f;
        m.scale = 1.0f;
        m.pellgard = false;
        return m;
    }
    monster::SpecialDrawCtx draw(std::int32_t ticks, float clock = 1000.0f,
                                 std::uint16_t id = 7) {
        return {fx, made, rng, clock, ticks, 0, 1, id};
    }
    monster::SpecialTickCtx tick(float clock = 1000.0f) { return {fx, made, rng, nullptr, clock}; }

    template <class T>
    std::vector<T> of() const {
        return fx.recording.of<T>();
    }
    std::vector<model_effects::Made> created() const {
        std::vector<model_effects::Made> out;
        for (const auto& c : made.recording.of<mer::Create>())
            out.push_back(c.made);
        return out;
    }
    std::size_t created_kind(std::uint16_t kind) const {
        std::size_t n = 0;
        for (const auto& m : created())
            n += m.kind == kind;
        return n;
    }
    std::size_t particles_of(std::uint32_t type) const {
        std::size_t n = 0;
        for (const auto& p : of<fxr::Particle>())
            n += p.type == type;
        return n;
    }
    std::size_t sprites_of(std::uint32_t bitmap) const {
        std::size_t n = 0;
        for (const auto& s : of<fxr::Sprite>())
            n += s.bitmap == bitmap;
        return n;
    }
    std::size_t live_sprites() const {
        std::size_t n = 0;
        for (const auto& s : fx.sprites)
            n += s.live;
        return n;
    }
    void clear() {
        fx.recording.calls.clear();
        made.recording.calls.clear();
        fx.sound_queue.clear();
        for (auto& s : fx.sprites)
            s.live = 0;
    }
};

// Where bone b of a monster at (1000, 2000, 0), facing 0, scale 1, puts `offset`.
inline glm::vec3 bone_at(std::size_t b, glm::vec3 offset = glm::vec3(0.0f)) {
    return glm::vec3(1000.0f, 2000.0f, static_cast<float>(b)) + offset;
}

}  // namespace specials_test
