/*
 * Builds BMD model files in memory from a Bmd structure. bmd_body writes the plain content in file
 * order; bmd_v10 puts a bare header before it, while bmd_v12 enciphers it first and adds its
 * length. sample_model and test_file_cipher supply a small model and a repeatable key for these
 * writers.
 */
#include "testkit/bmd_writer.hpp"

#include <bit>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace testkit {

namespace {

using namespace vorn_3d::bmd;

// A growing byte buffer; numbers are appended low byte first, whatever the byte order of the host.
struct Out {
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u16(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void vec3(const glm::vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
    // A text of exactly 32 bytes fills the field and has no zero after it; shorter ones are padded
    // with zeros.
    void text32(const std::string& s) {
        if (s.size() > 32)
            throw std::invalid_argument("text field longer than 32 bytes");
        b.insert(b.end(), s.begin(), s.end());
        zeros(32 - s.size());
    }
};

}  // namespace

// The counts written here and for each mesh are what a reader has for finding where a list ends,
// so the order of the fields must not change.
std::vector<std::uint8_t> bmd_body(const Bmd& model) {
    Out o;
    o.text32(model.name);
    o.u16(static_cast<std::uint16_t>(model.meshes.size()));
    o.u16(static_cast<std::uint16_t>(model.bones.size()));
    o.u16(static_cast<std::uint16_t>(model.actions.size()));
    for (const Mesh& m : model.meshes) {
        o.i16(static_cast<std::int16_t>(m.vertices.size()));
        o.i16(static_cast<std::int16_t>(m.normals.size()));
        o.i16(static_cast<std::int16_t>(m.tex_coords.size()));
        o.i16(static_cast<std::int16_t>(m.triangles.size()));
        o.u16(m.texture);
        for (const MeshVertex& v : m.vertices) {
            o.i16(v.bone);
            // Two zero bytes bring the bone number to four, making a vertex 16 bytes. A normal has
            // a second such pair after its vertex number and takes 20.
            o.zeros(2);
            o.vec3(v.position);
        }
        for (const MeshNormal& n : m.normals) {
            o.i16(n.bone);
            o.zeros(2);
            o.vec3(n.normal);
            o.i16(n.vertex);
            o.zeros(2);
        }
        for (const glm::vec2& t : m.tex_coords) {
            o.f32(t.x);
            o.f32(t.y);
        }
        for (const Triangle& t : m.triangles) {
            o.u8(t.corners);
            o.u8(0xEE);  // not read
            for (auto i : t.vertices)
                o.u16(i);
            for (auto i : t.normals)
                o.u16(i);
            for (auto i : t.tex_coords)
                o.u16(i);
            // With four entries in each corner list, as in sample_model, the record comes to 2 +
            // 24 + 38 = 64 bytes. The filler isn't zero, so a reader that used it would get
            // visibly odd values.
            o.b.insert(o.b.end(), 38, 0xEE);  // not read
        }
        o.text32(m.texture_name);
    }
    for (const Action& a : model.actions) {
        o.i16(static_cast<std::int16_t>(a.key_count));
        o.u8(a.lock_positions ? 1 : 0);
        // No count goes with the positions: there must be `key_count` of them, or all that follows
        // is read from the wrong place.
        if (a.lock_positions) {
            for (const glm::vec3& p : a.positions)
                o.vec3(p);
        }
    }
    for (const Bone& bone : model.bones) {
        o.u8(bone.dummy ? 1 : 0);
        // A dummy bone is its flag byte alone, but it still takes a number, so later parent and
        // vertex references count it.
        if (bone.dummy)
            continue;
        o.text32(bone.name);
        o.i16(bone.parent);
        for (const BoneAction& ba : bone.actions) {
            // An action's positions all come before its rotations. The number of keys isn't
            // written, so it must equal the `key_count` of the action at the same index.
            for (const BoneKey& k : ba.keys)
                o.vec3(k.position);
            for (const BoneKey& k : ba.keys)
                o.vec3(k.rotation);
        }
    }
    return o.b;
}

std::vector<std::uint8_t> bmd_v10(const Bmd& model) {
    std::vector<std::uint8_t> out = {'B', 'M', 'D', 10};
    const auto body = bmd_body(model);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Each output byte depends on the one before it. With start 5, addend 3 and table bytes 0xFF and
// 1, plain 10 gives 15 ^ 255 = 240 and a running value of 243; plain 20 then gives 263, cut to 7,
// and 7 ^ 1 = 6.
std::vector<std::uint8_t> bmd_encipher(std::span<const std::uint8_t> plain,
                                       const vorn_3d::data::FileCipher& cipher) {
    std::vector<std::uint8_t> out(plain.size());
    std::uint8_t running = cipher.start;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        out[k] = static_cast<std::uint8_t>((plain[k] + running) ^ cipher.table[k % 16]);
        // This takes the enciphered byte, which a reader also has, so it can follow the same
        // running values while deciphering.
        running = static_cast<std::uint8_t>(out[k] + cipher.addend);
    }
    return out;
}

std::vector<std::uint8_t> bmd_v12(const Bmd& model, const vorn_3d::data::FileCipher& cipher) {
    const auto body = bmd_encipher(bmd_body(model), cipher);
    Out o;
    o.b = {'B', 'M', 'D', 12};
    // The mark, version and length stay plain; only the body is enciphered, which leaves its size
    // unchanged.
    o.u32(static_cast<std::uint32_t>(body.size()));
    o.b.insert(o.b.end(), body.begin(), body.end());
    return o.b;
}

vorn_3d::data::FileCipher test_file_cipher() {
    // The fixed seed gives the same cipher on every run. The order of the draws matters too:
    // taking `start` before the table would change all the values.
    std::mt19937 gen(1207);
    vorn_3d::data::FileCipher c;
    for (auto& b : c.table)
        b = static_cast<std::uint8_t>(gen());
    c.start = static_cast<std::uint8_t>(gen());
    c.addend = static_cast<std::uint8_t>(gen());
    return c;
}

Bmd sample_model() {
    Bmd m;
    m.name = "Sample01";
    for (int mi = 0; mi < 2; ++mi) {
        Mesh mesh;
        for (int v = 0; v < 3; ++v) {
            mesh.vertices.push_back(
                {static_cast<std::int16_t>(v % 2), {1.0f * v, 2.0f + mi, -0.5f * v}});
            mesh.normals.push_back({static_cast<std::int16_t>(v % 2),
                                    {0.0f, 0.0f, 1.0f},
                                    static_cast<std::int16_t>(v)});
            mesh.tex_coords.emplace_back(0.25f * v, 1.0f - 0.25f * v);
        }
        mesh.triangles.push_back({3, {0, 1, 2, 0}, {0, 1, 2, 0}, {0, 1, 2, 0}});
        mesh.texture = static_cast<std::uint16_t>(7 + mi);
        mesh.texture_name = mi == 0 ? "Skin01_R.jpg" : "Hair01.tga";
        m.meshes.push_back(std::move(mesh));
    }
    m.actions.push_back({2, false, {}});
    m.actions.push_back({1, true, {{0.0f, 0.0f, 3.5f}}});
    Bone root{false, "Root", -1, {}};
    Bone arm{false, "Arm", 0, {}};
    // Both real bones get one BoneAction per action with exactly `key_count` keys, as bmd_body
    // needs.
    for (const Action& a : m.actions) {
        BoneAction r, s;
        for (std::uint16_t k = 0; k < a.key_count; ++k) {
            r.keys.push_back({{0.0f, 0.0f, 1.0f * k}, {0.0f, 0.0f, 0.0f}, {}});
            s.keys.push_back({{1.0f, 2.0f, 3.0f}, {0.5f * k, 0.25f, -1.0f}, {}});
        }
        root.actions.push_back(std::move(r));
        arm.actions.push_back(std::move(s));
    }
    m.bones.push_back(std::move(root));
    // The dummy sits between the real bones, so "Arm" is bone 2 and a reader that skips dummies in
    // its numbering is caught.
    m.bones.push_back({true, "", -1, {}});
    m.bones.push_back(std::move(arm));
    return m;
}

}  // namespace testkit
