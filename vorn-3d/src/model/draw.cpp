#include "model/model.hpp"

#include "base/math.hpp"
#include "gfx/vertex_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <unordered_map>

namespace vorn_3d::model {

namespace {

using namespace DrawFlags;
using gfx::state::State;
using math::trunc_i32;
namespace st = gfx::state;

constexpr float OPAQUE_FROM = 0.99f;

const math::Mat34& bone_or_identity(const std::vector<math::Mat34>& bones, std::int16_t b) {
    if (b < 0 || static_cast<std::size_t>(b) >= bones.size())
        return IDENTITY;
    return bones[static_cast<std::size_t>(b)];
}

// The transpose of the rotation part times v: the inverse rotation.
glm::vec3 rotate_back(const math::Mat34& m, const glm::vec3& v) {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

template <typename T>
T at_or(const std::vector<T>& list, std::size_t i, T fallback) {
    return i < list.size() ? list[i] : fallback;
}

// `list[i]`; with `CHECKED`, `fallback` where `i` is past the list's end.
template <bool CHECKED, typename T>
T fetch(const std::vector<T>& list, std::size_t i, T fallback) {
    if constexpr (CHECKED)
        return at_or(list, i, fallback);
    else
        return list[i];
}

// Which row of the pass table a mesh takes.
enum class Row { Flat, Sheen, Blend, Textured, Glow, Plain };

// The triangles of a polygon as corner numbers; a three-cornered one has one triangle.
constexpr std::array<std::uint8_t, 6> CORNERS{0, 1, 2, 0, 2, 3};
std::size_t corner_count(const bmd::Triangle& t) {
    return t.corners == 4 ? 6 : 3;
}

// Writes `base + c` for every corner number c of `in` to `out`, four at a time.
void offset_indices(std::span<const std::uint32_t> in, std::uint32_t base, std::uint32_t* out) {
    using Four = std::uint32_t __attribute__((vector_size(16)));
    const Four add{base, base, base, base};
    std::size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        Four v;
        std::memcpy(&v, in.data() + i, sizeof v);
        v += add;
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < in.size(); ++i)
        out[i] = base + in[i];
}

// Where one mesh's corners and triangles are written: made in place on the frame's lists (room
// for all of them is made first).
class Place {
public:
    Place(gfx::Frame& frame, std::size_t corners, std::size_t triangles)
        : out_(frame.vertices, corners), frame_(frame) {
        auto& indices = frame.indices;
        if (indices.size() + triangles > indices.capacity())
            indices.reserve(std::max(indices.size() + triangles, 2 * indices.capacity()));
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Inlined into the corner loops, where each pass writes its corners.
    [[gnu::always_inline]] void put(const glm::vec3& pos, const glm::vec2& uv,
                                    const glm::vec4& colour) {
        out_.put(pos, uv, colour);
    }
    // A corner whose vertex the pose lacks: it keeps the numbering, and no triangle names it.
    void put_unused() { out_.put(glm::vec3(0.0f), glm::vec2(0.0f), glm::vec4(1.0f)); }
    // The triangles over the corners written become one run. A polygon naming a vertex at or
    // beyond `skinned` is left out whole; when none is left, the corners are taken back too.
    template <class VertexOf>
    void finish(const bmd::Mesh& mesh, VertexOf vertex_of, std::span<const std::uint32_t> triangles,
                std::size_t reach, std::size_t skinned, gfx::TexId tex, State state) {
        auto& indices = frame_.indices;
        const std::size_t from = indices.size();
        const auto base = static_cast<std::uint32_t>(out_.first());
        if (skinned >= reach) {
            indices.resize(from + triangles.size());
            offset_indices(triangles, base, indices.data() + from);
        } else {
            std::size_t at = 0;
            for (const bmd::Triangle& poly : mesh.triangles) {
                const std::size_t n = corner_count(poly);
                const auto corners = triangles.subspan(at, n);
                at += n;
                if (std::all_of(corners.begin(), corners.end(),
                                [&](std::uint32_t c) { return vertex_of(c) < skinned; }))
                    for (const std::uint32_t c : corners)
                        indices.push_back(base + c);
            }
        }
        out_.done(indices.size() != from);
        frame_.draw_appended_indexed(tex, state, from);
    }

private:
    gfx::VertexWriter out_;
    gfx::Frame& frame_;
};

// Which sheen coordinate a pass takes: the first sheen bit set in its flags decides. A mesh's
// pass works it out once, not for every corner.
enum class SheenUv : std::uint8_t { Swirl, Lit, Orbit, Wide, Band, Drift, Mapped, Sheen, Still };

SheenUv sheen_kind(std::uint32_t flags) {
    if (flags & SHEEN_SWIRL)
        return SheenUv::Swirl;
    if (flags & SHEEN_LIT)
        return SheenUv::Lit;
    if (flags & SHEEN_ORBIT)
        return SheenUv::Orbit;
    if (flags & SHEEN_WIDE)
        return SheenUv::Wide;
    if (flags & SHEEN_BAND)
        return SheenUv::Band;
    if (flags & SHEEN_DRIFT)
        return SheenUv::Drift;
    if (flags & SHEEN_MAPPED)
        return SheenUv::Mapped;
    if (flags & SHEEN)
        return SheenUv::Sheen;
    return SheenUv::Still;
}

// The sheen texture coordinate of a normal under the pass's time values.
[[gnu::always_inline]] inline glm::vec2 sheen_uv(const ChromeTime& c, SheenUv kind,
                                                 const glm::vec3& n) {
    switch (kind) {
        case SheenUv::Swirl:
            return {(n.z + n.x) * 0.8f + 2 * c.wave2, (n.x + n.y) + 3 * c.wave2};
        case SheenUv::Lit: {
            const float e = -0.1f * n.y - 0.8f * n.z;
            return {e, 1 - e};
        }
        case SheenUv::Orbit: {
            const float d = glm::dot(c.light, n);
            return {3 * c.light.y + 0.5f * n.y + d, 1 - d - (0.5f * n.z + 3 * c.wave)};
        }
        case SheenUv::Wide: {
            const float d = glm::dot(c.light, n);
            return {5 * c.light.y + 3 * n.y + d, 1 - d - (2.5f * n.z + c.wave)};
        }
        case SheenUv::Band: {
            const float u = (n.z + n.x) * 0.8f + 2 * c.wave2;
            return {u, u};
        }
        case SheenUv::Drift: {
            const float u = (n.z + n.x) * 0.8f + c.time * 0.00006f;
            return {u, u};
        }
        case SheenUv::Mapped:
            return {n.x, n.y};
        case SheenUv::Sheen:
            return {0.5f * n.z + c.wave, 2 * c.wave + 0.5f * n.y};
        case SheenUv::Still:
            break;
    }
    return {0.5f * n.z + 0.2f, 0.5f * n.y + 0.5f};
}

}  // namespace

MeshCorners MeshCorners::of(const bmd::Mesh& mesh) {
    MeshCorners t;
    t.source = mesh.triangles.data();
    t.polygons = mesh.triangles.size();
    std::unordered_map<std::uint64_t, std::uint32_t> corner_at;
    std::unordered_map<std::uint16_t, std::uint32_t> point_at;
    for (const bmd::Triangle& poly : mesh.triangles) {
        const std::size_t n = corner_count(poly);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = CORNERS[i];
            const Corner c{poly.vertices[k], poly.normals[k], poly.tex_coords[k]};
            const std::uint64_t key =
                std::uint64_t{c.vertex} << 32 | std::uint64_t{c.normal} << 16 | c.tex_coord;
            const auto [corner, new_corner] =
                corner_at.try_emplace(key, static_cast<std::uint32_t>(t.corners.size()));
            if (new_corner)
                t.corners.push_back(c);
            t.triangles.push_back(corner->second);
            const auto [point, new_point] =
                point_at.try_emplace(c.vertex, static_cast<std::uint32_t>(t.points.size()));
            if (new_point)
                t.points.push_back(c.vertex);
            t.point_triangles.push_back(point->second);
            t.reach = std::max(t.reach, std::size_t{c.vertex} + 1);
            t.normal_reach = std::max(t.normal_reach, std::size_t{c.normal} + 1);
            t.tex_reach = std::max(t.tex_reach, std::size_t{c.tex_coord} + 1);
        }
    }
    return t;
}

const MeshCorners& Model::corners_of(std::size_t m) const {
    if (corner_tables_.size() != bmd.meshes.size())
        corner_tables_.resize(bmd.meshes.size());
    const bmd::Mesh& mesh = bmd.meshes[m];
    MeshCorners& table = corner_tables_[m];
    if (table.source != mesh.triangles.data() || table.polygons != mesh.triangles.size())
        table = MeshCorners::of(mesh);
    return table;
}

ChromeTime ChromeTime::at(game_clock::Time time) {
    const std::int32_t whole = trunc_i32(time.ms);
    ChromeTime c;
    c.time = time.ms;
    c.wave = static_cast<float>(whole % 10000) * 0.0001f;
    c.wave2 = static_cast<float>(whole % 5000) * 0.00024f - 0.4f;
    c.light = {static_cast<float>(std::cos(static_cast<double>(time.wave) * 0.001)),
               static_cast<float>(std::sin(static_cast<double>(time.wave) * 0.002)), 1.0f};
    return c;
}

glm::vec2 ChromeTime::uv(std::uint32_t flags, const glm::vec3& n) const {
    return sheen_uv(*this, sheen_kind(flags), n);
}

namespace {

// Skinning four floats at a time: a bone's rotation as its three columns and its translation,
// each (x, y, z, 0), so a vertex is turned by three products and two sums in one step for its
// three coordinates. Every coordinate takes the same operations in the same order as one
// written out alone, so the results are the same to the bit.
using Four = float __attribute__((vector_size(16)));
using FourLanes = std::int32_t __attribute__((vector_size(16)));

struct Columns {
    Four x, y, z, t;
};

[[gnu::always_inline]] inline Columns columns_of(const math::Mat34& m) {
    return {Four{m[0][0], m[1][0], m[2][0], 0.0f}, Four{m[0][1], m[1][1], m[2][1], 0.0f},
            Four{m[0][2], m[1][2], m[2][2], 0.0f}, Four{m[0][3], m[1][3], m[2][3], 0.0f}};
}

// The vector of a vertex or normal record: the record's 16 bytes from its start, whose last
// twelve are the vector after the 2-byte bone and its padding.
template <class Record>
[[gnu::always_inline]] inline Four vector_lanes(const Record& r) {
    static_assert(sizeof(Record) >= 16 && offsetof(Record, bone) == 0);
    Four v;
    std::memcpy(&v, &r, sizeof v);
    return v;
}

static_assert(offsetof(bmd::MeshVertex, position) == 4 && offsetof(bmd::MeshNormal, normal) == 4);

// The rotation of the vector in lanes 1 to 3 of `v` by `c`: (x, y, z, 0) times the columns.
[[gnu::always_inline]] inline Four turned(const Columns& c, Four v) {
    const Four x = __builtin_shuffle(v, FourLanes{1, 1, 1, 1});
    const Four y = __builtin_shuffle(v, FourLanes{2, 2, 2, 2});
    const Four z = __builtin_shuffle(v, FourLanes{3, 3, 3, 3});
    return c.x * x + c.y * y + c.z * z;
}

[[gnu::always_inline]] inline void store(glm::vec3& out, Four v) {
    std::memcpy(&out, &v, sizeof out);
}

// Runs `f(record, columns)` over records in order, taking a bone's columns once for each run of
// records on the same bone (a model's vertices come bone by bone).
template <class Record, class F>
[[gnu::always_inline]] inline void by_bone(const std::vector<Record>& records,
                                           const std::vector<math::Mat34>& bones, F f) {
    const Record* r = records.data();
    const Record* end = r + records.size();
    while (r != end) {
        const std::int16_t bone = r->bone;
        const Columns c = columns_of(bone_or_identity(bones, bone));
        do {
            f(*r, c);
            ++r;
        } while (r != end && r->bone == bone);
    }
}

// The skinned positions of every mesh; the normals and intensities are sized to the meshes.
void skin_positions(const bmd::Bmd& bmd, Posed& posed, const glm::vec3& origin, float inflate,
                    float scale) {
    const std::size_t n = bmd.meshes.size();
    posed.positions.resize(n);
    posed.normals.resize(n);
    posed.intensities.resize(n);
    const std::vector<math::Mat34>& bones = posed.bones;
    for (std::size_t m = 0; m < n; ++m) {
        const bmd::Mesh& mesh = bmd.meshes[m];
        auto& pos = posed.positions[m];
        pos.resize(mesh.vertices.size());
        // origin + scale × (inflate × turned vertex + bone translation)
        glm::vec3* out = pos.data();
        const Four o{origin.x, origin.y, origin.z, 0.0f};
        const Four k{scale, scale, scale, 0.0f};
        const Four g{inflate, inflate, inflate, 0.0f};
        by_bone(mesh.vertices, bones, [&](const bmd::MeshVertex& v, const Columns& c) {
            store(*out++, o + k * (g * turned(c, vector_lanes(v)) + c.t));
        });
    }
}

}  // namespace

void Model::transform_inflated(Posed& posed, const glm::vec3& origin, bool lit, float inflate,
                               float scale) const {
    skin_positions(bmd, posed, origin, inflate, scale);
    // Only lit skinning reads the light; its rotation is not worth taking otherwise.
    const glm::vec3 light =
        lit ? rotate_back(rotation_of(light_angles), glm::vec3(0.0f, -1.5f, 0.0f))
            : glm::vec3(0.0f);
    for (std::size_t m = 0; m < bmd.meshes.size(); ++m) {
        const bmd::Mesh& mesh = bmd.meshes[m];
        auto& nor = posed.normals[m];
        auto& in = posed.intensities[m];
        nor.resize(mesh.normals.size());
        in.resize(mesh.normals.size());
        glm::vec3* out = nor.data();
        float* intensity = in.data();
        // A normal's bone is as untrusted as a vertex's: out of range, it is not turned.
        if (lit) {
            by_bone(mesh.normals, posed.bones, [&](const bmd::MeshNormal& k, const Columns& c) {
                glm::vec3& r = *out++;
                store(r, turned(c, vector_lanes(k)));
                *intensity++ = std::max(glm::dot(r, light) * 0.8f + 0.4f, 0.2f);
            });
        } else {
            by_bone(mesh.normals, posed.bones, [&](const bmd::MeshNormal& k, const Columns& c) {
                store(*out++, turned(c, vector_lanes(k)));
            });
            std::fill(in.begin(), in.end(), 1.0f);
        }
    }
}

void Model::transform_positions(Posed& posed, const glm::vec3& origin, float scale) const {
    skin_positions(bmd, posed, origin, 1.0f, scale);
    for (std::size_t m = 0; m < bmd.meshes.size(); ++m) {
        posed.normals[m].clear();
        posed.intensities[m].clear();
    }
}

namespace {

// The time values of a pass: only sheen passes read them, and their sine and cosine are not
// worth taking for any other.
ChromeTime chrome_of(const Draw& draw) {
    const bool sheen = !(draw.flags & FLAT) && (draw.flags & SHEEN_ANY);
    return sheen ? ChromeTime::at(draw.time) : ChromeTime{};
}

// One mesh of a pass whose time values are worked out once for all its meshes.
void mesh_pass(const Model& model, gfx::Frame& frame, Posed& posed, std::size_t m, const Draw& draw,
               std::int32_t blend, glm::vec3& light, Carry& carry, const ChromeTime& chrome) {
    const bmd::Bmd& bmd = model.bmd;
    const auto& textures = model.textures;
    const auto& alpha = model.alpha;
    const auto& kinds = model.kinds;
    const std::int32_t stream_mesh = model.stream_mesh;
    if (m >= bmd.meshes.size())
        return;
    const bmd::Mesh& mesh = bmd.meshes[m];
    if (mesh.triangles.empty())
        return;
    const auto t = static_cast<std::int16_t>(mesh.texture);
    const std::uint32_t f = draw.flags;
    const bool nd = (f & NO_DEPTH) != 0;
    const bool translucent = draw.alpha < OPAQUE_FROM;
    const float alpha_or_one = translucent ? draw.alpha : 1.0f;

    // The texture of the mesh.
    std::optional<gfx::TexId> tex;
    bool tex_alpha = false;
    if (draw.texture) {
        tex = draw.texture->first;
        tex_alpha = draw.texture->second;
    } else if (t >= 0) {
        const auto ti = static_cast<std::size_t>(t);
        tex = ti < textures.size() ? textures[ti] : std::nullopt;
        tex_alpha = ti < alpha.size() && alpha[ti];
        const TexKind kind = at_or(kinds, ti, TexKind{});
        if (kind == TexKind::Skin && draw.skin)
            tex = draw.skin;
        else if (kind == TexKind::Hair && draw.hair)
            tex = draw.hair;
    }

    const std::int32_t stream = draw.stream_mesh.value_or(stream_mesh);
    const bool is_stream = stream >= 0 && static_cast<std::size_t>(stream) == m;
    // The stream mesh sets the carried colour even when its pass skips it.
    if (is_stream)
        carry.colour = glm::vec4(light, 1.0f);
    const bool scroll_mesh = is_stream || (blend >= 0 && static_cast<std::size_t>(blend) == m) ||
                             (mesh.script && mesh.script->s);
    const bool scroll = scroll_mesh && (draw.blend_u != 0.0f || draw.blend_v != 0.0f);

    // The row of the pass table, what it draws with and whether it skips the mesh.
    Row row;
    gfx::TexId draw_tex = gfx::WHITE;
    bool lighting = false;
    if (f & FLAT) {
        row = Row::Flat;
    } else if (f & SHEEN_ANY) {
        row = Row::Sheen;
        std::optional<gfx::TexId> sheen;
        if (draw.texture)
            sheen = draw.texture->first;
        else if (f & SHEEN_SWIRLED)
            sheen = draw.swirl_texture;
        else if (f & SHEEN_BAND)
            sheen = draw.band_texture;
        else if (f & SHEEN)
            sheen = draw.sheen_texture;
        else if (f & SHEEN_STILL)
            sheen = draw.still_texture;
        else
            sheen = tex;
        if (mesh.no_glow || (mesh.script && mesh.script->n) || !sheen)
            return;
        draw_tex = *sheen;
    } else if (blend < -1 || blend == t) {
        row = Row::Blend;
    } else if (f & TEXTURED) {
        row = Row::Textured;
    } else if (f & GLOW) {
        row = Row::Glow;
        if (tex_alpha)
            return;
    } else {
        row = Row::Plain;
    }
    if (row == Row::Blend || row == Row::Textured || row == Row::Plain) {
        if (!tex)
            return;
        draw_tex = *tex;
        lighting = row != Row::Blend && draw.lit && !is_stream;
    }

    switch (row) {
        case Row::Flat: {
            const bool glow_or_darken = (f & (GLOW | DARKEN)) != 0;
            const std::uint8_t mode = translucent    ? st::BLEND_ALPHA
                                      : (f & GLOW)   ? st::BLEND_ADD
                                      : (f & DARKEN) ? st::BLEND_DARKEN
                                                     : st::BLEND_NONE;
            carry.state = {translucent, !nd, true, !translucent && !glow_or_darken, mode};
            carry.colour = glm::vec4(light, alpha_or_one);
            break;
        }
        case Row::Sheen:
            if (f & SHEEN_ADDITIVE) {
                carry.state = {false, !nd, false, false, st::BLEND_ADD};
                if (translucent)
                    light *= draw.alpha;
            } else if (f & DARKEN) {
                carry.state = {false, !nd, false, false, st::BLEND_DARKEN};
            } else if (f & MULTIPLY) {
                carry.state = {false, !nd, true, true, st::BLEND_MULTIPLY};
            } else {
                carry.state = {translucent, !nd, true, !translucent,
                               translucent ? st::BLEND_ALPHA : st::BLEND_NONE};
            }
            carry.colour = glm::vec4(light, alpha_or_one);
            break;
        case Row::Blend:
            carry.state = {false, !nd, false, false,
                           (f & DARKEN) ? st::BLEND_DARKEN : st::BLEND_ADD};
            carry.colour = glm::vec4(light * draw.blend_light, 1.0f);
            break;
        case Row::Textured:
            if (f & GLOW) {
                carry.state = {false, !nd, false, false, st::BLEND_ADD};
            } else if (f & DARKEN) {
                carry.state = {false, !nd, false, false, st::BLEND_DARKEN};
            } else {
                const bool a = translucent || tex_alpha;
                carry.state = {a, !nd, true, !a, a ? st::BLEND_ALPHA : st::BLEND_NONE};
            }
            break;
        case Row::Glow:
            carry.state = {false, !nd, false, false, st::BLEND_ADD};
            break;
        case Row::Plain:
            break;
    }

    const bool sheen_pass = row == Row::Sheen;
    const bool zero_uv = row == Row::Flat || row == Row::Glow;
    const std::int64_t ripple_time = trunc_i32(draw.time.wave);
    const bool ripple = (f & RIPPLE) != 0;
    // A mesh that was never skinned has no vertices to draw.
    static const std::vector<glm::vec3> no_vectors;
    static const std::vector<float> no_floats;
    const auto& positions = posed.positions.size() > m ? posed.positions[m] : no_vectors;
    const auto& normals = posed.normals.size() > m ? posed.normals[m] : no_vectors;
    const auto& intensities = posed.intensities.size() > m ? posed.intensities[m] : no_floats;
    const std::size_t skinned = positions.size();
    const glm::vec2 offset = scroll ? glm::vec2(draw.blend_u, draw.blend_v) : glm::vec2(0.0f);

    // Each kind of pass gets its own corner loop: the choices above are made once per mesh,
    // not for every corner. Each distinct corner is written once; the triangles name them.
    const MeshCorners& table = model.corners_of(m);
    Place out(frame, table.corners.size(), table.triangles.size());
    // Where every vertex, normal and texture coordinate the corners name is there (as in any
    // well-formed model skinned whole), the loops read them without checking each one.
    const bool all_there = table.reach <= skinned && table.normal_reach <= normals.size() &&
                           table.normal_reach <= intensities.size() &&
                           table.tex_reach <= mesh.tex_coords.size() &&
                           (!(sheen_pass && (f & SHEEN_MAPPED)) || table.reach <= normals.size());
    const auto write = [&](auto checked) {
        constexpr bool CHECKED = decltype(checked)::value;
        const auto corners = [&](auto uv_of, auto colour_of) {
            for (const Corner& c : table.corners) {
                if (CHECKED && c.vertex >= skinned) {
                    out.put_unused();
                    continue;
                }
                glm::vec3 pos = positions[c.vertex];
                if (ripple) {
                    const glm::vec3 normal = fetch<CHECKED>(normals, c.normal, glm::vec3(0.0f));
                    const auto phase =
                        static_cast<float>(ripple_time + static_cast<std::int64_t>(c.vertex) * 931);
                    pos += normal * 28.0f * std::sin(phase * 0.007f);
                }
                out.put(pos, uv_of(c), colour_of(c.normal));
            }
        };
        const glm::vec4 carried = carry.colour;
        const auto carried_colour = [carried](std::size_t) { return carried; };
        const auto tex_coord = [&](const Corner& c) {
            return fetch<CHECKED>(mesh.tex_coords, c.tex_coord, glm::vec2(0.0f));
        };
        if (zero_uv) {
            corners([](const Corner&) { return glm::vec2(0.0f, 0.0f); }, carried_colour);
        } else if (sheen_pass) {
            const SheenUv kind = sheen_kind(f);
            if (f & SHEEN_MAPPED) {
                corners(
                    [&](const Corner& c) {
                        const glm::vec2 tc = tex_coord(c);
                        const glm::vec2 u = sheen_uv(
                            chrome, kind, fetch<CHECKED>(normals, c.vertex, glm::vec3(0.0f)));
                        return glm::vec2(draw.blend_u + u.x * tc.x, draw.blend_v + u.y * tc.y);
                    },
                    carried_colour);
            } else if (f & SHEEN_ORBIT) {
                const glm::vec2 shift(draw.blend_u, draw.blend_v);
                corners(
                    [&](const Corner& c) {
                        return shift + sheen_uv(chrome, kind,
                                                fetch<CHECKED>(normals, c.normal, glm::vec3(0.0f)));
                    },
                    carried_colour);
            } else {
                corners(
                    [&](const Corner& c) {
                        return sheen_uv(chrome, kind,
                                        fetch<CHECKED>(normals, c.normal, glm::vec3(0.0f)));
                    },
                    carried_colour);
            }
        } else {
            const auto shifted = [&](const Corner& c) { return tex_coord(c) + offset; };
            if (lighting) {
                const glm::vec3 lit = light;
                corners(shifted, [&](std::size_t ni) {
                    const float i = fetch<CHECKED>(intensities, ni, 1.0f);
                    return glm::vec4(i * lit.r, i * lit.g, i * lit.b, alpha_or_one);
                });
            } else {
                corners(shifted, carried_colour);
            }
        }
    };
    if (all_there)
        write(std::false_type{});
    else
        write(std::true_type{});
    out.finish(
        mesh, [&](std::uint32_t c) { return std::size_t{table.corners[c].vertex}; },
        table.triangles, table.reach, skinned, draw_tex, carry.state);
}

}  // namespace

void Model::mesh_vertices(gfx::Frame& frame, Posed& posed, std::size_t m, const Draw& draw,
                          std::int32_t blend, glm::vec3& light, Carry& carry) const {
    mesh_pass(*this, frame, posed, m, draw, blend, light, carry, chrome_of(draw));
}

void Model::render_body_lit(gfx::Frame& frame, Posed& posed, const Draw& draw,
                            glm::vec3& light) const {
    Carry carry;
    carry.colour = glm::vec4(light, !draw.lit && draw.alpha < OPAQUE_FROM ? draw.alpha : 1.0f);
    const ChromeTime chrome = chrome_of(draw);
    for (std::size_t i = 0; i < bmd.meshes.size(); ++i) {
        const bmd::Mesh& mesh = bmd.meshes[i];
        const bool hidden =
            draw.hidden_mesh >= 0 && static_cast<std::size_t>(draw.hidden_mesh) == i;
        if (hidden || (mesh.script && mesh.script->h))
            continue;
        const std::int32_t blend =
            mesh.script && mesh.script->r ? static_cast<std::int32_t>(i) : draw.blend_mesh;
        mesh_pass(*this, frame, posed, i, draw, blend, light, carry, chrome);
    }
}

void Model::render_mesh_lit(gfx::Frame& frame, Posed& posed, std::size_t m, const Draw& draw,
                            glm::vec3& light, std::optional<glm::vec4> colour) const {
    if (m >= bmd.meshes.size())
        return;
    Carry carry;
    carry.colour = colour.value_or(
        glm::vec4(light, !draw.lit && draw.alpha < OPAQUE_FROM ? draw.alpha : 1.0f));
    // Only a whole-body draw makes a mesh marked R its own blend mesh; one drawn alone takes
    // the draw's.
    mesh_vertices(frame, posed, m, draw, draw.blend_mesh, light, carry);
}

void Model::render_mesh_alone(gfx::Frame& frame, Posed& posed, std::size_t m,
                              const Draw& draw) const {
    glm::vec3 light = draw.light;
    render_mesh_lit(frame, posed, m, draw, light, std::nullopt);
}

void Model::render_outline(gfx::Frame& frame, Posed& posed, const Outline& outline,
                           const glm::vec3& origin, const Draw& draw, float scale) const {
    transform_inflated(posed, origin, false, outline.inflate, scale);
    Draw glow = draw;
    glow.flags = GLOW;
    glow.lit = false;
    glow.light = outline.colour;
    glm::vec3 light = outline.colour;
    render_body_lit(frame, posed, glow, light);
}

void Model::shadow_vertices(gfx::Frame& frame, Posed& posed, std::size_t m, std::int32_t blend,
                            const glm::vec3& origin, std::uint8_t map) const {
    if (m >= bmd.meshes.size() || m >= posed.positions.size())
        return;
    const bmd::Mesh& mesh = bmd.meshes[m];
    if (mesh.triangles.empty() || static_cast<std::int16_t>(mesh.texture) == blend)
        return;
    const float reach = map == 30 ? 2500.0f : 2000.0f;
    const bool translucent = map == 7;
    const glm::vec4 colour(0.0f, 0.0f, 0.0f, translucent ? 0.2f : 1.0f);
    const State state = translucent ? State{false, true, false, false, st::BLEND_ALPHA}
                                    : State{false, true, false, true, st::BLEND_NONE};
    const auto& positions = posed.positions[m];

    const MeshCorners& table = corners_of(m);
    Place out(frame, table.points.size(), table.point_triangles.size());
    for (const std::uint16_t vi : table.points) {
        if (vi >= positions.size()) {
            out.put_unused();
            continue;
        }
        const glm::vec3 p = positions[vi];
        const float px = p.x - origin.x, pz = p.z - origin.z;
        out.put({origin.x + px + (reach + px) * pz / (pz - 4000.0f), p.y, origin.z + 5.0f},
                {0.0f, 0.0f}, colour);
    }
    out.finish(
        mesh, [&](std::uint32_t c) { return std::size_t{table.points[c]}; }, table.point_triangles,
        table.reach, positions.size(), gfx::WHITE, state);
}

void Model::render_body_shadow(gfx::Frame& frame, Posed& posed, std::int32_t blend,
                               std::int32_t hidden_mesh, const glm::vec3& origin,
                               std::uint8_t map) const {
    for (std::size_t i = 0; i < bmd.meshes.size(); ++i) {
        if (hidden_mesh >= 0 && static_cast<std::size_t>(hidden_mesh) == i)
            continue;
        shadow_vertices(frame, posed, i, blend, origin, map);
    }
}

}  // namespace vorn_3d::model
