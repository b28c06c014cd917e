#pragma once
// What the wiring tests share: the generated sample world with a raven and a mount model of
// the test's own (a yellow raven, a magenta saddle), a windowless context over it, the town of
// map 0 with the hero, a figure carrying both pets and one carrying none, and monsters of class
// models whose bone b sits at (0, 0, b).

#include "scenes/world/scene.hpp"

#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>
#include <testkit/texture_slots.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

namespace wiring_test {

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace fxr = effects::recording;


inline constexpr std::uint8_t ELF = 2 << 5;
inline constexpr std::uint16_t RIDER = 0x4000;
inline constexpr std::uint16_t WALKER = 0x4001;

// A figure carrying the raven in its left hand and riding the first mount, or neither.
inline app::Dressed dressed(bool pets) {
    app::Dressed d;
    d.class_ = ELF;
    d.slots[app::Dressed::kRightHand] = {true, 0, 1, 0, 0, 0};
    if (pets) {
        d.slots[app::Dressed::kLeftHand] = {true, 13, 5, 0, 0, 0};
        d.slots[app::Dressed::kCompanion] = {true, 13, 2, 0, 0, 0};
    }
    return d;
}

// A class model of 40 bones, bone b at (0, 0, b), eleven actions of two keys each.
inline bmd::Bmd class_bmd() {
    testkit::ModelBuilder b("Class");
    for (int i = 0; i < 40; ++i)
        b.bone(-1);
    // The attack (action 3) is long enough for a swing to go on through a monster's update.
    for (std::size_t a = 0; a < 11; ++a) {
        const std::size_t keys = a == 3 ? 8 : 2;
        b.action(static_cast<std::uint16_t>(keys));
        for (std::size_t i = 0; i < 40; ++i)
            for (std::size_t k = 0; k < keys; ++k)
                b.key(i, a, k, {0.0f, 0.0f, static_cast<float>(i)});
    }
    b.rectangle(b.mesh("body.jpg", 0), -40, -40, 40, 40, 0);
    return b.build();
}

// One textured box model of one bone and one action.
inline testkit::ModelBuilder box(const std::string& texture, std::int16_t meshes, glm::vec3 lo,
                                 glm::vec3 hi) {
    testkit::ModelBuilder b("Box");
    b.bone(-1);
    b.action(2);
    for (std::int16_t i = 0; i < meshes; ++i)
        b.box(b.mesh(texture, i), lo, hi);
    return b;
}

inline void write_pet_models(const std::filesystem::path& dir) {
    const auto colour = [&](const std::string& path, testkit::Rgba rgba) {
        testkit::write_file(dir / path, testkit::ozj_file(8, 8, testkit::solid_rgba(8, 8, rgba)));
    };
    colour("Skill/RavenYellow.ozj", {230, 210, 20, 255});
    colour("Item/SaddleMagenta.ozj", {210, 30, 210, 255});
    // Four meshes: the raven draws mesh 3 and one of meshes 0 to 2 by its grade.
    testkit::write_file(dir / (std::string("Skill/") + raven::MODEL_FILE),
                        box("RavenYellow.jpg", 4, {-45, -20, 0}, {45, 20, 45}).file());
    testkit::write_file(dir / "Skill/Rider01.bmd",
                        box("SaddleMagenta.jpg", 1, {-110, -110, 0}, {110, 110, 40}).file());
}

class WorldWiring : public testkit::SampleWorldTest {
protected:
    static void SetUpTestSuite() {
        SampleWorldTest::SetUpTestSuite();
        if (!HasFatalFailure())
            write_pet_models(world());
    }

    // Map 0's town with the hero, a figure with a raven and a mount and one without.
    std::unique_ptr<WorldScene> town(std::uint32_t map = 0) {
        auto s = std::make_unique<WorldScene>(*ctx, map);
        const terrain::Terrain* ground = s->terrain ? &*s->terrain : nullptr;
        s->hero.emplace(0, 136, 136, 4, s->map, ground);
        s->put_player(*ctx, RIDER, ELF, 133, 138, 4, dressed(true));
        s->put_player(*ctx, WALKER, ELF, 138, 133, 6, dressed(false));
        s->focus = s->hero->walker.position;
        return s;
    }

    // A monster of a class model of the test's own, standing at the focus.
    monster::Monster& monster(WorldScene& s, std::uint16_t id, std::uint16_t model) {
        if (!s.monster_models.class_model(model))
            s.monster_models.models.insert_or_assign(
                model, monster::ClassModel{
                           model::Model::with_textures(class_bmd(), slots, "", 1, 0),
                           std::vector<character::ActionPlay>(
                               11, character::ActionPlay{0.5f, 0, false})});
        monster::MonsterClass c;
        c.model = model;
        c.number = 1;
        classes.push_back(c);
        monster::Monster m(classes.back(), 136, 136, nullptr);
        m.walker.position = s.focus;
        m.walker.facing = 0.0f;
        s.monsters.insert_or_assign(id, std::move(m));
        return s.monsters.at(id);
    }

    testkit::TextureSlots slots;
    std::deque<monster::MonsterClass> classes;
};

}  // namespace wiring_test
