#pragma once
// The model file reader: a skeletal mesh with named bones, animation actions and per-mesh
// texture names. Version 10 files hold a plain body, version 12 files an enciphered one.
// Lengths are checked strictly; counts and indices are taken as they stand, so the model code
// must treat the indices as untrusted.

#include "data/keys.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::bmd {

// The flags a texture name's script sets ("Sword_RH.jpg" sets R and H).
struct TextureScript {
    bool r = false;
    bool h = false;
    bool s = false;
    bool n = false;

    static std::optional<TextureScript> parse(std::string_view texture_name);
    friend bool operator==(const TextureScript&, const TextureScript&) = default;
};

struct MeshVertex {
    std::int16_t bone = 0;
    glm::vec3 position{};
};

struct MeshNormal {
    std::int16_t bone = 0;
    glm::vec3 normal{};
    std::int16_t vertex = 0;
};

struct Triangle {
    std::uint8_t corners = 0;
    std::array<std::uint16_t, 4> vertices{};
    std::array<std::uint16_t, 4> normals{};
    std::array<std::uint16_t, 4> tex_coords{};
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshNormal> normals;
    std::vector<glm::vec2> tex_coords;  // u, v
    std::vector<Triangle> triangles;
    std::uint16_t texture = 0;
    std::string texture_name;
    std::optional<TextureScript> script;
    // False after parsing; the item model loader sets it on some meshes to keep them out of
    // every sheen pass.
    bool no_glow = false;
};

struct Action {
    std::uint16_t key_count = 0;
    bool lock_positions = false;
    std::vector<glm::vec3> positions;  // one per key when lock_positions is set
    // Set by the model's user after loading, 0 from the file: bit 0 of `hold` stops the action
    // on its last frame; a looping action wraps `end_trim` frames before its end.
    std::uint8_t hold = 0;
    std::uint8_t end_trim = 0;
};

// One key of a bone in one action.
struct BoneKey {
    glm::vec3 position{};
    glm::vec3 rotation{};  // Euler angles in radians: x, y, z
    glm::quat quaternion{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BoneAction {
    std::vector<BoneKey> keys;
};

struct Bone {
    bool dummy = false;
    std::string name;
    std::int16_t parent = -1;
    std::vector<BoneAction> actions;  // one per action of the model; none for a dummy bone
};

// The most bone-action records (non-dummy bones times actions) a model may announce. Records of
// actions without keys take no bytes in the file, so without a bound a file of a few megabytes
// could ask for billions of them.
inline constexpr std::uint64_t kMaxBoneActions = std::uint64_t{1} << 20;

struct Bmd {
    std::string name;
    std::vector<Mesh> meshes;
    std::vector<Action> actions;
    std::vector<Bone> bones;

    // Reads a whole model file; version 12 bodies are deciphered with `cipher`. Fails with a
    // message starting "bmd: ".
    static std::expected<Bmd, std::string> parse(
        std::span<const std::uint8_t> bytes,
        const data::FileCipher& cipher = data::default_file_cipher());
};

// The running-byte step of enciphered bodies: out[k] = (in[k] ^ T[k % 16]) - r, where r starts
// at the cipher's start value and becomes in[k] + addend after each byte.
std::vector<std::uint8_t> decipher(std::span<const std::uint8_t> in,
                                   const data::FileCipher& cipher);

}  // namespace vorn_3d::bmd
