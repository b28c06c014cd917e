/*
 * Builds a Bmd model step by step in memory, for use as it is or as file bytes. Adding an action,
 * bone, mesh or vertex returns its index, which later calls take to refer to it. Actions and bones
 * may come in either order, because each of the two calls fills in the tracks for what is already
 * there. Shapes such as rectangle and box are made from vertex and quad, so they follow the same
 * index rules.
 */
#include "testkit/model_builder.hpp"

#include "base/math.hpp"
#include "testkit/bmd_writer.hpp"

#include <stdexcept>

namespace testkit {

using namespace vorn_3d::bmd;

ModelBuilder::ModelBuilder(std::string name) {
    model_.name = std::move(name);
}

std::size_t ModelBuilder::action(std::uint16_t keys, bool lock_positions) {
    Action a;
    a.key_count = keys;
    a.lock_positions = lock_positions;
    if (lock_positions)
        a.positions.assign(keys, glm::vec3(0.0f));
    model_.actions.push_back(std::move(a));
    // Existing bones get a track for the new action, so the track count of a non-dummy bone stays
    // equal to the action count. Dummies have none.
    for (Bone& b : model_.bones) {
        if (!b.dummy)
            b.actions.push_back(BoneAction{std::vector<BoneKey>(keys)});
    }
    return model_.actions.size() - 1;
}

std::size_t ModelBuilder::bone(std::int16_t parent, bool dummy) {
    Bone b;
    b.dummy = dummy;
    // The number is the bone's index and counts dummies too, so a bone added after two others is
    // "Bone2".
    b.name = dummy ? "" : "Bone" + std::to_string(model_.bones.size());
    b.parent = dummy ? -1 : parent;
    if (!dummy) {
        // The other half of the rule in action(): a late bone gets a track of the right length for
        // each earlier action.
        for (const Action& a : model_.actions)
            b.actions.push_back(BoneAction{std::vector<BoneKey>(a.key_count)});
    }
    model_.bones.push_back(std::move(b));
    return model_.bones.size() - 1;
}

ModelBuilder& ModelBuilder::key(std::size_t bone, std::size_t action, std::size_t key,
                                const glm::vec3& position, const glm::vec3& rotation) {
    // at() throws for an index that does not exist, which includes any action of a dummy bone.
    BoneKey& k = model_.bones.at(bone).actions.at(action).keys.at(key);
    k.position = position;
    k.rotation = rotation;
    // The quaternion is derived here so that it always describes the same turn as the Euler
    // angles.
    k.quaternion = vorn_3d::math::euler_to_quaternion(rotation);
    Action& a = model_.actions.at(action);
    // The action's own list of locked positions follows bone 0 alone; keys of other bones leave it
    // untouched.
    if (a.lock_positions && bone == 0)
        a.positions.at(key) = position;
    return *this;
}

std::size_t ModelBuilder::mesh(std::string texture_name, std::int16_t texture) {
    Mesh m;
    // A negative texture number wraps: -1 is stored as 65535.
    m.texture = static_cast<std::uint16_t>(texture);
    m.texture_name = std::move(texture_name);
    // The check comes before the mesh is added, so a rejected name leaves the model unchanged.
    if (m.texture_name.size() > 32)
        throw std::invalid_argument("texture name longer than 32 bytes");
    m.script = TextureScript::parse(m.texture_name);
    model_.meshes.push_back(std::move(m));
    return model_.meshes.size() - 1;
}

std::uint16_t ModelBuilder::vertex(std::size_t mesh, const glm::vec3& position, std::int16_t bone,
                                   const glm::vec3& normal, const glm::vec2& uv) {
    Mesh& m = model_.meshes.at(mesh);
    // Position, normal and texture coordinate are added together, so one index serves all three
    // lists. It has 16 bits, which limits a mesh to 65536 vertices.
    const auto i = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.push_back({bone, position});
    m.normals.push_back({bone, normal, static_cast<std::int16_t>(i)});
    m.tex_coords.push_back(uv);
    return i;
}

ModelBuilder& ModelBuilder::triangle(std::size_t mesh, std::uint16_t a, std::uint16_t b,
                                     std::uint16_t c) {
    // The first number is the corner count. The same indices are used for positions, normals and
    // texture coordinates, and the fourth is filler.
    model_.meshes.at(mesh).triangles.push_back({3, {a, b, c, 0}, {a, b, c, 0}, {a, b, c, 0}});
    return *this;
}

ModelBuilder& ModelBuilder::quad(std::size_t mesh, std::uint16_t a, std::uint16_t b,
                                 std::uint16_t c, std::uint16_t d) {
    model_.meshes.at(mesh).triangles.push_back({4, {a, b, c, d}, {a, b, c, d}, {a, b, c, d}});
    return *this;
}

ModelBuilder& ModelBuilder::rectangle(std::size_t mesh, float x0, float y0, float x1, float y1,
                                      float z, std::int16_t bone) {
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    // Counter-clockwise seen from +z when x0 < x1 and y0 < y1. The texture's v runs against y, so
    // the y0 edge gets v = 1.
    const auto a = vertex(mesh, {x0, y0, z}, bone, up, {0, 1});
    const auto b = vertex(mesh, {x1, y0, z}, bone, up, {1, 1});
    const auto c = vertex(mesh, {x1, y1, z}, bone, up, {1, 0});
    const auto d = vertex(mesh, {x0, y1, z}, bone, up, {0, 0});
    return quad(mesh, a, b, c, d);
}

ModelBuilder& ModelBuilder::box(std::size_t mesh, const glm::vec3& lo, const glm::vec3& hi,
                                std::int16_t bone) {
    // Each face: its normal and four corners counter-clockwise seen from outside.
    struct Face {
        glm::vec3 n;
        std::array<glm::vec3, 4> c;
    };
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    const std::array<Face, 6> faces{{
        {{0, 0, 1}, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}},
        {{0, 0, -1}, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}}},
        {{1, 0, 0}, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}},
        {{-1, 0, 0}, {{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}}},
        {{0, 1, 0}, {{{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}}},
        {{0, -1, 0}, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}},
    }};
    const std::array<glm::vec2, 4> uv{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    // Corners are not shared between faces, since each face needs its own normal: a box adds 24
    // vertices and 6 quads. The outward winding holds only if lo is below hi on each axis.
    for (const Face& f : faces) {
        std::array<std::uint16_t, 4> i{};
        for (std::size_t k = 0; k < 4; ++k)
            i[k] = vertex(mesh, f.c[k], bone, f.n, uv[k]);
        quad(mesh, i[0], i[1], i[2], i[3]);
    }
    return *this;
}

Bmd ModelBuilder::build() const {
    // Returns a copy, so the builder can be extended afterwards without changing models already
    // built.
    return model_;
}

std::vector<std::uint8_t> ModelBuilder::file() const {
    return bmd_v10(model_);
}

}  // namespace testkit
