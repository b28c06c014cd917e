// The model file reader, its texture scripts and the rotation maths.
#include "base/math.hpp"
#include "model/bmd.hpp"

#include <testkit/bmd_writer.hpp>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <string>

using namespace vorn_3d::bmd;
using vorn_3d::math::quaternion_slerp;
using vorn_3d::math::transform;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

void expect_quat_near(const glm::quat& a, const glm::quat& b, float eps = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

void expect_sample(const Bmd& got) {
    const Bmd want = testkit::sample_model();
    EXPECT_EQ(got.name, "Sample01");
    ASSERT_EQ(got.meshes.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        const Mesh& g = got.meshes[m];
        const Mesh& w = want.meshes[m];
        ASSERT_EQ(g.vertices.size(), 3u);
        ASSERT_EQ(g.normals.size(), 3u);
        ASSERT_EQ(g.tex_coords.size(), 3u);
        ASSERT_EQ(g.triangles.size(), 1u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(g.vertices[i].bone, w.vertices[i].bone);
            EXPECT_EQ(g.vertices[i].position, w.vertices[i].position);
            EXPECT_EQ(g.normals[i].normal, w.normals[i].normal);
            EXPECT_EQ(g.normals[i].vertex, w.normals[i].vertex);
            EXPECT_EQ(g.tex_coords[i], w.tex_coords[i]);
        }
        EXPECT_EQ(g.triangles[0].corners, 3);
        EXPECT_EQ(g.triangles[0].vertices, w.triangles[0].vertices);
        EXPECT_EQ(g.triangles[0].normals, w.triangles[0].normals);
        EXPECT_EQ(g.triangles[0].tex_coords, w.triangles[0].tex_coords);
        EXPECT_EQ(g.texture, w.texture);
        EXPECT_EQ(g.texture_name, w.texture_name);
    }
    EXPECT_EQ(got.meshes[0].script, (TextureScript{.r = true}));
    EXPECT_EQ(got.meshes[1].script, std::nullopt);

    ASSERT_EQ(got.actions.size(), 2u);
    EXPECT_EQ(got.actions[0].key_count, 2);
    EXPECT_FALSE(got.actions[0].lock_positions);
    EXPECT_TRUE(got.actions[0].positions.empty());
    EXPECT_TRUE(got.actions[1].lock_positions);
    ASSERT_EQ(got.actions[1].positions.size(), 1u);
    EXPECT_EQ(got.actions[1].positions[0], glm::vec3(0.0f, 0.0f, 3.5f));

    ASSERT_EQ(got.bones.size(), 3u);
    EXPECT_EQ(got.bones[0].name, "Root");
    EXPECT_EQ(got.bones[0].parent, -1);
    EXPECT_TRUE(got.bones[1].dummy);
    EXPECT_TRUE(got.bones[1].name.empty());
    EXPECT_EQ(got.bones[1].parent, -1);
    EXPECT_TRUE(got.bones[1].actions.empty());
    const Bone& arm = got.bones[2];
    EXPECT_EQ(arm.name, "Arm");
    EXPECT_EQ(arm.parent, 0);
    ASSERT_EQ(arm.actions.size(), 2u);
    ASSERT_EQ(arm.actions[0].keys.size(), 2u);
    ASSERT_EQ(arm.actions[1].keys.size(), 1u);
    const BoneKey& key = arm.actions[0].keys[1];
    EXPECT_EQ(key.position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(key.rotation, glm::vec3(0.5f, 0.25f, -1.0f));
    expect_quat_near(key.quaternion, vorn_3d::math::euler_to_quaternion(key.rotation), 0.0f);
    expect_quat_near(got.bones[0].actions[0].keys[0].quaternion, glm::quat(1, 0, 0, 0), 0.0f);
}

TEST(BmdParse, BothVersionsReadTheSameModel) {
    const auto cipher = testkit::test_file_cipher();
    auto v10 = Bmd::parse(testkit::bmd_v10(testkit::sample_model()), cipher);
    ASSERT_TRUE(v10) << v10.error();
    expect_sample(*v10);
    auto v12 = Bmd::parse(testkit::bmd_v12(testkit::sample_model(), cipher), cipher);
    ASSERT_TRUE(v12) << v12.error();
    expect_sample(*v12);
    // The built-in cipher is the default; bytes after the declared body are ignored.
    auto file = testkit::bmd_v12(testkit::sample_model(), vorn_3d::data::default_file_cipher());
    file.insert(file.end(), {1, 2, 3});
    auto v12_default = Bmd::parse(file);
    ASSERT_TRUE(v12_default) << v12_default.error();
    expect_sample(*v12_default);
}

// An enciphered body of a few hundred kilobytes is deciphered a step at a time as it is read:
// every list, across the steps' edges, reads as the plain file gives it.
TEST(BmdParse, ALargeEncipheredBodyReadsAsThePlainOne) {
    Bmd m;
    m.name = "Large";
    for (int mi = 0; mi < 3; ++mi) {
        Mesh mesh;
        for (int i = 0; i < 3001 + mi; ++i) {
            const float f = static_cast<float>(i * (mi + 1));
            mesh.vertices.push_back({static_cast<std::int16_t>(i % 7), {f, -f, 0.5f * f}});
            mesh.normals.push_back(
                {static_cast<std::int16_t>(i % 5), {0, f, 1}, static_cast<std::int16_t>(i)});
            mesh.tex_coords.emplace_back(0.25f * f, -f);
            const auto u = static_cast<std::uint16_t>(i);
            mesh.triangles.push_back({3, {u, 1, 2, 0}, {0, u, 2, 0}, {0, 1, u, 0}});
        }
        mesh.texture_name = "Skin_R.jpg";
        m.meshes.push_back(std::move(mesh));
    }
    m.actions.push_back({900, true, std::vector<glm::vec3>(900, glm::vec3(1, 2, 3))});
    Bone bone{false, "Root", -1, {}};
    BoneAction ba;
    for (int k = 0; k < 900; ++k)
        ba.keys.push_back({{1.0f * k, 2, 3}, {0.01f * k, 0.2f, -0.3f}, {}});
    bone.actions.push_back(std::move(ba));
    m.bones.push_back(std::move(bone));

    const auto cipher = testkit::test_file_cipher();
    const auto plain = Bmd::parse(testkit::bmd_v10(m), cipher);
    const auto file = testkit::bmd_v12(m, cipher);
    ASSERT_GT(file.size(), 300'000u);
    {
        // Writing the file freed a buffer holding the plain body, which the parse's own buffer
        // could take over: fill memory of that size with other bytes first.
        std::vector<std::uint8_t> other(file.size() - 8, 0xA5);
        ASSERT_EQ(other[other.size() / 2], 0xA5);
    }
    const auto enciphered = Bmd::parse(file, cipher);
    ASSERT_TRUE(plain) << plain.error();
    ASSERT_TRUE(enciphered) << enciphered.error();
    ASSERT_EQ(enciphered->meshes.size(), 3u);
    for (std::size_t mi = 0; mi < 3; ++mi) {
        const Mesh& a = plain->meshes[mi];
        const Mesh& b = enciphered->meshes[mi];
        ASSERT_EQ(b.vertices.size(), 3001 + mi);
        for (std::size_t i = 0; i < a.vertices.size(); ++i) {
            ASSERT_EQ(b.vertices[i].bone, a.vertices[i].bone);
            ASSERT_EQ(b.vertices[i].position, a.vertices[i].position);
            ASSERT_EQ(b.normals[i].normal, a.normals[i].normal);
            ASSERT_EQ(b.normals[i].vertex, a.normals[i].vertex);
            ASSERT_EQ(b.tex_coords[i], a.tex_coords[i]);
            ASSERT_EQ(b.triangles[i].vertices, a.triangles[i].vertices);
            ASSERT_EQ(b.triangles[i].tex_coords, a.triangles[i].tex_coords);
        }
        EXPECT_EQ(b.vertices.back().position, m.meshes[mi].vertices.back().position);
        EXPECT_EQ(b.texture_name, "Skin_R.jpg");
    }
    EXPECT_EQ(enciphered->actions[0].positions, plain->actions[0].positions);
    const auto& keys = enciphered->bones[0].actions[0].keys;
    ASSERT_EQ(keys.size(), 900u);
    EXPECT_EQ(keys[899].position, glm::vec3(899, 2, 3));
    EXPECT_EQ(keys[899].rotation, plain->bones[0].actions[0].keys[899].rotation);

    // Cut short inside the last step, the enciphered file fails where the plain one does.
    auto cut = file;
    cut.resize(cut.size() - 100);
    cut[4] = static_cast<std::uint8_t>(cut.size() - 8);
    cut[5] = static_cast<std::uint8_t>((cut.size() - 8) >> 8);
    cut[6] = static_cast<std::uint8_t>((cut.size() - 8) >> 16);
    auto plain_cut = testkit::bmd_v10(m);
    plain_cut.resize(cut.size() - 4);
    const auto a = Bmd::parse(plain_cut, cipher);
    const auto b = Bmd::parse(cut, cipher);
    ASSERT_FALSE(a);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), a.error());
}

TEST(BmdParse, EncipheredBodyKnownAnswer) {
    // Table 0x10.., start 0x20, addend 3: out[k] = (in[k] ^ T[k]) - r, r = in[k-1] + 3.
    vorn_3d::data::FileCipher c;
    for (int i = 0; i < 16; ++i)
        c.table[i] = static_cast<std::uint8_t>(0x10 + i);
    c.start = 0x20;
    c.addend = 3;
    const std::vector<std::uint8_t> in = {0x00, 0xFF, 0x10};
    // 0x00^0x10 - 0x20 = 0xF0; 0xFF^0x11 - (0x00+3) = 0xEB; 0x10^0x12 - (0xFF+3) = 0x00.
    EXPECT_EQ(decipher(in, c), (std::vector<std::uint8_t>{0xF0, 0xEB, 0x00}));
    EXPECT_EQ(decipher(testkit::bmd_encipher(in, c), c), in);
}

// The decipher step goes 16 bytes at a time; the byte-at-a-time step it replaces must give
// the same bytes for any key and any length, the lengths around a block's edge above all.
TEST(BmdParse, BlockDecipherMatchesTheByteStep) {
    const auto byte_step = [](std::span<const std::uint8_t> in,
                              const vorn_3d::data::FileCipher& c) {
        std::vector<std::uint8_t> out(in.size());
        std::uint8_t running = c.start;
        for (std::size_t k = 0; k < in.size(); ++k) {
            out[k] = static_cast<std::uint8_t>((in[k] ^ c.table[k % 16]) - running);
            running = static_cast<std::uint8_t>(in[k] + c.addend);
        }
        return out;
    };
    std::mt19937 rng(12);
    std::vector<std::uint8_t> data(5000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    for (int round = 0; round < 4; ++round) {
        vorn_3d::data::FileCipher c;
        for (auto& t : c.table)
            t = static_cast<std::uint8_t>(rng());
        c.start = static_cast<std::uint8_t>(rng());
        c.addend = static_cast<std::uint8_t>(rng());
        for (std::size_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 255, 1000, 4099, 5000}) {
            // Off the buffer's start too, so no block is aligned in memory.
            const auto in = std::span<const std::uint8_t>(data).subspan(
                round, std::min<std::size_t>(n, data.size() - round));
            EXPECT_EQ(decipher(in, c), byte_step(in, c))
                << "length " << in.size() << ", round " << round;
        }
    }
}

TEST(BmdParse, HeaderMessages) {
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{}, "bmd: not a BMD file"},
        {bytes("BMD"), "bmd: not a BMD file"},
        {bytes("XMD\x0a"), "bmd: not a BMD file"},
        {bytes("BMD\x0b"), "bmd: unknown version 0xb"},
        {{'B', 'M', 'D', 0}, "bmd: unknown version 0x0"},
        {bytes("BMD\xff"), "bmd: unknown version 0xff"},
        {bytes("BMD\x0c\x01\x02"), "bmd: truncated header"},
        {{'B', 'M', 'D', 12, 5, 0, 0, 0, 1, 2, 3, 4}, "bmd: encrypted size past the end"},
        {{'B', 'M', 'D', 12, 0xFF, 0xFF, 0xFF, 0xFF}, "bmd: encrypted size past the end"},
        {{'B', 'M', 'D', 12, 0, 0, 0, 0}, "bmd: truncated at byte 0"},
        {bytes("BMD\x0a"), "bmd: truncated at byte 0"},
    };
    for (const auto& [file, message] : cases) {
        auto got = Bmd::parse(file);
        ASSERT_FALSE(got) << message;
        EXPECT_EQ(got.error(), message);
    }
}

