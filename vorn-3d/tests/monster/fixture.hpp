#pragma once
// What the monster tests share: placeholder class rows, a generated data folder with class
// models, and a texture source that records its loads.

#include "../character/fixture.hpp"
#include "monster/models.hpp"
#include "monster/table.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

#include <string>
#include <utility>
#include <vector>

namespace monster_test {

using vorn_3d::monster::MonsterClass;

// A class model with `actions` actions of `keys` keys, `bones` bones and one textured square.
inline testkit::ModelBuilder class_model(std::size_t actions, std::uint16_t keys = 5,
                                         std::size_t bones = 1,
                                         const std::string& texture = "body.jpg") {
    testkit::ModelBuilder b("Class");
    for (std::size_t i = 0; i < bones; ++i)
        b.bone(-1);
    for (std::size_t a = 0; a < actions; ++a)
        b.action(keys);
    b.rectangle(b.mesh(texture, 0), -40, -40, 40, 40, 0);
    return b;
}

inline MonsterClass row(std::uint16_t number, std::uint16_t model, std::uint16_t kind = 0) {
    MonsterClass c;
    c.number = number;
    c.model = model;
    c.kind = kind;
    return c;
}

// A data folder and a class store reading it.
struct Store {
    testkit::TempDir dir;
    testkit::TextureSlots slots;
    vorn_3d::monster::MonsterModels models;
    std::vector<std::pair<std::uint16_t, std::string>> sounds;

    void file(const std::string& path, const testkit::ModelBuilder& b) {
        testkit::write_file(dir / path, b.file());
    }
    void load(const MonsterClass& cls, std::uint8_t map = 0) {
        auto data = vorn_3d::data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        models.load_class(
            *data, slots,
            [&](std::uint16_t id, std::string_view p) { sounds.emplace_back(id, std::string(p)); },
            cls, map);
    }
};

}  // namespace monster_test
