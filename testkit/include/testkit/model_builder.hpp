#pragma once
// Builds skeletal models for tests: bones with keys per action, meshes of triangles and quads
// with their texture names. The result is the record the reader gives for the written file
// (quaternions computed from the Euler keys), and the file itself.

#include "model/bmd.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class ModelBuilder {
public:
    explicit ModelBuilder(std::string name = "Built");

    // Adds an action of `keys` keys to every bone; returns its index.
    std::size_t action(std::uint16_t keys, bool lock_positions = false);
    // Adds a bone; returns its index. Its keys are zero (identity) until set.
    std::size_t bone(std::int16_t parent, bool dummy = false);
    // Sets one key of one bone: position and Euler rotation in radians.
    ModelBuilder& key(std::size_t bone, std::size_t action, std::size_t key,
                      const glm::vec3& position, const glm::vec3& rotation = glm::vec3(0.0f));

    // Adds a mesh drawn with texture entry `texture` (-1 for none); returns its index.
    std::size_t mesh(std::string texture_name, std::int16_t texture);
    // Adds a vertex on `bone` with the normal `normal` (also on `bone`) and a texture
    // coordinate, all three at the same index; returns it.
    std::uint16_t vertex(std::size_t mesh, const glm::vec3& position, std::int16_t bone = 0,
                         const glm::vec3& normal = {0.0f, 0.0f, 1.0f},
                         const glm::vec2& uv = {0.0f, 0.0f});
    // Polygons whose corners use the same index for vertex, normal and texture coordinate.
    ModelBuilder& triangle(std::size_t mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c);
    ModelBuilder& quad(std::size_t mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                       std::uint16_t d);
    // A flat rectangle in the plane z = `z` from (x0, y0) to (x1, y1), facing +z, as one quad
    // on `bone`.
    ModelBuilder& rectangle(std::size_t mesh, float x0, float y0, float x1, float y1, float z,
                            std::int16_t bone = 0);
    // A box from `lo` to `hi` with outward normals, six quads on `bone`.
    ModelBuilder& box(std::size_t mesh, const glm::vec3& lo, const glm::vec3& hi,
                      std::int16_t bone = 0);

    vorn_3d::bmd::Bmd& model() { return model_; }
    // The record as the reader gives it back from `file()`.
    vorn_3d::bmd::Bmd build() const;
    // A version 10 file of the model.
    std::vector<std::uint8_t> file() const;

private:
    vorn_3d::bmd::Bmd model_;
};

}  // namespace testkit