// Three meshes of three vertices, normals and texture coordinates and one triangle each.
Bmd three_meshes() {
    Bmd m = testkit::sample_model();
    m.meshes.push_back(m.meshes[0]);
    return m;
}

TEST(BmdParse, TruncationNamesTheBodyOffsetOfTheRecordThatDoesNotFit) {
    // Header 32 + 6; a mesh 10 + 3*16 + 3*20 + 3*8 + 64 + 32 = 238 bytes; the third mesh's
    // normals start at 38 + 2*238 + 10 + 48 = 572. Cut inside its second normal.
    const auto body = testkit::bmd_body(three_meshes());
    const std::size_t cut = 572 + 20 + 7;
    const std::vector<std::uint8_t> part(body.begin(), body.begin() + cut);
    std::vector<std::uint8_t> v10 = {'B', 'M', 'D', 10};
    v10.insert(v10.end(), part.begin(), part.end());
    EXPECT_EQ(Bmd::parse(v10).error(), "bmd: truncated at byte 592");

    const auto cipher = testkit::test_file_cipher();
    const auto sealed = testkit::bmd_encipher(part, cipher);
    std::vector<std::uint8_t> v12 = {
        'B', 'M', 'D', 12, static_cast<std::uint8_t>(cut), static_cast<std::uint8_t>(cut >> 8),
        0,   0};
    v12.insert(v12.end(), sealed.begin(), sealed.end());
    EXPECT_EQ(Bmd::parse(v12, cipher).error(), "bmd: truncated at byte 592");
}

