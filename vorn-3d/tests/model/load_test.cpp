// Mesh texture names, texture kinds and loading a model file with its textures.

#include "model/model.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/temp_dir.hpp>
#include <testkit/texture_slots.hpp>

using namespace vorn_3d;
using model::Model;
using model::TexKind;

// The expected names fit one rule: the name is cut at its first dot, and the character after that
// dot picks the extension. "a.b.tga" is cut to "a" and the next letter is b, so it becomes a.jpg,
// while the lone t of "x.t" is enough for .tga. Without a dot no extension is added, and a path
// that ends in a separator gives an empty name.
TEST(TextureFile, KeepsTheLastPathPartAndNormalisesTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\Item\\Axe01.JPG", "Axe01.jpg"},
        {"Sword_R.TGA", "Sword_R.tga"},
        {"skin.bmp", "skin.jpg"},
        {"a.b.tga", "a.jpg"},
        {"Data/Item/NoDot", "NoDot"},
        {"Plain", "Plain"},
        {"Data\\Item\\", ""},
        {"dot.", "dot.jpg"},
        {"x.t", "x.tga"},
        {"", ""},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(model::texture_file(name), want) << name;
}

// "skirt.jpg" counts as Skin while "sk" does not, so three letters are enough for that prefix,
// whereas "hai" is still too short for Hair. "myhair.jpg" stays Plain because the match has to
// stand at the start of the name.
TEST(TexKind, PrefixesInAnyCase) {
    const std::pair<const char*, TexKind> cases[] = {
        {"Hair_R.tga", TexKind::Hair}, {"LevelSkin.jpg", TexKind::Skin},
        {"SKIN01.jpg", TexKind::Skin}, {"skirt.jpg", TexKind::Skin},
        {"sk", TexKind::Plain},        {"Lev", TexKind::Plain},
        {"hai", TexKind::Plain},       {"Axe01.jpg", TexKind::Plain},
        {"", TexKind::Plain},          {"myhair.jpg", TexKind::Plain},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(TexKind::of(name), want) << name;
}

namespace {

class LoadTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so load() can dereference the optional
    // without checking it.
    void SetUp() override {
        auto opened = data::DataDir::open(dir.path());
        ASSERT_TRUE(opened) << opened.error();
        data.emplace(*std::move(opened));
    }
    // Files are written under the temporary root as Item/..., while load() asks for Data\Item\...,
    // so these tests also rely on DataDir mapping one form to the other.
    void put(const std::string& name, const testkit::ModelBuilder& b) {
        testkit::write_file(dir / name, b.file());
    }
    // Both trailing settings are 1, so a recorded filter of 0 has to come from the loader and not
    // from the caller.
    std::expected<Model, std::string> load(std::string_view file) {
        return Model::load_textured(*data, slots, "Data\\Item\\", file, "Data\\Item\\Tex\\", 1, 1);
    }

    // Declared before the DataDir opened on it, so the directory is destroyed after that object.
    testkit::TempDir dir;
    std::optional<data::DataDir> data;
    testkit::TextureSlots slots;
};

}  // namespace

