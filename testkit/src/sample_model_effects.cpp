// The effect models map 0 loads (the pool's own list of folders and files is asked for), each a
// simple shape chosen by its name: arrows, lumps of stone and bone, flat rings, crystals,
// flames and bolts, and stone coffins, turning over four key frames, with one texture each.
#include "sample_parts.hpp"

#include "effects/textures.hpp"
#include "model_effects/model_effects.hpp"

#include <fmt/format.h>

#include <cctype>
#include <string>
#include <vector>

namespace testkit::sample {

namespace {

using glm::vec3;

// One request as the loader made it. The strings are owned copies because the views passed to load
// are only sure to be valid during that call, and the list is read after loading has ended.
struct Wanted {
    std::string folder, file, texture_folder;
};

// A model source that notes each model asked for and gives an empty model back.
class Requests final : public vorn_3d::model_effects::ModelSource {
public:
    // Gives a value back for every name, never the error side, so no request counts as failed.
    // Repeats are kept, in call order.
    std::expected<vorn_3d::model::Model, std::string> load(std::string_view folder,
                                                            std::string_view file,
                                                            std::string_view texture_folder) override {
        wanted.push_back({std::string(folder), std::string(file), std::string(texture_folder)});
        return vorn_3d::model::Model{};
    }
    std::vector<Wanted> wanted;
};

// Finds no texture at all. Texture lookups need no record here, since the names to write are
// derived from the model files.
class NoTextures final : public vorn_3d::effects::TextureSource {
public:
    bool exists(std::string_view) const override { return false; }
    std::optional<vorn_3d::effects::Loaded> load(std::string_view, vorn_3d::gfx::Filter,
                                                 vorn_3d::gfx::Wrap) override {
        return std::nullopt;
    }
};

enum class Shape { Arrow, Lump, Ring, Crystal, Flame, Bolt, Coffin };

struct Look {
    Shape shape;
    std::array<std::uint8_t, 3> rgb;
};

// Matches parts of the lower-cased name, extension included, and the first hit wins, so the order
// of the tests matters: "MagicIce.bmd" becomes a Ring because "magic" is tried before "ice". A
// name with no match gets the orange flame.
Look look_of(const std::string& file) {
    std::string l;
    for (const char c : file)
        l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto has = [&](const char* part) { return l.find(part) != std::string::npos; };
    if (has("coffin"))
        return {Shape::Coffin, {120, 116, 110}};
    if (has("arrow") || has("bow") || has("carow") || has("piercing") || has("pierpart"))
        return {Shape::Arrow, {200, 190, 150}};
    if (has("stone") || has("bone") || has("skull"))
        return {Shape::Lump, {150, 140, 125}};
    if (has("circle") || has("magic") || has("blast") || has("earthquake") || has("waves") ||
        has("flashing") || has("cross") || has("skill"))
        return {Shape::Ring, {200, 170, 255}};
    if (has("ice") || has("snow"))
        return {Shape::Crystal, {170, 220, 255}};
    if (has("laser") || has("lightning") || has("airforce"))
        return {Shape::Bolt, {150, 200, 255}};
    if (has("poison"))
        return {Shape::Flame, {110, 220, 90}};
    return {Shape::Flame, {255, 150, 50}};
}

ModelBuilder effect_model(const std::string& stem, const Look& look) {
    ModelBuilder b(stem);
    b.bone(-1);
    b.action(4);
    // The keys stand at 0, 90, 180 and 270 degrees; a fifth at 360 would only repeat the first
    // pose.
    for (std::size_t k = 0; k < 4; ++k)
        b.key(0, 0, k, vec3(0.0f), {0.0f, 0.0f, 1.5707964f * static_cast<float>(k)});
    // Must stay the same stem and extension as the picture saved by write_model_effects, or the
    // model names a texture that was not written.
    const std::size_t mesh = b.mesh(stem + ".jpg", 0);
    // There is no default, so a new Shape without a case here would leave the mesh empty.
    switch (look.shape) {
    case Shape::Arrow:
        b.box(mesh, {-1.5f, -60, -1.5f}, {1.5f, 40, 1.5f});
        cylinder(b, mesh, 5, 0, 0, 12, 4, 0);  // the head, pointing along −y after the turn
        b.box(mesh, {-8, 30, -0.5f}, {8, 42, 0.5f});
        break;
    case Shape::Lump:
        cylinder(b, mesh, 40, 20, -30, 30, 6);
        b.box(mesh, {-20, -25, -35}, {25, 20, 10});
        break;
    case Shape::Ring:
        cylinder(b, mesh, 120, 110, -2, 2, 16);
        break;
    case Shape::Crystal:
        cylinder(b, mesh, 25, 0, 0, 90, 6);
        cylinder(b, mesh, 0.01f, 25, -40, 0, 6);
        break;
    case Shape::Flame:
        cylinder(b, mesh, 35, 0, 0, 110, 8);
        break;
    case Shape::Bolt:
        b.box(mesh, {-3, -3, 0}, {3, 3, 300});
        break;
    case Shape::Coffin:
        b.box(mesh, {-40, -110, 0}, {40, 110, 60});
        // The lid starts at 60, where the box ends, and overhangs it by 5 on each side.
        b.box(mesh, {-45, -115, 60}, {45, 115, 72});
        break;
    }
    return b;
}

}  // namespace

void write_model_effects(const Folder& folder) {
    Requests requests;
    NoTextures textures;
    (void)vorn_3d::model_effects::ModelEffects::load(requests, textures, 0);
    for (std::size_t i = 0; i < requests.wanted.size(); ++i) {
        const Wanted& w = requests.wanted[i];
        // "Bone01.bmd" gives "Bone01"; with no dot, rfind returns npos and the whole name is kept.
        const std::string stem = w.file.substr(0, w.file.rfind('.'));
        const Look look = look_of(w.file);
        // Folder and file are joined as they come, so the folder has to carry its own trailing
        // separator.
        folder.put(w.folder + w.file, effect_model(stem, look).file());
        // The last argument follows the request's position (600, 601, ...), so a change in load
        // order gives a model a different number.
        folder.picture(w.texture_folder + stem + ".jpg", 32, 32,
                       texture_of(look.rgb, static_cast<std::uint32_t>(600 + i)));
    }
}

}  // namespace testkit::sample
