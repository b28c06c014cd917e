#pragma once
// The drawable form of one model file: the parsed file plus, per mesh, the texture that draws
// it. Posing fills a `Posed` instance's bones from the keys, skinning fills its vertices, and the
// render operations turn one pass over the meshes into draw commands of a frame.

#include "base/math.hpp"
#include "data/data.hpp"
#include "gfx/frame.hpp"
#include "model/bmd.hpp"
#include "model/draw.hpp"
#include "model/pose.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::model {

// What a mesh's texture stands for, by its file name.
struct TexKind {
    enum Value : std::uint8_t { Plain = 0, Skin = 1, Hair = 2 };
    Value value = Plain;

    constexpr TexKind() = default;
    constexpr TexKind(Value v) : value(v) {}  // NOLINT: a kind is its value
    friend constexpr bool operator==(TexKind, TexKind) = default;

    // "ski…" and "level…" are skin, "hair…" hair, in any letter case; anything else plain.
    static TexKind of(std::string_view name);
};

// The file name a mesh's texture is looked up under: the part after the last path separator,
// its extension made ".tga" when it starts with 't' or 'T' and ".jpg" otherwise.
std::string texture_file(std::string_view name);

// A loaded texture as the model keeps it.
struct Loaded {
    gfx::TexId id = gfx::WHITE;
    bool alpha = false;  // the picture has its own alpha channel
};

// Where a model's textures come from: the scene's texture cache, or a stand-in in tests.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    // The texture of a data file; none when it cannot be loaded (the source says why itself).
    virtual std::optional<Loaded> load(std::string_view path, std::uint8_t filter,
                                       std::uint8_t wrap) = 0;
};

// The scene's texture cache, with the alpha flag the GPU layer keeps for each texture; filter
// and wrap 0 are nearest and clamp, anything else linear and repeat.
class CacheSource final : public TextureSource {
public:
    explicit CacheSource(Ctx& ctx) : ctx_(ctx) {}
    std::optional<Loaded> load(std::string_view path, std::uint8_t filter,
                               std::uint8_t wrap) override;

private:
    Ctx& ctx_;
};

// One corner of a mesh's polygons: its vertex with the normal (its light) and the texture
// coordinate the polygon gives it there. Everything a pass writes for a corner follows from them.
struct Corner {
    std::uint16_t vertex = 0;
    std::uint16_t normal = 0;
    std::uint16_t tex_coord = 0;
    friend bool operator==(const Corner&, const Corner&) = default;
};

// A mesh's polygons over their distinct corners: a pass writes each corner once and draws the
// triangles through their corner numbers, so a vertex shared by several polygons reaches the GPU
// once where its texture coordinate and normal agree. Shadows read positions alone and go
// through the distinct vertices (`points`) instead.
struct MeshCorners {
    std::vector<Corner> corners;                 // in the order the polygons first name them
    std::vector<std::uint32_t> triangles;        // three corner numbers a triangle, polygon order
    std::vector<std::uint16_t> points;           // the distinct vertices, in the same order
    std::vector<std::uint32_t> point_triangles;  // the triangles over `points`
    std::size_t reach = 0;                       // one past the largest vertex a polygon names
    std::size_t normal_reach = 0;                // one past the largest normal a polygon names
    std::size_t tex_reach = 0;                   // one past the largest texture coordinate
    // What the table was made from: a mesh whose polygons were replaced is indexed again.
    const bmd::Triangle* source = nullptr;
    std::size_t polygons = 0;

    static MeshCorners of(const bmd::Mesh& mesh);
};

struct Model {
    bmd::Bmd bmd;
    std::vector<std::optional<gfx::TexId>> textures;  // per mesh; absent: hidden, unnamed, failed
    std::vector<bool> alpha;                          // per mesh: the texture has alpha
    std::vector<TexKind> kinds;                       // per mesh
    std::int32_t stream_mesh = -1;  // drawn at full light with scrolled coordinates
    std::int32_t head_bone = -1;    // turned by the head angles when posing
    glm::vec3 light_angles{0.0f};   // degrees; turn the shading light