TEST(BmdParse, EveryCutOfAFileFailsAtOrBeforeTheCut) {
    const auto body = testkit::bmd_body(three_meshes());
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        std::vector<std::uint8_t> file = {'B', 'M', 'D', 10};
        file.insert(file.end(), body.begin(), body.begin() + cut);
        auto got = Bmd::parse(file);
        ASSERT_FALSE(got) << cut;
        std::size_t at = 0;
        ASSERT_EQ(std::sscanf(got.error().c_str(), "bmd: truncated at byte %zu", &at), 1)
            << got.error();
        EXPECT_LE(at, cut);
        EXPECT_GT(at + 64, cut);  // no value is longer than a triangle
    }
}

TEST(BmdParse, CountsAndFlagsAsStored) {
    Bmd m;
    m.name = std::string(32, 'N');  // a full text field has no terminator
    Mesh empty;
    empty.texture_name = "Plain.jpg";
    m.meshes.push_back(empty);
    m.actions.push_back({0, true, {}});  // locked with no keys: no positions follow
    m.actions.push_back({1, false, {}});
    m.bones.push_back({true, "", -1, {}});
    m.bones.push_back({true, "", -1, {}});
    Bone b{false, "B", 1, {}};
    b.actions.push_back({});
    b.actions.push_back({{BoneKey{{1, 1, 1}, {0, 0, 0}, {}}}});
    m.bones.push_back(b);
    auto file = testkit::bmd_v10(m);
    // Negative counts mean none: the vertex count of the only mesh (body offset 38) is -5 and
    // the key count of the second action is made -1 later, after a check.
    file[4 + 38] = 0xFB;
    file[4 + 39] = 0xFF;
    auto got = Bmd::parse(file);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->name, std::string(32, 'N'));
    EXPECT_TRUE(got->meshes[0].vertices.empty());
    EXPECT_EQ(got->meshes[0].texture_name, "Plain.jpg");
    EXPECT_TRUE(got->actions[0].lock_positions);
    EXPECT_TRUE(got->actions[0].positions.empty());
    ASSERT_EQ(got->bones.size(), 3u);
    EXPECT_TRUE(got->bones[0].dummy && got->bones[1].dummy);
    ASSERT_EQ(got->bones[2].actions.size(), 2u);
    EXPECT_EQ(got->bones[2].actions[1].keys.size(), 1u);

    // Action key count -1 (body offset 38 + mesh 42 + action 3): the bone then has no keys
    // for it, so its single key is left over as trailing bytes.
    file[4 + 38 + 42 + 3] = 0xFF;
    file[4 + 38 + 42 + 4] = 0xFF;
    got = Bmd::parse(file);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->actions[1].key_count, 0);
    EXPECT_TRUE(got->bones[2].actions[1].keys.empty());
}