TEST_F(LoadTest, EachMeshGetsItsTextureAlphaFlagAndKind) {
    testkit::ModelBuilder b("Axe");
    b.bone(-1);
    for (const char* name : {"Data\\Item\\Axe01.JPG", "Hair_R.tga", "hide.jpg", "HIDDEN.tga",
                             "Item\\", "LevelSkin.jpg", "Edge"}) {
        // The size is read before mesh() adds its entry, so the number passed runs from 0 to 6 and
        // equals the mesh's own position.
        const auto m = b.mesh(name, static_cast<std::int16_t>(b.model().meshes.size()));
        b.rectangle(m, 0, 0, 1, 1, 0);
    }
    put("Item/Axe.bmd", b);
    // Edge is requested like a normal texture but yields no id, which separates a failed load from
    // a mesh that is never requested.
    slots.missing.insert("Data\\Item\\Tex\\Edge");

    auto m = load("Axe.bmd");
    ASSERT_TRUE(m) << m.error();
    // Seven meshes give four requests. This has to be an ASSERT because the lines below index
    // loads 0 to 3.
    ASSERT_EQ(slots.loads.size(), 4u);
    // TGA textures are always loaded with filter 0; hidden and unnamed meshes load nothing.
    EXPECT_EQ(slots.loads[0].path, "Data\\Item\\Tex\\Axe01.jpg");
    EXPECT_EQ(slots.loads[0].filter, 1);
    EXPECT_EQ(slots.loads[0].wrap, 1);
    EXPECT_EQ(slots.loads[1].path, "Data\\Item\\Tex\\Hair_R.tga");
    EXPECT_EQ(slots.loads[1].filter, 0);
    EXPECT_EQ(slots.loads[2].path, "Data\\Item\\Tex\\LevelSkin.jpg");
    EXPECT_EQ(slots.loads[3].path, "Data\\Item\\Tex\\Edge");

    const auto id = [&](const char* p) { return slots.id_of(p); };
    // One entry per mesh, in mesh order. Positions 2 to 4 are empty because nothing was requested,
    // and the last because its request failed.
    const std::vector<std::optional<gfx::TexId>> textures = {id("Data\\Item\\Tex\\Axe01.jpg"),
                                                             id("Data\\Item\\Tex\\Hair_R.tga"),
                                                             std::nullopt,
                                                             std::nullopt,
                                                             std::nullopt,
                                                             id("Data\\Item\\Tex\\LevelSkin.jpg"),
                                                             std::nullopt};
    EXPECT_EQ(m->textures, textures);
    // HIDDEN.tga at position 3 stays false although its name ends in .tga, since no texture was
    // loaded for it.
    EXPECT_EQ(m->alpha, (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_EQ(m->kinds,
              (std::vector<TexKind>{TexKind::Plain, TexKind::Hair, TexKind::Plain, TexKind::Plain,
                                    TexKind::Plain, TexKind::Skin, TexKind::Plain}));
    EXPECT_EQ(m->stream_mesh, -1);
    EXPECT_EQ(m->head_bone, -1);
    EXPECT_EQ(m->light_angles, glm::vec3(0.0f));
    EXPECT_EQ(m->bmd.name, "Axe");
}

TEST_F(LoadTest, ZeroMeshesAndMissingTexturesStillLoad) {
    testkit::ModelBuilder empty("Empty");
    empty.bone(-1);
    put("Item/Empty.bmd", empty);
    testkit::ModelBuilder b("Bare");
    b.rectangle(b.mesh("a.jpg", 0), 0, 0, 1, 1, 0);
    b.rectangle(b.mesh("b.tga", 1), 0, 0, 1, 1, 0);
    put("Item/Bare.bmd", b);

    auto e = load("Empty.bmd");
    ASSERT_TRUE(e) << e.error();
    EXPECT_TRUE(e->textures.empty());
    EXPECT_TRUE(e->alpha.empty());
    EXPECT_TRUE(e->kinds.empty());

    // With b.tga missing, its alpha flag must stay false: the flag depends on a loaded texture,
    // not on the extension alone.
    slots.missing = {"Data\\Item\\Tex\\a.jpg", "Data\\Item\\Tex\\b.tga"};
    auto m = load("Bare.bmd");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->textures, (std::vector<std::optional<gfx::TexId>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(m->alpha, (std::vector<bool>{false, false}));
}

TEST_F(LoadTest, UnreadableAndBadFilesNameThePath) {
    testkit::write_file(dir / "Item/Bad.bmd", std::string_view("BMD\x0a\x01\x02"));
    auto missing = load("Nope.bmd");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Data\\Item\\Nope.bmd: ")) << missing.error();
    // The prefix alone is not enough; some reason has to follow the path.
    EXPECT_GT(missing.error().size(), std::string("Data\\Item\\Nope.bmd: ").size());

    auto bad = load("Bad.bmd");
    ASSERT_FALSE(bad);
    // The second "bmd: " marks an error from parsing, after the file itself was read.
    EXPECT_TRUE(bad.error().starts_with("Data\\Item\\Bad.bmd: bmd: ")) << bad.error();
    // Neither failure may reach the texture loader, so textures are requested only once the model
    // has parsed.
    EXPECT_TRUE(slots.loads.empty());
}
