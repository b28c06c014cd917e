/*
 * Gives each test its own pools, actor maps, random state and sound lists, and ties them together
 * in the Stage that the visual code works on. A test places actors, takes a stage, runs one visual
 * function and reads the logged calls back from the fixture. The stage refers to the fixture's
 * members, so it must not outlive the fixture, and actors added after it was taken are still seen
 * through it. Logs pile up until they are cleared.
 */
#pragma once
// A stage of the fight visuals over spy pools: effects and model effects that log every create
// call, actors placed by hand, and a generated monster model with a chain of bones.

#include "scenes/world/visuals.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>

#include <deque>

namespace vis_test {

using namespace vorn_3d;
using namespace vorn_3d::scenes::world;
namespace rec = vorn_3d::model_effects::recording;
namespace frec = vorn_3d::effects::recording;

// The constructor registers a skeleton under this number alone; a monster added with another model
// has no entry in monster_models.
inline constexpr std::uint16_t MONSTER_MODEL = 450;

// A model of 64 bones in a chain, 2 units apart, with `actions` actions of one key.
inline model::Model chain_model(int actions) {
    testkit::ModelBuilder b("Chain");
    for (int i = 0; i < actions; ++i)
        b.action(1);
    std::int16_t parent = -1;
    for (int i = 0; i < 64; ++i) {
        const std::size_t bone = b.bone(parent);
        // The root sits at the origin and each child 2 units above its parent, so bone n stands at
        // z = 2n: bone 33 at 66, bone 40 at 80.
        b.key(bone, 0, 0, parent < 0 ? glm::vec3{0.0f} : glm::vec3{0.0f, 0.0f, 2.0f});
        parent = static_cast<std::int16_t>(bone);
    }
    model::Model m;
    m.bmd = b.build();
    return m;
}

struct Fixture {
    testkit::FakeTextures textures;
    // Loaded from textures, which therefore has to stay declared above it.
    effects::Effects fx = effects::Effects::load(textures, 1);
    model_effects::ModelEffects mfx = model_effects::ModelEffects::without_models();
    std::optional<vorn_3d::character::Character> hero;
    std::map<std::uint16_t, vorn_3d::character::Character> characters;
    std::map<std::uint16_t, monster::Monster> monsters;
    // A deque keeps references to its elements valid when it grows at the end, so earlier
    // monsters' classes do not move when another is added.
    std::deque<monster::MonsterClass> classes;
    // A fixed seed makes the random choices repeat from run to run.
    std::uint32_t rng = 1;
    std::vector<std::uint16_t> sounds, stops;
    visuals::VisualState vis;
    vorn_3d::character::PlayerModels players;
    monster::MonsterModels monster_models;
    std::vector<math::Mat34> bones;
    points::Points points;
    float yaw = 30.0f;
    std::optional<float> pitch = 10.0f;
    bool returning = true;

    Fixture() {
        fx.recording.on = true;
        mfx.recording.on = true;
        points.points.assign(100, points::Point{});
        monster_models.models[MONSTER_MODEL] = monster::ClassModel{chain_model(1), {}};
    }

    // A player skeleton of 64 bones in a chain with 200 actions, every play entry there.
    void with_skeleton() {
        // 200 actions are enough for the high action numbers the tests set, such as 141.
        players.player = chain_model(200);
        players.player_play.assign(200, {});
    }

    visuals::Stage stage() {
        visuals::Stage s{hero,  characters, monsters, fx,      mfx,     nullptr, nullptr,
                         rng,   sounds,     stops,    vis,     players, monster_models, bones,
                         points};
        s.camera_yaw = &yaw;
        s.camera_pitch = &pitch;
        s.camera_returning = &returning;
        return s;
    }

    // An actor stands at the centre of its cell of 100 units: cell 20 is 2050. An id used twice
    // replaces the earlier character.
    vorn_3d::character::Character& add_character(std::uint16_t id, std::uint8_t x, std::uint8_t y) {
        return characters.insert_or_assign(id, vorn_3d::character::Character(0, x, y, 1, 0, nullptr))
            .first->second;
    }
    // Sets the id and the record together; tests of a hero with only one of the two change
    // vis.hero_id themselves.
    vorn_3d::character::Character& add_hero(std::uint16_t id, std::uint8_t x, std::uint8_t y) {
        vis.hero_id = id;
        hero.emplace(0, x, y, 1, 0, nullptr);
        return *hero;
    }
    monster::Monster& add_monster(std::uint16_t id, std::uint16_t type, std::uint8_t x,
                                  std::uint8_t y, std::uint16_t model = MONSTER_MODEL,
                                  std::uint16_t kind = 0) {
        monster::MonsterClass c;
        c.number = type;
        c.model = model;
        c.kind = kind;
        classes.push_back(c);
        return monsters.insert_or_assign(id, monster::Monster(classes.back(), x, y, nullptr))
            .first->second;
    }

    std::vector<rec::Create> creates() const { return mfx.recording.of<rec::Create>(); }
    std::vector<std::uint16_t> kinds() const {
        std::vector<std::uint16_t> out;
        for (const auto& c : creates())
            out.push_back(c.made.kind);
        return out;
    }
    std::vector<frec::Joint> joints() const { return fx.recording.of<frec::Joint>(); }
    std::vector<frec::Particle> particles() const { return fx.recording.of<frec::Particle>(); }
    // Empties the logs only: actors, effect slots, visual state and the random state carry over
    // into the next run.
    void clear() {
        fx.recording.calls.clear();
        mfx.recording.calls.clear();
        sounds.clear();
        stops.clear();
    }
};

}  // namespace vis_test