    // Reads `folder` + `file` and loads each mesh's texture from `texture_folder` + its file
    // name. Fails with "{path}: {reason}" when the file cannot be read or parsed; a texture
    // that does not load never fails the model.
    static std::expected<Model, std::string> load_textured(Ctx& ctx, std::string_view folder,
                                                           std::string_view file,
                                                           std::string_view texture_folder,
                                                           std::uint8_t wrap, std::uint8_t filter);
    static std::expected<Model, std::string> load_textured(const data::DataDir& data,
                                                           TextureSource& textures,
                                                           std::string_view folder,
                                                           std::string_view file,
                                                           std::string_view texture_folder,
                                                           std::uint8_t wrap, std::uint8_t filter);
    // The textures of an already parsed file.
    static Model with_textures(bmd::Bmd bmd, TextureSource& textures,
                               std::string_view texture_folder, std::uint8_t wrap,
                               std::uint8_t filter);

    // Fills `bones` (one matrix per bone, previous contents discarded) from the keys of the
    // anim's actions, blended by the fraction of its frame, under `transform`.
    void pose(std::vector<math::Mat34>& bones, const Anim& anim, const math::Mat34& transform,
              glm::vec2 head_angles, float body_height) const;
    // `pose` under the rotation of `angles` (degrees) and no translation.
    void animate(std::vector<math::Mat34>& bones, const Anim& anim, const glm::vec3& angles,
                 glm::vec2 head_angles, float body_height) const;

    // Skins every mesh into the instance's buffers: positions at origin + scale × (inflate ×
    // rotated vertex + bone translation), rotated normals and, when `lit`, their intensities.
    void transform_inflated(Posed& posed, const glm::vec3& origin, bool lit, float inflate,
                            float scale) const;
    // Skins the positions alone, all a shadow reads; the instance keeps no normals or
    // intensities (none of another model's are left behind).
    void transform_positions(Posed& posed, const glm::vec3& origin, float scale) const;

    // Draws every mesh but the hidden ones in one pass; `light` may be scaled in place by
    // translucent sheen passes.
    void render_body_lit(gfx::Frame& frame, Posed& posed, const Draw& draw, glm::vec3& light) const;
    // Draws one mesh with the draw's blend mesh (a mesh marked R blends by itself only in body
    // draws); an index beyond the meshes draws nothing.
    void render_mesh_lit(gfx::Frame& frame, Posed& posed, std::size_t mesh, const Draw& draw,
                         glm::vec3& light, std::optional<glm::vec4> colour) const;
    // Draws one mesh lit by a copy of the draw's light.
    void render_mesh_alone(gfx::Frame& frame, Posed& posed, std::size_t mesh,
                           const Draw& draw) const;
    // Skins again, blown up by the outline's factor, and draws the body as additive colour.
    void render_outline(gfx::Frame& frame, Posed& posed, const Outline& outline,
                        const glm::vec3& origin, const Draw& draw, float scale) const;
    // The body flattened onto the ground below `origin`, leaning away from the light.
    void render_body_shadow(gfx::Frame& frame, Posed& posed, std::int32_t blend,
                            std::int32_t hidden_mesh, const glm::vec3& origin,
                            std::uint8_t map) const;

    // Builds and submits one mesh for one pass. `blend` is the mesh's blend argument; `carry`
    // holds the colour and state the previous mesh left and receives what this one sets.
    void mesh_vertices(gfx::Frame& frame, Posed& posed, std::size_t mesh, const Draw& draw,
                       std::int32_t blend, glm::vec3& light, Carry& carry) const;
    // Builds and submits the shadow of one mesh.
    void shadow_vertices(gfx::Frame& frame, Posed& posed, std::size_t mesh, std::int32_t blend,
                         const glm::vec3& origin, std::uint8_t map) const;

    // The corner table of mesh `mesh` (below the mesh count), made on its first draw and kept
    // with the model: drawing happens on one thread, and the table follows from the polygons
    // alone.
    const MeshCorners& corners_of(std::size_t mesh) const;

private:
    mutable std::vector<MeshCorners> corner_tables_;
};

}  // namespace vorn_3d::model