// Keys that repeat an axis's angle, differ only in the sign of zero, or hold NaNs: each key's
// quaternion is the conversion of its own rotation, bit for bit, whatever the key before it
// held, in each action of each bone.
TEST(BmdParse, EveryKeyConvertsItsOwnRotation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec3> rotations{
        {0.5f, 0.25f, -1.0f}, {0.5f, 0.25f, -1.0f}, {0.5f, 0.3f, -1.0f}, {-0.0f, 0.3f, 0.0f},
        {0.0f, 0.3f, -0.0f},  {0.0f, -0.0f, -0.0f}, {nan, 0.3f, 1.0f},   {-nan, 0.3f, 1.0f},
        {2.0f, 0.3f, 1.0f},   {-7.5f, 100.0f, 1.0f}};
    Bmd m;
    m.actions.push_back({static_cast<std::uint16_t>(rotations.size()), false, {}});
    m.actions.push_back({2, false, {}});
    for (int b = 0; b < 2; ++b) {
        Bone bone{false, "B", -1, {}};
        BoneAction all, two;
        for (const auto& r : rotations)
            all.keys.push_back({{}, r, {}});
        two.keys.push_back({{}, rotations[b == 0 ? 9 : 3], {}});
        two.keys.push_back({{}, rotations[b == 0 ? 3 : 9], {}});
        bone.actions = {all, two};
        m.bones.push_back(bone);
    }
    auto got = Bmd::parse(testkit::bmd_v10(m));
    ASSERT_TRUE(got) << got.error();
    const auto bits = [](const glm::quat& q) {
        return std::array{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                          std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
    };
    std::size_t keys = 0;
    for (const Bone& bone : got->bones) {
        for (const BoneAction& action : bone.actions) {
            for (const BoneKey& key : action.keys) {
                EXPECT_EQ(bits(key.quaternion),
                          bits(vorn_3d::math::euler_to_quaternion(key.rotation)))
                    << key.rotation.x << " " << key.rotation.y << " " << key.rotation.z;
                ++keys;
            }
        }
    }
    EXPECT_EQ(keys, 2 * (rotations.size() + 2));
    // The sign of a zero angle shows in the quaternion, so it cannot be taken from a key with
    // the other sign.
    EXPECT_TRUE(std::signbit(got->bones[0].actions[0].keys[3].quaternion.x));
    EXPECT_FALSE(std::signbit(got->bones[0].actions[0].keys[4].quaternion.x));
}

TEST(BmdParse, TextFieldsAreLossyUtf8) {
    Bmd m;
    m.name =
        "Mo\xB0\xA1"
        "del";
    auto got = Bmd::parse(testkit::bmd_v10(m));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->name,
              "Mo\xEF\xBF\xBD\xEF\xBF\xBD"
              "del");
}

TEST(BmdParse, CountsAreCheckedBeforeListsAreMade) {
    // A tiny file announcing the largest counts fails instead of reserving for them: the 32
    // bytes of the texture name field hold two vertices, so the third one (48 + 32) fails.
    Bmd m;
    m.meshes.push_back({});
    auto file = testkit::bmd_v10(m);
    for (int i = 0; i < 8; ++i)
        file[4 + 38 + i] = i % 2 ? 0x7F : 0xFF;  // 32767 of each
    EXPECT_EQ(Bmd::parse(file).error(), "bmd: truncated at byte 80");

    // Actions without keys take no bone bytes, so bones times actions is bounded.
    Bmd wide;
    wide.actions.assign(65535, Action{});
    for (int i = 0; i < 17; ++i) {
        Bone b{false, "b", -1, {}};
        b.actions.assign(65535, BoneAction{});
        wide.bones.push_back(std::move(b));
    }
    EXPECT_EQ(Bmd::parse(testkit::bmd_v10(wide)).error(), "bmd: too many bone actions");
}

TEST(TextureScript, Cases) {
    using TS = TextureScript;
    const std::pair<const char*, std::optional<TS>> cases[] = {
        {"Sword_R.jpg", TS{.r = true}},
        {"Sword_RH.jpg", TS{.r = true, .h = true}},
        {"Sword_NSHR.tga", TS{.r = true, .h = true, .s = true, .n = true}},
        {"Sword_RRRRX.jpg", TS{.r = true}},  // only the first four are looked at
        {"Sword_R", TS{.r = true}},
        {"Sword.jpg", std::nullopt},
        {"a_b_R.jpg", std::nullopt},
        {"Sword_.jpg", std::nullopt},
        {"Sword_r.jpg", std::nullopt},
        {"Sword_RX.jpg", std::nullopt},
        // Only the first 32 bytes count: the script is cut at the 32nd byte.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345_H.jpg", std::nullopt},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234_HXXXX", TS{.h = true}},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(TS::parse(name), want) << name;
}

TEST(Rotation, EulerToQuaternion) {
    using vorn_3d::math::euler_to_quaternion;
    expect_quat_near(euler_to_quaternion({0, 0, 0}), glm::quat(1, 0, 0, 0), 0.0f);
    const float h = glm::half_pi<float>();
    const float s = std::sqrt(0.5f);
    expect_quat_near(euler_to_quaternion({h, 0, 0}), glm::quat(s, s, 0, 0));
    expect_quat_near(euler_to_quaternion({0, h, 0}), glm::quat(s, 0, s, 0));
    expect_quat_near(euler_to_quaternion({0, 0, h}), glm::quat(s, 0, 0, s));
    // x first, then y, then z: the product qz * qy * qx of the axis rotations.
    const glm::vec3 e(0.3f, -1.1f, 2.0f);
    const glm::quat want = glm::angleAxis(e.z, glm::vec3(0, 0, 1)) *
                           glm::angleAxis(e.y, glm::vec3(0, 1, 0)) *
                           glm::angleAxis(e.x, glm::vec3(1, 0, 0));
    expect_quat_near(euler_to_quaternion(e), want);
    // Worked in double precision from the half-angle sines and cosines.
    expect_quat_near(euler_to_quaternion({0.5f, 0.25f, -1.0f}),
                     glm::quat(0.8288784f, 0.2733375f, -0.0116753f, -0.4879661f));
}

TEST(Rotation, Slerp) {
    const glm::quat a = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 2, 3)));
    const glm::quat b = glm::angleAxis(1.3f, glm::normalize(glm::vec3(-1, 0, 2)));
    expect_quat_near(quaternion_slerp(a, b, 0.0f), a);
    expect_quat_near(quaternion_slerp(a, b, 1.0f), b);
    expect_quat_near(quaternion_slerp(a, -b, 1.0f), b);  // the shorter way: -(-b)
    for (float t : {0.0f, 0.3f, 1.0f})
        expect_quat_near(quaternion_slerp(a, -a, t), a);
    expect_quat_near(quaternion_slerp(a, a, 0.7f), a);
    const glm::quat id(1, 0, 0, 0);
    const glm::quat z90 = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    expect_quat_near(quaternion_slerp(id, z90, 0.5f),
                     glm::angleAxis(glm::quarter_pi<float>(), glm::vec3(0, 0, 1)));
}

TEST(Rotation, Transform) {
    const vorn_3d::math::Mat34 m = {{{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 2, 30}}};
    EXPECT_EQ(transform({1, 2, 3}, m), glm::vec3(8, 21, 36));
}

}  // namespace
